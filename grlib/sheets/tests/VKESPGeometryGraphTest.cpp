// The geometry sheet drawn for kilometres of a stored synthetic ride: the page image that the sheet queues for
// printing, read back pixel by pixel. Positions follow the page of a sheet: 300 dpi, margins 1.0 cm left,
// 0.4 cm top, 0.1 cm bottom and 1.5 cm right, strips placed by per cent of the 27.2 × 20.5 cm working field, the
// distance axis reversed (the page's start coordinate at the strips' right edge).

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/settings/DeveloperSettings.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/overstep/tests/OverstepTestSupport.h"
#include "calclib/situation/VSituation.h"
#include "calclib/situation/VSituationOverstepLookups.h"
#include "calclib/situation/tests/SituationTestSupport.h"
#include "grlib/sheets/VKESPGeometryGraph.h"
#include "grlib/sheets/VSheetSituation.h"
#include "grlib/sheets/tests/SheetTestSupport.h"

namespace
{
constexpr double UNITS_PER_CM = 300 / 2.54;
constexpr double FIELD_HEIGHT_CM = 20.5;
constexpr double TOP_CM = 0.4;
constexpr int STRIP_LEFT = 118;   // floor(1.0 cm)
constexpr int STRIP_WIDTH = 3212; // 27.195 cm

constexpr std::uint32_t BLACK = 0x000000;
constexpr std::uint32_t BLUE = 0x0000FF;
constexpr std::uint32_t RED = 0xFF0000;

// The first row and the height of a strip placed at y per cent with h per cent of the working field.
struct VStrip
{
    int top;
    int height;
    int Bottom() const { return top + height; }
    // The row of a value at zero per cent from the top, the value growing up by units per cm.
    double Row(double zeroPercent, double value, double unitsPerCm, bool reversed = false) const
    {
        const double shift = value / unitsPerCm * UNITS_PER_CM;
        return top + height * zeroPercent / 100 + (reversed ? shift : -shift);
    }
};

VStrip Strip(double y, double h)
{
    const double py = (FIELD_HEIGHT_CM * y / 100 + TOP_CM) * UNITS_PER_CM;
    const double fy = std::fmod(py, 1.0);
    return {static_cast<int>(py - fy), static_cast<int>(std::floor(FIELD_HEIGHT_CM * h / 100 * UNITS_PER_CM + fy))};
}

int Cm(double cm)
{
    return static_cast<int>(std::lround(cm * UNITS_PER_CM));
}

class VPage
{
public:
    explicit VPage(const VRawData& image) : image(image) {}

    std::uint32_t Pixel(int x, int y) const
    {
        const std::size_t at = (static_cast<std::size_t>(y) * image.width + static_cast<std::size_t>(x)) * 3;
        const auto& p = *image.pixels;
        return (std::uint32_t(p[at]) << 16) | (std::uint32_t(p[at + 1]) << 8) | p[at + 2];
    }
    // Pixels of the colour in the box, both corners inclusive.
    int Count(std::uint32_t colour, int left, int top, int right, int bottom) const
    {
        int n = 0;
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x)
                n += Pixel(x, y) == colour;
        return n;
    }
    // Rows of the box holding at least the share of pixels of the colour.
    std::vector<int> Rows(std::uint32_t colour, int left, int top, int right, int bottom, double share) const
    {
        std::vector<int> rows;
        for (int y = top; y <= bottom; ++y)
            if (Count(colour, left, y, right, y) >= share * (right - left + 1))
                rows.push_back(y);
        return rows;
    }
    // Pixels that are not white.
    int Ink(int left, int top, int right, int bottom) const
    {
        return (right - left + 1) * (bottom - top + 1) - Count(0xFFFFFF, left, top, right, bottom);
    }
    // The topmost and the bottommost row of the colour in the column range; nullopt without any.
    std::optional<std::pair<int, int>> Span(std::uint32_t colour, int left, int top, int right, int bottom) const
    {
        std::optional<std::pair<int, int>> span;
        for (int y = top; y <= bottom; ++y)
            if (Count(colour, left, y, right, y) > 0)
                span = span ? std::pair{span->first, y} : std::pair{y, y};
        return span;
    }

    const VRawData& image;
};

