// The curve rows of the repair estimate document on a test-kit ride whose passport curves are marked: the right curve
// of R 800 m and 90 mm at 2000-2420 m (60 m transitions, 120/80 km/h; its thrust rail the left one) and the left
// curve of R 600 m at 6300-6720 m (100/70 km/h). Kilometres 100 to 109 from 0 m, kilometre 104 1100 m long; a frame
// every metre.

#include <gtest/gtest.h>

#include <cairo.h>
#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/numeric/NumericFunctions.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "baselib/tagtree/VTagTree.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/MarkedCurves.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/detectors/VChainCurveWearBuilder.h"
#include "calclib/options/VDetectOptions.h"
#include "calclib/options/tests/DefaultOptions.h"
#include "calclib/situation/VCurve.h"
#include "calclib/situation/VCurveList.h"
#include "repair/estimate/RepairCurveFigures.h"
#include "repair/estimate/RepairCurveRows.h"

namespace
{

const std::wstring CURVES = L"ctrfpo.curvestable";
const std::wstring ELEMENTS = L"ctrfpo.element";

// The expected value of a numeric field: its kind in the tree and the value within the tolerance.
struct VFieldCase
{
    const wchar_t* field;
    VTagKind kind;
    double value;
    double tolerance = 0;
};

void ExpectFields(const VTagTree& tree, const std::wstring& section, std::uint64_t row,
                  const std::vector<VFieldCase>& cases)
{
    for (const VFieldCase& c : cases)
    {
        const std::wstring key = MakeIndexedKey(section, row, c.field);
        SCOPED_TRACE(WStringToUtf8(key));
        ASSERT_EQ(tree.Find(key).GetKind(), c.kind);
        if (c.kind == VTagKind::Int)
            EXPECT_EQ(tree.GetInt(key, -999), static_cast<std::int64_t>(c.value));
        else
            EXPECT_NEAR(tree.GetDouble(key, -999), c.value, c.tolerance);
    }
}

std::wstring Text(const VTagTree& tree, const std::wstring& section, std::uint64_t row, const wchar_t* field)
{
    const std::wstring key = MakeIndexedKey(section, row, field);
    EXPECT_EQ(tree.Find(key).GetKind(), VTagKind::String) << WStringToUtf8(key);
    return tree.GetString(key, L"<none>");
}

double Number(const VTagTree& tree, const std::wstring& section, std::uint64_t row, const wchar_t* field)
{
    return tree.GetDouble(MakeIndexedKey(section, row, field), -999);
}

std::int64_t Integer(const VTagTree& tree, const std::wstring& section, std::uint64_t row, const wchar_t* field)
{
    return tree.GetInt(MakeIndexedKey(section, row, field), -999);
}

// The size of a PNG picture; 0 x 0 when it does not decode.
struct VPngSize
{
    int width = 0;
    int height = 0;
};

VPngSize DecodePng(const std::vector<std::uint8_t>& bytes)
{
    struct VReader
    {
        const std::vector<std::uint8_t>& bytes;
        std::size_t offset = 0;
    } reader{bytes};
    const auto read = [](void* closure, unsigned char* data, unsigned int length)
    {
        auto* self = static_cast<VReader*>(closure);
        if (self->offset + length > self->bytes.size())
            return CAIRO_STATUS_READ_ERROR;
        std::copy_n(self->bytes.data() + self->offset, length, data);
        self->offset += length;
        return CAIRO_STATUS_SUCCESS;
    };
    cairo_surface_t* surface = cairo_image_surface_create_from_png_stream(read, &reader);
    VPngSize size;
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS)
        size = {cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface)};
    cairo_surface_destroy(surface);
    return size;
}

// The share of a bump amplitude × (1 − cos)/2 over its length where it reaches the value.
double ShareAbove(double value, double amplitude)
{
    return 1 - std::acos(1 - 2 * value / amplitude) / std::numbers::pi;
}

