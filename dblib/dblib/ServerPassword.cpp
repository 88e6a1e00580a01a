/*
 * Refuses a named server when the password is empty, and picks the words by user and by what the
 * program has recorded. The shorter RefuseServerWithoutPassword first looks for a recorded reason
 * why the stored password did not open, and otherwise hands over to the longer one with the place
 * to set it. Place and reason are shared by the whole process under one mutex, so the setters must
 * run before the connection whose refusal they are to shape.
 */
#include "dblib/dblib/ServerPassword.h"

#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"

#include <mutex>

namespace
{
std::mutex placeLock;
// Gives out a reference without locking: the caller must hold placeLock for as long as it uses it.
std::wstring& ApplicationPlace()
{
    static std::wstring place = L"Задайте его ключом ApplicationPassword в описаниях баз данных (файл .databases папки "
                                L"настроек): пароль, который программа brenk дала учётной записи, подготовив сервер.";
    return place;
}
std::wstring applicationUnopened;

// The comparison is exact, so "velta" counts as another user and is pointed to ServicePassword.
bool IsApplicationUser(const std::string& user)
{
    return user == "VELTA";
}

// Returns a copy made under the lock, which a later change of the place cannot touch.
std::wstring PlaceFor(const std::string& user)
{
    if (!IsApplicationUser(user))
        return L"Задайте его ключом ServicePassword в описаниях баз данных (файл .databases папки настроек).";
    std::lock_guard lock(placeLock);
    return ApplicationPlace();
}

std::wstring UnopenedFor(const std::string& user)
{
    std::lock_guard lock(placeLock);
    return IsApplicationUser(user) ? applicationUnopened : std::wstring();
}
} // namespace

void RefuseServerWithoutPassword(const std::string& server, const std::string& user, const std::string& password)
{
    if (server.empty() || !password.empty())
        return;
    // UnopenedFor releases the lock before PlaceFor takes it; holding it across both would lock a
    // std::mutex twice in one thread.
    if (const std::wstring why = UnopenedFor(user); !why.empty())
        RefuseUnopenedPassword(server, user, why, PlaceFor(user));
    RefuseServerWithoutPassword(server, user, password, PlaceFor(user));
}

void RefuseServerWithoutPassword(const std::string& server, const std::string& user, const std::string& password,
                                 const std::wstring& place)
{
    if (!server.empty() && password.empty())
        throw VSIMPLE_EXCEPTION(L"Не задан пароль учётной записи " + StringToWString(user) + L" для сервера " +
                                    StringToWString(server) + L".",
                                place);
}

void RefuseUnopenedPassword(const std::string& server, const std::string& user, const std::wstring& why,
                            const std::wstring& place)
{
    if (!server.empty())
        throw VSIMPLE_EXCEPTION(L"Сохранённый пароль учётной записи " + StringToWString(user) + L" для сервера " +
                                    StringToWString(server) + L" не удалось открыть: " + why + L".",
                                place);
}

// An empty reason clears the earlier one, and refusals tell of a password not set again.
void SetApplicationPasswordUnopened(const std::wstring& why)
{
    std::lock_guard lock(placeLock);
    applicationUnopened = why;
}

std::wstring ApplicationPasswordUnopened()
{
    return UnopenedFor("VELTA");
}

void SetApplicationPasswordPlace(const std::wstring& place)
{
    std::lock_guard lock(placeLock);
    ApplicationPlace() = place;
}