class GeometrySheet : public testing::Test
{
protected:
    void SetUp() override
    {
        InstallDefaultDetectOptions();
        ride.SetStep(1);
        // An 8 mm bump of the left rail at 2300 m, a 14 mm widening at 2600 m and 20 mm of cross level at 2800 m.
        ride.AddDefect({PRM_PIT_LEFT, 2300, 10, 8});
        ride.AddDefect({PRM_WIDTH, 2600, 8, 14});
        ride.AddDefect({PRM_LEVEL, 2800, 10, 20});
        path = folder.Path() / testkit::RideFileName;
        ride.Write(path);
        // The passport as the oversteps of a test place themselves on it.
        VAprinfo aprinfo;
        ride.FillAprinfo(aprinfo);
        VSituation::Install(aprinfo);
    }

    // The kilometre of the ride from kilometre scoring, with the oversteps.
    VKESPKmDataPtr Km(std::int32_t number, const std::vector<VBasicOverstepPtr>& oversteps = {})
    {
        const std::vector<std::int32_t> codes = {
            PRM_APRINFO,  PRM_ABS_COORD, PRM_SPEED,     PRM_WIDTH,      PRM_OP_MARKS,   PRM_LEVEL,      PRM_CURV,
            PRM_PIT_LEFT, PRM_PIT_RIGHT, PRM_RICH_LEFT, PRM_RICH_RIGHT, PRM_ZAZOR_LEFT, PRM_ZAZOR_RIGHT};
        for (const VKESPKmDataPtr& km : RideKilometres(path, 1000 * (number - 100) + 1200, oversteps, codes))
            if (km->km == number)
                return km;
        ADD_FAILURE() << "no km " << number;
        return nullptr;
    }

    // The pages of the kilometre as the sheet queues them for printing.
    std::vector<VRawData> Pages(const VKESPKmDataPtr& km)
    {
        VKESPGeometryGraph sheet(platform::ToWide(folder.Path() / "out"), L"", L"ride");
        sheet.SetPrint(true);
        sheet.DrawKm(km, VSituation::Instance());
        std::vector<VRawData> pages;
        for (; sheet.GetPageCount() > 0; sheet.PopPrintPage())
        {
            pages.push_back(sheet.FrontPrintPage());
            EXPECT_EQ(pages.back().width, 3508u);
            EXPECT_EQ(pages.back().height, 2480u);
        }
        origin = std::min({km->records.front()->absCoord, km->records.back()->absCoord, km->absStart});
        return pages;
    }

    VRawData FirstPage(const VKESPKmDataPtr& km)
    {
        std::vector<VRawData> pages = Pages(km);
        EXPECT_FALSE(pages.empty());
        return pages.empty() ? VRawData() : pages.front();
    }

    // The column of a coordinate on the first page of 40 m per cm.
    int Column(double x) const
    {
        return STRIP_LEFT + static_cast<int>(std::lround(STRIP_WIDTH - (x - origin) / 40 * UNITS_PER_CM));
    }

    TempFolder folder;
    testkit::VSyntheticRide ride;
    std::filesystem::path path;
    double origin = 0;
};
} // namespace