class RepairCurveRows : public testing::Test
{
protected:
    void SetUp() override
    {
        UseDefaultOptions();
        // The test kit records the standard gauge channel only.
        ASSERT_TRUE(VDetectOptions::Instance().GetVar(L"WIDTH_SOURCE").SetValue(L"стандарт"));
        // The wear oversteps of the curves come from the detectors, as in the program.
        InstallChainCurveWearBuilder();
        ride.SetStep(1.0);
        ride.AddChannel(PRM_PPR_IZN_INT_LEFT);
        ride.AddChannel(PRM_PPR_IZN_INT_RIGHT);
    }
    void TearDown() override { VDetectOptions::Instance().SetDefaults(); }

    // Writes the ride and opens it with its a-priori data; the curve marking is the passport curves unless the
    // test gives its own curves.
    void Open(const std::vector<VCurve>& marking = {})
    {
        const auto path = folder.Path() / testkit::RideFileName;
        ride.Write(path);
        ASSERT_TRUE(data->Open(platform::ToWide(path), VFileOpenMode::Read)) << WStringToUtf8(data->GetLastError());
        ASSERT_TRUE(data->Load(PRM_ABS_COORD));
        ASSERT_TRUE(data->Load(PRM_APRINFO)) << WStringToUtf8(data->GetLastError());
        testkit::MarkPassportCurves(*data, ride, ride.GetCurves());
        if (marking.empty())
            return;
        VCurveList& list = data->GetCurveList(PRM_CURVE_MARKS);
        list.Clear();
        for (const VCurve& curve : marking)
            list.Append(curve);
    }

    // A curve of the marking: (coordinate, curvature, elevation) of each mark, the same frame for both kinds.
    struct VMark
    {
        double at;
        double plan;
        double level;
    };
    VCurve MakeCurve(const std::vector<VMark>& marks) const
    {
        VCurve curve;
        for (const VMark& mark : marks)
        {
            curve.AddPlanMark(ride.GetFrame(mark.at), mark.plan);
            curve.AddLevelMark(ride.GetFrame(mark.at), mark.level);
        }
        return curve;
    }

    VTagTree WriteCurveRows(std::uint64_t position)
    {
        VTagTree tree;
        std::uint64_t counter = 0;
        EXPECT_TRUE(WriteRepairCurveRow(tree, CURVES, data, position, counter));
        EXPECT_EQ(counter, 1u);
        return tree;
    }

    TempFolder folder;
    testkit::VSyntheticRide ride;
    std::shared_ptr<VDataSet> data = std::make_shared<VDataSet>();
};

// The arc of R 800 m over 300 m and two 60 m transitions turns by (300 + 60) / 800 rad.
const double TURN_DEGREES = 360.0 / 800 * 180 / std::numbers::pi;

