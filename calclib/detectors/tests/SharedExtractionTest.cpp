// The extraction that the nodes of one aggregator share, and the nodes of one factory on it against the same
// nodes each with an extraction of its own.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "c4flib/paramdesc/parameters.h"
#include "calclib/detectors/VChainDetectorFactory.h"
#include "calclib/detectors/VSharedExtraction.h"
#include "calclib/detectors/tests/FrameChainSupport.h"

using testkit::VSyntheticRide;

namespace
{
// The gauge value of the frame, counting the extractions.
struct VCountedGauge
{
    // A pointer, so the count lands in the test's own variable whichever copy of this object does
    // the extracting. It also lets the const call operator count. The variable must outlive every
    // source and handle built on it.
    int* calls;
    double operator()(const VKespParameter& frame) const
    {
        ++*calls;
        return frame.Slot(PRM_WIDTH).value;
    }
};

VKespParameterPtr GaugeFrame(float gauge)
{
    auto frame = std::make_shared<VKespParameter>();
    frame->Slot(PRM_WIDTH).value = gauge;
    return frame;
}

TEST(SharedExtraction, TheHandlesOfAnAggregatorTakeOneExtractionOfEachFrame)
{
    int calls = 0;
    const VSharedExtraction<VCountedGauge>::VSource source(VCountedGauge{&calls});
    const auto a = source.Handle();
    const auto b = source.Handle();
    const auto c = source.Handle();
    // These values are whole numbers that a float holds exactly, so the exact comparisons below
    // need no tolerance.
    for (float gauge : {1520.0f, 1524.0f, 1516.0f})
    {
        const VKespParameterPtr frame = GaugeFrame(gauge);
        EXPECT_EQ(a(frame), gauge);
        EXPECT_EQ(b(frame), gauge);
        EXPECT_EQ(c(frame), gauge);
    }
    // Nine asks, three handles on three frames, but one extraction for each frame.
    EXPECT_EQ(calls, 3);
}

// Each step puts the frame, changed or not, to one handle and expects the value that handle takes.
TEST(SharedExtraction, AFramePutAgainIsReadAsItIsThen)
{
    struct VStep
    {
        const char* what;
        // nullopt leaves the frame as the step before left it, which is how a step asks for a
        // point that may be shared.
        std::optional<float> change;
        int handle;
        float expected;
    };
    // The steps are one sequence, not separate cases: each relies on which handles have taken the
    // point by then. The count goes 1, 1, 2, 3, 3, since only the first, third and fourth steps
    // extract. Reordering or inserting a step changes both the expected values and the total
    // checked at the end.
    const std::vector<VStep> steps = {
        {"the first handle extracts", std::nullopt, 0, 1520},
        {"the other shares the point", std::nullopt, 1, 1520},
        {"every handle has taken it: the next ask reads the frame anew", 1530, 0, 1530},
        {"the same handle asks again before the other: it reads anew", 1540, 0, 1540},
        {"the other shares the point the frame has now", std::nullopt, 1, 1540},
    };
    int calls = 0;
    const VSharedExtraction<VCountedGauge>::VSource source(VCountedGauge{&calls});
    const auto handles = std::vector{source.Handle(), source.Handle()};
    const VKespParameterPtr frame = GaugeFrame(1520);
    for (const VStep& step : steps)
    {
        SCOPED_TRACE(step.what);
        // The value changes inside the same record, so the frame pointer is equal before and
        // after. A source that compared pointers alone would go on giving 1520 here.
        if (step.change)
            frame->Slot(PRM_WIDTH).value = *step.change;
        EXPECT_EQ(handles[static_cast<std::size_t>(step.handle)](frame), step.expected);
    }
    EXPECT_EQ(calls, 3);
}

// Records made one after another in one place, each once the one before is gone, as an allocator hands back the
// memory it was given last.
class VRecycledRecords
{
public:
    VKespParameterPtr Make(const VKespParameter& values)
    {
        // While a record still lies in the place, the next one goes to the ordinary heap instead
        // of overwriting it. A caller that needs the reuse must therefore let go of every pointer
        // to the old record first, and can compare with Place() to see that it happened.
        if (inUse)
            return std::make_shared<VKespParameter>(values);
        inUse = true;
        // The pointer owns the object but not its memory. The deleter captures this, so the
        // VRecycledRecords has to outlive each record it made in its place.
        return VKespParameterPtr(new (place.get()) VKespParameter(values),
                                 [this](VKespParameter* frame)
                                 {
                                     // Only the destructor runs, because the bytes belong to the
                                     // place and are used again. Deleting the frame here would
                                     // free memory that the unique_ptr frees later.
                                     frame->~VKespParameter();
                                     inUse = false;
                                 });
    }
    // Meant for comparing addresses: it returns the same pointer whether or not a record is alive
    // there, so it must not be read through without knowing that one is.
    const VKespParameter* Place() const { return reinterpret_cast<const VKespParameter*>(place.get()); }

private:
    // The bytes come from plain new, which promises no more than this alignment. A more strictly
    // aligned record could not be constructed there.
    static_assert(alignof(VKespParameter) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
    std::unique_ptr<std::byte[]> place = std::make_unique<std::byte[]>(sizeof(VKespParameter));
    bool inUse = false;
};

TEST(SharedExtraction, ARecordMadeWhereAGoneOneLayIsAnotherFrame)
{
    int calls = 0;
    const VSharedExtraction<VCountedGauge>::VSource source(VCountedGauge{&calls});
    const auto first = source.Handle();
    const auto second = source.Handle();
    VRecycledRecords records;
    VKespParameterPtr frame = records.Make(*GaugeFrame(1520));
    EXPECT_EQ(first(frame), 1520);
    // Needed as a step of its own. In a plain reassignment Make would run while the old record
    // still held the place, and the new record would land elsewhere on the heap.
    frame = nullptr;
    frame = records.Make(*GaugeFrame(1530));
    // Guards the premise of the test: if anything still kept the first frame alive, the addresses
    // would differ and the checks below would prove nothing about reuse.
    ASSERT_EQ(frame.get(), records.Place());
    // The second handle never took the gone frame's point: it must not take it for this one.
    EXPECT_EQ(second(frame), 1530);
    EXPECT_EQ(first(frame), 1530);
    // One extraction gave 1520 to the first handle; the other gave 1530 to the second, and the
    // first shared it.
    EXPECT_EQ(calls, 2);
}

TEST(SharedExtraction, AHandleGoneNoLongerHoldsThePointForItself)
{
    int calls = 0;
    const VSharedExtraction<VCountedGauge>::VSource source(VCountedGauge{&calls});
    const auto kept = source.Handle();
    // Held in an optional so that the handle can be destroyed in the middle of the test while the
    // source and the other handle live on.
    std::optional gone(source.Handle());
    const VKespParameterPtr frame = GaugeFrame(1520);
    EXPECT_EQ(kept(frame), 1520);
    gone.reset();
    frame->Slot(PRM_WIDTH).value = 1530;
    EXPECT_EQ(kept(frame), 1530);
    EXPECT_EQ(calls, 2);
}

class SharedExtractionChain : public testing::Test
{
protected:
    void SetUp() override
    {
        // The reset comes before the option is set, so that it cannot take the setting away again.
        // The tests of this fixture add INSTRUCTION themselves, and TearDown resets once more so
        // that nothing set here reaches later tests.
        ResetChainOptions();
        SetDetectOption(L"WIDTH_SOURCE", L"стандарт");
    }
    void TearDown() override { ResetChainOptions(); }
};

// Two runs make separate overstep objects, so they are compared as text rather than by pointer.
// The order of the lines counts too, so the same oversteps in another order are a difference.
std::vector<std::wstring> Descriptions(const std::vector<VBasicOverstepPtr>& oversteps)
{
    std::vector<std::wstring> lines;
    for (const VBasicOverstepPtr& o : oversteps)
        lines.push_back(o->GetDescription() + L" " + std::to_wstring(o->GetTypeCode()) + L" " +
                        std::to_wstring(o->GetCoord()));
    return lines;
}

// The nodes of the rows side by side in one group, as an aggregator holds them, made by one factory or each by a
// factory of its own; their oversteps in the order the group gives them.
template <typename Row, typename Make>
std::vector<VBasicOverstepPtr> RunGroup(const std::vector<VKespParameterPtr>& frames, const std::vector<Row>& rows,
                                        bool oneFactory, Make make)
{
    VRideDetectorSituation lookups(VSituation::Instance());
    VDataParallel<VKespParameterPtr, VBasicOverstepPtr> group;
    {
        // With oneFactory the first row builds the factory and the rest reuse it; otherwise
        // emplace destroys the previous factory and builds a new one for each row. Six rows thus
        // take one factory or six. The block ends before any frame is put, so the nodes have to
        // work after their factory is gone.
        std::optional<VChainDetectorFactory> shared;
        for (const Row& row : rows)
        {
            if (!oneFactory || !shared)
                shared.emplace(lookups);
            group.AddProcessor(make(*shared, row));
        }
    }
    std::vector<VBasicOverstepPtr> out;
    for (const VKespParameterPtr& frame : frames)
        for (group.Put(frame); group.HasData(); group.Pop())
            out.push_back(group.Front());
    // Oversteps that come out only at the end of the data are collected here, after those given
    // frame by frame. Without this part a difference between late oversteps would go unseen.
    group.Clear();
    for (group.Flush(); !group.IsEmpty(); group.Pop())
        out.push_back(group.Front());
    return out;
}

std::shared_ptr<VFrameDetectorNode> MakeGeometryNode(VChainDetectorFactory& factory, const VGeometryDetectorRow& row)
{
    // MakeFrameDetector asks for this group, but nothing is put through it here; only the returned
    // node joins the group under test.
    VDataParallel<VBasicOverstepPtr, VBasicOverstepPtr> groups;
    return factory.MakeFrameDetector(row, groups);
}

std::shared_ptr<VFrameDetectorNode> MakeExtraNode(VChainDetectorFactory& factory, const VExtraDetectorRow& row)
{
    return factory.MakeExtraDetector(row);
}

// The nodes of the rows made by one factory into a group for each ride, as two aggregators of one factory would
// hold them; the rides' frames put by turns, each as a record made where the one put before lay. The oversteps of
// each group.
template <typename Row, typename Make>
std::vector<std::vector<VBasicOverstepPtr>> RunGroupsByTurns(const std::vector<std::vector<VKespParameterPtr>>& rides,
                                                             const std::vector<Row>& rows, Make make)
{
    using VGroup = VDataParallel<VKespParameterPtr, VBasicOverstepPtr>;
    VRideDetectorSituation lookups(VSituation::Instance());
    std::vector<std::unique_ptr<VGroup>> groups;
    {
        VChainDetectorFactory factory(lookups);
        for (std::size_t g = 0; g < rides.size(); ++g)
        {
            groups.push_back(std::make_unique<VGroup>());
            for (const Row& row : rows)
                groups.back()->AddProcessor(make(factory, row));
        }
    }
    VRecycledRecords records;
    std::vector<std::vector<VBasicOverstepPtr>> out(rides.size());
    // left counts the rides that still had a frame in the round, and a round with none ends the
    // loop. Rides of 3 and 5 frames are both fed in rounds 0 to 2, only the second in rounds 3 and
    // 4, and round 5 stops.
    for (std::size_t i = 0, left = rides.size(); left > 0; ++i)
    {
        left = 0;
        for (std::size_t g = 0; g < rides.size(); ++g)
        {
            if (i >= rides[g].size())
                continue;
            ++left;
            // Make copies the ride's frame, and the temporary pointer dies as soon as Put returns.
            // Unless a node keeps the frame, the place is free again for the next Make, which is
            // usually for the other group.
            for (groups[g]->Put(records.Make(*rides[g][i])); groups[g]->HasData(); groups[g]->Pop())
                out[g].push_back(groups[g]->Front());
        }
    }
    for (std::size_t g = 0; g < rides.size(); ++g)
    {
        groups[g]->Clear();
        for (groups[g]->Flush(); !groups[g]->IsEmpty(); groups[g]->Pop())
            out[g].push_back(groups[g]->Front());
    }
    return out;
}

// Every record is made where the one before lay: a group alone, and two groups of one factory fed by turns with
// rides of other defects, give what each group gives on a ride of its own.
TEST_F(SharedExtractionChain, RecordsMadeWhereTheGoneOnesLayAreFramesOfTheirOwn)
{
    SetDetectOption(L"INSTRUCTION", L"ЦДИ-436/р");
    const auto ride = [&](std::vector<testkit::VSyntheticDefect> defects)
    {
        VSyntheticRide synthetic;
        for (std::int32_t code : {PRM_WIDTH_FRONT, PRM_WIDTH_BACK, PRM_PPR_WIDTH})
            synthetic.AddChannel(code);
        for (const auto& defect : defects)
            synthetic.AddDefect(defect);
        return ReadFrames(synthetic, {PRM_WIDTH, PRM_WIDTH_FRONT, PRM_WIDTH_BACK, PRM_PPR_WIDTH, PRM_LEVEL,
                                      PRM_ZAZOR_LEFT, PRM_ZAZOR_RIGHT});
    };
    // The rides differ in the places and channels of their defects, so a point carried from one
    // group to the other can show in the oversteps.
    const std::vector<std::vector<VKespParameterPtr>> rides = {
        ride({{PRM_WIDTH, 1300, 6, 30}, {PRM_LEVEL, 1500, 8, 40}, {PRM_ZAZOR_LEFT, 1010, 1, 40}}),
        ride({{PRM_WIDTH, 1800, 4, -14}, {PRM_ZAZOR_RIGHT, 2010, 1, 40}})};
    const auto row = [](VGeometryDetector detector) { return VGeometryDetectorRow{detector}; };
    const std::vector<VGeometryDetectorRow> geometry = {
        row(VGeometryDetector::Widen436), row(VGeometryDetector::Narrow436), row(VGeometryDetector::OtvodWidth436),
        row(VGeometryDetector::Level436), row(VGeometryDetector::Level75),   row(VGeometryDetector::LevelOnStraight)};
    const std::vector<VExtraDetectorRow> extra = {{VExtraDetector::Zazor, -1}, {VExtraDetector::ZeroZazor, -1},
                                                  {VExtraDetector::Zazor, 1},  {VExtraDetector::ZeroZazor, 1},
                                                  {VExtraDetector::WidthZero}, {VExtraDetector::Correlation}};
    const auto check = [&](const auto& rows, auto make)
    {
        // The reference run puts the ride's own records, which all stay alive in rides, so no two
        // frames share an address.
        const auto own = [&](std::size_t r) { return Descriptions(RunGroup(rides[r], rows, true, make)); };
        EXPECT_EQ(Descriptions(RunGroupsByTurns({rides[0]}, rows, make)[0]), own(0)) << "a group alone";
        const auto byTurns = RunGroupsByTurns(rides, rows, make);
        // If both rides gave the same text, a mix-up between the groups could pass unnoticed.
        EXPECT_NE(own(0), own(1));
        for (std::size_t r = 0; r < rides.size(); ++r)
            EXPECT_EQ(Descriptions(byTurns[r]), own(r)) << "the group of ride " << r << " of two fed by turns";
    };
    check(geometry, MakeGeometryNode);
    check(extra, MakeExtraNode);
}

TEST_F(SharedExtractionChain, NodesOnOneExtractionGiveWhatNodesOnTheirOwnGive)
{
    struct VCase
    {
        const wchar_t* instruction;
        std::vector<VGeometryDetectorRow> geometry;
        std::vector<VExtraDetectorRow> extra;
        // Where the rows find oversteps, m: the ride's defects and, for the gauge channel checks, its end.
        std::vector<double> found;
    };
    const auto row = [](VGeometryDetector detector) { return VGeometryDetectorRow{detector}; };
    const std::vector<VCase> cases = {
        {L"ЦДИ-436/р",
         {row(VGeometryDetector::Widen436), row(VGeometryDetector::Narrow436), row(VGeometryDetector::OtvodWidth436),
          row(VGeometryDetector::Level436), row(VGeometryDetector::Level75), row(VGeometryDetector::LevelOnStraight)},
         {},
         {1300, 1800}},
        {L"ЦП-617",
         {row(VGeometryDetector::Widen), row(VGeometryDetector::Narrow), row(VGeometryDetector::OtvodWidth)},
         {},
         {1300, 1800}},
        {L"ЦДИ-436/р",
         {},
         {{VExtraDetector::Zazor, -1},
          {VExtraDetector::ZeroZazor, -1},
          {VExtraDetector::Zazor, 1},
          {VExtraDetector::ZeroZazor, 1},
          {VExtraDetector::WidthZero},
          {VExtraDetector::Correlation}},
         {1010, 2015, 10100}},
    };
    VSyntheticRide ride;
    for (std::int32_t code : {PRM_WIDTH_FRONT, PRM_WIDTH_BACK, PRM_PPR_WIDTH})
        ride.AddChannel(code);
    ride.AddDefect({PRM_WIDTH, 1300, 6, 30});
    ride.AddDefect({PRM_WIDTH, 1800, 4, -14});
    ride.AddDefect({PRM_ZAZOR_LEFT, 1010, 1, 40});
    ride.AddDefect({PRM_ZAZOR_RIGHT, 2010, 1, 40});
    // Read once: the same records go through every run of every case, so a node that altered its
    // frame would affect the runs after it.
    const auto frames = ReadFrames(
        ride, {PRM_WIDTH, PRM_WIDTH_FRONT, PRM_WIDTH_BACK, PRM_PPR_WIDTH, PRM_LEVEL, PRM_ZAZOR_LEFT, PRM_ZAZOR_RIGHT});
    for (const VCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.geometry.size() << " geometry rows, " << c.extra.size() << " extra rows");
        // Set before the lambdas build their factories, so both runs of a case work under the same
        // instruction.
        SetDetectOption(L"INSTRUCTION", c.instruction);
        const auto geometry = [&](bool one) { return RunGroup(frames, c.geometry, one, MakeGeometryNode); };
        const auto extra = [&](bool one) { return RunGroup(frames, c.extra, one, MakeExtraNode); };
        std::vector<VBasicOverstepPtr> alone = geometry(false);
        EXPECT_EQ(Descriptions(geometry(true)), Descriptions(alone));
        const std::vector<VBasicOverstepPtr> extraAlone = extra(false);
        EXPECT_EQ(Descriptions(extra(true)), Descriptions(extraAlone));
        alone.insert(alone.end(), extraAlone.begin(), extraAlone.end());
        // Equality alone would also hold for two runs that found nothing. Each place therefore
        // needs an overstep within 20 m: for 2015, anywhere from 1995 to 2035.
        for (double at : c.found)
            EXPECT_TRUE(std::any_of(alone.begin(), alone.end(),
                                    [at](const VBasicOverstepPtr& o) { return std::fabs(o->GetCoord() - at) <= 20; }))
                << at;
    }
}
} // namespace
