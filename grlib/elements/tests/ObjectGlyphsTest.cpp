#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "baselib/settings/DeveloperSettings.h"
#include "calclib/options/VCalcOptions.h"
#include "grlib/elements/ObjectGlyphFactory.h"
#include "grlib/elements/VSignalGlyphs.h"
#include "grlib/elements/VStationGlyphs.h"
#include "grlib/elements/VStructureGlyphs.h"
#include "grlib/elements/VSwitchGlyphs.h"
#include "grlib/elements/tests/ElementTestProviders.h"
#include "grlib/elements/tests/VTestCanvas.h"

namespace
{
// 100 units per cm: 0.01 cm is one pixel. The x scale is 100 m per cm, so 1 m of an object's length is one pixel.
constexpr double MetresPerCm = 100;

std::uint64_t Flags(std::int32_t type, std::int32_t side)
{
    return static_cast<std::uint64_t>(static_cast<std::uint32_t>(type)) |
           (static_cast<std::uint64_t>(static_cast<std::uint32_t>(side)) << 32);
}

std::shared_ptr<VObjectGlyph> Make(std::int32_t type, std::int32_t side = 0, double length = 0)
{
    auto provider = std::make_shared<VTestPoints>(std::vector<VTestPoint>{{0, 0, Flags(type, side), L"", length}});
    return CreateObjectGlyph(provider, 0);
}

// A canvas with the glyph's origin in its middle, a red source and a line of 2 pixels.
struct GlyphCanvas : VTestCanvas
{
    explicit GlyphCanvas(int half = 500) : VTestCanvas(2 * half, 2 * half), half(half)
    {
        axes->SelectScaleX(MetresPerCm);
        cairo_translate(Context(), half, half);
        cairo_set_source_rgb(Context(), 1, 0, 0);
        cairo_set_line_width(Context(), 2);
    }
    bool InkAt(int x, int y) const { return IsInk(half + x, half + y); }
    // The ink in the glyph's coordinates.
    VInkBox GlyphInk() const
    {
        VInkBox box = Ink();
        if (box.Empty())
            return box;
        return {box.left - half, box.top - half, box.right - half, box.bottom - half};
    }
    VGlyphExtents Profile(const VObjectGlyph& glyph) { return glyph.DrawProfile(Context(), axes); }
    VGlyphExtents Situation(const VObjectGlyph& glyph) { return glyph.DrawSituation(Context(), axes); }
    int half;
};

void ExpectExtents(const VGlyphExtents& actual, const VGlyphExtents& expected)
{
    // Cairo keeps paths in fixed point of 1/256 unit.
    EXPECT_NEAR(actual.x1, expected.x1, 0.02);
    EXPECT_NEAR(actual.y1, expected.y1, 0.02);
    EXPECT_NEAR(actual.x2, expected.x2, 0.02);
    EXPECT_NEAR(actual.y2, expected.y2, 0.02);
}

struct VOptionValue
{
    VOptionValue(const wchar_t* key, const wchar_t* value) : key(key)
    {
        VCalcOptions::Instance().SetDefaults();
        EXPECT_TRUE(VCalcOptions::Instance().GetVar(key).SetValue(value));
    }
    ~VOptionValue() { VCalcOptions::Instance().SetDefaults(); }
    const wchar_t* key;
};
} // namespace

