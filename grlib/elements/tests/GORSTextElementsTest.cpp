#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "calclib/options/VDetectOptions.h"
#include "calclib/overstep/tests/OverstepTestSupport.h"
#include "grlib/elements/VGORSTextElements.h"
#include "grlib/elements/tests/VTestCanvas.h"
#include "grlib/providers/VKESPEventInfoData.h"
#include "grlib/providers/VTextProvider.h"

namespace
{
// An event strip of 6 × 4 cm at (50, 50), 100 units per cm, 1 m per unit from 0 at its left edge. The base font is
// 0.25 cm (25 units), so a column takes 0.35 cm (35 units); the base line lies 0.1 cm above the bottom.
constexpr int AREA_X = 50;
constexpr int AREA_Y = 50;
constexpr int BASE_LINE = AREA_Y + 400 - 10;

struct Strip : VTestCanvas
{
    Strip() : VTestCanvas(900, 600, AREA_X, AREA_Y, 600, 400)
    {
        axes->SelectScaleX(100);
        VDetectOptions::Instance().SetDefaults();
        VDetectOptions::SetInitialized();
    }
    void DrawEvents() { VGORSEventElement(events, axes).Render(Context()); }
    // Ink of the column of text 1 (it reads upward from the base line) around the device x of the strip.
    bool PositionTextAt(double d) const { return !Ink(AREA_X + d - 6, BASE_LINE - 10, AREA_X + d + 6, BASE_LINE - 2).Empty(); }

    std::shared_ptr<VKESPEventInfoData> events = std::make_shared<VKESPEventInfoData>();
};

std::vector<bool> Drawn(const VKESPEventInfoData& events)
{
    std::vector<bool> drawn;
    for (std::uint64_t i = 0; i < events.GetCount(); ++i)
        drawn.push_back(events.IsDrawn(i));
    return drawn;
}
} // namespace

TEST(GORSEventColumn, EventsAtOnePlaceArePushedOnByAColumnEach)
{
    Strip strip;
    for (int k = 0; k < 3; ++k)
        strip.events->AddEvent(100, L"12", L"Уш", EVENT_POINT);
    strip.DrawEvents();
    EXPECT_EQ(Drawn(*strip.events), (std::vector<bool>{true, true, true}));
    for (const double d : {100, 135, 170})
        EXPECT_TRUE(strip.PositionTextAt(d)) << d;
    EXPECT_FALSE(strip.PositionTextAt(205));
    // Each framed column's box spans the whole strip: its outer sides 17.5 units either side of its middle.
    EXPECT_TRUE(strip.InkNear(AREA_X + 82.5, AREA_Y + 20));
    EXPECT_TRUE(strip.InkNear(AREA_X + 187.5, AREA_Y + 20));
    EXPECT_FALSE(strip.InkNear(AREA_X + 200, AREA_Y + 20));
}

TEST(GORSEventColumn, AnEventPushedPastTheFarEdgeStaysForTheNextPage)
{
    Strip strip;
    for (int k = 0; k < 3; ++k)
        strip.events->AddEvent(590, L"12", L"Уш", EVENT_POINT);
    strip.DrawEvents();
    EXPECT_EQ(Drawn(*strip.events), (std::vector<bool>{true, false, false}));
    EXPECT_TRUE(strip.PositionTextAt(590));
}

TEST(GORSEventColumn, FramedEventsPointAlongTheirStretchOnThePage)
{
    struct Case
    {
        std::uint64_t kind;
        bool reversed;
        int arrow; // +1 to the right on the page, -1 to the left, 0 none
    };
    const std::vector<Case> cases = {
        {EVENT_START, false, 1}, {EVENT_END, false, -1}, {EVENT_END, true, 1}, {EVENT_START, true, -1},
        {EVENT_POINT, false, 0}};
    for (const Case& test : cases)
    {
        SCOPED_TRACE(testing::Message() << "kind " << test.kind << " reversed " << test.reversed);
        Strip strip;
        strip.axes->SetReversedX(test.reversed);
        strip.events->AddEvent(300, L"12", L"Уш", test.kind);
        strip.DrawEvents();
        const double d = AREA_X + strip.axes->XToDevice(300);
        // The arrow's top lies 0.7 cm above the base line, its tip half the font size (12.5 units) aside.
        const double top = BASE_LINE - 70;
        const auto inkAt = [&](double dx, double dy)
        { return strip.IsInk(static_cast<int>(d + dx), static_cast<int>(top + dy)); };
        EXPECT_EQ(inkAt(4, 3), test.arrow == 1);
        EXPECT_EQ(inkAt(-4, 3), test.arrow == -1);
        // The tail half a font size long the other way, through the middle of the arrow's height.
        EXPECT_EQ(inkAt(-10, 6), test.arrow != 0);
        EXPECT_EQ(inkAt(10, 6), test.arrow != 0);
    }
}

