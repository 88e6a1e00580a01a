/*
 * Checks how axes turn data values into device positions and back, and how they choose a scale. A
 * scale is the number of data units per centimetre, so a larger number shows more data in the same
 * space. Scale lists are tested first, since the axes step through them and fit ranges with them.
 * The axes tests then use a fixture with an area and a round resolution, which keeps expected
 * positions easy to work out by hand. Tables of cases pair a setup step with a query or expected
 * values, and every case gets a new fixture, so no state carries over.
 */
#include <gtest/gtest.h>

#include <boost/lexical_cast.hpp>
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <vector>

#include "grlib/drawing/VArea.h"
#include "grlib/drawing/VAxes.h"
#include "grlib/drawing/VDrawingDevice.h"
#include "grlib/providers/VDataProvider.h"

namespace
{
// Copies the scales out in list order, so whole lists can be compared at once; the selected scale
// is not touched.
std::vector<double> Scales(const VScaleList& list)
{
    std::vector<double> values;
    for (std::size_t i = 0; i < list.GetCount(); ++i)
        values.push_back(list.GetScaleAt(i));
    return values;
}

// An area of the given size and a device of exactly 100 device units per centimetre, unless told 96 dpi.
struct AxesFixture
{
    AxesFixture(double width, double height, bool screen = false)
        : area(std::make_shared<VArea>()), device(std::make_shared<VDrawingDevice>())
    {
        area->SetSize(width, height);
        // With 100 units per centimetre the 1000 x 200 areas below are exactly 10 cm x 2 cm. The
        // screen variant keeps the device's default resolution.
        if (!screen)
            device->unitsPerCmX = device->unitsPerCmY = 100.0;
        axes = std::make_shared<VAxes>(area, device);
    }
    std::shared_ptr<VArea> area;
    std::shared_ptr<VDrawingDevice> device;
    std::shared_ptr<VAxes> axes;
};

// A provider that only knows its extremes.
class VExtremesProvider : public VDataProvider
{
public:
    VExtremesProvider(double minX, double maxX, double minY, double maxY)
        : minX(minX), maxX(maxX), minY(minY), maxY(maxY)
    {
    }
    // Reports no points at all, so ranges asked of the axes have to come from the extremes and not
    // from walking through points.
    std::uint64_t GetCount() const override { return 0; }
    double GetX(std::uint64_t) const override { return 0; }
    double GetY(std::uint64_t) const override { return 0; }
    double GetMinX() const override { return minX; }
    double GetMaxX() const override { return maxX; }
    double GetMinY() const override { return minY; }
    double GetMaxY() const override { return maxY; }

private:
    double minX, maxX, minY, maxY;
};

using AxesStep = std::function<void(VAxes&)>;
using AxesQuery = std::function<double(const VAxes&)>;
} // namespace

TEST(ScaleList, StandardListKeepsTheValuesOfAccumulatedAddition)
{
    const auto scales = Scales(VScaleList());
    // The count is 10 values up to about 0.1, 10 from 0.1 to about 1, 8 from 2 to 9, 17 from 15 to
    // 95 and 18 from 150 to 1000, which makes 63.
    ASSERT_EQ(scales.size(), 63u);
    EXPECT_EQ(scales.front(), 0.01);
    // Exact comparison is intended: repeated adding of 0.01 gives this value and not 0.06.
    // Computing start + i * step instead could change the last bits.
    EXPECT_EQ(scales[5], 0.060000000000000005);
    EXPECT_EQ(scales[9], 0.09999999999999999);
    EXPECT_EQ(scales[10], 0.1);
    EXPECT_EQ(scales[12], 0.30000000000000004);
    EXPECT_EQ(scales[19], 0.9999999999999999);
    EXPECT_EQ(scales[20], 2.0);
    EXPECT_EQ(scales[28], 15.0);
    EXPECT_EQ(scales[45], 150.0);
    EXPECT_EQ(scales.back(), 1000.0);
    // The ranges do not meet in these values: 9 is followed by 15 and 95 by 150, and the tenth
    // step of 0.1 ends just under 1.
    for (const double missing : {1.0, 10.0, 100.0})
        EXPECT_EQ(std::count(scales.begin(), scales.end(), missing), 0) << missing;
    EXPECT_EQ(VScaleList().GetScale(), 0.01);
    // Valid indexes end at 62; one past the end gives the fallback 10 instead of failing.
    EXPECT_EQ(VScaleList().GetScaleAt(63), 10.0);
}

