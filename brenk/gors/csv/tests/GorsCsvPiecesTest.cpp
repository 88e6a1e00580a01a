// The GORS passport CSV import of switch files whose rows of two ways run across the blocks of rows in turns, on both
// kinds of database, with refused rows at the ends of blocks: a way with a refused row keeps the rows it held, its
// later rows, blocks on, told as not loaded, and the other way's rows are all stored; each refused row is told once
// with its own error, no row of a way left is ever told as loaded (not even before the last block has landed), and
// a file's lines all come before the next file's.

#include "brenk/gors/csv/tests/GorsCsvBothKindsTest.h"

#include "baselib/strlib/Strings.h"

#include <map>
#include <set>

namespace
{
constexpr std::size_t kBlock = 1024;

// A run of a file's rows of one way (0: way 11, 1: way 12).
struct VRun
{
    int way = 0;
    std::size_t rows = 0;
};

// A file of runs, and the rows (counted over the file) that the database refuses.
struct VPiecesCase
{
    const char* name;
    std::vector<std::vector<VRun>> files;
    std::set<std::size_t> refused;
};

const std::string kCodes[] = {kWay, "2"};

// The switch number of a file's row: the file and the row, of 33 characters (one too many) where refused.
std::string Number(std::size_t file, std::size_t row, bool refused)
{
    const std::string number = std::to_string(file) + "-" + std::to_string(row);
    return refused ? std::string(33 - number.size(), '7') + number : number;
}

class GorsCsvPieces : public GorsCsvBothKindsTest
{
protected:
    void SetUp() override
    {
        GorsCsvBothKindsTest::SetUp();
        AddWay(1, kDirection, 0, 12, kCodes[1]);
        AddSection(12, 12, 1, "5, 0", "12, 500");
    }
};
} // namespace

TEST_P(GorsCsvPieces, ARefusedRowAtABlocksEndLeavesItsWayOnlyAndEveryFileIsToldInItsOrder)
{
    const std::vector<VPiecesCase> cases{
        {"one row refused", {{{0, 1}}}, {0}},
        {"a block's last row", {{{0, 1000}, {1, 24}, {0, 1100}, {1, 1000}, {0, 500}}}, {1023}},
        {"the next block's first row", {{{0, 1000}, {1, 24}, {0, 1100}, {1, 1000}, {0, 500}}}, {1024}},
        {"a block's second row, way 11 on in the third block",
         {{{1, 1024}, {0, 1}, {1, 1200}, {0, 900}}}, {1025}},
        {"the last rows of files of one and two blocks",
         {{{0, 1024}}, {{1, 1000}, {0, 1048}}, {{1, 3}}}, {1023, 1024 + 2047}},
        {"rows of one way refused in the first and the third block", {{{0, 2100}, {1, 100}, {0, 1000}}}, {5, 2300}},
        {"every row of the second block", {{{0, 600}, {1, 600}, {0, 1200}}}, {}},
    };
    for (VPiecesCase test : cases)
    {
        SCOPED_TRACE(test.name);
        if (test.refused.empty())
            for (std::size_t row = kBlock; row < 2 * kBlock; ++row)
                test.refused.insert(row);
        Exec("delete from tpl_switch");
        std::vector<std::wstring> paths;
        std::set<int> waysLeft;
        std::map<std::string, std::size_t> fileOf;
        std::map<std::string, int> wayOf;
        std::size_t rows = 0;
        std::size_t counted = 0;
        std::vector<std::size_t> rowsOfWay(2);
        for (std::size_t file = 0; file < test.files.size(); ++file)
        {
            std::vector<VGorsCsvWay> ways;
            std::size_t row = 0;
            for (const VRun& run : test.files[file])
            {
                std::vector<std::vector<std::string>> lines;
                for (std::size_t i = 0; i < run.rows; ++i, ++row, ++counted)
                {
                    const bool refused = test.refused.contains(counted);
                    if (refused)
                        waysLeft.insert(run.way);
                    const std::string number = Number(file, row, refused);
                    fileOf[number] = file;
                    wayOf[number] = run.way;
                    lines.push_back({"", "", number,
                                     std::to_string(5 + counted / 1000) + "." + std::to_string(counted % 1000), "1/11",
                                     "прш", "Вправо", ""});
                }
                rowsOfWay[static_cast<std::size_t>(run.way)] += run.rows;
                ways.push_back({"Москва — Курск", kDirection, kCodes[run.way], {{"7", lines}}});
            }
            rows += row;
            paths.push_back(Write("стрелки " + std::to_string(file) + ".csv", {"Стрелочные переводы", 2, ways, {}}));
        }
        // The rows' own lines too where the log holds them all.
        const int threshold = GetProgramLog().GetLevel();
        if (4 * rows < VProgramLog::HeldRecords)
            GetProgramLog().SetLevel(LogLevelDebug);
        const std::size_t logStart = GetProgramLog().GetVisibleCount();
        const VGorsCsvTotals totals = Import(paths);
        EXPECT_EQ(totals.rows, rows);
        std::size_t failures = 0;
        for (const int way : waysLeft)
            failures += rowsOfWay[static_cast<std::size_t>(way)];
        EXPECT_EQ(totals.failures, failures);
        for (int way = 0; way < 2; ++way)
            EXPECT_EQ(Rows("select count(*) from tpl_switch s join tpl_switch_period p on p.id = "
                           "s.tpl_switch_period_id where p.adm_way_id = " +
                           std::to_string(11 + way)),
                      std::vector<std::string>{
                          std::to_string(waysLeft.contains(way) ? 0 : rowsOfWay[static_cast<std::size_t>(way)])})
                << "way " << 11 + way;
        // Each line that names a row is of a file not before the one of the line before it, and no row of a way
        // left is told as loaded, not even before its refusal is known.
        std::size_t lastFile = 0;
        std::set<std::string> toldRefused;
        std::string lastNamed;
        for (std::size_t i = logStart; i < GetProgramLog().GetVisibleCount(); ++i)
        {
            const VLogRecord& record = GetProgramLog().GetVisibleRecord(i);
            const std::string text = WStringToUtf8(record.GetText());
            if (text == "INSERT OK")
            {
                EXPECT_FALSE(wayOf.contains(lastNamed) && waysLeft.contains(wayOf[lastNamed])) << lastNamed;
            }
            const std::size_t at = text.find("стрелка ");
            if (at == std::string::npos)
                continue;
            const std::size_t from = at + std::string("стрелка ").size();
            const std::string number = text.substr(from, text.find_first_of(" \n,:", from) - from);
            const auto known = fileOf.find(number);
            if (known == fileOf.end())
                continue;
            EXPECT_GE(known->second, lastFile) << text;
            lastNamed = number;
            lastFile = known->second;
            if (record.GetLevel() == LogLevelError)
            {
                EXPECT_TRUE(toldRefused.insert(number).second) << number;
            }
        }
        EXPECT_EQ(toldRefused.size(), test.refused.size());
        GetProgramLog().SetLevel(threshold);
    }
}

INSTANTIATE_TEST_SUITE_P(BothKinds, GorsCsvPieces, ::testing::Values(VDatabaseKind::Server, VDatabaseKind::Embedded));
