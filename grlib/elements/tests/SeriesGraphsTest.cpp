// The series graphs drawn on an image: styles by flags, dashes, the saw-tooth of relative axes, splines, bars,
// boxes, sticks, edge ticks, texts and the text placement they share.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <stdexcept>

#include "grlib/elements/ElementFonts.h"
#include "grlib/elements/PlacedText.h"
#include "grlib/elements/SeriesChunks.h"
#include "grlib/elements/VBarGraph.h"
#include "grlib/elements/VLineGraph.h"
#include "grlib/elements/VSplineGraph.h"
#include "grlib/elements/VSquareGraph.h"
#include "grlib/elements/VStickGraph.h"
#include "grlib/elements/VTextGraph.h"
#include "grlib/elements/VXLineGraph.h"
#include "grlib/elements/VXMarkGraph.h"
#include "grlib/elements/tests/ElementTestProviders.h"
#include "grlib/elements/tests/VTestCanvas.h"

namespace
{
std::shared_ptr<VTestPoints> Points(std::vector<VTestPoint> points)
{
    return std::make_shared<VTestPoints>(std::move(points));
}

// Solid lines 0.5 mm wide (2 device units), clipped to the whole area.
std::shared_ptr<VLineGraph> Line(const VGraphTestCanvas& canvas, std::shared_ptr<VDataProvider> provider,
                                 VColour second = RED, VDash dash = {}, VDash secondDash = {},
                                 std::int32_t clip = CLIP_AREA)
{
    return std::make_shared<VLineGraph>(std::move(provider), canvas.axes, BLUE, second, 0.5, clip, dash, secondDash);
}
} // namespace

TEST(SeriesGraphs, ConstructorsRefuseAMissingProviderOrAxes)
{
    using Make = std::function<void(std::shared_ptr<VDataProvider>, std::shared_ptr<VAxes>)>;
    const std::vector<Make> makers = {
        [](auto p, auto a) { VLineGraph(p, a, BLUE, RED, 0.2, CLIP_AREA, {}, {}); },
        [](auto p, auto a) { VSplineGraph(p, a, BLUE, RED, 0.2, CLIP_AREA); },
        [](auto p, auto a) { VBarGraph(p, a, BLUE, RED, 0.2, CLIP_AREA, false); },
        [](auto p, auto a) { VSquareGraph(p, a, BLUE, RED, 0.2, CLIP_AREA, false); },
        [](auto p, auto a) { VStickGraph(p, a, BLUE, RED, 0.2, CLIP_AREA, false); },
        [](auto p, auto a) { VXLineGraph(p, a, {}, BLUE, 0.2); },
        [](auto p, auto a) { VXMarkGraph(p, a, BLUE, RED, 0.2, 2, 2, false); },
        [](auto p, auto a) { VTextGraph(p, a, 1, 4); },
    };
    VGraphTestCanvas canvas;
    const auto provider = Points({});
    for (std::size_t k = 0; k < makers.size(); ++k)
    {
        SCOPED_TRACE(k);
        for (const auto& [p, a] :
             {std::pair<std::shared_ptr<VDataProvider>, std::shared_ptr<VAxes>>{nullptr, canvas.axes},
              {provider, nullptr}})
        {
            try
            {
                makers[k](p, a);
                ADD_FAILURE() << "no error";
            }
            catch (const std::runtime_error& error)
            {
                EXPECT_EQ(std::string(error.what()).rfind("Null pointer ", 0), 0u) << error.what();
            }
        }
        EXPECT_NO_THROW(makers[k](provider, canvas.axes));
    }
}

TEST(LineGraph, EachSegmentTakesTheStyleOfItsLeftPoint)
{
    VGraphTestCanvas canvas;
    Line(canvas, Points({{0, 0, 0}, {40, 0, 0}, {80, 0, 1}, {120, 0, 1}, {160, 0, 0}}))->Render(canvas.Context());
    EXPECT_EQ(canvas.AreaPixel(20, 50), BLUE);
    EXPECT_EQ(canvas.AreaPixel(60, 50), BLUE);
    EXPECT_EQ(canvas.AreaPixel(100, 50), RED);
    EXPECT_EQ(canvas.AreaPixel(140, 50), RED);
    EXPECT_EQ(canvas.AreaPixel(180, 50), WHITE);
}

