/*
 * Draws band elements one at a time on a small canvas and checks where ink falls and in which
 * colour. Each case builds its own Band, hands a list of points and the canvas's axes to an
 * element, renders it into the canvas's context and then probes pixels or ink boxes. Changes to
 * the axes, such as a new origin or a reversal, are made before rendering. The table of makers
 * lets the same null and empty input checks run over many element types, and the remaining tests
 * pin the geometry of single elements with positions worked out from the canvas scale.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "grlib/elements/ElementFonts.h"
#include "grlib/elements/VGORSMarkElements.h"
#include "grlib/elements/VGORSObjectElements.h"
#include "grlib/elements/tests/ElementTestProviders.h"
#include "grlib/elements/tests/VTestCanvas.h"

namespace
{
// A band of 600 × 100 device units at (100, 50) of an 800 × 400 canvas, 100 units per cm: 0.01 cm is one unit.
// The x axis shows 100 m per cm from 0 at the area's left edge, so a metre is one unit; y 0 lies in the middle.
struct Band : VTestCanvas
{
    // The x scale is a parameter because the coordinate band changes with it. The y scale stays at
    // 1 per cm, so a y value of 0.1 lies 10 units above the zero line.
    explicit Band(double scale = 100) : VTestCanvas(800, 400, 100, 50, 600, 100)
    {
        axes->SelectScaleX(scale);
        axes->SelectScaleY(1);
    }
    // Takes positions relative to the area's top left corner, so y 50 is the zero line and y 100
    // the bottom edge. The probes made directly on the canvas, such as IsInk and Colour, need the
    // offsets of 100 and 50 added by the caller.
    bool InkAt(double x, double y) const { return InkNear(100 + x, 50 + y); }
    // Gives the ink box in the same area coordinates as InkAt. An empty box is returned unshifted,
    // so that callers can still ask the result whether it is Empty.
    VInkBox AreaInk(VColour colour = 0) const
    {
        VInkBox box = InkOf(colour);
        if (!box.Empty())
            box = {box.left - 100, box.top - 50, box.right - 100, box.bottom - 50};
        return box;
    }
    // Two overloads let a test pass either a temporary element or a named one. Inside this one the
    // parameter is an lvalue, so both end in the same call on the element.
    void Render(VElement&& element) { element.Render(Context()); }
    void Render(VElement& element) { element.Render(Context()); }
};

std::shared_ptr<VTestPoints> Points(std::vector<VTestPoint> points)
{
    return std::make_shared<VTestPoints>(std::move(points));
}

// Packs two 32-bit numbers into one flags word. The low half goes through uint32_t first, since a
// negative value widened directly would fill the high half with ones: Flags(-1) is
// 0x00000000ffffffff, and Flags(2, 1) is 0x0000000100000002.
std::uint64_t Flags(std::int32_t low, std::int32_t high = 0)
{
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(high)) << 32) | static_cast<std::uint32_t>(low);
}

using Maker = std::function<std::shared_ptr<VElement>(std::shared_ptr<VDataProvider>, std::shared_ptr<VAxes>)>;
struct NamedMaker
{
    // Serves as the trace label and as the key for MakerOf, and "spala" is also compared literally
    // in the test without points. Renaming an entry means changing those uses too.
    const char* name;
    Maker make;
};

// An element added here is covered by the null argument and empty provider tests without further
// code. The generic lambdas return pointers to the concrete types, which Maker converts to
// shared_ptr<VElement>.
std::vector<NamedMaker> AllBands()
{
    return {
        {"anp", [](auto p, auto a) { return std::make_shared<VGORSAnpElement>(p, a); }},
        {"bridge area", [](auto p, auto a) { return std::make_shared<VGORSBridgeAreaElement>(p, a, BLUE); }},
        {"bridge", [](auto p, auto a) { return std::make_shared<VGORSBridgeElement>(p, a, BLUE); }},
        {"tunnel", [](auto p, auto a) { return std::make_shared<VGORSTunnelElement>(p, a, BLUE); }},
        {"crossing", [](auto p, auto a) { return std::make_shared<VGORSCrossingElement>(p, a, BLUE); }},
        {"chamfered", [](auto p, auto a) { return std::make_shared<VGORSChamferedJointElement>(p, a, BLUE); }},
        {"coordinates", [](auto p, auto a) { return std::make_shared<VGORSCoordinatesElement>(p, a, 1); }},
        {"joints",
         [](auto p, auto a) { return std::make_shared<VGORSInsulatedJointsElement>(p, a, BLUE, BLUE, 0.2, 15); }},
        {"rfid", [](auto p, auto a) { return std::make_shared<VGORSRFIDElement>(p, a, BLUE, BLUE, 0.2, 15); }},
        {"switches", [](auto p, auto a) { return std::make_shared<VGORSSwitchesElement>(p, a, BLUE, BLUE, 0.2, 15); }},
        {"switch sections",
         [](auto p, auto a) { return std::make_shared<VGORSSwitchSectionsElement>(p, a, BLUE, BLUE, 0.2, 15); }},
        {"overstep", [](auto p, auto a) { return std::make_shared<VGORSOverstepElement>(p, a, RED, BLUE, 0.2, 12); }},
        {"otvod", [](auto p, auto a) { return std::make_shared<VGORSOtvodWidthElement>(p, a); }},
        {"psi", [](auto p, auto a) { return std::make_shared<VGORSPsiElement>(p, a); }},
        {"tap", [](auto p, auto a) { return std::make_shared<VGORSTapElement>(p, a); }},
        {"passport", [](auto p, auto a) { return std::make_shared<VGORSPassportStatusElement>(p, a, 15); }},
        {"spala", [](auto p, auto a) { return std::make_shared<VGORSSpalaStatusElement>(p, a, 15); }},
        {"thread", [](auto p, auto a) { return std::make_shared<VGORSThreadStatusElement>(p, a, 15); }},
        {"subgrade", [](auto p, auto a) { return std::make_shared<VGORSSubgradeElement>(p, a); }},
        {"wob", [](auto p, auto a) { return std::make_shared<VGORSWobElement>(p, a, 1); }},
    };
}
// Returns a copy of the maker, because the list it searches is a temporary that ends with the
// loop. An unknown name throws, so a misspelt case fails with that name instead of calling an
// empty function.
Maker MakerOf(const std::string& name)
{
    for (const NamedMaker& maker : AllBands())
        if (name == maker.name)
            return maker.make;
    throw std::logic_error(name);
}
} // namespace

TEST(GORSBands, ConstructionWithoutProviderOrAxesFails)
{
    Band band;
    const auto provider = Points({});
    for (const NamedMaker& maker : AllBands())
    {
        // Names the element in a failure message, as every maker runs through the same
        // expectations.
        SCOPED_TRACE(maker.name);
        EXPECT_THROW(maker.make(nullptr, band.axes), std::runtime_error);
        EXPECT_THROW(maker.make(provider, nullptr), std::runtime_error);
        // The same maker must succeed with both arguments present, which shows that the two throws
        // above come from the null pointer.
        EXPECT_NO_THROW(maker.make(provider, band.axes));
    }
}

TEST(GORSBands, WithoutPointsOnlyTheSleeperBandDrawsItsTwoLinesAcrossTheArea)
{
    for (const NamedMaker& maker : AllBands())
    {
        SCOPED_TRACE(maker.name);
        // A new canvas for each maker keeps the lines of one element out of the ink measured for
        // the next.
        Band band;
        band.Render(*maker.make(Points({}), band.axes));
        // The name is a const char*, so it is wrapped in a string to compare text and not
        // addresses.
        if (std::string(maker.name) != "spala")
        {
            EXPECT_TRUE(band.Ink().Empty());
            continue;
        }
        // 0.06 cm above and below the zero line, from the area's left edge to its right edge.
        const VInkBox ink = band.AreaInk();
        EXPECT_EQ(ink.left, 0);
        // Box edges are inclusive: the last column of an area 600 units wide is 599.
        EXPECT_EQ(ink.right, 599);
        // 0.06 cm is 6 units, so the lines lie at 50 - 6 = 44 and 50 + 6 = 56, with the zero line
        // between them left blank.
        EXPECT_TRUE(band.InkAt(300, 44));
        EXPECT_TRUE(band.InkAt(300, 56));
        EXPECT_FALSE(band.InkAt(300, 50));
    }
}

// The structures along one object from x 100 to 300 m: e = 0.15 cm = 15 units and bent ends of 5 units.
TEST(GORSBands, StructureBandsDrawTheirLinesAroundTheZeroLine)
{
    struct Spot
    {
        double x;
        double y;
    };
    // Spots are in area coordinates. The blank ones tell similar shapes apart, for example a
    // bridge from a tunnel, whose long lines are the same.
    struct Case
    {
        const char* name;
        std::vector<Spot> inked;
        std::vector<Spot> blank;
    };
    // The long lines lie at 50 - 15 = 35 and 50 + 15 = 65. A bridge's ends bend outwards, from 65
    // to 70 at x 95 and from 35 to 30 at x 305. A tunnel's bend inwards, to 60 and 40. The
    // crossing also inks the zero line, and its ends are inked at 28 and 72, beyond the long
    // lines, but not at 80.
    const std::vector<Case> cases = {
        {"bridge area", {{200, 35}, {200, 65}, {100, 35}, {300, 65}}, {{200, 50}, {95, 70}, {100, 50}}},
        {"chamfered", {{200, 35}, {200, 65}}, {{200, 50}, {95, 70}}},
        {"bridge", {{200, 35}, {200, 65}, {95, 70}, {305, 30}}, {{200, 50}, {95, 60}}},
        {"tunnel", {{200, 35}, {200, 65}, {95, 60}, {305, 40}}, {{200, 50}, {95, 70}}},
        {"crossing", {{200, 35}, {200, 50}, {200, 65}, {100, 28}, {300, 72}}, {{100, 80}, {200, 25}}},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        Band band;
        // The fifth value of the point is its length along x, so the object starting at 100 ends
        // at 300.
        band.Render(*MakerOf(test.name)(Points({{100, 0, 0, L"", 200}}), band.axes));
        for (const Spot& spot : test.inked)
            EXPECT_TRUE(band.InkAt(spot.x, spot.y)) << spot.x << ", " << spot.y;
        for (const Spot& spot : test.blank)
            EXPECT_FALSE(band.InkAt(spot.x, spot.y)) << spot.x << ", " << spot.y;
    }
}

// The degree is cut to a whole number, so 2.9 gives the bar of degree 2. Degrees 0 and 5 lie
// outside the range that has a bar and leave the canvas blank.
TEST(GORSBands, OverstepBarsRiseByDegreeAndExcludedOnesAreOnlyOutlined)
{
    struct Case
    {
        double degree;
        // A value of 1 marks the overstep as excluded. It keeps the height of its degree but loses
        // the fill.
        std::uint64_t flags;
        int halfHeight; // device units; 0 draws nothing
        bool filled;
    };
    // 0.2, 0.5, 1.0 and 2.5 mm are 2, 5, 10 and 25 units each side of the zero line.
    const std::vector<Case> cases = {{1, 0, 2, true},  {2, 0, 5, true},  {2.9, 0, 5, true}, {3, 0, 10, true},
                                     {4, 0, 25, true}, {0, 0, 0, false}, {5, 0, 0, false},  {3, 1, 10, false}};
    for (const Case& test : cases)
    {
        SCOPED_TRACE(testing::Message() << "degree " << test.degree << " flags " << test.flags);
        Band band;
        // The degree travels in the sixth value of the point, after the length of 200. RED is
        // passed as the outline colour and BLUE as the fill.
        VGORSOverstepElement element(Points({{100, 0, test.flags, L"", 200, test.degree}}), band.axes, RED, BLUE, 0.1,
                                     12);
        band.Render(element);
        const VInkBox ink = band.AreaInk();
        if (test.halfHeight == 0)
        {
            EXPECT_TRUE(ink.Empty());
            continue;
        }
        // The tolerance of one unit leaves room for the width of the outline, which is drawn along
        // the bar's edge.
        EXPECT_NEAR(ink.top, 50 - test.halfHeight, 1);
        EXPECT_NEAR(ink.bottom, 50 + test.halfHeight, 1);
        EXPECT_NEAR(ink.left, 100, 1);
        EXPECT_NEAR(ink.right, 300, 1);
        // The outline runs round the bar: its colour's ink spans the whole bar.
        const VInkBox outline = band.AreaInk(test.filled ? RED : BLUE);
        EXPECT_NEAR(outline.left, 100, 1);
        EXPECT_NEAR(outline.right, 300, 1);
        // The probe at canvas (300, 100) is the middle of the bar: area x 200 on the zero line. A
        // filled bar shows BLUE there inside a RED outline, whereas an excluded one has its
        // outline in BLUE and no RED at all.
        if (test.filled)
            EXPECT_EQ(band.Colour(100 + 200, 50 + 50), BLUE) << "filled inside";
        else
        {
            EXPECT_FALSE(band.IsInk(100 + 200, 50 + 50)) << "not filled";
            EXPECT_TRUE(band.AreaInk(RED).Empty());
        }
    }
}

TEST(GORSBands, TheCoordinateScaleShowsKilometresAndPicketsByTheScaleOfThePaper)
{
    // A kilometre post at 1000 m, the first picket (index 0) at 1000 m and the second at 1100 m.
    const auto posts = [] {
        // The low half of the flags is the kind, 0 for a kilometre post and 2 for a picket, and
        // the high half is the picket's index.
        return Points({{1000, 0, Flags(0), L"12"}, {1000, 0, Flags(2, 0), L"0"}, {1100, 0, Flags(2, 1), L"1"}});
    };
    struct Case
    {
        double metresPerCm;
        bool km;
        bool pk;
    };
    for (const Case& test : std::vector<Case>{{2000, false, false}, {500, true, false}, {100, true, true}})
    {
        SCOPED_TRACE(test.metresPerCm);
        Band band(test.metresPerCm);
        // Keeps x 1000 at 50 units from the left edge whatever the scale. At 500 m per cm, 50
        // units are 250 m, so the origin becomes 750.
        band.axes->SetOriginX(1000 - 50 * test.metresPerCm / 100);
        VGORSCoordinatesElement element(posts(), band.axes, 1);
        band.Render(element);
        const double kmX = band.axes->XToDevice(1000);
        const double pkX = band.axes->XToDevice(1100);
        // The kilometre tick is 0.3 cm high from the bottom, the picket tick 0.2 cm.
        EXPECT_EQ(band.InkAt(kmX, 75), test.km);
        // A picket tick of 20 units starts at y 80, so 85 meets it and 75 does not. A kilometre
        // tick of 30 units starts at 70 and is met at 75, which is how the probes tell the two
        // apart.
        EXPECT_EQ(band.InkAt(pkX, 85), test.pk);
        EXPECT_FALSE(band.InkAt(pkX, 75));
    }
}

TEST(GORSBands, OnAReversedAxisKilometreNumbersStandLeftOfTheirTicks)
{
    for (const bool reversed : {false, true})
    {
        SCOPED_TRACE(reversed);
        Band band(100);
        band.axes->SetReversedX(reversed);
        VGORSCoordinatesElement element(Points({{300, 0, Flags(1), L"12"}}), band.axes, 1);
        band.Render(element);
        // Read back from the axes after the reversal, so the expectations hold for both directions
        // without working out the mirrored position here.
        const double x = band.axes->XToDevice(300);
        const VInkBox ink = band.AreaInk();
        if (reversed)
        {
            // The tick itself stays within about a unit of x, so ink more than 10 units to one
            // side must belong to the number.
            EXPECT_LT(ink.left, x - 10);
            EXPECT_NEAR(ink.right, x, 1);
        }
        else
        {
            EXPECT_NEAR(ink.left, x, 1);
            EXPECT_GT(ink.right, x + 10);
        }
    }
}

TEST(GORSBands, StatusTicksStandWhereTheirFlagsSay)
{
    Band passport;
    passport.Render(VGORSPassportStatusElement(Points({{100, 0, 0}, {200, 0, 1}}), passport.axes, 15));
    // Flag 0 leaves no tick and flag 1 draws one, hanging from the top edge to about 6 units below
    // it.
    EXPECT_FALSE(passport.InkAt(100, 2));
    EXPECT_TRUE(passport.InkAt(200, 2));
    EXPECT_NEAR(passport.AreaInk().bottom, 6, 1);

    Band thread;
    thread.Render(VGORSThreadStatusElement(Points({{100, 0, Flags(-1)}, {200, 0, Flags(1)}, {300, 0, Flags(2)}}),
                                           thread.axes, 15));
    // -1 from 6 to 12 units above the zero line, 1 as far below it, 2 nothing.
    EXPECT_TRUE(thread.InkAt(100, 41));
    EXPECT_FALSE(thread.InkAt(100, 59));
    EXPECT_TRUE(thread.InkAt(200, 59));
    EXPECT_FALSE(thread.InkAt(200, 41));
    // The third point stands at x 300, so ink ending before 250 proves that value 2 left no mark.
    EXPECT_LT(thread.AreaInk().right, 250);

    Band sleepers;
    sleepers.Render(VGORSSpalaStatusElement(Points({{100, 0, 2}, {300, 0, 1}, {500, 0, 7}}), sleepers.axes, 15));
    // Uprights across the band, 5 units apart: one for kind 2, three for kind 1, none for 7.
    const auto uprights = [&](int from)
    {
        int count = 0;
        // Counts the pixels that are inked while their left neighbour is not, so an upright
        // several pixels wide counts once. Canvas row 100 is the zero line, which the band's two
        // horizontal lines at 44 and 56 do not touch. The window starts 10 units before the mark
        // and is 30 wide, enough for three uprights 5 units apart.
        for (int x = from; x < from + 30; ++x)
            count += sleepers.IsInk(100 + x, 100) && !sleepers.IsInk(100 + x - 1, 100);
        return count;
    };
    EXPECT_EQ(uprights(90), 1);
    EXPECT_EQ(uprights(290), 3);
    EXPECT_EQ(uprights(490), 0);
}

TEST(GORSBands, RfidTagsAreDiscsAndSwitchSectionsCarryTheirNumber)
{
    Band rfid;
    rfid.Render(VGORSRFIDElement(Points({{300}}), rfid.axes, BLUE, BLUE, 0.2, 15));
    const VInkBox disc = rfid.AreaInk(BLUE);
    // Both edges of the box belong to the ink, hence the + 1 to get the width.
    EXPECT_NEAR(disc.right - disc.left + 1, 8, 1);
    EXPECT_NEAR(disc.CentreY(), 50, 1);
    EXPECT_TRUE(rfid.InkOnlyIn(0x0000ff));

    Band sections;
    // The section runs from 100 to 400, so its middle, where the number is expected, is 250.
    sections.Render(VGORSSwitchSectionsElement(Points({{100, 0, 0, L"15", 300}}), sections.axes, BLUE, BLUE, 0.2, 15));
    EXPECT_TRUE(sections.InkAt(250, 50));
    // The number centred over the extent at the band's top, below the line.
    const VInkBox text = sections.Ink(100, 50, 700, 50 + 40);
    EXPECT_GE(text.top, 50);
    EXPECT_LT(text.bottom, 50 + 40);
    // This box is in canvas coordinates, so 100 is taken off to compare it with the area position
    // 250.
    EXPECT_NEAR(text.CentreX() - 100, 250, 4);
}

TEST(GORSBands, SymbolAndLineBandsMarkTheirPlaces)
{
    Band anp;
    anp.Render(VGORSAnpElement(Points({{100, 0, 0, L"", 200}}), anp.axes));
    // A flag at the section's middle standing on the line 0.1 cm above the bottom.
    const VInkBox flag = anp.AreaInk();
    // The section from 100 to 300 has its middle at 200. The flag extends 10 units to the right of
    // it and rises 20 units from the line at 100 - 10 = 90.
    EXPECT_NEAR(flag.left, 200, 1);
    EXPECT_NEAR(flag.right, 210, 1);
    EXPECT_NEAR(flag.bottom, 90, 1);
    EXPECT_NEAR(flag.top, 70, 1);

    // y 0.8 at 1 per cm lies 0.8 cm above the zero line, beyond the band's top: a line band is clipped only
    // horizontally. Blue at half opacity over white.
    Band subgrade;
    subgrade.Render(VGORSSubgradeElement(Points({{100, 0.8, 0, L"", 200}}), subgrade.axes));
    const VInkBox line = subgrade.Ink();
    // The area's top 50 plus the zero line's 50 less 80 units gives canvas row 20, which is 30
    // rows above the area.
    EXPECT_NEAR(line.CentreY(), 50 + 50 - 80, 2);
    EXPECT_EQ(line.left, 100 + 100);
    EXPECT_NEAR(line.right, 100 + 300, 1);
    const VColour blended = subgrade.Colour(300, static_cast<int>(line.CentreY()));
    EXPECT_EQ(ColourBlue(blended), 255u);
    // Half opacity leaves half of the white's red, 255 / 2 = 127.5, while blue stays full because
    // both line and paper have it.
    EXPECT_NEAR(ColourRed(blended), 127.5, 1);

    Band wob;
    wob.Render(VGORSWobElement(Points({{100, 0.1, 0, L"", 200}}), wob.axes, 1));
    // y 0.1 is 10 units above the zero line, which is area row 40 and canvas row 90.
    EXPECT_EQ(wob.Pixel(300, 50 + 40), 0x808080u);
}
