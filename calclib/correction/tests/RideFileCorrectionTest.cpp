// Corrections of a ride file in place (the recount) and copies of a range of it into new files.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "baselib/folders/tests/FileBytes.h"
#include "baselib/folders/tests/SmallFileSystem.h"
#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/correction/CopyRideRange.h"
#include "calclib/correction/RecountRide.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/RideFileBlocks.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"

namespace fs = std::filesystem;

namespace
{
// Every test runs on its own fixture object, so it has its own folder and its own freshly written
// ride file, and nothing a test does to the file reaches the next one. The tests work on that file
// through VDataSet objects they open themselves.
class RideFileCorrection : public testing::Test
{
protected:
    void SetUp() override
    {
        // With this step frame i lies at i metres, and the expected coordinates and frame counts
        // of the tests rest on that. It has to be set before Write puts the ride on disk.
        ride.SetStep(1);
        path = folder.Path() / testkit::RideFileName;
        Write();
    }

    // The ride file with the history line that the car writes when it creates a ride.
    void Write()
    {
        // Writing replaces whatever stands at the path, so a repeated call undoes an earlier
        // correction. The generated file has no history block of its own; the data set below adds
        // the first line and saves it under the same name.
        ride.Write(path);
        VDataSet data;
        ASSERT_TRUE(data.Open(platform::ToWide(path), VFileOpenMode::ReadWrite));
        data.AddHistoryOfKind(VOperationRecord::CREATED_BY_PROGRAM, L"Файл создан");
        ASSERT_TRUE(data.Save(platform::ToWide(path))) << WStringToUtf8(data.GetLastError());
    }

    // Returns a copy of the row the data set proposes for the parameter. A test changes one field
    // of the copy and passes it on, so the other fields keep their proposed texts.
    VRecountRow Row(VDataSet& data, std::int32_t code)
    {
        for (const VRecountRow& row : RecountRows(data))
            if (row.code == code)
                return row;
        // A non-fatal failure, because the ASSERT macros need a function that returns void. The
        // caller goes on with an empty row.
        ADD_FAILURE() << "no row for " << code;
        return {};
    }

    TempFolder folder;
    testkit::VSyntheticRide ride;
    fs::path path;
};
} // namespace

TEST_F(RideFileCorrection, TheRecountShiftsStretchesOffsetsAndScalesWithHistoryLines)
{
    struct Case
    {
        // Shift and stretch are texts as a user types them, with a decimal comma: "0,5" stands for
        // half a metre.
        std::wstring shift;
        std::wstring stretch;
        double coordAt10; // m, frame 10 at 10 m
        double coordAt1000;
    };
    // The shift is added in metres and the stretch works in thousandths: with a stretch of 1, 10 m
    // becomes 10 * 1.001 = 10.01 and 1000 m becomes 1001. Checking two frames tells the two apart,
    // since a shift moves both by the same amount.
    for (const Case& c : std::vector<Case>{{L"10", L"0", 20, 1010}, {L"0", L"1", 10.01, 1001}, {L"0,5", L"0", 10.5, 1000.5}})
    {
        SCOPED_TRACE(WStringToUtf8(c.shift + L" " + c.stretch));
        // Each case needs the uncorrected ride; without this the second case would start from the
        // coordinates the first had already moved by 10 m.
        Write();
        {
            // This data set ends with the block, so the checks below read what the recount stored
            // in the file and not values left in memory.
            VDataSet data;
            ASSERT_TRUE(data.Open(platform::ToWide(path), VFileOpenMode::Read));
            VRecountCorrections corrections;
            corrections.shift = c.shift;
            corrections.stretch = c.stretch;
            VRecountRow level = Row(data, PRM_LEVEL);
            level.offset = L"5";
            VRecountRow width = Row(data, PRM_WIDTH);
            width.scale = L"2";
            corrections.rows = {level, width};
            ASSERT_TRUE(RecountRide(data, corrections)) << data.GetLastError();
        }
        VDataSet data;
        ASSERT_TRUE(data.Open(platform::ToWide(path), VFileOpenMode::Read));
        for (std::int32_t code : {PRM_ABS_COORD, PRM_LEVEL, PRM_WIDTH, PRM_HISTORY})
            ASSERT_TRUE(data.Load(code)) << code << " " << WStringToUtf8(data.GetLastError());
        EXPECT_NEAR(data.GetAbsCoord().GetItem(10), c.coordAt10, 1e-6);
        EXPECT_NEAR(data.GetAbsCoord().GetItem(1000), c.coordAt1000, 1e-6);
        EXPECT_NEAR(data.GetParameter(PRM_LEVEL).GetItem(500), ride.Value(PRM_LEVEL, 500) + 5, 1e-3);
        EXPECT_NEAR(data.GetParameter(PRM_WIDTH).GetItem(500), 2 * ride.Value(PRM_WIDTH, 500), 1e-2);
        const VHistory& history = data.GetHistory();
        // Guards the index GetCount() - 2 below. Counting from the end finds the two lines of this
        // recount, offset before scale, whatever lines precede them.
        ASSERT_GE(history.GetCount(), 2U);
        EXPECT_TRUE(history.GetItem(history.GetCount() - 2).text.starts_with(L"Коррекция нуля"));
        EXPECT_TRUE(history.GetItem(history.GetCount() - 1).text.starts_with(L"Масштабирование параметра"));
    }
}

