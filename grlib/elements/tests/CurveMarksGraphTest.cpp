// The curve-marking graph over the marks of a synthetic ride and over marks given by hand.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>

#include "grlib/drawing/VEvent.h"
#include "grlib/elements/VCurveMarksGraph.h"
#include "grlib/elements/tests/ElementTestProviders.h"
#include "grlib/elements/tests/VTestCanvas.h"
#include "grlib/providers/VCurveMarksData.h"
#include "grlib/providers/tests/MarkedRideFixture.h"

namespace
{
constexpr double AX = VGraphTestCanvas::AREA_X;
constexpr double AY = VGraphTestCanvas::AREA_Y;

bool Send(VElement& element, std::uint32_t kind, double x, double y)
{
    VMouseEvent event(kind, x, y);
    return element.ProcessEvent(event);
}

// The ride's first curve (plan marks at 2000, 2060, 2360 and 2420 m, 62.5 inside) over the area: 120 m per cm
// (3 m a device unit) from 1900 m, 100 units of curvature per cm.
class CurveMarksGraph : public MarkedRide
{
protected:
    void SetUp() override
    {
        MarkedRide::SetUp();
        canvas.axes->SelectScaleX(120);
        canvas.axes->SelectScaleY(100);
        canvas.axes->SetOriginX(1900);
        marks = std::make_shared<VCurveMarksData>(dataSet, PRM_CURV, PRM_CURVE_MARKS);
        graph = std::make_shared<VCurveMarksGraph>(marks, canvas.axes, BLACK, GREEN, CLIP_AREA);
    }
    double X(double metres) const { return AX + canvas.axes->XToDevice(metres); }
    double Y(double value) const { return AY + canvas.axes->YToDevice(value); }
    void Redraw()
    {
        canvas.Clear();
        graph->Render(canvas.Context());
    }
    // A point on the flag of the mark at (metres, value): up and to the pointing side of its staff.
    std::pair<double, double> OnFlag(double metres, double value, double side) const
    {
        const double s = canvas.axes->GetBaseGlyphSize();
        return {X(metres) + side * s / 4, Y(value) - 1.5 * s};
    }

    VGraphTestCanvas canvas;
    std::shared_ptr<VCurveMarksData> marks;
    std::shared_ptr<VCurveMarksGraph> graph;
};
} // namespace

TEST_F(CurveMarksGraph, RefusesAMissingProviderOrAxes)
{
    EXPECT_THROW(VCurveMarksGraph(nullptr, canvas.axes, BLACK, GREEN, CLIP_AREA), std::runtime_error);
    EXPECT_THROW(VCurveMarksGraph(marks, nullptr, BLACK, GREEN, CLIP_AREA), std::runtime_error);
    EXPECT_THROW(VCurveMarkElement(marks, nullptr, 0, BLACK, GREEN, CLIP_AREA, false), std::runtime_error);
}

TEST_F(CurveMarksGraph, ACurveIsATranslucentPolygonWithFlagsPointingInward)
{
    Redraw();
    // Green at one fifth over white inside the polygon.
    const std::uint32_t inside = canvas.Pixel(static_cast<int>(X(2200)), static_cast<int>(Y(30)));
    EXPECT_EQ(inside & 0x00ff00u, 0x00ff00u);
    EXPECT_NEAR(static_cast<int>(inside >> 16), 205, 3);
    EXPECT_EQ(canvas.Colour(static_cast<int>(X(2200)), static_cast<int>(Y(70))), WHITE);

    // Flags: the first points to larger x, the inner ones down at their staffs, the last to smaller x.
    struct Case
    {
        double metres, value;
        double left, right; // the flag's green ink from the staff, device units (the glyph size is 10)
    };
    const std::vector<Case> cases = {{2000, 0, 0, 10}, {2060, 62.5, -5, 5}, {2360, 62.5, -5, 5}, {2420, 0, -10, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.metres);
        const int x = static_cast<int>(X(c.metres));
        const int y = static_cast<int>(Y(c.value));
        const VInkBox flag = canvas.InkOf(GREEN, x - 15, y - 19, x + 15, y - 11);
        ASSERT_FALSE(flag.Empty());
        EXPECT_NEAR(flag.left - X(c.metres), c.left, 2);
        EXPECT_NEAR(flag.right + 1 - X(c.metres), c.right, 2);
    }
}

