#include "uilib/common/DocumentFunctions.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <spawn.h>
#include <string_view>
#include <sys/wait.h>
#include <utility>
#include <vector>

#include <boost/format.hpp>

#include <wx/app.h>
#include <wx/dirdlg.h>
#include <wx/display.h>
#include <wx/msgdlg.h>
#include <wx/timer.h>

#include "baselib/log/VProgramLog.h"
#include "baselib/log/WriteLog.h"
#include "baselib/platform/PlatformLocale.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "calclib/options/VBuildReportOptions.h"
#include "calclib/options/VExportOptions.h"
#include "uilib/reports/VReportView.h"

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

bool IsHtmlPage(const std::filesystem::path& file)
{
    std::string extension = file.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".html" || extension == ".htm";
}

bool ShownInOwnViewer(const std::wstring& path)
{
    const std::filesystem::path file(platform::ToPath(path));
    std::error_code error;
    return IsHtmlPage(file) && std::filesystem::is_regular_file(file, error);
}

// A document that no program of the desktop opened is never a silent nothing: a page is shown in the suite's own
// viewer, and of anything else the user learns where it is. Why the desktop did not open it is logged first: as an
// error only when the user gets no more than a box, for a page that the viewer shows is no failure.
void ShowUnopenedDocument(const std::wstring& path, const std::wstring& reason)
{
    wxWindow* parent = wxTheApp != nullptr ? wxTheApp->GetTopWindow() : nullptr;
    const std::filesystem::path file(platform::ToPath(path));
    if (ShownInOwnViewer(path))
    {
        WriteLog(LogLevelInfo, reason + L". Документ открыт в окне просмотра программы");
        (new VReportView(parent, wxString(L"file://" + path), wxString(platform::ToWide(file.filename()))))->Show();
        return;
    }
    WriteLog(LogLevelError, reason);
    std::error_code error;
    const std::wstring text = std::filesystem::is_directory(file, error)
                                  ? L"Не удалось открыть папку программой рабочего стола.\nПапка: " + path
                                  : L"Не удалось открыть документ программой рабочего стола.\nФайл сохранён: " + path;
    wxMessageBox(wxString(text), wxString::FromUTF8("Внимание"), wxOK | wxICON_WARNING, parent);
}

// Watches a started command on the GUI thread until it ends, without a thread of its own: a command that ends with an
// error code (xdg-open without an application for the file, or the file gone by the time it looks) did not open the
// document, which the log keeps with the command and its code, and the document is shown as no program opened it.
class VOpenCommandWatch : public wxTimer
{
public:
    VOpenCommandWatch(pid_t pid, std::wstring commandLine, std::wstring path)
        : pid(pid), commandLine(std::move(commandLine)), path(std::move(path))
    {
        Start(PollMilliseconds);
    }

    void Notify() override
    {
        int status = 0;
        const pid_t waited = waitpid(pid, &status, WNOHANG);
        if (waited == 0 || (waited < 0 && errno == EINTR))
            return;
        Stop();
        if (waited == pid && WIFEXITED(status) && WEXITSTATUS(status) != 0)
            ShowUnopenedDocument(path, boost::str(boost::wformat(L"Команда \"%1%\" завершилась с кодом %2%") %
                                                  commandLine % WEXITSTATUS(status)));
        // The timer is not deleted inside its own notification.
        wxTheApp->CallAfter([this] { delete this; });
    }

private:
    static constexpr int PollMilliseconds = 100;
    pid_t pid;
    std::wstring commandLine;
    std::wstring path;
};

// The environment of an opener: the program's own, with a UTF-8 code set where the session has none (a bare "C"
// session), for the desktop's openers read the path in the code set of their locale and find no file by a Cyrillic
// name in ASCII.
std::vector<std::string> OpenerEnvironment()
{
    const bool utf8 = platform::SessionUsesUtf8();
    std::vector<std::string> variables;
    for (char** variable = environ; *variable != nullptr; ++variable)
        if (utf8 || !std::string_view(*variable).starts_with("LC_ALL="))
            variables.emplace_back(*variable);
    if (!utf8)
        variables.emplace_back("LC_ALL=C.UTF-8");
    return variables;
}

std::vector<char*> Pointers(std::vector<std::string>& texts)
{
    std::vector<char*> pointers;
    for (std::string& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Starts the program without waiting for it; its end is watched on the GUI thread, so no zombie stays.
bool Start(const std::wstring& command, const std::wstring& path)
{
    std::vector<std::string> arguments = CommandArguments(command, path);
    if (arguments.empty())
        return false;
    std::vector<char*> argv = Pointers(arguments);
    std::vector<std::string> environment = OpenerEnvironment();
    std::vector<char*> envp = Pointers(environment);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0)
        return false;
    new VOpenCommandWatch(pid, ReplaceFirstPlaceholder(command, path), path);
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
    if (Start(command, path))
    {
        WriteLog(LogLevelDebug, L"Выполнение команды: " + ReplaceFirstPlaceholder(command, path));
        return;
    }
    WriteLog(LogLevelDebug, L"Не удалось выполнить команду \"" + ReplaceFirstPlaceholder(command, path) +
                                L"\". Попытка открыть отчетную форму командой по умолчанию...");
    if (Start(DefaultOpenCommand, path))
    {
        WriteLog(LogLevelDebug, L"Выполнение команды: " + ReplaceFirstPlaceholder(DefaultOpenCommand, path));
        return;
    }
    ShowUnopenedDocument(path, L"Не удалось выполнить команду по умолчанию. " +
                                   ReplaceFirstPlaceholder(DefaultOpenCommand, path));
}