TEST(GORSEventColumn, OnlyEventsOfAStretchOrPointShowTheirPosition)
{
    Strip strip;
    strip.events->AddEvent(100, L"12", L"Уш", EVENT_POINT);
    strip.events->AddEvent(300, L"34", L"Суж", 3);
    strip.DrawEvents();
    EXPECT_TRUE(strip.PositionTextAt(100));
    EXPECT_FALSE(strip.PositionTextAt(300));
    // The second column starts 0.7 cm above the base line whatever the kind.
    EXPECT_FALSE(strip.Ink(AREA_X + 290, BASE_LINE - 120, AREA_X + 310, BASE_LINE - 72).Empty());
    EXPECT_TRUE(strip.InkOnlyIn(0x000000));
}

// Under ЦП-617 an excluded overstep's event is faded: its frame, arrow and texts at alpha 80 of black over white.
TEST(GORSEventColumn, AFadedEventIsDrawnLightAltogether)
{
    Strip strip;
    ASSERT_TRUE(VDetectOptions::Instance().GetVar(L"INSTRUCTION").SetValue(L"ЦП-617"));
    auto overstep = MakeTestOverstep(290, 310, 12, 20);
    overstep->Exclude(L"test");
    strip.events->AddOverstepEvent(overstep);
    ASSERT_TRUE(strip.events->IsFaded(0));
    strip.DrawEvents();
    EXPECT_FALSE(strip.Ink().Empty());
    EXPECT_TRUE(strip.InkOnlyIn(0xafafaf));
    VDetectOptions::Instance().SetDefaults();
}

TEST(GORSEventHeads, TheSixthHeadFollowsTheInstructionAtEveryDrawing)
{
    Strip strip;
    const auto area = strip.area;
    VGORSEventAreaName heads(area, strip.device, 0);
    ASSERT_TRUE(VDetectOptions::Instance().GetVar(L"INSTRUCTION").SetValue(L"ЦП-617"));
    heads.Render(strip.Context());
    Strip other;
    ASSERT_TRUE(VDetectOptions::Instance().GetVar(L"INSTRUCTION").SetValue(L"ЦДИ-436/р"));
    heads.Render(other.Context());
    // Heads stand 1.1 cm right of the strip; the sixth starts 3.1 cm above the base line, the seventh at 3.8 cm.
    const int x = AREA_X + 600 + 110;
    EXPECT_GT(strip.CountDifferences(other, x - 20, BASE_LINE - 375, x + 5, BASE_LINE - 312), 0);
    EXPECT_EQ(strip.CountDifferences(other), strip.CountDifferences(other, x - 20, BASE_LINE - 375, x + 5, BASE_LINE - 312));
    // The name box 0.8 to 1.2 cm right of the strip.
    EXPECT_TRUE(strip.InkNear(AREA_X + 600 + 80, AREA_Y + 200));
    EXPECT_TRUE(strip.InkNear(AREA_X + 600 + 120, AREA_Y + 200));
    VDetectOptions::Instance().SetDefaults();
}

TEST(GORSMarginTexts, NamesStandRightOfTheirStripAndEmptyProvidersDrawNothing)
{
    Strip name;
    VGORSAreaNameElement(name.area, name.device, L"Шаблон", 0).Render(name.Context());
    // The name, centred on the strip's height, inside the box 0.8 to 1.2 cm right of it.
    const VInkBox text = name.Ink(AREA_X + 600 + 82, AREA_Y + 10, AREA_X + 600 + 118, AREA_Y + 390);
    EXPECT_NEAR(text.CentreY(), AREA_Y + 200, 3);

    auto lines = std::make_shared<VUserTextProvider>();
    lines->AddLine(L"Перегон А - Б Км: 12");
    Strip summary;
    VGORSSummaryElement(summary.area, summary.device, lines).Render(summary.Context());
    EXPECT_TRUE(summary.Ink().Empty()) << "one line is not a summary";
    lines->AddLine(L"Оценка: 5");
    VGORSSummaryElement(summary.area, summary.device, lines).Render(summary.Context());
    const VInkBox both = summary.Ink();
    EXPECT_FALSE(both.Empty());
    // Text 1 stands on a base line 0.1 cm inside the right edge; only its descenders pass it.
    EXPECT_NEAR(both.right, AREA_X + 600 - 10, 4);
    EXPECT_NEAR(both.top, AREA_Y + 20, 3);

    Strip peregon;
    VGORSPeregonElement(peregon.area, peregon.device, std::make_shared<VUserTextProvider>()).Render(peregon.Context());
    EXPECT_TRUE(peregon.Ink().Empty());
    VGORSPeregonElement(peregon.area, peregon.device, lines).Render(peregon.Context());
    // The stage name ends 0.1 cm below the strip's top, 0.7 cm right of it.
    const VInkBox stage = peregon.Ink();
    EXPECT_NEAR(stage.top, AREA_Y + 10, 3);
    EXPECT_GT(stage.left, AREA_X + 600 + 40);

    EXPECT_THROW(VGORSAreaNameElement(nullptr, name.device, L"", 0), std::runtime_error);
    EXPECT_THROW(VGORSEventElement(nullptr, name.axes), std::runtime_error);
    EXPECT_THROW(VGORSSummaryElement(name.area, name.device, nullptr), std::runtime_error);
}
