// The providers of the objects a ride's evaluation finds along the track, on test-kit rides: gaps at the joints,
// creep, rail lengths and rails, the straight lines of the plan and the turns between them, sleeper labels, the
// rate of change of unbalanced acceleration and the picket statistics.

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <stdexcept>
#include <vector>

#include "calclib/dataset/VSpalaMarkerList.h"
#include "calclib/dataset/VUgonList.h"
#include "calclib/joints/VRails.h"
#include "calclib/signal/VZazor.h"
#include "calclib/situation/VLineMarkList.h"
#include "grlib/providers/ProviderTexts.h"
#include "grlib/providers/VLinesData.h"
#include "grlib/providers/VPsiRealData.h"
#include "grlib/providers/VRailsData.h"
#include "grlib/providers/VSpalaMarkerData.h"
#include "grlib/providers/VStatisticsData.h"
#include "grlib/providers/VZazorData.h"
#include "grlib/providers/tests/RideProviderFixture.h"

namespace
{
// Opens a short ride anew for each test, with two planted defects whose values the tests know in
// advance: a 24 mm gap in the left rail at 510 m and a pit of 9 at 750 m. Most tests build a
// provider first, then edit the data set's list behind it through a reference and ask the provider
// again, so they also prove that it answers from the live list and not from a copy taken at
// construction.
class MeasuredObjects : public RideProviderFixture
{
protected:
    // gtest calls this before each test body and skips the body if a fatal assertion failed here.
    void SetUp() override
    {
        // This override hides the base's set-up, so without the explicit call the base part would
        // be skipped silently.
        RideProviderFixture::SetUp();
        testkit::VSyntheticRide synthetic = ShortRide();
        // The left joint nearest 510 m (at 510 m) opens to 24 mm.
        synthetic.AddDefect({PRM_ZAZOR_LEFT, 510, 1, 24});
        // The 9 comes back in two tests: as the height of the sleeper label at 750 m and as the
        // peak of picket 7, which covers 700 to 800 m.
        synthetic.AddDefect({PRM_PIT_LEFT, 750, 6, 9});
        ASSERT_NO_FATAL_FAILURE(Open(synthetic));
    }
};
} // namespace

// Checks the provider against the joint frames and gaps the synthetic ride itself reports. Joint k
// stands at 10 + 25k m, so joint 20 is at 510 m and joint 39, the last case, at 985 m. The window
// 500 to 520 m holds joint 20 alone, yet the range is 19 to 21 because the neighbour on either
// side (485 and 535 m) is taken in.
TEST_F(MeasuredObjects, GapsStandAtTheirJointsWithTheirOpening)
{
    const VZazorData gaps(dataSet, PRM_ZAZOR_LEFT);
    // -1 selects the left rail here and in GetGap below.
    const std::vector<std::uint64_t> joints = ride.GetJointFrames(-1);
    ASSERT_EQ(gaps.GetCount(), joints.size());
    struct Case
    {
        std::size_t joint;
        double x;
        const wchar_t* label;
    };
    // Joints every 25 m from 10 m on the left rail.
    const Case cases[] = {{0, 10, nullptr}, {1, 35, nullptr}, {20, 510, L"24"}, {39, 985, nullptr}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.joint);
        EXPECT_DOUBLE_EQ(gaps.GetX(c.joint), c.x);
        EXPECT_FLOAT_EQ(gaps.GetY(c.joint), ride.GetGap(-1, joints[c.joint]));
        // A null label means that the text is not checked; of the cases here just the planted gap
        // has an opening written out in the table.
        if (c.label != nullptr)
        {
            EXPECT_EQ(gaps.GetLabel(c.joint), c.label);
        }
        EXPECT_EQ(gaps.GetFlags(c.joint), 0u);
    }
    EXPECT_EQ(gaps.GetMinY(), 0);
    // The top of the range is the widest gap, here the planted one.
    EXPECT_EQ(gaps.GetMaxY(), 24);
    // A gap marked corrupt, as the marking action marks it.
    dataSet->GetZazorList(PRM_ZAZOR_LEFT).GetItem(1).corrupt = 1;
    // Joint 1 had flags 0 in the loop above; the same provider now reports 1, so the mark is read
    // at the call.
    EXPECT_EQ(gaps.GetFlags(1), 1u);
    // The index equal to the count is the first one out of range.
    EXPECT_THROW(gaps.GetX(joints.size()), std::out_of_range);
    // The ordered base finds the joints around a window.
    EXPECT_EQ(gaps.GetVisibleRange(500, 0, 520, 0), std::vector<std::uint64_t>({19, 21}));

    // All gaps closed below zero leave the top of the range at 0.
    VZazorList& right = dataSet->GetZazorList(PRM_ZAZOR_RIGHT);
    // Built while the list still holds the ride's right gaps; the answers below must come from the
    // single record put in afterwards.
    const VZazorData rightGaps(dataSet, PRM_ZAZOR_RIGHT);
    right.ClearRecords();
    right.Add(VZazor(At(100), -0.5f, 0));
    EXPECT_EQ(rightGaps.GetMaxY(), 0);
    // The label has no decimals: -0.5 rounds to zero but keeps its sign, hence the minus.
    EXPECT_EQ(rightGaps.GetLabel(0), L"-0");
    // A code that is not one of a gap list is refused by the constructor, before any reading.
    EXPECT_THROW(VZazorData(dataSet, PRM_WIDTH), VException);
}

