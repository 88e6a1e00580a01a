/*
 * Checks how documents reach the desktop: the option that limits an export's size, the folder they
 * are saved in, the command that opens them and what happens when that command fails, and also the
 * text of the About box. Small guard classes change the search path, the locale variables or the
 * thread's network and put them back when they go out of scope, while the shared options and the
 * log level are set back by the tests themselves. Opened programs run beside the test, so it pumps
 * events until a file, a log line or a window appears, for sixty seconds at most.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <wx/display.h>
#include <wx/msgdlg.h>
#include <wx/webview.h>

#include "baselib/folders/tests/VOpenedDocuments.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/platform/tests/RootTests.h"
#include "baselib/strlib/Strings.h"
#include "calclib/options/VBuildReportOptions.h"
#include "calclib/options/VExportOptions.h"
#include "uilib/common/AboutBox.h"
#include "uilib/common/DocumentFunctions.h"
#include "uilib/common/ErrorBoxes.h"
#include "uilib/common/tests/WxTestApp.h"
#include "uilib/reports/VReportView.h"

namespace
{
// Makes a file of exactly the given size without writing its content: the stream creates it empty
// and is closed, then resize_file sets the length. On a file system with sparse files even the
// 5,000,000,000 byte one takes hardly any disk space.
std::wstring MakeFile(const std::filesystem::path& path, std::uintmax_t size)
{
    std::ofstream(path).close();
    std::filesystem::resize_file(path, size);
    return StringToWString(path.string());
}

// The limit lives in the shared options object and outlasts the test that sets it. It is passed as
// text, as the option keeps it, which lets a test store a value such as -1.
void SetExportLimit(const wchar_t* megabytes)
{
    VExportOptions::Instance().GetVar(L"MAX_EXPORT_FILE_SIZE").SetValue(megabytes);
}

// The started program is not waited for by the call that starts it, so its effect is polled while
// events go on being handled. Existence alone is checked, which is enough for the empty files that
// touch makes.
bool WaitForFile(const std::filesystem::path& path)
{
    return PumpEventsUntil([&] { return std::filesystem::exists(path); }, std::chrono::seconds(60));
}

// While it lives, programs are looked for in an empty folder only: the desktop's open command cannot start.
class VEmptySearchPath
{
public:
    // getenv gives null for an unset variable, and a std::string must not be built from null,
    // hence the test before the copy. The folder member is complete before the constructor's body
    // puts its path into PATH.
    VEmptySearchPath() : saved(std::getenv("PATH") ? std::getenv("PATH") : "")
    {
        ::setenv("PATH", folder.Path().c_str(), 1);
    }
    // The body of a destructor runs before the members are destroyed, so PATH no longer names the
    // folder when the folder object goes.
    ~VEmptySearchPath() { ::setenv("PATH", saved.c_str(), 1); }

private:
    TempFolder folder;
    std::string saved;
};

// While it lives, the variables of the environment may be changed: it sets them back as they were.
class VSavedEnvironment
{
public:
    // Takes the names by value so that they can be moved into the saved list. Each variable that a
    // test is going to change must be named here, as others are not set back.
    explicit VSavedEnvironment(std::vector<std::string> names)
    {
        for (std::string& name : names)
        {
            // The pointer refers to the environment itself and a later setenv may make it stale,
            // so the text is copied into the saved entry at once. The name is moved only after
            // getenv has used it.
            const char* value = std::getenv(name.c_str());
            saved.push_back({std::move(name), value != nullptr, value != nullptr ? value : ""});
        }
    }
    ~VSavedEnvironment()
    {
        for (const Variable& variable : saved)
            if (variable.set)
                ::setenv(variable.name.c_str(), variable.value.c_str(), 1);
            else
                ::unsetenv(variable.name.c_str());
    }

private:
    struct Variable
    {
        std::string name;
        // Tells an unset variable from one set to empty text: the first is removed again by the
        // destructor, the second is set to "".
        bool set;
        std::string value;
    };
    std::vector<Variable> saved;
};

// While it lives, the calling thread (the GUI thread of the test) is in a network of its own whose loopback is
// down: no server of this computer answers there. Making one needs the administrator's right (CI runs as root).
class VIsolatedNetwork
{
public:
    // Keeps a descriptor of the network the thread is in now, as it is the way back after unshare.
    // The path goes through thread-self because unshare moves the calling thread only, not the
    // whole process.
    VIsolatedNetwork() : home(::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC))
    {
        // Without a descriptor to return by, the thread is not moved at all. A refused unshare
        // leaves entered false, and the thread stays in its old network.
        entered = home >= 0 && ::unshare(CLONE_NEWNET) == 0;
    }
    ~VIsolatedNetwork()
    {
        // A thread that could not return would run the later tests without a network, so the whole
        // run is stopped instead. The descriptor is closed only after setns has used it.
        if (entered && ::setns(home, CLONE_NEWNET) != 0)
            std::abort();
        if (home >= 0)
            ::close(home);
    }
    // To be asked before relying on the isolation: when false, the local servers can still be
    // reached.
    bool Entered() const { return entered; }

private:
    int home;
    bool entered = false;
};
} // namespace

// The cases sit at the edges of a 32-bit int: -2147483648 is the lowest value and is accepted,
// while 2147483648 is one above the highest and is refused. A leading plus is allowed, but a blank
// on either side, a fraction or empty text is not. The value 0 in the refused rows is not
// compared.
TEST(OptionValueToInt, WholeDecimalNumbersOnly)
{
    VOptionVar var(VOptionKind::Text, L"MAX_EXPORT_FILE_SIZE", L"30", L"Общие", L"Максимальный размер файла (Мб)");
    struct Case
    {
        const wchar_t* text;
        bool valid;
        int value;
    };
    for (const Case& c : {Case{L"+15", true, 15}, Case{L"-2147483648", true, INT32_MIN}, Case{L"30", true, 30},
                          Case{L"2147483648", false, 0}, Case{L"", false, 0}, Case{L"1.5", false, 0},
                          Case{L"15 ", false, 0}, Case{L" 15", false, 0}})
    {
        SCOPED_TRACE(WStringToString(c.text));
        var.SetValue(c.text);
        if (c.valid)
            EXPECT_EQ(OptionValueToInt(var), c.value);
        else
        {
            try
            {
                OptionValueToInt(var);
                ADD_FAILURE() << "no error";
            }
            catch (const std::runtime_error& error)
            {
                // The message quotes the value as entered and then the option's caption, not its
                // name. For empty text two blanks therefore meet between the first words and the
                // word after the value. Only the beginning is compared, so more text may follow.
                EXPECT_TRUE(std::string(error.what())
                                .starts_with(WStringToString(std::wstring(L"Некорректное значение ") + c.text +
                                                             L" параметра Максимальный размер файла (Мб)")))
                    << error.what();
            }
        }
    }
}

// With a limit of 30 the border is 30 * 1,000,000 = 30,000,000 bytes: a file of just that size
// passes and one byte more is refused. Counted in units of 1,048,576 bytes the border would be
// 31,457,280, and the larger file would pass too.
TEST(CheckExportFileSize, LimitInDecimalMegabytesInclusive)
{
    TempFolder folder;
    SetExportLimit(L"30");
    const std::wstring exact = MakeFile(folder.Path() / "exact.xml", 30'000'000);
    const std::wstring larger = MakeFile(folder.Path() / "larger.xml", 30'000'001);
    // One recorder spans both calls: it is still empty after the first, so the single box found
    // later belongs to the refused file.
    VModalDialogRecorder recorder;
    EXPECT_TRUE(CheckExportFileSize(exact));
    EXPECT_TRUE(recorder.GetDialogs().empty());
    EXPECT_FALSE(CheckExportFileSize(larger));
    ASSERT_EQ(recorder.GetDialogs().size(), 1u);
    EXPECT_EQ(recorder.GetDialogs()[0].message, wxString::FromUTF8("Размер файла превышает допустимый."));
    EXPECT_EQ(recorder.GetDialogs()[0].title, wxString::FromUTF8("Внимание"));
    EXPECT_TRUE(recorder.GetDialogs()[0].style & wxICON_WARNING);
}

TEST(CheckExportFileSize, LargeLimitsDoNotOverflowAndNegativeOnesAreErrors)
{
    TempFolder folder;
    const std::wstring file = MakeFile(folder.Path() / "big.xml", 5'000'000'000ull);
    VModalDialogRecorder recorder;
    // 2147 MB is 2,147,000,000 bytes, the last whole number of megabytes that fits a signed 32-bit
    // int, and the file of 5,000,000,000 bytes is above it.
    SetExportLimit(L"2147");
    EXPECT_FALSE(CheckExportFileSize(file));
    // 6000 MB in bytes does not fit 32 bits (it would wrap to about 1.7 GB and refuse the 5 GB file).
    SetExportLimit(L"6000");
    EXPECT_TRUE(CheckExportFileSize(file));
    SetExportLimit(L"-1");
    EXPECT_THROW(CheckExportFileSize(file), std::runtime_error);
    // Later tests in the same process share this option, so the changed limit is not left behind.
    SetExportLimit(L"30");
}

// A missing file throws instead of returning false, since false is the answer for a file that is
// too large and comes with its own box.
TEST(CheckExportFileSize, AMissingFileIsAnError)
{
    try
    {
        CheckExportFileSize(L"/nonexistent/export.xml");
        FAIL() << "no error";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_TRUE(std::string(error.what()).starts_with("Файл /nonexistent/export.xml не существует."))
            << error.what();
    }
}

TEST(DocumentsFolder, AsksOnlyInTheAskMode)
{
    VBuildReportOptions& options = VBuildReportOptions::Instance();
    // The options object is shared by the whole process, so the mode found here is kept and put
    // back at the end.
    const std::wstring mode = options.GetVar(L"SAVE_MODE").GetValue();
    options.GetVar(L"SAVE_MODE").SetValue(L"Спрашивать при сохранении");
    {
        // The recorder answers the folder dialog with Cancel, and the function reports that as an
        // empty path. Callers have to take an empty result as "do not save".
        VModalDialogRecorder cancel(wxID_CANCEL);
        EXPECT_EQ(GetDocumentsFolder(nullptr), L"");
        ASSERT_EQ(cancel.GetDialogs().size(), 1u);
        EXPECT_EQ(cancel.GetDialogs()[0].title, wxString::FromUTF8("Укажите папку для сохранения документов..."));
    }
    options.GetVar(L"SAVE_MODE").SetValue(L"В пользовательскую папку");
    {
        // The recorder is here to prove that no dialog opens: in this mode the folder comes
        // straight from the options.
        VModalDialogRecorder none;
        EXPECT_EQ(GetDocumentsFolder(nullptr), options.GetSaveFolder());
        EXPECT_TRUE(none.GetDialogs().empty());
    }
    options.GetVar(L"SAVE_MODE").SetValue(mode);
}

// Kind 1 takes 0.7 of each side, kind 2 takes 0.9, and other numbers, such as 0 and 3, take half.
// Fractions of a pixel are cut off: a width of 1366 gives 956 for kind 1, from 956.2.
TEST(DefaultDialogSize, FractionsOfTheDisplay)
{
    const wxSize display = wxGetDisplaySize();
    EXPECT_EQ(GetDefaultDialogSize(1), wxSize(int(display.x * 0.7), int(display.y * 0.7)));
    EXPECT_EQ(GetDefaultDialogSize(2), wxSize(int(display.x * 0.9), int(display.y * 0.9)));
    EXPECT_EQ(GetDefaultDialogSize(0), wxSize(display.x / 2, display.y / 2));
    EXPECT_EQ(GetDefaultDialogSize(3), wxSize(display.x / 2, display.y / 2));
}

TEST(OpenDocumentWithCommand, RunsTheProgramWithThePathAsOneArgument)
{
    VLogCapture log;
    // The command line is logged at the debug level, so the level is lowered for this test and set
    // back to info at its end.
    VProgramLog::Instance().SetLevel(LogLevelDebug);
    TempFolder folder;
    // A path with a blank and shell characters stays one argument: no shell sees it.
    const std::filesystem::path target = folder.Path() / "отчёт; $(rm -rf x).html";
    const std::wstring path = StringToWString(target.string());
    const std::wstring copyFolder = StringToWString(folder.Path().string());
    // Only the first %f is replaced by the path. The second stays as it is, so touch creates a
    // file whose name is literally "second-%f", and the test waits for that file below.
    OpenDocumentWithCommand(L"touch \"%f\" \"" + copyFolder + L"/second-%f\"", path);
    EXPECT_TRUE(WaitForFile(target));
    EXPECT_TRUE(WaitForFile(folder.Path() / "second-%f"));
    EXPECT_TRUE(log.Has(LogLevelDebug, L"Выполнение команды: touch \"" + path + L"\" \"" + copyFolder +
                                           L"/second-%f\""));
    VProgramLog::Instance().SetLevel(LogLevelInfo);
}

TEST(OpenDocumentWithCommand, FallsBackToTheDefaultCommandAndWhenThatCannotStartNamesTheFileInABox)
{
    TempFolder folder;
    const std::wstring path = StringToWString((folder.Path() / "Отчёт за март.csv").string());
    // The given viewer does not exist, and with this search path xdg-open is not found either, so
    // both the command and its fallback fail to start.
    const VEmptySearchPath noOpenCommand;
    VLogCapture log;
    VProgramLog::Instance().SetLevel(LogLevelDebug);
    VModalDialogRecorder recorder;
    // ShowingErrors returns true because no exception leaves the call: the failure is told in the
    // function's own warning box and not as an error for the caller to show.
    EXPECT_TRUE(ShowingErrors(nullptr, [&] { OpenDocumentWithCommand(L"/nonexistent/viewer %f", path); }));
    ASSERT_EQ(recorder.GetDialogs().size(), 1u);
    EXPECT_EQ(recorder.GetDialogs()[0].message.ToStdWstring(),
              L"Не удалось открыть документ программой рабочего стола.\nФайл сохранён: " + path);
    EXPECT_EQ(recorder.GetDialogs()[0].title, wxString::FromUTF8("Внимание"));
    EXPECT_TRUE(log.Has(LogLevelDebug, L"Не удалось выполнить команду \"/nonexistent/viewer " + path +
                                           L"\". Попытка открыть отчетную форму командой по умолчанию..."));
    EXPECT_TRUE(log.Has(LogLevelError, L"Не удалось выполнить команду по умолчанию. xdg-open \"" + path + L"\""));
    VProgramLog::Instance().SetLevel(LogLevelInfo);
}

// The line breaks in the searched texts make sure that each entry begins a line of its own. The
// library versions are compared only by their beginnings, so a newer patch release of wxWidgets or
// another boost 1.x does not break the test.
TEST(AboutBox, ShowsTheVersionsInThePlainBox)
{
    VModalDialogRecorder recorder;
    ShowAboutBox(L"Администратор");
    ASSERT_EQ(recorder.GetDialogs().size(), 1u);
    EXPECT_EQ(recorder.GetDialogs()[0].title, wxString::FromUTF8("О программе"));
    const std::wstring text = recorder.GetDialogs()[0].message.ToStdWstring();
    EXPECT_TRUE(text.starts_with(L"Администратор\nРевизия ")) << WStringToString(text);
    EXPECT_NE(text.find(L"\nwxWidgets 3.2."), std::wstring::npos);
    EXPECT_NE(text.find(L"\nboost 1_"), std::wstring::npos);
    EXPECT_NE(text.find(L"\nЛокальный сервер: "), std::wstring::npos);
    EXPECT_NE(text.find(L"\nКлиент: "), std::wstring::npos);
}

// The desktop's opener of the tests (scripts/test puts its stand-in on the PATH) fails as xdg-open does without an
// application for the file: a page opens in the suite's viewer, a document or a folder is named in a box.
TEST(OpenDocumentWithCommand, WhatTheDesktopCannotOpenIsShownInTheSuitesViewerOrNamedInABox)
{
    TempFolder folder;
    const std::filesystem::path page = folder.Path() / "Ведомость за март.html";
    // The stream is a temporary that closes at the end of the statement, so the page is complete
    // on disk before it is opened.
    std::ofstream(page) << "<html><head><meta charset=\"utf-8\"><title>Ведомость за март</title></head>"
                           "<body><p>Отступления II степени: 3</p></body></html>";
    const std::filesystem::path table = folder.Path() / "Отчёт за март.csv";
    std::ofstream(table) << "км;м\n";
    const std::filesystem::path documents = folder.Path() / "Мои документы";
    std::filesystem::create_directory(documents);
    struct Case
    {
        std::filesystem::path path;
        // Empty where the page is shown in the viewer.
        std::wstring box;
    };
    const std::wstring pagePath = StringToWString(page.string());
    const std::wstring tablePath = StringToWString(table.string());
    const std::wstring documentsPath = StringToWString(documents.string());
    // The 3 comes back as the exit code in the log text expected below. The same object later
    // tells whether the path really reached the opener.
    const VOpenedDocuments opener(3);
    for (const Case& c :
         {Case{page, L""},
          Case{table, L"Не удалось открыть документ программой рабочего стола.\nФайл сохранён: " + tablePath},
          Case{documents, L"Не удалось открыть папку программой рабочего стола.\nПапка: " + documentsPath}})
    {
        const std::wstring path = StringToWString(c.path.string());
        SCOPED_TRACE(c.path.string());
        // Both the log and the recorder are made anew for each case, because the errors and boxes
        // are counted per case.
        VLogCapture log;
        VModalDialogRecorder recorder;
        OpenDocumentWithCommand(DefaultOpenCommand, path);
        const std::wstring exited = L"Команда \"xdg-open \"" + path + L"\"\" завершилась с кодом 3";
        // Only what the user gets no more than a box for is an error in the log; the page shown is none.
        const int level = c.box.empty() ? LogLevelInfo : LogLevelError;
        const std::wstring logged = c.box.empty() ? exited + L". Документ открыт в окне просмотра программы" : exited;
        // The call returns before xdg-open has ended, so its exit code is known only later, while
        // events are pumped. This has to be an ASSERT, as the checks below rest on the command
        // having finished.
        ASSERT_TRUE(PumpEventsUntil([&] { return log.Has(level, logged); }, std::chrono::seconds(60)));
        EXPECT_TRUE(opener.Opened(c.path));
        EXPECT_EQ(log.Texts(LogLevelError).size(), c.box.empty() ? 0u : 1u);
        if (!c.box.empty())
        {
            // The box is waited for separately, since the log line may be there before the box has
            // been opened.
            ASSERT_TRUE(PumpEventsUntil([&] { return !recorder.GetDialogs().empty(); }, std::chrono::seconds(60)));
            EXPECT_EQ(recorder.GetDialogs()[0].message.ToStdWstring(), c.box);
            EXPECT_TRUE(recorder.GetDialogs()[0].style & wxICON_WARNING);
            continue;
        }
        VReportView* view = nullptr;
        // The viewer is not returned by any call, so it is looked for among the top-level windows,
        // passing over those already being deleted. The wait also covers the page's own title,
        // because the web view loads in the background and its source is not there to be checked
        // until then.
        ASSERT_TRUE(PumpEventsUntil(
            [&]
            {
                for (wxWindow* window : wxTopLevelWindows)
                    if (auto* shown = dynamic_cast<VReportView*>(window); shown != nullptr && !shown->IsBeingDeleted())
                        view = shown;
                return view != nullptr &&
                       view->GetWebView()->GetCurrentTitle() == wxString::FromUTF8("Ведомость за март");
            },
            std::chrono::seconds(60)));
        EXPECT_TRUE(view->IsShown());
        // The window is titled with the file's name, extension included, while the page title
        // awaited above comes from the HTML and has none.
        EXPECT_EQ(view->GetTitle(), wxString::FromUTF8("Ведомость за март.html"));
        EXPECT_TRUE(view->GetWebView()->GetPageSource().Contains(wxString::FromUTF8("Отступления II степени: 3")));
        EXPECT_TRUE(recorder.GetDialogs().empty());
        view->Destroy();
        // Destroy only schedules the deletion of a top-level window. Pumping events carries it
        // out, so the viewer is gone before the next case.
        PumpEvents();
    }
}

// The desktop's openers read the path in the code set of their locale: in a session without a UTF-8 one (a bare "C")
// they are started with C.UTF-8, and a UTF-8 session is handed on as it is.
TEST(OpenDocumentWithCommand, TheOpenerRunsWithAUtf8CodeSet)
{
    TempFolder folder;
    const std::filesystem::path opener = folder.Path() / "opener";
    // The script writes the locale it was started with into the file named by its first argument.
    // The "document" opened in this test is therefore the output file, which does not exist
    // beforehand.
    std::ofstream(opener) << "#!/bin/sh\nprintf '%s|%s|%s\\n' \"$LC_ALL\" \"$LANG\" \"$(locale charmap)\" > \"$1\"\n";
    std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
    struct Case
    {
        const char* lcAll;
        const char* lang;
        std::string seen;
    };
    // LC_CTYPE is saved and then unset because it takes precedence over LANG and would decide the
    // code set in the cases that set LANG alone.
    const VSavedEnvironment session({"LC_ALL", "LC_CTYPE", "LANG"});
    ::unsetenv("LC_CTYPE");
    // Each expected text reads LC_ALL|LANG|code set. In the first two cases LC_ALL arrives as
    // C.UTF-8 while LANG keeps its old value; in the third LANG already names UTF-8, so LC_ALL
    // stays unset and its place is empty.
    for (const Case& c : {Case{"C", "C", "C.UTF-8|C|UTF-8"}, Case{nullptr, "POSIX", "C.UTF-8|POSIX|UTF-8"},
                          Case{nullptr, "C.UTF-8", "|C.UTF-8|UTF-8"}})
    {
        SCOPED_TRACE(c.seen);
        if (c.lcAll)
            ::setenv("LC_ALL", c.lcAll, 1);
        else
            ::unsetenv("LC_ALL");
        ::setenv("LANG", c.lang, 1);
        // Each case writes to a file of its own, so the result of an earlier case cannot be read
        // as the answer.
        const std::filesystem::path seen = folder.Path() / ("увиденное окружение " + c.seen);
        OpenDocumentWithCommand(L"\"" + StringToWString(opener.string()) + L"\" \"%f\"",
                                StringToWString(seen.string()));
        std::string text;
        ASSERT_TRUE(PumpEventsUntil(
            [&]
            {
                std::ifstream in(seen);
                // The shell creates the file before printf has filled it, so its existence proves
                // nothing. A line that ends without its line break sets the end-of-file flag, and
                // good() is then false: the condition holds only once the whole line is written.
                return std::getline(in, text) && in.good();
            },
            std::chrono::seconds(60)));
        EXPECT_EQ(text, c.seen);
    }
}

TEST(OpenDocumentWithCommand, AProgramThatEndsWithAnErrorCodeIsLoggedAndTheFileNamedInABox)
{
    TempFolder folder;
    const std::wstring path = StringToWString((folder.Path() / "Отчёт за март.csv").string());
    VLogCapture log;
    VModalDialogRecorder recorder;
    // Here the program does start and fails afterwards, unlike a command that cannot be started.
    // The quotes keep "exit 3" together as the one script argument of sh, and the path that
    // follows is merely an extra argument to it.
    OpenDocumentWithCommand(L"sh -c \"exit 3\" \"%f\"", path);
    const std::wstring logged = L"Команда \"sh -c \"exit 3\" \"" + path + L"\"\" завершилась с кодом 3";
    EXPECT_TRUE(PumpEventsUntil([&] { return log.Has(LogLevelError, logged); }, std::chrono::seconds(60)));
    ASSERT_TRUE(PumpEventsUntil([&] { return !recorder.GetDialogs().empty(); }, std::chrono::seconds(60)));
    EXPECT_EQ(recorder.GetDialogs()[0].message.ToStdWstring(),
              L"Не удалось открыть документ программой рабочего стола.\nФайл сохранён: " + path);
}

// The input has the form of the compiler's __DATE__, which pads a one-digit day with a blank: "Jan
// 5 2027" becomes the 5th without the extra blank. A text with an unknown month or of another
// shape comes back unchanged.
TEST(AboutBox, TheBuildDateIsInRussian)
{
    struct Case
    {
        const char* compiler;
        const wchar_t* russian;
    };
    for (const Case& c : {Case{"Dec 28 2026", L"28 декабря 2026"}, Case{"Jan  5 2027", L"5 января 2027"},
                          Case{"May 31 2025", L"31 мая 2025"}, Case{"Xyz 31 2025", L"Xyz 31 2025"},
                          Case{"2026-12-28", L"2026-12-28"}})
    {
        SCOPED_TRACE(c.compiler);
        EXPECT_EQ(RussianBuildDate(c.compiler), c.russian);
    }
    const std::wstring text = AboutBoxText(L"Администратор");
    // The real build date differs from build to build, so only its form is checked: a Russian
    // month name in the genitive and the time, on a line of their own.
    const std::wregex line(L"\nСборка от [0-9]{1,2} (января|февраля|марта|апреля|мая|июня|июля|августа|сентября|"
                           L"октября|ноября|декабря) [0-9]{4} - [0-9]{2}:[0-9]{2}:[0-9]{2}\n");
    EXPECT_TRUE(std::regex_search(text, line)) << WStringToString(text);
}

TEST(AboutBox, WithoutALocalServerTheBoxAndTheLogSayTheEmbeddedBaseIsUsed)
{
    const std::wstring embedded = L"Локальный сервер не запущен; используется встроенная база";
    // The test server runs on this computer: whether or not it lets the service account in, it is not absent.
    EXPECT_TRUE(LocalServerLine().starts_with(L"Локальный сервер: ")) << WStringToString(LocalServerLine());
    // GTEST_SKIP leaves the test at once, so the check above still counts where the network cannot
    // be made. A second skip follows because even root may be refused the right.
    if (LacksRoot())
        GTEST_SKIP() << "only root can make a network of the test's own";
    // Made only after the first LocalServerLine call, which needs the ordinary network. From here
    // to the end of the test the thread cannot reach the server on this computer.
    const VIsolatedNetwork network;
    if (!network.Entered())
        GTEST_SKIP() << "no right to make a network of the test's own";
    EXPECT_EQ(LocalServerLine(), embedded);
    VModalDialogRecorder recorder;
    ShowAboutBox(L"Администратор");
    ASSERT_EQ(recorder.GetDialogs().size(), 1u);
    const std::wstring text = recorder.GetDialogs()[0].message.ToStdWstring();
    EXPECT_NE(text.find(L"\nboost 1_"), std::wstring::npos);
    // The sentence about the embedded base stands in place of the server line, directly before the
    // client's, and the next check makes sure that no connection error is shown along with it.
    EXPECT_NE(text.find(L"\n" + embedded + L"\nКлиент: "), std::wstring::npos) << WStringToString(text);
    EXPECT_EQ(text.find(L"не удалось соединиться"), std::wstring::npos);
}
