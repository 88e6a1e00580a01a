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
// Raises a VSimpleException "Сохранённый пароль учётной записи USER для сервера SERVER не удалось открыть: WHY."
// whose details are the place where it is kept, when the server is given; nothing otherwise. The refusal of a stored
// password that did not open (another user's key, a damaged text or key file), which is no password not set.
void RefuseUnopenedPassword(const std::string& server, const std::string& user, const std::wstring& why,
                            const std::wstring& place);
// Why this program's stored password of the application user VELTA did not open, which its refusal of a server then
// tells instead of a password not set; empty (as at the start) when it opened or none is stored.
void SetApplicationPasswordUnopened(const std::wstring& why);
// The reason SetApplicationPasswordUnopened was last given.
std::wstring ApplicationPasswordUnopened();

// Where this program's user sets the application user's password: by default the key "ApplicationPassword" of the
// database descriptions; a program that keeps it elsewhere says so at its start.
void SetApplicationPasswordPlace(const std::wstring& place);