// The two records added here are expected at indexes 0 and 1, so the test relies on the ride
// bringing no creep of its own.
TEST_F(MeasuredObjects, CreepRangeTakesInZero)
{
    const VUgonData creep(dataSet, PRM_UGON_LEFT);
    VUgonList& list = dataSet->GetUgonList(PRM_UGON_LEFT);
    list.Add({At(200), -5, false});
    list.Add({At(400.5), 3, true});
    struct Case
    {
        std::uint64_t index;
        double x, y;
        const wchar_t* label;
        std::uint64_t flags;
    };
    // The record's bool comes back as flag 1, and labels carry one decimal.
    const Case cases[] = {{0, 200, -5, L"-5.0", 0}, {1, 400.5, 3, L"3.0", 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.index);
        EXPECT_DOUBLE_EQ(creep.GetX(c.index), c.x);
        EXPECT_EQ(creep.GetY(c.index), c.y);
        EXPECT_EQ(creep.GetLabel(c.index), c.label);
        EXPECT_EQ(creep.GetFlags(c.index), c.flags);
    }
    EXPECT_EQ(creep.GetMinY(), -5);
    EXPECT_EQ(creep.GetMaxY(), 3);
    // With -5 and 3 zero lies inside the range anyway. A lone 2 shows the rule: the range is 0 to
    // 2, not 2 to 2.
    list.Reset();
    list.Add({At(10), 2, false});
    EXPECT_EQ(creep.GetMinY(), 0);
    EXPECT_EQ(creep.GetMaxY(), 2);
}