TEST_F(RepairCurveRows, CurveRowOfTheFirstPassportCurve)
{
    // The thrust rail worn to 20 mm over 40 m around 2200 m, the other rail to 5 mm over 20 m around 2300 m; the
    // gauge 10 mm wide over 20 m around 2250 m.
    ride.AddDefect({PRM_PPR_IZN_INT_LEFT, 2200, 40, 20});
    ride.AddDefect({PRM_PPR_IZN_INT_RIGHT, 2300, 20, 5});
    ride.AddDefect({PRM_WIDTH, 2250, 20, 10});
    Open();
    const VTagTree tree = WriteCurveRows(0);

    // No EKASUI way code in the passport: the place is the direction and the way of the ride.
    EXPECT_EQ(Text(tree, CURVES, 0, L"Direction"), L"10101");
    EXPECT_EQ(Text(tree, CURVES, 0, L"way"), L"1");
    EXPECT_FALSE(tree.Contains(L"ctrfpo.curvestable.0.Assetnum"));
    EXPECT_EQ(Text(tree, CURVES, 0, L"Rix"), L"правая");
    EXPECT_EQ(Text(tree, CURVES, 0, L"max_pass_speed_type"), L"пасс");
    EXPECT_EQ(Text(tree, CURVES, 0, L"max_truck_speed_type"), L"груз");

    const double circle = 300;
    ExpectFields(tree, CURVES, 0,
                 {
                     {L"id", VTagKind::Int, 0},
                     {L"km_beg", VTagKind::Int, 102},
                     {L"m_beg", VTagKind::Double, 0},
                     {L"km_end", VTagKind::Int, 102},
                     {L"m_end", VTagKind::Double, 420},
                     {L"NUCHK", VTagKind::Int, 102},
                     {L"NUCHM", VTagKind::Double, 0},
                     {L"KUCHK", VTagKind::Int, 102},
                     {L"KUCHM", VTagKind::Double, 420},
                     {L"Ravg", VTagKind::Double, 800},
                     {L"Havg", VTagKind::Double, 90, 3},
                     {L"Hmax", VTagKind::Double, 90, 3},
                     {L"otv1_len", VTagKind::Double, 60},
                     {L"otv2_len", VTagKind::Double, 60},
                     // 90 mm over 60 m, flatter in the smoothed elevation.
                     {L"otv1_avg", VTagKind::Double, 1.3, 0.3},
                     {L"otv2_avg", VTagKind::Double, 1.3, 0.3},
                     // The circle is unworn but for the bump, whose mean over it is 20 · 40 / 2 / 300 mm.
                     {L"izn_min", VTagKind::Double, 0},
                     {L"izn_s", VTagKind::Double, 1},
                     {L"izn_max", VTagKind::Double, 20},
                     // Rounded wear of at least 6, 10 and 15 mm: the bump above 5.5, 9.5 and 14.5 mm.
                     {L"LIz6", VTagKind::Double, 40 * ShareAbove(5.5, 20), 2},
                     {L"LIz10", VTagKind::Double, 40 * ShareAbove(9.5, 20), 2},
                     {L"LIz15", VTagKind::Double, 40 * ShareAbove(14.5, 20), 2},
                     {L"izn_min_unload", VTagKind::Double, 0},
                     {L"izn_max_unload", VTagKind::Double, 5},
                     {L"izn_s_unload", VTagKind::Double, 0},
                     {L"LIz0", VTagKind::Double, 20 * ShareAbove(1, 5), 2},
                     {L"sh_k_min", VTagKind::Double, 1520},
                     {L"sh_k_max", VTagKind::Double, 1530},
                     {L"sh_k_s", VTagKind::Double, 1520 + 10.0 * 20 / 2 / circle, 0.02},
                     {L"max_pass_speed_type_index", VTagKind::Int, 0},
                     {L"max_truck_speed_type_index", VTagKind::Int, 1},
                     // V²·(50000 / R) / 650000 − 0.0061·h at 120 and at 80 km/h.
                     {L"anpp_avg", VTagKind::Double, 120.0 * 120 * 62.5 / 650000 - 0.0061 * 90, 0.03},
                     {L"anpc_avg", VTagKind::Double, 80.0 * 80 * 62.5 / 650000 - 0.0061 * 90, 0.03},
                     // Plan and level marks at the same frames.
                     {L"danp_pass", VTagKind::Double, 0},
                     {L"danp_gruz", VTagKind::Double, 0},
                     {L"Pdlt", VTagKind::Double, 0},
                     {L"Sdlt", VTagKind::Int, 0},
                     {L"Vpz_pass", VTagKind::Int, 120},
                     {L"Vpz_gruz", VTagKind::Int, 80},
                     {L"ElemCnt", VTagKind::Int, 1},
                     {L"HasAdj", VTagKind::Int, 1},
                 });
    EXPECT_NEAR(std::fabs(Number(tree, CURVES, 0, L"anp_pass")), 120.0 * 120 * 62.5 / 650000 - 0.0061 * 90, 0.03);
    // The radius of the smoothed curvature spreads around that of the marks.
    EXPECT_LE(Number(tree, CURVES, 0, L"Rmin"), 800);
    EXPECT_GE(Number(tree, CURVES, 0, L"Rmax"), 800);
    EXPECT_GE(Number(tree, CURVES, 0, L"otv1_max"), Number(tree, CURVES, 0, L"otv1_avg"));
    // A curve of one circular part: the last ramp is transition 1.
    EXPECT_GE(Number(tree, CURVES, 0, L"otv2_max"), Number(tree, CURVES, 0, L"otv2_avg"));
    for (const wchar_t* field : {L"Pint", L"Panp", L"Ppl", L"Plev", L"Psi"})
        EXPECT_EQ(tree.Find(MakeIndexedKey(CURVES, 0, field)).GetKind(), VTagKind::Double) << WStringToUtf8(field);
    for (const wchar_t* field : {L"Sanp", L"Spl", L"Slev"})
        EXPECT_EQ(tree.Find(MakeIndexedKey(CURVES, 0, field)).GetKind(), VTagKind::Int) << WStringToUtf8(field);

    // The permitted speed is the least of the speeds by acceleration, by ramp and by its rate of change.
    const std::int64_t vkr = Integer(tree, CURVES, 0, L"VkrPass");
    EXPECT_GT(vkr, 0);
    EXPECT_EQ(Integer(tree, CURVES, 0, L"Vdp"),
              std::min({vkr, Integer(tree, CURVES, 0, L"Vpr"), Integer(tree, CURVES, 0, L"Viz")}));
    // The speeds that the mean radius and elevation admit at ±0.3 m/s².
    const double radius = Number(tree, CURVES, 0, L"Ravg");
    const double level = Number(tree, CURVES, 0, L"Havg");
    EXPECT_EQ(Integer(tree, CURVES, 0, L"VAP"), std::lround(std::sqrt(13 * radius * (0.0061 * level + 0.3))));
    EXPECT_EQ(Integer(tree, CURVES, 0, L"VAM"), std::lround(std::sqrt(13 * radius * (0.0061 * level - 0.3))));

    const VDateTime& date = tree.GetTime(L"ctrfpo.curvestable.0.Date");
    EXPECT_EQ(tree.Find(L"ctrfpo.curvestable.0.Date").GetKind(), VTagKind::Time);
    EXPECT_EQ(date.FormatIso(VTimeKind::Seconds), L"2025-05-14 09:30:00");

    // The card at the default developer size, a PNG of the curve's position.
    ASSERT_EQ(tree.Find(L"ctrfpo.curvestable.0.image").GetKind(), VTagKind::Picture);
    const VPicture& picture = tree.GetPicture(L"ctrfpo.curvestable.0.image");
    EXPECT_EQ(picture.index, 0);
    EXPECT_EQ(picture.type, 6);
    EXPECT_EQ(picture.dpp, 0u);
    EXPECT_EQ(picture.comment, L"image/png");
    const VPngSize size = DecodePng(picture.data);
    EXPECT_EQ(size.width, 800);
    EXPECT_EQ(size.height, 600);
}

