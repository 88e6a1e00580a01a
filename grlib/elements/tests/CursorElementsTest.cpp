// The cross-hair and the selection band drawn on an image, and the selection driven by mouse events.

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include <boost/format.hpp>

#include "grlib/drawing/CairoHelpers.h"
#include "grlib/drawing/VEvent.h"
#include "grlib/elements/ElementFonts.h"
#include "grlib/elements/VMouseCrossElement.h"
#include "grlib/elements/VSelectionElement.h"
#include "grlib/elements/tests/VTestCanvas.h"
#include "grlib/providers/VMousePositionData.h"
#include "grlib/providers/VSelectionInfo.h"

namespace
{
// Drawing x of data x on the graph canvas: one data unit per device unit from the area's left edge.
constexpr double DrawingX(double dataX)
{
    return VGraphTestCanvas::AREA_X + dataX;
}
// Halfway down the area, which is 100 units high, so that tests concerned with x alone send events
// well inside it.
constexpr double MIDDLE_Y = VGraphTestCanvas::AREA_Y + 50;

// Takes drawing coordinates, not area ones, and passes on what ProcessEvent returns, which the
// tests below check.
bool Send(VElement& element, std::uint32_t kind, double x, double y = MIDDLE_Y)
{
    VMouseEvent event(kind, x, y);
    return element.ProcessEvent(event);
}

// A canvas, a selection record and the element working on both. The element must stay the last
// member: members are initialised in the order of their declaration, and its constructor takes the
// other two.
struct Selection
{
    Selection() : selection(std::make_shared<VSelectionInfo>()), element(canvas.axes, selection)
    {
        // The element ignores events while the record is inactive, so without this line no drag
        // would begin.
        selection->SetActive(true);
    }
    VGraphTestCanvas canvas;
    std::shared_ptr<VSelectionInfo> selection;
    VSelectionElement element;
};
} // namespace

// The mouse is placed through an event, as in use, at 60, 30 of the area; the cross has to take
// the area's origin off again before it converts to data units.
TEST(MouseCrossElement, CrossesAtTheMouseWithTheDataPositionBesideIt)
{
    VGraphTestCanvas canvas;
    auto mouse = std::make_shared<VMousePositionData>();
    VMouseEvent motion(EVENT_MOUSE_MOTION, DrawingX(60), VGraphTestCanvas::AREA_Y + 30);
    mouse->ProcessEvent(motion);
    VMouseCrossElement cross(canvas.axes, mouse);
    cross.Render(canvas.Context());

    EXPECT_DOUBLE_EQ(cross.GetAreaX(), 60);
    EXPECT_DOUBLE_EQ(cross.GetAreaY(), 30);
    EXPECT_DOUBLE_EQ(cross.GetDataX(), canvas.axes->DeviceToX(60));
    EXPECT_DOUBLE_EQ(cross.GetDataY(), canvas.axes->DeviceToY(30));
    // Grey lines over the whole area through the mouse, not beyond it.
    const auto grey = [&](double x, double y)
    {
        // Searches the neighbouring pixels too, because a line centred on a whole coordinate lies
        // between two rows or columns of pixels.
        const int cx = static_cast<int>(VGraphTestCanvas::AREA_X + x);
        const int cy = static_cast<int>(VGraphTestCanvas::AREA_Y + y);
        return !canvas.InkOf(0x808080ff, cx - 1, cy - 1, cx + 1, cy + 1).Empty();
    };
    // The probes sit 5 units from the left, right and bottom edges of the 200 by 100 area, which
    // shows that the lines reach across it.
    EXPECT_TRUE(grey(5, 30));
    EXPECT_TRUE(grey(195, 30));
    EXPECT_TRUE(grey(60, 95));
    EXPECT_FALSE(canvas.IsInk(20, VGraphTestCanvas::AREA_Y + 30));
    // The black text starts 0.1 cm right of the vertical line and stands on 0.1 cm above the horizontal one.
    const VInkBox text = canvas.InkOf(BLACK);
    ASSERT_FALSE(text.Empty());
    // 0.1 cm is 4 units on this canvas, so the text is expected at 60 + 4 = 64 and its bottom at
    // 30 - 4 = 26. The tolerance leaves room for the shape of the glyphs.
    EXPECT_NEAR(text.left - VGraphTestCanvas::AREA_X, 64, 2);
    EXPECT_NEAR(text.bottom - VGraphTestCanvas::AREA_Y, 26, 2);
}

