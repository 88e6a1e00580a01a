#include "brenk/ui/tests/ServerUsers.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <stdexcept>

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

// Held while a test adds a server user. The server refuses a user added with the administrator flag while another
// is being added so ("update conflicts with concurrent update"), and other test runs share the server: their
// additions wait for each other on this lock, which every run on the machine finds at the same place.
class VServerUsersLock
{
public:
    VServerUsersLock() : descriptor(::open("/var/tmp/tg-server-users.lock", O_RDONLY | O_CREAT | O_CLOEXEC, 0666))
    {
        if (descriptor < 0 || ::flock(descriptor, LOCK_EX) != 0)
        {
            if (descriptor >= 0)
                ::close(descriptor);
            throw std::runtime_error("cannot lock /var/tmp/tg-server-users.lock");
        }
    }
    VServerUsersLock(const VServerUsersLock&) = delete;
    VServerUsersLock& operator=(const VServerUsersLock&) = delete;
    ~VServerUsersLock() { ::close(descriptor); }

private:
    int descriptor;
};
} // namespace

void AddServerUser(const std::string& name, const std::string& password, bool admin)
{
    const VServerUsersLock lock;
    StartAsAdministrator(BuildAddUserRequest(name, password, admin));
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