TEST(LineGraph, OneVisiblePointDrawsNothingAndTwoDrawOneSegment)
{
    VGraphTestCanvas canvas;
    Line(canvas, Points({{100, 0, 1}}))->Render(canvas.Context());
    EXPECT_TRUE(canvas.Ink().Empty());

    Line(canvas, Points({{10, 0, 1}, {100, 0, 0}}))->Render(canvas.Context());
    const VInkBox box = canvas.AreaInk();
    EXPECT_EQ(box.left, 10);
    EXPECT_EQ(box.right, 99);
    EXPECT_EQ(canvas.AreaInk(RED).left, 10);
    EXPECT_TRUE(canvas.AreaInk(BLUE).Empty());
}

TEST(LineGraph, TenPointsAColumnKeepTheirPeakAndAFlaggedRunInsideOneColumn)
{
    // A point every 0.1 device units over the 200 columns of the area: the line joins the extremes of each column,
    // and the flagged run 100.3 to 100.6, which holds no extreme of its column, still shows in the second colour.
    std::vector<VTestPoint> points;
    for (int i = 0; i <= 2000; ++i)
    {
        const double x = i * 0.1;
        const bool flagged = i >= 1003 && i <= 1006;
        points.emplace_back(x, i == 1503 ? 40.0 : 0.0, flagged ? 1 : 0);
    }
    VGraphTestCanvas canvas;
    Line(canvas, Points(std::move(points)))->Render(canvas.Context());
    EXPECT_EQ(canvas.AreaPixel(100, 50), RED);
    EXPECT_EQ(canvas.AreaPixel(98, 50), BLUE);
    EXPECT_EQ(canvas.AreaPixel(102, 50), BLUE);
    EXPECT_LE(canvas.AreaInk(BLUE).top, 10);
}

TEST(LineGraph, AFlagChangeRestartsTheDashEvenInOneColour)
{
    // Dashes of 2 mm on, 2 mm off (8 device units each); the first segment is 12 units long, so a dash that ran
    // on would still be off just after the second point, and a restarted one is on.
    const VDash dash{2, 2};
    for (const auto& [flags, onAfterPoint] : {std::pair{std::uint64_t{1}, true}, std::pair{std::uint64_t{0}, false}})
    {
        SCOPED_TRACE(flags);
        VGraphTestCanvas canvas;
        Line(canvas, Points({{0, 0, 0}, {12, 0, flags}, {60, 0, flags}}), BLUE, dash, dash)->Render(canvas.Context());
        EXPECT_EQ(canvas.AreaPixel(4, 50), BLUE);
        EXPECT_EQ(canvas.AreaPixel(10, 50), WHITE);
        EXPECT_EQ(canvas.AreaPixel(14, 50) == BLUE, onAfterPoint);
    }
}

TEST(LineGraph, ClipTwelveLetsTheLineLeaveAboveAndBelow)
{
    for (const auto& [clip, leaves] : {std::pair{CLIP_HORIZONTAL, true}, std::pair{CLIP_AREA, false}})
    {
        SCOPED_TRACE(clip);
        VGraphTestCanvas canvas;
        Line(canvas, Points({{0, 0}, {100, 80}, {150, -80}, {199, 0}}), RED, {}, {}, clip)->Render(canvas.Context());
        const VInkBox box = canvas.AreaInk();
        EXPECT_EQ(box.top < 0, leaves);
        EXPECT_EQ(box.bottom >= 100, leaves);
        EXPECT_GE(box.left, 0);
    }
}

