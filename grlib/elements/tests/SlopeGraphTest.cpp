// The slope band drawn on an image from profile elements given by hand.

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "calclib/options/VCalcOptions.h"
#include "grlib/drawing/CairoHelpers.h"
#include "grlib/elements/ElementFonts.h"
#include "grlib/elements/VSlopeGraph.h"
#include "grlib/elements/tests/ElementTestProviders.h"
#include "grlib/elements/tests/VTestCanvas.h"

namespace
{
// The graph canvas: data x = device x in the area, the area 200 × 100; m = 1 mm = 4 units.
struct SlopeCanvas : VGraphTestCanvas
{
    explicit SlopeCanvas(std::vector<VTestPoint> elements, const wchar_t* showAllLength = L"Да")
    {
        VCalcOptions::Instance().SetDefaults();
        EXPECT_TRUE(VCalcOptions::Instance().GetVar(L"SHOW_ALL_LENGTH").SetValue(showAllLength));
        VSlopeGraph(std::make_shared<VTestPoints>(std::move(elements)), axes).Render(Context());
        VCalcOptions::Instance().SetDefaults();
    }
    // Ink inside the area's box given in area units.
    VInkBox InkIn(int left, int top, int right, int bottom) const
    {
        return Ink(static_cast<int>(AREA_X) + left, static_cast<int>(AREA_Y) + top, static_cast<int>(AREA_X) + right,
                   static_cast<int>(AREA_Y) + bottom);
    }
};

VTestPoint Element(double start, double length, std::uint64_t kind, std::wstring slope = L"2.5")
{
    return VTestPoint{start, 0, kind, std::move(slope), length};
}
} // namespace

TEST(SlopeGraph, RefusesAMissingProviderOrAxes)
{
    VGraphTestCanvas canvas;
    EXPECT_THROW(VSlopeGraph(nullptr, canvas.axes), std::runtime_error);
    EXPECT_THROW(VSlopeGraph(std::make_shared<VTestPoints>(), nullptr), std::runtime_error);
}

TEST(SlopeGraph, TheUsualLengthsAreHiddenUnlessAllAreShown)
{
    struct Case
    {
        double length;
        std::uint64_t kind;
        const wchar_t* option;
        bool shown;
    };
    const std::vector<Case> cases = {
        {100, 0, L"Нет", false}, {101, 0, L"Нет", true}, {99.5, 0, L"Нет", false}, {100, 0, L"Да", true},
        {50, 1, L"Нет", false},  {120, 1, L"Нет", true}, {100, 2, L"Нет", false},  {100, 2, L"Да", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.length << " kind " << c.kind << " " << c.option);
        const SlopeCanvas canvas({Element(20, c.length, c.kind)}, c.option);
        // The length text stands in the bottom corner away from the slope text, below the figure's lines.
        const bool falling = c.kind == 2;
        const int left = falling ? 22 : 60;
        const int right = falling ? 60 : static_cast<int>(20 + c.length) - 2;
        const VInkBox text = canvas.InkIn(left, 84, right, 97);
        if (c.kind != 0)
        {
            EXPECT_EQ(text.Empty(), !c.shown);
            continue;
        }
        EXPECT_EQ(text.Empty(), !c.shown);
        // The slope text is always there at the top left.
        EXPECT_FALSE(canvas.InkIn(22, 3, 50, 20).Empty());
    }
}

TEST(SlopeGraph, DiagonalsRiseAndFallWithTheirTextsInOppositeCorners)
{
    const SlopeCanvas rising({Element(20, 160, 1, L"7.5")}, L"Да");
    // The diagonal from the bottom left to the top right.
    EXPECT_TRUE(rising.InkNear(VGraphTestCanvas::AREA_X + 60, VGraphTestCanvas::AREA_Y + 75));
    EXPECT_FALSE(rising.InkNear(VGraphTestCanvas::AREA_X + 60, VGraphTestCanvas::AREA_Y + 25));
    EXPECT_FALSE(rising.InkIn(24, 4, 60, 16).Empty());    // the slope text at the top left
    EXPECT_FALSE(rising.InkIn(140, 84, 176, 96).Empty()); // "160" at the bottom right

    const SlopeCanvas falling({Element(20, 160, 2, L"7.5")}, L"Да");
    EXPECT_TRUE(falling.InkNear(VGraphTestCanvas::AREA_X + 60, VGraphTestCanvas::AREA_Y + 25));
    EXPECT_FALSE(falling.InkNear(VGraphTestCanvas::AREA_X + 60, VGraphTestCanvas::AREA_Y + 75));
    EXPECT_FALSE(falling.InkIn(150, 4, 176, 16).Empty()); // the slope text at the top right
    EXPECT_FALSE(falling.InkIn(24, 84, 60, 96).Empty());  // "160" at the bottom left
}