TEST_F(RepairCurveRows, CurveRowPlaceByEkasuiCodeAndSide)
{
    Open();
    // The left curve lies in the ride's only track distance; its road has an EKASUI way code.
    VAprinfo& aprinfo = data->GetAprinfo();
    aprinfo.ekasuiWayCode[aprinfo.GetRoadCode(6500)] = L"EK-WAY-17";
    const VTagTree tree = WriteCurveRows(1);
    EXPECT_EQ(Text(tree, CURVES, 0, L"Assetnum"), L"EK-WAY-17");
    EXPECT_FALSE(tree.Contains(L"ctrfpo.curvestable.0.Direction"));
    EXPECT_FALSE(tree.Contains(L"ctrfpo.curvestable.0.way"));
    EXPECT_EQ(Text(tree, CURVES, 0, L"Rix"), L"левая");
    // Kilometre 104 is 1100 m long: 6300 m is 200 m into kilometre 106.
    ExpectFields(tree, CURVES, 0,
                 {
                     {L"id", VTagKind::Int, 1},
                     {L"km_beg", VTagKind::Int, 106},
                     {L"m_beg", VTagKind::Double, 200},
                     {L"m_end", VTagKind::Double, 610},
                     {L"Ravg", VTagKind::Double, 600},
                     {L"Vpz_pass", VTagKind::Int, 100},
                     {L"Vpz_gruz", VTagKind::Int, 70},
                     // No wear recorded but the unworn rails.
                     {L"izn_max", VTagKind::Double, 0},
                 });
    EXPECT_EQ(tree.GetPicture(L"ctrfpo.curvestable.0.image").index, 1);
}