TEST_F(CurveMarksGraph, PressingAMarkEditsItsCurveAndDragsItKeepingTheGrab)
{
    Redraw();
    const auto [fx, fy] = OnFlag(2060, 62.5, 0);
    Send(*graph, EVENT_MOUSE_MOTION, fx, fy);
    EXPECT_EQ(marks->GetCurrent(), 1u);
    // Pressing 3 units left of the staff; every mark sees the press.
    EXPECT_TRUE(Send(*graph, EVENT_MOUSE_LEFT_DOWN, fx - 3, fy));
    Redraw();
    // The edited curve's flags are red; the current mark's flag is filled in the outline colour.
    EXPECT_FALSE(canvas.InkOf(RED, static_cast<int>(X(2000)), 0, static_cast<int>(X(2000)) + 12, 179).Empty());
    EXPECT_EQ(canvas.Colour(static_cast<int>(fx), static_cast<int>(fy) - 1), BLACK);
    EXPECT_EQ(canvas.Colour(static_cast<int>(OnFlag(2360, 62.5, 0).first), static_cast<int>(fy) - 1), RED);

    // Dragging 30 units (90 m) to the right moves the mark 90 m: it keeps the 3 units between it and the mouse.
    EXPECT_TRUE(Send(*graph, EVENT_MOUSE_MOTION, fx - 3 + 30, fy));
    EXPECT_TRUE(Send(*graph, EVENT_MOUSE_LEFT_UP, fx - 3 + 30, fy));
    EXPECT_NEAR(marks->GetX(1), 2060 + 90, 1.5);
    EXPECT_FALSE(Send(*graph, EVENT_MOUSE_MOTION, fx + 60, fy));
    EXPECT_NEAR(marks->GetX(1), 2060 + 90, 1.5);
}

TEST_F(CurveMarksGraph, APressOnFreeGraphAddsAMarkInsideTheAreaOnly)
{
    Redraw();
    const std::uint64_t before = marks->GetCount();
    EXPECT_FALSE(Send(*graph, EVENT_MOUSE_LEFT_DOWN, AX, AY + 20));
    EXPECT_FALSE(Send(*graph, EVENT_MOUSE_LEFT_DOWN, AX + 100, AY - 5));
    EXPECT_EQ(marks->GetCount(), before);
    EXPECT_TRUE(Send(*graph, EVENT_MOUSE_LEFT_DOWN, X(2480), Y(0) + 20));
    Send(*graph, EVENT_MOUSE_LEFT_UP, X(2480), Y(0) + 20);
    ASSERT_EQ(marks->GetCount(), before + 1);
    const double pressed = canvas.axes->DeviceToX(X(2480) - AX);
    int near = 0;
    for (std::uint64_t i = 0; i < marks->GetCount(); ++i)
        near += std::abs(marks->GetX(i) - pressed) < 1.5;
    EXPECT_EQ(near, 1);
    // The next drawing makes a flag for the new mark.
    Redraw();
    EXPECT_FALSE(canvas
                     .Ink(static_cast<int>(X(2480)) - 8, static_cast<int>(Y(0)), static_cast<int>(X(2480)) + 8,
                          static_cast<int>(Y(0)) + 20)
                     .Empty());
}

TEST_F(CurveMarksGraph, MotionOverFreeGraphClearsTheCurrentMark)
{
    Redraw();
    const auto [fx, fy] = OnFlag(2360, 62.5, 0);
    Send(*graph, EVENT_MOUSE_MOTION, fx, fy);
    EXPECT_EQ(marks->GetCurrent(), 2u);
    Send(*graph, EVENT_MOUSE_MOTION, X(2200), Y(-30));
    EXPECT_EQ(marks->GetCurrent(), PROVIDER_NO_INDEX);
}