// A kilometre's strips: the overlay's frame, the measured graphs at their scales in the strips that the
// instruction puts them in.
TEST_F(GeometrySheet, StripsStandInTheirPlacesAndFollowTheInstruction)
{
    struct Case
    {
        const wchar_t* instruction;
        double pitLeftTop; // per cent of the working field
        bool levelDown;
    };
    const std::vector<Case> cases = {
        {L"ЦП-617", 5, false},
        {L"ЦДИ-436/р", 12, true},
    };
    VScopedDetectOption width(L"WIDTH_SOURCE", L"стандарт");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pitLeftTop);
        VScopedDetectOption instruction(L"INSTRUCTION", c.instruction);
        const VKESPKmDataPtr km = Km(102);
        ASSERT_TRUE(km);
        const VRawData image = FirstPage(km);
        const VPage page(image);

        // One frame line at each side from the top of the situation strip to the foot of the level strip; the
        // situation strip framed above and below.
        const VStrip situation = Strip(0, 5);
        const VStrip overlay = Strip(5, 69);
        for (int x : {STRIP_LEFT, STRIP_LEFT + STRIP_WIDTH})
        {
            SCOPED_TRACE(x);
            const auto side = page.Span(BLACK, x - 1, situation.top - 3, x, overlay.Bottom() + 40);
            ASSERT_TRUE(side);
            EXPECT_NEAR(side->first, situation.top, 1.5);
            EXPECT_NEAR(side->second + 1, overlay.Bottom(), 1.5);
            // Unbroken but where a graph crosses the page edge.
            EXPECT_GE(page.Count(BLACK, x - 1, overlay.top, x, overlay.Bottom() - 1), overlay.height - 10);
        }
        const int middle = STRIP_LEFT + STRIP_WIDTH / 2;
        for (int y : {situation.top, situation.Bottom()})
            EXPECT_GE(page.Count(BLACK, middle - 100, y - 1, middle + 100, y), 200) << y;

        // The event line at the kilometre's end: dotted (0.25 mm on, 1 mm off) from the overlay's top; clipped by
        // height alone, it ends as far below the page's top as the overlay is high, inside the level strip.
        const int end = Column(3000);
        const auto line = page.Span(BLACK, end - 1, overlay.top, end + 1, overlay.Bottom() - 2);
        ASSERT_TRUE(line);
        EXPECT_NEAR(line->first, overlay.top, 2);
        EXPECT_LE(line->second + 1, overlay.height);
        EXPECT_GE(line->second + 1, overlay.height - Cm(0.125) - 1);

        // The bump of the left rail, 8 mm at 20 mm per cm above the middle of the left pit strip: the upper pit
        // strip, or the lower one under ЦДИ-436/р.
        const VStrip pitLeft = Strip(c.pitLeftTop, 7);
        const int bump = Column(2300);
        const auto pit = page.Span(BLACK, bump - 2, pitLeft.top, bump + 2, pitLeft.Bottom() - 1);
        ASSERT_TRUE(pit);
        EXPECT_NEAR(pit->first, pitLeft.Row(50, 8, 20), 2);
        const VStrip pitRight = Strip(c.pitLeftTop == 5 ? 12 : 5, 7);
        const auto flat = page.Span(BLACK, bump - 2, pitRight.top, bump + 2, pitRight.Bottom() - 1);
        ASSERT_TRUE(flat);
        EXPECT_NEAR(flat->first, pitRight.Row(50, 0, 20), 1.5);

        // The widening: 1534 mm, 1520 at 75 % of the gauge strip.
        const VStrip gauge = Strip(19, 12);
        const int widening = Column(2600);
        const auto top = page.Span(BLACK, widening - 2, gauge.top, widening + 2, gauge.Bottom() - 1);
        ASSERT_TRUE(top);
        EXPECT_NEAR(top->first, gauge.Row(75, 14, 20), 2);

        // 20 mm of cross level at 40 mm per cm from the zero at 25 % of the level strip: up, or down under
        // ЦДИ-436/р.
        const VStrip level = Strip(57, 17);
        const double peak = level.Row(25, 20, 40, c.levelDown);
        const int at = Column(2800);
        const auto cross = page.Span(BLACK, at - 2, static_cast<int>(peak) - 10, at + 2, static_cast<int>(peak) + 10);
        ASSERT_TRUE(cross);
        EXPECT_NEAR(c.levelDown ? cross->second : cross->first, peak, 2);
    }
}