TEST(ScaleList, TextFormsGiveTheirScalesAndStartAtTheSmallest)
{
    struct Case
    {
        const wchar_t* text;
        std::vector<double> scales;
    };
    // Slashes mean first, last and step, semicolons a plain list that is sorted and freed of
    // duplicates; a comma works as a decimal point. A range without exactly three parts, with its
    // ends reversed or with a step of zero or less gives an empty list, whose scale falls back to
    // 10.
    const Case cases[] = {
        {L"1/2/0.5", {1, 1.5, 2}},
        {L"5;1;3;1", {1, 3, 5}},
        {L"1,5;2", {1.5, 2}},
        {L"0,1/0,3/0,1", {0.1, 0.2}}, // the third value, 0.30000000000000004, lies above 0.3
        {L"1/2", {}},
        {L"1/2/3/4", {}},
        {L"3/1/1", {}},
        {L"1/2/0", {}},
        {L"1/2/-1", {}},
    };
    for (const auto& c : cases)
    {
        // Widths are narrowed character by character, which is enough for labels in plain ASCII.
        SCOPED_TRACE(testing::Message() << std::string(c.text, c.text + wcslen(c.text)));
        const VScaleList list(c.text);
        EXPECT_EQ(Scales(list), c.scales);
        EXPECT_EQ(list.GetScale(), c.scales.empty() ? 10.0 : c.scales.front());
    }
    EXPECT_EQ(VScaleList(L"").GetCount(), 63u);
    // From 20 to 200 in steps of 10, both ends included: 180 / 10 + 1 = 19.
    EXPECT_EQ(VScaleList(L"20/200/10").GetCount(), 19u);
    EXPECT_EQ(Scales(VScaleList::FromRange(1, 2, 0.5)), (std::vector<double>{1, 1.5, 2}));
}

TEST(ScaleList, PieceThatIsNotANumberFailsWithTheConversionError)
{
    // Empty pieces and spaces are not forgiven. In the last text the semicolon splits first, which
    // leaves 2/3/4 as one piece that is no number.
    for (const wchar_t* text : {L"1;2;", L"1; 2", L";1", L"a", L"1/x/2", L"1;2/3/4"})
        EXPECT_THROW(VScaleList list(text), boost::bad_lexical_cast) << std::string(text, text + wcslen(text));
}

TEST(ScaleList, SelectingAddsTheValueAndSteppingStopsAtTheEnds)
{
    VScaleList list;
    // 3.7 is not a standard scale, so selecting it inserts it between 3 and 4. It stays after
    // stepping away, which is why two steps up from 3 are needed to reach 4.
    list.Select(3.7);
    EXPECT_EQ(list.GetCount(), 64u);
    EXPECT_EQ(list.GetScale(), 3.7);
    list.StepDown();
    EXPECT_EQ(list.GetScale(), 3.0);
    list.StepUp();
    list.StepUp();
    EXPECT_EQ(list.GetScale(), 4.0);
    list.Select(1000);
    list.StepUp();
    EXPECT_EQ(list.GetScale(), 1000.0);
    list.Select(0.01);
    list.StepDown();
    EXPECT_EQ(list.GetScale(), 0.01);
    // 1000 and 0.01 were in the list already, so selecting them added nothing.
    EXPECT_EQ(list.GetCount(), 64u);

    // An empty list must survive stepping in either direction, with nothing inserted and the
    // fallback still in place.
    VScaleList empty(L"1/2");
    empty.StepUp();
    empty.StepDown();
    EXPECT_EQ(empty.GetScale(), 10.0);
    EXPECT_EQ(empty.GetCount(), 0u);
}

TEST(Axes, NeedAnAreaAndADevice)
{
    const auto area = std::make_shared<VArea>();
    const auto device = std::make_shared<VDrawingDevice>();
    for (const auto& [a, d] :
         {std::pair{std::shared_ptr<VArea>(), device}, std::pair{area, std::shared_ptr<VDrawingDevice>()}})
    {
        try
        {
            VAxes axes(a, d);
            ADD_FAILURE() << "no error";
        }
        catch (const std::runtime_error& error)
        {
            // Only the start of the message is fixed, so what follows the colon may change when
            // the source moves.
            EXPECT_EQ(std::string(error.what()).rfind("Null pointer VAxes.cpp:", 0), 0u) << error.what();
        }
    }
}

TEST(Axes, AreActiveWhileTheirAreaIs)
{
    AxesFixture f(100, 100);
    EXPECT_FALSE(f.axes->IsActive());
    // The area is activated after the axes were built, so the axes have to ask it each time
    // instead of keeping a copy of the flag.
    f.area->SetActive(true);
    EXPECT_TRUE(f.axes->IsActive());
}