TEST(LineGraph, RelativeAxesCrossTheEdgesOncePerMultipleOfTheHeight)
{
    // Area height 100 with y 0 in the middle: the unwrapped device height of y is 50 - y.
    struct Case
    {
        double x0, y0, x1, y1;
        std::vector<VPlanePoint> expected;
    };
    const std::vector<Case> cases = {
        // From 90 down to 230: out at the bottom at 100 and 200, in again at the top.
        {0, -40, 140, -180, {{10, 100}, {10, 0}, {110, 100}, {110, 0}}},
        // From 10 up to -150: out at the top at 0 and -100.
        {0, 40, 160, 200, {{10, 0}, {10, 100}, {110, 0}, {110, 100}}},
        // Starting two heights further down changes nothing.
        {0, -240, 140, -380, {{10, 100}, {10, 0}, {110, 100}, {110, 0}}},
        // Inside the area, and a segment that runs leftward: no crossings.
        {0, 0, 50, 30, {}},
        {140, -180, 0, -40, {}},
    };
    VGraphTestCanvas canvas;
    canvas.axes->SetRelative(true);
    const auto graph = Line(canvas, Points({}));
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.y1);
        const auto crossings = graph->WrapCrossings(c.x0, c.y0, c.x1, c.y1);
        ASSERT_EQ(crossings.size(), c.expected.size());
        for (std::size_t k = 0; k < crossings.size(); ++k)
        {
            EXPECT_NEAR(crossings[k].x, c.expected[k].x, 1e-9) << k;
            EXPECT_DOUBLE_EQ(crossings[k].y, c.expected[k].y) << k;
        }
    }
    // A value near the largest double ends the walk instead of counting its multiples of the height.
    EXPECT_LE(graph->WrapCrossings(0, 0, 100, PROVIDER_NO_VALUE).size(), 20002u);
    EXPECT_TRUE(graph->WrapCrossings(0, 0, 100, std::numeric_limits<double>::infinity()).empty());
}

TEST(LineGraph, RelativeLineDrawsTheSawTooth)
{
    VGraphTestCanvas canvas;
    canvas.axes->SetRelative(true);
    Line(canvas, Points({{0, -40}, {140, -180}}))->Render(canvas.Context());
    // The line runs 90 -> 100 at x 0..10, 0 -> 100 at x 10..110 and 0 -> 30 at x 110..140.
    EXPECT_EQ(canvas.AreaPixel(60, 50), BLUE);
    EXPECT_EQ(canvas.AreaPixel(125, 15), BLUE);
    EXPECT_EQ(canvas.AreaPixel(60, 90), WHITE);
    EXPECT_EQ(canvas.AreaInk().right, 140);
}

