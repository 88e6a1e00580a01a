// The passport readers on generated packages and files (sizes, counts, values) and on small hand-written files of
// single faults.

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "baselib/strlib/VXmlMarkupCheck.h"
#include "baselib/strlib/tests/HostileXml.h"
#include "brenk/passport/PassportText.h"
#include "brenk/passport/VBpdPackageReader.h"
#include "brenk/passport/VEkasuiKeptRows.h"
#include "brenk/passport/VEkasuiXmlReader.h"
#include "brenk/passport/VGorsXmlReader.h"
#include "brenk/passport/VXmlRowStream.h"
#include "brenk/testkit/PassportTestData.h"
TEST(BpdPackageReader, AFileNotInTheEncodingItDeclaresIsLeftOutWithoutAWordOnTheConsole)
{
    // Bytes that the declared encoding cannot convert, and the first bytes of an encoding that libxml2 lacks.
    const std::string seconds[] = {"<?xml version='1.0' encoding='EUC-JP'?><objects package_num='2' "
                                   "package_count='2'><way nom='\xff\xff\xff'/></objects>",
                                   std::string("\0\0<\0\0\0o\0", 8)};
    for (const std::string& second : seconds)
    {
        TempFolder temp;
        temp.Write("way.00.xml", "<objects package_num='1' package_count='2'><way nom='1'/></objects>");
        temp.Write("way.01.xml", second);
        // What the reader writes to the process's error output, caught in a file.
        const std::filesystem::path caught = temp.Path() / "stderr.txt";
        std::fflush(stderr);
        const int saved = ::dup(2);
        const int file = ::open(caught.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(file, 0);
        ::dup2(file, 2);
        ::close(file);
        std::size_t rows = 0;
        bool broken = false;
        {
            VBpdPackageReader reader(temp.Wide(), L"way");
            for (bool more = reader.IsValid(); more; more = reader.Next())
                ++rows;
            broken = reader.Problems().size() == 1 && reader.Problems()[0].fault == VPackageFileFault::Broken;
        }
        std::fflush(stderr);
        ::dup2(saved, 2);
        ::close(saved);
        EXPECT_EQ(rows, 1u);
        EXPECT_TRUE(broken);
        EXPECT_EQ(std::filesystem::file_size(caught), 0u);
    }
}

namespace fs = std::filesystem;

namespace
{
std::optional<std::wstring> Expected(const VPassportTable& table, std::size_t row, std::size_t attribute)
{
    const auto value = PassportValue(table, row, attribute);
    return value ? std::optional(Utf8ToWString(*value)) : std::nullopt;
}

std::wstring Wide(const std::string& text)
{
    return Utf8ToWString(text);
}

// A package of a few files with every defect but the stuck number.
VPassportTable DefectiveTable(std::size_t rows)
{
    VPassportTable table{"kmtrans", {"up_nom", "put_nom", "km", "date_begin", "dlina"}, rows, {}};
    table.defects.missingAttributeEvery = 7;
    table.defects.commentEvery = 5;
    table.defects.badDateEvery = 11;
    table.defects.quotedCyrillicCodes = true;
    return table;
}

// The rows of the package from the current one (the row numbered first) through Next, checked against the
// generator; the number of the row after the last one read.
std::size_t CheckPackageRows(VBpdPackageReader& reader, const VPassportTable& table, std::size_t first = 0)
{
    std::size_t row = first;
    if (!reader.IsValid())
        return 0;
    do
    {
        for (std::size_t attribute = 0; attribute < table.attributes.size(); ++attribute)
        {
            const std::wstring upper = Wide(table.attributes[attribute]);
            EXPECT_EQ(reader.GetAttribute(LowerCase(upper)), Expected(table, row, attribute))
                << "row " << row << " attribute " << table.attributes[attribute];
        }
        ++row;
    } while (reader.Next() && row <= table.rows);
    return row;
}

long PeakResidentKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}
} // namespace

TEST(BpdPackageReader, ReadsEveryRowOfAGeneratedPackageInFileOrder)
{
    TempFolder temp;
    const VPassportTable table = DefectiveTable(2500);
    ASSERT_EQ(WriteGorsPackage(temp.Path(), table, {1000, "3.1", "17"}).size(), 3u);

    VBpdPackageReader reader(temp.Wide(), L"kmtrans");
    ASSERT_TRUE(reader.IsValid());
    EXPECT_EQ(reader.GetVersion(), L"3.1");
    EXPECT_EQ(reader.GetRoadCode(), L"17");
    EXPECT_EQ(CheckPackageRows(reader, table), 2500u);
    EXPECT_FALSE(reader.Failed());
    EXPECT_EQ(reader.GetPackageNumber(), 3);
    // A missing attribute is absent, never a text of its own.
    ASSERT_TRUE(reader.Rewind());
    EXPECT_EQ(reader.GetAttribute(L"UP_NOM"), Wide("Путь'№0-0"));
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE(reader.Next());
    EXPECT_FALSE(reader.HasAttribute(L"DLINA"));
    EXPECT_EQ(reader.GetAttribute(L"DLINA"), std::nullopt);
    EXPECT_EQ(reader.GetNumberText(L"KM"), L"6.2");
    EXPECT_EQ(CheckPackageRows(reader, table, 6), 2500u);
}

