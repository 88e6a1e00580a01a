// The extra and service aggregators and their rows.

#include <gtest/gtest.h>

#include "calclib/detectors/VDetectorNode.h"
#include "calclib/detectors/VExtraOverstepDetector.h"
#include "calclib/detectors/tests/FrameChainSupport.h"
#include "calclib/overstep/tests/OverstepTestSupport.h"

using testkit::VSyntheticRide;
using E = VExtraDetector;

namespace
{
// Detection options outlast a single test, so they are reset on both sides: before, for a known
// start, and after, so that later tests do not inherit them.
class ExtraDetector : public testing::Test
{
protected:
    void SetUp() override { ResetChainOptions(); }
    void TearDown() override { ResetChainOptions(); }
};

// Drops the side of each row, so a left and right pair shows up in the expected lists as the same
// detector twice.
std::vector<E> Detectors(const std::vector<VExtraDetectorRow>& rows)
{
    std::vector<E> out;
    for (const auto& row : rows)
        out.push_back(row.detector);
    return out;
}

TEST_F(ExtraDetector, SwitchedOffChannelsGetFallbacksInTheirOrder)
{
    for (const wchar_t* gate : {L"USE_WEAR_LEFT", L"USE_WEAR_RIGHT", L"USE_ZAZOR_LEFT", L"USE_ZAZOR_RIGHT",
                                L"USE_MAG_ZAZOR_LEFT", L"USE_MAG_ZAZOR_RIGHT"})
        SetDetectOption(gate, L"Нет");
    const auto table = MakeExtraDetectorTable();
    std::vector<std::pair<std::int32_t, std::int32_t>> kinds;
    for (const auto& row : table.fallbacks)
        kinds.emplace_back(row.kindCode, row.side);
    // Six switched-off channels give six fallback rows with the side alternating between -1 and 1.
    // Comparing vectors makes the order part of the check.
    EXPECT_EQ(kinds, (std::vector<std::pair<std::int32_t, std::int32_t>>{
                         {68, -1}, {69, 1}, {70, -1}, {71, 1}, {72, -1}, {73, 1}}));
    // With both gap channels off, no gap detector may remain beside the fallbacks.
    for (const auto& row : table.detectors)
        EXPECT_NE(row.detector, E::Zazor);
}

TEST_F(ExtraDetector, ZeroGapsNeedTheGapTheMagneticGapAndTheOption)
{
    struct Case
    {
        const wchar_t* gap;
        const wchar_t* magnetic;
        const wchar_t* zero;
        bool built;
    };
    // Each case after the first turns off exactly one of the three options, which proves that none
    // of them can be left out.
    const std::vector<Case> cases = {
        {L"Да", L"Да", L"Да", true},
        {L"Нет", L"Да", L"Да", false},
        {L"Да", L"Нет", L"Да", false},
        {L"Да", L"Да", L"Нет", false},
    };
    for (const Case& c : cases)
    {
        ResetChainOptions();
        SetDetectOption(L"USE_ZAZOR_RIGHT", c.gap);
        SetDetectOption(L"USE_MAG_ZAZOR_RIGHT", c.magnetic);
        SetDetectOption(L"DETECT_ZERO_ZAZOR", c.zero);
        const auto rows = MakeExtraDetectorTable().detectors;
        // Only the row of side 1 is looked for, because only the right-hand options are set by the
        // cases.
        const bool built = std::find(rows.begin(), rows.end(), VExtraDetectorRow{E::ZeroZazor, 1}) != rows.end();
        EXPECT_EQ(built, c.built) << c.gap << c.magnetic << c.zero;
    }
}

TEST_F(ExtraDetector, TheInstructionChoosesWearProfileAndAccelerations)
{
    for (const wchar_t* gate : {L"USE_ZAZOR_LEFT", L"USE_ZAZOR_RIGHT", L"USE_CANTING_LEFT_PPR",
                                L"USE_CANTING_RIGHT_PPR", L"USE_NPK_LEFT_PPR", L"USE_NPK_RIGHT_PPR"})
        SetDetectOption(gate, L"Да");
    SetDetectOption(L"USE_GRADIENT", L"Да");
    SetDetectOption(L"APPLY_PLAN_PROFILE_OVERSTEPS", L"Да");
    SetDetectOption(L"DETECT_ZERO_ZAZOR", L"Нет");
    SetDetectOption(L"INSTRUCTION", L"ЦДИ-436/р");
    // Options that come in left and right pairs give two neighbouring rows, while profile and
    // acceleration give one each. No wear row appears under this instruction.
    EXPECT_EQ(
        Detectors(MakeExtraDetectorTable().detectors),
        (std::vector<E>{E::Zazor, E::Zazor, E::Canting, E::Canting, E::Npk, E::Npk, E::Profile, E::Acceleration}));
    SetDetectOption(L"INSTRUCTION", L"ЦП-617");
    // The options are unchanged, yet wear now has a row and profile and acceleration have none:
    // their options alone do not bring them in, the instruction decides as well.
    EXPECT_EQ(Detectors(MakeExtraDetectorTable().detectors),
              (std::vector<E>{E::Zazor, E::Zazor, E::Wear, E::Canting, E::Canting, E::Npk, E::Npk}));
    // This option overrides the others and empties both tables, even of the wheel diameter row
    // that the next test shows surviving without width and level.
    SetDetectOption(L"DISABLE_ALL_DETECTORS", L"Да");
    EXPECT_TRUE(MakeExtraDetectorTable().detectors.empty());
    EXPECT_TRUE(MakeServiceDetectorTable().empty());
}

TEST_F(ExtraDetector, TheServiceChecksAlwaysHoldTheWheelDiameter)
{
    EXPECT_EQ(Detectors(MakeServiceDetectorTable()),
              (std::vector<E>{E::WheelDiameter, E::WidthZero, E::Correlation, E::ControlSection}));
    // Switching width off removes two rows, the zero check and the correlation. The control
    // section stays until level is off too.
    SetDetectOption(L"USE_WIDTH", L"Нет");
    EXPECT_EQ(Detectors(MakeServiceDetectorTable()), (std::vector<E>{E::WheelDiameter, E::ControlSection}));
    SetDetectOption(L"USE_LEVEL", L"Нет");
    EXPECT_EQ(Detectors(MakeServiceDetectorTable()), (std::vector<E>{E::WheelDiameter}));
}

VBasicOverstepPtr Mark(std::uint32_t kind, double at)
{
    // A mark is an overstep of no extent; the tests read back only its kind and coordinate.
    auto overstep = MakeTestOverstep(at, at, 0, 1);
    overstep->kind = kind;
    return overstep;
}

// Marks every section it saw at Flush, and once more, at the ride's last frame, at the end of data only.
class VSectionAndEndMarker : public VQueuedDataProcessor<VKespParameterPtr, VBasicOverstepPtr>
{
public:
    explicit VSectionAndEndMarker(std::uint32_t kind) : kind(kind) {}
    void Put(const VKespParameterPtr& frame) override { last = frame->absCoord, open = true; }
    void Flush() override
    {
        // The flag lets a section be marked once: a second Flush with no frame in between emits
        // nothing.
        if (open)
            Emit(Mark(kind, last));
        open = false;
    }
    // Adding 100 keeps end-of-data marks apart from section marks: detector 4 marks sections as 4
    // and the end as 104.
    void Clear() override { Emit(Mark(kind + 100, last)); }

private:
    std::uint32_t kind;
    double last = 0;
    bool open = false;
};

// Stands in for the real detectors: it records the rows in the order they are requested and hands
// out markers. The row is stored before the size is read, so kinds are numbered from 1.
struct VMarkerFactory : VExtraDetectorFactory
{
    std::vector<VExtraDetectorRow> rows;
    std::shared_ptr<VFrameDetectorNode> MakeExtraDetector(const VExtraDetectorRow& row) override
    {
        rows.push_back(row);
        return std::make_shared<VSectionAndEndMarker>(static_cast<std::uint32_t>(rows.size()));
    }
};

// Collects the released marks by kind, each list in order of release. Output is pumped after every
// frame, as a running chain would do, and the final pump brings the marks made by Clear.
template <typename Aggregator>
std::map<std::uint32_t, std::vector<double>> RunMarks(Aggregator& aggregator,
                                                      const std::vector<VKespParameterPtr>& frames)
{
    std::map<std::uint32_t, std::vector<double>> marks;
    auto sink = MakeDataSink<VBasicOverstepPtr>([&](const VBasicOverstepPtr& o)
                                                { marks[o->GetKind()].push_back(o->GetCoord()); });
    for (const auto& f : frames)
    {
        aggregator.Put(f);
        PumpTo(aggregator, sink);
    }
    FinishAndPump(aggregator, sink);
    return marks;
}

TEST_F(ExtraDetector, AggregatorsCloseKilometresAndKeepWhatTheirDetectorsCloseAtTheEnd)
{
    VSyntheticRide ride;
    ride.ClearPassport();
    ride.SetKilometres(100, {1000, 1000});
    auto frames = ReadFrames(ride, {PRM_SPEED});
    // The expected marks below place the last remaining frame at 2000 m, the end of the second
    // kilometre.
    frames.pop_back();
    // Taken before either aggregator runs, to be compared after both are done.
    const std::int32_t direction = VSituation::Instance().GetCoordDirection();
    {
        VMarkerFactory factory;
        // The constructor requests a detector for every fallback row as well as every ordinary
        // one, so the factory's record must equal both tables together.
        VExtraOverstepDetector extra(factory);
        // Both gap detectors; wear, cant, inclination and the rest are off by default.
        ASSERT_EQ(factory.rows.size(), extra.GetTable().fallbacks.size() + extra.GetTable().detectors.size());
        const auto marks = RunMarks(extra, frames);
        for (std::uint32_t k = 1; k <= factory.rows.size(); ++k)
        {
            // Two kilometres give two section marks from every detector.
            EXPECT_EQ(marks.at(k), (std::vector<double>{1000, 2000})) << k;
            // A single end mark shows that Clear ran once, at the end of data, and not at the
            // kilometre boundary at 1000 m. Its presence shows that output made that late still
            // reaches the sink.
            EXPECT_EQ(marks.at(k + 100), (std::vector<double>{2000})) << k;
        }
    }
    {
        VMarkerFactory factory;
        VServiceOverstepDetector service(factory);
        EXPECT_EQ(factory.rows.size(), 4u);
        const auto marks = RunMarks(service, frames);
        // The first detector is probed for its section marks and the fourth for its end mark.
        EXPECT_EQ(marks.at(1), (std::vector<double>{1000, 2000}));
        EXPECT_EQ(marks.at(104), (std::vector<double>{2000}));
    }
    // Neither aggregator decides the direction of the ride.
    EXPECT_EQ(VSituation::Instance().GetCoordDirection(), direction);
}
} // namespace
