// The curve table rows and the curve element rows of the repair estimate document.

#include "repair/estimate/RepairCurveRows.h"

#include <sstream>

#include "baselib/geometry/Geodesy.h"
#include "baselib/settings/DeveloperSettings.h"
#include "baselib/tagtree/VTagTree.h"
#include "baselib/time/VDateTime.h"
#include "baselib/types/VPicture.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/situation/VCurve.h"
#include "calclib/situation/VCurveList.h"
#include "grlib/elements/VCurveCard.h"
#include "repair/estimate/RepairCurveFigures.h"
#include "repair/estimate/RepairRowHeader.h"
#include "repair/estimate/VRepairRowWriter.h"

namespace
{

// The picture type of a curve card.
constexpr std::int32_t CURVE_CARD_PICTURE = 6;

// The sign of the side decides: below 0 is left, above 0 is right, and 0 gives the text for "not
// defined". WearThread in the document tables reads the same sign convention with -1 and 1, so the
// two have to change together.
std::wstring SideText(int side)
{
    if (side < 0)
        return L"левая";
    return side > 0 ? L"правая" : L"не определено";
}

// The ruling passenger and freight categories of a curve.
struct VRulingCategories
{
    VSpeedCategory passenger;
    VSpeedCategory freight;
};

// Both row writers take the categories from here, so a curve's table row and its element rows are
// figured for the same pair. The whole curve is judged, not a single circular part.
VRulingCategories RulingCategories(VDataSet& data, const VCurve& curve)
{
    return {GetMaxSpeedCategory(data, curve, EstimatePassengerCategories),
            GetMaxSpeedCategory(data, curve, EstimateFreightCategories)};
}

// Each category goes out twice, as a text for display and as its numeric value under the "_index"
// name. Both come from the same variable and so cannot disagree.
void WriteCategories(VRepairRowWriter& row, const VRulingCategories& categories)
{
    row.Text(L"max_pass_speed_type", SpeedCategoryText(categories.passenger));
    row.Text(L"max_truck_speed_type", SpeedCategoryText(categories.freight));
    row.Int(L"max_pass_speed_type_index", categories.passenger);
    row.Int(L"max_truck_speed_type_index", categories.freight);
}

// The card of the curve at the developer size as PNG bytes.
std::string RenderCurveCardPng(const std::shared_ptr<VDataSet>& dataSet, std::uint64_t position)
{
    // The card takes the shared pointer, not a reference to the ride, which is why the shared
    // pointer is passed down to here from the row writer.
    VCurveCard card(dataSet, PRM_CURVE_MARKS, true, position);
    // Drawing has to come before RenderPNG, which puts out what was drawn. The size is read from
    // the developer settings at each call.
    card.Draw(CURVE_CARD_WIDTH::Instance().GetValue(), CURVE_CARD_HEIGHT::Instance().GetValue());
    std::ostringstream png;
    card.RenderPNG(png);
    // The stream is not used again, so it is given up as an rvalue; from C++20 on, str() can then
    // hand over its buffer instead of copying the PNG.
    return std::move(png).str();
}

// An empty rendering is no error: the row then simply has no "image" field, and a reader has to
// cope with its absence.
void WriteCurveCard(VRepairRowWriter& row, const std::shared_ptr<VDataSet>& dataSet, std::uint64_t position)
{
    const std::string png = RenderCurveCardPng(dataSet, position);
    if (png.empty())
        return;
    VPicture picture;
    // The picture carries the curve's position as its index, the same number as the row's "id",
    // narrowed to 32 bits.
    picture.index = static_cast<std::int32_t>(position);
    picture.type = CURVE_CARD_PICTURE;
    // This is the moment of writing, not the ride date, so two documents of the same ride differ
    // here.
    picture.time = VDateTime::Now();
    picture.dpp = 0;
    picture.data.assign(png.begin(), png.end());
    picture.comment = L"image/png";
    row.Picture(L"image", picture);
}

// A transition's length with its mean and greatest slope; all 0 when its marks do not run forward.
struct VRamp
{
    double length = 0;
    double mean = 0;
    double greatest = 0;
};

// The transition index counts the transitions between circular parts: part i is entered over
// transition i and left over i + 1. The negated comparison also turns away a NaN mark. Marks at
// 1200 and 1260 give a length of 60 with both slopes read from the curve; marks at 1260 and 1260
// give three zeros, and the slopes are not asked for.
VRamp LevelRamp(VDataSet& data, const VCurve& curve, double from, double to, std::size_t transition)
{
    if (!(from < to))
        return {};
    return {to - from, curve.GetLevelRampSlope(data, transition), curve.GetMaxLevelRampSlope(data, transition)};
}

// The same rule as LevelRamp, applied to the plan marks and the curvature slopes. The caller must
// pass plan coordinates here and level coordinates there, since nothing in the signature tells
// them apart.
VRamp CurvatureRamp(VDataSet& data, const VCurve& curve, double from, double to, std::size_t transition)
{
    if (!(from < to))
        return {};
    return {to - from, curve.GetCurvRampSlope(data, transition), curve.GetMaxCurvRampSlope(data, transition)};
}

// The three names are passed in full because they follow no common pattern: the curvature ramps
// use "BRlen1" and "BRmax1" but "PHavg1". A ramp of zeros is written too, so the fields are
// present in each element row.
void WriteRamp(VRepairRowWriter& row, const wchar_t* lengthField, const wchar_t* meanField, const wchar_t* greatestField,
               const VRamp& ramp)
{
    row.Double(lengthField, ramp.length);
    row.Double(meanField, ramp.mean);
    row.Double(greatestField, ramp.greatest);
}

// The speed that the straight insertions on both sides of the curve admit; -1 for the first and the last curve.
std::int64_t InsertionSpeed(VDataSet& data, const VCurveList& curves, std::uint64_t position)
{
    // An end curve lacks a neighbour on one side. The test also keeps position - 1 from wrapping
    // around, as the type is unsigned. With three curves, position 1 alone gets a speed; in a list
    // of one curve the answer is -1.
    if (position == 0 || position + 1 >= curves.GetCount())
        return -1;
    const VCurve& curve = curves.GetItem(position);
    // Each pair is passed in list order, the earlier curve first: this curve with the next, then
    // the previous with this one. MinSpeed joins the two results.
    return MinSpeed(VCurve::GetInsertionSpeed(data, curve, curves.GetItem(position + 1)),
                    VCurve::GetInsertionSpeed(data, curves.GetItem(position - 1), curve))
        .GetValue();
}

// The 49 fields of circular part i, in the order of the document.
void WriteElementRow(VRepairRowWriter& row, VDataSet& data, const VCurveList& curves, std::uint64_t position,
                     std::size_t i)
{
    const VCurve& curve = curves.GetItem(position);
    const VAprinfo& aprinfo = data.GetAprinfo();
    // The curve's methods take a signed part number because -1 stands for the whole curve, as
    // WriteRepairCurveRow uses it.
    const auto part = static_cast<std::int64_t>(i);
    // Points 0 and 3 are the outer bounds of the part with its transitions, points 1 and 2 the
    // bounds of the circular stretch. The second argument picks the marks: 0 for plan, 1 for
    // level.
    const auto plan = [&](int point) { return curve.GetMarkAbsCoord(data, 0, point, part); };
    const auto level = [&](int point) { return curve.GetMarkAbsCoord(data, 1, point, part); };
    // These are the categories of the whole curve, so the rows of all its parts repeat the same
    // values.
    const VRulingCategories categories = RulingCategories(data, curve);
    const VSpeedCategory passenger = categories.passenger;
    const VSpeedCategory freight = categories.freight;

    row.Int(L"id", static_cast<std::int64_t>(position));
    row.Place(L"RBKm", L"RBM", aprinfo, plan(0));
    row.Place(L"REKm", L"REM", aprinfo, plan(3));
    row.Place(L"HBKm", L"HBM", aprinfo, level(0));
    row.Place(L"HEKm", L"HEM", aprinfo, level(3));
    row.Place(L"RCBKm", L"RCBM", aprinfo, plan(1));
    row.Place(L"RCEKm", L"RCEM", aprinfo, plan(2));
    row.Place(L"HCBKm", L"HCBM", aprinfo, level(1));
    row.Place(L"HCEKm", L"HCEM", aprinfo, level(2));
    // Lengths are differences of absolute coordinates. Plan marks at 100, 160, 400 and 450 give
    // RLen 350 and RCLen 240; the ramps below then take 60 and 50, which together make up the 350.
    row.Double(L"RLen", plan(3) - plan(0));
    row.Double(L"HLen", level(3) - level(0));
    row.Double(L"RCLen", plan(2) - plan(1));
    row.Double(L"HCLen", level(2) - level(1));
    row.Double(L"Angle", RadToDeg(curve.GetTurnAngle(data, part)));
    row.Double(L"Rmin", curve.GetMinRadius(data, part));
    row.Double(L"Ravg", curve.GetMeanRadius(data, part));
    row.Double(L"Rmax", curve.GetMaxRadius(data, part));
    row.Double(L"Rstdv", curve.GetRadiusSD(data, part));
    row.Double(L"Hmin", curve.GetMinLevel(data, part));
    row.Double(L"Havg", curve.GetMeanLevel(data, part));
    row.Double(L"Hmax", curve.GetMaxLevel(data, part));
    row.Double(L"Hstdv", curve.GetLevelSD(data, part));
    row.Double(L"Smin", curve.GetMinWidth(data, part));
    row.Double(L"Savg", curve.GetMeanWidth(data, part));
    row.Double(L"Smax", curve.GetMaxWidth(data, part));
    row.Double(L"Sstdv", curve.GetWidthSD(data, part));
    row.Double(L"Wmin", curve.GetMinWear(data, part));
    row.Double(L"Wavg", curve.GetMeanWear(data, part));
    // The greatest wear comes from the wear oversteps between the outer plan marks, while the
    // other wear figures of this row are statistics of the part.
    row.Double(L"Wmax", GetMaxWearOverstepValue(data, curve, plan(0), plan(3)));
    row.Double(L"Wstdv", curve.GetSKOWear(data, part));
    // Neighbouring parts share a transition: part 0 reads transitions 0 and 1, part 1 reads 1 and
    // 2.
    WriteRamp(row, L"BHlen1", L"BHavg1", L"BHmax1", LevelRamp(data, curve, level(0), level(1), i));
    WriteRamp(row, L"BHlen2", L"BHavg2", L"BHmax2", LevelRamp(data, curve, level(2), level(3), i + 1));
    WriteRamp(row, L"BRlen1", L"PHavg1", L"BRmax1", CurvatureRamp(data, curve, plan(0), plan(1), i));
    WriteRamp(row, L"BRlen2", L"PHavg2", L"BRmax2", CurvatureRamp(data, curve, plan(2), plan(3), i + 1));
    WriteCategories(row, categories);
    double anpCoord = 0;
    // GetMaxAnp also reports where the maximum lies through anpCoord, so this line has to stay
    // before the place is written. The freight call further down passes null because the row has
    // no field for its place.
    row.Double(L"AnpP", curve.GetMaxAnp(data, &anpCoord, passenger, part));
    row.Place(L"ACrdKm", L"ACrdM", aprinfo, anpCoord);
    row.Double(L"AnpC", curve.GetMaxAnp(data, nullptr, freight, part));
    double psiCoord = 0;
    // The same pairing as for AnpP: the call fills psiCoord, and the place after it depends on
    // that.
    row.Double(L"Psi", curve.GetMaxPsi(data, &psiCoord, passenger, part));
    row.Place(L"PsiCrdKm", L"PsiCrdM", aprinfo, psiCoord);
    row.Double(L"danp_pass", GetAnpAtMaxMarkShift(data, curve, passenger, part));
    row.Double(L"danp_gruz", GetAnpAtMaxMarkShift(data, curve, freight, part));
    // The two scores take no part number; they belong to the whole curve and repeat in each of its
    // element rows.
    row.Double(L"Ppl", curve.GetScorePlan(data));
    row.Double(L"Plev", curve.GetScoreLevel(data));
    row.Int(L"Vpz_pass", FirstAreaSpeed(curve.GetSpeedAreas(data, passenger, part)));
    row.Int(L"Vpz_gruz", FirstAreaSpeed(curve.GetSpeedAreas(data, freight, part)));
    // The index counts transitions and circular parts in turn from 0, which puts the circular
    // parts on odd numbers: part 0 gives 1, part 1 gives 3, part 2 gives 5.
    row.Double(L"Apz", curve.GetMinAnpNormMargin(passenger, static_cast<std::int64_t>(2 * i + 1)));
    row.Int(L"Vkr", FirstAreaSpeed(curve.GetSpeedAreasAnp(data, passenger, part)));
    row.Int(L"VkrC", FirstAreaSpeed(curve.GetSpeedAreasAnp(data, freight, part)));
    row.Int(L"Vpr", FirstAreaSpeed(curve.GetSpeedAreasRamp(data, passenger, 1, part)));
    row.Int(L"Viz", FirstAreaSpeed(curve.GetSpeedAreasPsi(data, passenger, part)));
    row.Int(L"Vdp", FirstAreaSpeed(GetAllowedSpeedAreas(data, curve, passenger, true, part)));
    row.Int(L"VdpC", FirstAreaSpeed(GetAllowedSpeedAreas(data, curve, freight, true, part)));
    // Depends on the curve and its neighbours, not on the part, so it is equal in all element rows
    // of the curve.
    row.Int(L"Vsp", InsertionSpeed(data, curves, position));
}

} // namespace

