// Point graphs drawn on an image and driven by mouse events over an editable point list.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <vector>

#include "grlib/drawing/VArea.h"
#include "grlib/drawing/VEvent.h"
#include "grlib/elements/VPointGraphs.h"
#include "grlib/elements/tests/ElementTestProviders.h"
#include "grlib/elements/tests/VTestCanvas.h"

namespace
{
// A point list that carries out moves and insertions and counts them.
class VEditablePoints : public VTestPoints
{
public:
    using VTestPoints::VTestPoints;
    // The point is overwritten in place and the list isn't sorted again, so a point dragged past
    // its neighbour keeps its index. An index beyond the list throws from at() rather than writing
    // past the end.
    void MovePoint(std::uint64_t index, double x, double y) override
    {
        ++moves;
        points.at(index).x = x;
        points.at(index).y = y;
    }
    // The unnamed arguments, among them the index, are dropped: the place in the list comes from x
    // alone, and the new point keeps VTestPoint's defaults for everything but x and y.
    void InsertPoint(std::uint64_t, double x, double y, double, double, const std::wstring&, std::uint64_t) override
    {
        // The first point with a strictly greater x marks the place, so a new point goes behind
        // those with the same x. With a single point at x 50, an insertion at x 120 finds none,
        // gets end() and is appended as index 1. This holds the order only while the list is
        // already sorted by x.
        const auto at = std::find_if(points.begin(), points.end(), [&](const VTestPoint& p) { return p.x > x; });
        points.insert(at, VTestPoint{x, y});
        inserted.push_back({x, y});
    }
    // Counts calls, not points moved: a drag reported in two motions adds 2.
    int moves = 0;
    std::vector<VTestPoint> inserted;
};

// The graph canvas: data x = device x in the area, data y 0 in the area's middle growing upward.
constexpr double AX = VGraphTestCanvas::AREA_X;
constexpr double AY = VGraphTestCanvas::AREA_Y;
// The axes measure from the area's top, while the canvas checks and the mouse events here use
// image coordinates, so the area's offset has to be added.
double DeviceY(const VGraphTestCanvas& canvas, double dataY)
{
    return AY + canvas.axes->YToDevice(dataY);
}

// A line one unit wide on whole coordinates may fall on either pixel beside them.
bool ColourNear(const VTestCanvas& canvas, double x, double y, VColour colour)
{
    // The block searched is 3 by 3 pixels around the truncated position, and one pixel of the
    // exact colour is enough. At x 54 the columns 53 to 55 are looked at.
    const int cx = static_cast<int>(x);
    const int cy = static_cast<int>(y);
    return !canvas.InkOf(colour, cx - 1, cy - 1, cx + 1, cy + 1).Empty();
}

// Each call builds a fresh event, so whatever links a press to later motions, such as a hover or a
// drag, is kept in the element. The result is the element's own answer to the event.
bool Send(VElement& element, std::uint32_t kind, double x, double y)
{
    VMouseEvent event(kind, x, y);
    return element.ProcessEvent(event);
}

// The outline is blue and the fill green, which the colour checks below rely on. The caller keeps
// its own pointer to the provider and can read there what the graph changed.
std::shared_ptr<VPointGraph> Graph(const VGraphTestCanvas& canvas, std::shared_ptr<VDataProvider> provider,
                                   std::int32_t shape = POINT_CIRCLE)
{
    return std::make_shared<VPointGraph>(std::move(provider), canvas.axes, BLUE, GREEN, CLIP_AREA, false, shape, 1, 1);
}
} // namespace

TEST(PointGraphs, ConstructorsRefuseAMissingProviderOrAxes)
{
    VGraphTestCanvas canvas;
    auto points = std::make_shared<VTestPoints>();
    EXPECT_THROW(VPointGraph(nullptr, canvas.axes, BLUE, GREEN, CLIP_AREA, false, 0, 1, 1), std::runtime_error);
    EXPECT_THROW(VPointGraph(points, nullptr, BLUE, GREEN, CLIP_AREA, false, 0, 1, 1), std::runtime_error);
    EXPECT_THROW(VPointElement(points, nullptr, 0, BLUE, GREEN, CLIP_AREA, false, 0, 1, 1), std::runtime_error);
    EXPECT_THROW(VPointLineGraph(nullptr, canvas.axes, BLUE, GREEN, 0.5, CLIP_AREA, false, 0), std::runtime_error);
    EXPECT_THROW(VPointStickGraph(points, nullptr, BLUE, GREEN, 0.5, CLIP_AREA, false), std::runtime_error);
}

