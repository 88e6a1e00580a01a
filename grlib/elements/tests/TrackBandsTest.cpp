#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "baselib/strlib/Strings.h"
#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/options/VDetectOptions.h"
#include "grlib/elements/ElementFonts.h"
#include "grlib/elements/VBridgeElement.h"
#include "grlib/elements/VCrossingElement.h"
#include "grlib/elements/VInsulatedJointsElement.h"
#include "grlib/elements/VKmElement.h"
#include "grlib/elements/VLinesElement.h"
#include "grlib/elements/VLongRailsElement.h"
#include "grlib/elements/VPkElement.h"
#include "grlib/elements/VPreviousKmElement.h"
#include "grlib/elements/VSwitchesElement.h"
#include "grlib/elements/VTunnelElement.h"
#include "grlib/elements/tests/ElementTestProviders.h"
#include "grlib/elements/tests/VTestCanvas.h"
#include "grlib/providers/VCoordinatesData.h"
#include "grlib/providers/VSwitchData.h"

namespace
{
struct BandObject
{
    double x;
    double sizeX = 0;
    std::uint64_t flags = 0;
    std::wstring label = {};
};

// Objects in ascending x, as the object providers list them.
std::shared_ptr<VTestPoints> Objects(const std::vector<BandObject>& objects)
{
    auto points = std::make_shared<VTestPoints>();
    for (const BandObject& object : objects)
        points->points.push_back({object.x, 0, object.flags, object.label, object.sizeX});
    return points;
}

// A high code in the flags' upper 32 bits.
std::uint64_t Flags(std::int32_t low, std::int32_t high = 0)
{
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(high)) << 32) | static_cast<std::uint32_t>(low);
}

constexpr VColour Blue = 0x0000FFFF;

// A band of 600 × 100 device units (6 cm × 1 cm) at (100, 50) of an 800 × 400 canvas; the x axis runs at the
// scale given (metres per centimetre) from the origin at the area's left edge.
struct Band : VTestCanvas
{
    explicit Band(double scale = 100, double origin = 0, double height = 100)
        : VTestCanvas(800, 400, 100, 50, 600, height)
    {
        axes->SelectScaleX(scale);
        axes->SetOriginX(origin);
    }
    // Ink near a point given in the area's device units.
    bool InkAt(double x, double y) const { return InkNear(100 + x, 50 + y); }
    VInkBox InkInArea(int left, int top, int right, int bottom) const
    {
        VInkBox box = Ink(100 + left, 50 + top, 100 + right, 50 + bottom);
        if (!box.Empty())
            box = {box.left - 100, box.top - 50, box.right - 100, box.bottom - 50};
        return box;
    }
    bool HasColourInArea(const VInkBox& box, std::uint32_t colour) const
    {
        for (int y = box.top; y <= box.bottom; ++y)
            for (int x = box.left; x <= box.right; ++x)
                if (Pixel(100 + x, 50 + y) == colour)
                    return true;
        return false;
    }
    void Render(VElement& element) { element.Render(Context()); }
    // The text's extents in the elements' font at the base size.
    cairo_text_extents_t Measure(const std::wstring& text, cairo_font_face_t* face)
    {
        cairo_save(Context());
        SetFont(Context(), face, axes->GetBaseFontSize());
        cairo_text_extents_t extents;
        TextExtents(Context(), text, &extents);
        cairo_restore(Context());
        return extents;
    }
};

using ElementMaker = std::function<std::shared_ptr<VElement>(std::shared_ptr<VDataProvider>, std::shared_ptr<VAxes>)>;

struct NamedMaker
{
    const char* name;
    ElementMaker make;
};

