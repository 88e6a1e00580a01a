// Way sections as bands with their names, and the active sections whose borders the mouse picks.

#include <gtest/gtest.h>

#include <optional>

#include "grlib/drawing/VEvent.h"
#include "grlib/elements/VActiveWaySectionGraph.h"
#include "grlib/elements/VWaySectionGraph.h"
#include "grlib/elements/tests/ElementTestProviders.h"
#include "grlib/elements/tests/VTestCanvas.h"

namespace
{
VMouseEvent MotionAt(double areaX, double areaY)
{
    return VMouseEvent(EVENT_MOUSE_MOTION, VGraphTestCanvas::AREA_X + areaX, VGraphTestCanvas::AREA_Y + areaY);
}
} // namespace

TEST(WaySectionGraph, BandsAndTheirNamesInTheVisiblePart)
{
    struct Case
    {
        const char* name;
        VTestPoint section;
        bool fallback;
        bool drawn;
        std::optional<double> labelCentre; // area x; none when no text is written
        double labelMaxWidth = 1000;
    };
    const std::wstring wide = L"Перегон Москва - Тверь";
    const std::vector<Case> cases = {
        {"left of the area", {-50, 0, 0, L"88", 40}, true, false, {}},
        {"from the left edge", {-50, 0, 0, L"88", 110}, true, true, 30},
        {"too wide, no short name", {100, 0, 0, wide, 20}, true, true, {}},
        {"too wide, the short name fits", {100, 0, 0, wide, 20, 0, L"8"}, true, true, 110, 20},
        {"too wide, a short name that does not fit", {100, 0, 0, wide, 20, 0, L"88888"}, true, true, {}},
        {"too wide without the fallback", {100, 0, 0, wide, 20, 0, L"8"}, false, true, 110},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        VGraphTestCanvas canvas;
        VWaySectionGraph(std::make_shared<VTestPoints>(std::vector{c.section}), canvas.axes, BLUE, GREEN, 0.25,
                         true, c.fallback)
            .Render(canvas.Context());
        const VInkBox band = canvas.AreaInk(GREEN);
        EXPECT_EQ(!band.Empty(), c.drawn);
        if (c.drawn)
        {
            const VInkBox all = canvas.AreaInk();
            EXPECT_EQ(all.top, 0);
            EXPECT_EQ(all.bottom, 99);
            EXPECT_GE(all.left, 0);
        }
        const VInkBox label = canvas.AreaInk(BLACK);
        EXPECT_EQ(!label.Empty(), c.labelCentre.has_value());
        if (c.labelCentre && !label.Empty())
        {
            EXPECT_NEAR(label.CentreX(), *c.labelCentre, 2);
            EXPECT_NEAR(label.CentreY(), 50, 2);
            EXPECT_LE(label.right - label.left, c.labelMaxWidth);
        }
    }
}

TEST(ActiveWaySectionGraph, TheBorderUnderTheMouseMakesItsSectionCurrent)
{
    VGraphTestCanvas canvas;
    const auto provider =
        std::make_shared<VTestPoints>(std::vector<VTestPoint>{{20, 0, 0, L"1", 40}, {100, 0, 0, L"2", 50}});
    VActiveWaySectionGraph graph(provider, canvas.axes, BLACK, 0x0000ff80, 0.2);
    // The sections are made at the first drawing.
    auto beforeDrawing = MotionAt(100, 50);
    graph.ProcessEvent(beforeDrawing);
    EXPECT_EQ(provider->GetCurrent(), PROVIDER_NO_INDEX);
    graph.Render(canvas.Context());

    struct Step
    {
        double x, y;
        std::uint64_t current;
    };
    const Step steps[] = {
        {102, 50, 1},                 // the start border of the second section
        {80, 50, PROVIDER_NO_INDEX},  // an empty place clears it
        {58, 10, 0},                  // the end border of the first
        {60, 120, PROVIDER_NO_INDEX}, // below the area
        {147.5, 99, 1},
        {103, 50, PROVIDER_NO_INDEX}, // 3 units off the border is off it
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(testing::Message() << step.x << ", " << step.y);
        auto motion = MotionAt(step.x, step.y);
        EXPECT_TRUE(graph.ProcessEvent(motion));
        EXPECT_EQ(provider->GetCurrent(), step.current);
    }

    // Inactive: the graph leaves the current section alone; an inactive provider takes no new one.
    auto onSecond = MotionAt(100, 50);
    graph.SetActive(false);
    provider->SetCurrent(0);
    EXPECT_FALSE(graph.ProcessEvent(onSecond));
    EXPECT_EQ(provider->GetCurrent(), 0u);
    graph.SetActive(true);
    provider->SetActive(false);
    EXPECT_FALSE(graph.ProcessEvent(onSecond));
    EXPECT_EQ(provider->GetCurrent(), PROVIDER_NO_INDEX);
    auto click = VMouseEvent(EVENT_MOUSE_LEFT_DOWN, VGraphTestCanvas::AREA_X + 100, VGraphTestCanvas::AREA_Y + 50);
    provider->SetActive(true);
    EXPECT_FALSE(graph.ProcessEvent(click));
}

TEST(ActiveWaySectionGraph, BordersWithFlagsAndTheCurrentSectionTwiceAsWide)
{
    VGraphTestCanvas canvas;
    const auto provider =
        std::make_shared<VTestPoints>(std::vector<VTestPoint>{{20, 0, 0, L"", 40}, {100, 0, 0, L"", 50}});
    // Lines 0.25 mm wide (1 unit), the current one 2.
    VActiveWaySectionGraph graph(provider, canvas.axes, BLUE, GREEN, 0.25);
    provider->SetCurrent(1);
    graph.Render(canvas.Context());
    const auto widthAt = [&](int x0, int x1)
    {
        const VInkBox box = canvas.InkOf(BLUE, static_cast<int>(VGraphTestCanvas::AREA_X) + x0, 90,
                                       static_cast<int>(VGraphTestCanvas::AREA_X) + x1, 90);
        return box.right - box.left + 1;
    };
    EXPECT_EQ(widthAt(10, 30), 1);
    EXPECT_EQ(widthAt(90, 110), 2);
    // The flags point into the section: 2 mm (8 units) at the top and the bottom.
    EXPECT_EQ(canvas.AreaPixel(24, 1), GREEN);
    EXPECT_EQ(canvas.AreaPixel(16, 1), WHITE);
    EXPECT_EQ(canvas.AreaPixel(54, 98), GREEN);
    EXPECT_EQ(canvas.AreaPixel(64, 98), WHITE);
}