TEST(PointGraphs, CirclesAreFilledAndOutlinedAndSolidUnderTheMouse)
{
    VGraphTestCanvas canvas;
    auto points = std::make_shared<VEditablePoints>(std::vector<VTestPoint>{{50, 0}, {150, 10}});
    auto graph = Graph(canvas, points);
    graph->Render(canvas.Context());
    // A circle of 1 mm (4 units) radius: green inside, a blue ring.
    EXPECT_EQ(canvas.Colour(AX + 50, DeviceY(canvas, 0)), GREEN);
    // The ring's centre line is at 50 + 4 = 54, a whole coordinate, so the neighbouring pixels are
    // searched too.
    EXPECT_TRUE(ColourNear(canvas, AX + 54, DeviceY(canvas, 0), BLUE));
    EXPECT_EQ(canvas.Colour(AX + 150, DeviceY(canvas, 10)), GREEN);

    // The first motion only fills the hover history; entering the circle makes it current and solid.
    EXPECT_TRUE(Send(*graph, EVENT_MOUSE_MOTION, AX + 10, DeviceY(canvas, 0)));
    EXPECT_EQ(points->GetCurrent(), PROVIDER_NO_INDEX);
    // One unit from the centre at 50 is well within the radius of 4.
    Send(*graph, EVENT_MOUSE_MOTION, AX + 51, DeviceY(canvas, 0));
    EXPECT_EQ(points->GetCurrent(), 0u);
    // Without clearing, pixels left from the first drawing could be taken for the second one's.
    canvas.Clear();
    graph->Render(canvas.Context());
    EXPECT_EQ(canvas.Colour(AX + 50, DeviceY(canvas, 0)), BLUE);
    EXPECT_EQ(canvas.Colour(AX + 150, DeviceY(canvas, 10)), GREEN);
    Send(*graph, EVENT_MOUSE_MOTION, AX + 100, DeviceY(canvas, 0));
    EXPECT_EQ(points->GetCurrent(), PROVIDER_NO_INDEX);
}

TEST(PointGraphs, FlagsPointRightOnTheFirstLeftOnTheLastAndDownBetween)
{
    struct Case
    {
        // A fresh canvas is made for each case, so no flag of an earlier case can count as ink.
        std::vector<VTestPoint> points;
        std::uint64_t index;
        int left, right; // of the flag's ink relative to the staff, device units (u = 8)
    };
    // The index alone doesn't decide the direction: index 0 of three points spans 0 to 8, but a
    // lone point, being first and last at once, gets the centred flag of -4 to 4.
    const std::vector<Case> cases = {
        {{{40, 0}, {100, 0}, {160, 0}}, 0, 0, 8},
        {{{40, 0}, {100, 0}, {160, 0}}, 1, -4, 4},
        {{{40, 0}, {100, 0}, {160, 0}}, 2, -8, 0},
        {{{100, 0}}, 0, -4, 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.index);
        VGraphTestCanvas canvas;
        auto points = std::make_shared<VTestPoints>(c.points);
        Graph(canvas, points, POINT_FLAG)->Render(canvas.Context());
        // The ink window reaches 20 units to each side, enough for a flag 8 wide but short of the
        // neighbours 60 units away. It stops at y - 9, above the flag's base at y - 8, which keeps
        // the bare staff out of the measured width.
        const double x = AX + c.points[c.index].x;
        const double y = DeviceY(canvas, 0);
        // The flag fills 1 to 2 flag sizes above the point.
        const VInkBox flag = canvas.Ink(static_cast<int>(x) - 20, static_cast<int>(y - 17), static_cast<int>(x) + 20,
                                        static_cast<int>(y - 9));
        ASSERT_FALSE(flag.Empty());
        EXPECT_NEAR(flag.left - x, c.left, 1.5);
        // The box's right side is the last inked pixel, so 1 is added to get the edge beyond it.
        EXPECT_NEAR(flag.right + 1 - x, c.right, 1.5);
        EXPECT_TRUE(ColourNear(canvas, x, y - 4, BLUE)); // the staff
    }
}