std::vector<NamedMaker> AllBands()
{
    return {
        {"km", [](auto p, auto a) { return std::make_shared<VKmElement>(p, a, true); }},
        {"pk", [](auto p, auto a) { return std::make_shared<VPkElement>(p, a, true); }},
        {"previous km", [](auto p, auto a) { return std::make_shared<VPreviousKmElement>(a, p); }},
        {"bridge", [](auto p, auto a) { return std::make_shared<VBridgeElement>(p, a, Blue); }},
        {"tunnel", [](auto p, auto a) { return std::make_shared<VTunnelElement>(p, a, Blue); }},
        {"crossing", [](auto p, auto a) { return std::make_shared<VCrossingElement>(p, a, Blue); }},
        {"long rails", [](auto p, auto a) { return std::make_shared<VLongRailsElement>(p, a, Blue); }},
        {"joints", [](auto p, auto a) { return std::make_shared<VInsulatedJointsElement>(p, a, Blue, Blue, 0.2, 15); }},
        {"switches", [](auto p, auto a) { return std::make_shared<VSwitchesElement>(p, a, Blue, Blue, 0.2, 15); }},
        {"lines", [](auto p, auto a) { return std::make_shared<VLinesElement>(p, a); }},
    };
}
} // namespace

TEST(TrackBands, ConstructionWithoutProviderOrAxesFails)
{
    Band band;
    const auto provider = Objects({});
    for (const NamedMaker& maker : AllBands())
    {
        SCOPED_TRACE(maker.name);
        for (const bool missingProvider : {true, false})
        {
            try
            {
                maker.make(missingProvider ? nullptr : provider, missingProvider ? band.axes : nullptr);
                ADD_FAILURE() << "no error";
            }
            catch (const std::runtime_error& error)
            {
                EXPECT_EQ(std::string(error.what()).rfind("Null pointer V", 0), 0u) << error.what();
            }
        }
        EXPECT_NO_THROW(maker.make(provider, band.axes));
    }
}

TEST(TrackBands, BandsWithoutVisiblePointsDrawNothingAndLeaveTheContextAsFound)
{
    const char* silent[] = {"km", "pk", "bridge", "tunnel", "crossing", "long rails", "joints", "switches"};
    for (const NamedMaker& maker : AllBands())
    {
        if (std::find_if(std::begin(silent), std::end(silent),
                         [&](const char* name) { return std::string(name) == maker.name; }) == std::end(silent))
            continue;
        SCOPED_TRACE(maker.name);
        Band band;
        cairo_set_line_width(band.Context(), 7);
        maker.make(Objects({}), band.axes)->Draw(band.Context());
        EXPECT_TRUE(band.Ink().Empty());
        EXPECT_DOUBLE_EQ(cairo_get_line_width(band.Context()), 7);
        cairo_matrix_t matrix;
        cairo_get_matrix(band.Context(), &matrix);
        EXPECT_DOUBLE_EQ(matrix.x0, 0);
        EXPECT_DOUBLE_EQ(matrix.y0, 0);
        // No state was left saved: the next restore has nothing to restore.
        cairo_restore(band.Context());
        EXPECT_EQ(cairo_status(band.Context()), CAIRO_STATUS_INVALID_RESTORE);
    }
}

