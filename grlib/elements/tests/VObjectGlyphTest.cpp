/*
 * Draws object glyphs and their labels on a small canvas and checks them in two ways: the extents
 * a drawing function returns, and the pixels it really inked. GlyphCanvas moves the origin to the
 * glyph's anchor, so probes use the glyph's own coordinates, with y growing downward and negative
 * y above the anchor. At the canvas's 100 units per centimetre, glyph sizes in centimetres turn
 * into whole pixels.
 */
#include <gtest/gtest.h>

#include <string>

#include "baselib/strlib/Strings.h"
#include "grlib/elements/VObjectGlyph.h"
#include "grlib/elements/tests/VTestCanvas.h"

namespace
{
void ExpectExtents(const VGlyphExtents& actual, const VGlyphExtents& expected)
{
    EXPECT_DOUBLE_EQ(actual.x1, expected.x1);
    EXPECT_DOUBLE_EQ(actual.y1, expected.y1);
    EXPECT_DOUBLE_EQ(actual.x2, expected.x2);
    EXPECT_DOUBLE_EQ(actual.y2, expected.y2);
}

// Ink inside the glyph's user space, the origin at (ox, oy) of the canvas.
struct GlyphCanvas : VTestCanvas
{
    GlyphCanvas(int w, int h, int ox, int oy) : VTestCanvas(w, h, 0, 0, w, h), ox(ox), oy(oy)
    {
        // These settings live in the current cairo context; calling Clear() afterwards would
        // replace it and lose the origin, colour and line width.
        cairo_translate(Context(), ox, oy);
        cairo_set_source_rgb(Context(), 1, 0, 0);
        cairo_set_line_width(Context(), 2);
    }
    // A point off the image counts as having no ink, so a check for blank space means something
    // only if the canvas reaches that far.
    bool InkAt(int x, int y) const { return IsInk(ox + x, oy + y); }
    int ox;
    int oy;
};
} // namespace

TEST(ObjectGlyph, KmPostHangsDownAndFillsTheHalfOfItsCircleOnTheSide)
{
    struct Case
    {
        int side;
        int filledX; // the side of the circle's centre that is filled
    };
    // Side 0 draws as the right side.
    for (const Case c : {Case{1, 1}, Case{0, 1}, Case{-1, -1}})
    {
        SCOPED_TRACE(c.side);
        GlyphCanvas canvas(200, 300, 100, 20);
        const VGlyphExtents extents = DrawKmPostGlyph(canvas.Context(), canvas.axes, c.side);
        // Post of 1.5 cm, circle of centre 1.25 cm and radius 0.25 cm below the anchor.
        ExpectExtents(extents, {-25, 0, 25, 150});
        // At the height of the centre, 12 units is about half the radius of 25, clear of both the
        // post at 0 and the outline at 25, so only the fill can ink it.
        EXPECT_TRUE(canvas.InkAt(c.filledX * 12, 125));
        EXPECT_FALSE(canvas.InkAt(-c.filledX * 12, 125));
        EXPECT_TRUE(canvas.InkAt(0, 50));
        EXPECT_TRUE(canvas.InkAt(-c.filledX * 25, 125)); // the circle's outline on the other side
        EXPECT_FALSE(canvas.InkAt(0, -3));
        EXPECT_FALSE(canvas.InkAt(0, 153));
    }
}

TEST(ObjectGlyph, FallbackFiguresAnswerTheirStrokeOrPathExtents)
{
    GlyphCanvas up(100, 600, 50, 300);
    ExpectExtents(DrawStemUp(up.Context(), up.axes), {-1, -230, 1, 0});
    EXPECT_TRUE(up.InkAt(0, -200));
    EXPECT_FALSE(up.InkAt(0, 10));

    GlyphCanvas down(100, 600, 50, 300);
    ExpectExtents(DrawStemDown(down.Context(), down.axes), {-1, 0, 1, 230});
    EXPECT_TRUE(down.InkAt(0, 200));
    EXPECT_FALSE(down.InkAt(0, -10));

    GlyphCanvas empty(100, 100, 50, 50);
    ExpectExtents(DrawEmpty(empty.Context(), empty.axes), {0, 0, 0, 0});
    EXPECT_TRUE(empty.Ink().Empty());
}