TEST(ObjectGlyphFactory, EveryTypeCodeGetsItsPictogramAndOthersTheDefault)
{
    struct Case
    {
        std::int32_t type;
        std::type_index glyph;
    };
    const std::vector<Case> cases = {
        {1, typeid(VStation0)},
        {2, typeid(VStation1)},
        {3, typeid(VStation2)},
        {4, typeid(VStation3)},
        {5, typeid(VStation4)},
        {6, typeid(VStation5)},
        {7, typeid(VStation6)},
        {8, typeid(VStation7)},
        {9, typeid(VSwitch1)},
        {10, typeid(VSwitch2)},
        {11, typeid(VSwitch3)},
        {12, typeid(VSwitch4)},
        {13, typeid(VSwitch5)},
        {14, typeid(VSwitch6)},
        {15, typeid(VSwitch7)},
        {16, typeid(VSwitch8)},
        {17, typeid(VSign1)},
        {18, typeid(VSign2)},
        {19, typeid(VSign3)},
        {20, typeid(VSign4)},
        {21, typeid(VSign5)},
        {22, typeid(VBuilding1)},
        {23, typeid(VBuilding2)},
        {24, typeid(VBuilding3)},
        {25, typeid(VBuilding4)},
        {26, typeid(VIzostyk1)},
        {27, typeid(VIzostyk2)},
        {28, typeid(VStolbik1)},
        {29, typeid(VStolbik2)},
        {30, typeid(VDeadEnd1)},
        {31, typeid(VDeadEnd2)},
        {32, typeid(VDeadEnd3)},
        {33, typeid(VBridge1)},
        {34, typeid(VBridge2)},
        {35, typeid(VBridge3)},
        {36, typeid(VBridge4)},
        {37, typeid(VBrake)},
        {38, typeid(VCrossing1)},
        {39, typeid(VCrossing2)},
        {40, typeid(VCrossing3)},
        {41, typeid(VCrossing4)},
        {42, typeid(VTubing)},
        {43, typeid(VFootBridge)},
        {44, typeid(VOverpass)},
        {45, typeid(VUnderpass)},
        {46, typeid(VTube1)},
        {47, typeid(VTube2)},
        {48, typeid(VTube3)},
        {49, typeid(VTube4)},
        {50, typeid(VCraneWay)},
        {51, typeid(VViaduct)},
        {52, typeid(VPowerLine)},
        {53, typeid(VCommunicationLine)},
        {54, typeid(VConcourse)},
        {55, typeid(VGallery)},
        {56, typeid(VPlatform1)},
        {57, typeid(VPlatform2)},
        {58, typeid(VStopBlock1)},
        {59, typeid(VStopBlock2)},
        {60, typeid(VHump1)},
        {61, typeid(VHump2)},
        {62, typeid(VGate)},
        {63, typeid(VBorder1)},
        {64, typeid(VWeightBridge1)},
        {65, typeid(VWeightBridge2)},
        {66, typeid(VRailBrake)},
        {67, typeid(VInstrumentColumn)},
        {68, typeid(VGuide1)},
        {69, typeid(VBorder2)},
        {70, typeid(VGuide2)},
        {71, typeid(VWheelCounter)},
        {72, typeid(VPier1)},
        {73, typeid(VPier2)},
        {74, typeid(VPier3)},
        {1011, typeid(VKicker1)},
        {1012, typeid(VKicker2)},
        {1013, typeid(VKicker3)},
        {1014, typeid(VKicker4)},
        {1017, typeid(VSign1)},
        {1018, typeid(VSign2)},
        {1019, typeid(VSign3)},
        {1020, typeid(VSign4)},
        {1021, typeid(VSign5)},
        // Without a pictogram: not drawn (100), the kilometre post (101), unused and negative codes.
        {0, typeid(VDefaultGlyph)},
        {75, typeid(VDefaultGlyph)},
        {100, typeid(VDefaultGlyph)},
        {101, typeid(VDefaultGlyph)},
        {1010, typeid(VDefaultGlyph)},
        {1015, typeid(VDefaultGlyph)},
        {1016, typeid(VDefaultGlyph)},
        {1022, typeid(VDefaultGlyph)},
        {-17, typeid(VDefaultGlyph)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        const auto glyph = Make(c.type, 1, 10);
        ASSERT_NE(glyph, nullptr);
        const VObjectGlyph& object = *glyph;
        EXPECT_EQ(std::type_index(typeid(object)), c.glyph);
    }
}

TEST(ObjectGlyphFactory, FillsSideLengthAndDirectionFromThePoint)
{
    const auto station = std::dynamic_pointer_cast<VStation0>(Make(1, 1, 250));
    ASSERT_NE(station, nullptr);
    EXPECT_EQ(station->side, 1);
    EXPECT_EQ(station->length, 250);

    // High 32 bits 0xFFFFFFFF are the left side.
    const auto left = std::dynamic_pointer_cast<VSwitch3>(Make(11, -1));
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left->side, -1);

    const auto bridge = std::dynamic_pointer_cast<VBridge2>(Make(34, -1, 42.5));
    ASSERT_NE(bridge, nullptr);
    EXPECT_EQ(bridge->length, 42.5);

    const auto forward = std::dynamic_pointer_cast<VSign3>(Make(19, -1));
    const auto backward = std::dynamic_pointer_cast<VSign3>(Make(1019, -1));
    ASSERT_NE(forward, nullptr);
    ASSERT_NE(backward, nullptr);
    EXPECT_FALSE(forward->reversed);
    EXPECT_TRUE(backward->reversed);
    EXPECT_EQ(backward->side, -1);
}

