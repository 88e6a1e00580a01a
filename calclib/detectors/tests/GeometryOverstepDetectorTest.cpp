// The geometry aggregator and its detector table.

#include <gtest/gtest.h>

#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "calclib/detectors/VDetectorNode.h"
#include "calclib/detectors/VGeometryOverstepDetector.h"
#include "calclib/detectors/tests/FrameChainSupport.h"
#include "calclib/overstep/tests/OverstepTestSupport.h"

using testkit::VSyntheticRide;
using D = VGeometryDetector;

namespace
{
// Puts the detect options back to their starting state around each test. The options are shared
// state that outlives a test, and both the table and the aggregator are built from them, so a test
// sets its options first and builds afterwards; a value left behind would change the rows of the
// next test.
class GeometryDetector : public testing::Test
{
protected:
    void SetUp() override { ResetChainOptions(); }
    void TearDown() override { ResetChainOptions(); }
};

// Keeps the row order and the duplicates, so one comparison checks both the choice and the
// sequence. Rows that differ only in side look equal here and need checks of their own.
std::vector<D> Detectors(const std::vector<VGeometryDetectorRow>& rows)
{
    std::vector<D> out;
    for (const auto& row : rows)
        out.push_back(row.detector);
    return out;
}

// The gates stay off until the fixture resets them, so calls within one test add up.
void SwitchOff(std::initializer_list<const wchar_t*> gates)
{
    for (const wchar_t* gate : gates)
        SetDetectOption(gate, L"Нет");
}

TEST_F(GeometryDetector, WithEveryChannelOffOnlyTheSixFallbacksRemain)
{
    SwitchOff({L"USE_WIDTH", L"USE_PIT_LEFT", L"USE_PIT_RIGHT", L"USE_LEVEL", L"USE_RICH_LEFT", L"USE_RICH_RIGHT"});
    SetDetectOption(L"SHOW_PK_CORRUPT", L"Нет");
    const auto table = MakeGeometryDetectorTable();
    std::vector<std::int32_t> kinds;
    for (const auto& row : table.channelState)
    {
        EXPECT_EQ(row.detector, D::Fallback);
        kinds.push_back(row.kindCode);
    }
    // Each code is the one expected with the channels on plus 39, in the same places: 23 gives 62,
    // and 28 gives 67 in fourth place. The order is therefore not ascending.
    EXPECT_EQ(kinds, (std::vector<std::int32_t>{62, 63, 64, 67, 65, 66}));
    EXPECT_TRUE(table.detectors.empty());
    EXPECT_TRUE(table.groups.empty());
}

TEST_F(GeometryDetector, TheInstructionChoosesTheDetectorsAndTheirOrder)
{
    SetDetectOption(L"SHOW_PK_CORRUPT", L"Да");
    auto table = MakeGeometryDetectorTable();
    std::vector<std::int32_t> kinds;
    for (const auto& row : table.channelState)
        kinds.push_back(row.kindCode);
    EXPECT_EQ(kinds, (std::vector<std::int32_t>{23, 24, 25, 28, 26, 27}));
    EXPECT_EQ(table.channelState[1].threshold, 25);
    // The order is part of the check. The two pit rows are told apart only by their side, left
    // (-1) before right (1).
    EXPECT_EQ(Detectors(table.detectors),
              (std::vector<D>{D::Widen436, D::Narrow436, D::OtvodWidth436, D::Pit, D::Pit, D::Distortion, D::Level436,
                              D::Rich, D::Rich, D::SummaryCurve, D::Level75}));
    EXPECT_EQ(table.detectors[3].side, -1);
    EXPECT_EQ(table.detectors[4].side, 1);
    EXPECT_EQ(Detectors(table.groups),
              (std::vector<D>{D::PitGroup436, D::PitGroup436, D::RichGroup, D::RichGroup, D::DistortionGroup436,
                              D::RichAndPit, D::RichAndDistortion, D::RichOrDistortionGroup}));
    EXPECT_EQ(table.groups.back().window, 200);
    EXPECT_EQ(table.groups.back().leastCount, 3u);

    // Only the instruction and the straight-level option change; the other options still hold. One
    // LevelAnalyser row now stands where the separate distortion and level rows stood, and the
    // table has to be made again to show it.
    SetDetectOption(L"INSTRUCTION", L"ЦП-617");
    SetDetectOption(L"DETECT_LEVEL_ON_STRAIGHT", L"Да");
    table = MakeGeometryDetectorTable();
    EXPECT_EQ(Detectors(table.detectors),
              (std::vector<D>{D::Widen, D::Narrow, D::OtvodWidth, D::Pit, D::Pit, D::LevelAnalyser, D::Rich, D::Rich,
                              D::AnpOld, D::LevelOnStraight}));
    EXPECT_EQ(Detectors(table.groups),
              (std::vector<D>{D::PitGroupEarlier, D::EightPitGroup, D::RichGroup, D::RichGroup,
                              D::DistortionGroupEarlier, D::RichAndPit, D::RichAndDistortion}));

    // Only the right pit and the right rich: the rich groups of both sides and the rich-and-pit combination.
    SwitchOff({L"USE_WIDTH", L"USE_PIT_LEFT", L"USE_LEVEL", L"USE_RICH_LEFT"});
    // The earlier instruction is still set. One pit side is not enough for either pit group, while
    // one rich side keeps both rich group rows.
    table = MakeGeometryDetectorTable();
    EXPECT_EQ(Detectors(table.groups), (std::vector<D>{D::RichGroup, D::RichGroup, D::RichAndPit}));

    // Stronger than switching off every channel: that leaves six fallback rows, this leaves no
    // channel state rows either.
    SetDetectOption(L"DISABLE_ALL_DETECTORS", L"Да");
    table = MakeGeometryDetectorTable();
    EXPECT_TRUE(table.channelState.empty() && table.detectors.empty() && table.groups.empty());
}

constexpr std::uint32_t FLUSH_MARK = 700;
// Must differ from the kinds of the section markers, which count up from 1, because VEcho knows
// its own output by this value.
constexpr std::uint32_t ECHO_MARK = 701;

// Both ends lie at the same place, so the mark's coordinate is that place.
VBasicOverstepPtr Mark(std::uint32_t kind, double at)
{
    auto overstep = MakeTestOverstep(at, at, 0, 1);
    overstep->kind = kind;
    return overstep;
}

// Emits one mark at the last frame it saw whenever it is flushed with frames seen since.
class VSectionMarker : public VQueuedDataProcessor<VKespParameterPtr, VBasicOverstepPtr>
{
public:
    explicit VSectionMarker(std::uint32_t kind) : kind(kind) {}
    // Keeps only the newest frame; nothing leaves before a flush, so a mark shows where a section
    // was closed.
    void Put(const VKespParameterPtr& frame) override { last = frame->absCoord, open = true; }
    void Flush() override
    {
        // A flush with no frame since the last one emits nothing, so the number of marks equals
        // the number of sections that held frames.
        if (open)
            Emit(Mark(kind, last));
        open = false;
    }

private:
    std::uint32_t kind;
    double last = 0;
    bool open = false;
};

class VEcho : public VQueuedDataProcessor<VBasicOverstepPtr, VBasicOverstepPtr>
{
public:
    void Put(const VBasicOverstepPtr& o) override
    {
        // Echoes are not answered, so an echo that reaches another echoing node cannot multiply
        // and spoil the count.
        if (o->GetKind() != ECHO_MARK)
            Emit(Mark(ECHO_MARK, o->GetCoord()));
    }
};

// Frame detectors mark their sections with their row index; overstep detectors echo.
struct VMarkerFactory : VGeometryDetectorFactory
{
    std::vector<VGeometryDetectorRow> frameRows;
    std::size_t overstepRows = 0;
    bool failOnRich = false;
    std::shared_ptr<VFrameDetectorNode> MakeFrameDetector(const VGeometryDetectorRow& row,
                                                          VDataParallel<VBasicOverstepPtr, VBasicOverstepPtr>&) override
    {
        // Refuses before recording, so frameRows holds only rows that got a detector.
        if (failOnRich && row.detector == D::Rich)
            return nullptr;
        frameRows.push_back(row);
        // The row is already stored, so the size is its index counted from 1: the first row marks
        // with kind 1, the eighth with kind 8.
        return std::make_shared<VSectionMarker>(static_cast<std::uint32_t>(frameRows.size()));
    }
    std::shared_ptr<VOverstepDetectorNode> MakeOverstepDetector(const VGeometryDetectorRow&) override
    {
        ++overstepRows;
        return std::make_shared<VEcho>();
    }
};

// Pumps after each frame, so the result keeps the order in which the aggregator releases its
// oversteps, and finishes at the end to bring out the last open section.
std::vector<VBasicOverstepPtr> RunAggregator(VGeometryOverstepDetector& detector,
                                             const std::vector<VKespParameterPtr>& frames)
{
    std::vector<VBasicOverstepPtr> out;
    auto sink = MakeDataSink<VBasicOverstepPtr>([&](const VBasicOverstepPtr& o) { out.push_back(o); });
    for (const auto& f : frames)
    {
        detector.Put(f);
        PumpTo(detector, sink);
    }
    FinishAndPump(detector, sink);
    return out;
}

TEST_F(GeometryDetector, SectionsCloseAtKilometreChangesAndLeaveInTheOrderOfTravel)
{
    SwitchOff({L"USE_WIDTH", L"USE_PIT_LEFT", L"USE_PIT_RIGHT", L"USE_RICH_LEFT", L"USE_RICH_RIGHT"});
    VSyntheticRide ride;
    ride.ClearPassport();
    ride.SetKilometres(100, {1000, 1000, 1000});
    for (bool falling : {false, true})
    {
        SCOPED_TRACE(falling);
        auto frames = ReadFrames(ride, {PRM_SPEED});
        // The frame at 3000 m lies past the passport.
        frames.pop_back();
        if (falling)
            std::reverse(frames.begin(), frames.end());
        VMarkerFactory factory;
        VLogCapture log;
        // The constructor asks the factory for all its detectors, so the counts can be checked
        // before any frame is put.
        VGeometryOverstepDetector detector(factory);
        // Five fallbacks, the distortion, the level and the level 75 detectors; the distortion group, the
        // rich-or-distortion group.
        EXPECT_EQ(factory.frameRows.size(), 8u);
        EXPECT_EQ(factory.overstepRows, 2u);
        const auto out = RunAggregator(detector, frames);

        // Every frame detector closes each kilometre once; only the channel detectors' marks are echoed.
        std::map<std::uint32_t, std::vector<double>> marks;
        for (const auto& o : out)
            marks[o->GetKind()].push_back(o->GetCoord());
        // An overstep's coordinate is in whole metres: the last frames before 1000 and 2000 m give those.
        const std::vector<double> sections =
            falling ? std::vector<double>{2000, 1000, 0} : std::vector<double>{1000, 2000, 3000};
        // A kilometre holds its starting coordinate but not its end. Falling, the last frame of
        // the top one is therefore exactly 2000; rising, the first ends just below 1000 and rounds
        // to it.
        for (std::uint32_t k = 1; k <= 8; ++k)
            EXPECT_EQ(marks[k], sections) << k;
        // Six fallback rows (the level is on), three channel rows each echoed by both group rows.
        EXPECT_EQ(marks[ECHO_MARK].size(), 3u * 3u * 2u);
        // Equal neighbours are allowed, since several detectors mark the same section end.
        for (std::size_t i = 1; i < out.size(); ++i)
            EXPECT_TRUE(falling ? out[i - 1]->GetCoord() >= out[i]->GetCoord()
                                : out[i - 1]->GetCoord() <= out[i]->GetCoord());
        // The direction follows the order of the coordinates, while the orientation stays 1 in
        // both passes because the speeds keep their sign.
        EXPECT_EQ(VSituation::Instance().GetCoordDirection(), falling ? -1 : 1);
        EXPECT_EQ(VSituation::Instance().GetCarOrientation(), 1);
        EXPECT_TRUE(log.Has(LogLevelDebug, falling
                                               ? L"Ориентация вагона: вперед // Направление движения: на убывание"
                                               : L"Ориентация вагона: вперед // Направление движения: на нарастание"));
    }
}

TEST_F(GeometryDetector, DisabledDetectorsEmitNothingButTheDirectionIsSettled)
{
    SetDetectOption(L"DISABLE_ALL_DETECTORS", L"Да");
    VSyntheticRide ride;
    ride.ClearPassport();
    ride.SetKilometres(100, {1000});
    auto frames = ReadFrames(ride, {PRM_SPEED});
    // Negative speed over rising coordinates: the car runs backwards while the direction of travel
    // still counts as rising.
    for (auto& f : frames)
        f->speed = -f->speed;
    // The first frames stand still.
    frames.insert(frames.begin(), {MakeFrame(0), MakeFrame(0)});
    VMarkerFactory factory;
    VLogCapture log;
    VGeometryOverstepDetector detector(factory);
    EXPECT_TRUE(factory.frameRows.empty());
    detector.Put(frames[0]);
    detector.Put(frames[1]);
    // Standing frames do not settle the direction, and until it is settled there is no output
    // node. The run below puts these two frames again, followed by the moving ones.
    EXPECT_FALSE(detector.HasOutputNode());
    EXPECT_TRUE(RunAggregator(detector, frames).empty());
    EXPECT_TRUE(detector.HasOutputNode());
    EXPECT_EQ(VSituation::Instance().GetCarOrientation(), -1);
    EXPECT_TRUE(log.Has(LogLevelDebug, L"Ориентация вагона: назад // Направление движения: на нарастание"));
}

TEST_F(GeometryDetector, ARowWithoutADetectorStopsTheConstruction)
{
    VMarkerFactory factory;
    // The default options give rich rows, so the factory returns null for one of them; the
    // constructor must throw rather than go on without that detector.
    factory.failOnRich = true;
    EXPECT_ANY_THROW(VGeometryOverstepDetector detector(factory));
}

TEST_F(GeometryDetector, TheModelMakesTheGroupAndCombinationNodesOfItsRows)
{
    const VFixedSituation situation;
    const auto table = MakeGeometryDetectorTable();
    for (const auto& row : table.groups)
        EXPECT_NE(MakeModelOverstepDetector(row, situation), nullptr);
    // Made by hand, because the table of the default instruction has no such row. The model
    // answers it with null and does not throw.
    VGeometryDetectorRow earlier{D::PitGroupEarlier};
    EXPECT_EQ(MakeModelOverstepDetector(earlier, situation), nullptr);
}
} // namespace
