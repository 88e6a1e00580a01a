#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <wx/display.h>
#include <wx/msgdlg.h>

#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/strlib/Strings.h"
#include "calclib/options/VBuildReportOptions.h"
#include "calclib/options/VExportOptions.h"
#include "uilib/common/AboutBox.h"
#include "uilib/common/DocumentFunctions.h"
#include "uilib/common/ErrorBoxes.h"
#include "uilib/common/tests/WxTestApp.h"

namespace
{
class TempFolder
{
public:
    TempFolder()
        : path(std::filesystem::temp_directory_path() /
               ("tg-documents-" + std::to_string(::getpid()) + "-" + std::to_string(std::rand())))
    {
        std::filesystem::create_directories(path);
    }
    ~TempFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::filesystem::path path;
};

std::wstring MakeFile(const std::filesystem::path& path, std::uintmax_t size)
{
    std::ofstream(path).close();
    std::filesystem::resize_file(path, size);
    return StringToWString(path.string());
}

void SetExportLimit(const wchar_t* megabytes)
{
    VExportOptions::Instance().GetVar(L"MAX_EXPORT_FILE_SIZE").SetValue(megabytes);
}

bool WaitForFile(const std::filesystem::path& path)
{
    for (int i = 0; i < 100 && !std::filesystem::exists(path); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return std::filesystem::exists(path);
}

// While it lives, programs are looked for in an empty folder only: the desktop's open command cannot start.
class VEmptySearchPath
{
public:
    VEmptySearchPath() : saved(std::getenv("PATH") ? std::getenv("PATH") : "")
    {
        ::setenv("PATH", folder.path.c_str(), 1);
    }
    ~VEmptySearchPath() { ::setenv("PATH", saved.c_str(), 1); }

private:
    TempFolder folder;
    std::string saved;
};

// While it lives, the calling thread (the GUI thread of the test) is in a network of its own whose loopback is
// down: no server of this computer answers there. Making one needs the administrator's right (CI runs as root).
class VIsolatedNetwork
{
public:
    VIsolatedNetwork() : home(::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC))
    {
        entered = home >= 0 && ::unshare(CLONE_NEWNET) == 0;
    }
    ~VIsolatedNetwork()
    {
        if (entered && ::setns(home, CLONE_NEWNET) != 0)
            std::abort();
        if (home >= 0)
            ::close(home);
    }
    bool Entered() const { return entered; }

private:
    int home;
    bool entered = false;
};
} // namespace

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
                EXPECT_TRUE(std::string(error.what())
                                .starts_with(WStringToString(std::wstring(L"Некорректное значение ") + c.text +
                                                             L" параметра Максимальный размер файла (Мб)")))
                    << error.what();
            }
        }
    }
}

TEST(CheckExportFileSize, LimitInDecimalMegabytesInclusive)
{
    TempFolder folder;
    SetExportLimit(L"30");
    const std::wstring exact = MakeFile(folder.path / "exact.xml", 30'000'000);
    const std::wstring larger = MakeFile(folder.path / "larger.xml", 30'000'001);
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
    const std::wstring file = MakeFile(folder.path / "big.xml", 5'000'000'000ull);
    VModalDialogRecorder recorder;
    SetExportLimit(L"2147");
    EXPECT_FALSE(CheckExportFileSize(file));
    // 6000 MB in bytes does not fit 32 bits (it would wrap to about 1.7 GB and refuse the 5 GB file).
    SetExportLimit(L"6000");
    EXPECT_TRUE(CheckExportFileSize(file));
    SetExportLimit(L"-1");
    EXPECT_THROW(CheckExportFileSize(file), std::runtime_error);
    SetExportLimit(L"30");
}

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
    const std::wstring mode = options.GetVar(L"SAVE_MODE").GetValue();
    options.GetVar(L"SAVE_MODE").SetValue(L"Спрашивать при сохранении");
    {
        VModalDialogRecorder cancel(wxID_CANCEL);
        EXPECT_EQ(GetDocumentsFolder(nullptr), L"");
        ASSERT_EQ(cancel.GetDialogs().size(), 1u);
        EXPECT_EQ(cancel.GetDialogs()[0].title, wxString::FromUTF8("Укажите папку для сохранения документов..."));
    }
    options.GetVar(L"SAVE_MODE").SetValue(L"В пользовательскую папку");
    {
        VModalDialogRecorder none;
        EXPECT_EQ(GetDocumentsFolder(nullptr), options.GetSaveFolder());
        EXPECT_TRUE(none.GetDialogs().empty());
    }
    options.GetVar(L"SAVE_MODE").SetValue(mode);
}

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
    VProgramLog::Instance().SetLevel(LogLevelDebug);
    TempFolder folder;
    // A path with a blank and shell characters stays one argument: no shell sees it.
    const std::filesystem::path target = folder.path / "отчёт; $(rm -rf x).html";
    const std::wstring path = StringToWString(target.string());
    const std::wstring copyFolder = StringToWString(folder.path.string());
    OpenDocumentWithCommand(L"touch \"%f\" \"" + copyFolder + L"/second-%f\"", path);
    EXPECT_TRUE(WaitForFile(target));
    EXPECT_TRUE(WaitForFile(folder.path / "second-%f"));
    EXPECT_TRUE(log.Has(LogLevelDebug, L"Выполнение команды: touch \"" + path + L"\" \"" + copyFolder +
                                           L"/second-%f\""));
    VProgramLog::Instance().SetLevel(LogLevelInfo);
}