TEST_F(RideFileCorrection, ATextThatIsNoNumberChangesNothing)
{
    // The shift is valid and the scale of the row is not. The recount therefore has to read all
    // its texts before it applies the first one, or the coordinate would already have moved when
    // it throws.
    const std::string before = ReadFileBytes(path);
    VDataSet data;
    ASSERT_TRUE(data.Open(platform::ToWide(path), VFileOpenMode::Read));
    ASSERT_TRUE(data.Load(PRM_ABS_COORD));
    const double first = data.GetAbsCoord().GetItem(10);
    VRecountCorrections corrections;
    corrections.shift = L"10";
    VRecountRow level = Row(data, PRM_LEVEL);
    level.scale = L"два";
    corrections.rows = {level};
    EXPECT_THROW(RecountRide(data, corrections), std::invalid_argument);
    // Compared exactly, without a tolerance, since a value that was not touched keeps its bits.
    EXPECT_EQ(data.GetAbsCoord().GetItem(10), first);
    EXPECT_EQ(ReadFileBytes(path), before);
    // Mended, the values apply once.
    corrections.rows.clear();
    // The same data set is used again on purpose: had the refused call left its shift behind,
    // frame 10 would now stand 20 m from its first value instead of 10.
    ASSERT_TRUE(RecountRide(data, corrections));
    EXPECT_NEAR(data.GetAbsCoord().GetItem(10), first + 10, 1e-6);
}

TEST_F(RideFileCorrection, WholeKilometresOfARideThatLostItsAprioriBlockAreRefusedWithTheBlocksText)
{
    testkit::DamageBlock(path, PRM_APRINFO, testkit::VDamage::Checksum);
    // A separate data set provides the expected text, so that source has not tried to load the
    // block before WholeKilometres does.
    VDataSet reference;
    reference.OpenWithLosses(platform::ToWide(path), VFileOpenMode::Read);
    ASSERT_FALSE(reference.Load(PRM_APRINFO));
    VDataSet source;
    source.OpenWithLosses(platform::ToWide(path), VFileOpenMode::Read);
    try
    {
        WholeKilometres(source, 101, 102);
        ADD_FAILURE() << "kilometres taken from an empty passport";
    }
    catch (const VException& error)
    {
        EXPECT_EQ(error.GetDetails(), reference.GetLastError());
    }
}

TEST_F(RideFileCorrection, ARangeIsCopiedIntoANewRideOrMeasurementFile)
{
    EXPECT_EQ(ProposedCopyName(platform::ToWide(path)), platform::ToWide(folder.Path() / "copy_of_Тележка 1_12345_1"));
    VDataSet source;
    ASSERT_TRUE(source.Open(platform::ToWide(path), VFileOpenMode::Read));
    // The result is the text of the refusal; an empty one means the copy was made.
    EXPECT_EQ(CopyRideRange(source, platform::ToWide(path), WholeKilometres(source, 101, 102), nullptr),
              L"Имя копируемого файла не должно совпадать с именем исходного");

    // Km 101 and 102 of the ride: from 1000 m to 3000 m.
    const VWaySection range = WholeKilometres(source, 101, 102);
    EXPECT_EQ(range.start.km, 101);
    EXPECT_EQ(range.end.km, 102);
    const fs::path copy = folder.Path() / "copy.c4f";
    EXPECT_EQ(CopyRideRange(source, platform::ToWide(copy), range, nullptr), L"");
    VDataSet copied;
    ASSERT_TRUE(copied.Open(platform::ToWide(copy), VFileOpenMode::Read)) << copied.GetLastError();
    ASSERT_TRUE(copied.Load(PRM_ABS_COORD) && copied.Load(PRM_WIDTH));
    // Two kilometres at a frame per metre are about 2000 frames, and the bounds leave room for the
    // frames at the ends.
    ASSERT_GT(copied.GetFrameCount(), 1900U);
    EXPECT_LT(copied.GetFrameCount(), 2100U);
    // The copy keeps the coordinates of the source and does not start again from zero.
    EXPECT_NEAR(copied.GetAbsCoord().GetItem(0), 1000, 1);

    const fs::path inm = folder.Path() / "copy.inm";
    EXPECT_EQ(CopyRideRange(source, platform::ToWide(inm), range, nullptr), L"");
    EXPECT_GT(fs::file_size(inm), 0U);
}