TEST(ObjectGlyphs, AnswerWhereTheirLeaderAndLabelsGo)
{
    struct Case
    {
        std::int32_t type;
        bool canShift, showName, situationLabel;
    };
    const std::vector<Case> cases = {
        {1, true, true, false},    {9, true, true, true},    {1014, true, true, true}, {17, true, true, true},
        {1021, true, true, true},  {30, false, true, false}, {37, false, true, false}, {58, true, true, false},
        {33, false, true, false},  {36, false, true, false}, {45, false, true, false}, {44, true, true, false},
        {29, false, false, false}, {28, true, false, false}, {26, true, false, false}, {70, true, false, false},
        {68, true, true, false},   {100, true, true, false},
    };
    VCalcOptions::Instance().SetDefaults();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        const auto glyph = Make(c.type, 1);
        EXPECT_EQ(glyph->CanShift(), c.canShift);
        EXPECT_EQ(glyph->ShowName(), c.showName);
        EXPECT_TRUE(glyph->ShowPicket());
        EXPECT_EQ(glyph->ShowSituationLabel(), c.situationLabel);
    }
}

TEST(ObjectGlyphs, InsulatedJointsAndClearancePostsShowTheirNamesByTheirOption)
{
    {
        const VOptionValue option(L"STATION_PROFILE_SHOW_IZOSTYK_NAME", L"Да");
        EXPECT_TRUE(Make(26)->ShowName());
        EXPECT_TRUE(Make(27)->ShowName());
        EXPECT_FALSE(Make(28)->ShowName());
    }
    {
        const VOptionValue option(L"STATION_PROFILE_SHOW_STOLBIK_NAME", L"Да");
        EXPECT_TRUE(Make(28)->ShowName());
        EXPECT_TRUE(Make(29)->ShowName());
        EXPECT_FALSE(Make(27)->ShowName());
    }
}