TEST(ObjectGlyph, DefaultGlyphIsAStemUpInTheProfileAndNothingInTheSituation)
{
    const VDefaultGlyph glyph;
    GlyphCanvas profile(100, 600, 50, 300);
    ExpectExtents(glyph.DrawProfile(profile.Context(), profile.axes), {-1, -230, 1, 0});
    EXPECT_TRUE(profile.InkAt(0, -100));

    GlyphCanvas situation(100, 100, 50, 50);
    glyph.DrawSituation(situation.Context(), situation.axes);
    EXPECT_TRUE(situation.Ink().Empty());

    EXPECT_TRUE(glyph.CanShift());
    EXPECT_TRUE(glyph.ShowName());
    EXPECT_TRUE(glyph.ShowPicket());
    EXPECT_FALSE(glyph.ShowSituationLabel());
}

TEST(ObjectGlyph, ProfileLabelsStandUprightLeftAndRightOfTheOrigin)
{
    struct Case
    {
        std::wstring label;
        bool showName, showPicket;
        std::wstring left, right; // the texts expected on each side, empty for none
    };
    // The text before the first semicolon goes left and the text after the last goes right, so
    // "A;MIDDLE;CCCC" loses its middle. A label without a semicolon serves both sides, and ";7"
    // leaves the left one blank.
    const Case cases[] = {
        {L"LONG NAME;7", true, true, L"LONG NAME", L"7"},
        {L"ABC", true, true, L"ABC", L"ABC"},
        {L"A;MIDDLE;CCCC", true, true, L"A", L"CCCC"},
        {L"NAME;7", true, false, L"NAME", L""},
        {L"NAME;7", false, true, L"", L"7"},
        {L";7", true, true, L"", L"7"},
        {L"", true, true, L"", L""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(WStringToUtf8(c.label));
        GlyphCanvas canvas(400, 600, 200, 500);
        DrawProfileLabels(canvas.Context(), canvas.axes, c.label, c.showName, c.showPicket);

        // Texts run upward from 0.1 cm above the origin; their length on the page is their advance.
        cairo_text_extents_t extents;
        const auto check = [&](const VInkBox& box, const std::wstring& text)
        {
            if (text.empty())
            {
                EXPECT_TRUE(box.Empty());
                return;
            }
            // A fatal failure here leaves only the lambda, so the other side is still checked.
            ASSERT_FALSE(box.Empty());
            // Measured with the font that DrawProfileLabels left in the context, so this must come
            // after the drawing. The text is turned upright, hence its width is compared with the
            // box's height and its height with the box's width.
            TextExtents(canvas.Context(), text, &extents);
            EXPECT_NEAR(box.bottom - box.top + 1, extents.width, 3);
            EXPECT_NEAR(box.bottom, 500 - 10, 3);
            EXPECT_NEAR(box.right - box.left + 1, extents.height, 2);
        };
        const VInkBox left = canvas.Ink(0, 0, 199, 599);
        const VInkBox right = canvas.Ink(200, 0, 399, 599);
        check(left, c.left);
        check(right, c.right);
        if (!left.Empty())
        {
            EXPECT_NEAR(left.right, 200 - 10, 1);
        }
        if (!right.Empty())
        {
            EXPECT_NEAR(right.left, 200 + 10, 1);
        }
        // The canvas starts with a red source, so black ink proves that the labels set their own
        // colour.
        EXPECT_TRUE(canvas.InkOnlyIn(0x000000));
        // The base font size of 0.25 cm.
        cairo_matrix_t font;
        cairo_get_font_matrix(canvas.Context(), &font);
        // This holds for the empty label too: the font is set even when nothing is written.
        EXPECT_DOUBLE_EQ(font.xx, 25);
    }
}

TEST(ObjectGlyph, GlyphFontIsMadeOncePerProcess)
{
    // The face is shared by the whole process, so the test does not destroy it.
    cairo_font_face_t* bold = GetGlyphFontArialBold();
    EXPECT_EQ(bold, GetGlyphFontArialBold());
    EXPECT_EQ(cairo_toy_font_face_get_weight(bold), CAIRO_FONT_WEIGHT_BOLD);
    EXPECT_STREQ(cairo_toy_font_face_get_family(bold), "Arial");
}