// A length is recorded at a joint, and the driving direction decides on which side of it the rail
// lies. With 12.5 m recorded at 1000 m the bar starts at 1000 - 12.5 = 987.5 m on a forward ride
// and at 1000 m on a backward one.
TEST_F(MeasuredObjects, RailLengthEndsAtItsJointOnAForwardRideAndStartsThereOnABackwardOne)
{
    struct Case
    {
        bool backwards;
        double x;
    };
    const Case cases[] = {{false, 987.5}, {true, 1000}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.backwards);
        testkit::VSyntheticRide synthetic = ShortRide();
        // Has to be set before Open, which takes the synthetic ride as it stands.
        synthetic.SetDrivenBackwards(c.backwards);
        // The ride of the fixture lets go of its file first.
        dataSet.reset();
        ASSERT_NO_FATAL_FAILURE(Open(synthetic));
        const VRailLenLeftData lengths(dataSet);
        // Speed has to be loaded by the time the provider exists.
        EXPECT_TRUE(dataSet->IsLoaded(PRM_SPEED));
        VZazorList& list = dataSet->GetZazorList(PRM_RAIL_LEN_LEFT);
        // Drops whatever the ride holds, so that indexes 0 and 1 are the records added next.
        list.ClearRecords();
        // The record at 1000 m is added before the one at 500 m and is still expected at index 0:
        // the list keeps the order of adding and does not sort by position.
        list.Add(VZazor(At(1000), 12.5f, 0));
        list.Add(VZazor(At(500), 25.0f, 0));
        EXPECT_DOUBLE_EQ(lengths.GetX(0), c.x);
        EXPECT_EQ(lengths.GetSizeX(0), 12.5);
        EXPECT_EQ(lengths.GetY(0), 12.5);
        EXPECT_EQ(lengths.GetLabel(0), L"12.50");
        EXPECT_EQ(lengths.GetMinY(), 0);
        // The range runs from 0 to the longest rail, 25 m, not to the one at index 0.
        EXPECT_EQ(lengths.GetMaxY(), 25);
        // The right thread reads its own list.
        const VRailLenRightData right(dataSet);
        // The left list keeps its two records, so a count of 0 proves that the right provider does
        // not read them. An empty list gives a top of 0.
        dataSet->GetZazorList(PRM_RAIL_LEN_RIGHT).ClearRecords();
        EXPECT_EQ(right.GetCount(), 0u);
        EXPECT_EQ(right.GetMaxY(), 0);
    }
}

// Rails are derived data: the test fills in lengths and compares the bars with the rail list that
// results from them.
TEST_F(MeasuredObjects, RailsAreBarsOfTheirLengthFromTheirStart)
{
    // Rails of 25 m measured at every left joint, from which the ride builds its rails.
    ASSERT_TRUE(dataSet->Load(PRM_ABS_COORD));
    // The lengths go in before the provider is built and the rail list is asked for, so whichever
    // call derives the rails finds them.
    VZazorList& lengths = dataSet->GetZazorList(PRM_RAIL_LEN_LEFT);
    for (std::uint64_t joint : ride.GetJointFrames(-1))
        lengths.Add(VZazor(static_cast<std::int64_t>(joint), 25, 0));
    const VRailsLeftData left(dataSet);
    const VRailList& rails = dataSet->GetRailList(PRM_RAILS_LEFT);
    ASSERT_GT(left.GetCount(), 10u);
    EXPECT_EQ(left.GetCount(), rails.GetCount());
    for (std::uint64_t i : {std::uint64_t{1}, std::uint64_t{20}})
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(left.GetX(i), rails.GetItem(i).GetStartAbs());
        EXPECT_EQ(left.GetSizeX(i), 25);
        EXPECT_EQ(left.GetLabel(i), L"25.00");
        // Bars lie on the zero line; their length shows in the horizontal size and the label, not
        // in the height.
        EXPECT_EQ(left.GetY(i), 0);
    }
    // The range starts at the first rail and not at 0.
    EXPECT_EQ(left.GetMinX(), rails.GetItem(0).GetStartAbs());
    EXPECT_THROW(left.GetX(left.GetCount()), std::out_of_range);
    // The right thread has no lengths and so no rails.
    EXPECT_EQ(VRailsRightData(dataSet).GetCount(), 0u);
}