TEST(ObjectGlyphs, ProfileFiguresAnswerTheirExtents)
{
    struct Case
    {
        std::int32_t type;
        std::int32_t side;
        double length; // metres, 1 m a pixel
        VGlyphExtents extents;
    };
    const VGlyphExtents stemUp{-1, -230, 1, 0};
    const VGlyphExtents stemDown{-1, 0, 1, 230};
    const std::vector<Case> cases = {
        {1, 1, 0, {-60, -420, 60, 0}},
        {1, 0, 0, stemUp}, // a side-dependent station without a side
        {3, 0, 0, {-50, -400, 50, 0}},
        {8, 0, 0, {-50, -340, 50, 0}},
        {22, -1, 0, {-25, -250, 25, 0}},
        {23, 1, 0, {-50, -300, 50, 0}},
        {56, 1, 500, stemUp},
        {9, 1, 0, {-50, -250, 50, 0}},
        {15, 1, 0, {-50, -225, 50, 0}},
        {1011, 1, 0, {-50, -175, 50, 0}},
        {1013, 1, 0, {-50, -200, 50, 0}},
        {30, 0, 0, stemDown},
        {71, 0, 0, stemDown},
        // A bridge of length 0 is one step wide, one 1 cm long 0.9 cm (three steps of 0.3 cm), a truss bridge 1.3 cm
        // long 1.2 cm.
        {33, 0, 0, {-15, 0, 15, 230}},
        {33, 0, 100, {-45, 0, 45, 230}},
        {36, 0, 130, {-60, -60, 60, 230}},
        {36, 0, 0, {-60, -60, 60, 230}},
        {38, 0, 0, {0, -270, 100, 0}},
        {39, 0, 0, stemUp},
        {39, -1, 0, {-25, -270, 100, 0}},
        {48, 0, 0, {-10, -260, 10, 0}},
        {51, 0, 300, stemUp},
        {72, 1, 0, stemDown},
        {17, 1, 0, {-10, -300, 10, 0}},
        {21, 1, 0, {-10, -300, 10, 0}},
        {27, 0, 0, {-20, -250, 20, 0}},
        {62, 0, 0, {-10, -320, 10, 0}},
        {52, 1, 0, {-55, -230, 55, 0}},
        {53, 1, 0, {-55, -240, 55, 0}},
        {70, 1, 0, {-15, -300, 15, 0}},
        {67, 1, 0, stemDown},
        {100, 1, 0, stemUp},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.type << " side " << c.side << " length " << c.length);
        GlyphCanvas canvas;
        ExpectExtents(canvas.Profile(*Make(c.type, c.side, c.length)), c.extents);
        // Drawn where it says.
        const VInkBox ink = canvas.GlyphInk();
        ASSERT_FALSE(ink.Empty());
        EXPECT_GE(ink.top, c.extents.y1 - 2);
        EXPECT_LE(ink.bottom, c.extents.y2 + 2);
    }

    // The pipe of variant 4 answers its mast only; its two squares stand above it.
    GlyphCanvas tube;
    ExpectExtents(tube.Profile(*Make(49)), {0, -200, 0, 0});
    EXPECT_NEAR(tube.GlyphInk().top, -281, 1);
    EXPECT_TRUE(tube.InkAt(0, -220));  // the filled lower square
    EXPECT_FALSE(tube.InkAt(0, -260)); // the hollow upper one
}

TEST(ObjectGlyphs, SideFillsTheHalfOfTheSignOnThatSide)
{
    struct Case
    {
        std::int32_t type;
        std::int32_t side;
        int x, y; // a point inside the half that the side fills
    };
    const std::vector<Case> cases = {
        {1, 1, 25, -360},  {1, -1, -25, -360}, // station 0: the half disc inside the rings
        {2, 1, 45, -350},  {2, -1, -45, -350}, // station 1: the half ring between 0.4 and 0.5
        {4, 1, 25, -350},  {6, -1, -25, -350}, // stations 3 and 5
        {7, 1, 32, -368},  {7, -1, -32, -368}, // station 6: the lower quarter ring
        {22, 1, 12, -225}, {24, 1, 40, -215},   {24, -1, -30, -210},
        {39, 1, 12, -205}, {41, -1, -12, -185}, // crossings 2 and 4: the half disc of their circle
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.type << " side " << c.side);
        GlyphCanvas canvas;
        canvas.Profile(*Make(c.type, c.side));
        EXPECT_TRUE(canvas.InkAt(c.x, c.y));
        EXPECT_FALSE(canvas.InkAt(-c.x, c.y));
    }
}