// A measurement file copied onto a full disk: refused with the cause and the file named, the earlier file whole.
TEST_F(RideFileCorrection, ACopyToAMeasurementFileOnAFullDiskIsRefusedWithItsReason)
{
    SmallFileSystem disk(512 << 10);
    if (!disk.Mounted())
        GTEST_SKIP() << disk.SkipReason();
    VDataSet source;
    ASSERT_TRUE(source.Open(platform::ToWide(path), VFileOpenMode::Read));
    const fs::path inm = disk.Path() / "копия участка.inm";
    // The temporary stream closes at the end of this statement, so "old" is on the disk before
    // Fill takes the remaining space.
    std::ofstream(inm, std::ios::binary) << "old";
    disk.Fill();
    const std::string refusal =
        WStringToUtf8(CopyRideRange(source, platform::ToWide(inm), WholeKilometres(source, 101, 102), nullptr));
    EXPECT_NE(refusal.find(std::strerror(ENOSPC)), std::string::npos) << refusal;
    EXPECT_NE(refusal.find(inm.string()), std::string::npos) << refusal;
    EXPECT_EQ(ReadFileBytes(inm), "old");
}

TEST_F(RideFileCorrection, ACopyNeverOverwritesItsSourceNorPassesOffAnEmptyRange)
{
    VDataSet source;
    ASSERT_TRUE(source.Open(platform::ToWide(path), VFileOpenMode::Read));
    const std::string before = ReadFileBytes(path);
    const fs::path link = folder.Path() / "link.c4f";
    // The link and the relative path below name the source by other texts, so comparing the names
    // alone would not recognise it.
    fs::create_symlink(path, link);
    const fs::path outside = folder.Path() / "outside.c4f";
    struct Case
    {
        const char* name;
        fs::path target;
        VWaySection range;
        std::wstring error;
    };
    // The ranges are computed while this list is built. Kilometres 300 and 301 thus pass
    // WholeKilometres, and it is CopyRideRange that refuses them.
    const std::vector<Case> cases{
        {"the source by a link", link, WholeKilometres(source, 101, 102),
         L"Имя копируемого файла не должно совпадать с именем исходного"},
        {"the source by a relative path", fs::relative(path), WholeKilometres(source, 101, 102),
         L"Имя копируемого файла не должно совпадать с именем исходного"},
        {"kilometres past the ride", outside, WholeKilometres(source, 300, 301), L"Участок копирования вне поездки"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CopyRideRange(source, platform::ToWide(c.target), c.range, nullptr), c.error);
    }
    EXPECT_EQ(ReadFileBytes(path), before);
    EXPECT_FALSE(fs::exists(outside));
    // The counterpart of the refusals: a new name in the source's own folder is accepted.
    EXPECT_EQ(CheckCopyTarget(platform::ToWide(path), platform::ToWide(folder.Path() / "new.c4f")), L"");
}

TEST_F(RideFileCorrection, ACorrectionWhoseHistoryDoesNotLoadIsAnErrorBeforeAnythingChanges)
{
    // A ride without its history block: the data set would skip the offset and the save pass for done.
    ride.Write(path);
    const std::string before = ReadFileBytes(path);
    VDataSet data;
    ASSERT_TRUE(data.Open(platform::ToWide(path), VFileOpenMode::Read));
    VRecountCorrections corrections;
    corrections.shift = L"10";
    VRecountRow level = Row(data, PRM_LEVEL);
    // This offset is what calls for a history line; the shift alone would not.
    level.offset = L"5";
    corrections.rows = {level};
    try
    {
        RecountRide(data, corrections);
        ADD_FAILURE() << "no error";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_NE(std::string(error.what()).find("История операций"), std::string::npos) << error.what();
    }
    // The valid shift must not have been applied either, so the history has to be loaded before
    // the coordinate is corrected.
    EXPECT_FALSE(data.IsChanged(PRM_ABS_COORD));
    EXPECT_EQ(ReadFileBytes(path), before);
    // The coordinate alone writes no history line and goes through.
    corrections.rows.clear();
    EXPECT_TRUE(RecountRide(data, corrections));
}
