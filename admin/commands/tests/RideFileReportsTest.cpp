// The block report of a test-kit ride file and of one whose block states a record count that disagrees with its
// size, and the rich repair of a ride with corrupt rich points on one and on both rails, through the menu commands
// with their dialogs.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <wx/filedlg.h>

#include "admin/commands/RideFileReports.h"
#include "baselib/folders/tests/FileBytes.h"
#include "baselib/folders/tests/TempFolder.h"
#include "baselib/geometry/RailwayFormulas.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "c4flib/LittleEndian.h"
#include "c4flib/VBaseDataFile.h"
#include "c4flib/VMainFile.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/RideFileBlocks.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "uilib/common/tests/WxTestApp.h"

namespace fs = std::filesystem;

namespace
{
// Empty lines are kept, since Section relies on them as separators. A line break at the very end
// adds no further line, and an empty text gives no lines at all.
std::vector<std::string> Lines(const std::wstring& text)
{
    std::vector<std::string> lines;
    std::istringstream in(WStringToUtf8(text));
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The section of the report that starts with the line.
std::vector<std::string> Section(const std::vector<std::string>& lines, const std::string& first)
{
    // Runs from the heading up to the next empty line or the end of the report. A heading that is
    // not found gives an empty section, so callers check the size before they index it.
    std::vector<std::string> section;
    for (auto it = std::find(lines.begin(), lines.end(), first); it != lines.end() && !it->empty(); ++it)
        section.push_back(*it);
    return section;
}

// Lower case without prefix or leading zeros, so 420 becomes "1a4"; the callers put the "0x" in
// front.
std::string Hex(std::uint64_t value)
{
    std::ostringstream text;
    text << std::hex << value;
    return text.str();
}

class RideFileCommands : public testing::Test
{
protected:
    void SetUp() override
    {
        EnsureWxStarted();
        // With a step of 1 the item index equals the metre in the repair test, where the points
        // corrupted from 1000 m are read back as items 1000 and up. It has to be set before the
        // ride is written.
        ride.SetStep(1.0);
    }

    // The command with its open dialog answered by the file; the dialogs shown.
    std::vector<VShownDialog> Run(const std::function<bool()>& command, const fs::path& file, bool& done)
    {
        VModalDialogRecorder dialogs(
            [&](wxDialog* shown)
            {
                if (auto* chooser = dynamic_cast<wxFileDialog*>(shown))
                {
                    // Read before SetPath, which replaces the directory the command had given the
                    // dialog.
                    startFolder = chooser->GetDirectory().utf8_string();
                    chooser->SetPath(platform::ToWide(file));
                }
                // Accepts the chosen file and closes whatever box the command shows afterwards.
                return int(wxID_OK);
            });
        done = command();
        // The list is returned by value, because the recorder ends with this function.
        return dialogs.GetDialogs();
    }

    // Has to stay above path: members are initialised in the order of their declaration, and path
    // is built from the folder.
    TempFolder folder;
    fs::path path = folder.Path() / testkit::RideFileName;
    testkit::VSyntheticRide ride;
    std::string startFolder;
};
} // namespace

TEST_F(RideFileCommands, TheBlockReportShowsTheHeaderAndEveryBlockOfAHealthyFile)
{
    ride.Write(path);
    bool done = false;
    const auto shown = Run([&] { return BlockReportCommand(nullptr, folder.Wide()); }, path, done);
    ASSERT_TRUE(done);
    // The first dialog is the file chooser and the second is the report, titled with the path of
    // the file.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].title.utf8_string(), "Открыть");
    EXPECT_EQ(startFolder, folder.Path().string());
    EXPECT_EQ(shown[1].title.ToStdWstring(), platform::ToWide(path));
    // The report is made a second time without the command, which shows that the dialog passes the
    // text on unaltered and gives the lines to examine below.
    const std::wstring report = MakeBlockReport(platform::ToWide(path));
    EXPECT_EQ(shown[1].message.ToStdWstring(), report);

    const std::vector<std::string> lines = Lines(report);
    // The highest index read below is 8, the empty line that separates the header from the first
    // block.
    ASSERT_GE(lines.size(), 9u);
    EXPECT_EQ(lines[0], "Дата поездки: 14.05.2025 09:30:00");
    EXPECT_EQ(lines[3], "Число кадров: " + std::to_string(ride.GetFrameCount()));
    EXPECT_EQ(lines[4], "Направление: 10101 (Москва - Тверь)");
    EXPECT_EQ(lines[5], "Путь: 1");
    EXPECT_EQ(lines[8], "");

    VMainFile file;
    file.Open(platform::ToWide(path), VFileOpenMode::Read);
    std::size_t compressed = 0;
    // The expected sections come from the block table of the file itself, so a block that the
    // report leaves out fails here with its name in the trace.
    for (std::size_t i = 0; i < file.GetBlockCount(); ++i)
    {
        const VBlockEntry& entry = *file.GetEntry(i);
        const std::int32_t type = static_cast<std::int32_t>(entry.copy.GetDataType());
        const std::string name =
            WStringToUtf8(GetParameterDisplayName(GetParameterIdByDataType(type))) + " (" + std::to_string(type) + ")";
        const std::vector<std::string> section = Section(lines, name);
        SCOPED_TRACE(name);
        ASSERT_GE(section.size(), 3u);
        // The reported position lies 128 bytes after the entry's offset: an offset of 256 is shown
        // as 0x180.
        EXPECT_EQ(section[1], "Смещение 0x" + Hex(entry.offset + 128));
        EXPECT_EQ(section[2], "Размер блока: " + std::to_string(entry.copy.GetStoredLength()));
        compressed += entry.copy.HasFlag(VBlockFlag::Compressed);
    }
    // Compressed blocks whose raw size agrees with their records give no size lines.
    EXPECT_GT(compressed, 0u);
    EXPECT_EQ(report.find(L"Ожидаемый размер блока"), std::wstring::npos);
}

TEST_F(RideFileCommands, ABlockWhoseRecordsDisagreeWithItsSizeGetsTheExpectedSizeAndTheCorrection)
{
    ride.Write(path);
    // The offset doubles as the mark that a block was found: the search stops once it is no longer
    // 0, and 0 after the loop means that none was suitable.
    std::uint64_t offset = 0, records = 0, recordSize = 0, size = 0;
    std::uint32_t elementType = 0;
    std::string name;
    {
        VMainFile file;
        file.Open(platform::ToWide(path), VFileOpenMode::Read);
        for (std::size_t i = 0; i < file.GetBlockCount() && offset == 0; ++i)
        {
            const VBlockEntry& entry = *file.GetEntry(i);
            // Only a plain block of records will do. The stored length of a compressed block is
            // not its record count times the record size, and a zero count or size would leave no
            // sizes to compare.
            if (entry.copy.HasFlag(VBlockFlag::Compressed) || entry.copy.GetRecordCount() == 0 ||
                entry.copy.GetRecordSize() == 0 || entry.copy.HasFlag(VBlockFlag::MultiRecord))
                continue;
            offset = entry.offset;
            records = entry.copy.GetRecordCount();
            recordSize = entry.copy.GetRecordSize();
            size = entry.copy.GetStoredLength();
            elementType = entry.copy.GetElementType();
            const std::int32_t type = static_cast<std::int32_t>(entry.copy.GetDataType());
            name = WStringToUtf8(GetParameterDisplayName(GetParameterIdByDataType(type))) + " (" +
                   std::to_string(type) + ")";
        }
    }
    ASSERT_NE(offset, 0u) << "no uncompressed block of records";
    // The block has to be consistent before the change, so that the disagreement reported later
    // comes only from the altered count.
    ASSERT_EQ(records * recordSize, size);
    // The header says five records more than the block holds.
    {
        // Opening for input as well as output keeps the contents; output alone would truncate the
        // file. The stream closes at the end of the block, so the new count is on disk before the
        // report is made.
        std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
        std::uint8_t count[4];
        le::Store<std::uint32_t>(count, static_cast<std::uint32_t>(records + 5));
        // The four bytes overwrite the record count in place, 16 bytes after the block's offset,
        // and nothing moves. The stored size keeps its old value.
        file.seekp(static_cast<std::streamoff>(offset + 16));
        file.write(reinterpret_cast<const char*>(count), 4);
    }
    const std::vector<std::string> section = Section(Lines(MakeBlockReport(platform::ToWide(path))), name);
    // With 100 records of 4 bytes the size is 400, and the altered count of 105 gives 420. The
    // report then has to show the ratio 1.05 and the correction 0x190 -> 0x1a4.
    const std::uint64_t expected = (records + 5) * recordSize;
    // A stream writes 1.05 as "1.05", whereas std::to_string would give "1.050000" and not match
    // the report.
    std::ostringstream ratio;
    ratio << static_cast<double>(expected) / static_cast<double>(size);
    // The three lines that every block has, followed by the five that only a disagreement adds.
    ASSERT_EQ(section.size(), 8u);
    EXPECT_EQ(section[3], "Количество записей: " + std::to_string(records + 5));
    EXPECT_EQ(section[4], "Размер записи: " + std::to_string(recordSize));
    EXPECT_EQ(section[5], "Тип данных: " + WStringToUtf8(GetDataTypeName(elementType)));
    EXPECT_EQ(section[6], "Ожидаемый размер блока: " + std::to_string(expected) + " (" + ratio.str() + ")");
    // The address of the correction is 4 bytes after the block's offset, not the place of the
    // record count changed above: the report proposes to adapt the size to the records.
    EXPECT_EQ(section[7], "Коррекция: 0x" + Hex(size) + " -> 0x" + Hex(expected) + " по адресу 0x" + Hex(offset + 4));
}

TEST_F(RideFileCommands, AFileThatDoesNotOpenIsReportedByBothCommands)
{
    const fs::path broken = folder.Write("broken.c4f", "not a ride file");
    for (bool report : {true, false})
    {
        SCOPED_TRACE(report);
        // Starts as true, so the false checked below has to come from the command.
        bool done = true;
        const auto shown = Run(
            [&]
            { return report ? BlockReportCommand(nullptr, folder.Wide()) : RichRepairCommand(nullptr, folder.Wide()); },
            broken, done);
        EXPECT_FALSE(done);
        // The chooser and the error box, with no report or further question after them.
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_EQ(shown[1].title.utf8_string(), "Ошибка при открытии файла");
    }
    // Neither command may write to a file that it could not open, and the repair is the one that
    // normally saves.
    EXPECT_EQ(ReadFileBytes(broken), "not a ride file");
}

TEST_F(RideFileCommands, TheRichRepairReplacesCorruptPointsFromTheOtherRailAndTheCurvature)
{
    // Left corrupt at 1000 to 1002 m, right at 1001 to 1003 m: 1000 left only, 1001 and 1002 both, 1003 right only.
    ride.AddCorrupt({PRM_RICH_LEFT, 1000, 1002});
    ride.AddCorrupt({PRM_RICH_RIGHT, 1001, 1003});
    // The corrupt ranges have to be added before the file is written, since the command sees only
    // the file.
    ride.Write(path);
    VLogCapture log;
    bool done = false;
    Run([&] { return RichRepairCommand(nullptr, folder.Wide()); }, path, done);
    ASSERT_TRUE(done);
    EXPECT_TRUE(log.Has(LogLevelDebug, L"Рихтовка исправлена"));

    VDataSet repaired;
    ASSERT_TRUE(repaired.Open(platform::ToWide(path), VFileOpenMode::Read));
    for (std::int32_t code : {PRM_RICH_LEFT, PRM_RICH_RIGHT, PRM_CURV})
        ASSERT_TRUE(repaired.Load(code)) << repaired.GetLastError();
    const VParameter& left = repaired.GetParameter(PRM_RICH_LEFT);
    const VParameter& right = repaired.GetParameter(PRM_RICH_RIGHT);
    // The expected values come from the generator and not from the file: f is the curvature scaled
    // to compare with the rich values, l and r are the two rails as generated.
    auto f = [&](std::uint64_t i) { return static_cast<float>(ApplyScale07134(ride.Value(PRM_CURV, i))); };
    auto l = [&](std::uint64_t i) { return static_cast<float>(ride.Value(PRM_RICH_LEFT, i)); };
    auto r = [&](std::uint64_t i) { return static_cast<float>(ride.Value(PRM_RICH_RIGHT, i)); };
    // Only the left is corrupt here, so it becomes the mean of the right rail and the scaled
    // curvature: 10 and 6 would give 8. The right rail keeps its own value.
    EXPECT_FLOAT_EQ(left.GetItem(1000), static_cast<float>((r(1000) + f(1000)) * 0.5));
    EXPECT_FLOAT_EQ(right.GetItem(1000), r(1000));
    // With both rails corrupt there is no sound neighbour to average with, so both take the scaled
    // curvature alone.
    for (std::uint64_t i : {1001, 1002})
    {
        EXPECT_FLOAT_EQ(left.GetItem(i), f(i));
        EXPECT_FLOAT_EQ(right.GetItem(i), f(i));
    }
    // The mirrored case: the left rail is sound here and stays as it was, while the right one
    // takes the mean.
    EXPECT_FLOAT_EQ(left.GetItem(1003), l(1003));
    EXPECT_FLOAT_EQ(right.GetItem(1003), static_cast<float>((l(1003) + f(1003)) * 0.5));
    // The last point before the corrupt range has to keep its value, which would expose a repair
    // that starts one item early.
    EXPECT_FLOAT_EQ(left.GetItem(999), l(999));
    // The window reaches beyond both ranges, so it shows that the marks were cleared and that none
    // was set on the points around them.
    for (std::uint64_t i = 995; i < 1010; ++i)
    {
        EXPECT_FALSE(left.IsCorrupt(i)) << i;
        EXPECT_FALSE(right.IsCorrupt(i)) << i;
    }
}

TEST(RichRepair, AFrameCorruptOnlyOnTheRightTakesTheMeanOfTheLeftAndTheCurvature)
{
    VDataSet ride;
    // Two frames at coordinates 0 and 1. The first stays sound, so the repair has one frame to
    // leave alone and one to mend.
    ride.GetAbsCoord().Create(2, 0, 0.0);
    ride.GetAbsCoord().GetItem(1) = 1;
    for (std::int32_t code : {PRM_RICH_LEFT, PRM_RICH_RIGHT, PRM_CURV})
    {
        ASSERT_TRUE(ride.GetParameter(code).Create(2, 0, 0.0f));
        ride.MarkChanged(code);
    }
    ride.GetParameter(PRM_RICH_LEFT).GetItem(1) = 10;
    // Chosen so that the scaled curvature is 10, like the left rail: the mean of 10 and 10 is 10,
    // clearly different from the 0 that the right rail was created with.
    ride.GetParameter(PRM_CURV).GetItem(1) = 14.017381553125878f;
    ride.GetParameter(PRM_RICH_RIGHT).SetCorrupt(1, true);
    // The setup above marked the channel as changed. Without clearing that, the check below would
    // pass even if the repair did not mark it.
    ride.ClearChanged(PRM_RICH_RIGHT);
    // The result counts the repaired frame alone, not both frames of the ride.
    EXPECT_EQ(RepairRich(ride), 1u);
    EXPECT_FLOAT_EQ(ride.GetParameter(PRM_RICH_RIGHT).GetItem(1), 10);
    EXPECT_FALSE(ride.GetParameter(PRM_RICH_RIGHT).IsCorrupt(1));
    EXPECT_TRUE(ride.IsChanged(PRM_RICH_RIGHT));
    // Clearing a corrupt mark changes the stored marks as well, so they have to be flagged for
    // saving along with the channel.
    EXPECT_TRUE(ride.IsChanged(PRM_CORRUPT));
}

TEST_F(RideFileCommands, ARideWithoutRichChannelsIsSavedUnchangedAndTheRepairStillEnds)
{
    ride.Write(path);
    {
        // The block ends the writer before the payloads are read and the command opens the file.
        VDataSet writer;
        writer.Open(platform::ToWide(path), VFileOpenMode::ReadWrite);
        ASSERT_TRUE(writer.RemoveParameterBlock(PRM_RICH_LEFT));
        ASSERT_TRUE(writer.RemoveParameterBlock(PRM_RICH_RIGHT));
    }
    // The blocks' payloads are compared and not the bytes of the file, because the command still
    // saves the ride: the contents have to stay equal, while the file around them may be written
    // anew.
    const auto before = testkit::ReadBlockPayloads(path);
    VLogCapture log;
    bool done = false;
    Run([&] { return RichRepairCommand(nullptr, folder.Wide()); }, path, done);
    // Having nothing to repair is not a failure: the command reports success and logs the same
    // line as after a real repair.
    EXPECT_TRUE(done);
    EXPECT_TRUE(log.Has(LogLevelDebug, L"Рихтовка исправлена"));
    EXPECT_EQ(testkit::ReadBlockPayloads(path), before);
}
