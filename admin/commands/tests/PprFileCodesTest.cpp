// The PPR file and frame codes copied from another recording of a run into a ride file, frames matched by the
// odometer counter; the refusals that leave the receiver as it was.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "admin/commands/PprFileCodes.h"
#include "baselib/folders/tests/FileBytes.h"
#include "baselib/folders/tests/TempFolder.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"

namespace fs = std::filesystem;

namespace
{
using VCounter = std::function<std::uint32_t(std::uint64_t frame, std::uint32_t dpp)>;

// Builds a source and a receiver ride that differ in a controlled way in frame count, counter and
// codes. Each test writes the files it needs through Write and then runs the copy on their paths.
class PprCodesOfAnotherRide : public testing::Test
{
protected:
    // A ride of frames 1 m apart; the counter as the function makes it of the written one; the codes given when
    // the function makes them.
    void Write(const fs::path& path, std::uint64_t frames, const VCounter& counter,
               const std::function<std::pair<std::uint32_t, std::uint32_t>(std::uint64_t)>& codes, bool pprDpp = true)
    {
        testkit::VSyntheticRide trip;
        trip.SetStep(1);
        // With a step of 1 m the last frame lies at frames - 1 metres: 100 frames stand at 0 to 99
        // m. The frame count is checked below, because the loops index by it.
        trip.SetKilometres(100, {static_cast<double>(frames - 1)});
        trip.Write(path);
        VDataSet ride;
        // A fatal assertion in here ends just this helper; the calling test goes on with whatever
        // file is there.
        ASSERT_TRUE(ride.Open(platform::ToWide(path), VFileOpenMode::ReadWrite));
        // The written counters must be loaded before the loop, which hands each old value to the
        // function to make the new one.
        ASSERT_TRUE(ride.Load(PRM_DPP));
        ASSERT_EQ(ride.GetFrameCount(), frames);
        VUlongParameter& dpp = ride.GetUlongParameter(PRM_DPP);
        for (std::uint64_t i = 0; i < frames; ++i)
            dpp.GetItem(i) = counter(i, dpp.GetItem(i));
        ride.MarkChanged(PRM_DPP);
        // Without this block the ride has no PRM_PPR_DPP, which is one of the refusals tested
        // below.
        if (pprDpp)
        {
            ride.GetUlongParameter(PRM_PPR_DPP).Create(frames, 0, 0);
            ride.MarkChanged(PRM_PPR_DPP);
        }
        // An empty function, passed as nullptr, leaves both code parameters out of the ride.
        if (codes)
        {
            VUlongParameter& files = ride.GetUlongParameter(PRM_PPR_FILE_CODE);
            VUlongParameter& kadr = ride.GetUlongParameter(PRM_PPR_KADR_CODE);
            files.Create(frames, 0, 0);
            kadr.Create(frames, 0, 0);
            // GetItem gives references, so tie stores the pair's two halves straight into the two
            // parameters.
            for (std::uint64_t i = 0; i < frames; ++i)
                std::tie(files.GetItem(i), kadr.GetItem(i)) = codes(i);
            ride.MarkChanged(PRM_PPR_FILE_CODE);
            ride.MarkChanged(PRM_PPR_KADR_CODE);
        }
        ASSERT_TRUE(ride.Save(platform::ToWide(path))) << WStringToUtf8(ride.GetLastError());
    }

    // Gives each frame a pair of its own, so a match with a wrong frame shows: frame 75 gets file
    // 700 + 2 = 702 and frame code 15, frame 76 gets 702 and 16.
    static std::pair<std::uint32_t, std::uint32_t> SourceCodes(std::uint64_t i)
    {
        return {static_cast<std::uint32_t>(700 + i / 30), static_cast<std::uint32_t>(i % 30)};
    }

    // Must stay declared before the two paths, whose initializers use it.
    TempFolder folder;
    fs::path source = folder.Path() / "source.c4f";
    fs::path receiver = folder.Path() / "receiver.c4f";
    VLogCapture log;
};

const VCounter AsWritten = [](std::uint64_t, std::uint32_t dpp) { return dpp; };
} // namespace