TEST(TrackBands, StructureOutlinesKeepTheirShapeOnAReversedAxis)
{
    struct Probe
    {
        // a, b: the object's device ends; e: a fifth of the band; d: its height.
        std::function<double(double a, double b, double e)> x;
        std::function<double(double e, double d)> y;
        bool ink;
    };
    const auto mid = [](double a, double b, double) { return (a + b) / 2; };
    const auto beforeA = [](double a, double, double e) { return a - e / 2; };
    const auto afterB = [](double, double b, double e) { return b + e / 2; };
    const auto atA = [](double a, double, double) { return a; };
    const auto atB = [](double, double b, double) { return b; };
    const auto farBeforeA = [](double a, double, double e) { return a - e - 4; };
    const auto y = [](double k) { return [k](double e, double) { return k * e; }; };
    const auto fromBottom = [](double k) { return [k](double e, double d) { return d - k * e; }; };
    struct Case
    {
        const char* name;
        std::vector<Probe> probes;
    };
    const std::vector<Case> cases = {
        {"bridge",
         {{mid, y(1), true},
          {mid, fromBottom(1), true},
          {beforeA, y(0.5), true},
          {afterB, y(0.5), true},
          {beforeA, fromBottom(0.5), true},
          {afterB, fromBottom(0.5), true},
          {mid, y(2.5), false},
          {beforeA, y(1.5), false},
          {farBeforeA, y(0.1), false}}},
        {"tunnel",
         {{mid, y(1), true},
          {mid, fromBottom(1), true},
          {beforeA, y(1.5), true},
          {afterB, y(1.5), true},
          {beforeA, fromBottom(1.5), true},
          {afterB, fromBottom(1.5), true},
          {beforeA, y(0.5), false},
          {mid, y(2.5), false}}},
        {"crossing",
         {{atA, y(2.5), true},
          {atB, y(2.5), true},
          {beforeA, y(0.5), true},
          {afterB, y(0.5), true},
          {beforeA, fromBottom(0.5), true},
          {afterB, fromBottom(0.5), true},
          {mid, y(1), false},
          {mid, y(2.5), false}}},
    };
    for (const Case& c : cases)
        for (const bool reversed : {false, true})
        {
            SCOPED_TRACE(std::string(c.name) + (reversed ? " reversed" : ""));
            // 20 m per cm: the object from 1000 to 1060 m is 300 device units long.
            Band band(20, 950);
            band.axes->SetReversedX(reversed);
            const double a = reversed ? 50 : 250;
            const double b = reversed ? 350 : 550;
            ASSERT_DOUBLE_EQ(std::min(band.axes->XToDevice(1000), band.axes->XToDevice(1060)), a);
            const auto objects = Objects({{1000, 60}});
            std::shared_ptr<VElement> element;
            for (const NamedMaker& maker : AllBands())
                if (std::string(maker.name) == c.name)
                    element = maker.make(objects, band.axes);
            band.Render(*element);
            for (const Probe& probe : c.probes)
            {
                const double px = probe.x(a, b, 20);
                const double py = probe.y(20, 100);
                EXPECT_EQ(band.InkAt(px, py), probe.ink) << px << ", " << py;
            }
            EXPECT_TRUE(band.InkOnlyIn(0x0000FF));
            // Clipped to the area.
            EXPECT_TRUE(band.Ink(0, 0, 799, 49).Empty());
            EXPECT_TRUE(band.Ink(0, 151, 799, 399).Empty());
        }
}

TEST(TrackBands, BridgeEndsRunAtFortyFiveDegreesToTheBandsEdges)
{
    // A band 1 cm high: the lines lie 0.2 cm from the edges and the ends reach 0.2 cm beyond the bridge.
    Band band(20, 950);
    VBridgeElement bridge(Objects({{1000, 60}}), band.axes, Blue);
    band.Render(bridge);
    for (int k = 2; k <= 18; k += 4)
    {
        EXPECT_TRUE(band.InkAt(250 - k, 20 - k)) << k;
        EXPECT_TRUE(band.InkAt(550 + k, 80 + k)) << k;
    }
    EXPECT_FALSE(band.InkAt(250 - 24, 2));
    // Two device units: the line width of 0.02 cm.
    const VInkBox line = band.InkInArea(400, 10, 400, 30);
    EXPECT_EQ(line.bottom - line.top + 1, 2);
}

TEST(TrackBands, LongRailBracketFollowsTheSideCodeAndTheLabelIsCentredOnTheVisiblePart)
{
    Band band;
    // 1 device unit per metre; the area shows 0 to 600 m.
    VLongRailsElement rails(
        Objects({{100, 200, Flags(-1), L"A"}, {400, 100, Flags(1), L"B"}, {550, 100, Flags(5), L"CC"}}), band.axes,
        Blue);
    band.Render(rails);
    // Upper bracket for -1, lower for 1, none for 5.
    EXPECT_TRUE(band.InkAt(150, 20));
    EXPECT_TRUE(band.InkAt(100, 30));
    EXPECT_FALSE(band.InkAt(150, 80));
    EXPECT_TRUE(band.InkAt(450, 80));
    EXPECT_TRUE(band.InkAt(500, 70));
    EXPECT_FALSE(band.InkAt(450, 20));
    EXPECT_TRUE(band.InkInArea(552, 0, 599, 30).Empty());
    EXPECT_TRUE(band.InkInArea(552, 70, 599, 100).Empty());
    EXPECT_EQ(band.Pixel(100 + 150, 50 + 20), 0x0000FFu);

    // Labels in black, centred on the middle line; the last one on the section's visible part 550..600.
    const auto expectLabel = [&](int from, int to, const std::wstring& text)
    {
        const VInkBox box = band.InkInArea(from + 2, 30, to - 2, 70);
        ASSERT_FALSE(box.Empty()) << WStringToUtf8(text);
        EXPECT_NEAR((box.left + box.right) / 2.0, (from + to) / 2.0, 3);
        EXPECT_NEAR((box.top + box.bottom) / 2.0, 50, 3);
        EXPECT_TRUE(band.HasColourInArea(box, 0x000000));
    };
    expectLabel(100, 300, L"A");
    expectLabel(400, 500, L"B");
    expectLabel(550, 600, L"CC");
}

