#include "dblib/dblib/VIBDatabaseUser.h"

#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBService.h"
#include "dblib/dblib/VIBStatusText.h"

#include <boost/algorithm/string/replace.hpp>

#include <cstdint>

namespace
{
constexpr size_t kRequestBufferSize = 256;
const char* const kLocalServer = "127.0.0.1";

void AppendText(std::string& request, char tag, const std::string& text)
{
    request += tag;
    request += static_cast<char>(text.size() & 0xFF);
    request += static_cast<char>((text.size() >> 8) & 0xFF);
    request += text;
}

// The server's text with the account's texts taken out.
std::wstring Masked(std::string text, const std::string& user, const std::string& password)
{
    for (const std::string* secret : {&password, &user})
        if (!secret->empty())
            boost::algorithm::ireplace_all(text, *secret, "***");
    return StringToWString(text);
}
} // namespace

std::string BuildAddUserRequest(const std::string& user, const std::string& password, bool administrator)
{
    // The action byte, two tags with two-byte lengths and the administrator tag with its four-byte value.
    const size_t size = 1 + 3 + user.size() + 3 + password.size() + (administrator ? 5 : 0);
    if (size > kRequestBufferSize)
        LOCATION_ERROR(L"Имя пользователя и пароль слишком длинные для менеджера служб.");
    std::string request(1, static_cast<char>(isc_action_svc_add_user));
    AppendText(request, isc_spb_sec_username, user);
    AppendText(request, isc_spb_sec_password, password);
    if (administrator)
    {
        request += static_cast<char>(isc_spb_sec_admin);
        const std::uint32_t one = 1;
        for (int i = 0; i < 4; ++i)
            request += static_cast<char>((one >> (8 * i)) & 0xFF);
    }
    return request;
}

void AddDatabaseUser(const std::wstring& wideUser, const std::wstring& widePassword)
{
    const std::string user = WStringToString(wideUser);
    const std::string password = WStringToString(widePassword);
    // The longest form of the request must fit before the server is asked anything.
    BuildAddUserRequest(user, password, true);
    const std::string request = BuildAddUserRequest(user, password, CheckServerVersion(kLocalServer) == SV_FIREBIRD_3);
    const VServiceAccount account = GetServiceAdminAccount();
    VIBService service;
    service.Attach(kLocalServer, account.user, account.password);
    VIBStatusVector status{};
    isc_service_start(status, &service.serviceHandle, &service.reservedHandle,
                      static_cast<unsigned short>(request.size()), request.data());
    if (StatusFailed(status))
        LOCATION_ERROR(Masked(StatusVectorToText(status), user, password));
    service.Close();
}
