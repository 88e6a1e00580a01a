// The situation and profile bands of track-side objects drawn on an image from objects given by hand.

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "calclib/options/VCalcOptions.h"
#include "grlib/drawing/CairoHelpers.h"
#include "grlib/elements/ElementFonts.h"
#include "grlib/elements/VObjectGlyph.h"
#include "grlib/elements/VProfileObjectsElement.h"
#include "grlib/elements/VSituationObjectsElement.h"
#include "grlib/elements/tests/ElementTestProviders.h"
#include "grlib/elements/tests/VTestCanvas.h"

namespace
{
// 40 device units per cm (the base font 10 units), one data unit per device unit; the area 500 × 150 lies at
// (40, 200) so that profile figures have room above it.
constexpr int AX = 40;
constexpr int AY = 200;
constexpr double D = 150;

struct BandCanvas : VTestCanvas
{
    BandCanvas() : VTestCanvas(600, 400, AX, AY, 500, D, 40)
    {
        axes->SelectScaleX(40);
        axes->SelectScaleY(40);
    }
    double X(double dataX) const { return AX + axes->XToDevice(dataX); }
    double Y(double dataY) const { return AY + axes->YToDevice(dataY); }
};

std::uint64_t Object(std::int32_t type, std::int32_t side)
{
    return static_cast<std::uint32_t>(type) | (static_cast<std::uint64_t>(static_cast<std::uint32_t>(side)) << 32);
}

constexpr std::int32_t SWITCH = 9;
constexpr std::int32_t STATION = 1;
constexpr std::int32_t BRIDGE = 33;

cairo_text_extents_t Measure(const std::wstring& text)
{
    VTestCanvas scratch(10, 10);
    SetFont(scratch.Context(), GetFontArial(), 10);
    cairo_text_extents_t extents;
    TextExtents(scratch.Context(), text, &extents);
    return extents;
}

struct VHeightOption
{
    explicit VHeightOption(const wchar_t* value)
    {
        VCalcOptions::Instance().SetDefaults();
        VCalcOptions::SetInitialized();
        EXPECT_TRUE(VCalcOptions::Instance().GetVar(L"SHOW_STATION_OBJECTS_HEIGHT").SetValue(value));
    }
    ~VHeightOption() { VCalcOptions::Instance().SetDefaults(); }
};
} // namespace

TEST(ObjectBands, RefuseAMissingProviderOrAxes)
{
    BandCanvas canvas;
    auto objects = std::make_shared<VTestPoints>();
    EXPECT_THROW(VSituationObjectsElement(nullptr, canvas.axes, BLACK, WHITE, CLIP_AREA), std::runtime_error);
    EXPECT_THROW(VSituationObjectsElement(objects, nullptr, BLACK, WHITE, CLIP_AREA), std::runtime_error);
    EXPECT_THROW(VProfileObjectsElement(nullptr, canvas.axes, BLACK, WHITE, 0), std::runtime_error);
    EXPECT_THROW(VProfileObjectsElement(objects, nullptr, BLACK, WHITE, 0), std::runtime_error);
}

