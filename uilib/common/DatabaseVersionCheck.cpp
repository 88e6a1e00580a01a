#include "uilib/common/DatabaseVersionCheck.h"

#include <string>

#include <wx/confbase.h>
#include <wx/msgdlg.h>

#include "dblib/dblib/VIBDatabase.h"

namespace
{
void ShowBox(const std::wstring& text, const wchar_t* caption, long icon)
{
    wxMessageBox(wxString(text), wxString(caption), wxOK | icon, nullptr);
}
} // namespace

bool CheckDatabaseVersion(VIBDatabase& database, VUpgradableDatabase upgradable)
{
    if (!database.IsConnected())
    {
        ShowBox(L"Отсутствует соединение с базой версии 3", L"Ошибка", wxICON_ERROR);
        return false;
    }
    const int version = database.GetDbVersion();
    if (version < LowestUpgradableDatabaseVersion)
    {
        ShowBox(L"База данных устарела и не может быть использована", L"Ошибка", wxICON_ERROR);
        return false;
    }
    if (version > RequiredDatabaseVersion)
    {
        ShowBox(L"Используемая база более новая, чем поддерживает программа.\nНеобходимо обновить программу.",
                L"Требуется обновление программы", wxICON_WARNING);
        return false;
    }
    if (version == RequiredDatabaseVersion)
        return false;
    if (upgradable == VUpgradableDatabase::ReportToCaller)
        return true;
    ShowBox(L"Текущая база данных (версия " + std::to_wstring(version) + L") устарела.\n",
            L"Требуется обновление базы данных", wxICON_ERROR);
    return false;
}

std::wstring Firebird21Notice(const std::wstring& site)
{
    return std::wstring(L"Поддержка Firebird 2.1 скоро будет прекращена.\n\nВ следующей версии подключение к БД "
                        L"Firebird 2.1 будет невозможно.\nВсе используемые БД необходимо конвертировать в формат "
                        L"Firebird 3\nв соответствии с инструкцией, опубликованной на сайте ") +
           site;
}

std::wstring ReadSupportSite(const wxConfigBase& settings)
{
    const wxString site = settings.Read(SupportSiteKey, wxString());
    return site.empty() ? std::wstring(SupportSite) : site.ToStdWstring();
}