// Two providers share one list of straights: one gives their lengths, the other the turn of the
// plan where each begins. Both are read again after the list and the plan are rewritten by hand.
TEST_F(MeasuredObjects, LinesOfThePlanAndTheTurnsBetweenThem)
{
    // A ride without curves is one straight from end to end.
    const VLinesData lines(dataSet);
    ASSERT_EQ(lines.GetCount(), 1u);
    EXPECT_EQ(lines.GetX(0), 0);
    EXPECT_EQ(lines.GetSizeX(0), 1000);
    EXPECT_EQ(lines.GetLabel(0), L"1000");
    EXPECT_EQ(lines.GetMinX(), 0);
    EXPECT_EQ(lines.GetMaxX(), 1000);

    // Three straights at 0, 400 and 700 m; the plan turns by 2.5° at 400 m and by a further 0.5° at 700 m.
    const VLineAngleData angles(dataSet);
    // Assigning a fresh list through the reference replaces the contents in place, so the data set
    // and both providers see the new straights.
    VLineList& list = dataSet->GetLineList();
    list = VLineList();
    // Marks the list as already filled, so that the straights written by hand stand.
    list.loaded = true;
    list.Add({0, static_cast<std::uint32_t>(At(400)), 0});
    list.Add({static_cast<std::uint32_t>(At(400)), static_cast<std::uint32_t>(At(700)), 1});
    list.Add({static_cast<std::uint32_t>(At(700)), static_cast<std::uint32_t>(At(1000)), 2});
    VPlan& plan = dataSet->GetPlan();
    const double degree = std::numbers::pi / 180;
    double direction = 0;
    VPlanePoint at{0, 0};
    for (std::uint64_t i = 0; i < plan.GetCount(); ++i)
    {
        // The direction changes before the step from this point is taken, so the corner lies
        // exactly on frame At(400), where the second straight starts.
        if (i == At(400))
            direction += 2.5 * degree;
        if (i == At(700))
            direction += 0.5 * degree;
        // Stores the point first and then moves on by 0.25 m along the current direction, in
        // radians.
        plan.GetItem(i) = at;
        at = {at.x + 0.25 * std::cos(direction), at.y + 0.25 * std::sin(direction)};
    }
    struct Case
    {
        std::uint64_t index;
        double x, sizeX;
        const wchar_t* angle;
        const wchar_t* length;
    };
    // The first straight has no predecessor to turn from, so its angle is empty. Turns are written
    // in degrees and minutes: 2.5° gives 2°30', and 0.5° gives 30' with no zero degrees in front.
    const Case cases[] = {{0, 0, 400, L"", L"400"}, {1, 400, 300, L"2°30'", L"300"}, {2, 700, 300, L"30'", L"300"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(angles.GetX(c.index), c.x);
        // A turn is a point at the start of its straight and has no width.
        EXPECT_EQ(angles.GetSizeX(c.index), 0);
        EXPECT_EQ(angles.GetLabel(c.index), c.angle);
        EXPECT_EQ(lines.GetSizeX(c.index), c.sizeX);
        EXPECT_EQ(lines.GetLabel(c.index), c.length);
    }
    EXPECT_THROW(angles.GetLabel(3), std::out_of_range);
    // Collinear straights turn by nothing.
    list.GetItem(2).startIndex = static_cast<std::uint32_t>(At(710));
    // The plan's corner is still at 700 m, but the third straight now starts at 710 m, where the
    // plan runs straight on, and the label empties.
    EXPECT_EQ(angles.GetLabel(2), L"");
}

TEST_F(MeasuredObjects, SleeperLabelsStandAtTheHeightOfTheChosenParameter)
{
    // Code 0 chooses no parameter, so these labels stand at height 0.
    const VSpalaMarkerData plain(dataSet, 0);
    const VSpalaMarkerData onPit(dataSet, PRM_PIT_LEFT);
    VSpalaMarkerList& labels = dataSet->GetSpalaMarkerList();
    labels.Add({At(100), 5});
    labels.Add({At(750), 7});
    struct Case
    {
        std::uint64_t index;
        double x, pit;
    };
    // At 100 m the expected height is whatever the ride holds there; at 750 m it is the planted
    // pit.
    const Case cases[] = {{0, 100, ride.Value(PRM_PIT_LEFT, At(100))}, {1, 750, 9}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.index);
        EXPECT_DOUBLE_EQ(plain.GetX(c.index), c.x);
        EXPECT_EQ(plain.GetY(c.index), 0);
        EXPECT_FLOAT_EQ(onPit.GetY(c.index), c.pit);
        // Both labels read the same although their records carry 5 and 7.
        EXPECT_EQ(plain.GetLabel(c.index), L"ш");
    }
    // Without a parameter there is no height range to report: the minimum is the no-value mark and
    // the maximum its negative, not 0 and 0.
    EXPECT_EQ(plain.GetMinY(), PROVIDER_NO_VALUE);
    EXPECT_EQ(plain.GetMaxY(), -PROVIDER_NO_VALUE);
    // A label past the parameter's values stands at 0.
    labels.Add({ride.GetFrameCount() + 10, 1});
    // The record's frame lies 10 past the frame count, so there is no value to look up; the
    // provider must answer 0 instead of throwing as it does for a bad index.
    EXPECT_EQ(onPit.GetY(2), 0);
    EXPECT_THROW(plain.GetLabel(3), std::out_of_range);
}