TEST(SeriesChunks, ChunksCloseAtStyleChangesAndAtTheirSize)
{
    VGraphTestCanvas canvas;
    const VDash dash{1, 1};
    std::vector<VTestPoint> many;
    for (int i = 0; i < 800; ++i)
        many.push_back({i * 0.25, static_cast<double>(i % 2)});
    struct Case
    {
        const char* name;
        std::vector<VTestPoint> points;
        VColour second;
        std::vector<std::size_t> sizes;
        std::vector<VColour> colours;
    };
    const std::vector<Case> cases = {
        {"same device point once", {{0, 0}, {0.2, 0.2}, {10, 0}}, RED, {2}, {BLUE}},
        {"flag change in two colours", {{0, 0, 0}, {10, 0, 1}, {20, 0, 1}}, RED, {2, 1}, {BLUE, RED}},
        {"flag change in one colour", {{0, 0, 0}, {10, 0, 1}, {20, 0, 1}}, BLUE, {3}, {BLUE}},
        {"750 points at most", many, RED, {750, 50}, {BLUE, BLUE}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        VTestPoints provider(c.points);
        const auto chunks =
            CollectSeriesChunks(provider, *canvas.axes, {0, c.points.size() - 1}, {BLUE, c.second, {}, dash}, nullptr);
        ASSERT_EQ(chunks.size(), c.sizes.size());
        for (std::size_t k = 0; k < chunks.size(); ++k)
        {
            EXPECT_EQ(chunks[k].points.size(), c.sizes[k]) << k;
            EXPECT_EQ(chunks[k].colour, c.colours[k]) << k;
        }
    }
}

TEST(SplineGraph, ThreePointsMakeOneBezierPieceThroughTheEnds)
{
    VGraphTestCanvas canvas;
    VSplineGraph(Points({{10, 0}, {100, 40}, {190, 0}}), canvas.axes, BLUE, RED, 0.5, CLIP_AREA)
        .Render(canvas.Context());
    // Control points (10, 50) and (100, 10), end (190, 50): the middle of the piece is at (66.25, 35) and its
    // highest point near y 32; the control point itself is not on it.
    const VInkBox box = canvas.AreaInk(BLUE);
    EXPECT_NEAR(box.left, 10, 1);
    EXPECT_NEAR(box.right, 190, 1);
    EXPECT_NEAR(box.top, 31, 2);
    EXPECT_EQ(canvas.AreaPixel(66, 35), BLUE);
    EXPECT_EQ(canvas.AreaPixel(100, 10), WHITE);
}

TEST(BarGraph, BarsStandOnTheZeroLineAndTheirLabelsReadInside)
{
    VGraphTestCanvas canvas;
    // A bar narrower than a device unit, one hanging below the zero line, one standing on it with a label.
    VBarGraph(Points({{10, 30, 0, L"", 0.2}, {50, -30, 0, L"", 20}, {100, 40, 0, L"88", 40}}), canvas.axes, BLUE, GREEN,
              0.25, CLIP_AREA, true)
        .Render(canvas.Context());
    EXPECT_GE(canvas.AreaInk().left, 49);
    EXPECT_EQ(canvas.AreaPixel(60, 65), GREEN);
    EXPECT_EQ(canvas.AreaPixel(60, 45), WHITE);
    EXPECT_EQ(canvas.AreaPixel(110, 45), GREEN);
    const VInkBox label = canvas.AreaInk(BLACK);
    ASSERT_FALSE(label.Empty());
    EXPECT_NEAR(label.CentreX(), 120, 2);
    EXPECT_NEAR(label.CentreY(), 30, 2);
    // Upright: taller than wide.
    EXPECT_GT(label.bottom - label.top, label.right - label.left);
}

TEST(SquareGraph, AFlatBoxIsOneUnitHighAndItsLabelCentresOnItsVisiblePart)
{
    VGraphTestCanvas canvas;
    VSquareGraph(Points({{-100, 20, 0, L"88", 200, 0}}), canvas.axes, BLUE, GREEN, 0.25, CLIP_AREA, true)
        .Render(canvas.Context());
    const VInkBox box = canvas.AreaInk(BLUE);
    EXPECT_LE(box.bottom - box.top, 2);
    EXPECT_NEAR(box.CentreY(), 30, 1.5);
    const VInkBox label = canvas.AreaInk(BLACK);
    ASSERT_FALSE(label.Empty());
    EXPECT_NEAR(label.CentreX(), 50, 2);
    EXPECT_NEAR(label.CentreY(), 30, 2);
}

TEST(StickGraph, SticksTakeTheirColourAndTheirLabelsStartBeyondTheirEnds)
{
    struct Case
    {
        double y;
        std::uint64_t flags;
        VColour colour;
        double labelBottom; // the start of the upright label, area units
    };
    // 1 mm is 4 units: a stick up to device 20 has its label from 16 upward; one down to 80 from 90, short
    // enough to end before the stick.
    for (const Case& c : {Case{30, 0, BLUE, 16}, Case{-30, 1, RED, 90}})
    {
        SCOPED_TRACE(c.y);
        VGraphTestCanvas canvas;
        VStickGraph(Points({{100, c.y, c.flags, L"1"}}), canvas.axes, BLUE, RED, 0.25, CLIP_AREA, true)
            .Render(canvas.Context());
        const VInkBox stick = canvas.AreaInk(c.colour);
        EXPECT_EQ(stick.top, std::min(50.0, 50 - c.y));
        EXPECT_EQ(stick.bottom + 1, std::max(50.0, 50 - c.y));
        const VInkBox label = canvas.AreaInk(BLACK);
        ASSERT_FALSE(label.Empty());
        EXPECT_NEAR(label.bottom + 1, c.labelBottom, 1.5);
        EXPECT_NEAR(label.CentreX(), 100, 2);
    }
}

TEST(XLineGraph, FullHeightLinesWithTheLabelUprightBesideThem)
{
    VGraphTestCanvas canvas;
    VXLineGraph(Points({{100, 0, 0, L"123"}}), canvas.axes, {}, BLUE, 0.25).Render(canvas.Context());
    constexpr int x = static_cast<int>(VGraphTestCanvas::AREA_X) + 100;
    const VInkBox line = canvas.InkOf(BLUE, x - 2, 0, x + 1);
    EXPECT_EQ(line.top, VGraphTestCanvas::AREA_Y);
    EXPECT_EQ(line.bottom + 1, VGraphTestCanvas::AREA_Y + VGraphTestCanvas::AREA_HEIGHT);
    const VInkBox label = canvas.InkOf(BLUE, 0, 0, x - 3);
    ASSERT_FALSE(label.Empty());
    EXPECT_NEAR(label.right + 1 - VGraphTestCanvas::AREA_X, 96, 1.5);
    EXPECT_NEAR(label.bottom + 1 - VGraphTestCanvas::AREA_Y, 96, 1.5);
    EXPECT_GT(label.bottom - label.top, label.right - label.left);
}

TEST(XLineGraph, ClipSidesChooseWhereTheLineEnds)
{
    struct Case
    {
        std::int32_t clip;
        double bottom; // image units, exclusive
    };
    // By height alone the clip starts at the image's top edge and is as high as the area.
    const std::vector<Case> cases = {
        {CLIP_AREA, VGraphTestCanvas::AREA_Y + VGraphTestCanvas::AREA_HEIGHT},
        {CLIP_HEIGHT, VGraphTestCanvas::AREA_HEIGHT},
        {CLIP_NONE, VGraphTestCanvas::AREA_Y + VGraphTestCanvas::AREA_HEIGHT},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.clip);
        VGraphTestCanvas canvas;
        VXLineGraph(Points({{100, 0, 0, L""}}), canvas.axes, {}, BLUE, 0.25, c.clip).Render(canvas.Context());
        constexpr int x = static_cast<int>(VGraphTestCanvas::AREA_X) + 100;
        const VInkBox line = canvas.InkOf(BLUE, x - 2, 0, x + 1);
        EXPECT_EQ(line.top, VGraphTestCanvas::AREA_Y);
        EXPECT_EQ(line.bottom + 1, c.bottom);
    }
}

