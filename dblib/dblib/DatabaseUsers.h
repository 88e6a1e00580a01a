#pragma once

// The users of a Firebird server's security database, through the service manager as the server administrator
// (the service account, GetServiceAdminAccount): whether the administrator can attach at all, the list of users,
// adding a user and giving one the administrator flag. The database editor prepares the local server with them.
// Names and passwords are narrow texts in the local code page; no password reaches a log line or an error text.

#include <cstddef>
#include <string>
#include <vector>

// The address of the local server's service manager.
inline constexpr const char* LocalServerAddress = "127.0.0.1";

// True when the administrator can attach to the server's service manager; never throws.
bool CanAttachServiceManager(const std::string& server);

struct VListedUser
{
    std::string name;
    // Only a list asked with the administrator flags gives it.
    bool admin = false;
};

enum class VUserListKind
{
    Names,
    WithAdminFlags,
};

// The users of the local server; a failing client call is the runtime error "<server text> <file>:<line>".
std::vector<VListedUser> ListDatabaseUsers(VUserListKind kind = VUserListKind::Names);
// True when the local server lists a user of exactly that name (byte for byte, never a part of a name).
bool DatabaseUserExists(const std::wstring& userName);
// Gives the user of the local server the administrator flag; on a Firebird 2.1 server nothing is done.
void GrantDatabaseAdmin(const std::wstring& userName);

// One answer of the service manager to isc_info_svc_get_users: the item bytes it carries are appended to items.
// True when the list is complete (isc_info_end), false when the answer was cut at the end of the buffer and the
// list goes on in the next answer. Nothing is read beyond size; an answer of another form throws.
bool AppendUserListAnswer(const char* answer, std::size_t size, std::string& items);
// The users of the items of a whole list; an item cut short at the end ends the list.
std::vector<VListedUser> ParseUserListItems(const std::string& items);

// The request blocks, as sent.
std::string BuildModifyAdminRequest(const std::string& userName);