// A stop asked for while a package is checked (the run's end) gives the check up at its next row: nothing half read
// passes for the package.
TEST(BpdPackageReader, AStopAskedForGivesTheCheckUpAtItsNextRow)
{
    TempFolder temp;
    temp.Write("way.00.xml", "<objects package_num='1' package_count='1'><way km='1'/><way km='2'/></objects>");
    std::stop_source stop;
    EXPECT_TRUE(VBpdPackageReader(temp.Wide(), L"way", nullptr, {}, stop.get_token()).IsValid());
    stop.request_stop();
    EXPECT_THROW(VBpdPackageReader(temp.Wide(), L"way", nullptr, {}, stop.get_token()), std::runtime_error);
}

TEST(BpdPackageReader, NamesAreLoweredOnlyWhenAsked)
{
    TempFolder temp;
    temp.Write("way.00.xml", "<objects version_bpd='1' dor='1' package_num='1' package_count='1'>"
                             "<WAY up_nom='12' NOM='5' nom2='12,5' km='1,2,3'/></objects>");
    VBpdPackageReader reader(temp.Wide(), L"way");
    ASSERT_TRUE(reader.IsValid());
    EXPECT_EQ(reader.GetAttribute(L"UP_NOM"), L"12");
    EXPECT_EQ(reader.GetAttribute(L"UP_NOM", VNameCase::Exact), std::nullopt);
    EXPECT_EQ(reader.GetAttribute(L"NOM", VNameCase::Exact), L"5");
    EXPECT_EQ(reader.GetNumberText(L"NOM2"), L"12.5");
    EXPECT_EQ(reader.GetNumberText(L"KM"), L"1.2,3");
    EXPECT_FALSE(reader.Next());
    EXPECT_EQ(reader.GetAttribute(L"UP_NOM"), std::nullopt);
}