TEST(XMarkGraph, EdgePositionsPlaceTheTicksAndTheLabelsOnTheirEnds)
{
    struct Case
    {
        std::int32_t edge;
        double top, bottom; // of the 2 mm (8 unit) tick, area units
        double end;         // the label's baseline
    };
    const Case cases[] = {
        {1, 0, 8, 0}, {2, 92, 100, 92}, {3, -8, 0, -8}, {4, 100, 108, 108}, {9, 92, 100, 92},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.edge);
        VGraphTestCanvas canvas;
        // A flagged tick is red; its label keeps the first colour.
        VXMarkGraph(Points({{100, 0, 1, L"12"}}), canvas.axes, BLUE, RED, 0.25, 2, c.edge, true)
            .Render(canvas.Context());
        const VInkBox tick = canvas.AreaInk(RED);
        EXPECT_EQ(tick.top, c.top);
        EXPECT_EQ(tick.bottom + 1, c.bottom);
        const VInkBox label = canvas.AreaInk(BLUE);
        ASSERT_FALSE(label.Empty());
        EXPECT_NEAR(label.bottom + 1, c.end, 1.5);
        EXPECT_NEAR(label.CentreX(), 100, 2);
    }
}

TEST(TextGraph, UprightTextsAlongTheBottomEdgeArePushedApart)
{
    VGraphTestCanvas canvas;
    // 0.5 mm apart: two units, which would put the three labels on top of each other.
    VTextGraph(Points({{50, 0, 0, L"1"}, {50.5, 0, 0, L"2"}, {51, 0, 0, L"3"}}), canvas.axes, TEXT_VERTICAL,
               PLACE_BOTTOM_INSIDE)
        .Render(canvas.Context());
    std::vector<int> inkColumns;
    for (int x = 0; x < VGraphTestCanvas::IMAGE_WIDTH; ++x)
        if (!canvas.InkOf(BLACK, x, 0, x).Empty())
            inkColumns.push_back(x);
    ASSERT_FALSE(inkColumns.empty());
    std::vector<int> gaps;
    for (std::size_t k = 1; k < inkColumns.size(); ++k)
        if (inkColumns[k] - inkColumns[k - 1] > 1)
            gaps.push_back(inkColumns[k] - inkColumns[k - 1] - 1);
    ASSERT_EQ(gaps.size(), 2u);
    for (int gap : gaps)
        EXPECT_GE(gap, 3); // 1 mm is 4 units, less the glyphs' side bearings
    EXPECT_NEAR(canvas.AreaInk(BLACK).bottom + 1, 96, 1.5);
}