TEST(SituationObjects, NumbersStandBelowTheLineForTheRightSideAndAboveOtherwise)
{
    BandCanvas canvas;
    auto objects = std::make_shared<VTestPoints>(std::vector<VTestPoint>{
        {100, 0, Object(SWITCH, 1), L"12;пк 3+40"},
        {250, 0, Object(STATION, -1), L"ABC"},
        {400, 0, Object(SWITCH, -1), L"7"},
        {480, 0, Object(SWITCH, 0), L"9"},
    });
    VSituationObjectsElement(objects, canvas.axes, RED, WHITE, CLIP_AREA).Render(canvas.Context());

    // The axis on the middle line over the provider's x range.
    EXPECT_FALSE(
        canvas.InkOf(RED, static_cast<int>(canvas.X(180)), AY + 74, static_cast<int>(canvas.X(180)), AY + 76).Empty());
    EXPECT_FALSE(canvas.IsInk(static_cast<int>(canvas.X(490)), AY + 75));
    // Pictograms on the line: the switch's wedge to the left of its anchor.
    EXPECT_TRUE(canvas.InkNear(canvas.X(80), AY + 75 - 3));

    // Right side: the name only (not the picket), starting at the object on a baseline 0.1 cm above the bottom.
    const cairo_text_extents_t twelve = Measure(L"12");
    const VInkBox below = canvas.Ink(0, AY + 100, 599, AY + 149);
    ASSERT_FALSE(below.Empty());
    EXPECT_NEAR(below.left, canvas.X(100) + twelve.x_bearing, 1.5);
    EXPECT_NEAR(below.right + 1, canvas.X(100) + twelve.x_bearing + twelve.width, 1.5);
    EXPECT_NEAR(below.bottom + 1, AY + D - 4, 1.5);

    // Left side and no side: ending at the object, the baseline 0.1 cm plus the text height below the top edge;
    // the station writes nothing.
    const cairo_text_extents_t seven = Measure(L"7");
    const VInkBox above = canvas.Ink(0, AY, 599, AY + 36);
    ASSERT_FALSE(above.Empty());
    EXPECT_NEAR(above.left, canvas.X(400) - seven.width + seven.x_bearing, 1.5);
    EXPECT_NEAR(above.bottom + 1, AY + 4 + seven.height, 1.5);
    EXPECT_TRUE(canvas.Ink(static_cast<int>(canvas.X(200)), AY, static_cast<int>(canvas.X(300)), AY + 36).Empty());
    EXPECT_FALSE(canvas.Ink(static_cast<int>(canvas.X(470)), AY, static_cast<int>(canvas.X(481)), AY + 36).Empty());
}

TEST(ObjectBands, DrawNothingWithoutVisibleObjects)
{
    BandCanvas canvas;
    auto objects = std::make_shared<VTestPoints>(std::vector<VTestPoint>{});
    VSituationObjectsElement(objects, canvas.axes, RED, WHITE, CLIP_AREA).Render(canvas.Context());
    VProfileObjectsElement(objects, canvas.axes, RED, WHITE, 0).Render(canvas.Context());
    EXPECT_TRUE(canvas.Ink().Empty());
}