// One argument is missing at a time, so that neither check can hide the absence of the other.
TEST(MouseCrossElement, RefusesMissingAxesOrMouse)
{
    VGraphTestCanvas canvas;
    EXPECT_THROW(VMouseCrossElement(nullptr, std::make_shared<VMousePositionData>()), std::runtime_error);
    EXPECT_THROW(VMouseCrossElement(canvas.axes, nullptr), std::runtime_error);
}

TEST(SelectionElement, DragSelectsARangeAndDrawsItAsATranslucentBand)
{
    Selection s;
    // The press starts the drag and yet returns false; the motions and the release that follow
    // return true.
    EXPECT_FALSE(Send(s.element, EVENT_MOUSE_LEFT_DOWN, DrawingX(50)));
    EXPECT_TRUE(s.selection->IsDragging());
    EXPECT_TRUE(Send(s.element, EVENT_MOUSE_MOTION, DrawingX(90)));
    EXPECT_TRUE(Send(s.element, EVENT_MOUSE_MOTION, DrawingX(120)));
    EXPECT_TRUE(Send(s.element, EVENT_MOUSE_LEFT_UP, DrawingX(120)));
    EXPECT_FALSE(s.selection->IsDragging());
    // The record holds data units, so the expected ends are converted from area units.
    EXPECT_DOUBLE_EQ(s.selection->GetStartX(), s.canvas.axes->DeviceToX(50));
    EXPECT_DOUBLE_EQ(s.selection->GetEndX(), s.canvas.axes->DeviceToX(120));

    s.element.Render(s.canvas.Context());
    // Blue at half opacity over white, over the area's full height between the borders only.
    const VInkBox band = s.canvas.AreaInk();
    // The edges are inclusive pixel indices: a band from 50 to 120 fills columns 50 to 119, and
    // the full height of 100 fills rows 0 to 99.
    EXPECT_EQ(band.left, 50);
    EXPECT_EQ(band.right, 119);
    EXPECT_EQ(band.top, 0);
    EXPECT_EQ(band.bottom, 99);
    const std::uint32_t blended = s.canvas.Pixel(static_cast<int>(DrawingX(80)), static_cast<int>(MIDDLE_Y));
    EXPECT_NEAR(static_cast<int>(blended >> 16), 128, 2);
    EXPECT_EQ(blended & 0xff, 0xffu);
}

TEST(SelectionElement, AClickWithoutMotionOrANarrowDragClearsAtRelease)
{
    // The first round does not move at all, the second by half a unit. Both count as too narrow,
    // and a cleared selection has 0 at both ends.
    for (const double to : {50.0, 50.5})
    {
        SCOPED_TRACE(to);
        // Made anew in each round, so the second does not start from what the first has left.
        Selection s;
        Send(s.element, EVENT_MOUSE_LEFT_DOWN, DrawingX(50));
        Send(s.element, EVENT_MOUSE_MOTION, DrawingX(to));
        Send(s.element, EVENT_MOUSE_LEFT_UP, DrawingX(to));
        EXPECT_DOUBLE_EQ(s.selection->GetStartX(), 0);
        EXPECT_DOUBLE_EQ(s.selection->GetEndX(), 0);
        s.element.Render(s.canvas.Context());
        // Checks the whole image, not just the area: a cleared selection must not leave even a
        // border line.
        EXPECT_TRUE(s.canvas.Ink().Empty());
    }
}

TEST(SelectionElement, EventsOutsideTheAreaOrWhileTheRecordIsInactiveAreIgnored)
{
    Selection s;
    Send(s.element, EVENT_MOUSE_LEFT_DOWN, DrawingX(50));
    Send(s.element, EVENT_MOUSE_MOTION, DrawingX(100));
    // A release outside the area does not end the drag; the next motion inside moves the end again.
    EXPECT_FALSE(Send(s.element, EVENT_MOUSE_LEFT_UP, DrawingX(100), 10));
    EXPECT_TRUE(s.selection->IsDragging());
    Send(s.element, EVENT_MOUSE_MOTION, DrawingX(150));
    EXPECT_DOUBLE_EQ(s.selection->GetEndX(), s.canvas.axes->DeviceToX(150));

    s.selection->SetActive(false);
    // The end stays at 150 although the mouse has moved to 170.
    EXPECT_FALSE(Send(s.element, EVENT_MOUSE_MOTION, DrawingX(170)));
    EXPECT_DOUBLE_EQ(s.selection->GetEndX(), s.canvas.axes->DeviceToX(150));
    // The element's own active flag is not what counts.
    s.selection->SetActive(true);
    s.element.SetActive(false);
    // No new press was sent, so this also shows that the drag outlives the time the record was
    // inactive.
    EXPECT_TRUE(Send(s.element, EVENT_MOUSE_MOTION, DrawingX(170)));
    EXPECT_DOUBLE_EQ(s.selection->GetEndX(), s.canvas.axes->DeviceToX(170));
}