TEST(BpdPackageReader, HeaderAndFileFaults)
{
    const std::string row = "<way nom='1'/>";
    auto file =
        [](const std::string& root, const std::string& number, const std::string& count, const std::string& rows)
    {
        return "<?xml version='1.0'?><" + root + " version_bpd='1' dor='1' package_num='" + number +
               "' package_count='" + count + "'>" + rows + "</" + root + ">";
    };
    struct Case
    {
        const char* name;
        std::string first;
        bool valid;
    };
    const Case cases[] = {
        {"root in capitals", file("Objects", "1", "1", row), true},
        {"package number not a number", file("objects", "1a", "1", row), false},
        {"package count missing", "<objects package_num='1'>" + row + "</objects>", false},
        {"no row", file("objects", "1", "1", ""), false},
        {"first row of another entity", file("objects", "1", "1", "<km nom='1'/>"), false},
        {"zero bytes", "", false},
        {"not well-formed", "<objects package_num='1' package_count='1'><way nom='1'></objects>", false},
        {"another root", file("rows", "1", "1", row), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TempFolder temp;
        temp.Write("way.00.xml", c.first);
        VBpdPackageReader reader(temp.Wide(), L"way");
        EXPECT_EQ(reader.IsValid(), c.valid);
        EXPECT_FALSE(reader.Next());
    }
}

TEST(BpdPackageReader, EndsWhereThePackageSaysOrBreaksOff)
{
    const auto file = [](int number, int count)
    {
        return "<objects version_bpd='1' dor='1' package_num='" + std::to_string(number) + "' package_count='" +
               std::to_string(count) + "'><!-- две строки --><way nom='" + std::to_string(number) +
               "a'/><!-- --><way nom='" + std::to_string(number) + "b'/></objects>";
    };
    struct Case
    {
        const char* name;
        std::vector<std::pair<std::string, std::string>> files;
        std::size_t rows;
        bool failed;
        // The error line that the end leaves, from the temporary folder on; empty for none.
        std::string logged;
    };
    const Case cases[] = {
        {"three files",
         {{"way.00.xml", file(1, 3)},
          {"way.01.xml", file(2, 3)},
          {"way.02.xml", file(3, 3)},
          {"way.03.xml", file(4, 4)}},
         6,
         false,
         ""},
        {"later files in other letter cases",
         {{"way.00.xml", file(1, 3)}, {"WAY.01.XML", file(2, 3)}, {"Way.02.xml", file(3, 3)}},
         6,
         false,
         ""},
        {"a count of one ends the package", {{"way.00.xml", file(1, 1)}, {"way.01.xml", file(2, 2)}}, 2, false, ""},
        {"the second file missing", {{"way.00.xml", file(1, 2)}}, 2, true, "Не удалось загрузить файл "},
        {"a number that does not advance",
         {{"way.00.xml", file(1, 3)}, {"way.01.xml", file(1, 3)}, {"way.02.xml", file(3, 3)}},
         4,
         true,
         "Номер пакета 1 в файле "},
        {"a file that breaks off",
         {{"way.00.xml", file(1, 2)}, {"way.01.xml", file(2, 2).substr(0, 120)}},
         2,
         true,
         "Не удалось загрузить файл "},
        {"a further file without rows",
         {{"way.00.xml", file(1, 2)}, {"way.01.xml", "<objects package_num='2' package_count='2'/>"}},
         2,
         true,
         "Не удалось загрузить файл "},
        {"a count that no files follow", {{"way.00.xml", file(1, 2147483647)}}, 2, true, "Не удалось загрузить файл "},
        {"a file left out, the next one read",
         {{"way.00.xml", file(1, 3)}, {"way.01.xml", file(2, 3).substr(0, 110)}, {"way.02.xml", file(3, 3)}},
         4,
         true,
         "Не удалось загрузить файл "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TempFolder temp;
        for (const auto& [name, text] : c.files)
            temp.Write(name, text);
        // The check reads the rows' fields only for a test of the rows to count; both ways give the same walk.
        const VBpdPackageReader::VRowTest secondRows = [](const VBpdPackageReader& row)
        { return row.GetAttribute(L"nom").value_or(L"").ends_with(L"b"); };
        for (const VBpdPackageReader::VRowTest counts : {VBpdPackageReader::VRowTest{}, secondRows})
        {
            SCOPED_TRACE(counts == nullptr ? "every row counted" : "every file's second row counted");
            VLogCapture log;
            VBpdPackageReader reader(temp.Wide(), L"way", counts, {L"NOM"});
            ASSERT_TRUE(reader.IsValid());
            // The check's counts are those of the walk that follows: a file broken after some of its rows gives
            // none.
            EXPECT_EQ(reader.GetRowCount(), static_cast<std::int32_t>(c.rows));
            EXPECT_EQ(reader.GetCountedRows(), static_cast<std::int32_t>(counts == nullptr ? c.rows : c.rows / 2));
            std::size_t rows = 0;
            std::size_t named = 0;
            // The check's keys are those of the counted rows that the walk gives.
            std::vector<std::vector<std::wstring>> keys;
            do
            {
                ++rows;
                named += reader.GetAttribute(L"nom") ? 1 : 0;
                if (counts == nullptr || counts(reader))
                    keys.push_back({reader.GetAttribute(L"nom").value_or(L"")});
            } while (reader.Next() && rows < 100);
            EXPECT_EQ(rows, c.rows);
            EXPECT_EQ(named, c.rows);
            EXPECT_EQ(reader.Keys(), keys);
            EXPECT_EQ(reader.Failed(), c.failed);
            // The reader logs nothing: its caller tells the problems at its own step.
            EXPECT_EQ(log.Texts(LogLevelError), std::vector<std::string>{});
            if (c.logged.empty())
                EXPECT_TRUE(reader.Problems().empty());
            else
            {
                ASSERT_EQ(reader.Problems().size(), 1u);
                const std::string reason = WStringToUtf8(reader.Problems()[0].reason);
                EXPECT_EQ(reason.rfind(c.logged, 0), 0u) << reason;
                EXPECT_NE(reason.find((temp.Path() / "way.01.xml").string()), std::string::npos) << reason;
            }
            // Read again from the start, the package gives the same rows.
            ASSERT_TRUE(reader.Rewind());
            EXPECT_EQ(reader.GetAttribute(L"nom"), L"1a");
        }
    }
}

TEST(BpdPackageReader, KeysAreTheCountedRowsValuesEachOnceInTheOrderOfTheirFirstRows)
{
    TempFolder temp;
    const auto row = [](const char* direction, const char* way, const char* type)
    {
        return std::string("<nakl up_nom='") + direction + "'" +
               (way != nullptr ? std::string(" put_nom='") + way + "'" : "") + " type='" + type + "'/>";
    };
    const std::string header = "<objects version_bpd='1' dor='1' package_count='2' package_num='";
    temp.Write("nakl.00.xml", header + "1'>" + row("1", "2", "1") + row("1", "1", "1") + row("1", "2", "1") +
                                  row("2", nullptr, "1") + row("3", "1", "2") + "</objects>");
    temp.Write("nakl.01.xml", header + "2'>" + row("1", "1", "1") + row("4", "1", "1") + "</objects>");
    using VKeys = std::vector<std::vector<std::wstring>>;
    const VBpdPackageReader all(temp.Wide(), L"nakl", nullptr, {L"UP_NOM", L"PUT_NOM"});
    EXPECT_EQ(all.Keys(), (VKeys{{L"1", L"2"}, {L"1", L"1"}, {L"2", L""}, {L"3", L"1"}, {L"4", L"1"}}));
    // Of the rows that the test counts only; without key names, none.
    const VBpdPackageReader counted(temp.Wide(), L"nakl",
                                    [](const VBpdPackageReader& at) { return at.GetAttribute(L"type") == L"1"; },
                                    {L"UP_NOM", L"PUT_NOM"});
    EXPECT_EQ(counted.Keys(), (VKeys{{L"1", L"2"}, {L"1", L"1"}, {L"2", L""}, {L"4", L"1"}}));
    EXPECT_TRUE(VBpdPackageReader(temp.Wide(), L"nakl").Keys().empty());
}

TEST(BpdPackageReader, LeavesOutTheGeneratedStuckFile)
{
    TempFolder temp;
    VPassportTable table{"speed", {"up_nom", "put_nom", "km"}, 50, {}};
    table.defects.stuckPackageFile = 2;
    WriteGorsPackage(temp.Path(), table, {10});
    VBpdPackageReader reader(temp.Wide(), L"speed");
    ASSERT_TRUE(reader.IsValid());
    // Files 0 and 1, then 3 and 4: the stuck file's rows are never given.
    std::vector<std::size_t> rows;
    do
    {
        for (std::size_t row = 0; row < table.rows; ++row)
            if (reader.GetAttribute(L"up_nom") == Expected(table, row, 0) &&
                reader.GetAttribute(L"put_nom") == Expected(table, row, 1) &&
                reader.GetAttribute(L"km") == Expected(table, row, 2))
            {
                rows.push_back(row);
                break;
            }
    } while (reader.Next());
    ASSERT_EQ(rows.size(), 40u);
    EXPECT_EQ(rows[19], 19u);
    EXPECT_EQ(rows[20], 30u);
    ASSERT_EQ(reader.Problems().size(), 1u);
    EXPECT_EQ(reader.Problems()[0].file, L"speed.02.xml");
    EXPECT_EQ(reader.Problems()[0].fault, VPackageFileFault::Stale);
    EXPECT_EQ(reader.Problems()[0].number, 2);
    EXPECT_TRUE(reader.Failed());
}

TEST(BpdPackageReader, MemoryStaysFlatInThePackageSize)
{
#ifdef __SANITIZE_ADDRESS__
    // The address checker holds freed blocks back in its quarantine, so the resident size grows with every block the
    // reader frees whatever it keeps.
    GTEST_SKIP() << "the resident size under the address checker says nothing of what the reader keeps";
#endif
    TempFolder temp;
    // About 60 MB in one file: a document of it would take several times that.
    const VPassportTable table{
        "kmtrans", {"up_nom", "put_nom", "km", "m", "dlina", "date_begin", "date_end"}, 600000, {}};
    const auto files = WriteGorsPackage(temp.Path(), table, {table.rows});
    const auto size = fs::file_size(files.front());
    ASSERT_GT(size, 50u << 20);
    const long before = PeakResidentKilobytes();
    VBpdPackageReader reader(temp.Wide(), L"kmtrans");
    std::size_t rows = reader.IsValid() ? 1 : 0;
    while (reader.Next())
        ++rows;
    EXPECT_EQ(rows, table.rows);
    EXPECT_LT((PeakResidentKilobytes() - before) * 1024, static_cast<long>(size / 10));
}

TEST(EkasuiXmlReader, ReadsGeneratedFilesInBothLayouts)
{
    TempFolder temp;
    VPassportTable table{"WAY", {"UP_NOM", "NOM", "NAME", "START_DATE", "ROWSTAMP"}, 3000, {}};
    table.defects.missingAttributeEvery = 4;
    table.defects.commentEvery = 3;
    table.defects.quotedCyrillicCodes = true;
    table.defects.badDateEvery = 9;
    for (const auto layout : {VEkasuiLayout::Attributes, VEkasuiLayout::ChildElements})
    {
        SCOPED_TRACE(layout == VEkasuiLayout::Attributes ? "attributes" : "child elements");
        const fs::path path = temp.Path() / "Путь к файлам" / "WAY.xml";
        fs::create_directories(path.parent_path());
        WriteEkasuiFile(path, table, layout);
        VEkasuiXmlReader reader(platform::ToWide(path), L"way_RESULT", L"WAY",
                                layout == VEkasuiLayout::Attributes ? VEkasuiFields::Attributes
                                                                    : VEkasuiFields::ChildElements);
        ASSERT_TRUE(reader.IsValid());
        EXPECT_EQ(reader.GetVersionDate(), L"2024-01-15T00:00:00");
        std::size_t row = 0;
        do
        {
            for (std::size_t attribute = 0; attribute < table.attributes.size(); ++attribute)
                ASSERT_EQ(reader.GetAttribute(Wide(table.attributes[attribute])), Expected(table, row, attribute))
                    << "row " << row;
            ++row;
        } while (reader.Next());
        EXPECT_EQ(row, table.rows);
        EXPECT_TRUE(reader.GetError().empty());
        EXPECT_EQ(reader.GetAttribute(L"NOM"), std::nullopt);
    }
}

TEST(EkasuiXmlReader, SmallFilesOfSingleFaults)
{
    struct Case
    {
        const char* name;
        std::string text;
        bool valid;
        std::size_t rows;
        std::wstring versionDate;
        std::optional<std::wstring> firstNom;
        bool brokenOff;
    };
    const Case cases[] = {
        {"no VersionDate", "<NAKL_result><nakl><NOM>1</NOM></nakl><nakl><NOM>2</NOM></nakl></NAKL_result>", true, 2,
         L"", L"1", false},
        {"the first of two equal fields wins",
         "<NAKL_result VersionDate='d'><nakl><NOM>1</NOM><NOM>2</NOM><NAME/></nakl></NAKL_result>", true, 1, L"d", L"1",
         false},
        {"another root", "<UP_result><nakl><NOM>1</NOM></nakl></UP_result>", false, 0, L"", std::nullopt, false},
        {"a first row of another name", "<NAKL_result><up><NOM>1</NOM></up></NAKL_result>", false, 0, L"", std::nullopt,
         false},
        {"no rows", "<NAKL_result VersionDate='d'/>", false, 0, L"d", std::nullopt, false},
        {"zero bytes", "", false, 0, L"", std::nullopt, true},
        {"breaks off after two rows", "<NAKL_result><nakl><NOM>1</NOM></nakl><nakl><NOM>2</NOM></nakl><nakl><NO", true,
         2, L"", L"1", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TempFolder temp;
        const fs::path path = temp.Write("NAKL.xml", c.text);
        VEkasuiXmlReader reader(platform::ToWide(path), L"NAKL_result", L"nakl", VEkasuiFields::ChildElements);
        EXPECT_EQ(reader.IsValid(), c.valid);
        EXPECT_EQ(reader.GetVersionDate(), c.versionDate);
        EXPECT_EQ(reader.GetAttribute(L"NOM"), c.firstNom);
        std::size_t rows = reader.IsValid() ? 1 : 0;
        while (reader.Next())
            ++rows;
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(!reader.GetError().empty(), c.brokenOff);
        // Counted without their fields, the rows end as read.
        VEkasuiXmlReader counting(platform::ToWide(path), L"NAKL_result", L"nakl", VEkasuiFields::ChildElements);
        std::size_t counted = counting.IsValid() ? 1 : 0;
        while (counting.Skip())
            ++counted;
        EXPECT_EQ(counted, c.rows);
        EXPECT_EQ(counting.GetError(), reader.GetError());
    }
}

// The rows of a file kept while it is read to its end and walked again from memory: each row gives what the file's
// own reader gave of it, rows whose fields differ from the row before (one missing, one added, others in their place)
// among them, with the file's VersionDate, and no row after the last.
TEST(EkasuiXmlReader, KeptRowsAreWalkedAsTheFileGaveThem)
{
    TempFolder temp;
    const fs::path path = temp.Write("NAKL.xml", "<NAKL_result VersionDate='v'>"
                                                 "<nakl A='1' B='2' C='3'/>"
                                                 "<nakl A='4' C='Пк 5'/>"
                                                 "<nakl B='' C='6' D='7'/>"
                                                 "<nakl A='8' B='9' C='10'/>"
                                                 "<nakl/>"
                                                 "</NAKL_result>");
    const std::vector<std::wstring> names{L"A", L"B", L"C", L"D", L"E"};
    const auto walk = [&names](VEkasuiXmlReader& reader)
    {
        std::vector<std::optional<std::wstring>> fields;
        for (bool more = reader.IsValid(); more; more = reader.Next())
            for (const std::wstring& name : names)
                fields.push_back(reader.GetAttribute(name));
        fields.push_back(reader.GetAttribute(L"A"));
        return fields;
    };
    VEkasuiXmlReader file(platform::ToWide(path), L"NAKL_result", L"nakl", VEkasuiFields::Attributes);
    auto kept = std::make_shared<VEkasuiKeptRows>(file.GetVersionDate());
    // The first row as the opening read it, the others as the parser gives them.
    kept->Add(file.GetRow());
    while (file.NextInto(*kept))
    {
    }
    ASSERT_EQ(kept->Rows(), 5u);
    VEkasuiXmlReader again(platform::ToWide(path), L"NAKL_result", L"nakl", VEkasuiFields::Attributes);
    VEkasuiXmlReader fromMemory(kept);
    EXPECT_EQ(fromMemory.GetVersionDate(), L"v");
    const auto given = walk(again);
    EXPECT_EQ(walk(fromMemory), given);
    EXPECT_EQ(given[2 * names.size() + 1], std::optional<std::wstring>(L"")) << "an empty value stays one";
    EXPECT_TRUE(fromMemory.GetError().empty());
}

// An outside file whose rows each name attributes of their own (a million names, about 20 MB) is kept and walked
// in one pass: a name is found among those kept by its hash, not by looking through all of them, which for such a
// file is a million million comparisons.
TEST(EkasuiXmlReader, KeptRowsOfAMillionNamesAreKeptAndWalkedInOnePass)
{
    constexpr int Rows = 1000000;
    std::string text = "<NAKL_result>";
    for (int row = 0; row < Rows; ++row)
        text += "<nakl a" + std::to_string(row) + "='" + std::to_string(row % 7) + "' B='Д'/>";
    TempFolder temp;
    const fs::path path = temp.Write("NAKL.xml", text + "</NAKL_result>");
    VEkasuiXmlReader file(platform::ToWide(path), L"NAKL_result", L"nakl", VEkasuiFields::Attributes);
    auto kept = std::make_shared<VEkasuiKeptRows>(file.GetVersionDate());
    kept->Add(file.GetRow());
    while (file.NextInto(*kept))
    {
    }
    ASSERT_EQ(kept->Rows(), static_cast<std::size_t>(Rows));
    VEkasuiXmlReader fromMemory(kept);
    int walked = 0;
    int wrong = 0;
    for (bool more = fromMemory.IsValid(); more; more = fromMemory.Next(), ++walked)
        if (fromMemory.GetAttribute(L"a" + std::to_wstring(walked)) != std::to_wstring(walked % 7) ||
            fromMemory.GetAttribute(L"B") != std::wstring(L"Д") ||
            fromMemory.GetAttribute(L"a0").has_value() != (walked == 0))
            ++wrong;
    EXPECT_EQ(walked, Rows);
    EXPECT_EQ(wrong, 0);
}

// A count of the rows that keeps a few of their fields (the ways that an entity file names): the fields of those
// names alone, of every row (one that lacks a field gives none), never a field of a namespace prefix or another name.
TEST(PassportXml, RowsCountedKeepOnlyTheFieldsAsked)
{
    TempFolder temp;
    const fs::path path =
        temp.Write("NAKL.xml", "<NAKL_result xmlns:p='urn:p'><nakl UP_NOM='1' PUT_NOM='2' NAKLID='7'/>"
                               "<nakl p:UP_NOM='9' PUT_NOM='3' NAKLID='8'/><nakl UP_NOM='4' NAKLID='9'>"
                               "<x UP_NOM='5'/></nakl><nakl PUT_NOM='6' UP_NOM='1'/></NAKL_result>");
    VEkasuiXmlReader reader(platform::ToWide(path), L"NAKL_result", L"nakl", VEkasuiFields::Attributes);
    ASSERT_TRUE(reader.IsValid());
    std::vector<std::wstring> read;
    const auto field = [&reader](const wchar_t* name) { return reader.GetAttribute(name).value_or(L"-"); };
    while (reader.Skip({L"UP_NOM", L"PUT_NOM"}))
        read.push_back(field(L"UP_NOM") + L" " + field(L"PUT_NOM") + L" " + field(L"NAKLID"));
    EXPECT_EQ(read, (std::vector<std::wstring>{L"- 3 -", L"4 - -", L"1 6 -"}));
    EXPECT_EQ(reader.GetError(), L"");
}

// The parser compares each attribute of an element with those before it: 50,000 took a minute and a half. So many
// written in UTF-16 with names and values of U+4E22 (whose byte 0x22 is that of '"'), or declared as defaults that
// the parser gives the element, end the file as well.
TEST(PassportXml, ARowWithMoreAttributesThanAnyRealOneEndsTheFile)
{
    std::string rows;
    for (int row = 0; row < 10000; ++row)
        rows += "<nakl NOM='" + std::to_string(row) + "'/>";
    const auto many = [](const std::string& letter)
    {
        std::string text = "<nakl";
        for (int i = 0; i < 50000; ++i)
            text += " A" + std::to_string(i) + letter + "=\"" + letter + "\"";
        return text + "/>";
    };
    std::string defaults = "<!DOCTYPE NAKL_result [<!ATTLIST nakl";
    for (int i = 0; i < 50000; ++i)
        defaults += " A" + std::to_string(i) + " CDATA '1'";
    defaults += ">]>";
    // The text in UTF-16 (little-endian, with its mark); "\x01" stands for U+4E22.
    const auto utf16 = [](const std::string& text)
    {
        std::u16string wide = u"\uFEFF";
        for (const char c : text)
            wide += c == '\x01' ? u'\u4E22' : static_cast<char16_t>(c);
        return std::string(reinterpret_cast<const char*>(wide.data()), wide.size() * 2);
    };
    struct Case
    {
        const char* name;
        std::string text;
        std::wstring error;
    };
    const Case cases[] = {
        {"attributes", "<NAKL_result>" + rows + many("") + rows + "</NAKL_result>", L"у элемента больше 500 атрибутов"},
        {"attributes in UTF-16", utf16("<NAKL_result>" + rows + many("\x01") + rows + "</NAKL_result>"),
         L"у элемента больше 500 атрибутов"},
        {"declared defaults", defaults + "<NAKL_result>" + rows + "</NAKL_result>", InternalSubsetFailure},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TempFolder temp;
        const fs::path path = temp.Write("NAKL.xml", c.text);
        for (const bool fields : {true, false})
        {
            VEkasuiXmlReader reader(platform::ToWide(path), L"NAKL_result", L"nakl", VEkasuiFields::Attributes);
            int read = reader.IsValid() ? 1 : 0;
            while (fields ? reader.Next() : reader.Skip())
            {
                EXPECT_EQ(reader.GetAttribute(L"NOM").has_value(), fields);
                ++read;
            }
            EXPECT_LE(read, 10000);
            EXPECT_EQ(reader.GetError(), c.error);
        }
    }
}

TEST(PassportXml, OutsideEntitiesAndDtdsAreNeverLoaded)
{
    TempFolder temp;
    const fs::path secret = temp.Write("secret.txt", "SECRET");
    const fs::path dtd = temp.Write("defaults.dtd", "<!ENTITY inner 'FROM-DTD'>"
                                                    "<!ATTLIST way nom CDATA 'FROM-DTD'>"
                                                    "<!ATTLIST nakl nom CDATA 'FROM-DTD'>");
    const std::string outside = "<!DOCTYPE NAKL_result [<!ENTITY secret SYSTEM 'file://" + secret.string() + "'>]>";
    // An EKASUI file whose field refers to an outside file it declares: no passport format has an internal subset.
    const fs::path ekasui = temp.Write(
        "NAKL.xml", outside + "<NAKL_result><nakl><NOM>a&secret;b</NOM></nakl><nakl><NOM>c</NOM></nakl></NAKL_result>");
    VEkasuiXmlReader reader(platform::ToWide(ekasui), L"NAKL_result", L"nakl", VEkasuiFields::ChildElements);
    EXPECT_FALSE(reader.IsValid());
    EXPECT_EQ(reader.GetError(), InternalSubsetFailure);

    // A package file with an outside DTD that declares default attributes: the DTD is never read.
    temp.Write("way.00.xml", "<!DOCTYPE objects SYSTEM 'file://" + dtd.string() +
                                 "'><objects package_num='1' package_count='1'><way km='1'/><way km='2'/></objects>");
    VBpdPackageReader package(temp.Wide(), L"way");
    ASSERT_TRUE(package.IsValid());
    EXPECT_EQ(package.GetAttribute(L"nom"), std::nullopt);
    ASSERT_TRUE(package.Next());
    EXPECT_EQ(package.GetAttribute(L"km"), L"2");
    // An inner subset that declares attributes, which no package format needs: the file does not load.
    temp.Write("put.00.xml", "<!DOCTYPE objects [<!ATTLIST put put_nom CDATA 'INNER'>]>"
                             "<objects package_num='1' package_count='1'><put km='1'/></objects>");
    EXPECT_FALSE(VBpdPackageReader(temp.Wide(), L"put").IsValid());

    // An attribute may not refer to an outside entity at all: the file does not load.
    temp.Write("km.00.xml", "<!DOCTYPE objects [<!ENTITY secret SYSTEM 'file://" + secret.string() +
                                "'>]><objects package_num='1' package_count='1'><km nom='&secret;'/></objects>");
    EXPECT_FALSE(VBpdPackageReader(temp.Wide(), L"km").IsValid());
}

// Each passport reader: the length of its row's attribute "a", or none and the message the file is refused with.
TEST(PassportXml, HostileDocumentsAreRefusedOrReadInOnePass)
{
    using VRead = std::function<std::optional<std::size_t>(const fs::path& folder, std::wstring& failure)>;
    const auto length = [](const std::optional<std::wstring>& value)
    { return value ? std::optional<std::size_t>(value->size()) : std::nullopt; };
    struct Family
    {
        const char* name;
        const char* file;
        std::string root;
        std::string row;
        std::string rootAttributes;
        VRead read;
    };
    const Family families[] = {
        {"EKASUI", "NAKL.xml", "NAKL_result", "nakl", "",
         [&](const fs::path& folder, std::wstring& failure)
         {
             VEkasuiXmlReader reader(platform::ToWide(folder / "NAKL.xml"), L"NAKL_result", L"nakl",
                                     VEkasuiFields::Attributes);
             failure = reader.GetError();
             return reader.IsValid() ? length(reader.GetAttribute(L"a")) : std::nullopt;
         }},
        {"GORS", "kv_put.xml", "objects", "put", "",
         [&](const fs::path& folder, std::wstring& failure) -> std::optional<std::size_t>
         {
             try
             {
                 VGorsXmlReader reader(platform::ToWide(folder / "kv_put.xml"), L"put");
                 return length(reader.GetAttribute(L"a"));
             }
             catch (const VSimpleException& error)
             {
                 failure = error.GetDetails();
                 return std::nullopt;
             }
         }},
        // The second file of a package, after a sound first one.
        {"BPD", "way.01.xml", "objects", "way", " package_num='2' package_count='2'",
         [&](const fs::path& folder, std::wstring& failure)
         {
             std::ofstream(folder / "way.00.xml") << "<objects package_num='1' package_count='2'><way/></objects>";
             VBpdPackageReader reader(platform::ToWide(folder), L"way");
             const bool second = reader.IsValid() && reader.Next();
             for (const VPackageFileProblem& problem : reader.Problems())
                 failure += problem.reason;
             return second ? length(reader.GetAttribute(L"a")) : std::nullopt;
         }},
    };
    for (const Family& family : families)
        for (const VHostileXml& document : HostileXmlDocuments(family.root, family.row, family.rootAttributes))
        {
            SCOPED_TRACE(std::string(family.name) + ": " + document.name);
            TempFolder temp;
            const fs::path path = temp.Write(family.file, document.bytes);
            std::wstring failure;
            const std::optional<std::size_t> read = family.read(temp.Path(), failure);
            if (!document.failure.empty())
            {
                EXPECT_EQ(read, std::nullopt);
                EXPECT_NE(failure.find(document.failure), std::wstring::npos) << WStringToString(failure);
                continue;
            }
            EXPECT_EQ(read, LongValueSize);
            EXPECT_EQ(failure, L"");
            // The parser is handed each character once, in pieces that end after markup: the long value in one.
            VXmlRowStream stream;
            ASSERT_TRUE(stream.Open(platform::ToWide(path)));
            ASSERT_TRUE(stream.NextElement(1));
            EXPECT_EQ(stream.Fed().characters, document.bytes.size());
            EXPECT_LE(stream.Fed().pieces, 2u);
        }
}

TEST(GorsXmlReader, ReadsBothLayouts)
{
    TempFolder temp;
    const fs::path recordset = temp.Write(
        "kv_putgl.xml",
        "<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882' xmlns:rs='urn:schemas-microsoft-com:rowset' "
        "xmlns:z='#RowsetSchema'><s:Schema id='RowsetSchema'><s:ElementType name='row'/></s:Schema>"
        "<rs:data><!-- строки --><z:row KOD='Д&apos;1' NAME='Москва'/><z:row KOD='2'/><z:row KOD='3'/></rs:data>"
        "</xml>");
    VGorsXmlReader reader(platform::ToWide(recordset));
    ASSERT_TRUE(reader.HasRow());
    EXPECT_EQ(reader.GetAttribute(L"KOD"), L"Д'1");
    EXPECT_EQ(reader.GetAttribute(L"NAME"), L"Москва");
    ASSERT_TRUE(reader.Next());
    EXPECT_EQ(reader.GetAttribute(L"NAME"), std::nullopt);
    ASSERT_TRUE(reader.Next());
    EXPECT_FALSE(reader.Next());
    EXPECT_TRUE(reader.First());
    EXPECT_EQ(reader.GetAttribute(L"KOD"), L"Д'1");

    const fs::path objects = temp.Write("adm.xml", "<objects dor='28'><nod kod='1'/><nod kod='2'/></objects>");
    VGorsXmlReader objectRows(platform::ToWide(objects), L"nod");
    EXPECT_EQ(objectRows.GetRoadCode(), L"28");
    ASSERT_TRUE(objectRows.HasRow());
    ASSERT_TRUE(objectRows.Next());
    EXPECT_EQ(objectRows.GetAttribute(L"kod"), L"2");
    EXPECT_FALSE(objectRows.Next());
}

TEST(GorsXmlReader, FilesWithoutRowsAndBrokenFiles)
{
    TempFolder temp;
    EXPECT_FALSE(VGorsXmlReader(platform::ToWide(temp.Write("a.xml", "<xml><s:Schema/></xml>"))).HasRow());
    EXPECT_FALSE(VGorsXmlReader(platform::ToWide(temp.Write("b.xml", "<xml><rs:data/></xml>"))).HasRow());
    EXPECT_FALSE(VGorsXmlReader(platform::ToWide(temp.Write("c.xml", "<rows dor='1'><nod/></rows>")), L"nod").HasRow());
    for (const char* text : {"", "<xml><rs:data><z:row a='1'></rs:data></xml>"})
        EXPECT_THROW(VGorsXmlReader(platform::ToWide(temp.Write("d.xml", text))), VException);
    EXPECT_THROW(VGorsXmlReader(platform::ToWide(temp.Path() / "нет файла.xml")), VException);
    // A file cut after its first rows does not pass for a whole one.
    VGorsXmlReader cut(platform::ToWide(temp.Write("e.xml", "<xml><rs:data><z:row a='1'/><z:row a='2'/><z:ro")));
    ASSERT_TRUE(cut.HasRow());
    EXPECT_THROW(while (cut.Next()){}, VException);
}

TEST(BpdPackageReader, KeysOfALargePackageOfManyWaysCostTheirWaysOnceNotEachFilesOnce)
{
    // 100,000 rows in 20 files, each file naming all of 5,000 ways, and a broken file between them whose own way
    // is no key. The check's memory grows with the ways, not with the files times the ways.
    TempFolder temp;
    constexpr std::size_t files = 21;
    constexpr std::size_t ways = 5000;
    for (std::size_t file = 0; file < files; ++file)
    {
        char name[32];
        std::snprintf(name, sizeof(name), "nakl.%02zu.xml", file);
        std::ofstream out(temp.Path() / name);
        out << "<objects version_bpd='1' dor='1' package_count='" << files << "' package_num='" << file + 1 << "'>";
        for (std::size_t way = 0; way < ways; ++way)
            out << "<nakl up_nom='1234567' put_nom='путь " << way << "' type='1'/>";
        if (file == 10)
            out << "<nakl up_nom='1234567' put_nom='только в битом' type='1'/><nakl";
        else
            out << "</objects>";
    }
    const long before = PeakResidentKilobytes();
    const VBpdPackageReader reader(temp.Wide(), L"nakl", nullptr, {L"UP_NOM", L"PUT_NOM"});
    const long grown = PeakResidentKilobytes() - before;
    ASSERT_TRUE(reader.IsValid());
    EXPECT_EQ(reader.GetRowCount(), static_cast<std::int32_t>((files - 1) * ways));
    ASSERT_EQ(reader.Keys().size(), ways);
    EXPECT_EQ(reader.Keys().front(), (std::vector<std::wstring>{L"1234567", L"путь 0"}));
    EXPECT_EQ(reader.Keys().back(), (std::vector<std::wstring>{L"1234567", L"путь 4999"}));
    // Each key kept twice at most (the keys and their index) is about 2.5 MB; each file's once, about 45 MB. The
    // address checker holds freed blocks back in its quarantine: the resident size says nothing there.
#ifndef __SANITIZE_ADDRESS__
    EXPECT_LT(grown, 12 * 1024L);
#else
    static_cast<void>(grown);
#endif
}