// The blue grid lines of the pit and gauge strips and their labels right of the strips, by SCALE: seven gauge
// lines at the main scale, four at the others, of which 1512 falls below the gauge strip without a label.
TEST_F(GeometrySheet, GridLinesFollowTheScale)
{
    struct Case
    {
        const wchar_t* scale;
        const wchar_t* instruction;
        double pitScale;      // mm per cm
        std::size_t lastPage; // of the track: pages 1087.8 m long at 40 m per cm, 543.9 m at 20
        std::vector<double> gauge;
        double pitLine;  // the outer pit lines at ±
        bool minusShown; // the lower pit line's label shows its sign
    };
    const std::vector<Case> cases = {
        {L"основной", L"ЦП-617", 20, 0, {1548, 1542, 1536, 1528, 1520, 1512, 1510}, 10, true},
        {L"дополнительный 1", L"ЦП-617", 10, 1, {1536, 1528, 1520, 1512}, 5, true},
        {L"дополнительный 2", L"ЦДИ-436/р", 10, 0, {1536, 1528, 1520, 1512}, 5, false},
    };
    VScopedDetectOption width(L"WIDTH_SOURCE", L"стандарт");
    const VKESPKmDataPtr km = Km(102);
    ASSERT_TRUE(km);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pitScale);
        SCOPED_TRACE(c.gauge.size());
        VScopedDetectOption scale(L"SCALE", c.scale);
        VScopedDetectOption instruction(L"INSTRUCTION", c.instruction);
        // The far end of the kilometre's last page of track lies past its data: only the grid there.
        const std::vector<VRawData> pages = Pages(km);
        ASSERT_GT(pages.size(), c.lastPage);
        const VPage page(pages[c.lastPage]);
        const int left = STRIP_LEFT + 20;
        const int right = STRIP_LEFT + 120;
        const VStrip gauge = Strip(19, 12);
        std::vector<int> expected;
        for (double value : c.gauge)
            expected.push_back(static_cast<int>(std::lround(gauge.Row(75, value - 1520, c.pitScale))));
        const std::vector<int> rows = page.Rows(BLUE, left, gauge.top - 2, right, gauge.Bottom() + 40, 0.1);
        ASSERT_EQ(rows.size(), expected.size()) << testing::PrintToString(rows) << testing::PrintToString(expected);
        for (std::size_t i = 0; i < rows.size(); ++i)
            EXPECT_NEAR(rows[i], expected[i], 1) << i;

        // Labels 0.1 cm right of the strips' right edge, centred on their lines.
        const int labels = STRIP_LEFT + STRIP_WIDTH + Cm(0.1);
        const auto label = [&](double row)
        {
            const auto ink = [&](int x)
            { return page.Ink(x, static_cast<int>(row) - 8, x, static_cast<int>(row) + 8); };
            int first = -1, last = -1;
            for (int x = labels - 2; x < labels + Cm(0.65); ++x)
                if (ink(x) > 0)
                {
                    first = first < 0 ? x : first;
                    last = x;
                }
            return first < 0 ? 0 : last - first + 1;
        };
        const double outside = gauge.Row(75, 1512 - 1520, c.pitScale);
        if (outside > gauge.Bottom())
            EXPECT_EQ(label(outside), 0);
        else
            EXPECT_GT(label(outside), 0);
        EXPECT_GT(label(gauge.Row(75, 0, c.pitScale)), 0);
        // The upper pit strip's outer lines: "-10" is wider than "10", except under ЦДИ-436/р.
        const VStrip pit = Strip(5, 7);
        const int upper = label(pit.Row(50, c.pitLine, c.pitScale));
        const int lower = label(pit.Row(50, -c.pitLine, c.pitScale));
        EXPECT_GT(upper, 0);
        if (c.minusShown)
            EXPECT_GT(lower, upper);
        else
            EXPECT_EQ(lower, upper);
    }
}

namespace
{
// An overstep of the kind (a type code with its variant in bits 24 to 31) over [from, to], placed on the ride's
// track situation so that the kilometre processor files it under its kilometre.
VBasicOverstepPtr Overstep(std::uint32_t kind, std::size_t degree, double from, double to, std::int32_t side = 0)
{
    VPoint first;
    first.Init(from, 10);
    VPoint last;
    last.Init(to, 10);
    auto overstep = boost::shared_ptr<VTestOverstep>(
        new VTestOverstep({first, last}, VSituationOverstepLookups(VSituation::Instance())));
    overstep->kind = kind;
    overstep->degree = degree;
    overstep->side = side;
    return overstep;
}

constexpr std::uint32_t VARIANT = 1u << 24;
} // namespace