TEST(TrackBands, SwitchesShowTheirOrientationAndFrogMark)
{
    enum Branch
    {
        None,
        DownRight, // from the stem's lower end
        UpLeft,    // from its upper end
        UpRight,
        DownLeft,
    };
    struct Case
    {
        std::int32_t code;
        bool mark;
        bool top, bottom; // arrowheads
        Branch branch;
    };
    const Case cases[] = {
        {1, true, true, false, DownRight}, {2, false, false, true, UpLeft}, {3, false, false, true, UpRight},
        {4, true, true, false, DownLeft},  {0, false, true, true, None},    {7, true, true, true, None},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.code);
        Band band;
        // The switch at 250; data y 0 in the band's middle. f = 0.05 cm (h) = 5, g = 0.2 cm = 20.
        VSwitchesElement switches(Objects({{250, 0, Flags(c.code, c.mark ? 1 : 0)}}), band.axes, Blue, 0, 0.2, 15);
        band.Render(switches);
        const double x = 250, y0 = 50;
        // The stem, 0.4 cm long.
        EXPECT_TRUE(band.InkAt(x, y0 - 19));
        EXPECT_TRUE(band.InkAt(x, y0 + 19));
        EXPECT_FALSE(band.InkAt(x, y0 - 23) && band.InkAt(x, y0 + 23) && c.branch == None);
        // The rhombus of 0.1 cm diagonal centred on the zero line.
        EXPECT_EQ(band.InkAt(x - 5, y0), c.mark);
        EXPECT_EQ(band.InkAt(x + 5, y0), c.mark);
        EXPECT_EQ(band.InkAt(x - 3, y0 - 2), c.mark);
        for (const double side : {-1.0, 1.0})
        {
            EXPECT_EQ(band.InkAt(x + side * 3, y0 - 14), c.top);
            EXPECT_EQ(band.InkAt(x + side * 3, y0 + 14), c.bottom);
        }
        // Branches run 0.15 cm along and 0.1 cm across from the stem's end: their middle and far end.
        EXPECT_EQ(band.InkAt(x + 7.5, y0 + 25) && band.InkAt(x + 14, y0 + 29), c.branch == DownRight);
        EXPECT_EQ(band.InkAt(x - 7.5, y0 - 25) && band.InkAt(x - 14, y0 - 29), c.branch == UpLeft);
        EXPECT_EQ(band.InkAt(x + 7.5, y0 - 25) && band.InkAt(x + 14, y0 - 29), c.branch == UpRight);
        EXPECT_EQ(band.InkAt(x - 7.5, y0 + 25) && band.InkAt(x - 14, y0 + 29), c.branch == DownLeft);
        EXPECT_TRUE(band.InkOnlyIn(0x0000FF));
    }
}