TEST(PointGraphs, DraggingMovesThePointByTheMouseShiftAtTheAxesScales)
{
    VGraphTestCanvas canvas;
    // 10 data units per cm both ways; the canvas has 40 device units per cm.
    canvas.axes->SelectScaleX(10);
    // Both scales must be set before the drawing and before the device position is computed, since
    // XToDevice and YToDevice depend on them. At 40 device units per 10 data units, 4 device units
    // make one data unit.
    canvas.axes->SelectScaleY(10);
    auto points = std::make_shared<VEditablePoints>(std::vector<VTestPoint>{{20, 0}, {45, 5}});
    auto graph = Graph(canvas, points);
    graph->Render(canvas.Context());
    const double x = AX + canvas.axes->XToDevice(20);
    const double y = AY + canvas.axes->YToDevice(0);
    // This motion stays 30 units left of the point, outside its circle, so the next one counts as
    // entering it. The press needs that hover to start a drag.
    Send(*graph, EVENT_MOUSE_MOTION, x - 30, y);
    Send(*graph, EVENT_MOUSE_MOTION, x, y);
    EXPECT_TRUE(Send(*graph, EVENT_MOUSE_LEFT_DOWN, x, y));
    // 1 cm right and 1 cm up in two steps.
    Send(*graph, EVENT_MOUSE_MOTION, x + 20, y - 10);
    // The steps add up: 20 right and 10 up give 5 and 2.5 data units, then 20 and 30 give 5 and
    // 7.5. The point goes from (20, 0) through (25, 2.5) to (30, 10). Device y grows downward, so
    // a smaller y raises the value.
    Send(*graph, EVENT_MOUSE_MOTION, x + 40, y - 40);
    Send(*graph, EVENT_MOUSE_LEFT_UP, x + 40, y - 40);
    Send(*graph, EVENT_MOUSE_MOTION, x + 80, y - 80);
    // The motion sent after the release must not count, otherwise this would be 3 and the point
    // would be further on.
    EXPECT_EQ(points->moves, 2);
    EXPECT_NEAR(points->points[0].x, 30, 1e-9);
    EXPECT_NEAR(points->points[0].y, 10, 1e-9);
    EXPECT_DOUBLE_EQ(points->points[1].x, 45);
}

TEST(PointGraphs, APressOnFreeSpaceStrictlyInsideTheAreaInsertsAPoint)
{
    VGraphTestCanvas canvas;
    auto points = std::make_shared<VEditablePoints>(std::vector<VTestPoint>{{50, 0}});
    auto graph = Graph(canvas, points);
    graph->Render(canvas.Context());
    // The press returns false although it inserts a point, so the return value can't be used to
    // tell whether the list changed.
    EXPECT_FALSE(Send(*graph, EVENT_MOUSE_LEFT_DOWN, AX + 120, AY + 30));
    ASSERT_EQ(points->inserted.size(), 1u);
    // The expected values come from positions within the area, 120 and 30, without the offset AX
    // and AY that the event carried.
    EXPECT_DOUBLE_EQ(points->inserted[0].x, canvas.axes->DeviceToX(120));
    EXPECT_DOUBLE_EQ(points->inserted[0].y, canvas.axes->DeviceToY(30));
    // On the area's edge or outside it: nothing.
    Send(*graph, EVENT_MOUSE_LEFT_DOWN, AX, AY + 30);
    Send(*graph, EVENT_MOUSE_LEFT_DOWN, AX + 120, AY + VGraphTestCanvas::AREA_HEIGHT);
    Send(*graph, EVENT_MOUSE_LEFT_DOWN, AX - 10, AY + 30);
    EXPECT_EQ(points->inserted.size(), 1u);

    // The next drawing makes elements for both points: the new one is drawn and hovers.
    canvas.Clear();
    graph->Render(canvas.Context());
    EXPECT_EQ(canvas.Colour(AX + 120, AY + 30), GREEN);
    Send(*graph, EVENT_MOUSE_MOTION, AX + 10, AY + 30);
    Send(*graph, EVENT_MOUSE_MOTION, AX + 120, AY + 30);
    // The new point is index 1 because its x is greater than 50 and the list places it behind the
    // existing one.
    EXPECT_EQ(points->GetCurrent(), 1u);
}

TEST(PointGraphs, OverlappingPointsGiveThePressToTheLowerIndexOnly)
{
    VGraphTestCanvas canvas;
    auto points = std::make_shared<VEditablePoints>(std::vector<VTestPoint>{{100, 0}, {101, 0}});
    auto graph = Graph(canvas, points);
    graph->Render(canvas.Context());
    const double y = DeviceY(canvas, 0);
    Send(*graph, EVENT_MOUSE_MOTION, AX + 10, y);
    // At 100.5 the mouse is half a unit from both centres, so it is inside both circles and only
    // the order of the points can decide.
    Send(*graph, EVENT_MOUSE_MOTION, AX + 100.5, y);
    EXPECT_TRUE(Send(*graph, EVENT_MOUSE_LEFT_DOWN, AX + 100.5, y));
    Send(*graph, EVENT_MOUSE_MOTION, AX + 110.5, y);
    EXPECT_EQ(points->moves, 1);
    // Ten device units are ten data units at the canvas's initial scale, hence 100 to 110. One
    // move in all shows that the second point didn't follow along.
    EXPECT_NEAR(points->points[0].x, 110, 1e-9);
    EXPECT_DOUBLE_EQ(points->points[1].x, 101);
}

