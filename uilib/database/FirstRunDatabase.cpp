#include "uilib/database/FirstRunDatabase.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>

#include <wx/confbase.h>
#include <wx/msgdlg.h>

#include "baselib/folders/VDirectory.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/log/WriteLog.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "calclib/options/OptionSecrets.h"
#include "dblib/dbfunc/EmbeddedDatabase.h"
#include "dblib/dblib/ServerPassword.h"
#include "uilib/common/VProgressWindow.h"
#include "uilib/database/FirstRunSetAside.h"
#include "uilib/program/SettingsFile.h"

namespace
{
const wchar_t* const ApplicationPasswordKey = L"ApplicationPassword";
} // namespace

VApplicationDbAccount ReadApplicationAccount(const wxConfigBase& descriptions)
{
    VApplicationDbAccount account;
    const std::wstring stored =
        ReadVerbatimSetting(descriptions, ApplicationPasswordKey).value_or(wxString()).ToStdWstring();
    std::wstring why;
    if (const std::optional<std::wstring> password = OpenStoredPassword(ApplicationPasswordKey, stored, &why))
        account.password = WStringToUtf8(*password);
    else
        WriteLog(LogLevelWarn, L"Пароль учётной записи VELTA (ключ ApplicationPassword описаний баз данных) не "
                               L"удалось открыть: " +
                                   why + L". Задайте его заново.");
    SetApplicationPasswordUnopened(why);
    return account;
}

void StoreApplicationPassword(wxConfigBase& descriptions, const std::string& password)
{
    if (!descriptions.Write(ApplicationPasswordKey,
                            wxString(SealOptionSecret(ApplicationPasswordKey, Utf8ToWString(password)))) ||
        !descriptions.Flush())
        throw VSIMPLE_EXCEPTION(L"Не удалось сохранить пароль учётной записи VELTA в описаниях баз данных.", L"");
}

VFileName DataFolder()
{
    return VFileName(VDirectory::Instance().GetRootDir(), L"data");
}

VRegisteredDatabase FirstRunDatabase()
{
    const VFileName folder = DataFolder();
    VRegisteredDatabase database;
    database.name = L"Локальная база данных";
    database.server.clear();
    database.path = VFileName(folder, L"vornek3.fdb").GetFullName();
    database.ridesFolder = folder.GetFullName();
    database.backupWarnDays = VRegisteredDatabase::NeverWarn;
    database.checkWarnDays = VRegisteredDatabase::NeverWarn;
    return database;
}

namespace
{
// The text of the box and the log line for a file set aside: both files named, and what became of the data.
std::wstring SetAsideText(const std::filesystem::path& file, const std::filesystem::path& aside)
{
    return L"Файл базы данных первого запуска " + platform::ToWide(file) +
           L" не открывается как целая база данных: он обрезан, повреждён или не достроен. Файл не удалён, а "
           L"переименован в " +
           platform::ToWide(aside) +
           L"; на его месте создаётся новая пустая база данных. Если в нём были ваши данные, сохраните этот файл и "
           L"восстановите базу данных из резервной копии или передайте файл администратору.";
}

std::wstring CreationText()
{
    return L"Создаётся база данных первого запуска. Подождите, это может занять до минуты.";
}
} // namespace

VSetAsideNotice SetAsideBox(wxWindow* parent)
{
    return [parent](const std::wstring& text)
    { wxMessageBox(text, L"База данных первого запуска отложена", wxOK | wxICON_WARNING, parent); };
}

VCreationNotice CreationWindow(wxWindow* parent)
{
    return [parent](const std::wstring& text) -> std::shared_ptr<void>
    {
        // The progress window of the suite without bars: its message drawn once at its start, as no event runs
        // while the engine builds the database. The build makes no progress call either, so the window is shown now,
        // not once the operation has lasted the show delay.
        std::shared_ptr<VProgressWindow> window(new VProgressWindow(0, L"Первый запуск", false, parent));
        window->ShowNow();
        window->SetMessage(0, text);
        return window;
    };
}

VFirstRunTell FirstRunWindows(wxWindow* parent)
{
    return {SetAsideBox(parent), CreationWindow(parent)};
}

std::wstring ReadOrCreateDatabaseDescription(wxConfigBase& descriptions, const VApplicationDbAccount& account,
                                             const std::string& sqlFolder, const VFirstRunTell& tell)
{
    const std::wstring text = descriptions.Read("Database", wxString()).ToStdWstring();
    if (!text.empty())
        return text;
    const VRegisteredDatabase database = FirstRunDatabase();
    const std::string path = WStringToString(database.path);
    std::error_code error;
    const std::filesystem::path folder = platform::ToPath(database.ridesFolder);
    std::filesystem::create_directories(folder, error);
    if (error)
        throw VSIMPLE_EXCEPTION(L"Не удалось создать папку данных " + database.ridesFolder,
                                StringToWString(error.message()));
    // A whole database there from an earlier start is kept; a file that holds none may hold what a user had (a copy
    // cut short, a damaged database): it is set aside, never removed, and the user told where it went.
    if (const std::optional<VJudgedFile> judged = FindUnsoundFile(platform::ToPath(database.path), account))
        if (const std::filesystem::path aside = SetAside(*judged); !aside.empty())
        {
            const std::wstring text = SetAsideText(judged->path, aside);
            WriteLog(LogLevelWarn, text);
            if (tell.setAside)
                tell.setAside(text);
        }
    if (!std::filesystem::exists(path, error))
    {
        try
        {
            const std::shared_ptr<void> shown = tell.creating ? tell.creating(CreationText()) : std::shared_ptr<void>();
            CreateEmbeddedDatabase(path, account.user, sqlFolder);
        }
        catch (const VException&)
        {
            // The first start of another program may have put its whole database in place meanwhile.
            if (!std::filesystem::exists(path, error) || FindUnsoundFile(platform::ToPath(database.path), account))
                throw;
        }
    }
    descriptions.Write("Database", wxString(database.GetText()));
    descriptions.Flush();
    return database.GetText();
}
