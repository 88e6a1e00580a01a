/*
 * Checks grid lines, coordinate marks, scale bars, constant lines, ranges and tracked values by
 * drawing each on a canvas and reading its pixels. Lines are found as runs of ink along one row or
 * column and compared with positions computed from the same axes. Texts are mostly compared with a
 * reference picture drawn by direct cairo calls in the same font, with a separate check that ink
 * exists, as two blank pictures would also agree. Small providers that lack values at chosen
 * places exercise the rules for absent data.
 */
#include <gtest/gtest.h>

#include <boost/format.hpp>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "grlib/elements/ElementFonts.h"
#include "grlib/elements/VCoordinatesElements.h"
#include "grlib/elements/VGridLinesElements.h"
#include "grlib/elements/VScaleElement.h"
#include "grlib/elements/VTrackElements.h"
#include "grlib/elements/VYLineElements.h"
#include "grlib/elements/tests/VTestCanvas.h"
#include "grlib/elements/tests/ElementTestProviders.h"

namespace
{
// The first pixel of each run of ink along a column (vertical) or a row.
std::vector<int> InkRuns(const VTestCanvas& image, int fixed, int from, int to, bool alongColumn)
{
    // The scan covers from up to but not including to. Ink already present at from counts as a run
    // starting there, because the scan begins outside any run.
    std::vector<int> runs;
    bool inside = false;
    for (int i = from; i < to; ++i)
    {
        // The fixed coordinate is x when scanning down a column and y when scanning along a row.
        const bool ink = alongColumn ? image.IsInk(fixed, i) : image.IsInk(i, fixed);
        if (ink && !inside)
            runs.push_back(i);
        inside = ink;
    }
    return runs;
}

// A line 2 pixels wide centred on device position d covers d - 1 and d.
std::vector<int> LineRuns(const std::vector<double>& positions, int offset)
{
    // The offset moves positions from the area into the picture: position 100 in an area whose top
    // is at 20 gives a run starting at 119.
    std::vector<int> runs;
    for (double d : positions)
        runs.push_back(static_cast<int>(d) - 1 + offset);
    return runs;
}

// Checks the exception's type and the start of its message. The inner handler rethrows so that
// EXPECT_THROW still sees the exception, and an exception of another type passes the handler by
// and fails there.
void ExpectNullPointer(const std::function<void()>& construct)
{
    EXPECT_THROW(
        try { construct(); } catch (const std::runtime_error& error) {
            // rfind with position 0 can match at the very start alone, so this tests for a prefix.
            EXPECT_EQ(std::string(error.what()).rfind("Null pointer ", 0), 0u);
            throw;
        },
        std::runtime_error);
}

// A provider that has points but no value anywhere, as the line and band providers.
class VNoValuePoints : public VTestPoints
{
public:
    // The single point makes the provider count as non-empty, so a refusal must come from the
    // missing value and not from a lack of points.
    VNoValuePoints() : VTestPoints(L"", {{0, 1}}) {}
    double GetYAt(double) const override { return PROVIDER_NO_VALUE; }
};

// Values only up to x 5: a provider whose data end before the pointer.
class VShortPoints : public VTestPoints
{
public:
    VShortPoints() : VTestPoints(L"", {{0, 1}, {5, 1}}) {}
    // There is a value at x 0 but none at 10, where the tracking test puts its pointer. The item
    // is therefore accepted and yet has nothing to show.
    double GetYAt(double x) const override { return x > 5 ? PROVIDER_NO_VALUE : 1; }
};

// Box edges are inclusive, and the match is exact, so pixels blended at the edge of a letter are
// not counted.
int CountColour(const VTestCanvas& image, const VInkBox& box, std::uint32_t colour)
{
    int count = 0;
    for (int y = box.top; y <= box.bottom; ++y)
        for (int x = box.left; x <= box.right; ++x)
            count += image.Pixel(x, y) == colour;
    return count;
}

// The box of the pixels of one colour (0xRRGGBB).
VInkBox ColourBox(const VTestCanvas& image, std::uint32_t colour)
{
    // Appends a full alpha byte to turn the pixel colour into the form InkOf takes: 0xffff00
    // becomes 0xffff00ff.
    return image.InkOf((colour << 8) | 0xffu);
}

// The two equal points lie so far apart that every x shown in these tests falls between them.
std::shared_ptr<VTestPoints> Constant(double value, const std::wstring& label)
{
    return std::make_shared<VTestPoints>(
        L"", std::vector<VTestPoint>{{-1e9, value, 0, label}, {1e9, value, 0, label}});
}
} // namespace

