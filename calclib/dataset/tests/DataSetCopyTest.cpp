// Copies of a stretch of a ride into a new ride file and into a measurement file, and the coordinate recount.

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "baselib/folders/tests/FileBytes.h"
#include "baselib/folders/tests/SmallFileSystem.h"
#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/tests/RootTests.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/progress/VProgressInterface.h"
#include "baselib/strlib/Strings.h"
#include "c4flib/LittleEndian.h"
#include "c4flib/VDataBlock.h"
#include "c4flib/VInmFrame.h"
#include "c4flib/VMainFile.h"
#include "c4flib/paramdesc/parameters.h"
#include "c4flib/tests/RideFileOracle.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"

using testkit::VSyntheticRide;

namespace
{
std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path)
{
    // Binary mode keeps each byte as it is stored. A file that cannot be opened gives an empty
    // vector and no error, so callers compare the size before they read from it.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Counts the calls of bar 0 and keeps the last message.
class VRecordingProgress : public VProgressInterface
{
public:
    // The bar number is ignored in the calls recorded here: the steps of every bar add up in one
    // counter, and the last range set wins.
    void SetRange(unsigned, unsigned maximum) override { range = maximum; }
    void SetPosition(unsigned, unsigned value) override { position = value; }
    void Step(unsigned) override { ++steps; }
    void SetMessage(unsigned, const std::wstring& text) override { message = text; }
    void SetTitle(const std::wstring&) override {}
    // Never cancels, so a copy under this progress runs through to its end and the counts can be
    // compared.
    bool IsCancelled() override { return false; }
    void Update() override {}

    unsigned range = 0;
    unsigned position = 0;
    unsigned steps = 0;
    std::wstring message;
};

class DataSetCopy : public testing::Test
{
protected:
    void SetUp() override
    {
        // The fault has to be added before the ride is written, or the file would not hold it. It
        // spans 2000 to 2010 m, so the tests probe 2005 m as flagged and 1990 m as clear.
        ride.AddCorrupt({PRM_LEVEL, 2000, 2010});
        path = folder.Path() / "ride.c4f";
        ride.Write(path);
        // A fatal failure in SetUp keeps the test body from running, so the tests can rely on an
        // open source.
        ASSERT_TRUE(source.Open(platform::ToWide(path), VFileOpenMode::Read)) << source.GetLastError();
    }

    // Kilometre 101 metre 200 (1200 m) to kilometre 102 metre 500 (2500 m) of the standard passport.
    static constexpr VWaySection Range{VWayCoord(101, 200), VWayCoord(102, 500)};

    // Members are destroyed in reverse order: declared first, the folder outlives the data set
    // that has a file open in it.
    TempFolder folder;
    VSyntheticRide ride;
    std::filesystem::path path;
    VDataSet source;
};

TEST_F(DataSetCopy, StretchBecomesANewRideFile)
{
    VDataSet copy;
    // The copy is built in memory and belongs to no file yet; the file comes from CreateFile and
    // Save further down.
    VDataSet::CopyParameters(copy, source, Range, nullptr);
    const std::uint64_t a = ride.GetFrame(1200);
    const std::uint64_t b = ride.GetFrame(2500);
    // Both ends of the range belong to the copy, hence the + 1: 1300 m at 0.25 m a frame are 5200
    // steps and so 5201 frames.
    ASSERT_EQ(copy.GetAbsCoord().GetCount(), b - a + 1);
    // Codes whose block the source lacks are listed, the copy of the others goes on.
    EXPECT_EQ(copy.GetLastError().rfind(L"Не удалось скопировать параметры:\n", 0), 0u) << copy.GetLastError();
    // The ride has no comment block, so that code has to be named in the list; without its name a
    // missing block would have been passed over silently.
    EXPECT_NE(copy.GetLastError().find(GetParameterDisplayName(PRM_COMMENT) + L" ("), std::wstring::npos);

    const std::filesystem::path target = folder.Path() / "copy_of_ride.c4f";
    ASSERT_TRUE(copy.CreateFile(platform::ToWide(target)));
    ASSERT_TRUE(copy.Save(L"")) << copy.GetLastError();

    // A second data set reads the file back, so the checks below see what was stored and not the
    // objects the copy filled.
    VDataSet stored;
    ASSERT_TRUE(stored.Open(platform::ToWide(target), VFileOpenMode::Read)) << stored.GetLastError();
    EXPECT_EQ(stored.GetFrameCount(), b - a + 1);
    EXPECT_EQ(stored.GetHeaderFrameCount(), b - a + 1);
    EXPECT_EQ(stored.GetCarNumber(), ride.carNumber);
    EXPECT_TRUE(stored.GetRideDate().SameDay(source.GetRideDate()));
    for (std::int32_t code : VSyntheticRide::MeasuredCodes())
    {
        // The joint lists hold records and not a value for each frame; they are checked below by
        // frame index.
        if (code == PRM_ZAZOR_LEFT || code == PRM_ZAZOR_RIGHT)
            continue;
        SCOPED_TRACE(code);
        ASSERT_TRUE(stored.Load(code)) << stored.GetLastError();
        // The first, middle and last frames (0, 2600 and 5200): a copy shifted or cut short at
        // either end fails on at least one of them.
        for (std::uint64_t i : {std::uint64_t{0}, (b - a) / 2, b - a})
        {
            double value = 0;
            // Coordinates, GPS and DPP are reached through accessors of their own; the other codes
            // go through GetParameter.
            if (code == PRM_ABS_COORD)
                value = stored.GetAbsCoord().GetItem(i);
            else if (code == PRM_GPS_LATITUDE || code == PRM_GPS_LONGITUDE)
                value = stored.GetDoubleParameter(code).GetItem(i);
            else if (code == PRM_DPP)
                value = stored.GetUlongParameter(code).GetItem(i);
            else
                value = stored.GetParameter(code).GetItem(i);
            // Frame i of the copy is frame a + i of the ride, so the expected value is taken with
            // that offset.
            EXPECT_NEAR(value, ride.Value(code, a + i), 1e-3) << i;
        }
    }
    // Corrupt flags go with their frames.
    EXPECT_TRUE(stored.GetParameter(PRM_LEVEL).IsCorrupt(ride.GetFrame(2005) - a));
    // A frame 10 m before the fault stays clear, which shows that the flags were moved by the
    // offset and not spread over the stretch.
    EXPECT_FALSE(stored.GetParameter(PRM_LEVEL).IsCorrupt(ride.GetFrame(1990) - a));

    // The joints in the range, each at its frame of the copy.
    ASSERT_TRUE(stored.Load(PRM_ZAZOR_LEFT)) << stored.GetLastError();
    // Joint records carry a frame index, which has to be counted from the start of the copy. The
    // left joints at 1200 m and 2500 m lie on the ends of the range and both count: the first gets
    // index 0, the next, at 1225 m, index 100.
    std::vector<std::int64_t> expected;
    for (std::uint64_t frame : ride.GetJointFrames(-1))
        if (frame >= a && frame <= b)
            expected.push_back(static_cast<std::int64_t>(frame - a));
    const VZazorList& gaps = stored.GetZazorList(PRM_ZAZOR_LEFT);
    ASSERT_EQ(gaps.GetCount(), expected.size());
    EXPECT_EQ(gaps.GetItem(0).index, expected.front());
    // The gap is looked up at the source frame, a plus the copy's index, so a record moved to the
    // right frame with another joint's gap would fail.
    EXPECT_FLOAT_EQ(gaps.GetItem(0).GetValue(), ride.GetGap(-1, a + static_cast<std::uint64_t>(expected.front())));

    // The kilometre post at 2000 m.
    ASSERT_TRUE(stored.Load(PRM_OP_MARKS));
    // The stretch may hold other marks as well, so the post is searched for and not expected at a
    // fixed place. At 2000 m it lies 800 m into the copy, at frame 3200.
    bool post = false;
    for (const VOpMark& mark : stored.GetOpMarkList().GetRecords())
        post = post || mark.index == ride.GetFrame(2000) - a;
    EXPECT_TRUE(post);

    ASSERT_TRUE(stored.Load(PRM_HISTORY));
    const VHistory& history = stored.GetHistory();
    // GetCount() - 1 would wrap round on an empty list, so the count is asserted before the last
    // record is read.
    ASSERT_GT(history.GetCount(), 0u);
    // The copy adds its own record after the history it takes over, so it is the last one.
    EXPECT_EQ(history.GetItem(history.GetCount() - 1).text, L"Измерения скопированы из файла ride.c4f");
}

// The tape pictures carry their kilometre, not a frame: the copy takes those of the range's kilometres.
TEST_F(DataSetCopy, TapePicturesAreCopiedByKilometre)
{
    VPictureList& tapes = source.GetTrackMeasureList();
    for (std::int32_t km = 100; km <= 104; ++km)
    {
        VPicture tape;
        // The index runs from 1 to 5 while dpp holds the kilometre, 100 to 104. As the two differ,
        // the checks can tell which of them the copy selects by.
        tape.index = km - 99;
        tape.type = 1;
        tape.dpp = static_cast<std::uint32_t>(km);
        tape.data = {1, 2, static_cast<std::uint8_t>(km)};
        tapes.Add(tape);
    }
    // The pictures exist only in memory, since the ride file was written without them, so the list
    // has to be flagged as loaded by hand.
    tapes.loaded = true;

    VDataSet copy;
    VDataSet::CopyParameters(copy, source, Range, nullptr);
    ASSERT_TRUE(copy.IsChanged(PRM_TRACKMEASURE));
    const VPictureList& copied = copy.GetTrackMeasureList();
    // The range covers kilometres 101 and 102 only in part, from metre 200 and up to metre 500,
    // yet the pictures of both are taken. Their indexes stay 2 and 3, unlike frame indexes, which
    // are counted anew.
    ASSERT_EQ(copied.GetCount(), 2u);
    EXPECT_EQ(copied.GetItem(0).dpp, 101u);
    EXPECT_EQ(copied.GetItem(0).index, 2);
    EXPECT_EQ(copied.GetItem(1).dpp, 102u);
    EXPECT_EQ(copied.GetItem(1).index, 3);
}

TEST_F(DataSetCopy, UnreadableFlagBlockIsReplacedByAnEmptyOne)
{
    const std::filesystem::path damagedPath = folder.Path() / "damaged.c4f";
    ride.Write(damagedPath);
    {
        // A flag block that claims more records than its payload holds.
        VMainFile file;
        // The inner scope ends the life of this file object before the data set opens the same
        // path below.
        file.Open(platform::ToWide(damagedPath), VFileOpenMode::ReadWrite);
        const std::uint64_t frames = ride.GetFrameCount();
        VDataBlock block;
        // The record count is three times what the payload can hold: for 100 frames it claims 300
        // records of 4 bytes, 1200 bytes, over a payload of 400.
        ASSERT_TRUE(block.Create(GetParameterDataType(PRM_CORRUPT_BLOCK), VElementType::UnsignedInt, frames * 4,
                                 frames * 3, 4, 1, VBlockLayout::Records, VBlockCompression::Plain));
        // Every bit is set, so flags taken from this block in spite of its damage would show as
        // faults in the copied channels.
        const std::vector<std::uint32_t> words(frames, 0xFFFFFFFFu);
        std::uint64_t position = 0;
        ASSERT_TRUE(block.WriteBytes(words.data(), frames * 4, position));
        ASSERT_TRUE(block.Write(file));
    }
    VDataSet damaged;
    // The damage does not stop the file from opening; it shows when the flags are loaded, which
    // the next line makes sure of before the copy is tried.
    ASSERT_TRUE(damaged.Open(platform::ToWide(damagedPath), VFileOpenMode::Read));
    ASSERT_FALSE(damaged.Load(PRM_CORRUPT));
    VDataSet copy;
    VDataSet::CopyParameters(copy, damaged, Range, nullptr);
    const std::uint64_t count = copy.GetAbsCoord().GetCount();
    EXPECT_TRUE(copy.IsChanged(PRM_CORRUPT));
    // The replacement has no faults but still spans every frame of the copy, so its frame count
    // has to match the coordinates.
    EXPECT_EQ(copy.GetCorruptBlocks().GetFrameCount(), count);
    const VHistory& history = copy.GetHistory();
    // More than one record is required: the note on the replaced block is the last and must not be
    // the only entry.
    ASSERT_GT(history.GetCount(), 1u);
    EXPECT_EQ(history.GetItem(history.GetCount() - 1).text, L"Исходный блок отбраковок поврежден и был заменен на пустой.");
    // The channels are still copied, now without faults.
    ASSERT_EQ(copy.GetParameter(PRM_LEVEL).GetCount(), count);
    // The ride was written with a fault at 2005 m; it reads clear here because the flags were
    // replaced as a whole.
    EXPECT_FALSE(copy.GetParameter(PRM_LEVEL).IsCorrupt(ride.GetFrame(2005) - ride.GetFrame(1200)));
}

TEST_F(DataSetCopy, ProgressStepsOnceForEveryStoredCode)
{
    VRecordingProgress progress;
    VDataSet copy;
    VDataSet::CopyParameters(copy, source, Range, &progress);
    // ABS_COORD, DPP, SPEED, the channels and the lists of the ride, at least.
    EXPECT_GE(progress.range, 10u);
    // Each code has to step once, even one that could not be copied: a missed step would leave the
    // bar short of its end, a double one would run past it.
    EXPECT_EQ(progress.steps, progress.range);
    EXPECT_EQ(progress.message.rfind(L"Загрузка параметра: ", 0), 0u);
}

TEST_F(DataSetCopy, RangeBeyondBothEndsCopiesTheWholeRide)
{
    VDataSet copy;
    // Kilometres 99 and 115 lie outside the ride, which starts at kilometre 100, so each end is
    // drawn in to the nearest frame the ride has.
    VDataSet::CopyParameters(copy, source, VWaySection(VWayCoord(99, 0), VWayCoord(115, 0)), nullptr);
    EXPECT_EQ(copy.GetAbsCoord().GetCount(), ride.GetFrameCount());
    EXPECT_DOUBLE_EQ(copy.GetAbsCoord().GetLast(), ride.GetCoord(ride.GetFrameCount() - 1));
}

TEST_F(DataSetCopy, RangeWhollyOutsideTheRideCopiesNothing)
{
    VDataSet copy;
    // With no overlap at all the ends are not drawn in to the ride, as they are for a range that
    // reaches beyond it: the copy gets a reason and stays empty.
    VDataSet::CopyParameters(copy, source, VWaySection(VWayCoord(130, 0), VWayCoord(131, 0)), nullptr);
    EXPECT_EQ(copy.GetLastError(), L"Участок копирования вне поездки");
    // No code is marked as changed, so the copy holds nothing to be saved.
    EXPECT_TRUE(copy.GetChangedCodes().empty());
    EXPECT_EQ(copy.GetAbsCoord().GetCount(), 0u);
}

TEST_F(DataSetCopy, GapListWithoutRecordsInTheRangeIsNotWritten)
{
    // Left joints lie every 25 m from 0 m: none between 1201 and 1209 m.
    VDataSet copy;
    // The nearest joints, at 1200 m and 1225 m, fall just outside this stretch, while its
    // coordinates are still copied.
    VDataSet::CopyParameters(copy, source, VWaySection(VWayCoord(101, 201), VWayCoord(101, 209)), nullptr);
    EXPECT_TRUE(copy.IsChanged(PRM_ABS_COORD));
    EXPECT_EQ(copy.GetZazorList(PRM_ZAZOR_LEFT).GetCount(), 0u);
    // An empty list must not be marked as changed, or a save would have an empty joint block to
    // write.
    EXPECT_FALSE(copy.IsChanged(PRM_ZAZOR_LEFT));
}

TEST_F(DataSetCopy, BlockByBlockCopyWritesTheSameStretch)
{
    VDataSet copy;
    // This copy takes the path of the ride and opens it itself, while the fixture still has the
    // same file open for reading.
    VDataSet::CopyParametersToNewFile(copy, platform::ToWide(path), Range, nullptr);
    const std::uint64_t a = ride.GetFrame(1200);
    const std::uint64_t b = ride.GetFrame(2500);
    const std::filesystem::path target = folder.Path() / "blocks.c4f";
    ASSERT_TRUE(copy.CreateFile(platform::ToWide(target)));
    ASSERT_TRUE(copy.Save(L"")) << copy.GetLastError();

    VDataSet stored;
    ASSERT_TRUE(stored.Open(platform::ToWide(target), VFileOpenMode::Read)) << stored.GetLastError();
    ASSERT_EQ(stored.GetFrameCount(), b - a + 1);
    for (std::int32_t code : {PRM_ABS_COORD, PRM_WIDTH, PRM_SPEED, PRM_DPP, PRM_GPS_LATITUDE})
    {
        SCOPED_TRACE(code);
        ASSERT_TRUE(stored.Load(code)) << stored.GetLastError();
        // A third of the way in, frame 1733, lies well inside the stretch, where a slip in joining
        // or cutting the source blocks would show as a shifted value.
        const std::uint64_t i = (b - a) / 3;
        double value = 0;
        if (code == PRM_ABS_COORD)
            value = stored.GetAbsCoord().GetItem(i);
        else if (code == PRM_GPS_LATITUDE)
            value = stored.GetDoubleParameter(code).GetItem(i);
        else if (code == PRM_DPP)
            value = stored.GetUlongParameter(code).GetItem(i);
        else
            value = stored.GetParameter(code).GetItem(i);
        EXPECT_NEAR(value, ride.Value(code, a + i), 1e-3);
    }
    ASSERT_TRUE(stored.Load(PRM_ZAZOR_RIGHT)) << stored.GetLastError();
    // The expected number is counted from the kit with both ends included, by the same rule as for
    // the other copy.
    std::size_t joints = 0;
    for (std::uint64_t frame : ride.GetJointFrames(1))
        joints += frame >= a && frame <= b ? 1 : 0;
    EXPECT_EQ(stored.GetZazorList(PRM_ZAZOR_RIGHT).GetCount(), joints);
    ASSERT_TRUE(stored.Load(PRM_HISTORY));
    const VHistory& history = stored.GetHistory();
    ASSERT_GT(history.GetCount(), 0u);
    const std::wstring& last = history.GetItem(history.GetCount() - 1).text;
    // The version in the text changes from build to build, so only the part before it and the
    // remark after it are compared. Both differ from the text the other copy writes and so tell
    // which of the two made the file.
    EXPECT_EQ(last.rfind(L"Измерения скопированы из файла ride.c4f программой версии ", 0), 0u) << last;
    EXPECT_NE(last.find(L"(отладка новой процедуры копирования)"), std::wstring::npos);
}

// A save cut once committed, before it freed the blocks it replaced, leaves two copies of a block in the ride:
// the copy block by block takes the newer, as the ride's own reader does.
TEST_F(DataSetCopy, BlockByBlockCopyOfARideHoldingTwoCopiesOfABlockTakesTheNewer)
{
    // The ride saved with a history, and the newer history block that the next save wrote, as its commit left it.
    source.CloseFile();
    const auto addHistory = [](const std::filesystem::path& ride, const std::wstring& text)
    {
        VDataSet data;
        ASSERT_TRUE(data.Open(platform::ToWide(ride), VFileOpenMode::Read)) << data.GetLastError();
        // The result is not asserted, so a ride that has no history block yet is accepted and gets
        // its first record here.
        data.Load(PRM_HISTORY);
        data.AddHistory(text);
        ASSERT_TRUE(data.Save(L"")) << data.GetLastError();
    };
    addHistory(path, L"Запись до сохранения");
    // The second save is made on a duplicate, so the ride at path keeps the older history block
    // and the duplicate supplies the newer one.
    const std::filesystem::path saved = folder.Path() / "saved.c4f";
    std::filesystem::copy_file(path, saved);
    addHistory(saved, L"Запись перед копированием");
    const std::string bytes = oracle::ReadFile(saved);
    std::string newer;
    // Cuts the history block out whole: its 128-byte header and the payload as stored. The length
    // 8 takes in the zero byte that ends the literal; without it the marker would be compared with
    // 7 characters and no block would match.
    for (const oracle::Block& block : oracle::Blocks(bytes))
        if (block.dataType == static_cast<std::uint32_t>(GetParameterDataType(PRM_HISTORY)) &&
            block.marker == std::string("DATABLK", 8))
            newer = bytes.substr(block.offset, 128 + block.storedLength);
    ASSERT_FALSE(newer.empty());
    const std::string older = oracle::ReadFile(path);
    // The block was cut from another file, so the 32-bit word at its offset 24 is set from the
    // word at offset 32 of the file it is about to join.
    oracle::PutU32(newer, 24, oracle::U32(older, 32));
    // The block is appended and the older bytes stay untouched, so the file now holds both copies.
    oracle::WriteFile(path, older + newer);
    {
        // Checks the setup first: the ride's own reader has to accept the joined file and give the
        // newer history, or the comparison with the copy would mean nothing.
        VDataSet data;
        ASSERT_TRUE(data.Open(platform::ToWide(path), VFileOpenMode::Read)) << data.GetLastError();
        ASSERT_TRUE(data.Load(PRM_HISTORY));
        ASSERT_EQ(data.GetHistory().GetItem(data.GetHistory().GetCount() - 1).text, L"Запись перед копированием");
    }

    VDataSet copy;
    VDataSet::CopyParametersToNewFile(copy, platform::ToWide(path), Range, nullptr);
    const VHistory& history = copy.GetHistory();
    ASSERT_GT(history.GetCount(), 1u);
    // The copy adds its own record at the end, so the last record of the source is the second from
    // the end here.
    EXPECT_EQ(history.GetItem(history.GetCount() - 2).text, L"Запись перед копированием");
}

TEST_F(DataSetCopy, BlockByBlockCopyOfARideWithoutAprioriDataWritesNothing)
{
    VSyntheticRide bare;
    bare.SetWriteAprinfo(false);
    const std::filesystem::path barePath = folder.Path() / "bare.c4f";
    bare.Write(barePath);
    VDataSet copy;
    // The call has to return without an exception; that nothing is marked as changed shows that no
    // block was taken over.
    VDataSet::CopyParametersToNewFile(copy, platform::ToWide(barePath), Range, nullptr);
    EXPECT_TRUE(copy.GetChangedCodes().empty());
}

// A source ride cut inside its last block, a series: the block by block copy skips that block with its text and
// copies the others.
TEST_F(DataSetCopy, BlockByBlockCopyOfARideCutInsideItsLastBlockCopiesTheOthers)
{
    const auto curvature = GetParameterDataType(PRM_CURV);
    // The ride is rewritten and then shortened, so the data set must not keep it open.
    source.Close();
    {
        VMainFile file;
        file.Open(platform::ToWide(path), VFileOpenMode::ReadWrite);
        VDataBlock block;
        // The curvature block is loaded and written again so that it becomes the last one in the
        // file; otherwise the cut below would fall into some other block.
        ASSERT_TRUE(block.LoadByType(file, curvature, VPayloadUse::Copy));
        ASSERT_TRUE(block.Write(file));
    }
    // Taking 100 bytes off the end leaves the block's header in place and its payload too short.
    std::filesystem::resize_file(path, std::filesystem::file_size(path) - 100);
    VDataSet copy;
    // The capture has to exist before the copy starts, as the skipped block is reported in the log
    // and not by an exception.
    const VLogCapture log;
    ASSERT_NO_THROW(VDataSet::CopyParametersToNewFile(copy, platform::ToWide(path), Range, nullptr));
    EXPECT_TRUE(log.Has(LogLevelError, L"Не удалось подготовить блок данных: Не удалось загрузить блок данных"));
    const std::filesystem::path target = folder.Path() / "blocks.c4f";
    ASSERT_TRUE(copy.CreateFile(platform::ToWide(target)));
    ASSERT_TRUE(copy.Save(L"")) << copy.GetLastError();
    VDataSet stored;
    ASSERT_TRUE(stored.Open(platform::ToWide(target), VFileOpenMode::Read)) << stored.GetLastError();
    EXPECT_TRUE(stored.Load(PRM_WIDTH)) << stored.GetLastError();
    // The block that was cut is absent from the new file, while the load before this one shows
    // that the others arrived.
    EXPECT_FALSE(stored.Load(PRM_CURV));
}

TEST_F(DataSetCopy, MeasurementFileHoldsOneFrameAPoint)
{
    VDataSet copy;
    VDataSet::CopyParameters(copy, source, Range, nullptr);
    const std::uint64_t a = ride.GetFrame(1200);
    const std::uint64_t count = copy.GetAbsCoord().GetCount();
    const std::filesystem::path inm = folder.Path() / "copy.inm";
    ASSERT_TRUE(copy.WriteInmFile(platform::ToWide(inm), nullptr));
    const std::vector<std::uint8_t> bytes = ReadBytes(inm);
    // The file is nothing but frames of a fixed size, with no header, so frame i starts at i *
    // InmFrame::Size. The size is asserted because the reads below go through bare pointers into
    // these bytes.
    ASSERT_EQ(bytes.size(), count * InmFrame::Size);

    const auto frameAt = [&bytes](std::uint64_t i) { return bytes.data() + i * InmFrame::Size; };
    // 101 km 200 m: the coordinate of the frames is the way coordinate in metres.
    EXPECT_NEAR(le::F64(frameAt(0) + InmFrame::AbsCoord), 101200.0, 1e-6);
    // Four frames of 0.25 m make one metre.
    EXPECT_NEAR(le::F64(frameAt(4) + InmFrame::AbsCoord), 101201.0, 1e-6);
    // The step is the distance from the frame before; the first frame has none before it and gets
    // 0.
    EXPECT_FLOAT_EQ(le::F32(frameAt(0) + InmFrame::WayStep), 0.0f);
    EXPECT_FLOAT_EQ(le::F32(frameAt(4) + InmFrame::WayStep), 0.25f);
    EXPECT_NEAR(le::F64(frameAt(4) + InmFrame::WayPassed), 1.0, 1e-9);
    EXPECT_EQ(InmFrame::GetVersion(frameAt(0)), 7u);
    // The ride time is that of the source ride, so the copy has to have taken the date over.
    EXPECT_EQ(InmFrame::GetRideTime(frameAt(0)), static_cast<std::uint32_t>(source.GetRideDate().ToTimeT()));
    for (std::uint64_t i : {std::uint64_t{0}, count / 2})
    {
        EXPECT_NEAR(le::F32(frameAt(i) + InmFrame::Width), ride.Value(PRM_WIDTH, a + i), 1e-3);
        EXPECT_NEAR(le::F32(frameAt(i) + InmFrame::Level), ride.Value(PRM_LEVEL, a + i), 1e-3);
        EXPECT_EQ(le::U32(frameAt(i) + InmFrame::Dpp), static_cast<std::uint32_t>(ride.Value(PRM_DPP, a + i)));
        // Channels the ride does not have: the standard gauge, no rail length, no creep.
        EXPECT_FLOAT_EQ(le::F32(frameAt(i) + InmFrame::WidthFront), 1520.0f);
        EXPECT_FLOAT_EQ(le::F32(frameAt(i) + InmFrame::RailLenLeft), -1.0f);
        EXPECT_FLOAT_EQ(le::F32(frameAt(i) + InmFrame::UgonLeft), -1.0f);
    }
    // The level fault at 2000 m sets its bit of the corrupt word.
    EXPECT_EQ(InmFrame::GetCorruptWord(frameAt(ride.GetFrame(2005) - a)) & 0x4u, 0x4u);
    // The mask leaves one bit of the word, so faults of other channels cannot disturb the
    // comparison.
    EXPECT_EQ(InmFrame::GetCorruptWord(frameAt(ride.GetFrame(1990) - a)) & 0x4u, 0u);
    // A joint frame holds its gap, the frame after it none.
    for (std::uint64_t joint : ride.GetJointFrames(-1))
    {
        // The frame after the joint is read too, so a joint on the last frame would lead past the
        // end of the bytes. The joint at 1200 m, on the first frame, is passed over, which makes
        // the one at 1225 m, frame 100, the first to be checked.
        if (joint < a + 1 || joint >= a + count - 1)
            continue;
        EXPECT_FLOAT_EQ(le::F32(frameAt(joint - a) + InmFrame::ZazorLeft), ride.GetGap(-1, joint));
        EXPECT_FLOAT_EQ(le::F32(frameAt(joint - a + 1) + InmFrame::ZazorLeft), -1.0f);
        break;
    }
}

TEST_F(DataSetCopy, MeasurementFileOfABackwardRideStartsWithTheLastFrame)
{
    VDataSet copy;
    VDataSet::CopyParameters(copy, source, Range, nullptr);
    // The frames in memory stay as they are; the direction only changes the order and the signs
    // with which they are written.
    copy.SetMoveDirection(0);
    const std::uint64_t count = copy.GetAbsCoord().GetCount();
    const std::filesystem::path inm = folder.Path() / "back.inm";
    ASSERT_TRUE(copy.WriteInmFile(platform::ToWide(inm), nullptr));
    const std::vector<std::uint8_t> bytes = ReadBytes(inm);
    ASSERT_EQ(bytes.size(), count * InmFrame::Size);
    const std::uint8_t* first = bytes.data();
    const std::uint8_t* second = bytes.data() + InmFrame::Size;
    // The last frame of the stretch, kilometre 102 metre 500, comes first in the file.
    EXPECT_NEAR(le::F64(first + InmFrame::AbsCoord), 102500.0, 1e-6);
    EXPECT_FLOAT_EQ(le::F32(first + InmFrame::WayStep), 0.0f);
    // Coordinates fall from frame to frame, so the step is negative, while the way passed, checked
    // below, still grows from 0.
    EXPECT_FLOAT_EQ(le::F32(second + InmFrame::WayStep), -0.25f);
    EXPECT_DOUBLE_EQ(le::F64(first + InmFrame::WayPassed), 0.0);
    EXPECT_NEAR(le::F64(second + InmFrame::WayPassed), 0.25, 1e-9);
}

TEST_F(DataSetCopy, FrameListsGiveMinusOneWhereTheyHaveNoRecord)
{
    VDataSet copy;
    VDataSet::CopyParameters(copy, source, Range, nullptr);
    // The two records lie on neighbouring frames, 10 and 11, so each frame has a value in one list
    // and none in the other.
    copy.GetZazorList(PRM_RAIL_LEN_LEFT).Add(VZazor(10, 25.0f, 0));
    copy.GetZazorList(PRM_MAG_ZAZOR_RIGHT).Add(VZazor(11, 7.5f, 0));
    copy.MarkChanged(PRM_RAIL_LEN_LEFT);
    copy.MarkChanged(PRM_MAG_ZAZOR_RIGHT);
    std::array<std::uint8_t, InmFrame::Size> frame{};
    copy.MakeInmFrame(frame.data(), 11, 0, 0, 0.0, 0.25);
    // The rail length recorded one frame earlier is not carried over: a frame without a record of
    // its own gets -1.
    EXPECT_FLOAT_EQ(le::F32(frame.data() + InmFrame::RailLenLeft), -1.0f);
    EXPECT_FLOAT_EQ(le::F32(frame.data() + InmFrame::MzRight), 7.5f);
    // The same buffer is filled again, so the 7.5 left by frame 11 has to be overwritten with -1.
    // Going back from 11 to 10 also shows that the lookup does not depend on rising frames.
    copy.MakeInmFrame(frame.data(), 10, 0, 0, 0.0, 0.25);
    EXPECT_FLOAT_EQ(le::F32(frame.data() + InmFrame::RailLenLeft), 25.0f);
    EXPECT_FLOAT_EQ(le::F32(frame.data() + InmFrame::MzRight), -1.0f);
}

TEST_F(DataSetCopy, MeasurementFileThatCannotBeOpenedIsFalse)
{
    // The writer does not create missing parent folders; it reports the failure by its result and
    // does not throw.
    EXPECT_FALSE(source.WriteInmFile(platform::ToWide(folder.Path() / "missing" / "x.inm"), nullptr));
}

// A measurement file written where the world refuses it (a full disk, a folder mounted read-only, one that does not
// exist) is false with the file named in the reason, and the file that was there stays byte for byte; in a folder of
// Cyrillic and spaces it replaces the old file whole.
TEST_F(DataSetCopy, AMeasurementFileNotWrittenLeavesTheOldOneAndSaysWhy)
{
    const std::string old = "an earlier measurement file";
    const std::filesystem::path named = folder.Path() / "Проезд 1" / "копия 1.inm";
    std::filesystem::create_directories(named.parent_path());
    std::ofstream(named, std::ios::binary) << old;
    ASSERT_TRUE(source.WriteInmFile(platform::ToWide(named), nullptr)) << WStringToUtf8(source.GetLastError());
    // A whole number of frames shows that no tail of the old text is left behind the new content.
    EXPECT_EQ(ReadFileBytes(named).size() % InmFrame::Size, 0u);
    EXPECT_NE(ReadFileBytes(named), old);

    SmallFileSystem disk(1 << 20);
    // The checks above need no mounted disk and have run by now; only the failing disks are
    // skipped.
    if (!disk.Mounted())
        GTEST_SKIP() << disk.SkipReason();
    const std::filesystem::path onDisk = disk.Path() / "Проезд 2.inm";
    std::ofstream(onDisk, std::ios::binary) << old;
    struct Case
    {
        const char* name;
        // Run just before the write of its case. The cases share one disk, so their order matters
        // and each later one first undoes the fault before it.
        std::function<void()> fault;
        int error;
    };
    const std::vector<Case> cases{
        {"a full disk", [&] { disk.Fill(); }, ENOSPC},
        {"a disk with room for part of the file",
         [&]
         {
             disk.Unfill();
             disk.Fill();
             // Leaves 64 KiB, so the write can begin and fails only on the way, when part of the
             // new file is already on the disk.
             disk.Leave(64 << 10);
         },
         ENOSPC},
        {"a folder mounted read-only",
         [&]
         {
             // The space is freed first, so that the read-only mount is the only cause left. This
             // case comes last because nothing makes the disk writable again.
             disk.Unfill();
             // A failed ASSERT returns from this lambda only; the loop below would still go on
             // with the case.
             ASSERT_TRUE(disk.MakeReadOnly());
         },
         EROFS},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        c.fault();
        const VLogCapture log;
        EXPECT_FALSE(source.WriteInmFile(platform::ToWide(onDisk), nullptr));
        const std::string reason = WStringToUtf8(source.GetLastError());
        EXPECT_NE(reason.find("Проезд 2.inm"), std::string::npos) << reason;
        // The reason has to carry the system's own text for the expected error, so a failure from
        // some other cause does not pass.
        EXPECT_NE(reason.find(std::strerror(c.error)), std::string::npos) << reason;
        EXPECT_EQ(ReadFileBytes(onDisk), old);
        // Counts what is left on the disk, to show that no partly written file stays behind: the
        // old file and the filler on a full disk, and the old file alone once the filler has been
        // removed for the read-only case.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(disk.Path()), {}), c.error == EROFS ? 1 : 2);
    }
}

// A measurement file written by a user at a link that leads to another user's file, in a folder the user may not
// write: refused with its reason, the other user's file byte for byte as it was and the link as it was.
TEST_F(DataSetCopy, AMeasurementFileAtALinkToAnotherUsersFileIsRefused)
{
    if (LacksRoot())
        GTEST_SKIP() << "only root can become another user";
    namespace fs = std::filesystem;
    const std::string old = "another user's measurement file";
    const fs::path theirs = folder.Path() / "чужая папка" / "чужой файл.inm";
    const fs::path mine = folder.Path() / "моя папка";
    const fs::path link = mine / "копия.inm";
    fs::create_directories(theirs.parent_path());
    fs::create_directories(mine);
    std::ofstream(theirs, std::ios::binary) << old;
    // The other user may pass through this folder but not list or change it; without the search
    // right it would not reach the link at all, and the refusal would prove nothing about the
    // link.
    fs::permissions(folder.Path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    // The link's folder is open to all, so the refusal cannot come from a lack of rights there.
    fs::permissions(mine, fs::perms::all);
    fs::create_symlink(theirs, link);
    // Loaded before the fork, so the child has the coordinates in memory and does not have to load
    // them under the other user.
    ASSERT_TRUE(source.Load(PRM_ABS_COORD));
    // Root rights once given up cannot be regained, so the write runs in a child process and the
    // parent stays root for the checks and the clean-up.
    const pid_t child = fork();
    if (child == 0)
    {
        constexpr uid_t Nobody = 65534;
        // The group goes first: after setuid the process would no longer have the right to change
        // it. Exit code 2 sets a failed switch of user apart from a failed check.
        if (::setgid(Nobody) != 0 || ::setuid(Nobody) != 0)
            _exit(2);
        const VLogCapture log;
        // _exit skips the destructors and the rest of the test run; otherwise the child would tear
        // down the folder and the fixture that the parent still uses. The code is 0 only when the
        // write is refused and a reason is given.
        _exit(!source.WriteInmFile(platform::ToWide(link), nullptr) && !source.GetLastError().empty() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // WEXITSTATUS has a meaning only for a child that exited by itself, so a child ended by a
    // signal is ruled out first.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(ReadFileBytes(theirs), old);
    // is_symlink looks at the link itself and not at its target, so a link replaced by an ordinary
    // file would be noticed.
    EXPECT_TRUE(fs::is_symlink(link));
    // One entry in each folder: neither holds a leftover of the refused write.
    EXPECT_EQ(std::distance(fs::directory_iterator(mine), {}), 1);
    EXPECT_EQ(std::distance(fs::directory_iterator(theirs.parent_path()), {}), 1);
}

TEST_F(DataSetCopy, CoordinateRecountShiftsAndStretches)
{
    ASSERT_TRUE(source.Load(PRM_ABS_COORD));
    // A reference to the data set's own coordinates: reads after the correction show the new
    // values, which is why the first and last are saved as numbers beforehand.
    const VAbsCoordData& coords = source.GetAbsCoord();
    const std::uint64_t n = coords.GetCount();
    const double first = coords.GetItem(0);
    const double last = coords.GetLast();
    // The first argument moves every frame by 10 m, the second stretches the way by 2 m a
    // kilometre, counted from the first frame, which therefore gets the shift alone. Over a span
    // of 10 km the last frame moves by 10 + 20 = 30 m.
    source.ApplyCoordinateCorrection(10.0, 2.0);
    EXPECT_DOUBLE_EQ(coords.GetItem(0), first + 10.0);
    // 2 m a kilometre over the span of the ride.
    EXPECT_NEAR(coords.GetLast(), last + 10.0 + (last - first) * 0.002, 1e-6);
    // The correction changes the values in place and neither adds nor drops frames, so the other
    // channels still match by index.
    EXPECT_EQ(coords.GetCount(), n);
    EXPECT_TRUE(source.IsChanged(PRM_ABS_COORD));
}
} // namespace
