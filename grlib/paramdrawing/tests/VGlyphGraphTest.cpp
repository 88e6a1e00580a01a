#include "grlib/paramdrawing/VGlyphGraph.h"

#include <gtest/gtest.h>

#include "grlib/elements/tests/ElementTestProviders.h"
#include "grlib/elements/tests/VTestCanvas.h"
#include "grlib/paramdrawing/VButtStrapGlyph.h"

namespace
{
// 100 units per cm over an area of 400 × 100 at (50, 50); 1 m of x per unit, y 1 per cm from the middle.
struct GlyphCanvas : VTestCanvas
{
    GlyphCanvas() : VTestCanvas(500, 200, 50, 50, 400, 100)
    {
        axes->SelectScaleX(100);
        axes->SelectScaleY(1);
    }
};
} // namespace

// With the default glyph size of 0.25 cm: the middle bar 0.25 cm long (b = 13 units each side), the outer bars half
// as long, ceil(0.25 / 6 cm) = 5 units above and below; black whatever colour the graph was given.
TEST(GlyphGraph, DrawsAButtStrapAtEveryPointInBlack)
{
    GlyphCanvas canvas;
    VGlyphGraph<VButtStrapGlyph> graph(std::make_shared<VTestPoints>(std::vector<VTestPoint>{{100, -0.3}, {300, 0}}),
                                       canvas.axes, 0xff0000ff);
    graph.Render(canvas.Context());
    EXPECT_TRUE(canvas.InkOnlyIn(0x000000));
    // The first at x 100, 0.3 cm below the middle.
    const VInkBox first = canvas.Ink(50, 50, 50 + 200, 150);
    EXPECT_NEAR(first.left, 50 + 100 - 13, 1);
    EXPECT_NEAR(first.right, 50 + 100 + 13, 1);
    EXPECT_NEAR(first.top, 50 + 80 - 5, 1);
    EXPECT_NEAR(first.bottom, 50 + 80 + 5, 1);
    // The bars above and below the middle one are half as long.
    const VInkBox upper = canvas.Ink(50, 50 + 80 - 6, 50 + 200, 50 + 80 - 4);
    EXPECT_NEAR(upper.right - upper.left, 13, 2);
    EXPECT_FALSE(canvas.Ink(50 + 250, 50, 50 + 350, 150).Empty());
}

TEST(GlyphGraph, WithoutVisiblePointsNothingIsDrawn)
{
    GlyphCanvas canvas;
    auto points = std::make_shared<VTestPoints>(std::vector<VTestPoint>{{1000, 0}});
    VGlyphGraph<VButtStrapGlyph> graph(points, canvas.axes, 0);
    graph.Render(canvas.Context());
    EXPECT_TRUE(canvas.Ink().Empty());
    EXPECT_THROW(VGlyphGraph<VButtStrapGlyph>(nullptr, canvas.axes, 0), std::runtime_error);
}