TEST(TrackBands, SwitchAndJointBandsTakeTheirLineWidthAndClipSides)
{
    struct Case
    {
        int clipSides;
        bool inkAboveArea;
    };
    for (const Case c : {Case{15, false}, Case{12, true}})
    {
        SCOPED_TRACE(c.clipSides);
        Band band;
        // Data y 0 10 device units below the area's top: the upward branch of code 2 reaches 20 above it.
        band.axes->SetZeroPositionY(10);
        VSwitchesElement switches(Objects({{250, 0, Flags(2)}}), band.axes, Blue, 0, 0.5, c.clipSides);
        band.Render(switches);
        EXPECT_EQ(!band.Ink(100 + 230, 0, 100 + 250, 49).Empty(), c.inkAboveArea);
        // 0.5 mm lines: 5 device units.
        const VInkBox stem = band.InkInArea(240, 5, 260, 5);
        EXPECT_EQ(stem.right - stem.left + 1, 5);
    }

    Band band;
    VInsulatedJointsElement joints(Objects({{100}, {300}}), band.axes, Blue, 0xFF0000FF, 0.2, 15);
    band.Render(joints);
    for (const double x : {100.0, 300.0})
    {
        // An upright line of 0.3 cm with cross bars of 0.2 cm at its ends, on the zero line.
        EXPECT_TRUE(band.InkAt(x, 50));
        EXPECT_TRUE(band.InkAt(x - 8, 35));
        EXPECT_TRUE(band.InkAt(x + 8, 65));
        EXPECT_FALSE(band.InkAt(x - 8, 50));
        EXPECT_FALSE(band.InkAt(x, 30));
    }
    EXPECT_TRUE(band.InkOnlyIn(0x0000FF));
}

TEST(TrackBands, KmBandDrawsOnlyKilometrePostsWithTheirLabelsUnderThem)
{
    const auto objects =
        Objects({{100, 0, Flags(101, 1), L"125"}, {250, 0, Flags(100), L"XXXX"}, {400, 0, Flags(101, -1), L"126"}});
    for (const bool labels : {false, true})
    {
        SCOPED_TRACE(labels);
        Band band;
        VKmElement km(objects, band.axes, labels);
        band.Render(km);
        // The posts hang 1.5 cm from the band's top, the half disc on their side.
        EXPECT_TRUE(band.InkAt(100, 60));
        EXPECT_TRUE(band.InkAt(112, 125));
        EXPECT_FALSE(band.InkAt(88, 125));
        EXPECT_TRUE(band.InkAt(388, 125));
        EXPECT_FALSE(band.InkAt(412, 125));
        // Not a kilometre post.
        EXPECT_TRUE(band.InkInArea(200, -50, 300, 350).Empty());
        EXPECT_TRUE(band.InkOnlyIn(0x000000));

        // Labels start 0.1 cm below the post's extents of 1.5 cm (the band clips only left and right).
        const VInkBox left = band.InkInArea(40, 152, 160, 350);
        const VInkBox right = band.InkInArea(340, 152, 460, 350);
        EXPECT_EQ(!left.Empty(), labels);
        EXPECT_EQ(!right.Empty(), labels);
        if (labels)
        {
            const cairo_text_extents_t text = band.Measure(L"125", GetFontArialBold());
            EXPECT_NEAR((left.left + left.right) / 2.0, 100, 3);
            EXPECT_NEAR(left.right - left.left + 1, text.width, 2);
            EXPECT_NEAR(left.top, 160, 2);
            EXPECT_NEAR((right.left + right.right) / 2.0, 400, 3);
        }
    }
}

TEST(TrackBands, PkBandLabelsKilometresAfterTheirStartAndPicketsBeforeTheirEnd)
{
    // The coordinates provider's kinds: 3 and 4 partial kilometres, 0 and 1 whole ones, 2 pickets.
    const auto objects = Objects({{0, 100, Flags(3), L"124"},
                                  {100, 200, Flags(0), L"125"},
                                  {100, 100, Flags(2), L"1"},
                                  {200, 100, Flags(2), L"2"},
                                  {300, 200, Flags(1), L"126"},
                                  {500, 100, Flags(4), L"127"}});
    Band off;
    VPkElement silent(objects, off.axes, false);
    off.Render(silent);
    EXPECT_TRUE(off.Ink().Empty());

    Band band;
    VPkElement pk(objects, band.axes, true);
    band.Render(pk);
    EXPECT_TRUE(band.InkInArea(0, -50, 99, 350).Empty());
    EXPECT_TRUE(band.InkInArea(500, -50, 599, 350).Empty());
    const struct
    {
        int from, to;
        std::wstring text;
        bool bold;
        int edge; // the kilometre's start or the picket's end
    } expected[] = {
        {105, 160, L"125", true, 100},
        {160, 199, L"1", false, 200},
        {240, 299, L"2", false, 300},
        {305, 360, L"126", true, 300},
    };
    for (const auto& e : expected)
    {
        SCOPED_TRACE(WStringToUtf8(e.text));
        const VInkBox box = band.InkInArea(e.from, 0, e.to, 99);
        ASSERT_FALSE(box.Empty());
        const cairo_text_extents_t text = band.Measure(e.text, e.bold ? GetFontArialBold() : GetFontArial());
        if (e.bold)
            EXPECT_NEAR(box.left, e.edge + 10 + text.x_bearing, 1);
        else
            EXPECT_NEAR(box.right + 1, e.edge - 10 + text.x_bearing, 1);
        EXPECT_NEAR(box.bottom + 1, 10 + text.height + text.y_bearing + text.height, 2);
    }
}

