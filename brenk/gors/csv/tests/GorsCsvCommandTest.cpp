// The editor's command "Конвертировать из БД ГОР-С (таблицы CSV)" after its file dialog, over stored way
// categories, on a file as spreadsheets and broken copies write it: a byte order mark is skipped; a file whose last
// line is cut off or that is not UTF-8 deletes nothing, and the log at error level and the box that ends the command
// name it.

#include "brenk/gors/csv/tests/GorsCsvTestSupport.h"

#include "baselib/strlib/Strings.h"
#include "dblib/dblib/tests/VIBTestDatabase.h"
#include "uilib/common/tests/WxTestApp.h"

#include <algorithm>
#include <fstream>
#include <iterator>

using namespace std::string_literals;

namespace
{
const char* const Categories = "select start_km, start_m, end_km, end_m, enu_waycat_id from apr_waycat order by "
                               "start_km";

std::string ReadBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

class GorsCsvCommand : public GorsCsvDbTest
{
protected:
    void SetUp() override
    {
        EnsureWxStarted();
        GorsCsvDbTest::SetUp();
        AddWay(1, kDirection, 0, 11, kWay);
        AddDistance(1, "7");
        AddSection(1, 11, 1, "5, 0", "12, 500");
    }

    // The categories of distance 7 as the command's file holds them.
    std::filesystem::path WriteCategories(const std::string& first, const std::string& second)
    {
        const std::wstring path = Write(
            "категории.csv", {"Категория пути",
                              2,
                              {Way({{"7", {{"", "", "5.0", "6.0", first, ""}, {"", "", "6.0", "7.0", second, ""}}}})},
                              {}});
        return platform::ToPath(path);
    }

    // The command on the file in a transaction of the test's own, committed after; the box that ended it
    // ("title|text").
    std::wstring RunCommand(const std::filesystem::path& path) { return RunCommand(std::vector{path}); }
    std::wstring RunCommand(const std::vector<std::filesystem::path>& paths)
    {
        VModalDialogRecorder boxes;
        VIBTransaction lent;
        std::vector<std::wstring> files;
        for (const std::filesystem::path& path : paths)
            files.push_back(platform::ToWide(path));
        RunGorsPassportCsvCommand(nullptr, *context.database, lent, files);
        if (lent.handle != 0)
            context.database->Commit(lent);
        EXPECT_EQ(boxes.GetDialogs().size(), 1u);
        return boxes.GetDialogs().empty() ? std::wstring()
                                          : boxes.GetDialogs().back().title.ToStdWstring() + L"|" +
                                                boxes.GetDialogs().back().message.ToStdWstring();
    }
};
} // namespace

TEST_F(GorsCsvCommand, AFileCutOffOrNotInUtf8DeletesNothingAndIsNamedAndAByteOrderMarkIsSkipped)
{
    struct Case
    {
        const char* name;
        // The file's bytes from those of a whole UTF-8 file of categories 3 and 4.
        std::string (*bytes)(const std::string& whole);
        // Whether the file's categories replace the stored ones; else what the box and the log say of it.
        bool replaces;
        const wchar_t* named;
    };
    const Case cases[] = {
        {"the last line cut off", [](const std::string& whole) { return whole.substr(0, whole.size() - 2); }, false,
         L", строка 5: строка оборвана (нет конца строки и не по форме таблицы), данные файла не загружены: ; ; 6.0; "
         L"7.0; 4; "},
        {"CP1251", [](const std::string& whole) { return WStringToCp1251(Utf8ToWString(whole)); }, false,
         L", строка 1: текст не в кодировке UTF-8 (файлы CSV читаются в UTF-8), данные файла не загружены"},
        {"cut off inside a letter of its last line",
         [](const std::string& whole) { return whole + "Направление"s.substr(0, 1); }, false,
         L", строка 6: строка оборвана посреди буквы, данные файла не загружены"},
        {"a byte order mark", [](const std::string& whole) { return "\xEF\xBB\xBF" + whole; }, true, nullptr},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        ASSERT_EQ(RunCommand(WriteCategories("1", "2")),
                  L"Импорт паспортных данных ГОРС (CSV)|Всего занесено 2 записи");
        const std::vector<std::string> stored = Rows(Categories);
        ASSERT_EQ(stored, (std::vector<std::string>{"5|0|6|0|1", "6|0|7|0|2"}));

        const std::filesystem::path path = WriteCategories("3", "4");
        WriteBytes(path, test.bytes(ReadBytes(path)));
        const std::size_t logStart = GetProgramLog().GetVisibleCount();
        const std::wstring box = RunCommand(path);
        if (test.replaces)
        {
            EXPECT_EQ(box, L"Импорт паспортных данных ГОРС (CSV)|Всего занесено 2 записи");
            EXPECT_EQ(Rows(Categories), (std::vector<std::string>{"5|0|6|0|3", "6|0|7|0|4"}));
            continue;
        }
        EXPECT_EQ(Rows(Categories), stored);
        const std::wstring named = L"Файл " + platform::ToWide(path) + test.named;
        EXPECT_EQ(box, L"Импорт выполнен не полностью|Всего занесено 0 записей\n" + named);
        bool logged = false;
        for (std::size_t i = logStart; i < GetProgramLog().GetVisibleCount(); ++i)
            logged = logged || (GetProgramLog().GetVisibleRecord(i).GetText() == named &&
                                GetProgramLog().GetVisibleRecord(i).GetLevel() == LogLevelError);
        EXPECT_TRUE(logged) << WStringToUtf8(named);
    }
}