TEST(ProfileObjects, CloseFiguresArePushedRightAndLiftedWithALeader)
{
    const VHeightOption option(L"Нет");
    struct Case
    {
        std::vector<VTestPoint> objects;
    };
    // A bridge between the two close switches keeps its place and does not break the spreading.
    const std::vector<Case> cases = {
        {{{10, 0, Object(SWITCH, 1)}, {20, 0, Object(SWITCH, 1)}, {110, 0, Object(SWITCH, 1), L"СТ;пк 1+10"}}},
        {{{10, 0, Object(SWITCH, 1)},
          {15, 0, Object(BRIDGE, 0)},
          {20, 0, Object(SWITCH, 1)},
          {110, 0, Object(SWITCH, 1), L"СТ;пк 1+10"}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.objects.size());
        BandCanvas canvas;
        auto objects = std::make_shared<VTestPoints>(c.objects);
        VProfileObjectsElement(objects, canvas.axes, RED, WHITE, 0).Render(canvas.Context());
        const double y = canvas.Y(0);
        // The leader from (20, y) to (50, y - 40); the pushed figure's mast stands at 50 from y - 40 up.
        EXPECT_TRUE(canvas.InkNear(canvas.X(35), y - 20));
        EXPECT_TRUE(canvas.InkNear(canvas.X(50), y - 80));
        EXPECT_FALSE(canvas.InkNear(canvas.X(20), y - 60));
        // The third switch is 60 units after 50 and stays: its mast rises from its anchor.
        EXPECT_TRUE(canvas.InkNear(canvas.X(110), y - 60));
        EXPECT_TRUE(canvas.InkNear(canvas.X(110), y - 2));
        // Its name left and its picket right of the mast, upward from 0.1 cm above the anchor.
        const int x = static_cast<int>(canvas.X(110));
        const VInkBox name = canvas.InkOf(BLACK, x - 14, static_cast<int>(y) - 80, x - 1, static_cast<int>(y));
        const VInkBox picket = canvas.InkOf(BLACK, x + 1, static_cast<int>(y) - 80, x + 14, static_cast<int>(y));
        ASSERT_FALSE(name.Empty());
        ASSERT_FALSE(picket.Empty());
        EXPECT_NEAR(name.bottom + 1, y - 4, 1.5);
        EXPECT_NEAR(name.right + 1, x - 4, 1.5);
        EXPECT_NEAR(picket.left, x + 4, 1.5);
    }
}

TEST(ProfileObjects, HeightsAreWrittenOnceEachAlongTheBottom)
{
    const std::vector<VTestPoint> objects = {
        {100, 0, Object(SWITCH, 1), L"", 0, 0, L""},
        {200, 0, Object(SWITCH, 1), L"", 0, 0, L""},
        {202, 0, Object(SWITCH, 1), L"", 0, 0, L""},
        {350, 0, Object(SWITCH, 1), L"", 0, 0, L""},
    };
    // Heights come as the points' x labels.
    struct VHeights : VTestPoints
    {
        using VTestPoints::VTestPoints;
        std::wstring GetLabelX(std::uint64_t i) const override
        {
            return std::vector<std::wstring>{L"5", L"7", L"8", L"5"}.at(i);
        }
    };
    const auto bottomInk = [&](const wchar_t* option)
    {
        const VHeightOption set(option);
        auto canvas = std::make_unique<BandCanvas>();
        VProfileObjectsElement(std::make_shared<VHeights>(objects), canvas->axes, RED, WHITE, 0)
            .Render(canvas->Context());
        return canvas;
    };
    EXPECT_TRUE(bottomInk(L"Нет")->Ink(0, AY + 110, 599, AY + 149).Empty());

    const auto canvas = bottomInk(L"Да");
    const double h = Measure(L"7").height;
    const auto column = [&](double centre)
    { return canvas->Ink(static_cast<int>(centre) - 6, AY + 110, static_cast<int>(centre) + 6, AY + 149); };
    // "5" at 100, "7" at 200, "8" pushed to 0.1 cm plus a text height after "7", the second "5" not at all.
    for (const double centre : {canvas->X(100), canvas->X(200), canvas->X(200) + 4 + h})
    {
        SCOPED_TRACE(centre);
        const VInkBox text = column(centre);
        ASSERT_FALSE(text.Empty());
        EXPECT_NEAR(text.CentreX(), centre, 2);
        EXPECT_NEAR(text.bottom + 1, AY + D - 4, 2);
    }
    EXPECT_TRUE(column(canvas->X(350)).Empty());
}

TEST(SituationObjects, AStationMatchesItsReferencePicture)
{
    BandCanvas canvas;
    // A station on the left, 30 m long: 0.75 cm on paper at 40 m per cm; its rectangle 0.7 cm above the line.
    auto objects = std::make_shared<VTestPoints>(
        std::vector<VTestPoint>{{50, 0, Object(STATION, -1), L"Ст. А", 30}, {300, 0, Object(STATION, -1), L"", 30}});
    VSituationObjectsElement(objects, canvas.axes, BLACK, WHITE, CLIP_AREA).Render(canvas.Context());
    const auto reference =
        DrawReference(600, 400,
                      [&](cairo_t* context)
                      {
                          cairo_translate(context, AX, AY);
                          cairo_rectangle(context, 0, 0, 500, D);
                          cairo_clip(context);
                          cairo_set_line_width(context, 1);
                          cairo_move_to(context, canvas.axes->XToDevice(50), D / 2);
                          cairo_line_to(context, canvas.axes->XToDevice(300), D / 2);
                          cairo_stroke(context);
                          for (const double x : {50.0, 300.0})
                          {
                              const double cx = canvas.axes->XToDevice(x);
                              cairo_rectangle(context, cx - 15, D / 2 - 28 - 6, 30, 12);
                              cairo_stroke(context);
                              SetFont(context, GetGlyphFontArialBold(), 10);
                              cairo_text_extents_t extents;
                              TextExtents(context, L"ПЗ", &extents);
                              cairo_move_to(context, cx - extents.width / 2, D / 2 - 28 + extents.height / 2);
                              ShowText(context, L"ПЗ");
                          }
                      });
    EXPECT_LE(canvas.CountDifferences(*reference), 4);
}