TEST(TrackBands, PreviousKmShowsTheLastWholeKilometreStartingBeforeTheWindow)
{
    // Labels of distinct widths tell which one is shown.
    const auto kilometres = Objects({{0, 500, Flags(3), L"4"},
                                     {500, 1000, Flags(0), L"125"},
                                     {600, 100, Flags(2), L"77777777"},
                                     {1500, 1000, Flags(1), L"12600"},
                                     {2500, 300, Flags(4), L"1270000"}});
    struct Case
    {
        double windowStart;
        std::wstring shown;
    };
    const Case cases[] = {
        {-100, L""},      // before the first kilometre
        {200, L""},       // inside the first, partial kilometre
        {800, L"125"},    // inside kilometre 125, after one of its pickets
        {1500, L"125"},   // a kilometre starting exactly at the window's edge is not before it
        {2600, L"12600"}, // inside the last, partial kilometre
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.windowStart);
        Band band(100, c.windowStart);
        VPreviousKmElement previous(band.axes, kilometres);
        band.Render(previous);
        const VInkBox box = band.Ink();
        if (c.shown.empty())
        {
            EXPECT_TRUE(box.Empty());
            continue;
        }
        // Right-aligned 0.1 cm left of the area, its top 0.1 cm under the area's bottom edge.
        ASSERT_FALSE(box.Empty());
        const cairo_text_extents_t text = band.Measure(c.shown, GetFontArialBold());
        EXPECT_NEAR(box.right - box.left + 1, text.width, 2);
        EXPECT_NEAR(box.right + 1, 100 - 10 + text.x_bearing, 1);
        EXPECT_GE(box.top, 150 + 10);
        EXPECT_NEAR(box.bottom + 1, 150 + 10 + text.height + text.y_bearing + text.height, 2);
    }
}

// A band that ends at the picture's bottom edge: the label stands on a line 0.1 cm above that edge.
TEST(TrackBands, PreviousKmStandsAboveTheBottomEdgeWhereThePictureEndsThere)
{
    const auto kilometres =
        Objects({{0, 500, Flags(3), L"4"}, {500, 1000, Flags(0), L"125"}, {1500, 1000, Flags(4), L"126"}});
    Band band(100, 800, 350);
    VPreviousKmElement previous(band.axes, kilometres);
    band.Render(previous);
    const VInkBox box = band.Ink();
    ASSERT_FALSE(box.Empty());
    const cairo_text_extents_t text = band.Measure(L"125", GetFontArialBold());
    EXPECT_NEAR(box.right + 1, 100 - 10 + text.x_bearing, 1);
    EXPECT_NEAR(box.bottom + 1, 400 - 10 + text.height + text.y_bearing, 2);
}