TEST(CurveMarkElements, LeftCurvesHangTheirFlagsAndOfOverlappingFlagsTheNearestMarkTakesThePress)
{
    // Marks given by hand that count the moves asked of them.
    struct VMovedPoints : VTestPoints
    {
        using VTestPoints::VTestPoints;
        void MovePoint(std::uint64_t index, double, double) override { moved.push_back(index); }
        std::vector<std::uint64_t> moved;
    };
    VGraphTestCanvas canvas;
    const std::uint64_t below = 0xFFFFFFFFull << 32;
    // The first and the last mark of a curve on the left, 1 unit apart.
    auto points = std::make_shared<VMovedPoints>(std::vector<VTestPoint>{{100, 0, below | 1}, {101, 0, below | 3}});
    VCurveMarksGraph graph(points, canvas.axes, BLACK, GREEN, CLIP_AREA);
    graph.Render(canvas.Context());
    const double y = AY + canvas.axes->YToDevice(0);
    const VInkBox flags = canvas.InkOf(GREEN);
    ASSERT_FALSE(flags.Empty());
    EXPECT_GT(flags.top, y + 8);
    EXPECT_LT(flags.bottom, y + 21);

    // A press where both flags lie drags the one mark whose point is nearer, one move per motion.
    struct Case
    {
        double x;
        std::uint64_t dragged;
    };
    for (const Case c : {Case{100.2, 0}, Case{100.8, 1}})
    {
        SCOPED_TRACE(c.x);
        points->moved.clear();
        EXPECT_TRUE(Send(graph, EVENT_MOUSE_LEFT_DOWN, AX + c.x, y + 15));
        EXPECT_TRUE(Send(graph, EVENT_MOUSE_MOTION, AX + c.x + 10, y + 15));
        EXPECT_EQ(points->moved, (std::vector<std::uint64_t>{c.dragged}));
        Send(graph, EVENT_MOUSE_LEFT_UP, AX + c.x + 10, y + 15);
        EXPECT_FALSE(Send(graph, EVENT_MOUSE_MOTION, AX + c.x + 20, y + 15));
        EXPECT_EQ(points->moved.size(), 1u);
    }
}

TEST(CurveMarkElements, AMiddleMarkMatchesItsReferencePicture)
{
    VGraphTestCanvas canvas;
    // One inner mark of a curve on the right; the glyph size is 0.25 cm, 10 units.
    auto points = std::make_shared<VTestPoints>(std::vector<VTestPoint>{{120, 10, 2}});
    VCurveMarksGraph graph(points, canvas.axes, BLACK, GREEN, CLIP_AREA);
    graph.Render(canvas.Context());
    const double x = AX + 120;
    const double y = AY + canvas.axes->YToDevice(10);
    const auto reference = DrawReference(VGraphTestCanvas::IMAGE_WIDTH, VGraphTestCanvas::IMAGE_HEIGHT,
                                         [&](cairo_t* context)
                                         {
                                             cairo_set_line_width(context, 1);
                                             cairo_move_to(context, x, y - 10);
                                             cairo_line_to(context, x, y);
                                             cairo_stroke(context);
                                             cairo_move_to(context, x, y - 10);
                                             cairo_line_to(context, x - 5, y - 20);
                                             cairo_line_to(context, x + 5, y - 20);
                                             cairo_close_path(context);
                                             SetSourceColour(context, GREEN);
                                             cairo_fill_preserve(context);
                                             SetSourceColour(context, BLACK);
                                             cairo_stroke(context);
                                         });
    EXPECT_LE(canvas.CountDifferences(*reference), 2);
}

TEST(CurveMarkElements, ACurveWithoutItsLastMarkInRangeIsNeitherFilledNorOutlined)
{
    VGraphTestCanvas canvas;
    // The first and two inner marks of a curve on the left whose last mark the provider does not give: a steep
    // triangle, apex down, whose inside holds most of the first mark's hanging flag.
    const std::uint64_t below = 0xFFFFFFFFull << 32;
    auto points = std::make_shared<VTestPoints>(
        std::vector<VTestPoint>{{20, 40, below | 1}, {30, -45, below | 2}, {180, 40, below | 2}});
    VCurveMarksGraph graph(points, canvas.axes, BLACK, GREEN, CLIP_AREA);
    graph.Render(canvas.Context());
    // No outline along the marks and no shading.
    EXPECT_FALSE(canvas.InkNear(AX + 105, AY + 52));
    EXPECT_EQ(canvas.AreaPixel(80, 40), WHITE);
    // The unfinished outline does not cut into the first mark's clip: its flag shows whole, 10 units wide.
    const VInkBox flag = canvas.InkOf(GREEN, static_cast<int>(AX) + 15, static_cast<int>(AY) + 18,
                                      static_cast<int>(AX) + 35, static_cast<int>(AY) + 32);
    ASSERT_FALSE(flag.Empty());
    EXPECT_GE(flag.right - flag.left, 7);
}