TEST_F(MeasuredObjects, PsiIsTheRateOfUnbalancedAccelerationFrameByFrame)
{
    const VPsiRealData psi(dataSet, 0);
    // The 0 has to match the provider's second argument, or two different series would be
    // compared.
    const VParameter& series = dataSet->GetPsiParameter(0);
    ASSERT_EQ(psi.GetCount(), ride.GetFrameCount());
    EXPECT_DOUBLE_EQ(psi.GetX(At(250)), 250);
    EXPECT_EQ(psi.GetY(At(250)), series.GetItem(At(250)));
    EXPECT_EQ(psi.GetMinX(), 0);
    EXPECT_EQ(psi.GetMaxX(), 1000);
    // The extremes depend on the generated ride, so just their order is checked.
    EXPECT_LE(psi.GetMinY(), psi.GetMaxY());
}

// The ride of 1000 m splits into ten sections, section i starting at 100 * i m; code and kind
// choose the statistic that gives the height.
TEST_F(MeasuredObjects, PicketStatisticsAreSectionsAtTheHeightOfOneStatistic)
{
    struct Case
    {
        std::int32_t code, kind;
    };
    const Case cases[] = {{PRM_PIT_LEFT, 1}, {PRM_PIT_LEFT, 2}, {PRM_RICH_RIGHT, 2}, {PRM_WIDTH, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.code << " kind " << c.kind);
        const VStatisticsData statistics(dataSet, c.code, c.kind);
        // Ten pickets of 100 m.
        ASSERT_EQ(statistics.GetCount(), 10u);
        for (std::uint64_t i = 0; i < statistics.GetCount(); ++i)
        {
            EXPECT_DOUBLE_EQ(statistics.GetX(i), 100.0 * static_cast<double>(i)) << i;
            // The last picket's length is left open here; the right end of the range is checked
            // below against its own start and size.
            if (i < 9)
            {
                EXPECT_DOUBLE_EQ(statistics.GetSizeX(i), 100) << i;
            }
        }
        EXPECT_EQ(statistics.GetMinX(), 0);
        EXPECT_EQ(statistics.GetMaxX(), statistics.GetX(9) + statistics.GetSizeX(9));
        // For this code the sections are still there but the height range is 0 to 0, so the checks
        // of extremes are skipped.
        if (c.code == PRM_WIDTH)
        {
            EXPECT_EQ(statistics.GetMinY(), 0);
            EXPECT_EQ(statistics.GetMaxY(), 0);
            continue;
        }
        EXPECT_LE(statistics.GetMinY(), statistics.GetMaxY());
        if (c.code == PRM_PIT_LEFT)
        {
            // The pit at 750 m: its picket's statistics are the largest of the ride.
            EXPECT_EQ(statistics.GetMaxY(), statistics.GetY(7));
            // Being the maximum would also hold if all pickets had equal values; the strict
            // comparison with a picket away from the pit rules that out.
            EXPECT_GT(statistics.GetY(7), statistics.GetY(2));
        }
    }
}