TEST_F(PprCodesOfAnotherRide, FramesTakeTheCodesOfTheSourceFrameAtOrBeyondTheirCounter)
{
    Write(source, 100, AsWritten, SourceCodes);
    std::uint32_t lastSource = 0;
    {
        // The ride lives in its own scope, so it is gone before the source is used by the load.
        VDataSet ride;
        ASSERT_TRUE(ride.Open(platform::ToWide(source), VFileOpenMode::Read));
        ASSERT_TRUE(ride.Load(PRM_DPP));
        lastSource = ride.GetUlongParameter(PRM_DPP).GetLast();
    }
    // 120 frames: the first 50 with the source's counters, the next 50 one pulse below them (no twin: the next
    // source frame), the last 20 beyond the source's counters (they keep their codes 5 and 6).
    Write(
        receiver, 120,
        [&](std::uint64_t i, std::uint32_t dpp) { return i < 50    ? dpp
                                                         : i < 100 ? dpp - 1
                                                                   : lastSource + 100 + i; },
        [](std::uint64_t) {
            return std::pair<std::uint32_t, std::uint32_t>{5, 6};
        });

    const std::optional<VPprCodeLoad> first =
        LoadPprFileCodes(platform::ToWide(source), platform::ToWide(receiver), nullptr);
    ASSERT_TRUE(first);
    // 50 frames with an equal counter and 50 that take the next source frame. One pulse below the
    // counter of source frame 75 the first counter at or beyond is still that of frame 75, so the
    // index carries over unchanged.
    EXPECT_EQ(first->loads, 100u);
    // The matches are not frames with equal counters, of which there are 50 here. They count
    // frames whose codes already agreed with the source, as the second load below shows.
    EXPECT_EQ(first->matches, 0u);
    EXPECT_EQ(first->text, L"Загрузка кодов файлов ППР. Источник: 100  Приемник: 120 Совпадений: 0 Загружено: 100 ");
    // A different number of frames is worth a warning but does not stop the load.
    EXPECT_TRUE(log.Has(LogLevelWarn, L"Не совпадает количество кадров в источнике и приемнике."));
    EXPECT_TRUE(log.Has(LogLevelInfo, first->text));

    VDataSet ride;
    ASSERT_TRUE(ride.Open(platform::ToWide(receiver), VFileOpenMode::Read));
    ASSERT_TRUE(ride.Load(PRM_PPR_FILE_CODE) && ride.Load(PRM_PPR_KADR_CODE) && ride.Load(PRM_HISTORY));
    const VUlongParameter& files = ride.GetUlongParameter(PRM_PPR_FILE_CODE);
    const VUlongParameter& frames = ride.GetUlongParameter(PRM_PPR_KADR_CODE);
    // The indexes stand at the borders of the three groups: 0 and 49 with equal counters, 50 to 99
    // one pulse below, 100 and 119 beyond the source's last counter.
    for (std::uint64_t i : {0, 49, 50, 75, 99, 100, 119})
    {
        SCOPED_TRACE(i);
        const auto expected = i < 100 ? SourceCodes(i) : std::pair<std::uint32_t, std::uint32_t>{5, 6};
        EXPECT_EQ(files.GetItem(i), expected.first);
        EXPECT_EQ(frames.GetItem(i), expected.second);
    }
    // The summary that went to the log is also the last entry of the receiver's history.
    EXPECT_EQ(ride.GetHistory().GetItem(ride.GetHistory().GetCount() - 1).text, first->text);
    // The receiver is closed here because the second load opens the same file again.
    ride.CloseFile();

    const std::optional<VPprCodeLoad> again =
        LoadPprFileCodes(platform::ToWide(source), platform::ToWide(receiver), nullptr);
    ASSERT_TRUE(again);
    // After the first load the 100 frames within the source's reach hold its codes, so a repeat
    // finds each of them equal and still counts it as loaded.
    EXPECT_EQ(again->matches, again->loads);
    EXPECT_EQ(again->loads, 100u);
}

TEST_F(PprCodesOfAnotherRide, ARefusalIsLoggedAsAnErrorAndLeavesTheReceiverAsItWas)
{
    struct Case
    {
        const char* name;
        // Runs when the loop reaches its case, not when the table is built, so each case changes
        // the files its predecessors left.
        std::function<void()> prepare;
        fs::path sourcePath;
        const wchar_t* error;
    };
    const std::vector<Case> cases = {
        {"the receiver itself", [] {}, receiver, L"Источник и приемник совпадают"},
        {"a source without its codes", [&] { Write(source, 50, AsWritten, nullptr); }, source,
         L"В источнике нет необходимых параметров"},
        {"a receiver without PPR_DPP",
         [&]
         {
             Write(source, 50, AsWritten, SourceCodes);
             Write(receiver, 50, AsWritten, nullptr, false);
         },
         source, L"В приемнике нет необходимых параметров"},
    };
    // This receiver has PRM_PPR_DPP but no codes; it serves the first two cases, and the third
    // writes its own.
    Write(receiver, 50, AsWritten, nullptr);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        c.prepare();
        // Taken after prepare, since the third case rewrites the receiver; an earlier copy would
        // differ without any fault of the load.
        const std::string before = ReadFileBytes(receiver);
        // Empties the log, so that the error found below belongs to this case.
        log.Reset();
        EXPECT_FALSE(LoadPprFileCodes(platform::ToWide(c.sourcePath), platform::ToWide(receiver), nullptr));
        EXPECT_TRUE(log.Has(LogLevelError, c.error));
        EXPECT_EQ(ReadFileBytes(receiver), before);
    }
}
