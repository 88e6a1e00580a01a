#include "uilib/common/DocumentFunctions.h"

#include <cerrno>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

#include <boost/format.hpp>

#include <wx/dirdlg.h>
#include <wx/display.h>
#include <wx/msgdlg.h>

#include "baselib/log/VProgramLog.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "calclib/options/VBuildReportOptions.h"
#include "calclib/options/VExportOptions.h"

extern char** environ;

namespace
{
const wchar_t AskMode[] = L"Спрашивать при сохранении";

std::wstring ChooseSaveFolder(const VOptionSet& options, wxWindow* parent)
{
    if (!options.GetVar(L"SAVE_MODE").ValueIs(AskMode))
        return options.GetSaveFolder();
    wxDirDialog dialog(parent, wxString::FromUTF8("Укажите папку для сохранения документов..."),
                       wxString(options.GetSaveFolder()));
    if (dialog.ShowModal() != wxID_OK)
        return std::wstring();
    return dialog.GetPath().ToStdWstring();
}

std::wstring ReplaceFirstPlaceholder(const std::wstring& command, const std::wstring& path)
{
    std::wstring result = command;
    if (const std::size_t at = result.find(L"%f"); at != std::wstring::npos)
        result.replace(at, 2, path);
    return result;
}

// The command's words: blanks separate them, double quotes group blanks into a word and are dropped.
// The placeholder is replaced inside its word, so the path stays one argument.
std::vector<std::string> CommandArguments(const std::wstring& command, const std::wstring& path)
{
    std::vector<std::wstring> words;
    std::wstring word;
    bool inWord = false;
    bool quoted = false;
    for (const wchar_t c : command)
    {
        if (c == L'"')
        {
            quoted = !quoted;
            inWord = true;
        }
        else if (!quoted && (c == L' ' || c == L'\t'))
        {
            if (inWord)
                words.push_back(word);
            word.clear();
            inWord = false;
        }
        else
        {
            word += c;
            inWord = true;
        }
    }
    if (inWord)
        words.push_back(word);

    std::vector<std::string> arguments;
    bool replaced = false;
    for (std::wstring& each : words)
    {
        if (!replaced)
            if (const std::size_t at = each.find(L"%f"); at != std::wstring::npos)
            {
                each.replace(at, 2, path);
                replaced = true;
            }
        arguments.push_back(WStringToString(each));
    }
    return arguments;
}

void LogDebug(const std::wstring& text)
{
    GetProgramLog().Write(VLogRecord(text, LogLevelDebug));
}

// A command that started and then ended with an error code (xdg-open finds no application for the file, or the
// file is gone by the time it looks) did not open the document: the log keeps the command and its code. No box: it
// would come at some later moment over whatever the user does then.
void ReportFailedOpen(const std::wstring& commandLine, int code)
{
    GetProgramLog().Write(VLogRecord(
        boost::str(boost::wformat(L"Команда \"%1%\" завершилась с кодом %2%") % commandLine % code), LogLevelError));
}

// Starts the program without waiting for it; a thread of its own collects its exit so no zombie stays, and
// logs an exit with an error code.
bool StartDetached(const std::wstring& command, const std::wstring& path)
{
    std::vector<std::string> arguments = CommandArguments(command, path);
    if (arguments.empty())
        return false;
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    std::thread(
        [pid, commandLine = ReplaceFirstPlaceholder(command, path)]
        {
            int status = 0;
            int waited = 0;
            while ((waited = waitpid(pid, &status, 0)) < 0 && errno == EINTR)
            {
            }
            if (waited == pid && WIFEXITED(status) && WEXITSTATUS(status) != 0)
                ReportFailedOpen(commandLine, WEXITSTATUS(status));
        })
        .detach();
    return true;
}
} // namespace

int OptionValueToInt(const VOptionVar& var)
{
    return var.GetValue<std::int32_t>();
}

bool CheckExportFileSize(const std::wstring& path)
{
    std::error_code error;
    const std::filesystem::path file(platform::ToPath(path));
    if (!std::filesystem::exists(file, error))
        LOCATION_ERROR(boost::str(boost::wformat(L"Файл %1% не существует.") % path));
    const VExportOptions& options = VExportOptions::Instance();
    const VOptionVar& limit = options.GetVar(L"MAX_EXPORT_FILE_SIZE");
    if (OptionValueToInt(limit) < 0)
        LOCATION_ERROR(boost::str(boost::wformat(L"Некорректное значение %1% параметра %2%") % limit.GetValue() %
                                  limit.GetTitle()));
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    if (!error && options.AllowsFileSize(size))
        return true;
    wxMessageBox(wxString(VExportOptions::FileTooLargeText), wxString(VExportOptions::FileTooLargeTitle),
                 wxOK | wxICON_WARNING, nullptr);
    return false;
}

std::wstring GetExportFolder(wxWindow* parent)
{
    return ChooseSaveFolder(VExportOptions::Instance(), parent);
}

std::wstring GetDocumentsFolder(wxWindow* parent)
{
    return ChooseSaveFolder(VBuildReportOptions::Instance(), parent);
}

wxSize GetDefaultDialogSize(int kind)
{
    const double scale = kind == 1 ? 0.7 : kind == 2 ? 0.9 : 0.5;
    const wxSize display = wxGetDisplaySize();
    return wxSize(static_cast<int>(display.GetWidth() * scale), static_cast<int>(display.GetHeight() * scale));
}

void OpenDocumentWithCommand(const std::wstring& command, const std::wstring& path)
{
    if (StartDetached(command, path))
    {
        LogDebug(L"Выполнение команды: " + ReplaceFirstPlaceholder(command, path));
        return;
    }
    LogDebug(L"Не удалось выполнить команду \"" + ReplaceFirstPlaceholder(command, path) +
             L"\". Попытка открыть отчетную форму командой по умолчанию...");
    if (StartDetached(DefaultOpenCommand, path))
    {
        LogDebug(L"Выполнение команды: " + ReplaceFirstPlaceholder(DefaultOpenCommand, path));
        return;
    }
    LOCATION_ERROR(boost::str(boost::wformat(L"Не удалось выполнить команду по умолчанию. %1%") %
                              ReplaceFirstPlaceholder(DefaultOpenCommand, path)));
}