TEST(ShowPlacedText, PlacementsPutTheTextBesideThePointOrAlongAnEdge)
{
    struct Case
    {
        std::int32_t placement;
        std::optional<double> left, top, right, bottom, centreX, centreY;
    };
    // The point (100, 50) of the area, the gap 1 mm (4 units), the area 100 high.
    const std::vector<Case> cases = {
        {PLACE_ABOVE, {}, {}, {}, 46, 100, {}},         {PLACE_BELOW, {}, 54, {}, {}, 100, {}},
        {PLACE_LEFT, {}, {}, 96, {}, {}, 50},           {PLACE_RIGHT, 104, {}, {}, {}, {}, 50},
        {PLACE_BOTTOM_INSIDE, {}, {}, {}, 96, 100, {}}, {PLACE_BOTTOM_OUTSIDE, {}, 104, {}, {}, 100, {}},
        {PLACE_TOP_OUTSIDE, {}, {}, {}, -4, 100, {}},   {PLACE_TOP_INSIDE, {}, 4, {}, {}, 100, {}},
    };
    for (const std::int32_t orientation : {std::int32_t{0}, std::int32_t{TEXT_VERTICAL}})
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << "orientation " << orientation << " placement " << c.placement);
            VGraphTestCanvas canvas;
            cairo_t* context = canvas.Context();
            canvas.area->Clip(context, CLIP_NONE);
            SetSourceColour(context, BLACK);
            SetFont(context, GetFontArial(), canvas.axes->GetBaseFontSize());
            ShowPlacedText(context, *canvas.axes, 100, 50, L"123", orientation, c.placement, 0.1);
            cairo_restore(context);
            VInkBox box = canvas.AreaInk(BLACK);
            ASSERT_FALSE(box.Empty());
            // Pixel edges: the ink ends at the far side of its last pixel.
            const double right = box.right + 1, bottom = box.bottom + 1;
            const auto near = [](const std::optional<double>& expected, double value, const char* what)
            {
                if (expected)
                {
                    EXPECT_NEAR(value, *expected, 1.5) << what;
                }
            };
            near(c.left, box.left, "left");
            near(c.top, box.top, "top");
            near(c.right, right, "right");
            near(c.bottom, bottom, "bottom");
            near(c.centreX, box.CentreX(), "centre x");
            near(c.centreY, box.CentreY(), "centre y");
            EXPECT_EQ(box.bottom - box.top > box.right - box.left, orientation == TEXT_VERTICAL);
        }
}