TEST(GridElements, MissingRequiredReferencesAreRefused)
{
    auto axes = MakeTestAxes(MakeTestArea(0, 0, 10, 10), MakeTestDevice(), 1, 1);
    auto points = std::make_shared<VTestPoints>();
    auto dataSet = std::make_shared<VDataSet>();
    ExpectNullPointer([&] { VGridLinesXElement(nullptr, true); });
    ExpectNullPointer([&] { VGridLinesYElement(nullptr, true, -1); });
    ExpectNullPointer([&] { VCoordinatesGridElement(nullptr, axes); });
    ExpectNullPointer([&] { VCoordinatesGridElement(points, nullptr); });
    ExpectNullPointer([&] { VCoordinatesTextElement(nullptr, axes, 5); });
    ExpectNullPointer([&] { VScaleElement(nullptr, true, true); });
    ExpectNullPointer([&] { VConstantLineYElement(nullptr, axes, 3, 3, 255, 255, 0.2, 15, 4); });
    ExpectNullPointer([&] { VRangeYElement(points, nullptr, 255, 255); });
    ExpectNullPointer([&] { VTrackCoordElement(axes, points, nullptr); });
    ExpectNullPointer([&] { VTrackCoordElement(axes, nullptr, dataSet); });
    ExpectNullPointer([&] { VTrackValueElement(nullptr, points); });
    // Here the element itself is valid and the null is refused by AddItem, so the check covers the
    // method and not the constructor.
    ExpectNullPointer([&] { VTrackValueElement(axes, points).AddItem(nullptr, 255); });
}