TEST(SelectionElement, BordersCatchTheMouseWithinThreeUnitsAndHighlight)
{
    Selection s;
    // Sets the borders directly at 60 and 140, without a drag, so that the hit test starts from
    // known positions.
    s.selection->SetStart(s.canvas.axes->DeviceToX(60), 0);
    s.selection->SetEnd(s.canvas.axes->DeviceToX(140), 0);
    struct Case
    {
        double x, y;
        bool over;
    };
    // The distance must be below 3: 62.9 is 2.9 away from the border at 60 and hits, while 63 and
    // 57 are exactly 3 away and miss. 137.5 is 2.5 away from the border at 140, and 100 lies
    // inside the selection but near neither border.
    const std::vector<Case> cases = {
        {DrawingX(60), MIDDLE_Y, true},
        {DrawingX(62.9), MIDDLE_Y, true},
        {DrawingX(63), MIDDLE_Y, false},
        {DrawingX(57), MIDDLE_Y, false},
        {DrawingX(137.5), MIDDLE_Y, true},
        {DrawingX(100), MIDDLE_Y, false},
        {DrawingX(60), VGraphTestCanvas::AREA_Y, false}, // on the area's top edge
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        // A probe at the image's corner and a cleared highlight come before each case, so that no
        // result depends on the case before it.
        s.element.HitTest(0, 0);
        s.selection->SetBorderHighlight(false);
        EXPECT_EQ(s.element.HitTest(c.x, c.y), c.over);
    }

    // Motion over a border highlights both borders as black lines 2 units wide.
    EXPECT_TRUE(Send(s.element, EVENT_MOUSE_MOTION, DrawingX(61)));
    EXPECT_TRUE(s.selection->IsBorderHighlighted());
    // 59 is still within reach of the border at 60, so the highlight does not change and the
    // motion returns false. Outside a drag, true marks a change here: on reaching the border at 61
    // and on leaving it for 100.
    EXPECT_FALSE(Send(s.element, EVENT_MOUSE_MOTION, DrawingX(59)));
    s.element.Render(s.canvas.Context());
    EXPECT_EQ(s.canvas.AreaPixel(60, 50), BLACK);
    EXPECT_EQ(s.canvas.AreaPixel(140, 10), BLACK);
    EXPECT_NE(s.canvas.AreaPixel(100, 50), BLACK);
    EXPECT_TRUE(Send(s.element, EVENT_MOUSE_MOTION, DrawingX(100)));
    EXPECT_FALSE(s.selection->IsBorderHighlighted());
}

TEST(SelectionElement, DraggingTheStartBorderPastTheEndKeepsTheOldEndAsStart)
{
    Selection s;
    const double a = s.canvas.axes->DeviceToX(60);
    const double b = s.canvas.axes->DeviceToX(140);
    s.selection->SetStart(a, 0);
    s.selection->SetEnd(b, 0);
    // 61 is one unit from the start border at 60, so the press takes hold of that border instead
    // of starting a new selection.
    Send(s.element, EVENT_MOUSE_LEFT_DOWN, DrawingX(61));
    Send(s.element, EVENT_MOUSE_MOTION, DrawingX(170));
    Send(s.element, EVENT_MOUSE_LEFT_UP, DrawingX(170));
    // The dragged border went from 60 past the end at 140 to 170, so the range is now 140 to 170
    // and its start does not exceed its end.
    EXPECT_DOUBLE_EQ(s.selection->GetStartX(), b);
    EXPECT_DOUBLE_EQ(s.selection->GetEndX(), s.canvas.axes->DeviceToX(170));

    // Pressing on the end border drags the end; pressing elsewhere starts anew at the mouse.
    Send(s.element, EVENT_MOUSE_LEFT_DOWN, DrawingX(170));
    Send(s.element, EVENT_MOUSE_MOTION, DrawingX(180));
    EXPECT_DOUBLE_EQ(s.selection->GetStartX(), b);
    EXPECT_DOUBLE_EQ(s.selection->GetEndX(), s.canvas.axes->DeviceToX(180));
    Send(s.element, EVENT_MOUSE_LEFT_UP, DrawingX(180));
    // 20 is far from both borders, at 140 and 180, so the old range is given up at the press
    // itself: start and end both become 20 before any motion.
    Send(s.element, EVENT_MOUSE_LEFT_DOWN, DrawingX(20));
    EXPECT_DOUBLE_EQ(s.selection->GetStartX(), s.canvas.axes->DeviceToX(20));
    EXPECT_DOUBLE_EQ(s.selection->GetEndX(), s.canvas.axes->DeviceToX(20));
}