// Oversteps on the strips of their type as red bars about the strip's origin line, as high as their degree; the
// passport's bridge and the pickets in the situation strip at their coordinates; the acceleration mark at the foot
// of the level strip; the event list under the graphs.
TEST_F(GeometrySheet, OverstepsAndTrackObjectsStandAtTheirCoordinates)
{
    VScopedDetectOption width(L"WIDTH_SOURCE", L"стандарт");
    VScopedDetectOption instruction(L"INSTRUCTION", L"ЦП-617");
    VScopedDetectOption degree1(L"SHOW_DEGREE1_GEOMETRY", L"Да");
    struct Bar
    {
        std::uint32_t kind;
        std::size_t degree;
        double at; // m, 8 m long
        std::int32_t side;
        double top; // the strip, per cent of the working field
        double height;
        double zero;       // the origin line, per cent of the strip
        double halfHeight; // mm; 0: no bar
    };
    const std::vector<Bar> bars = {
        {1, 1, 4300, 0, 19, 12, 75, 0.2},
        {1, 2, 4350, 0, 19, 12, 75, 0.5},
        {2, 3, 4400, 0, 19, 12, 75, 1},
        {1, 4, 4450, 0, 19, 12, 75, 2.5},
        {1, 0, 4500, 0, 19, 12, 75, 0},
        {1, 5, 4550, 0, 19, 12, 75, 0},
        {5 + 3 * VARIANT, 2, 4600, -1, 5, 7, 50, 0.5},
        {6, 2, 4650, 1, 12, 7, 50, 0.5},
        {13 + VARIANT, 2, 4700, -1, 31, 13, 90, 0.5},
        {92, 2, 4750, 1, 44, 13, 25, 0.5},
        {11 + 5 * VARIANT, 2, 4800, 0, 57, 17, 25, 0.5},
        // Variants outside the sets have no strip.
        {5 + 4 * VARIANT, 2, 4850, -1, 5, 7, 50, 0},
        {11 + 2 * VARIANT, 2, 4900, 0, 57, 17, 25, 0},
    };
    std::vector<VBasicOverstepPtr> oversteps;
    for (const Bar& bar : bars)
        oversteps.push_back(Overstep(bar.kind, bar.degree, bar.at - 4, bar.at + 4, bar.side));
    // An unbalanced-acceleration overstep gives its mark at the foot of the level strip.
    oversteps.push_back(Overstep(56, 2, 4950, 4970));
    const VKESPKmDataPtr km = Km(104, oversteps);
    ASSERT_TRUE(km);
    const VRawData image = FirstPage(km);
    const VPage page(image);

    for (const Bar& bar : bars)
    {
        SCOPED_TRACE(bar.at);
        const VStrip strip = Strip(bar.top, bar.height);
        const double zero = strip.Row(bar.zero, 0, 1);
        const int from = Column(bar.at + 4);
        const int to = Column(bar.at - 4);
        const auto span = page.Span(RED, from - 3, strip.top - 40, to + 3, strip.Bottom() + 40);
        if (bar.halfHeight == 0)
        {
            EXPECT_FALSE(span);
            continue;
        }
        ASSERT_TRUE(span);
        EXPECT_NEAR((span->first + span->second + 1) / 2.0, zero, 1.5);
        // The outline's 0.2 mm adds to the height.
        EXPECT_NEAR(span->second + 1 - span->first, 2 * bar.halfHeight / 10 * UNITS_PER_CM + 0.02 * UNITS_PER_CM, 2);
        // Filled in translucent red between the outlines.
        if (bar.halfHeight >= 1)
        {
            EXPECT_EQ(page.Pixel((from + to) / 2, static_cast<int>(zero) + 4), 0xFFBFBFu);
        }
    }

    // The bridge at 4200-4260 m: its two lines 1.5 mm above and below the line at 40 % of the situation strip.
    const VStrip situation = Strip(0, 5);
    const double axis = situation.Row(40, 0, 1);
    const int bridgeFrom = Column(4255);
    const int bridgeTo = Column(4205);
    // Its lines are 0.4 mm wide, under the bridge-area lines 0.2 mm wide; thinner lines of the passport's other
    // bands cross the bridge's rows all along the strip.
    const auto thickness = [&](int x, int row) { return page.Ink(x, row - 5, x, row + 5); };
    for (double offset : {-0.15, 0.15})
    {
        SCOPED_TRACE(offset);
        const int row = static_cast<int>(std::lround(axis + offset * UNITS_PER_CM));
        for (int x = bridgeFrom; x <= bridgeTo; x += 10)
            EXPECT_GE(thickness(x, row), 4) << x;
        for (int x = Column(4395); x <= Column(4305); x += 10)
            EXPECT_LE(thickness(x, row), 2) << x;
    }
    // Picket ticks, 0.2 cm up from the strip's bottom every 100 m.
    for (double picket : {4100.0, 4300.0, 4600.0})
    {
        SCOPED_TRACE(picket);
        const int x = Column(picket);
        const auto tick = page.Span(BLACK, x - 2, situation.Bottom() - Cm(0.3), x + 2, situation.Bottom() - 3);
        ASSERT_TRUE(tick);
        EXPECT_NEAR(tick->first, situation.Bottom() - Cm(0.2), 2);
    }

    // The acceleration mark in the level-marks band at 68-71 % of the working field, at the overstep's own point.
    const VStrip marks = Strip(68, 3);
    const int anp = Column(4950);
    EXPECT_GT(page.Count(BLACK, anp - Cm(0.2), marks.top, anp + Cm(0.2), marks.Bottom()), 0);
    EXPECT_EQ(page.Count(BLACK, Column(4880), marks.top, Column(4870), marks.Bottom()), 0);

    // The event strip lists the gauge oversteps; none of its texts stands where there is no event.
    const VStrip events = Strip(74, 26);
    EXPECT_GT(page.Ink(Column(4355), events.top, Column(4345), events.Bottom() - 1), 0);
    EXPECT_EQ(page.Ink(Column(4180), events.top, Column(4120), events.Bottom() - 1), 0);
}

