#include "dblib/dblib/DatabaseUsers.h"

#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBService.h"
#include "dblib/dblib/VIBServiceRun.h"
#include "dblib/dblib/VIBStatusText.h"

#include <vector>

namespace
{
// The answer buffer of one query; a longer list comes in several answers.
constexpr std::size_t kUserListAnswerSize = 1024;
// A list of more answers than this is no list of a security database.
constexpr int kUserListAnswerLimit = 100000;

void AppendLength(std::string& block, std::size_t length)
{
    block += static_cast<char>(length & 0xFF);
    block += static_cast<char>((length >> 8) & 0xFF);
}

void AppendText(std::string& block, char tag, const std::string& text)
{
    if (text.size() > 0xFFFF)
        LOCATION_ERROR(L"Слишком длинное значение для менеджера служб.");
    block += tag;
    AppendLength(block, text.size());
    block += text;
}

void AppendAdminFlag(std::string& block)
{
    block += static_cast<char>(isc_spb_sec_admin);
    block += std::string("\x01\x00\x00\x00", 4);
}

unsigned ReadLength(const std::string& bytes, std::size_t at)
{
    return static_cast<unsigned char>(bytes[at]) |
           (static_cast<unsigned>(static_cast<unsigned char>(bytes[at + 1])) << 8);
}

// The administrator's attachment to the local server's service manager, detached on every way out.
struct VAdminService
{
    VAdminService()
    {
        const VServiceAccount account = GetServiceAdminAccount();
        service.Attach(LocalServerAddress, account.user, account.password);
    }
    void Start(const std::string& request) { StartService(service, request); }
    VIBService service;
};
} // namespace

bool CanAttachServiceManager(const std::string& server)
{
    try
    {
        const VServiceAccount account = GetServiceAdminAccount();
        VIBService service;
        service.Attach(server, account.user, account.password);
        service.Detach();
        return true;
    }
    catch (...)
    {
        return false;
    }
}

bool AppendUserListAnswer(const char* answer, std::size_t size, std::string& items)
{
    if (size < 3 || static_cast<unsigned char>(answer[0]) != isc_info_svc_get_users)
        LOCATION_ERROR(L"Неожиданный ответ менеджера служб на запрос списка пользователей.");
    const std::string head(answer, 3);
    const std::size_t length = ReadLength(head, 1);
    if (length > size - 3)
        LOCATION_ERROR(L"Неожиданный ответ менеджера служб на запрос списка пользователей.");
    items.append(answer + 3, length);
    const std::size_t next = 3 + length;
    if (next < size && answer[next] == isc_info_end)
        return true;
    // More follows, or the server had nothing more within the query's time.
    if (next < size && (answer[next] == isc_info_truncated || answer[next] == isc_info_svc_timeout))
        return false;
    // The items filled the buffer to its last byte: the list goes on.
    if (next == size)
        return false;
    LOCATION_ERROR(L"Неожиданный ответ менеджера служб на запрос списка пользователей.");
}

std::vector<VListedUser> ParseUserListItems(const std::string& items)
{
    std::vector<VListedUser> users;
    std::size_t at = 0;
    while (at < items.size())
    {
        const char tag = items[at++];
        if (tag == isc_spb_sec_userid || tag == isc_spb_sec_groupid || tag == isc_spb_sec_admin)
        {
            if (items.size() - at < 4)
                break;
            if (tag == isc_spb_sec_admin && !users.empty())
                users.back().admin = items.compare(at, 4, std::string(4, '\0')) != 0;
            at += 4;
            continue;
        }
        if (items.size() - at < 2)
            break;
        const std::size_t length = ReadLength(items, at);
        at += 2;
        if (items.size() - at < length)
            break;
        if (tag == isc_spb_sec_username)
            users.push_back({items.substr(at, length), false});
        at += length;
    }
    return users;
}

std::vector<VListedUser> ListDatabaseUsers(VUserListKind kind)
{
    VAdminService admin;
    admin.Start(std::string(1, static_cast<char>(kind == VUserListKind::Names ? isc_action_svc_display_user
                                                                              : isc_action_svc_display_user_adm)));
    std::string items;
    std::vector<char> answer(kUserListAnswerSize);
    for (int answers = 0; answers < kUserListAnswerLimit; ++answers)
    {
        StopAtTheEnd(L"Чтение списка пользователей");
        QueryService(admin.service, std::string(), std::string(1, static_cast<char>(isc_info_svc_get_users)), answer);
        if (AppendUserListAnswer(answer.data(), answer.size(), items))
        {
            admin.service.Detach();
            return ParseUserListItems(items);
        }
    }
    LOCATION_ERROR(L"Список пользователей сервера не закончился.");
}

bool DatabaseUserExists(const std::wstring& userName)
{
    const std::string wanted = WStringToString(userName);
    for (const VListedUser& user : ListDatabaseUsers())
        if (user.name == wanted)
            return true;
    return false;
}

std::string BuildModifyAdminRequest(const std::string& userName)
{
    std::string block(1, static_cast<char>(isc_action_svc_modify_user));
    AppendText(block, isc_spb_sec_username, userName);
    AppendAdminFlag(block);
    return block;
}

void GrantDatabaseAdmin(const std::wstring& userName)
{
    if (CheckServerVersion(LocalServerAddress) == SV_FIREBIRD_21)
        return;
    VAdminService admin;
    admin.Start(BuildModifyAdminRequest(WStringToString(userName)));
    admin.service.Detach();
}