TEST(TrackBands, PlanLinesAreDimensionedAndLabelledWhereTheLabelFits)
{
    Band band;
    cairo_set_source_rgb(band.Context(), 1, 0, 0);
    // 1 device unit per metre; the area shows 0 to 600 m.
    VLinesElement lines(
        Objects({{-900, 400, 0, L"OFF"}, {-200, 400, 0, L"AB"}, {300, 20, 0, L"WIDE LABEL"}, {700, 100, 0, L"OFF"}}),
        band.axes);
    band.Render(lines);
    // The line from -200 to 200: its end tick at 200 and its label centred on the visible part 0..200, above
    // the middle line.
    EXPECT_TRUE(band.InkAt(100, 50));
    EXPECT_TRUE(band.InkAt(200, 42));
    EXPECT_TRUE(band.InkAt(200, 58));
    EXPECT_FALSE(band.InkAt(100, 58));
    const VInkBox label = band.InkInArea(0, 0, 197, 40);
    ASSERT_FALSE(label.Empty());
    const cairo_text_extents_t text = band.Measure(L"AB", GetFontArial());
    EXPECT_NEAR((label.left + label.right + 1) / 2.0, 100, 2);
    EXPECT_NEAR(label.right - label.left + 1, text.width, 2);
    EXPECT_NEAR(label.bottom + 1, 40 + text.y_bearing + text.height, 2);
    // The short line: dimensioned, its label too wide to be written.
    EXPECT_TRUE(band.InkAt(310, 50));
    EXPECT_TRUE(band.InkAt(320, 42));
    EXPECT_TRUE(band.InkInArea(251, 0, 599, 38).Empty());
    // Lines wholly outside the area.
    EXPECT_TRUE(band.InkInArea(330, 0, 599, 99).Empty());
    // The context's colour.
    EXPECT_TRUE(band.InkOnlyIn(0xFF0000));
}

TEST(TrackBands, KilometreBandsOverThePassportsCoordinates)
{
    // Kilometres 123 to 127 of 1000 m from 0 m; 123 and 127 are the partial first and last.
    testkit::VSyntheticRide ride;
    ride.ClearPassport();
    ride.SetKilometres(123, std::vector<double>(5, 1000));
    VAprinfo aprinfo;
    ride.FillAprinfo(aprinfo);
    const auto coordinates = std::make_shared<VCoordinatesData>(
        aprinfo, zel::interval<double>(std::numeric_limits<double>::lowest(), std::numeric_limits<double>::max()));

    struct Case
    {
        double windowStart;
        std::wstring shown;
    };
    for (const Case& c : {Case{2300, L"125"}, Case{300, L""}, Case{3500, L"126"}})
    {
        SCOPED_TRACE(c.windowStart);
        Band band(100, c.windowStart);
        VPreviousKmElement previous(band.axes, coordinates);
        band.Render(previous);
        const VInkBox box = band.Ink();
        EXPECT_EQ(box.Empty(), c.shown.empty());
        if (!box.Empty())
        {
            EXPECT_NEAR(box.right - box.left + 1, band.Measure(c.shown, GetFontArialBold()).width, 2);
        }
    }

    Band band(100, 2300);
    VPkElement pk(coordinates, band.axes, false);
    band.Render(pk);
    EXPECT_TRUE(band.Ink().Empty());
}

TEST(TrackBands, SwitchBandOverThePassportsSwitches)
{
    VDetectOptions::Instance().SetDefaults();
    ASSERT_TRUE(VDetectOptions::Instance().GetVar(L"SWITCH_SIDE_CORRECTION").SetValue(L"Нет"));
    VDetectOptions::SetInitialized();
    // A left switch of direction 1 with a listed frog mark: orientation 2 and the mark.
    const SwitchCardRecord card = SwitchCardRecord::Init(VAprinfoSwitchRecord(1, -1, 300, L"7", L"1/11п", 1));
    const auto switches = std::make_shared<VSwitchData>();
    switches->AddSwitch(card);

    Band band;
    VSwitchesElement element(switches, band.axes, Blue, 0, 0.2, 15);
    band.Render(element);
    const double x = band.axes->XToDevice(switches->GetX(0));
    ASSERT_GT(x, 50);
    ASSERT_LT(x, 550);
    EXPECT_TRUE(band.InkAt(x - 5, 50));                             // the rhombus
    EXPECT_TRUE(band.InkAt(x + 3, 64) && band.InkAt(x - 3, 64));    // the bottom arrowhead
    EXPECT_FALSE(band.InkAt(x + 3, 36) || band.InkAt(x - 3, 36));   // no top arrowhead
    EXPECT_TRUE(band.InkAt(x - 7.5, 25) && band.InkAt(x - 14, 21)); // the branch up and left
}