// The header's instruction text: "/2650р" follows ЦП-617 on kilometres whose greatest set speed is above 140 km/h.
TEST_F(GeometrySheet, InstructionTextMarksHighSpeedKilometresUnderCp617)
{
    struct Case
    {
        const wchar_t* instruction;
        VSpeeds speeds;
        const wchar_t* text;
    };
    const std::vector<Case> cases = {
        {L"ЦП-617", VSpeeds(VSpeed(160), VSpeed(90)), L"ЦП-617/2650р"},
        {L"ЦП-617", VSpeeds(VSpeed(140), VSpeed(90)), L"ЦП-617"},
        {L"ЦП-617", VSpeeds(), L"ЦП-617"},
        {L"ЦДИ-436/р", VSpeeds(VSpeed(160), VSpeed(90)), L"ЦДИ-436/р"},
    };
    VScopedDetectOption width(L"WIDTH_SOURCE", L"стандарт");
    const VKESPKmDataPtr km = Km(101);
    ASSERT_TRUE(km);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
        VScopedDetectOption instruction(L"INSTRUCTION", c.instruction);
        km->speeds = c.speeds;
        VKESPGeometryGraph sheet(platform::ToWide(folder.Path()), L"", L"ride");
        sheet.LoadKm(km, VSheetSituation(VSituation::Instance(), *km));
        EXPECT_EQ(sheet.GetHeader().instruction, c.text);
    }
}

// The names of the sheet's documents and page images.
TEST_F(GeometrySheet, FileNamesCarryTheSheetsMark)
{
    const VKESPGeometryGraph sheet(platform::ToWide(folder.Path()), L"", L"X");
    EXPECT_EQ(sheet.GetDocumentFileName(), L"X_ГРК.pdf");
    EXPECT_EQ(sheet.GetPageFileName(2, L"12"), L"X_ГРК_12_(2).pdf");
    EXPECT_EQ(sheet.GetPageImageFileName(2, L"12"), L"X_ГРК_12_(2).png");
    EXPECT_EQ(sheet.GetTempFileName(2, L"12"), L"G_12_2.tmp");
}