TEST_F(RepairCurveRows, CurveRowOfUnsignedMarksAndOfGaugeWithoutValidPoints)
{
    // The gauge flagged corrupt over the whole first curve.
    ride.AddCorrupt({PRM_WIDTH, 1990, 2430});
    Open({MakeCurve({{2000, 0, 0}, {2060, 0, 0}, {2360, 0, 0}, {2420, 0, 0}})});
    const VTagTree tree = WriteCurveRows(0);
    EXPECT_EQ(Text(tree, CURVES, 0, L"Rix"), L"не определено");
    ExpectFields(tree, CURVES, 0,
                 {
                     {L"sh_k_min", VTagKind::Double, 1520},
                     {L"sh_k_s", VTagKind::Double, 1520},
                 });
}

TEST_F(RepairCurveRows, ElementRowOfTheFirstPassportCurve)
{
    ride.AddDefect({PRM_PPR_IZN_INT_LEFT, 2200, 40, 20});
    ride.AddDefect({PRM_WIDTH, 2250, 20, 10});
    Open();
    VTagTree tree;
    std::uint64_t counter = 0;
    ASSERT_TRUE(WriteRepairCurveElementRows(tree, ELEMENTS, data, 0, counter));
    EXPECT_EQ(counter, 1u);
    EXPECT_EQ(Text(tree, ELEMENTS, 0, L"max_pass_speed_type"), L"пасс");
    EXPECT_EQ(Text(tree, ELEMENTS, 0, L"max_truck_speed_type"), L"груз");
    ExpectFields(tree, ELEMENTS, 0,
                 {
                     {L"id", VTagKind::Int, 0},
                     {L"RBKm", VTagKind::Int, 102},
                     {L"RBM", VTagKind::Double, 0},
                     {L"REKm", VTagKind::Int, 102},
                     {L"REM", VTagKind::Double, 420},
                     {L"HBM", VTagKind::Double, 0},
                     {L"HEM", VTagKind::Double, 420},
                     {L"RCBM", VTagKind::Double, 60},
                     {L"RCEM", VTagKind::Double, 360},
                     {L"HCBM", VTagKind::Double, 60},
                     {L"HCEKm", VTagKind::Int, 102},
                     {L"HCEM", VTagKind::Double, 360},
                     {L"RLen", VTagKind::Double, 420},
                     {L"HLen", VTagKind::Double, 420},
                     {L"RCLen", VTagKind::Double, 300},
                     {L"HCLen", VTagKind::Double, 300},
                     {L"Ravg", VTagKind::Double, 800},
                     {L"Havg", VTagKind::Double, 90, 3},
                     {L"Smin", VTagKind::Double, 1520},
                     {L"Smax", VTagKind::Double, 1530},
                     {L"Savg", VTagKind::Double, 1520 + 10.0 * 20 / 2 / 300, 0.02},
                     {L"Wmin", VTagKind::Double, 0},
                     {L"Wavg", VTagKind::Double, 1},
                     {L"Wmax", VTagKind::Double, 20},
                     // Both ramps of 60 m: 90 mm of elevation and 62.5 of curvature.
                     {L"BHlen1", VTagKind::Double, 60},
                     {L"BHavg1", VTagKind::Double, 1.3, 0.3},
                     {L"BHlen2", VTagKind::Double, 60},
                     {L"BHavg2", VTagKind::Double, 1.3, 0.3},
                     {L"BRlen1", VTagKind::Double, 60},
                     {L"PHavg1", VTagKind::Double, 62.5 / 60, 0.3},
                     {L"BRlen2", VTagKind::Double, 60},
                     {L"PHavg2", VTagKind::Double, 62.5 / 60, 0.3},
                     {L"max_pass_speed_type_index", VTagKind::Int, 0},
                     {L"max_truck_speed_type_index", VTagKind::Int, 1},
                     {L"ACrdKm", VTagKind::Int, 102},
                     {L"danp_pass", VTagKind::Double, 0},
                     {L"danp_gruz", VTagKind::Double, 0},
                     {L"Vpz_pass", VTagKind::Int, 120},
                     {L"Vpz_gruz", VTagKind::Int, 80},
                     // The first curve of the list.
                     {L"Vsp", VTagKind::Int, -1},
                 });
    EXPECT_NEAR(std::fabs(Number(tree, ELEMENTS, 0, L"Angle")), TURN_DEGREES, 0.3);
    EXPECT_NEAR(std::fabs(Number(tree, ELEMENTS, 0, L"AnpP")), 120.0 * 120 * 62.5 / 650000 - 0.0061 * 90, 0.03);
    EXPECT_NEAR(std::fabs(Number(tree, ELEMENTS, 0, L"AnpC")), 80.0 * 80 * 62.5 / 650000 - 0.0061 * 90, 0.05);
    // The greatest acceleration lies on the circle.
    EXPECT_GE(Number(tree, ELEMENTS, 0, L"ACrdM"), 55);
    EXPECT_LE(Number(tree, ELEMENTS, 0, L"ACrdM"), 365);
    EXPECT_LE(Number(tree, ELEMENTS, 0, L"Rmin"), 800);
    EXPECT_GE(Number(tree, ELEMENTS, 0, L"Rmax"), 800);
    EXPECT_GE(Number(tree, ELEMENTS, 0, L"BHmax1"), Number(tree, ELEMENTS, 0, L"BHavg1"));
    EXPECT_GE(Number(tree, ELEMENTS, 0, L"BRmax2"), Number(tree, ELEMENTS, 0, L"PHavg2"));
    const std::int64_t vkr = Integer(tree, ELEMENTS, 0, L"Vkr");
    EXPECT_GT(vkr, 0);
    EXPECT_EQ(Integer(tree, ELEMENTS, 0, L"Vdp"),
              std::min({vkr, Integer(tree, ELEMENTS, 0, L"Vpr"), Integer(tree, ELEMENTS, 0, L"Viz")}));
    EXPECT_GT(Number(tree, ELEMENTS, 0, L"Apz"), 0);
    for (const wchar_t* field : {L"Rstdv", L"Hstdv", L"Sstdv", L"Wstdv", L"Psi", L"Ppl", L"Plev", L"PsiCrdM"})
        EXPECT_EQ(tree.Find(MakeIndexedKey(ELEMENTS, 0, field)).GetKind(), VTagKind::Double) << WStringToUtf8(field);
    for (const wchar_t* field : {L"VkrC", L"VdpC", L"PsiCrdKm"})
        EXPECT_EQ(tree.Find(MakeIndexedKey(ELEMENTS, 0, field)).GetKind(), VTagKind::Int) << WStringToUtf8(field);
}

