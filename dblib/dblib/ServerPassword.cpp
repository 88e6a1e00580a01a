#include "dblib/dblib/ServerPassword.h"

#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"

#include <mutex>

namespace
{
std::mutex placeLock;
std::wstring& ApplicationPlace()
{
    static std::wstring place = L"Задайте его ключом ApplicationPassword в описаниях баз данных (файл .databases папки "
                                L"настроек): пароль, который программа brenk дала учётной записи, подготовив сервер.";
    return place;
}

std::wstring PlaceFor(const std::string& user)
{
    if (user != "VELTA")
        return L"Задайте его ключом ServicePassword в описаниях баз данных (файл .databases папки настроек).";
    std::lock_guard lock(placeLock);
    return ApplicationPlace();
}
} // namespace

void RefuseServerWithoutPassword(const std::string& server, const std::string& user, const std::string& password)
{
    if (!server.empty() && password.empty())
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

void SetApplicationPasswordPlace(const std::wstring& place)
{
    std::lock_guard lock(placeLock);
    ApplicationPlace() = place;
}