// With SHOW_CORRUPT_GRAPH "Да" a failed stretch of a measured graph is drawn dashed in translucent red; with "Нет"
// it is left out, and nothing joins the good points on either side.
TEST_F(GeometrySheet, CorruptStretchesShowOnlyWhenAskedFor)
{
    struct Case
    {
        const wchar_t* show;
        bool drawn;
    };
    const std::vector<Case> cases = {{L"Да", true}, {L"Нет", false}};
    VScopedDetectOption width(L"WIDTH_SOURCE", L"стандарт");
    // A 14 mm widening at 2900 m whose frames the measuring system flagged.
    ride.AddDefect({PRM_WIDTH, 2900, 8, 14});
    ride.AddCorrupt({PRM_WIDTH, 2880, 2920});
    ride.Write(path);
    const VKESPKmDataPtr km = Km(102);
    ASSERT_TRUE(km);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.drawn);
        VScopedDetectOption show(L"SHOW_CORRUPT_GRAPH", c.show);
        const VRawData image = FirstPage(km);
        const VPage page(image);
        const VStrip gauge = Strip(19, 12);
        const int from = Column(2910);
        const int to = Column(2890);
        // Above the reference line at 1520 mm, where only the widening's graph can be.
        const int top = gauge.top;
        const int bottom = static_cast<int>(gauge.Row(75, 3, 20));
        EXPECT_EQ(page.Count(BLACK, from, top, to, bottom), 0);
        EXPECT_EQ(page.Count(0xFFBFBF, from, top, to, bottom) > 0, c.drawn);
        // The good widening at 2600 m stays black.
        EXPECT_GT(page.Count(BLACK, Column(2605), top, Column(2595), bottom), 0);
    }
}

namespace
{
// Sets DEVELOPER_MODE for the life of the guard.
class VDeveloperModeGuard
{
public:
    explicit VDeveloperModeGuard(bool on) : before(DEVELOPER_MODE::Instance().GetValue())
    {
        DEVELOPER_MODE::Mutable().SetValue(on);
    }
    ~VDeveloperModeGuard() { DEVELOPER_MODE::Mutable().SetValue(before); }
    VDeveloperModeGuard(const VDeveloperModeGuard&) = delete;
    VDeveloperModeGuard& operator=(const VDeveloperModeGuard&) = delete;

private:
    bool before;
};
} // namespace

// The developer graphs and marks exist only in developer mode: among them the magenta ticks of the left rail's
// gaps, 2 mm up from the foot of its pit strip.
TEST_F(GeometrySheet, DeveloperMarksOnlyInDeveloperMode)
{
    VScopedDetectOption width(L"WIDTH_SOURCE", L"стандарт");
    VScopedDetectOption instruction(L"INSTRUCTION", L"ЦДИ-436/р");
    const VKESPKmDataPtr km = Km(102);
    ASSERT_TRUE(km);
    std::optional<double> joint;
    for (std::uint64_t frame : ride.GetJointFrames(-1))
        if (ride.GetCoord(frame) > 2400 && ride.GetCoord(frame) < 2600)
            joint = ride.GetCoord(frame);
    ASSERT_TRUE(joint);
    constexpr std::uint32_t MAGENTA = 0xFF00FF;
    for (bool developer : {false, true})
    {
        SCOPED_TRACE(developer);
        VDeveloperModeGuard mode(developer);
        const VRawData image = FirstPage(km);
        const VPage page(image);
        // Under ЦДИ-436/р the left pit strip is the lower one.
        const VStrip pitLeft = Strip(12, 7);
        const int x = Column(*joint);
        const auto tick = page.Span(MAGENTA, x - 2, pitLeft.top, x + 2, pitLeft.Bottom() - 1);
        EXPECT_EQ(tick.has_value(), developer);
        if (tick)
        {
            EXPECT_NEAR(tick->first, pitLeft.Bottom() - Cm(0.2), 2);
        }
        if (!developer)
        {
            EXPECT_EQ(page.Count(MAGENTA, 0, 0, static_cast<int>(image.width) - 1, static_cast<int>(image.height) - 1),
                      0);
        }
    }
}

// The rail profile meter's switch marks (a frog "x" on the left rail) rise in magenta from the foot of the
// situation strip under ЦП-617; under ЦДИ-436/р they appear only in developer mode.
TEST_F(GeometrySheet, SwitchMarksOfTheRailProfileMeter)
{
    struct Case
    {
        const wchar_t* instruction;
        bool developer;
        bool shown;
    };
    const std::vector<Case> cases = {
        {L"ЦП-617", false, true},
        {L"ЦДИ-436/р", false, false},
        {L"ЦДИ-436/р", true, true},
    };
    VScopedDetectOption width(L"WIDTH_SOURCE", L"стандарт");
    ride.AddOpMark({2450, {9}});
    ride.Write(path);
    const VKESPKmDataPtr km = Km(102);
    ASSERT_TRUE(km);
    constexpr std::uint32_t MAGENTA = 0xFF00FF;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.developer << c.shown);
        VScopedDetectOption instruction(L"INSTRUCTION", c.instruction);
        VDeveloperModeGuard mode(c.developer);
        const VRawData image = FirstPage(km);
        const VPage page(image);
        const VStrip situation = Strip(0, 5);
        const int x = Column(2450);
        // The 1 mm mark and its label above it.
        const auto mark = page.Span(MAGENTA, x - 2, situation.top, x + 2, situation.Bottom() - 1);
        ASSERT_EQ(mark.has_value(), c.shown);
        if (mark)
        {
            EXPECT_NEAR(mark->second + 1, situation.Bottom(), 2);
            EXPECT_GT(page.Count(MAGENTA, x - Cm(0.2), situation.top, x + Cm(0.2), situation.Bottom() - Cm(0.1) - 2),
                      0);
        }
    }
}