TEST_F(RepairCurveRows, ElementRowsOfACurveOfThreeCircularPartsContinueTheNumbering)
{
    // Over the passport's first curve: circles of R 800, 1000 and 800 m. The transition from the first to the second
    // circle ends at the weaker mark (2170 m), where the second circle begins, so that circle has no transition of
    // its own before it, and none after it either.
    const VCurve compound = MakeCurve({{2000, 0, 0},
                                       {2060, 62.5, 90},
                                       {2160, 62.5, 90},
                                       {2170, 50, 90},
                                       {2270, 50, 90},
                                       {2280, 62.5, 90},
                                       {2360, 62.5, 90},
                                       {2420, 0, 0}});
    // A short left curve after a 20 m straight insertion, and the passport's second curve far away.
    const VCurve near = MakeCurve({{2440, 0, 0}, {2480, -50, -60}, {2560, -50, -60}, {2600, 0, 0}});
    const double sharp = -50000.0 / 600;
    Open({compound, near, MakeCurve({{6300, 0, 0}, {6360, sharp, -90}, {6660, sharp, -90}, {6720, 0, 0}})});
    VTagTree tree;
    std::uint64_t counter = 0;
    for (std::uint64_t position = 0; position < 3; ++position)
        ASSERT_TRUE(WriteRepairCurveElementRows(tree, ELEMENTS, data, position, counter));
    EXPECT_EQ(counter, 5u);

    struct VPartCase
    {
        std::int64_t id;
        double rbm, rcbm, rcem, rem;
        double radius;
        double brlen1, brlen2;
    };
    const VPartCase parts[] = {
        {0, 0, 60, 160, 170, 800, 60, 10},
        {0, 170, 170, 270, 270, 1000, 0, 0},
        {0, 270, 280, 360, 420, 800, 10, 60},
        {1, 440, 480, 560, 600, 1000, 40, 40},
    };
    for (std::uint64_t row = 0; row < 4; ++row)
    {
        const VPartCase& p = parts[row];
        ExpectFields(tree, ELEMENTS, row,
                     {
                         {L"id", VTagKind::Int, static_cast<double>(p.id)},
                         {L"RBM", VTagKind::Double, p.rbm},
                         {L"RCBM", VTagKind::Double, p.rcbm},
                         {L"RCEM", VTagKind::Double, p.rcem},
                         {L"REM", VTagKind::Double, p.rem},
                         {L"Ravg", VTagKind::Double, p.radius},
                         {L"BRlen1", VTagKind::Double, p.brlen1},
                         {L"BRlen2", VTagKind::Double, p.brlen2},
                         // The level marks lie on the frames of the plan marks.
                         {L"HBM", VTagKind::Double, p.rbm},
                         {L"BHlen1", VTagKind::Double, p.brlen1},
                         {L"BHlen2", VTagKind::Double, p.brlen2},
                     });
    }
    // The circle without transitions writes them as nothing.
    ExpectFields(tree, ELEMENTS, 1,
                 {
                     {L"PHavg1", VTagKind::Double, 0},
                     {L"BRmax1", VTagKind::Double, 0},
                     {L"BHavg1", VTagKind::Double, 0},
                     {L"BHmax1", VTagKind::Double, 0},
                     {L"PHavg2", VTagKind::Double, 0},
                     {L"BRmax2", VTagKind::Double, 0},
                     {L"BHavg2", VTagKind::Double, 0},
                     {L"BHmax2", VTagKind::Double, 0},
                 });
    ExpectFields(tree, ELEMENTS, 4, {{L"id", VTagKind::Int, 2}, {L"RBKm", VTagKind::Int, 106}});

    // The first and the last curve of the list have no insertion speed, however near their neighbour; the middle
    // one has the lower of the speeds of its two insertions, the far one giving none.
    const VCurveList& curves = data->GetCurveList(PRM_CURVE_MARKS);
    const std::int32_t insertion = VCurve::GetInsertionSpeed(*data, curves.GetItem(0), curves.GetItem(1));
    ASSERT_NE(insertion, -1);
    EXPECT_EQ(VCurve::GetInsertionSpeed(*data, curves.GetItem(1), curves.GetItem(2)), -1);
    for (std::uint64_t row = 0; row < 3; ++row)
        EXPECT_EQ(Integer(tree, ELEMENTS, row, L"Vsp"), -1) << row;
    EXPECT_EQ(Integer(tree, ELEMENTS, 3, L"Vsp"), insertion);
    EXPECT_EQ(Integer(tree, ELEMENTS, 4, L"Vsp"), -1);
}

