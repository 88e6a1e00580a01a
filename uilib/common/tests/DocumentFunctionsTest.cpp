#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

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
    if (std::system("command -v xdg-open >/dev/null 2>&1") == 0)
        GTEST_SKIP() << "the desktop's open command is installed here";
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