// LARGE_LEFT_MARGIN moves the strips' left edge 0.5 cm to the right; their right edge, the captions and the grid
// labels beyond it stay where they are.
TEST_F(GeometrySheet, LargeLeftMarginNarrowsTheStripsFromTheLeft)
{
    struct Case
    {
        const wchar_t* margin;
        int left; // the strips' left edge, device units
    };
    const std::vector<Case> cases = {{L"Нет", STRIP_LEFT}, {L"Да", 177}};
    VScopedDetectOption width(L"WIDTH_SOURCE", L"стандарт");
    const VKESPKmDataPtr km = Km(102);
    ASSERT_TRUE(km);
    const VStrip overlay = Strip(5, 69);
    const int right = STRIP_LEFT + STRIP_WIDTH;
    std::vector<int> captions;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.left);
        VScopedDetectOption margin(L"LARGE_LEFT_MARGIN", c.margin);
        const VRawData image = FirstPage(km);
        const VPage page(image);
        const int middle = (overlay.top + overlay.Bottom()) / 2;
        for (int x : {c.left, right})
            EXPECT_GT(page.Count(BLACK, x - 1, middle - 50, x, middle + 50), 90) << x;
        // Between the summary column's frame, 0.2 cm to the left, and the strips nothing.
        EXPECT_EQ(page.Count(BLACK, c.left - Cm(0.15), middle - 50, c.left - 3, middle + 50), 0);
        // The ink of the margin right of the strips: labels and captions.
        captions.push_back(page.Ink(right + 3, overlay.top, right + Cm(1.5) - 1, overlay.Bottom()));
    }
    EXPECT_GT(captions.front(), 0);
    EXPECT_EQ(captions.front(), captions.back());
}

// The zero lines and norms follow the track situation of the thread that begins the kilometre, wherever its frames
// load and its pages are drawn: the kilometre finished on a thread of its own looks as the one drawn whole on the
// caller's thread, where the situation (a stand-in here, with a curve the process-wide one lacks) bends the plan zero
// line; the developer's deviations and weights as well.
TEST_F(GeometrySheet, TheZeroLinesReadTheSituationOnTheThreadThatBeginsTheKilometre)
{
    VDeveloperModeGuard mode(true);
    const VKESPKmDataPtr km = Km(101);
    ASSERT_TRUE(km);
    VSituation curved = VSituation::Instance();
    curved.SetPlanZeroLine({{1100, 0}, {1300, 30}, {1700, 30}, {1900, 0}});
    const auto drawn = [&](bool apart, bool standIn)
    {
        std::optional<VSituationStandIn> given;
        if (standIn)
            given.emplace(curved);
        VKESPGeometryGraph sheet(platform::ToWide(folder.Path() / "out"), L"", L"ride");
        sheet.SetPrint(true);
        sheet.BeginKm(km, VSheetSituation(VSituation::Instance(), *km));
        FinishKmApartOrHere(sheet, apart);
        EXPECT_GT(sheet.GetPageCount(), 0u);
        return sheet.GetPageCount() > 0 ? *sheet.FrontPrintPage().pixels : std::vector<std::uint8_t>{};
    };
    const std::vector<std::uint8_t> whole = drawn(false, true);
    ASSERT_NE(whole, drawn(false, false)) << "the curve of the stand-in shows on the page";
    EXPECT_EQ(drawn(true, true), whole);
}