TEST(ObjectGlyphs, SituationFiguresStandOffTheMiddleLineByTheirSide)
{
    struct Case
    {
        std::int32_t type;
        std::int32_t side;
        double length;
        VInkBox ink; // in the glyph's coordinates, to within two pixels
    };
    const std::vector<Case> cases = {
        // Stations 0.7 cm off the middle line (variant 5 1.4 cm), below it for no side; at least 0.6 cm wide.
        {1, -1, 0, {-30, -85, 30, -55}},
        {1, 1, 0, {-30, 55, 30, 85}},
        {1, 0, 0, {-30, 55, 30, 85}},
        {6, -1, 0, {-30, -155, 30, -125}},
        {1, 1, 250, {-125, 55, 125, 85}},
        // Buildings 0.3 cm off, at least 0.3 cm wide.
        {22, -1, 0, {-15, -45, 15, -15}},
        {22, 1, 80, {-40, 15, 40, 45}},
        // Platforms run from the anchor to the right over their length.
        {56, 1, 120, {0, 15, 120, 45}},
        // Switch branches: variant 3 branches down to the left without a side as for the left side, up for the right.
        {11, 0, 0, {-100, 0, 0, 15}},
        {11, -1, 0, {-100, 0, 0, 15}},
        {11, 1, 0, {-100, -15, 0, 0}},
        {13, 0, 0, {-100, -15, 0, 0}},
        {10, 0, 0, {0, -15, 100, 15}},
        // The kickers' narrower angle sets a miter 5 pixels beyond the anchor.
        {1011, 1, 0, {-100, -25, 5, 0}},
        {1011, 0, 0, {-100, 0, 5, 25}},
        {1012, -1, 0, {-6, -25, 100, 0}},
        // Signals lie along the track: a left signal points left, turned the other way right; no side upright.
        {17, -1, 0, {-45, -40, 0, -20}},
        {1017, -1, 0, {0, -40, 45, -20}},
        {17, 1, 0, {0, 20, 45, 40}},
        {17, 0, 0, {-10, -45, 10, 0}},
        {21, 0, 0, {-10, -145, 10, 0}},
        // Piers 0.2 cm off on their side and on the line without one; weighbridges always above.
        {74, 0, 0, {-10, -10, 10, 10}},
        {74, 1, 0, {-10, 10, 10, 30}},
        {74, -1, 0, {-10, -30, 10, -10}},
        {65, 1, 0, {-55, -40, 55, -20}},
        // Clearance posts 0.3 cm off, below without a side.
        {28, 0, 0, {-5, 25, 5, 35}},
        {28, -1, 0, {-5, -35, 5, -25}},
        // Instrument columns hang away from the line, upside down on the left.
        {67, 1, 0, {-30, 20, 15, 80}},
        {67, -1, 0, {-15, -80, 30, -20}},
        {67, 0, 0, {-30, 0, 15, 60}},
        // Crane way and viaduct start at the anchor.
        {50, 0, 200, {0, -60, 200, 60}},
        {51, 0, 200, {0, -20, 200, 20}},
        {66, 0, 0, {-25, -10, 25, 10}},
        {60, 0, 0, {-50, -25, 50, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.type << " side " << c.side << " length " << c.length);
        GlyphCanvas canvas;
        canvas.Situation(*Make(c.type, c.side, c.length));
        const VInkBox ink = canvas.GlyphInk();
        ASSERT_FALSE(ink.Empty());
        EXPECT_NEAR(ink.left, c.ink.left, 2);
        EXPECT_NEAR(ink.top, c.ink.top, 2);
        EXPECT_NEAR(ink.right, c.ink.right, 2);
        EXPECT_NEAR(ink.bottom, c.ink.bottom, 2);
    }
}

TEST(ObjectGlyphs, WithoutLengthOrPictogramTheSituationBandStaysEmpty)
{
    for (const std::int32_t type : {56, 57, 50, 51, 100, 0})
    {
        SCOPED_TRACE(type);
        GlyphCanvas canvas;
        canvas.Situation(*Make(type, 1, 0));
        EXPECT_TRUE(canvas.Ink().Empty());
    }
}

TEST(ObjectGlyphs, FiguresPaintInTheirOwnColoursOnlyWhereTheySaySo)
{
    // A building is a grey box outlined in black; the element's colour comes back afterwards.
    GlyphCanvas building;
    cairo_save(building.Context());
    building.Situation(*Make(22, 1, 0));
    cairo_restore(building.Context());
    EXPECT_EQ(building.Colour(building.half, building.half + 30), 0xC0C0C0FFu);
    EXPECT_EQ(building.Colour(building.half, building.half + 15), 0x000000FFu);
    double r, g, b, a;
    cairo_pattern_get_rgba(cairo_get_source(building.Context()), &r, &g, &b, &a);
    EXPECT_EQ(r, 1);

    // A switch takes the element's colour.
    GlyphCanvas switchGlyph;
    switchGlyph.Situation(*Make(9, 1));
    EXPECT_TRUE(switchGlyph.InkOnlyIn(0xFF0000));

    // An overpass paints a white band across the track between its red brackets.
    GlyphCanvas overpass;
    cairo_set_source_rgb(overpass.Context(), 0, 0, 1);
    cairo_paint(overpass.Context());
    cairo_set_source_rgb(overpass.Context(), 1, 0, 0);
    overpass.Situation(*Make(44));
    EXPECT_EQ(overpass.Colour(overpass.half, overpass.half), 0xFFFFFFFFu);
    EXPECT_EQ(overpass.Colour(overpass.half + 10, overpass.half), 0xFF0000FFu);
}

TEST(ObjectGlyphs, KickerSettingGivesAllKickersTheSecondProfileButKeepsTheirSituation)
{
    // Without a side the four kickers branch four ways in the situation band.
    const auto draw = [](std::int32_t type, bool profile)
    {
        auto canvas = std::make_unique<GlyphCanvas>(300);
        if (profile)
            canvas->Profile(*Make(type, 0));
        else
            canvas->Situation(*Make(type, 0));
        return canvas;
    };
    auto& setting = DRAW_KICKER_GLYPH_DEFAULT::Mutable();
    const bool saved = setting.GetValue();
    setting.SetValue(false);
    EXPECT_GT(draw(1011, true)->CountDifferences(*draw(1012, true)), 0);
    setting.SetValue(true);
    for (const std::int32_t type : {1011, 1013, 1014})
    {
        SCOPED_TRACE(type);
        EXPECT_EQ(draw(type, true)->CountDifferences(*draw(1012, true)), 0);
        EXPECT_GT(draw(type, false)->CountDifferences(*draw(1012, false)), 0);
    }
    setting.SetValue(saved);
}

TEST(ObjectGlyphs, TrussBridgeMatchesItsReferencePicture)
{
    // A deck 0.9 cm wide and 0.4 cm high with a stem of 2.3 cm, crossed in cells of 0.3 cm clipped to the deck.
    GlyphCanvas canvas(200);
    canvas.Profile(*Make(35, 0, 100));
    const auto reference = DrawReference(400, 400,
                                         [](cairo_t* context)
                                         {
                                             cairo_translate(context, 200, 200);
                                             cairo_set_source_rgb(context, 1, 0, 0);
                                             cairo_set_line_width(context, 2);
                                             cairo_rectangle(context, -45, 0, 90, 40);
                                             cairo_move_to(context, 0, 40);
                                             cairo_line_to(context, 0, 230);
                                             cairo_stroke(context);
                                             cairo_rectangle(context, -45, 0, 90, 40);
                                             cairo_clip(context);
                                             for (int x = -45; x < 45; x += 30)
                                             {
                                                 cairo_move_to(context, x, 0);
                                                 cairo_line_to(context, x + 30, 40);
                                                 cairo_move_to(context, x + 30, 0);
                                                 cairo_line_to(context, x, 40);
                                             }
                                             cairo_stroke(context);
                                         });
    // The pen draws the same lines in another order; allow a few edge pixels.
    EXPECT_LE(canvas.CountDifferences(*reference), 20);
    EXPECT_GT(canvas.CountInk(150, 200, 250, 240), 200);
}

TEST(ObjectGlyphs, TextInsideFiguresIsCentredInBold)
{
    // "ПЗ" centred in a station's rectangle, "ГПП" over the border's tick.
    GlyphCanvas station;
    station.Situation(*Make(1, 1, 0));
    const VInkBox inside = station.Ink(station.half - 28, station.half + 57, station.half + 28, station.half + 83);
    ASSERT_FALSE(inside.Empty());
    EXPECT_NEAR(inside.CentreX(), station.half, 2);

    GlyphCanvas border;
    border.Situation(*Make(69));
    const VInkBox text = border.Ink(0, 0, border.width - 1, border.half - 17);
    ASSERT_FALSE(text.Empty());
    EXPECT_NEAR(text.CentreX(), border.half, 3);
    // Its baseline half its height above the tick's top 0.15 cm above the line.
    EXPECT_LT(text.bottom, border.half - 15 - 5);
    EXPECT_GT(text.top, border.half - 15 - 30);
}
