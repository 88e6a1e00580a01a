/*
 * Checks the colour functions, the cycling colour list and the cairo wrappers. The drawing tests
 * use small image surfaces in memory, so they need no window, and read the settings back from
 * cairo itself.
 */
#include <gtest/gtest.h>

#include <vector>

#include "grlib/drawing/CairoHelpers.h"

TEST(Colours, ChannelsAreLimitedAndTextsRead)
{
    // 300 is cut to 255, giving the bytes FF, 80, 00 with red highest and an opaque alpha of FF
    // lowest.
    EXPECT_EQ(MakeColourRGB(300, 128, 0), 0xFF8000FFu);
    EXPECT_EQ(MakeColourRGBA(0, 0, 0, 0), 0u);
    EXPECT_EQ(ColourGreen(0x11223344), 0x22u);
    EXPECT_EQ(ColourAlpha(0x11223344), 0x44u);
    EXPECT_EQ(ParseColourHex(L"0x0000ffff"), 0x0000FFFFu);
    // Leading blanks, a prefix in either case and a missing prefix are accepted; text without hex
    // digits gives 0.
    EXPECT_EQ(ParseColourHex(L"  0XFF"), 255u);
    EXPECT_EQ(ParseColourHex(L"ff"), 255u);
    EXPECT_EQ(ParseColourHex(L""), 0u);
    EXPECT_EQ(ParseColourHex(L"zz"), 0u);
}

TEST(Colours, ListCyclesAndAnEmptyListAnswersBlack)
{
    VColorList list;
    EXPECT_EQ(list.GetCount(), 10u);
    EXPECT_EQ(list.GetCurrent(), 0x3333FFFFu);
    // Nine steps lead from the first of the ten colours to the last, and the tenth wraps round.
    for (int i = 0; i < 9; ++i)
        list.Next();
    EXPECT_EQ(list.GetCurrent(), 0x000000FFu);
    list.Next();
    EXPECT_EQ(list.GetCurrent(), 0x3333FFFFu);

    // The empty pieces between and after the separators add no colours.
    list.Parse(L"0xff0000ff;;0x00ff00ff;");
    EXPECT_EQ(list.GetCount(), 2u);
    list.Parse(L"");
    EXPECT_EQ(list.GetCount(), 0u);
    // 255 is 0x000000FF, opaque black; Next must leave it so without an entry to move to.
    EXPECT_EQ(list.GetCurrent(), 255u);
    list.Next();
    EXPECT_EQ(list.GetCurrent(), 255u);
}

TEST(CairoHelpers, LinesHaveLowerLimits)
{
    VCairoSurface surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, 4, 4));
    VCairoContext context(cairo_create(surface.get()));
    SetLineWidth(context.get(), 0.2);
    // A new cairo context starts at width 2, so 1 shows that the call raised 0.2 to the limit.
    EXPECT_DOUBLE_EQ(cairo_get_line_width(context.get()), 1.0);
    SetDash(context.get(), 0.5, 3);
    ASSERT_EQ(cairo_get_dash_count(context.get()), 2);
    std::vector<double> dashes(2);
    double offset = -1;
    cairo_get_dash(context.get(), dashes.data(), &offset);
    // The dash of 0.5 is raised to 1 while the gap of 3 stays.
    EXPECT_EQ(dashes, (std::vector<double>{1, 3}));
    // Zero lengths switch back to a solid line.
    SetDash(context.get(), 0, 0);
    EXPECT_EQ(cairo_get_dash_count(context.get()), 0);
}

TEST(CairoHelpers, AttachedContextDrawsWithoutAntialiasingAndHoldersReportStatus)
{
    VCairoSurface surface;
    StoreSurface(surface, cairo_image_surface_create(CAIRO_FORMAT_RGB24, 4, 4));
    VCairoContext context;
    AttachContext(context, cairo_create(surface.get()));
    EXPECT_EQ(cairo_get_antialias(context.get()), CAIRO_ANTIALIAS_NONE);
    EXPECT_TRUE(IsContextOk(context));
    EXPECT_TRUE(IsSurfaceOk(surface));
    EXPECT_EQ(ContextStatusText(context), L"no error has occurred");

    VCairoSurface broken;
    // For a negative width cairo returns a surface in an error state, not a null pointer.
    StoreSurface(broken, cairo_image_surface_create(CAIRO_FORMAT_RGB24, -1, 4));
    EXPECT_FALSE(IsSurfaceOk(broken));
    EXPECT_FALSE(SurfaceStatusText(broken).empty());
}

TEST(CairoHelpers, UnknownFaceStillGivesAFaceThatDrawsText)
{
    const VFontFace face = CreateFontFace(L"Нет такого шрифта", 0, 1);
    ASSERT_EQ(cairo_font_face_status(face.get()), CAIRO_STATUS_SUCCESS);
    VCairoSurface surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, 200, 40));
    VCairoContext context(cairo_create(surface.get()));
    SetFont(context.get(), face.get(), 20);
    cairo_text_extents_t extents;
    TextExtents(context.get(), L"Путь 1", &extents);
    // Fonts differ between machines, so the test asks just for some width.
    EXPECT_GT(extents.width, 0);
}