TEST(GridElements, HorizontalLinesSitAtMultiplesOfTheStepChosenByTheSpanOnPaper)
{
    struct Case
    {
        const char* name;
        double height;
        // The value at the middle of the area's height. With 100.25 and 2 cm the window runs from
        // 99.25 to 101.25, which holds 99.5, 100, 100.5 and 101.
        double originY;
        std::vector<double> values; // lines expected, the zero line included when visible
    };
    // Scale 1 per cm at 100 units per cm: 200 units are exactly 2 cm (half steps), 201 are 2.01 cm (whole
    // steps). A window away from zero still has its lines at multiples counted from zero.
    const std::vector<Case> cases = {
        {"2 cm", 200, 0, {1, 0.5, 0, -0.5, -1}},
        {"2.01 cm", 201, 0, {1, 0, -1}},
        {"window without zero", 200, 100.25, {101, 100.5, 100, 99.5}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto area = MakeTestArea(10, 20, 300, c.height);
        auto axes = MakeTestAxes(area, MakeTestDevice(), 1, 1, 0, c.originY);
        VTestCanvas image(320, 260);
        // Numbers are switched off so that the column scanned below meets lines and no text.
        VGridLinesYElement(axes, false, GRID_NUMBERS_LEFT).Render(image.Context());
        std::vector<double> expected;
        for (double v : c.values)
            expected.push_back(axes->YToDevice(v));
        // Column 30 lies inside the area, which starts at x 10, and 20 is the area's top in the
        // picture.
        EXPECT_EQ(InkRuns(image, 30, 0, 260, true), LineRuns(expected, 20));
        // Black at a quarter opacity.
        EXPECT_EQ(image.Pixel(30, 20 + static_cast<int>(expected.back())), 0xbfbfbfu);
    }
}

TEST(GridElements, HorizontalLineNumbersStandBesideTheArea)
{
    for (const int side : {GRID_NUMBERS_LEFT, GRID_NUMBERS_RIGHT})
    {
        SCOPED_TRACE(side);
        // At 201 units high the lines stand at whole steps, which gives the three numbers 1.00, 0
        // and -1.00.
        auto area = MakeTestArea(100, 20, 200, 201);
        auto axes = MakeTestAxes(area, MakeTestDevice(), 1, 1);
        VTestCanvas image(400, 260);
        VGridLinesYElement(axes, true, side).Render(image.Context());
        const auto expected =
            DrawReference(400, 260,
                          [&](cairo_t* context)
                          {
                              SetFont(context, GetFontArial(), 25);
                              for (const auto& [value, text] : std::vector<std::pair<double, std::wstring>>{
                                       {1, L"1.00"}, {0, L"0"}, {-1, L"-1.00"}})
                              {
                                  cairo_text_extents_t extents;
                                  TextExtents(context, text, &extents);
                                  // On the left the number ends 10 units before the area's edge at
                                  // 100, so its width must be taken off. On the right it starts 10
                                  // units after the edge at 300.
                                  const double x = side == GRID_NUMBERS_LEFT ? 100 - 10 - extents.width : 300 + 10;
                                  // Cairo places text by its base line, so half the text height is
                                  // added to centre the number on its line.
                                  cairo_move_to(context, x, 20 + axes->YToDevice(value) + extents.height / 2);
                                  ShowText(context, text);
                              }
                          });
        // Outside the area only the numbers are drawn.
        const int x0 = side == GRID_NUMBERS_LEFT ? 0 : 301;
        const int x1 = side == GRID_NUMBERS_LEFT ? 99 : 400;
        // The comparison is limited to the strip beside the area, because the reference picture
        // has no grid lines.
        EXPECT_EQ(image.CountDifferences(*expected, x0, 0, x1 - 1, 259), 0);
        EXPECT_GT(image.CountInk(x0, 0, x1 - 1, 259), 0);
    }
}

TEST(GridElements, VerticalLinesRunFromZeroInBothDirectionsWithADarkerZeroLine)
{
    struct Case
    {
        const char* name;
        // The value at the area's left edge. From -15 the 3 cm at 10 m per cm reach 15, so the
        // lines -10, 0 and 10 are visible.
        double originX;
        std::vector<double> values;
    };
    // 10 m per cm over 300 units (3 cm): one line per 10 m.
    const std::vector<Case> cases = {
        {"around zero", -15, {-10, 0, 10}},
        {"away from zero", 1005, {1010, 1020, 1030}},
        {"below zero", -1035, {-1030, -1020, -1010}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto area = MakeTestArea(0, 0, 300, 100);
        auto axes = MakeTestAxes(area, MakeTestDevice(), 10, 1, c.originX);
        VTestCanvas image(300, 140);
        VGridLinesXElement(axes, false).Render(image.Context());
        std::vector<double> expected;
        for (double v : c.values)
            expected.push_back(axes->XToDevice(v));
        // Scans row 10 across the whole width. The shades are checked afterwards at the same
        // positions: 0x9b for zero, and the lighter 0xcd for the other lines.
        EXPECT_EQ(InkRuns(image, 10, 0, 300, false), LineRuns(expected, 0));
        for (std::size_t i = 0; i < c.values.size(); ++i)
            EXPECT_EQ(image.Pixel(static_cast<int>(expected[i]), 10), c.values[i] == 0 ? 0x9b9b9bu : 0xcdcdcdu);
    }
}

TEST(GridElements, VerticalLineNumbersReadDownwardsUnderTheArea)
{
    auto area = MakeTestArea(0, 0, 300, 100);
    // With -15 at the left edge, the lines -10, 0 and 10 fall at 50, 150 and 250, the x positions
    // used in the reference.
    auto axes = MakeTestAxes(area, MakeTestDevice(), 10, 1, -15);
    VTestCanvas image(300, 200);
    VGridLinesXElement(axes, true).Render(image.Context());
    const auto expected =
        DrawReference(300, 200,
                      [&](cairo_t* context)
                      {
                          // The zero starts 2 units below the area's edge at 100 and the other
                          // numbers 10 units below it.
                          SetFont(context, GetFontArial(), 25);
                          for (const auto& [x, y, text] : std::vector<std::tuple<double, double, std::wstring>>{
                                   {150, 102, L"0"}, {250, 110, L"10.0"}, {50, 110, L"-10.0"}})
                          {
                              // Saving and restoring around each number matters because translate
                              // and rotate accumulate. Without it the second number would be
                              // placed in the turned system of the first.
                              cairo_save(context);
                              cairo_translate(context, x, y);
                              // In cairo y grows downwards, so a positive quarter turn makes the
                              // text run down the page.
                              cairo_rotate(context, M_PI / 2);
                              cairo_move_to(context, 0, 0);
                              ShowText(context, text);
                              cairo_restore(context);
                          }
                      });
    // Starts at row 100, just under the area, since the reference holds no grid lines.
    EXPECT_EQ(image.CountDifferences(*expected, 0, 100, 299, 199), 0);
    EXPECT_GT(image.CountInk(0, 100, 299, 199), 0);
}

namespace
{
// Kilometres 4 to 7 from 0 m (flags 3, 0, 1, 4), and nine pickets of kilometre 5 (the last left out, so that
// no picket line falls on a kilometre line).
std::shared_ptr<VTestPoints> Kilometres()
{
    auto points = std::make_shared<VTestPoints>();
    const std::uint64_t kinds[] = {COORDINATE_FIRST_KM, COORDINATE_KM_BY_FIVE, COORDINATE_KM, COORDINATE_LAST_KM};
    for (int k = 0; k < 4; ++k)
    {
        // Each kilometre is 1000 m long and starts at 1000 * k, so the last one, labelled 7, ends
        // at 4000.
        points->points.push_back({1000.0 * k, 0, kinds[k], std::to_wstring(4 + k), 1000});
        // The pickets are added right after their own kilometre, which keeps x from ever
        // decreasing: 1000, then 1000 to 1800, then 2000. The index sits in the high half of the
        // flags and the label is one more than it. A picket's line stands at its end, so the ninth
        // gives 1900, while a tenth would give 2000, where kilometre 6 begins.
        if (k == 1)
            for (std::uint64_t p = 0; p < 9; ++p)
                points->points.push_back(
                    {1000.0 + 100.0 * p, 0, COORDINATE_PICKET | (p << 32), std::to_wstring(p + 1), 100});
    }
    return points;
}
} // namespace

TEST(GridElements, CoordinateLinesFollowTheKindAndTheScale)
{
    struct Case
    {
        const char* name;
        double scale;
        std::vector<double> solid;
        std::vector<double> dashed;
        std::vector<double> pickets;
        // Places where no line may stand, although a kilometre starts or a picket ends there.
        std::vector<double> none;
    };
    // At 1500 m per cm a kilometre is shorter than 1 cm: only kilometre 5 (divisible by 5), the first one and
    // the end of the last stay. At 150 m per cm kilometres and pickets all show.
    const std::vector<Case> cases = {
        {"coarse", 1500, {0, 4000}, {1000}, {}, {2000, 3000, 1300}},
        {"fine", 150, {0, 4000}, {1000, 2000, 3000}, {1100, 1400, 1900}, {}},
    };
    auto coordinates = Kilometres();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto area = MakeTestArea(0, 0, 2800, 60);
        // The origin of -150 moves x 0 clear of the left edge, by 10 units at 1500 m per cm and by
        // 100 at 150. The fine case shows up to -150 + 28 * 150 = 4050 m, so the end at 4000 is
        // still in the picture.
        auto axes = MakeTestAxes(area, MakeTestDevice(), c.scale, 1, -150);
        VTestCanvas image(2800, 60);
        VCoordinatesGridElement(coordinates, axes).Render(image.Context());
        const auto column = [&](double x) { return static_cast<int>(axes->XToDevice(x)); };
        for (double x : c.solid)
        {
            // A solid line has to ink both of its columns in all 57 rows from 1 to 57, so a single
            // gap would fail the count.
            EXPECT_EQ(image.CountInk(column(x) - 1, 1, column(x), 57), 2 * 57) << x;
            EXPECT_EQ(image.Pixel(column(x), 30), 0u) << x;
        }
        for (double x : c.dashed)
        {
            // Row 10 lies in the first dash, which covers rows 0 to 25, and row 30 in the gap that
            // follows it.
            EXPECT_EQ(image.Pixel(column(x), 10), 0u) << x;
            EXPECT_FALSE(image.IsInk(column(x), 30)) << x; // in the gap of 0.25 cm after 0.25 cm
        }
        for (double x : c.pickets)
            EXPECT_EQ(image.Pixel(column(x), 5), 0x808080u) << x;
        for (double x : c.none)
            EXPECT_EQ(image.CountInk(column(x) - 2, 0, column(x) + 1, 59), 0) << x;
    }
}

TEST(GridElements, CoordinateTextsLabelTheShownKilometresBelowTheArea)
{
    auto coordinates = Kilometres();
    auto area = MakeTestArea(0, 0, 300, 50);
    auto axes = MakeTestAxes(area, MakeTestDevice(), 1500, 1, -150);
    VTestCanvas image(300, 120);
    VCoordinatesTextElement(coordinates, axes, COORD_TEXT_BELOW).Render(image.Context());
    // With the texts placed below, the area itself has to stay blank.
    EXPECT_EQ(image.CountInk(0, 0, 299, 49), 0);
    const auto expected = DrawReference(
        300, 120,
        [&](cairo_t* context)
        {
            SetFont(context, GetFontArialBold(), 25);
            for (const auto& [x, text] : std::vector<std::pair<double, std::wstring>>{{0, L"4"}, {1000, L"5"}})
            {
                const double d = axes->XToDevice(x);
                cairo_move_to(context, d, 50);
                // The tick runs 40 units down from the area's bottom edge at 50.
                cairo_line_to(context, d, 90);
                cairo_stroke(context);
                cairo_text_extents_t extents;
                TextExtents(context, text, &extents);
                // The number stands 10 units to the right of its tick. Its base line is one text
                // height plus 10 below the edge, which leaves 10 units free above it.
                cairo_move_to(context, d + 10, 50 + extents.height + 10);
                ShowText(context, text);
            }
        });
    EXPECT_EQ(image.CountDifferences(*expected), 0);

    // Reversed, a kilometre's text ends before its line, a picket's starts after its end.
    auto fine = MakeTestAxes(MakeTestArea(0, 0, 2800, 50), MakeTestDevice(), 150, 1, -150);
    // On the reversed axis larger x lies further left, so a kilometre extends to the left of its
    // starting line.
    fine->SetReversedX(true);
    VTestCanvas reversed(2800, 120);
    VCoordinatesTextElement(coordinates, fine, 0).Render(reversed.Context());
    const int km7 = static_cast<int>(fine->XToDevice(3000));
    // x 1300 is the end of the picket labelled 3, which starts at 1200 and on this axis lies to
    // the right of its end.
    const int picket3 = static_cast<int>(fine->XToDevice(1300));
    // Each window keeps 2 or 3 pixels away from the line, so that the line's own ink is not taken
    // for text.
    EXPECT_FALSE(reversed.Ink(km7 - 60, 5, km7 - 3, 39).Empty());
    EXPECT_TRUE(reversed.Ink(km7 + 2, 5, km7 + 59, 39).Empty());
    EXPECT_FALSE(reversed.Ink(picket3 + 2, 5, picket3 + 39, 39).Empty());
    EXPECT_EQ(reversed.CountInk(0, 50, 2799, 119), 0); // text position other than 5: at the top edge
}

// An area that ends at the picture's bottom edge has no room under it: the ticks rise from its bottom edge and
// the numbers stand on a line 0.1 cm above it.
TEST(GridElements, CoordinateTextsStandInsideTheAreaWhereThePictureEndsUnderIt)
{
    auto coordinates = Kilometres();
    auto axes = MakeTestAxes(MakeTestArea(0, 0, 300, 50), MakeTestDevice(), 1500, 1, -150);
    // The picture is exactly as high as the area, which is the condition that moves ticks and
    // numbers inside.
    VTestCanvas image(300, 50);
    VCoordinatesTextElement(coordinates, axes, COORD_TEXT_BELOW).Render(image.Context());
    const auto expected = DrawReference(
        300, 50,
        [&](cairo_t* context)
        {
            SetFont(context, GetFontArialBold(), 25);
            for (const auto& [x, text] : std::vector<std::pair<double, std::wstring>>{{0, L"4"}, {1000, L"5"}})
            {
                const double d = axes->XToDevice(x);
                cairo_move_to(context, d, 50);
                cairo_line_to(context, d, 10);
                cairo_stroke(context);
                cairo_move_to(context, d + 10, 40);
                ShowText(context, text);
            }
        });
    EXPECT_GT(image.CountInk(0, 0, 299, 49), 0);
    EXPECT_EQ(image.CountDifferences(*expected), 0);
}

TEST(GridElements, ScaleBarsShowACentimetreOfEachAxis)
{
    auto area = MakeTestArea(0, 0, 300, 300);
    // 25 and 4 are the x and y scales per centimetre, and one centimetre is 100 units on the
    // canvas, the length of each half of a bar.
    auto axes = MakeTestAxes(area, MakeTestDevice(), 25, 4);
    axes->SetYLegend(L"мм");
    VTestCanvas image(300, 300);
    VScaleElement(axes, true, false).Render(image.Context());
    // The filled centimetre, then the outlined one, 0.3 cm from the left and 0.3 cm above the bottom.
    EXPECT_EQ(image.CountInk(31, 271, 128, 283), 98 * 13);
    // The inside of the outlined half must be blank, which tells it from the filled half, where
    // all 98 by 13 pixels are inked.
    EXPECT_EQ(image.CountInk(132, 273, 227, 282), 0);
    EXPECT_GT(image.CountInk(129, 270, 231, 271), 0);
    const VInkBox text = image.Ink(0, 0, 299, 264);
    ASSERT_FALSE(text.Empty());
    // The x text ends about where the outlined half does: 30 for the margin plus two centimetres
    // of 100 each.
    EXPECT_NEAR(text.right, 230, 3);
    EXPECT_LE(text.bottom, 260);

    VTestCanvas both(300, 300);
    VScaleElement(axes, false, true).Render(both.Context());
    // The y bar is the same shape upright, with the filled half below and the outlined one above
    // it.
    EXPECT_EQ(both.CountInk(11, 166, 23, 263), 13 * 98);
    EXPECT_EQ(both.CountInk(13, 68, 22, 162), 0);
    // The rows where the x bar would lie stay blank, as that bar was not asked for.
    EXPECT_EQ(both.CountInk(0, 270, 299, 299), 0);
    const VInkBox yText = both.Ink(36, 0, 299, 299);
    ASSERT_FALSE(yText.Empty());
    EXPECT_GE(yText.top, 65); // reads downwards from the top of the outlined bar
    // Text that is taller than it is wide has been turned.
    EXPECT_LT(yText.right - yText.left, yText.bottom - yText.top);
}

TEST(GridElements, ConstantLineLabelsOnlyAVisibleValueBesideTheArea)
{
    struct Case
    {
        const char* name;
        double value;
        int mode;
        bool line;
        bool labelLeft;
        bool labelRight;
    };
    const std::vector<Case> cases = {
        {"left", 30, LINE_LABEL_LEFT, true, true, false},
        {"right", -30, LINE_LABEL_RIGHT, true, false, true},
        {"left, outside", 80, LINE_LABEL_LEFT, false, false, false},
        {"none", 30, LINE_LABEL_NONE, true, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto area = MakeTestArea(100, 50, 200, 100);
        // The area is 100 units high with 0 in the middle, so it shows -50 to 50. That makes 80
        // the value outside, for which neither a line nor a label is expected.
        auto axes = MakeTestAxes(area, MakeTestDevice(), 10, 100); // one y unit per pixel
        VTestCanvas image(400, 200);
        VConstantLineYElement(Constant(c.value, L"Н"), axes, 0, 0, 0xff0000ff, 0xffffffff, 0.2, CLIP_AREA, c.mode)
            .Render(image.Context());
        // For 30 this is 50 + 20 = 70, and for -30 it is 50 + 80 = 130.
        const int y = 50 + static_cast<int>(axes->YToDevice(c.value));
        EXPECT_EQ(image.CountInk(100, 0, 299, 199) > 0, c.line);
        if (c.line)
        {
            EXPECT_EQ(image.Pixel(200, y), 0xff0000u);
        }
        // Columns 0 to 99 lie left of the area, so ink there can only be a label.
        EXPECT_EQ(image.CountInk(0, 0, 99, 199) > 0, c.labelLeft);
        EXPECT_EQ(image.CountInk(300, 0, 399, 199) > 0, c.labelRight);
        if (c.labelLeft || c.labelRight)
        {
            const VInkBox label = c.labelLeft ? image.Ink(0, 0, 99, 199) : image.Ink(300, 0, 399, 199);
            EXPECT_NEAR((label.top + label.bottom) / 2.0, y, 3);
            // Counts black pixels because the line is red: the label must not take the line's
            // colour in this mode.
            EXPECT_GT(CountColour(image, label, 0x000000u), 20);
            if (c.labelLeft)
                EXPECT_NEAR(label.right, 90, 3);
            else
                EXPECT_NEAR(label.left, 311, 3);
        }
    }
}

TEST(GridElements, ConstantLineBoxesItsLabelAtTheRightEnd)
{
    auto area = MakeTestArea(0, 0, 300, 100);
    auto axes = MakeTestAxes(area, MakeTestDevice(), 10, 100); // one y unit per pixel
    VTestCanvas image(300, 100);
    VConstantLineYElement(Constant(10, L"Vmax"), axes, 3, 3, 0x0000ffff, 0xffff00ff, 0.2, CLIP_HORIZONTAL,
                          LINE_LABEL_BOXED)
        .Render(image.Context());
    // The middle of the area is row 50, so the value 10 lies at row 40.
    const int y = static_cast<int>(axes->YToDevice(10));
    // Dashed 0.3 cm on and off from the left edge.
    EXPECT_EQ(image.Pixel(15, y), 0x0000ffu);
    // The first dash covers 0 to 30 and the gap runs to 60, so 45 is blank.
    EXPECT_FALSE(image.IsInk(45, y));
    // The box ends 0.1 cm before the right edge, filled yellow, outlined and lettered in the line colour.
    EXPECT_EQ(image.Pixel(289, y), 0x0000ffu);
    // Column 295 lies between the box and the area's edge. It also falls in the dash pattern's gap
    // from 270 to 300, so the paper shows there.
    EXPECT_EQ(image.Pixel(295, y), 0xffffffu);
    // Column 288 is the last one of the fill, next to the outline at 289. Five rows above the
    // line's position keeps the probe off the line itself.
    EXPECT_EQ(image.Pixel(288, y - 5), 0xffff00u);
    const VInkBox box = ColourBox(image, 0xffff00u);
    EXPECT_NEAR((box.top + box.bottom) / 2.0, y, 2);
    EXPECT_EQ(box.right, 288);
    EXPECT_GT(CountColour(image, box, 0x0000ffu), 20); // the letters; the fill covers the line
    // The outline also closes the box on its left, one pixel outside the fill.
    EXPECT_EQ(image.Pixel(box.left - 1, y - 5), 0x0000ffu);
}

TEST(GridElements, RangeFillsTheBandBetweenTheProvidersExtremes)
{
    auto area = MakeTestArea(10, 10, 200, 100);
    auto axes = MakeTestAxes(area, MakeTestDevice(), 10, 100); // one y unit per pixel
    // The lower value comes first, so the element has to find the extremes itself. The points span
    // just 100 m of x, while the band is expected across the area.
    auto band = std::make_shared<VTestPoints>(L"", std::vector<VTestPoint>{{0, -20}, {100, 10}});
    VTestCanvas image(220, 120);
    VRangeYElement(band, axes, 0xff0000ff, 0x00ff00ff).Render(image.Context());
    // The value 10 gives row 10 + 40 = 50 and -20 gives row 10 + 70 = 80, so the fill is probed at
    // 65.
    const int top = 10 + static_cast<int>(axes->YToDevice(10));
    const int bottom = 10 + static_cast<int>(axes->YToDevice(-20));
    EXPECT_EQ(image.Pixel(100, (top + bottom) / 2), 0x00ff00u);
    EXPECT_EQ(image.Pixel(100, top), 0xff0000u);
    EXPECT_EQ(image.Pixel(100, bottom), 0xff0000u);
    EXPECT_FALSE(image.IsInk(100, top - 3));
    EXPECT_FALSE(image.IsInk(100, bottom + 3));
    EXPECT_EQ(image.CountInk(0, 0, 9, 119) + image.CountInk(210, 0, 219, 119), 0);

    // A provider without points has no extremes, and neither the fill nor the border lines may
    // appear.
    VTestCanvas none(220, 120);
    VRangeYElement(std::make_shared<VTestPoints>(), axes, 0xff0000ff, 0x00ff00ff).Render(none.Context());
    EXPECT_TRUE(none.Ink().Empty());
}

TEST(GridElements, TrackValuesKeepTheLineOfAnItemThatLostItsPoints)
{
    auto area = MakeTestArea(20, 10, 300, 200);
    auto axes = MakeTestAxes(area, MakeTestDevice(), 10, 1);
    // The pointer is given in picture units: the area's left edge at 20 plus 100 units, which is 1
    // cm or 10 m.
    auto mouse = std::make_shared<VTestPoints>(L"", std::vector<VTestPoint>{{20 + 100, 50}}); // at 10 m
    // Two points at 0 and 20 m put the pointer halfway, so the expected value is the mean of both
    // ends: (0 + 4) / 2 = 2.00 and (-1 - 3.5) / 2 = -2.25.
    const auto series = [](double y0, double y1) {
        return std::make_shared<VTestPoints>(L"", std::vector<VTestPoint>{{0, y0}, {20, y1}});
    };
    auto first = series(0, 4); // 2.00 at 10 m
    auto second = series(10, 10);
    auto third = series(-1, -3.5); // -2.25 at 10 m
    VTrackValueElement values(axes, mouse);
    values.AddItem(first, 0xff0000ff);
    values.AddItem(std::make_shared<VTestPoints>(), 0x00ff00ff);    // no points: not taken
    values.AddItem(std::make_shared<VNoValuePoints>(), 0x00ff00ff); // no value at 0: not taken
    values.AddItem(second, 0x00ff00ff);
    values.AddItem(third, 0x0000ffff);
    values.AddItem(std::make_shared<VShortPoints>(), 0x00ff00ff); // no value at the pointer: its line empty
    second->points.clear();

    VTestCanvas image(340, 220);
    values.Render(image.Context());
    const auto expected =
        DrawReference(340, 220,
                      [&](cairo_t* context)
                      {
                          SetFont(context, GetFontArial(), 25);
                          for (const auto& [line, text, colour] : std::vector<std::tuple<int, std::wstring, VColour>>{
                                   {1, L"2.00", 0xff0000ff}, {3, L"-2.25", 0x0000ffff}})
                          {
                              cairo_text_extents_t extents;
                              TextExtents(context, text, &extents);
                              SetSourceColour(context, colour);
                              // Texts end 10 units before the area's right edge at 320. Each line
                              // is the text's own height plus 10 units high, counted from the
                              // area's top.
                              cairo_move_to(context, 20 + 300 - 10 - extents.width, 10 + (10 + extents.height) * line);
                              ShowText(context, text);
                          }
                      });
    // Compares the whole picture, so text left by a refused item, the emptied one or the one
    // without a value at the pointer would show up as a difference.
    EXPECT_EQ(image.CountDifferences(*expected), 0);
    EXPECT_GT(image.CountInk(0, 0, 339, 219), 0);
}
