// The overstep families of a test-kit ride as boxes: each provider reads the list of its own code (the left or the
// right one by its side) and gives its boxes the height of the value or of the range of values within.

#include <functional>
#include <memory>
#include <stdexcept>

#include "calclib/dataset/VDataSetOversteps.h"
#include "calclib/overstep/tests/OverstepTestSupport.h"
#include "calclib/profile/VJaggyProfile.h"
#include "grlib/providers/VOverstepBoxData.h"
#include "grlib/providers/tests/RideProviderFixture.h"

namespace
{
// Republishes the two limits as public members, so that Box can set a range independently of the
// value.
class VBoxOverstep : public VTestOverstep
{
public:
    using VBasicOverstep::maxValue;
    using VBasicOverstep::minValue;
};

// The end and the middle are derived from start and length: 1000.4 and 15 give 1015.4 and 1007.9.
// The value is not checked against the limits.
boost::shared_ptr<VBoxOverstep> Box(double start, double length, double value, double minValue, double maxValue)
{
    auto overstep = boost::shared_ptr<VBoxOverstep>(new VBoxOverstep());
    overstep->start = start;
    overstep->end = start + length;
    overstep->coord = start + length / 2;
    overstep->length = length;
    overstep->value = value;
    overstep->minValue = minValue;
    overstep->maxValue = maxValue;
    return overstep;
}

// Holds an open ride whose overstep lists each test overwrites through Place, so the expected
// boxes do not depend on what the ride's evaluation found.
class OverstepBoxes : public RideProviderFixture
{
protected:
    void SetUp() override
    {
        RideProviderFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(Open(ShortRide()));
    }

    // Puts the oversteps into the ride's list of the code in place of what the ride computed.
    void Place(std::int32_t code, std::initializer_list<VBasicOverstepPtr> oversteps)
    {
        // These two codes have their lists with the profile data, not in the data set's common
        // collection; a family added there needs its code here.
        if (code == PRM_JAGGY_PROFILE_OVERSTEP || code == PRM_ACCELERATION_VERTICAL_OVERSTEP)
        {
            dataSet->GetProfileOverstepList(code).oversteps.assign(oversteps);
            return;
        }
        VOverstepList& list = dataSet->GetOversteps().Get(code);
        // Emptied first, so that the placed oversteps start at index 0.
        list.Clear();
        for (const VBasicOverstepPtr& overstep : oversteps)
            list.Add(overstep);
    }
};

using Make = std::function<std::unique_ptr<VOverstepBoxData>(std::shared_ptr<VDataSet>)>;
// Wraps a constructor taking just the data set, so that providers of different types fit into one
// table of cases.
template <class T> Make Family()
{
    return [](std::shared_ptr<VDataSet> dataSet) { return std::make_unique<T>(std::move(dataSet)); };
}
template <class T> Make Side(std::int32_t side)
{
    // The side is captured by value, because the function is called long after Side has returned.
    return [side](std::shared_ptr<VDataSet> dataSet) { return std::make_unique<T>(std::move(dataSet), side); };
}
} // namespace

