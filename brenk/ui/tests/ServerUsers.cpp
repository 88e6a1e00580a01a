#include "brenk/ui/tests/ServerUsers.h"

#include <chrono>
#include <thread>

#include "dblib/dblib/VIBDatabaseUser.h"
#include "dblib/dblib/VIBException.h"
#include "dblib/dblib/VIBService.h"
#include "dblib/dblib/VIBStatusText.h"

namespace
{
void StartAsAdministrator(const std::string& request)
{
    const VServiceAccount account = GetServiceAdminAccount();
    VIBService service;
    service.Attach(LocalServerAddress, account.user, account.password);
    VIBStatusVector status{};
    isc_service_start(status, &service.serviceHandle, &service.reservedHandle,
                      static_cast<unsigned short>(request.size()), request.data());
    if (StatusFailed(status))
        STATUS_ERROR(status);
    service.Detach();
}
} // namespace

void AddServerUser(const std::string& name, const std::string& password, bool admin)
{
    // The server refuses a user added with the administrator flag while another is being added so ("update
    // conflicts with concurrent update"): other test runs share the server, and the addition is tried again.
    constexpr int Attempts = 5;
    for (int attempt = 1;; ++attempt)
    {
        try
        {
            StartAsAdministrator(BuildAddUserRequest(name, password, admin));
            return;
        }
        catch (const VIBException& error)
        {
            if (attempt == Attempts || !error.HasCode(isc_update_conflict))
                throw;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100 * attempt));
    }
}

void RemoveServerUser(const std::string& name)
{
    std::string request(1, static_cast<char>(isc_action_svc_delete_user));
    request += static_cast<char>(isc_spb_sec_username);
    request += static_cast<char>(name.size());
    request += '\0';
    request += name;
    StartAsAdministrator(request);
}

std::optional<VListedUser> FindServerUser(const std::string& name)
{
    for (const VListedUser& user : ListDatabaseUsers(VUserListKind::WithAdminFlags))
        if (user.name == name)
            return user;
    return std::nullopt;
}