// Figures are asked for with part -1, the whole curve. The row is written under the counter's
// present value, and the counter moves on after the last field; if a figure raises an error, the
// counter keeps its value and the row stays partly filled.
bool WriteRepairCurveRow(VTagTree& tree, const std::wstring& section, std::shared_ptr<VDataSet> dataSet,
                         std::uint64_t position, std::uint64_t& rowCounter)
{
    VDataSet& data = *dataSet;
    const VCurve& curve = data.GetCurveList(PRM_CURVE_MARKS).GetItem(position);
    const VAprinfo& aprinfo = data.GetAprinfo();
    const auto plan = [&](int point) { return curve.GetMarkAbsCoord(data, 0, point, -1); };
    const auto level = [&](int point) { return curve.GetMarkAbsCoord(data, 1, point, -1); };
    // The number of circular parts serves twice: as ElemCnt, and as the index of the last
    // transition.
    const std::size_t n = curve.GetRadiusCount();
    const VRulingCategories categories = RulingCategories(data, curve);
    const VSpeedCategory passenger = categories.passenger;
    const VSpeedCategory freight = categories.freight;

    VRepairRowWriter row(tree, section, rowCounter);
    // The row header describes one point, the middle of the extent over both plan and level marks
    // (selector 2). An extent from 1000 to 1400 is placed at 1200.
    const double extentMiddle = (curve.GetMarkAbsCoord(data, 2, 0, -1) + curve.GetMarkAbsCoord(data, 2, 3, -1)) / 2;
    WriteRepairRowHeader(tree, row.Prefix(), aprinfo, extentMiddle);
    row.Int(L"id", static_cast<std::int64_t>(position));
    row.Text(L"Rix", SideText(curve.GetSide()));
    row.Place(L"km_beg", L"m_beg", aprinfo, plan(0));
    row.Place(L"km_end", L"m_end", aprinfo, plan(3));
    row.Double(L"Rmin", curve.GetMinRadius(data, -1));
    row.Double(L"Rmax", curve.GetMaxRadius(data, -1));
    row.Double(L"Ravg", curve.GetMeanRadius(data, -1));
    row.Place(L"NUCHK", L"NUCHM", aprinfo, level(0));
    row.Place(L"KUCHK", L"KUCHM", aprinfo, level(3));
    row.Double(L"Hmin", curve.GetMinLevel(data, -1));
    row.Double(L"Hmax", curve.GetMaxLevel(data, -1));
    row.Double(L"Havg", curve.GetMeanLevel(data, -1));
    // The plain difference of the marks, without the forward check that LevelRamp makes for the
    // element rows.
    row.Double(L"otv1_len", level(1) - level(0));
    row.Double(L"otv1_max", curve.GetMaxLevelRampSlope(data, 0));
    row.Double(L"otv1_avg", curve.GetLevelRampSlope(data, 0));
    row.Double(L"otv2_len", level(3) - level(2));
    // n circular parts have n + 1 transitions, numbered 0 to n. With two parts the entry ramp is
    // transition 0 and the exit ramp is 2; transition 1 between them does not appear in this row.
    row.Double(L"otv2_max", curve.GetMaxLevelRampSlope(data, n));
    row.Double(L"otv2_avg", curve.GetLevelRampSlope(data, n));
    row.Double(L"izn_min", curve.GetMinWear(data, -1));
    // Taken from the wear oversteps between the outer plan marks, as Wmax is in the element rows.
    row.Double(L"izn_max", GetMaxWearOverstepValue(data, curve, plan(0), plan(3)));
    row.Double(L"izn_s", curve.GetMeanWear(data, -1));
    row.Double(L"LIz6", curve.GetWearLenAbove(data, 6, -1));
    row.Double(L"LIz10", curve.GetWearLenAbove(data, 10, -1));
    row.Double(L"LIz15", curve.GetWearLenAbove(data, 15, -1));
    row.Double(L"sh_k_min", curve.GetMinWidth(data, -1));
    row.Double(L"sh_k_max", curve.GetMaxWidth(data, -1));
    row.Double(L"sh_k_s", curve.GetMeanWidth(data, -1));
    WriteCategories(row, categories);
    row.Double(L"anp_pass", curve.GetMaxAnp(data, nullptr, passenger, -1));
    row.Double(L"anp_gruz", curve.GetMaxAnp(data, nullptr, freight, -1));
    row.Double(L"anpp_avg", curve.GetMeanAnp(data, passenger, -1));
    row.Double(L"anpc_avg", curve.GetMeanAnp(data, freight, -1));
    row.Double(L"danp_pass", GetAnpAtMaxMarkShift(data, curve, passenger, -1));
    row.Double(L"danp_gruz", GetAnpAtMaxMarkShift(data, curve, freight, -1));
    row.Double(L"Psi", curve.GetMaxPsi(data, nullptr, passenger, -1));
    row.Double(L"Pint", curve.GetEstimate(data));
    row.Double(L"Panp", curve.GetScoreAnp(data));
    row.Double(L"Pdlt", curve.GetScoreCoord(data));
    row.Double(L"Ppl", curve.GetScorePlan(data));
    row.Double(L"Plev", curve.GetScoreLevel(data));
    row.Int(L"Sanp", curve.GetDegreeAnp(data));
    row.Int(L"Sdlt", curve.GetDegreeCoord(data));
    row.Int(L"Spl", curve.GetDegreePlan(data));
    row.Int(L"Slev", curve.GetDegreeLevel(data));
    row.Int(L"Vpz_pass", FirstAreaSpeed(curve.GetSpeedAreas(data, passenger, -1)));
    row.Int(L"Vpz_gruz", FirstAreaSpeed(curve.GetSpeedAreas(data, freight, -1)));
    row.Int(L"VkrPass", FirstAreaSpeed(curve.GetSpeedAreasAnp(data, passenger, -1)));
    row.Int(L"VkrCargo", FirstAreaSpeed(curve.GetSpeedAreasAnp(data, freight, -1)));
    row.Int(L"Vpr", FirstAreaSpeed(curve.GetSpeedAreasRamp(data, passenger, 1, -1)));
    row.Int(L"Viz", FirstAreaSpeed(curve.GetSpeedAreasPsi(data, passenger, -1)));
    row.Int(L"Vdp", FirstAreaSpeed(GetAllowedSpeedAreas(data, curve, passenger, true, -1)));
    row.Int(L"Vdpc", FirstAreaSpeed(GetAllowedSpeedAreas(data, curve, freight, true, -1)));
    row.Int(L"VAP", curve.GetMaxSpeedByLevel(data, -1));
    row.Int(L"VAM", curve.GetMinSpeedByLevel(data, -1));
    row.Int(L"ElemCnt", static_cast<std::int64_t>(n));
    // A constant, the same for all curves.
    row.Int(L"HasAdj", 1);
    row.Time(L"Date", data.GetRideDate());
    row.Double(L"izn_min_unload", curve.GetMinWearUnloaded(data, -1));
    row.Double(L"izn_max_unload", curve.GetMaxWearUnloaded(data, -1));
    row.Double(L"izn_s_unload", curve.GetMeanWearUnloaded(data, -1));
    row.Double(L"LIz0", curve.GetUnloadedWearLength(data, 1, -1));
    // The card comes last, so the figures are already in the tree when the drawing starts.
    WriteCurveCard(row, dataSet, position);
    ++rowCounter;
    return true;
}

// The counter runs on across calls: the caller passes the same one for curve after curve, and the
// rows of a section are numbered without gaps. The shared "id" ties them back to their curve.
bool WriteRepairCurveElementRows(VTagTree& tree, const std::wstring& section, std::shared_ptr<VDataSet> dataSet,
                                 std::uint64_t position, std::uint64_t& rowCounter)
{
    VDataSet& data = *dataSet;
    const VCurveList& curves = data.GetCurveList(PRM_CURVE_MARKS);
    const std::size_t parts = curves.GetItem(position).GetRadiusCount();
    for (std::size_t i = 0; i < parts; ++i)
    {
        // A fresh writer for each part, because a writer is bound to the row number it is made
        // with.
        VRepairRowWriter row(tree, section, rowCounter);
        WriteElementRow(row, data, curves, position, i);
        ++rowCounter;
    }
    return true;
}