TEST_F(RepairCurveRows, CurveWithoutACircularPartWritesNoElementRow)
{
    Open({MakeCurve({{2000, 0, 0}, {2420, 0, 0}})});
    VTagTree tree;
    std::uint64_t counter = 7;
    EXPECT_TRUE(WriteRepairCurveElementRows(tree, ELEMENTS, data, 0, counter));
    EXPECT_EQ(counter, 7u);
    EXPECT_EQ(tree.GetSize(), 0u);
}

TEST_F(RepairCurveRows, AccelerationChangeIsThatOfThePointOfTheGreatestMarkShift)
{
    // The level ramps 20 m behind the plan's.
    ride.ClearPassport();
    ride.SetKilometres(100, {1000, 1000, 1000, 1000, 1000});
    ride.AddSpeed({0, ride.GetLength(), 120, 80});
    ride.AddCurve({2000, 60, 300, 60, 800, 90, 1, 0, 0, 20});
    // Level marks 20 m behind at the end of the circle only, and 20 m behind at every mark (the first of equal shifts
    // counts: the start).
    struct VCase
    {
        std::vector<double> levelAt;
        std::size_t point;
    };
    for (const VCase& c : {VCase{{2000, 2060, 2380, 2420}, 2}, VCase{{2020, 2080, 2380, 2440}, 0}})
    {
        SCOPED_TRACE(c.point);
        VCurve curve;
        const double plan[] = {0, 62.5, 62.5, 0};
        const double planAt[] = {2000, 2060, 2360, 2420};
        for (std::size_t k = 0; k < 4; ++k)
        {
            curve.AddPlanMark(ride.GetFrame(planAt[k]), plan[k]);
            curve.AddLevelMark(ride.GetFrame(c.levelAt[k]), plan[k] == 0 ? 0 : 90);
        }
        Open({curve});
        const VCurve& marked = data->GetCurveList(PRM_CURVE_MARKS).GetItem(0);
        VTagTree tree;
        std::uint64_t counter = 0;
        ASSERT_TRUE(WriteRepairCurveElementRows(tree, ELEMENTS, data, 0, counter));
        for (const VSpeedCategory category : {PassengerCategory, FreightCategory})
        {
            const double change = RoundToDigits(marked.GetMarkAnpDelta(*data, category, c.point), 2);
            // Past the end of the circle the level ramp has begun and the curvature ramp not yet: a change there.
            if (c.point == 2 && category == PassengerCategory)
            {
                EXPECT_NE(change, 0);
            }
            EXPECT_EQ(Number(tree, ELEMENTS, 0, category == PassengerCategory ? L"danp_pass" : L"danp_gruz"), change);
            EXPECT_EQ(GetAnpAtMaxMarkShift(*data, marked, category, -1), change);
        }
        // The level marks give the place of the curve by the level.
        ExpectFields(tree, ELEMENTS, 0,
                     {{L"HBM", VTagKind::Double, c.levelAt[0] - 2000}, {L"HCEM", VTagKind::Double, c.levelAt[2] - 2000}});
        data = std::make_shared<VDataSet>();
    }
}

TEST(RepairCurveFigures, MinSpeedPrefersAGivenSpeedAndTheFirstOnATie)
{
    struct VCase
    {
        std::int32_t a, b, result;
    };
    for (const VCase& c : {VCase{80, -1, 80}, VCase{-1, 60, 60}, VCase{-1, -1, -1}, VCase{80, 60, 60},
                           VCase{60, 80, 60}, VCase{70, 70, 70}})
        EXPECT_EQ(MinSpeed(c.a, c.b).GetValue(), c.result) << c.a << " " << c.b;
}

TEST(RepairCurveFigures, FirstAreaOfNoAreasIsOutOfRange)
{
    EXPECT_THROW(FirstAreaSpeed({}), std::out_of_range);
    EXPECT_EQ(FirstAreaSpeed({{60, 0, 10}, {80, 10, 20}}), 60);
}

} // namespace