TEST(Axes, ConvertBetweenDataAndDeviceCoordinates)
{
    struct Case
    {
        const char* name;
        AxesStep setup;
        AxesQuery query;
        double expected;
    };
    // Area 1000 x 200 at 100 device units per cm unless told otherwise; y scale 2, x scale 2, origin x 10.
    const AxesStep none = [](VAxes&) {};
    // Worked through: x 15 is (15 - 10) / 2 = 2.5 cm, so 250 from the left, or 750 when reversed.
    // The y zero line lies at half the height, 100, and y 1.5 is 75 units above it, so 25. For y
    // -0.99 the result 149.5 rounds to 150. Queries from device to data run the same steps
    // backwards.
    const Case cases[] = {
        {"x at the smallest scale on screen", none, [](const VAxes& a) { return a.XToDevice(0.01); }, 38},
        {"x from the origin", [](VAxes& a) { a.SetOriginX(10); }, [](const VAxes& a) { return a.XToDevice(15); }, 250},
        {"x reversed counts from the right edge", [](VAxes& a) { a.SetReversedX(true); },
         [](const VAxes& a) { return a.XToDevice(15); }, 750},
        {"device x back to data", none, [](const VAxes& a) { return a.DeviceToX(250); }, 15},
        {"device x back to data, reversed", [](VAxes& a) { a.SetReversedX(true); },
         [](const VAxes& a) { return a.DeviceToX(250); }, 25},
        {"left edge", none, [](const VAxes& a) { return a.GetMinX(); }, 10},
        {"right edge", none, [](const VAxes& a) { return a.GetMaxX(); }, 30},
        {"reversed: the minimum lies at the right edge", [](VAxes& a) { a.SetReversedX(true); },
         [](const VAxes& a) { return a.XToDevice(a.GetMinX()); }, 1000},
        {"reversed: the maximum lies at the left edge", [](VAxes& a) { a.SetReversedX(true); },
         [](const VAxes& a) { return a.GetMaxX(); }, 30},
        {"y above the zero line", none, [](const VAxes& a) { return a.YToDevice(1.5); }, 25},
        {"y below the zero line, rounded half up", none, [](const VAxes& a) { return a.YToDevice(-0.99); }, 150},
        {"y zero line at 20 per cent", [](VAxes& a) { a.SetZeroPositionY(20); },
         [](const VAxes& a) { return a.YToDevice(0); }, 40},
        {"y from the origin", [](VAxes& a) { a.SetOriginY(4); }, [](const VAxes& a) { return a.YToDevice(4); }, 100},
        {"y reversed grows downwards", [](VAxes& a) { a.SetReversedY(true); },
         [](const VAxes& a) { return a.YToDevice(1.5); }, 175},
        {"relative y wraps from above",
         [](VAxes& a)
         {
             // At scale 1 the value 1.3 lies 130 units above the middle, at -30; adding the height
             // of 200 brings it back in at 170.
             a.SetRelative(true);
             a.SelectScaleY(1);
         },
         [](const VAxes& a) { return a.YToDevice(1.3); }, 170},
        {"relative y wraps from below",
         [](VAxes& a)
         {
             // -3.3 lies 330 units below the middle, at 430; taking off the height twice leaves
             // 30.
             a.SetRelative(true);
             a.SelectScaleY(1);
         },
         [](const VAxes& a) { return a.YToDevice(-3.3); }, 30},
        {"relative reversed y does not wrap",
         [](VAxes& a)
         {
             // Reversed axes skip the wrapping: 6 / 2 = 3 cm below the middle gives 400, well
             // outside the area of 200.
             a.SetRelative(true);
             a.SetReversedY(true);
         },
         [](const VAxes& a) { return a.YToDevice(6); }, 400},
        {"device y back to data", none, [](const VAxes& a) { return a.DeviceToY(50); }, 1},
        {"device y back to data, reversed", [](VAxes& a) { a.SetReversedY(true); },
         [](const VAxes& a) { return a.DeviceToY(50); }, -1},
        {"relative device y gives 0", [](VAxes& a) { a.SetRelative(true); },
         [](const VAxes& a) { return a.DeviceToY(50); }, 0},
        {"top edge", none, [](const VAxes& a) { return a.GetMaxY(); }, 2},
        {"bottom edge", none, [](const VAxes& a) { return a.GetMinY(); }, -2},
        {"reversed: the maximum lies at the bottom edge", [](VAxes& a) { a.SetReversedY(true); },
         [](const VAxes& a) { return a.YToDevice(a.GetMaxY()); }, 200},
        {"data distance to cm", none, [](const VAxes& a) { return a.DataDistanceToCmX(5); }, 2.5},
        {"cm to data", none, [](const VAxes& a) { return a.CmToDataY(3); }, 6},
        {"base font size", none, [](const VAxes& a) { return a.GetBaseFontSize(); }, 25},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The expected value 38 itself marks the one screen case, where 0.01 at scale 0.01 is 1
        // cm, or 37.8 units rounded. A new case expecting 38 would silently lose the origin and
        // scales set below.
        AxesFixture f(1000, 200, c.expected == 38);
        if (c.expected != 38)
        {
            f.axes->SetOriginX(10);
            f.axes->SelectScaleX(2);
            f.axes->SelectScaleY(2);
        }
        c.setup(*f.axes);
        EXPECT_DOUBLE_EQ(c.query(*f.axes), c.expected);
    }
}