TEST(PointGraphs, APointOnTheAreaEdgeIsNotDrawnAndNeverHit)
{
    VGraphTestCanvas canvas;
    // The smallest visible x lies exactly on the area's left edge, device x AX in the image.
    const double leftEdge = canvas.axes->GetMinX();
    auto points = std::make_shared<VEditablePoints>(std::vector<VTestPoint>{{leftEdge, 0}, {100, 0}});
    auto graph = Graph(canvas, points);
    graph->Render(canvas.Context());
    // The strip runs the full height and ends 10 units inside the area, so even half a circle of
    // radius 4 at the edge would leave ink in it.
    EXPECT_TRUE(canvas.Ink(0, 0, static_cast<int>(AX) + 10, canvas.height - 1).Empty());
    EXPECT_FALSE(graph->HitTest(AX, DeviceY(canvas, 0)));
    EXPECT_TRUE(graph->HitTest(AX + 100, DeviceY(canvas, 0)));
}

TEST(PointGraphs, LineAndStickGraphsDrawTheirPartUnderThePoints)
{
    VGraphTestCanvas canvas;
    auto points = std::make_shared<VEditablePoints>(std::vector<VTestPoint>{{40, 0, 0, L"A"}, {160, 0, 0, L"B"}});
    VPointLineGraph line(points, canvas.axes, BLUE, GREEN, 0.5, CLIP_AREA, false, POINT_CIRCLE);
    line.Render(canvas.Context());
    EXPECT_EQ(canvas.Colour(AX + 100, DeviceY(canvas, 0)), BLUE); // the line between
    EXPECT_EQ(canvas.Colour(AX + 40, DeviceY(canvas, 0)), GREEN); // the circle over it
    // The line graph is as interactive as the point graph, the stick graph not at all.
    EXPECT_TRUE(line.HitTest(AX + 40, DeviceY(canvas, 0)));
    EXPECT_FALSE(Send(line, EVENT_MOUSE_LEFT_DOWN, AX + 100, AY + 20));
    EXPECT_EQ(points->inserted.size(), 1u);

    // A second canvas keeps the line graph's ink out of the checks on the sticks.
    VGraphTestCanvas sticks;
    // At y 20 the points stand off the zero line, which gives their sticks a length; at y 0 there
    // would be none.
    auto raised = std::make_shared<VEditablePoints>(std::vector<VTestPoint>{{40, 20, 0, L"A"}, {160, 20, 0, L"B"}});
    VPointStickGraph stick(raised, sticks.axes, BLUE, GREEN, 0.5, CLIP_AREA, true);
    stick.Render(sticks.Context());
    EXPECT_EQ(sticks.Colour(AX + 40, DeviceY(sticks, 20)), GREEN);
    EXPECT_FALSE(sticks.InkOf(BLACK).Empty()); // the labels
    EXPECT_FALSE(stick.HitTest(AX + 40, DeviceY(sticks, 20)));
    EXPECT_FALSE(Send(stick, EVENT_MOUSE_LEFT_DOWN, AX + 100, AY + 20));
    EXPECT_TRUE(raised->inserted.empty());
}

TEST(PointGraphs, ACircleMatchesItsReferencePicture)
{
    VGraphTestCanvas canvas;
    auto points = std::make_shared<VTestPoints>(std::vector<VTestPoint>{{70, 12}});
    Graph(canvas, points)->Render(canvas.Context());
    const double y = DeviceY(canvas, 12);
    const auto reference = DrawReference(VGraphTestCanvas::IMAGE_WIDTH, VGraphTestCanvas::IMAGE_HEIGHT,
                                         [&](cairo_t* context)
                                         {
                                             // 1 mm radius, filled green, a blue ring 0.2 mm (1 unit) wide.
                                             cairo_arc(context, AX + 70, y, 4, 0, 2 * 3.14159265358979323846);
                                             SetSourceColour(context, GREEN);
                                             // The path has to survive the fill, because the
                                             // stroke after it draws the ring along the same
                                             // circle; cairo_fill would clear it and leave no
                                             // ring. A stroke 1 wide is centred on the path and
                                             // covers radii 3.5 to 4.5.
                                             cairo_fill_preserve(context);
                                             SetSourceColour(context, BLUE);
                                             cairo_set_line_width(context, 1);
                                             cairo_stroke(context);
                                         });
    EXPECT_LE(canvas.CountDifferences(*reference), 2);
    // Two blank pictures would also match, so the drawing must have left ink.
    EXPECT_FALSE(canvas.Ink().Empty());
}