TEST(SlopeGraph, ATooNarrowElementKeepsItsFigureWithoutTexts)
{
    const SlopeCanvas canvas({Element(20, 12, 0, L"12.5"), Element(32, 150, 0, L"0.0")}, L"Да");
    // Separators at 20, 32 and the closing one at 182; the level line between them.
    for (const int x : {20, 32, 182})
    {
        SCOPED_TRACE(x);
        EXPECT_TRUE(canvas.InkNear(VGraphTestCanvas::AREA_X + x, VGraphTestCanvas::AREA_Y + 30));
    }
    EXPECT_TRUE(canvas.InkNear(VGraphTestCanvas::AREA_X + 26, VGraphTestCanvas::AREA_Y + 50));
    EXPECT_TRUE(canvas.InkIn(22, 3, 30, 45).Empty());
    EXPECT_TRUE(canvas.InkIn(22, 55, 30, 97).Empty());
}

TEST(SlopeGraph, VerticalCurvesAreArcsThatShowTheirLengthAlways)
{
    // A hump as wide as twice the band's height touches the top edge at its middle.
    const SlopeCanvas hump({Element(0, 200, 3, L"R=15.00")}, L"Нет");
    EXPECT_TRUE(hump.InkNear(VGraphTestCanvas::AREA_X + 100, VGraphTestCanvas::AREA_Y + 1));
    EXPECT_FALSE(hump.InkNear(VGraphTestCanvas::AREA_X + 100, VGraphTestCanvas::AREA_Y + 20));
    // "R=15.00" above the bottom edge, "200" above it, both centred.
    const VInkBox bottom = hump.InkIn(60, 82, 140, 97);
    ASSERT_FALSE(bottom.Empty());
    EXPECT_NEAR(bottom.CentreX() - VGraphTestCanvas::AREA_X, 100, 3);
    EXPECT_FALSE(hump.InkIn(85, 64, 115, 80).Empty());

    // A narrow sag is a half circle of radius half its width hanging from the top edge.
    const SlopeCanvas sag({Element(40, 60, 4, L"R=1")}, L"Нет");
    EXPECT_TRUE(sag.InkNear(VGraphTestCanvas::AREA_X + 70, VGraphTestCanvas::AREA_Y + 30));
    EXPECT_FALSE(sag.InkNear(VGraphTestCanvas::AREA_X + 70, VGraphTestCanvas::AREA_Y + 45));
    EXPECT_FALSE(sag.InkIn(60, 2, 80, 14).Empty());
}

TEST(SlopeGraph, LevelElementMatchesItsReferencePicture)
{
    const SlopeCanvas canvas({Element(20, 120, 0, L"0.0")}, L"Да");
    const auto reference =
        DrawReference(VGraphTestCanvas::IMAGE_WIDTH, VGraphTestCanvas::IMAGE_HEIGHT,
                      [](cairo_t* context)
                      {
                          cairo_translate(context, VGraphTestCanvas::AREA_X, VGraphTestCanvas::AREA_Y);
                          cairo_rectangle(context, 0, 0, 200, 100);
                          cairo_clip(context);
                          cairo_set_line_width(context, 1);
                          cairo_rectangle(context, 0, 0, 200, 101);
                          cairo_stroke(context);
                          SetFont(context, GetFontArial(), 10);
                          cairo_text_extents_t slope, length;
                          TextExtents(context, L"0.0", &slope);
                          TextExtents(context, L"120", &length);
                          cairo_move_to(context, 24, 4 + slope.height);
                          ShowText(context, L"0.0");
                          cairo_move_to(context, 140 - 4 - length.width, 96);
                          ShowText(context, L"120");
                          for (const double x : {20.0, 140.0})
                          {
                              cairo_move_to(context, x, 0);
                              cairo_line_to(context, x, 100);
                          }
                          cairo_move_to(context, 20, 50);
                          cairo_line_to(context, 140, 50);
                          cairo_stroke(context);
                      });
    // Drawn in another order; the line ends may differ by a few pixels.
    EXPECT_LE(canvas.CountDifferences(*reference), 30);
    EXPECT_GT(canvas.Ink().right - canvas.Ink().left, 150);
}