TEST(Axes, FittingCentresTheRangeOnTheSmallestScaleThatShowsIt)
{
    struct Case
    {
        const char* name;
        AxesStep fit;
        double scaleX;
        double originX;
        double scaleY;
        double originY;
    };
    // Area 10 cm x 2 cm, standard lists (10 and 100 are not among them).
    const Case cases[] = {
        {"x needs 10, the next is 15", [](VAxes& a) { a.FitScaleX(0, 100); }, 15, 50, 0.01, 0},
        {"x ends exactly at the edges", [](VAxes& a) { a.FitScaleX(0, 90); }, 9, 45, 0.01, 0},
        {"x reversed",
         [](VAxes& a)
         {
             a.SetReversedX(true);
             a.FitScaleX(0, 100);
         },
         15, 50, 0.01, 0},
        {"x too wide keeps the largest", [](VAxes& a) { a.FitScaleX(0, 1e6); }, 1000, 5e5, 0.01, 0},
        {"x over a list of its own",
         [](VAxes& a)
         {
             a.SetAvailableScalesX(VScaleList(L"20/200/10"));
             a.FitScaleX(0, 1000);
         },
         100, 500, 0.01, 0},
        {"y of one value takes the smallest", [](VAxes& a) { a.FitScaleY(0, 0); }, 0.01, 0, 0.01, 0},
        {"y ends exactly at the edges", [](VAxes& a) { a.FitScaleY(-1, 3); }, 0.01, 0, 2, 1},
        {"y reversed",
         [](VAxes& a)
         {
             a.SetReversedY(true);
             a.FitScaleY(-1, 3);
         },
         0.01, 0, 2, 1},
        {"y too high keeps the largest", [](VAxes& a) { a.FitScaleY(-1e6, 1e6); }, 0.01, 0, 1000, 0},
        {"y to the fixed range",
         [](VAxes& a)
         {
             a.SetMinY(-10);
             a.SetMaxY(30);
             a.FitScaleYToRange();
         },
         0.01, 0, 20, 10},
        {"y to a fixed range of one value: 1 % of it either side",
         [](VAxes& a)
         {
             // 1 % of 1520 is 15.2, so the range is 30.4 high; over 2 cm that needs 15.2, and the
             // next scale is 20.
             a.SetMinY(1520);
             a.SetMaxY(1520);
             a.FitScaleYToRange();
         },
         0.01, 0, 20, 1520},
        {"y to a fixed range of one small value: 1 either side",
         [](VAxes& a)
         {
             // 1 % of 0.5 would be tiny, so 1 is used either side: a height of 2 over 2 cm needs
             // scale 1. With 1 % alone the result would be 0.5, which this list can tell apart.
             a.SetAvailableScalesY(VScaleList(L"0.5;1;2"));
             a.SetMinY(-0.5);
             a.SetMaxY(-0.5);
             a.FitScaleYToRange();
         },
         0.01, 0, 1, -0.5},
        {"empty list only centres",
         [](VAxes& a)
         {
             // There is no scale to choose from, so the scale reads as the fallback 10 and just
             // the origin moves to the middle, 500.
             a.SetAvailableScalesY(VScaleList(L"1/2"));
             a.FitScaleY(0, 1000);
         },
         0.01, 0, 10, 500},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        AxesFixture f(1000, 200);
        // Moved away from the middle first, so that the check for 50 below proves that fitting put
        // it back.
        f.axes->SetZeroPositionY(0);
        c.fit(*f.axes);
        EXPECT_EQ(f.axes->GetScaleX(), c.scaleX);
        EXPECT_EQ(f.axes->GetOriginX(), c.originX);
        EXPECT_EQ(f.axes->GetScaleY(), c.scaleY);
        EXPECT_EQ(f.axes->GetOriginY(), c.originY);
        // 0.01 is the starting scale and marks an axis the case did not fit. A fitted x origin
        // must land in the middle of the 1000 units, not at the left edge.
        if (c.scaleX != 0.01)
        {
            EXPECT_EQ(f.axes->XToDevice(c.originX), 500);
        }
        if (c.scaleY != 0.01)
        {
            EXPECT_EQ(f.axes->GetZeroPositionY(), 50);
        }
    }
}

