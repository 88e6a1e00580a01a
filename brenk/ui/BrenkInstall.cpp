#include "brenk/ui/BrenkInstall.h"

#include <iostream>

#include <wx/fileconf.h>
#include <wx/msgdlg.h>

#include "baselib/folders/VDirectory.h"
#include "baselib/strlib/CurrentError.h"
#include "baselib/strlib/Strings.h"
#include "dblib/dblib/DatabaseUsers.h"
#include "dblib/dblib/VIBDatabaseUser.h"
#include "uilib/common/ErrorBoxes.h"
#include "uilib/database/DatabaseOpening.h"
#include "uilib/database/ServiceAccountSetting.h"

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

int RunInstallCommand(const wxConfigBase& descriptions)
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
            GrantDatabaseAdmin(ApplicationUser);
        else
            AddDatabaseUser(ApplicationUser, Utf8ToWString(ReadApplicationAccount(descriptions).password));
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
    const wxFileConfig descriptions(wxEmptyString, wxEmptyString,
                                    VFileName(VDirectory::Instance().GetConfigDir(), L".databases").GetFullName(),
                                    wxEmptyString, wxCONFIG_USE_LOCAL_FILE, wxConvAuto());
    return RunInstallCommand(descriptions);
}
