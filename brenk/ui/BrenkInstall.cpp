#include "brenk/ui/BrenkInstall.h"

#include <iostream>

#include <wx/msgdlg.h>

#include "baselib/folders/VDirectory.h"
#include "baselib/strlib/CurrentError.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "calclib/options/OptionSecrets.h"
#include "dblib/dblib/DatabaseUsers.h"
#include "dblib/dblib/ServerPassword.h"
#include "dblib/dblib/VIBDatabaseUser.h"
#include "dblib/dblib/VIBService.h"
#include "uilib/common/ErrorBoxes.h"
#include "uilib/database/DatabaseOpening.h"
#include "uilib/database/FirstRunDatabase.h"
#include "uilib/database/ServiceAccountSetting.h"
#include "uilib/program/VSettingsFile.h"

namespace
{
constexpr const wchar_t* ApplicationUser = L"VELTA";

void PrintError(const std::wstring& text)
{
    std::cerr << WStringToUtf8(text) << std::endl;
}
} // namespace

bool IsInstallCommandLine(const std::vector<std::wstring>& arguments)
{
    return arguments.size() == 2 && arguments[1] == L"install";
}

namespace
{
// Letters and digits: 20 of them hold about 119 bits, within the 32 bytes a server takes.
constexpr std::size_t NewPasswordLength = 20;

// The password the application user is created with: the one the descriptions hold (one sealed that does not open is
// refused); when they hold none or an empty one, a new one drawn from the system's random source, stored sealed in the
// descriptions before the server has it (so that a user made is never one whose password nobody keeps) and shown once
// to the user, who gives it to the other workstations. It is never logged or written to the standard error.
std::string PasswordForNewUser(wxConfigBase& descriptions)
{
    const std::string configured = ReadApplicationAccount(descriptions).password;
    if (!configured.empty())
        return configured;
    // A sealed password that does not open is the user's still: it is neither replaced nor given to the server.
    if (const std::wstring why = ApplicationPasswordUnopened(); !why.empty())
        RefuseUnopenedPassword(LocalServerAddress, WStringToString(ApplicationUser), why,
                               L"Задайте его заново ключом ApplicationPassword в описаниях баз данных (файл .databases "
                               L"папки настроек) или удалите этот ключ, чтобы учётной записи был дан новый пароль.");
    const std::string password = RandomPassword(NewPasswordLength);
    StoreApplicationPassword(descriptions, password);
    wxMessageBox(L"Учётной записи VELTA на этом сервере дан новый пароль:\n\n" + Utf8ToWString(password) +
                     L"\n\nОн сохранён в описаниях баз данных этого компьютера. На других рабочих местах, которые "
                     L"подключаются к этому серверу, задайте его ключом ApplicationPassword в описаниях баз данных "
                     L"(.databases) и ключом DatabasePassword в настройках программы kesp (.realtime). Этот пароль "
                     L"больше не показывается.",
                 InstallPasswordTitle, wxOK | wxICON_INFORMATION, nullptr);
    return password;
}

// Whether the application user of the local server opens with the password; an empty one never does.
bool OpensApplicationUser(const std::string& password)
{
    if (password.empty())
        return false;
    try
    {
        VIBService service;
        service.Attach(LocalServerAddress, WStringToUtf8(ApplicationUser), password);
        service.Close();
        return true;
    }
    catch (...)
    {
        return false;
    }
}

// An existing user keeps its password, with which the other workstations connect; when the descriptions of this
// computer hold none or another, the user is told where to set the one the user has.
void TellWhenPasswordDoesNotOpen(const wxConfigBase& descriptions)
{
    if (OpensApplicationUser(ReadApplicationAccount(descriptions).password))
        return;
    wxMessageBox(L"Учётная запись VELTA на этом сервере уже есть, и её пароль не изменён: с ним подключаются другие "
                 L"рабочие места. Пароль описаний баз данных этого компьютера к ней не подходит или не задан: задайте "
                 L"её пароль ключом ApplicationPassword в описаниях баз данных (.databases) и ключом DatabasePassword "
                 L"в настройках программы kesp (.realtime).",
                 InstallPasswordTitle, wxOK | wxICON_WARNING, nullptr);
}
} // namespace

int RunInstallCommand(wxConfigBase& descriptions)
{
    ApplyServiceAccount(descriptions);
    if (!CanAttachServiceManager(LocalServerAddress))
    {
        PrintError(NoLocalServerMessage);
        wxMessageBox(NoLocalServerMessage, L"Ошибка", wxOK | wxICON_ERROR, nullptr);
        return InstallNoLocalServer;
    }
    try
    {
        // The password of a user that exists stays as it is.
        if (DatabaseUserExists(ApplicationUser))
        {
            GrantDatabaseAdmin(ApplicationUser);
            TellWhenPasswordDoesNotOpen(descriptions);
        }
        else
            AddDatabaseUser(ApplicationUser, Utf8ToWString(PasswordForNewUser(descriptions)));
        return InstallDone;
    }
    catch (...)
    {
        PrintError(CurrentErrorText(VErrorText::Text));
        ShowCurrentError(nullptr);
    }
    return InstallFailed;
}

int RunInstallCommand()
{
    // Other programs register databases in the file meanwhile; one that cannot be read is never written over.
    VSettingsFile descriptions(VFileName(VDirectory::Instance().GetConfigDir(), L".databases").GetFullName());
    return RunInstallCommand(descriptions);
}