TEST_F(GorsCsvCommand, AWholeLastLineWithoutItsLineEndIsNoCutLineAlsoWhenItsTableDropsIt)
{
    struct Case
    {
        const char* name;
        // The last line in place of ";;6.0;7.0;4;", written without a line end.
        const char* last;
    };
    const Case cases[] = {
        {"a stretch of no length", ";;6.0;6.0;4;"},
        {"a way without a section of the distance", ";9;6.0;7.0;4;"},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        ASSERT_EQ(RunCommand(WriteCategories("1", "2")),
                  L"Импорт паспортных данных ГОРС (CSV)|Всего занесено 2 записи");
        const std::filesystem::path path = WriteCategories("3", "4");
        std::string bytes = ReadBytes(path);
        const std::string whole = ";;6.0;7.0;4;\n";
        ASSERT_EQ(bytes.rfind(whole), bytes.size() - whole.size());
        WriteBytes(path, bytes.substr(0, bytes.size() - whole.size()) + test.last);
        EXPECT_EQ(RunCommand(path), L"Импорт паспортных данных ГОРС (CSV)|Всего занесено 1 запись");
        EXPECT_EQ(Rows(Categories), std::vector<std::string>{"5|0|6|0|3"});
    }
}

TEST_F(GorsCsvCommand, TheKilometresOfAFileCutOffPlaceNothingOfTheOtherFiles)
{
    // A bridge whose centre and length place it by the kilometres' lengths.
    const std::filesystem::path bridges = platform::ToPath(
        Write("мосты.csv", {"Мосты и тоннели", 2, {Way({{"7", {{"", "", "6", "400", "200", "б", ""}}}})}, {}}));
    const char* const placed = "select start_km, start_m, end_km, end_m from bld_bridge_section";
    ASSERT_EQ(RunCommand(bridges), L"Импорт паспортных данных ГОРС (CSV)|Всего занесено 1 запись");
    const std::vector<std::string> alone = Rows(placed);
    ASSERT_EQ(alone, std::vector<std::string>{"6|300|6|500"});

    // Kilometre 6 of 450 m, in a file whose last line is cut off: the bridge stands where it stood.
    const std::filesystem::path kilometres = platform::ToPath(Write(
        "км.csv",
        {"Нестандартные километры", 1, {Way({{"7", {{"", "", "6", "450", ""}, {"", "", "8", "1100", ""}}}})}, {}}));
    std::string bytes = ReadBytes(kilometres);
    WriteBytes(kilometres, bytes.substr(0, bytes.size() - 4));
    const std::wstring box = RunCommand({kilometres, bridges});
    EXPECT_EQ(box.find(L"Импорт выполнен не полностью|Всего занесено 1 запись\nФайл " + platform::ToWide(kilometres)),
              0u)
        << WStringToUtf8(box);
    EXPECT_EQ(Rows(placed), alone);
    EXPECT_EQ(Rows("select count(*) from tpl_nst_km"), std::vector<std::string>{"0"});
}

// The command on a database of the last release while another program holds a trigger of the ways' changes
// uncommitted: the server refuses the bring-up, and the box that ends the command tells it, as an import not whole,
// never as a plain success.
TEST_F(GorsCsvCommand, ABringUpThatAnotherProgramKeepsOffIsToldAsAnImportNotWhole)
{
    const VTestDbSettings settings = VTestDbSettings::FromEnvironment();
    const VScratchDatabase release("ГОРС CSV прежнего выпуска", VScratchCharset::Utf8,
                                   {std::string(TG_RELEASE_SQL_DIR) + "/create.sql",
                                    std::string(TG_RELEASE_SQL_DIR) + "/insert.sql"});
    VIBDatabase own;
    VIBDatabase other;
    for (VIBDatabase* connection : {&own, &other})
        connection->Connect(settings.server.c_str(), release.Path().c_str(), settings.user.c_str(),
                            settings.password.c_str(), VConnectLogging::Quiet);
    VIBTransaction holding;
    other.StartTransaction(holding);
    other.ExecuteImmediate(holding, "alter trigger wc_tpl_nst_km position 10");
    VModalDialogRecorder boxes;
    VIBTransaction lent;
    RunGorsPassportCsvCommand(nullptr, own, lent, {});
    if (lent.handle != 0)
        own.Rollback(lent);
    other.Rollback(holding);
    ASSERT_EQ(boxes.GetDialogs().size(), 1u);
    const std::wstring told =
        boxes.GetDialogs().front().title.ToStdWstring() + L"|" + boxes.GetDialogs().front().message.ToStdWstring();
    EXPECT_TRUE(told.starts_with(L"Импорт выполнен не полностью|")) << WStringToUtf8(told);
    EXPECT_NE(told.find(L"Триггеры учёта изменений путей прежнего выпуска"), std::wstring::npos)
        << WStringToUtf8(told);
}