TEST(MouseCrossElement, MatchesItsReferencePicture)
{
    VGraphTestCanvas canvas;
    auto mouse = std::make_shared<VMousePositionData>();
    VMouseEvent motion(EVENT_MOUSE_MOTION, DrawingX(80), VGraphTestCanvas::AREA_Y + 60);
    mouse->ProcessEvent(motion);
    VMouseCrossElement cross(canvas.axes, mouse);
    cross.Render(canvas.Context());
    // Built from the position the cross itself reports, so this test compares the drawing alone;
    // the conversion to data units is checked in the first test.
    const std::wstring text = (boost::wformat(L"%0.2f:%0.2f") % cross.GetDataX() % cross.GetDataY()).str();
    const auto reference =
        DrawReference(VGraphTestCanvas::IMAGE_WIDTH, VGraphTestCanvas::IMAGE_HEIGHT,
                      [&](cairo_t* context)
                      {
                          cairo_translate(context, VGraphTestCanvas::AREA_X, VGraphTestCanvas::AREA_Y);
                          // The cross draws within the area, so the reference is clipped to the
                          // same 200 by 100 units.
                          cairo_rectangle(context, 0, 0, 200, 100);
                          cairo_clip(context);
                          cairo_set_line_width(context, 1);
                          cairo_set_source_rgb(context, 0x80 / 255.0, 0x80 / 255.0, 0x80 / 255.0);
                          cairo_move_to(context, 0, 60);
                          cairo_line_to(context, 200, 60);
                          cairo_move_to(context, 80, 0);
                          cairo_line_to(context, 80, 100);
                          cairo_stroke(context);
                          cairo_set_source_rgb(context, 0, 0, 0);
                          SetFont(context, GetFontArial(), 10);
                          // 4 units, or 0.1 cm, right of the vertical line at 80 and above the
                          // horizontal one at 60.
                          cairo_move_to(context, 84, 56);
                          ShowText(context, text);
                      });
    EXPECT_LE(canvas.CountDifferences(*reference), 4);
}

TEST(SelectionElement, AHighlightedSelectionMatchesItsReferencePicture)
{
    Selection s;
    s.selection->SetStart(s.canvas.axes->DeviceToX(30), 0);
    s.selection->SetEnd(s.canvas.axes->DeviceToX(110), 0);
    // Set directly rather than by a motion over a border, so that the picture depends on the
    // rendering alone.
    s.selection->SetBorderHighlight(true);
    s.element.Render(s.canvas.Context());
    const auto reference =
        DrawReference(VGraphTestCanvas::IMAGE_WIDTH, VGraphTestCanvas::IMAGE_HEIGHT,
                      [](cairo_t* context)
                      {
                          cairo_translate(context, VGraphTestCanvas::AREA_X, VGraphTestCanvas::AREA_Y);
                          // The width is 110 - 30 = 80.
                          cairo_rectangle(context, 30, 0, 80, 100);
                          cairo_set_source_rgba(context, 0, 0, 1, 0x7f / 255.0);
                          cairo_fill(context);
                          // The lines come after the band, because half of each 2-unit line lies
                          // over it; in the other order the translucent blue would tint that half.
                          cairo_set_source_rgb(context, 0, 0, 0);
                          cairo_set_line_width(context, 2);
                          cairo_move_to(context, 30, 0);
                          cairo_line_to(context, 30, 100);
                          cairo_move_to(context, 110, 0);
                          cairo_line_to(context, 110, 100);
                          cairo_stroke(context);
                      });
    EXPECT_LE(s.canvas.CountDifferences(*reference), 2);
}