// Runs one script over all families; a case differs just in the list it reads and in how the
// height is taken. With valueHeight the box stands on 0 and is as high as the value; otherwise it
// spans the minimum to the maximum.
TEST_F(OverstepBoxes, EachFamilyDrawsTheOverstepsOfItsListAsBoxes)
{
    struct Case
    {
        const char* name;
        Make make;
        std::int32_t code;
        bool valueHeight;
    };
    const Case cases[] = {
        {"jaggy profile", Family<VJaggyProfileOverstepData>(), PRM_JAGGY_PROFILE_OVERSTEP, true},
        {"jaggy plan", Family<VJaggyPlanOverstepData>(), PRM_JAGGY_PLAN_OVERSTEP, true},
        {"horizontal acceleration", Family<VAccelerationHorizontalOverstepData>(), PRM_ACCELERATION_HORIZONTAL_OVERSTEP,
         false},
        {"vertical acceleration", Family<VAccelerationVerticalOverstepData>(), PRM_ACCELERATION_VERTICAL_OVERSTEP,
         false},
        {"gauge difference", Family<VDiffWidthOverstepData>(), PRM_DIFF_WIDTH_OVERSTEP, false},
        {"equivalent conicity", Family<VEquivalentConicityOverstepData>(), PRM_EQUIVALENT_CONICITY_OVERSTEP, false},
        {"summary acceleration", Family<VSummaryAccelerationOverstepData>(), PRM_SUMMARY_ACCELERATION_OVERSTEPS, false},
        {"comfort", Family<VComfortIndicatorDiscreteOverstepData>(), PRM_COMFORT_INDICATOR_DISCRETE_OVERSTEPS, false},
        {"canting left", Side<VCantingOverstepData>(-1), PRM_CANTING_LEFT_OVERSTEPS, false},
        {"canting right", Side<VCantingOverstepData>(1), PRM_CANTING_RIGHT_OVERSTEPS, false},
        {"canting, any other side", Side<VCantingOverstepData>(0), PRM_CANTING_RIGHT_OVERSTEPS, false},
        {"outer wear left", Side<VExtWearOverstepData>(-1), PRM_EXT_WEAR_LEFT_OVERSTEPS, false},
        {"outer wear right", Side<VExtWearOverstepData>(1), PRM_EXT_WEAR_RIGHT_OVERSTEPS, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<VOverstepBoxData> provider = c.make(dataSet);
        EXPECT_EQ(provider->GetCode(), c.code);
        // The value 12 lies outside the limits 3 to 9.5 on purpose: the heights 12 and 9.5 - 3 =
        // 6.5 tell which source a provider used.
        const auto first = Box(1000.4, 15, 12, 3, 9.5);
        Place(c.code, {first, Box(1200.6, 4, 2, -1.5, 6)});
        ASSERT_EQ(provider->GetCount(), 2u);
        // The start to the metre, the exact length.
        EXPECT_EQ(provider->GetX(0), 1000);
        // 1200.6 goes up to 1201 while 1000.4 goes down to 1000: the start is rounded to the
        // nearest metre, not cut off.
        EXPECT_EQ(provider->GetX(1), 1201);
        EXPECT_EQ(provider->GetSizeX(0), 15);
        EXPECT_EQ(provider->GetSizeX(1), 4);
        EXPECT_EQ(provider->GetY(0), c.valueHeight ? 0 : 3);
        EXPECT_EQ(provider->GetSizeY(0), c.valueHeight ? 12 : 6.5);
        // A negative minimum puts the foot of the box below zero, and the height is 6 - (-1.5) =
        // 7.5.
        EXPECT_EQ(provider->GetY(1), c.valueHeight ? 0 : -1.5);
        EXPECT_EQ(provider->GetSizeY(1), c.valueHeight ? 2 : 7.5);
        EXPECT_EQ(provider->GetLabel(0), first->GetDescription());
        EXPECT_EQ(provider->GetFlags(0), 0u);
        // These providers report 0 for all four limits, whatever boxes they hold.
        EXPECT_EQ(provider->GetMinX(), 0);
        EXPECT_EQ(provider->GetMaxX(), 0);
        EXPECT_EQ(provider->GetMinY(), 0);
        EXPECT_EQ(provider->GetMaxY(), 0);
        // The ordered base finds the boxes in a window.
        EXPECT_EQ(provider->GetVisibleRange(1100, 0, 1150, 0), std::vector<std::uint64_t>({0, 1}));
        // Two boxes are placed, so index 2 is the first one past the end.
        EXPECT_THROW(provider->GetX(2), std::out_of_range);
        // The list is read at every call.
        Place(c.code, {});
        // The same provider that gave two boxes now gives none.
        EXPECT_EQ(provider->GetCount(), 0u);
    }
}

// A null data set is refused on construction, in the families with a side as in those without.
TEST_F(OverstepBoxes, AFamilyNeedsARide)
{
    EXPECT_THROW(VJaggyProfileOverstepData(nullptr), std::runtime_error);
    EXPECT_THROW(VCantingOverstepData(nullptr, -1), std::runtime_error);
}