TEST(Axes, ScaleStepsAndSelectionWorkOnTheirOwnAxis)
{
    AxesFixture f(100, 100);
    f.axes->SelectScaleY(3.7);
    // Increasing enlarges the picture, so the number of data units per centimetre drops from 3.7
    // to 3.
    f.axes->IncreaseScaleY();
    EXPECT_EQ(f.axes->GetScaleY(), 3.0);
    f.axes->DecreaseScaleY();
    EXPECT_EQ(f.axes->GetScaleY(), 3.7);
    f.axes->IncreaseScaleX();
    EXPECT_EQ(f.axes->GetScaleX(), 0.01);
    f.axes->SelectScaleX(1000);
    f.axes->DecreaseScaleX();
    EXPECT_EQ(f.axes->GetScaleX(), 1000.0);

    VScaleList list(L"1;2;3");
    // The selection made in the list is taken over with it, but the axes step a copy: the caller's
    // list still reads 2 at the end.
    list.Select(2);
    f.axes->SetAvailableScalesY(list);
    EXPECT_EQ(f.axes->GetScaleY(), 2.0);
    f.axes->DecreaseScaleY();
    EXPECT_EQ(f.axes->GetScaleY(), 3.0);
    EXPECT_EQ(list.GetScale(), 2.0);
}

TEST(Axes, FixedRangeExistsOnlyWhenMaxIsAboveMinAndTheAxesAreNotRelative)
{
    AxesFixture f(100, 100);
    EXPECT_FALSE(f.axes->HasYRange());
    EXPECT_FALSE(f.axes->HasSingleValueY());
    f.axes->SetMinY(1);
    f.axes->SetMaxY(1);
    // Equal limits are no range but count as a single value; limits never set count as neither,
    // and relative axes report neither.
    EXPECT_FALSE(f.axes->HasYRange());
    EXPECT_TRUE(f.axes->HasSingleValueY()) << "a constant channel's range";
    f.axes->SetRelative(true);
    EXPECT_FALSE(f.axes->HasSingleValueY());
    f.axes->SetRelative(false);
    f.axes->SetMaxY(2);
    EXPECT_TRUE(f.axes->HasYRange());
    EXPECT_FALSE(f.axes->HasSingleValueY());
    f.axes->SetRelative(true);
    EXPECT_FALSE(f.axes->HasYRange());
}

TEST(Axes, DataRangeSpansAllProviders)
{
    AxesFixture f(1000, 200);
    // The starting limits are inverted, largest double for the minimum and its negative for the
    // maximum, so any ordinary value from a provider replaces both.
    EXPECT_EQ(f.axes->GetDataMinY(), std::numeric_limits<double>::max());
    EXPECT_EQ(f.axes->GetDataMaxY(), -std::numeric_limits<double>::max());
    EXPECT_FALSE(f.axes->HasDataRange());

    f.axes->AddDataProvider(std::make_shared<VExtremesProvider>(20, 100, 2, 2));
    EXPECT_FALSE(f.axes->HasDataRange()) << "a flat line has no range";
    // Together the providers span x 0 to 100 and y -1 to 2, with each extreme taken from whichever
    // provider reaches furthest.
    f.axes->AddDataProvider(std::make_shared<VExtremesProvider>(0, 40, -1, 0));
    EXPECT_EQ(f.axes->GetDataMinY(), -1.0);
    EXPECT_EQ(f.axes->GetDataMaxY(), 2.0);
    EXPECT_TRUE(f.axes->HasDataRange());

    f.axes->FitScaleXToData();
    EXPECT_EQ(f.axes->GetScaleX(), 15.0);
    EXPECT_EQ(f.axes->GetOriginX(), 50.0);
    // A height of 3 over 2 cm needs 1.5, and the next standard scale is 2; the origin is the
    // middle of -1 and 2.
    f.axes->FitScaleYToData();
    EXPECT_EQ(f.axes->GetScaleY(), 2.0);
    EXPECT_EQ(f.axes->GetOriginY(), 0.5);

    f.axes->SetRelative(true);
    EXPECT_FALSE(f.axes->HasDataRange());
}
