#pragma once

// The users of the local Firebird server, made through its service manager.

#include <string>

// Creates the user on the server "127.0.0.1" as the service administrator (GetServiceAdminAccount); on
// Firebird 3 the user gets the administrator flag. The texts go to the server in the local code page. A name and
// password that do not fit the request are refused before anything is sent; a refusal of the server (a user of
// that name exists) is a std::runtime_error "%1% %2%:%3%" with the server's text. No error text and no log line
// shows the name or the password. The service connection is closed however the call ends.
void AddDatabaseUser(const std::wstring& user, const std::wstring& password);

// The add-user request as sent: the action, the name and the password with two-byte lengths and, with the
// administrator flag, its tag and the four-byte value 1. A request longer than the service request buffer
// (256 bytes) is a std::runtime_error that names neither text.
std::string BuildAddUserRequest(const std::string& user, const std::string& password, bool administrator);