TEST(OpenDocumentWithCommand, FallsBackToTheDefaultCommandAndReportsWhenThatFails)
{
    const VEmptySearchPath noOpenCommand;
    VLogCapture log;
    VProgramLog::Instance().SetLevel(LogLevelDebug);
    try
    {
        OpenDocumentWithCommand(L"/nonexistent/viewer %f", L"/tmp/a.html");
        ADD_FAILURE() << "no error";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_TRUE(std::string(error.what())
                        .starts_with("Не удалось выполнить команду по умолчанию. xdg-open \"/tmp/a.html\""))
            << error.what();
    }
    EXPECT_TRUE(log.Has(LogLevelDebug, L"Не удалось выполнить команду \"/nonexistent/viewer /tmp/a.html\". Попытка "
                                       L"открыть отчетную форму командой по умолчанию..."));
    VProgramLog::Instance().SetLevel(LogLevelInfo);
}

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

TEST(OpenDocumentWithCommand, ADocumentThatCannotBeOpenedIsShownNamingTheFileNotTheSourcePlace)
{
    TempFolder folder;
    const std::wstring path = StringToWString((folder.path / "Отчёт за март.html").string());
    const VEmptySearchPath noOpenCommand;
    VLogCapture log;
    VModalDialogRecorder recorder;
    EXPECT_FALSE(ShowingErrors(nullptr, [&] { OpenDocumentWithCommand(DefaultOpenCommand, path); }));
    ASSERT_EQ(recorder.GetDialogs().size(), 1u);
    const std::wstring shown = L"Не удалось выполнить команду по умолчанию. xdg-open \"" + path + L"\"";
    EXPECT_EQ(recorder.GetDialogs()[0].message.ToStdWstring(), shown);
    const std::vector<std::string> logged = log.Texts(LogLevelError);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_TRUE(logged[0].starts_with(WStringToString(shown) + " DocumentFunctions.cpp:")) << logged[0];
}

TEST(OpenDocumentWithCommand, AProgramThatEndsWithAnErrorCodeIsLoggedNamingTheFile)
{
    TempFolder folder;
    const std::wstring path = StringToWString((folder.path / "Отчёт за март.html").string());
    VLogCapture log;
    VModalDialogRecorder recorder;
    // Started, it ends as xdg-open does without an application for the file.
    OpenDocumentWithCommand(L"sh -c \"exit 3\" \"%f\"", path);
    const std::wstring logged = L"Команда \"sh -c \"exit 3\" \"" + path + L"\"\" завершилась с кодом 3";
    EXPECT_TRUE(PumpEventsUntil([&] { return log.Has(LogLevelError, logged); }));
    EXPECT_TRUE(recorder.GetDialogs().empty()) << "no box at some later moment";
}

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
    const std::wregex line(L"\nСборка от [0-9]{1,2} (января|февраля|марта|апреля|мая|июня|июля|августа|сентября|"
                           L"октября|ноября|декабря) [0-9]{4} - [0-9]{2}:[0-9]{2}:[0-9]{2}\n");
    EXPECT_TRUE(std::regex_search(text, line)) << WStringToString(text);
}

TEST(AboutBox, WithoutALocalServerTheBoxAndTheLogSayTheEmbeddedBaseIsUsed)
{
    const std::wstring embedded = L"Локальный сервер не запущен; используется встроенная база";
    // The test server runs on this computer: whether or not it lets the service account in, it is not absent.
    EXPECT_TRUE(LocalServerLine().starts_with(L"Локальный сервер: ")) << WStringToString(LocalServerLine());
    const VIsolatedNetwork network;
    if (!network.Entered())
        GTEST_SKIP() << "no right to make a network of the test's own";
    EXPECT_EQ(LocalServerLine(), embedded);
    VModalDialogRecorder recorder;
    ShowAboutBox(L"Администратор");
    ASSERT_EQ(recorder.GetDialogs().size(), 1u);
    const std::wstring text = recorder.GetDialogs()[0].message.ToStdWstring();
    EXPECT_NE(text.find(L"\nboost 1_"), std::wstring::npos);
    EXPECT_NE(text.find(L"\n" + embedded + L"\nКлиент: "), std::wstring::npos) << WStringToString(text);
    EXPECT_EQ(text.find(L"не удалось соединиться"), std::wstring::npos);
}
