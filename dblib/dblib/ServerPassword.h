#pragma once

// The password of a server connection, which is never built in: each installation configures its own. A connection
// to a server with none is refused before the server is asked, saying where the user sets it; the embedded engine
// (no server) checks no password and is given none.

#include <string>

// Raises a VSimpleException "Не задан пароль учётной записи USER для сервера SERVER." whose details say where the
// password is set, when the server is given and the password is empty; nothing otherwise. The place is the one of
// SetApplicationPasswordPlace for the application user VELTA, the descriptions' key "ServicePassword" for another.
void RefuseServerWithoutPassword(const std::string& server, const std::string& user, const std::string& password);
// The same with a place of the caller's own.
void RefuseServerWithoutPassword(const std::string& server, const std::string& user, const std::string& password,
                                 const std::wstring& place);

// Where this program's user sets the application user's password: by default the key "ApplicationPassword" of the
// database descriptions; a program that keeps it elsewhere says so at its start.
void SetApplicationPasswordPlace(const std::wstring& place);
