/*
 * Stores one curve of a ride with the rows that depend on it. WriteCurveRecord enters the curve
 * row first, because its id links the marks, speed areas, radius elements, picket rows and wear
 * tables that follow; an element row likewise passes its id to its own train and area rows. The
 * helpers share the context's single row under construction, so a row must be inserted before the
 * next table is assigned. The kind number of the context decides which columns and tables a curve
 * gets. A false result is passed straight up and ends the curve there.
 */
#include "calclib/dbwriter/CurveRecordWriter.h"

#include "baselib/geometry/Geodesy.h"
#include "baselib/log/WriteLog.h"
#include "baselib/numeric/NumericFunctions.h"
#include "baselib/strlib/VException.h"
#include "baselib/types/VSpeeds.h"
#include "baselib/types/VWayCoord.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dbwriter/CurvePictureRenderer.h"
#include "calclib/dbwriter/OverstepsWriter.h"
#include "calclib/dbwriter/VCurveDbWriter.h"
#include "calclib/joints/VPictureList.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/profile/NearestPoint.h"
#include "calclib/situation/VCurve.h"
#include "calclib/situation/VCurvePicketWear.h"
#include "calclib/situation/VCurveTables.h"
#include "dblib/dblib/VIBBlobData.h"

#include <cfloat>
#include <cmath>

namespace
{
// Added to the acceleration and psi norms both where a threshold is stored and where a limit flag
// is worked out, so the two agree. A norm of 0.7 becomes 0.705: a value of 0.704 is still within
// it and 0.706 is an excess.
constexpr double kNormMargin = 0.005;
// The kind of the PPR graph pictures of the rail cross-section.
constexpr std::int32_t PPR_GRAPH_PICTURE_TYPE = 7;

// The row of the context being filled; statistics without a value (NaN) are stored as NULL.
struct VRowFill
{
    // Borrowed from the context. The reference stays good when the row is assigned to another
    // table, which InsertCurveRows uses by keeping one VRowFill for its whole loop.
    VDbRowWriter& row;

    void D(const std::string& column, double value) const { row.AddDoubleOrNull(column, value, 6); }
    void I(const std::string& column, std::int64_t value) const { row.AddInt(column, value); }
    void Flag(const std::string& column, bool value) const { row.AddInt(column, value ? 1 : 0); }
};

// A level mark holds a frame index and no distance, so its coordinate is looked up in the absolute
// coordinates of the ride, which must be loaded.
double LevelMarkCoord(VDataSet& ride, const VCurve& curve, std::size_t index)
{
    return ride.GetAbsCoord().GetItem(curve.GetLevelMark(index).index);
}

// Statistics of the greatest unbalanced acceleration and psi with the coordinate of the maximum (0 when none).
struct VMaximum
{
    double value = 0;
    double coord = 0;
};

// Returns the maximum and its place together, the place coming back through the pointer argument.
// Element -1 asks for the whole curve, 0 and up for one circular part. Where a place is not
// stored, the callers use GetMaxAnp directly with a null pointer.
VMaximum MaxAnp(VDataSet& ride, const VCurve& curve, VSpeedCategory category, std::int64_t element)
{
    VMaximum result;
    result.value = curve.GetMaxAnp(ride, &result.coord, category, element);
    return result;
}

VMaximum MaxPsi(VDataSet& ride, const VCurve& curve, VSpeedCategory category, std::int64_t element)
{
    VMaximum result;
    result.value = curve.GetMaxPsi(ride, &result.coord, category, element);
    return result;
}

// The element index of the norms for a curve statistic: the circular part r is the segment from plan mark
// 2r + 1; -1 stays the whole curve.
std::int64_t NormSegment(std::int64_t element)
{
    // Part 0 gives segment 1, part 1 gives 3 and part 2 gives 5. The norm functions take these
    // segment numbers, while the measured statistics take the part number itself, so the two must
    // not be mixed up.
    return element < 0 ? -1 : 2 * element + 1;
}

// Link and parent columns of the curve row; false leaves the curve out (no plan element holds it) or reports
// a failed query through the context.
bool AddCurveLinks(VCurveDbWriter& context, const VCurve& curve, std::int64_t numberInRepair, bool& linked)
{
    VDbRowWriter& row = context.GetRow();
    const std::int32_t kind = context.GetKind();
    const std::string parent = std::to_string(context.GetParentId());
    linked = true;
    // Kind 4 hangs directly on its parent row and needs no query. The other kinds hang on a plan
    // element, which has to be looked up.
    if (kind == 4)
        row.AddInt(context.GetTableName(CURVE_ROLE_PARENT) + "_id", context.GetParentId());
    else
    {
        std::optional<std::int64_t> element;
        // The element is found by the middle coordinate of the curve. Two outcomes are kept apart:
        // a failed query returns false, while a query that finds nothing returns true with linked
        // cleared, so that one curve without an element does not stop the others.
        if (!context.FindPlanElementHolding(3, curve.GetMiddleCoord(context.GetRide()), element))
            return false;
        if (!element)
        {
            linked = false;
            return true;
        }
        row.AddInt(context.GetTableName(CURVE_ROLE_PLAN_ELEMENTS) + "_id", *element);
    }
    if (kind == 3)
    {
        // The section is picked by the database during the insert, from the repair project and the
        // parent, which is used here as the trail id. As a scalar subquery it gives NULL when no
        // section matches, and the statement fails when more than one does.
        row.AddExpression("repair_sections_id",
                          "select id from repair_sections where repair_estim_id = (select id from repair_estim where "
                          "repair_project_id = " +
                              std::to_string(context.GetRepairProjectId()) + ") and msr_trail_id = " + parent);
        row.AddInt("number_in_repair", numberInRepair);
    }
    return true;
}

// Adds the statistics of the whole curve, for which the element argument is -1 throughout. It only
// adds columns: the table and the link columns must already be in the row, and the picture and the
// insert follow in the caller. The index is counted from 0 and stored from 1.
void AddCurveColumns(VCurveDbWriter& context, const VCurve& curve, std::uint64_t index)
{
    VDataSet& ride = context.GetRide();
    const std::int32_t kind = context.GetKind();
    const VRowFill f{context.GetRow()};
    f.row.AddProgramVersionAndDate("prog_version");
    f.I("enu_side_id", curve.GetSide());
    f.I("enu_waycat_id", curve.GetWayCategory(ride));
    f.D("radius_avg_circ", curve.GetMeanRadius(ride, -1));
    f.D("radius_max_circ", curve.GetMaxRadius(ride, -1));
    f.D("radius_min_circ", curve.GetMinRadius(ride, -1));
    // The transitions are numbered from 0, one before each circular part and one after the last,
    // so the closing one has the number of radii. A curve with two radii has transitions 0, 1 and
    // 2, and the _2 ramps read transition 2.
    const std::size_t radii = curve.GetRadiusCount();
    // Kind 2 has a column set of its own and returns at the end of it, so the columns further down
    // belong to the other kinds.
    if (kind == 2)
    {
        f.I("num_pasp", static_cast<std::int64_t>(index) + 1);
        f.D("angle_model", RadToDeg(curve.GetTurnAngle(ride, -1)));
        f.I("enu_model_status_id", curve.GetModelStatus());
        if (!curve.GetComment().empty())
            f.row.AddWideString("description", curve.GetComment());
        f.D("level_pasp_avg_circ", curve.GetMeanLevel(ride, -1));
        f.D("level_pasp_max_circ", curve.GetMaxLevel(ride, -1));
        f.D("level_pasp_min_circ", curve.GetMinLevel(ride, -1));
        f.D("level_fact_avg_circ", curve.GetMeanMeasuredLevel(ride, -1));
        f.D("anp_pass", curve.GetMeanAnp(ride, PassengerCategory, -1));
        f.D("anp_truck", curve.GetMeanAnp(ride, FreightCategory, -1));
        f.D("anp_avg", curve.GetMeanAnp(ride, AverageWeightCategory, -1));
        f.D("psi_pass", curve.GetMaxPsi(ride, nullptr, PassengerCategory, -1));
        f.D("psi_truck", curve.GetMaxPsi(ride, nullptr, FreightCategory, -1));
        f.D("plan_delta_avg", curve.GetMeanPlanOffset(ride, -1));
        f.D("plan_delta_max", curve.GetMaxPlanOffset(ride, -1));
        f.D("level_delta_avg", curve.GetMeanLevelDeviation(ride, -1));
        f.D("level_delta_max", curve.GetMaxLevelDeviation(ride, -1));
        f.D("olevel_max_1", curve.GetMaxLevelRampSlope(ride, 0));
        f.D("olevel_max_2", curve.GetMaxLevelRampSlope(ride, radii));
        f.D("olevel_avg_1", curve.GetLevelRampSlope(ride, 0));
        f.D("olevel_avg_2", curve.GetLevelRampSlope(ride, radii));
        return;
    }
    f.I("number_in_trail", static_cast<std::int64_t>(index) + 1);
    f.D("angle", RadToDeg(curve.GetTurnAngle(ride, -1)));
    // Kind 3 stores the mean of the measured level rounded to a whole number, for example 74.6 as
    // 75; the other kinds that get here store the unrounded GetMeanLevel.
    f.D("lvl_avg_circ", kind == 3 ? std::round(curve.GetMeanMeasuredLevel(ride, -1)) : curve.GetMeanLevel(ride, -1));
    f.D("lvl_max_circ", curve.GetMaxLevel(ride, -1));
    f.D("lvl_min_circ", curve.GetMinLevel(ride, -1));
    f.D("width_avg_circ", curve.GetMeanWidth(ride, -1));
    f.D("width_max_circ", curve.GetMaxWidth(ride, -1));
    f.D("width_min_circ", curve.GetMinWidth(ride, -1));
    f.D("incr_width_plus_max", curve.GetMaxWidthDiffFront(ride, -1));
    f.D("incr_width_plus_avg", curve.GetMeanWidthDiffFront(ride, -1));
    f.D("incr_width_minus_max", curve.GetMaxWidthDiffBack(ride, -1));
    f.D("incr_width_minus_avg", curve.GetMeanWidthDiffBack(ride, -1));
    if (kind == 0)
    {
        f.D("wear_unload_avg", curve.GetMeanWearUnloaded(ride, -1));
        f.D("wear_unload_max", curve.GetMaxWearUnloaded(ride, -1));
        f.D("wear_unload_bug_percent", curve.GetWearUnloadedBugPercent(ride, -1));
        f.D("ext_wear_max", curve.GetExtWearMax(ride, -1));
    }
    f.D("wear_len_over6", curve.GetWearLenAbove(ride, 6, -1));
    f.D("wear_len_over10", curve.GetWearLenAbove(ride, 10, -1));
    f.D("wear_len_over15", curve.GetWearLenAbove(ride, 15, -1));
    f.D("wear_bug_percent", curve.GetWearBugPercent(ride, -1));
    f.D("width_bug_percent", curve.GetWidthBugPercent(ride, -1));
    f.D("wear_avg", curve.GetMeanWear(ride, -1));
    // Kept in a variable because the degree below is derived from the same maximum.
    const double wearMax = curve.GetMaxWearOnElement(ride, -1);
    f.D("wear_max", wearMax);
    if (kind == 0 || kind == 4)
        f.I("degr_wear_max", GetWearDegree(wearMax));
    if (kind == 1)
    {
        f.D("tangent_1", curve.GetTangentLength1(ride));
        f.D("tangent_2", curve.GetTangentLength2(ride));
    }
    const VMaximum anpPass = MaxAnp(ride, curve, PassengerCategory, -1);
    f.D("anp_pass_max_abs", anpPass.coord);
    f.D("anp_pass_max", anpPass.value);
    f.D("anp_truck_max", curve.GetMaxAnp(ride, nullptr, FreightCategory, -1));
    // The mean accelerations are stored only when IsTrackElement accepts the curve. Otherwise
    // their columns are left out of the row, while the maxima are written in either case.
    const bool validMean = curve.IsTrackElement(ride, -1);
    if (validMean)
    {
        f.D("anp_pass_avg", curve.GetMeanAnp(ride, PassengerCategory, -1));
        f.D("anp_truck_avg", curve.GetMeanAnp(ride, FreightCategory, -1));
    }
    const VMaximum psiPass = MaxPsi(ride, curve, PassengerCategory, -1);
    f.D("psi_pass_max_abs", psiPass.coord);
    f.D("psi_pass_max", psiPass.value);
    f.D("psi_truck_max", curve.GetMaxPsi(ride, nullptr, FreightCategory, -1));
    f.D("anp_truck_max_v60", curve.GetMaxAnp(ride, nullptr, AverageWeightCategory, -1));
    if (validMean)
        f.D("anp_truck_avg_v60", curve.GetMeanAnp(ride, AverageWeightCategory, -1));
    f.D("spd_anp_plus_03", curve.GetMaxSpeedByLevel(ride, -1));
    f.D("spd_anp_minus_03", curve.GetMinSpeedByLevel(ride, -1));
    if (kind == 0)
    {
        // The thresholds of the maximum and of the mean come from two different norms,
        // GetMinAnpNormMargin and GetMinAnpNorm. Psi has one norm per category that does not
        // depend on the curve.
        f.D("anp_pass_max_porog", curve.GetMinAnpNormMargin(PassengerCategory, -1) + kNormMargin);
        f.D("anp_truck_max_porog", curve.GetMinAnpNormMargin(FreightCategory, -1) + kNormMargin);
        f.D("anp_pass_avg_porog", curve.GetMinAnpNorm(PassengerCategory, -1) + kNormMargin);
        f.D("anp_truck_avg_porog", curve.GetMinAnpNorm(FreightCategory, -1) + kNormMargin);
        f.D("psi_pass_max_porog", VCurve::GetPsiNormForCategory(PassengerCategory) + kNormMargin);
        f.D("psi_truck_max_porog", VCurve::GetPsiNormForCategory(FreightCategory) + kNormMargin);
    }
    f.D("p_crv", curve.GetScorePlan(ride));
    f.D("p_lvl", curve.GetScoreLevel(ride));
    f.D("p_coord", curve.GetScoreCoord(ride));
    f.D("p_anp", curve.GetScoreAnp(ride));
    f.D("p_int", curve.GetEstimate(ride));
    f.I("degr_crv", curve.GetDegreePlan(ride));
    f.I("degr_lvl", curve.GetDegreeLevel(ride));
    f.I("degr_coord", curve.GetDegreeCoord(ride));
    f.I("degr_anp", curve.GetDegreeAnp(ride));
}

// The unbalanced-acceleration rows of the special train categories that have speed areas on the element.
bool WriteTrainRows(VCurveDbWriter& context, const VCurve& curve, int role, const std::string& parentColumn,
                    std::int64_t parentId, std::int64_t element)
{
    VDataSet& ride = context.GetRide();
    const std::int32_t kind = context.GetKind();
    // One row per special category that has a speed area on the element; a category without one
    // gives no row. The same function serves the curve, with element -1, and its circular parts,
    // the role and the parent column naming the table and the link.
    for (const VSpeedCategory category : SpecialSpeedCategories)
    {
        if (!curve.HasSpeedArea(ride, category, element))
            continue;
        VDbRowWriter& row = context.GetRow();
        const VRowFill f{row};
        row.Assign(context.GetTableName(role));
        f.I(parentColumn, parentId);
        f.I("enu_type_train_id", CategoryFromCode(category));
        // Kind 2 stores one mean and one psi without places or thresholds. The others store maxima
        // with their coordinates, the mean where it is valid, and the norms they are judged
        // against.
        if (kind == 2)
        {
            f.D("anp", curve.GetMeanAnp(ride, category, element));
            f.D("psi", curve.GetMaxPsi(ride, nullptr, category, element));
        }
        else
        {
            const VMaximum anp = MaxAnp(ride, curve, category, element);
            f.D("anp_max", anp.value);
            f.D("anp_max_abs", anp.coord);
            if (curve.IsTrackElement(ride, element))
                f.D("anp_avg", curve.GetMeanAnp(ride, category, element));
            const VMaximum psi = MaxPsi(ride, curve, category, element);
            f.D("psi_max", psi.value);
            f.D("psi_max_abs", psi.coord);
            // The norms want the segment number, so the part number is converted here, while -1
            // passes through unchanged.
            f.D("anp_max_porog", curve.GetMinAnpNormMargin(category, NormSegment(element)) + kNormMargin);
            f.D("anp_avg_porog", curve.GetMinAnpNorm(category, NormSegment(element)) + kNormMargin);
            f.D("psi_max_porog", VCurve::GetPsiNormForCategory(category) + kNormMargin);
        }
        row.AddProgramVersionAndDate("prog_version");
        if (!context.InsertRow())
            return false;
    }
    return true;
}

// Enters one row per plan mark, numbered from 0, and pairs it with the level mark of the same
// number. The numbers agree with the num_mark columns of the element rows, which are mark indexes
// too, so changing the order or the base here would break that link.
bool WriteMarkRows(VCurveDbWriter& context, const VCurve& curve, const std::string& curveColumn, std::int64_t curveId)
{
    VDataSet& ride = context.GetRide();
    const VCurveMarks& plan = curve.GetPlanMarks();
    const std::size_t levels = curve.GetLevelMarks().size();
    for (std::size_t i = 0; i < plan.size(); ++i)
    {
        VDbRowWriter& row = context.GetRow();
        const VRowFill f{row};
        row.Assign(context.GetTableName(CURVE_ROLE_MARKS));
        f.I(curveColumn, curveId);
        f.D("crv_abs", curve.GetMarkCoord(ride, i));
        f.D("crv_value", plan[i].value);
        // There may be fewer level marks than plan marks; the rows beyond the last level mark
        // leave the level columns out.
        if (i < levels)
        {
            f.D("lvl_abs", LevelMarkCoord(ride, curve, i));
            f.D("lvl_value", curve.GetLevelMark(i).value);
        }
        // Kind 2 keeps the same number under another column name.
        f.I(context.GetKind() == 2 ? "num_model_mark" : "num_mark", static_cast<std::int64_t>(i));
        // The position is taken at the frame of the plan mark, and each of its three parts is
        // stored only if it is present there, so a row may have a latitude and longitude without
        // an altitude.
        const VGpsRecord gps = ride.GetGpsFlags(plan[i].index);
        if (gps.hasLatitude)
            f.D("latitude", gps.latitude);
        if (gps.hasLongitude)
            f.D("longitude", gps.longitude);
        if (gps.hasAltitude)
            f.D("altitude", gps.altitude);
        row.AddProgramVersionAndDate("prog_version");
        if (!context.InsertRow())
            return false;
    }
    return true;
}

// The four ramp figures of a transition, or zeros when the element has no such transition.
void AddRamp(const VRowFill& f, VDataSet& ride, const VCurve& curve, bool present, std::size_t transition,
             const std::string& suffix)
{
    // An absent transition is stored as 0, not as NULL, and the ramp functions are not called for
    // it.
    f.D("o_crv_max" + suffix, present ? curve.GetMaxCurvRampSlope(ride, transition) : 0);
    f.D("o_crv_avg" + suffix, present ? curve.GetCurvRampSlope(ride, transition) : 0);
    f.D("o_lvl_max" + suffix, present ? curve.GetMaxLevelRampSlope(ride, transition) : 0);
    f.D("o_lvl_avg" + suffix, present ? curve.GetLevelRampSlope(ride, transition) : 0);
}

// A passport area of the radius whose speed one of the computed criteria lowers.
bool HasLoweredArea(VDataSet& ride, const VCurve& curve, std::int64_t r)
{
    // Tells whether the speed by acceleration, ramp or psi is below the passport speed anywhere on
    // the part, for the passenger category only. One lowered area is enough.
    const VCurveSpeedAreas passport = curve.GetSpeedAreas(ride, PassengerCategory, r);
    const VCurveSpeedAreas lists[] = {curve.GetSpeedAreasAnp(ride, PassengerCategory, r),
                                      curve.GetSpeedAreasRamp(ride, PassengerCategory, 1, r),
                                      curve.GetSpeedAreasPsi(ride, PassengerCategory, r)};
    // Areas are compared by position: area i of a criterion belongs to area i of the passport. A
    // criterion with a shorter list is skipped for the rest, and an unset speed is no limit. With
    // passport speeds 100 and 120 and ramp speeds 100 and 80, the second area gives true.
    for (std::size_t i = 0; i < passport.size(); ++i)
        for (const VCurveSpeedAreas& list : lists)
            if (i < list.size() && VSpeed(list[i].speed).IsSet() && SpeedLess(list[i].speed, passport[i].speed))
                return true;
    return false;
}

// Adds the columns of circular part r, counted from 0, to a row that already has its table and
// curve id. The part number goes to the measured statistics, the segment number to the norms, and
// r and r + 1 to the transitions before and after the part. The repair range is used by kind 3
// only.
void AddElementColumns(VCurveDbWriter& context, const VCurve& curve, std::size_t r, const VRange& repairRange)
{
    VDataSet& ride = context.GetRide();
    const std::int32_t kind = context.GetKind();
    const VRowFill f{context.GetRow()};
    const auto e = static_cast<std::int64_t>(r);
    const std::size_t radii = curve.GetRadiusCount();
    f.row.AddProgramVersionAndDate("prog_version");
    f.D("radius_max_circ", curve.GetMaxRadius(ride, e));
    f.D("radius_min_circ", curve.GetMinRadius(ride, e));
    f.D("radius_avg_circ", curve.GetMeanRadius(ride, e));
    if (kind == 2)
    {
        // Each part reports the transition before it, and only the last part also reports the one
        // after it; the others store 0 there. With three radii, part 0 has ramp 0, part 1 has ramp
        // 1, and part 2 has ramps 2 and 3, so no transition is reported twice.
        const bool last = r + 1 == radii;
        f.I("radius_model_number", e);
        f.D("angle_model", RadToDeg(curve.GetTurnAngle(ride, e)));
        f.D("level_fact_avg_circ", curve.GetMeanMeasuredLevel(ride, e));
        f.D("level_pasp_avg_circ", curve.GetMeanLevel(ride, e));
        f.D("level_pasp_max_circ", curve.GetMaxLevel(ride, e));
        f.D("level_pasp_min_circ", curve.GetMinLevel(ride, e));
        f.D("olevel_max_1", curve.GetMaxLevelRampSlope(ride, r));
        f.D("olevel_avg_1", curve.GetLevelRampSlope(ride, r));
        f.D("olevel_max_2", last ? curve.GetMaxLevelRampSlope(ride, radii) : 0);
        f.D("olevel_avg_2", last ? curve.GetLevelRampSlope(ride, radii) : 0);
        f.D("anp_pass", curve.GetMeanAnp(ride, PassengerCategory, e));
        f.D("anp_truck", curve.GetMeanAnp(ride, FreightCategory, e));
        f.D("anp_avg", curve.GetMeanAnp(ride, AverageWeightCategory, e));
        f.D("psi_pass", curve.GetMaxPsi(ride, nullptr, PassengerCategory, e));
        f.D("psi_truck", curve.GetMaxPsi(ride, nullptr, FreightCategory, e));
        f.D("plan_delta_avg", curve.GetMeanPlanOffset(ride, e));
        f.D("plan_delta_max", curve.GetMaxPlanOffset(ride, e));
        f.D("level_delta_avg", curve.GetMeanLevelDeviation(ride, e));
        f.D("level_delta_max", curve.GetMaxLevelDeviation(ride, e));
        return;
    }
    const std::int64_t segment = NormSegment(e);
    f.I("radius_number", e);
    f.D("angle", RadToDeg(curve.GetTurnAngle(ride, e)));
    // The four mark indexes that bound the part: 0 and 1 enclose the transition before it, 2 and 3
    // the one after it. They feed the mark differences, the presence test of the ramps and the
    // num_mark columns.
    std::size_t bounds[4];
    for (int type = 0; type < 4; ++type)
        bounds[type] = curve.GetElementBoundIndex(e, type);
    if (kind == 3)
    {
        f.D("lvl_avg_circ", curve.GetMeanMeasuredLevel(ride, e));
        // For each bound, the plan mark is compared with the level mark of the same number. A plan
        // mark at 1250.0 and a level mark at 1247.4 give 2.6, stored as 3; a negative figure means
        // that the level mark has the greater coordinate. The columns are numbered from 1.
        for (int type = 0; type < 4; ++type)
        {
            const std::string n = std::to_string(type + 1);
            const std::size_t b = bounds[type];
            const double planCoord = curve.GetMarkCoord(ride, b);
            f.I("delta_coord_" + n, static_cast<std::int64_t>(RoundHalfUp(planCoord - LevelMarkCoord(ride, curve, b))));
            f.D("delta_coord_" + n + "_abs", planCoord);
            f.D("delta_anp_" + n, curve.GetMarkAnpDelta(ride, PassengerCategory, b));
        }
    }
    else
        f.D("lvl_avg_circ", curve.GetMeanLevel(ride, e));
    f.D("lvl_max_circ", curve.GetMaxLevel(ride, e));
    f.D("lvl_min_circ", curve.GetMinLevel(ride, e));
    if (kind == 0)
    {
        f.D("anp_pass_max_porog", curve.GetMinAnpNormMargin(PassengerCategory, segment) + kNormMargin);
        f.D("anp_pass_avg_porog", curve.GetMinAnpNorm(PassengerCategory, segment) + kNormMargin);
        f.D("anp_truck_max_porog", curve.GetMinAnpNormMargin(FreightCategory, segment) + kNormMargin);
        f.D("anp_truck_avg_porog", curve.GetMinAnpNorm(FreightCategory, segment) + kNormMargin);
        f.D("psi_pass_max_porog", VCurve::GetPsiNormForCategory(PassengerCategory) + kNormMargin);
        f.D("psi_truck_max_porog", VCurve::GetPsiNormForCategory(FreightCategory) + kNormMargin);
    }
    // A transition whose two bounds are the same mark has no length and counts as absent, so its
    // ramps become 0. Unlike kind 2, inner transitions are reported twice here: as _2 of one part
    // and as _1 of the next.
    AddRamp(f, ride, curve, bounds[0] != bounds[1], r, "_1");
    AddRamp(f, ride, curve, bounds[2] != bounds[3], r + 1, "_2");
    f.D("wear_avg", curve.GetMeanWear(ride, e));
    const double wearMax = curve.GetMaxWearOnElement(ride, e);
    f.D("wear_max", wearMax);
    if (kind == 0)
    {
        // The bands and the column names run in parallel and must keep the same order. The last
        // band has no upper limit in practice. The lengths go into whole-number columns, so 7.5 is
        // stored as 8.
        const double bands[][2] = {{5, 12}, {12, 15}, {15, 20}, {20, DBL_MAX}};
        const char* names[] = {"wear_metr_5_12", "wear_metr_12_15", "wear_metr_15_20", "wear_metr_over20"};
        for (int i = 0; i < 4; ++i)
            f.I(names[i], static_cast<std::int64_t>(std::round(curve.GetWearLenInRange(
                              ride, zel::interval<double>(bands[i][0], bands[i][1], false, true), e))));
        f.D("wear_sko", curve.GetSKOWear(ride, e));
    }
    if (kind == 0 || kind == 4)
        f.I("degr_wear_max", GetWearDegree(wearMax));
    if (kind == 1)
        f.D("tangent", 0);
    // These are indexes from 0 into the plan marks, the same numbers WriteMarkRows stores,
    // although the column suffixes count from 1.
    if (kind == 0 || kind == 3)
        for (int type = 0; type < 4; ++type)
            f.I("num_mark_" + std::to_string(type + 1), static_cast<std::int64_t>(bounds[type]));
    if (kind == 0)
    {
        f.D("wear_unload_avg", curve.GetMeanWearUnloaded(ride, e));
        f.D("wear_unload_max", curve.GetMaxWearUnloaded(ride, e));
        f.D("wear_unload_bug_percent", curve.GetWearUnloadedBugPercent(ride, e));
        f.D("ext_wear_max", curve.GetExtWearMax(ride, e));
    }
    f.D("width_avg_circ", curve.GetMeanWidth(ride, e));
    f.D("width_max_circ", curve.GetMaxWidth(ride, e));
    f.D("width_min_circ", curve.GetMinWidth(ride, e));
    f.D("corr_wear", curve.GetCorrWear(ride, e));
    f.D("wear_bug_percent", curve.GetWearBugPercent(ride, e));
    f.D("width_bug_percent", curve.GetWidthBugPercent(ride, e));
    f.D("corr_wear_bug_percent", curve.GetCorrWearCorruptPercent(ride, e));
    const VMaximum anpPass = MaxAnp(ride, curve, PassengerCategory, e);
    f.D("anp_pass_max", anpPass.value);
    f.D("anp_pass_max_abs", anpPass.coord);
    f.D("anp_truck_max", curve.GetMaxAnp(ride, nullptr, FreightCategory, e));
    const bool validMean = curve.IsTrackElement(ride, e);
    // Computed before the validity test because the limit flags below compare this mean too, also
    // for a part whose average columns are left out.
    const double anpPassMean = curve.GetMeanAnp(ride, PassengerCategory, e);
    if (validMean)
    {
        f.D("anp_pass_avg", anpPassMean);
        f.D("anp_truck_avg", curve.GetMeanAnp(ride, FreightCategory, e));
    }
    const VMaximum psiPass = MaxPsi(ride, curve, PassengerCategory, e);
    f.D("psi_pass_max", psiPass.value);
    f.D("psi_pass_max_abs", psiPass.coord);
    f.D("psi_truck_max", curve.GetMaxPsi(ride, nullptr, FreightCategory, e));
    if (kind == 0 || kind == 3 || kind == 4)
    {
        // The comparisons are strict and use the same margin as the stored thresholds, so a value
        // equal to its threshold sets no flag.
        const bool anpMax = anpPass.value > curve.GetMinAnpNormMargin(PassengerCategory, segment) + kNormMargin;
        const bool anpMean = anpPassMean > curve.GetMinAnpNorm(PassengerCategory, segment) + kNormMargin;
        const bool psi = psiPass.value > VCurve::GetPsiNormForCategory(PassengerCategory) + kNormMargin;
        // The transitions before and after the part are tested separately. Kind 3 passes a
        // different flag to the test than kinds 0 and 4.
        const bool tap1 = curve.HasRampSpeedExcess(ride, kind == 3, e);
        const bool tap2 = curve.HasRampSpeedExcess(ride, kind == 3, e + 1);
        // The whole chain of conditions decides between 2 and 0, as the conditional operator binds
        // weaker than the ors. HasLoweredArea stands last because it builds four area lists and is
        // then called only when no cheaper test has settled the grade.
        if (kind == 3)
            f.I("enu_grade_id", anpMax || anpMean || psi || tap1 || tap2 || HasLoweredArea(ride, curve, e) ? 2 : 0);
        // For kind 3 only the mean sets this flag, while the grade above also counts the maximum.
        // A part whose maximum alone is over its norm therefore has grade 2 and is_limit_anp 0;
        // with kind 0 or 4 the flag would be 1.
        f.Flag("is_limit_anp", kind == 3 ? anpMean : anpMax || anpMean);
        f.Flag("is_limit_psi", psi);
        // Kind 4 gets only the combined ramp flag, without the one for each transition.
        if (kind != 4)
        {
            f.Flag("is_limit_tap_1", tap1);
            f.Flag("is_limit_tap_2", tap2);
        }
        f.Flag("is_limit_tap", tap1 || tap2);
    }
    if (kind == 0)
    {
        const VOptimalLevel optimal = curve.GetOptimalLevel(ride, e, true);
        // Without a valid optimum both columns are left out. The acceleration is stored without
        // its sign, so -0.3 becomes 0.3.
        if (optimal.valid)
        {
            f.I("lvl_truck_optimal", static_cast<std::int64_t>(std::round(optimal.level)));
            f.D("anp_truck_optimal", std::fabs(optimal.anp));
        }
        if (validMean)
            f.D("anp_avg", curve.GetMeanAnp(ride, AverageWeightCategory, e));
        f.D("val_pull_max", curve.GetMaxPull(ride, e));
        f.D("val_pull_avg", curve.GetMeanPull(ride, e));
        f.D("porog_pull", VCalcOptions::Instance().GetMaxDiffWidth());
    }
    if (kind == 3)
    {
        const VRange range = curve.GetElementRange(ride, 2, e).Intersection(repairRange);
        // The part counts as actual only if it shares a stretch of some length with the repair
        // range; an intersection whose end equals its begin gives 0.
        f.Flag("is_actual", range.end > range.begin);
    }
}

// Enters a row per circular part and directly after it the train and area rows of that part, which
// need its id. The parts keep their order, and a failure leaves the remaining ones unwritten.
bool WriteElementRows(VCurveDbWriter& context, const VCurve& curve, const std::string& curveColumn,
                      std::int64_t curveId, const VRange& repairRange)
{
    const std::int32_t kind = context.GetKind();
    const std::string elementColumn = context.GetTableName(CURVE_ROLE_ELEMENTS) + "_id";
    for (std::size_t r = 0; r < curve.GetRadiusCount(); ++r)
    {
        const auto e = static_cast<std::int64_t>(r);
        VDbRowWriter& row = context.GetRow();
        row.Assign(context.GetTableName(CURVE_ROLE_ELEMENTS));
        row.AddInt(curveColumn, curveId);
        AddElementColumns(context, curve, r, repairRange);
        std::int64_t elementId = 0;
        // The id has to be taken before the dependent rows are built, as they reuse the context's
        // row and overwrite this one.
        if (!context.InsertRowReturningId(elementId))
            return false;
        // The train tables are written for kinds 0, 2 and 3. The acceleration rows also need a
        // special category with areas on the curve, while the train speed areas are left to the
        // context to sort out.
        const bool trainKind = kind == 0 || kind == 2 || kind == 3;
        if (context.HasTrainAreas() && trainKind &&
            !WriteTrainRows(context, curve, CURVE_ROLE_ELEMENT_TRAINS, elementColumn, elementId, e))
            return false;
        if (!context.WriteSpeedAreas(curve, CURVE_ROLE_ELEMENT_AREAS, CURVE_ROLE_ELEMENTS, elementId, e))
            return false;
        if (trainKind &&
            !context.WriteTrainSpeedAreas(curve, CURVE_ROLE_ELEMENT_TRAIN_AREAS, CURVE_ROLE_ELEMENTS, elementId, e))
            return false;
    }
    return true;
}

bool WritePicketSpeedRows(VCurveDbWriter& context, const VCurve& curve, const std::string& curveColumn,
                          std::int64_t curveId)
{
    // A picket gets a row only when the passenger or the freight speed is limited on it, so a
    // missing row means that neither is. The six flags then tell which of acceleration, ramp and
    // psi limits which of the two.
    for (const VPicketSpeedLimits& limits : curve.GetPicketSpeedLimits(context.GetRide()))
    {
        if (!limits.IsLimited(PassengerCategory) && !limits.IsLimited(FreightCategory))
            continue;
        VDbRowWriter& row = context.GetRow();
        const VRowFill f{row};
        row.Assign(context.GetTableName(CURVE_ROLE_PICKET_SPEEDS));
        f.I(curveColumn, curveId);
        f.I("km_piket", limits.picket.km);
        f.I("num_piket", limits.picket.pk);
        f.Flag("is_limit_vkr_pass", limits.IsLimitedAnp(PassengerCategory));
        f.Flag("is_limit_vkr_truck", limits.IsLimitedAnp(FreightCategory));
        f.Flag("is_limit_vpr_pass", limits.IsLimitedRamp(PassengerCategory));
        f.Flag("is_limit_vpr_truck", limits.IsLimitedRamp(FreightCategory));
        f.Flag("is_limit_viz_pass", limits.IsLimitedPsi(PassengerCategory));
        f.Flag("is_limit_viz_truck", limits.IsLimitedPsi(FreightCategory));
        row.AddProgramVersionAndDate("prog_version");
        if (!context.InsertRow())
            return false;
    }
    return true;
}

// The first PPR graph picture taken on the picket becomes the picture of its row; every picture found there is
// logged.
void AddPicketPicture(VCurveDbWriter& context, const VCurvePicketWear& picket)
{
    VDataSet& ride = context.GetRide();
    const VAbsCoordData& coords = ride.GetAbsCoord();
    // Without the pictures or without coordinates the wear row simply has no picture; neither is
    // an error.
    if (!ride.IsLoaded(PRM_PPR_GRAPH) || coords.GetCount() == 0)
        return;
    // The picket is given by coordinates and a picture by its frame, so both ends are turned into
    // the nearest frames. An end outside the ride is clamped to its first or last frame. Both
    // bounds belong to the picket, so a picture on the common frame of two pickets can go to both.
    const std::uint64_t first = NearestPoint(coords, picket.picket.base, VClamp::On);
    const std::uint64_t last = NearestPoint(coords, picket.picket.end, VClamp::On);
    bool stored = false;
    const VPictureList& pictures = ride.GetPictureList(PRM_PPR_GRAPH);
    for (std::uint64_t i = 0; i < pictures.GetCount(); ++i)
    {
        const VPicture& picture = pictures.GetItem(i);
        // Pictures of other kinds, without a frame or without bytes are passed over. The sign is
        // tested before the cast below, which would turn a negative index into a huge frame
        // number.
        if (picture.type != PPR_GRAPH_PICTURE_TYPE || picture.index < 0 || picture.data.empty())
            continue;
        const auto frame = static_cast<std::uint64_t>(picture.index);
        if (frame < first || frame > last)
            continue;
        WriteLog(LogLevelDebug, L"Got picture");
        // The loop goes on after the first picture only to log the rest; a second one must not add
        // the picture columns again.
        if (stored)
            continue;
        ISC_QUAD id{};
        context.GetDatabase().WriteBlob(id, context.GetTransaction(),
                                        VIBBlobData(picture.data.data(), picture.data.size()));
        VIBField blob;
        // The type code with 1 added is the InterBase form of a column that may be NULL. The field
        // carries the id that WriteBlob filled in, so the blob must be written first.
        blob.Assign(SQL_BLOB + 1, &id, 0);
        context.GetRow().AddParameter("picture", blob);
        context.GetRow().AddString("picture_mime_type", PictureMimeType(picture.data));
        stored = true;
    }
}

bool WritePicketWearRows(VCurveDbWriter& context, const VCurve& curve, const std::string& curveColumn,
                         std::int64_t curveId)
{
    // The pictures are loaded on demand, once before the loop. A failed load is not an error,
    // since AddPicketPicture checks again and leaves the picture out.
    if (!context.GetRide().IsLoaded(PRM_PPR_GRAPH))
        context.GetRide().Load(PRM_PPR_GRAPH);
    for (const VCurvePicketWear& picket : curve.GetPicketWearStats(context.GetRide()))
    {
        VDbRowWriter& row = context.GetRow();
        const VRowFill f{row};
        row.Assign(context.GetTableName(CURVE_ROLE_PICKET_WEAR));
        f.I(curveColumn, curveId);
        f.I("km_piket", picket.picket.km);
        f.I("num_piket", picket.picket.pk);
        f.D("start_abs", picket.picket.base);
        f.D("end_abs", picket.picket.end);
        // The greatest wear is the overstep value of the picket, and the degree below is derived
        // from the same figure, so the two columns cannot disagree.
        f.D("wear_max_piket", picket.overstepValue);
        f.D("wear_avg_piket", picket.loaded.mean);
        f.D("wear_sko", picket.loaded.sd);
        f.D("wear_bug_percent", picket.loaded.corrupt);
        f.D("wear_unload_max", picket.unloaded.max);
        f.D("wear_unload_avg", picket.unloaded.mean);
        f.D("wear_unload_bug_percent", picket.unloaded.corrupt);
        f.D("width_max_piket", picket.widthMax);
        f.D("width_avg_piket", picket.widthMean);
        f.D("width_sko", picket.widthSD);
        f.D("width_bug_percent", picket.widthCorrupt);
        f.I("spd_vpz_pass", picket.passportSpeeds.GetSpeed(PassengerCategory).GetValue());
        f.I("spd_wear_pass", picket.wearSpeeds.GetSpeed(PassengerCategory).GetValue());
        f.I("spd_vpz_truck", picket.passportSpeeds.GetSpeed(FreightCategory).GetValue());
        f.I("spd_wear_truck", picket.wearSpeeds.GetSpeed(FreightCategory).GetValue());
        f.I("spd_vpz_max", picket.passportSpeeds.GetMaxSpeed().GetValue());
        f.I("spd_wear_max", picket.wearSpeeds.GetMaxSpeed().GetValue());
        f.I("degr_wear_max", GetWearDegree(picket.overstepValue));
        const char* lengths[] = {"_metr_5_12", "_metr_12_15", "_metr_15_20", "_metr_over20"};
        // The first band has a length but no count, hence the null entry and the loop from 1;
        // starting that loop at 0 would append a null pointer to the name.
        const char* counts[] = {nullptr, "_count_12_15", "_count_15_20", "_count_over20"};
        // The column names are put together from the rail prefix and the band suffix, for example
        // wear_metr_5_12 and wear_unload_count_12_15. The order of the suffixes must follow that
        // of bandLength and bandCount.
        for (const auto& [prefix, rail] : {std::pair<std::string, const VCurvePicketRailWear*>{"wear", &picket.loaded},
                                           {"wear_unload", &picket.unloaded}})
        {
            for (int i = 0; i < 4; ++i)
                f.I(prefix + lengths[i], static_cast<std::int64_t>(std::round(rail->bandLength[i])));
            for (int i = 1; i < 4; ++i)
                f.I(prefix + counts[i], rail->bandCount[i]);
        }
        AddPicketPicture(context, picket);
        row.AddProgramVersionAndDate("prog_version");
        if (!context.InsertRow())
            return false;
    }
    return true;
}

// Enters one row of the curve's table of role for each of items, fill(f, item) adding the item's own columns and,
// when dated, the program version and date after them; false when an insert fails.
template <typename Items, typename Fill>
bool InsertCurveRows(VCurveDbWriter& context, int role, const std::string& curveColumn, std::int64_t curveId,
                     bool dated, const Items& items, Fill fill)
{
    // One row object serves the whole loop and is assigned anew for each item, so fill must add
    // the columns of its item completely. An empty list inserts nothing and counts as success.
    VDbRowWriter& row = context.GetRow();
    const VRowFill f{row};
    for (const auto& item : items)
    {
        row.Assign(context.GetTableName(role));
        f.I(curveColumn, curveId);
        fill(f, item);
        if (dated)
            row.AddProgramVersionAndDate("prog_version");
        if (!context.InsertRow())
            return false;
    }
    return true;
}

// The thresholds of the outer-wear tables of a curve: their role, the wear parameter and the value column.
struct VThresholdTable
{
    int role;
    std::int32_t code;
    const char* value;
};

// Serves three tables of the same shape that differ in wear parameter and value column. The place
// of the maximum goes into the value column's name with _abs added, for example max_wear and
// max_wear_abs.
bool WriteThresholdRows(VCurveDbWriter& context, const VCurve& curve, const std::string& curveColumn,
                        std::int64_t curveId, const VThresholdTable& table)
{
    return InsertCurveRows(context, table.role, curveColumn, curveId, true,
                           curve.GetExtWearStats(context.GetRide(), table.code, true),
                           [&table](const VRowFill& f, const VExtWearStretch& stretch)
                           {
                               f.D("porog", stretch.threshold);
                               f.D(table.value, stretch.maxWear);
                               f.D(std::string(table.value) + "_abs", stretch.maxWearCoord);
                               f.D("start_abs", stretch.start);
                               f.D("end_abs", stretch.end);
                           });
}

// Fills six tables: wear by rail length, wear stretches, the wear density, and then the three
// threshold tables. The lambdas name only the columns special to a table, while InsertCurveRows
// adds the table, the curve id and the date.
bool WriteWearSectionRows(VCurveDbWriter& context, const VCurve& curve, const std::string& curveColumn,
                          std::int64_t curveId)
{
    VDataSet& ride = context.GetRide();
    const auto linkColumns = [](const VRowFill& f, const VCurveLinkWear& link)
    {
        f.D("start_abs", link.start);
        f.D("end_abs", link.end);
        // Mean and maximum wear of a rail length are rounded to whole numbers here, unlike the
        // unloaded wear and the width beside them; 6.4 is stored as 6.
        f.D("wear_avg", std::round(link.wearMean));
        f.D("wear_max", std::round(link.wearMax));
        f.D("wear_bug_percent", link.wearCorrupt);
        f.D("wear_unload_max", link.wearUnloadedMax);
        f.D("wear_unload_avg", link.wearUnloadedMean);
        f.D("wear_unload_bug_percent", link.wearUnloadedCorrupt);
        f.D("width_avg", link.widthMean);
        f.D("width_max", link.widthMax);
        f.D("width_bug_percent", link.widthCorrupt);
        f.I("spd_wear_pass", link.admissibleSpeeds.GetSpeed(PassengerCategory).GetValue());
        f.I("spd_wear_truck", link.admissibleSpeeds.GetSpeed(FreightCategory).GetValue());
    };
    const auto stretchColumns = [](const VRowFill& f, const VCurveWearStretch& stretch)
    {
        f.I("enu_wear_len_id", stretch.band);
        f.I("enu_thread_type_id", stretch.rail);
        f.D("start_abs", stretch.start);
        f.D("end_abs", stretch.end);
    };
    const auto densityColumns = [](const VRowFill& f, const VWearHistogramEntry& entry)
    {
        f.D("range_start", entry.rangeStart);
        f.D("range_end", entry.rangeEnd);
        f.D("density", entry.density);
    };
    // The parameter of the outer wear is asked from the curve, while the other two are fixed, so
    // this list is built for each curve.
    const VThresholdTable thresholds[] = {
        {CURVE_ROLE_WEAR_OVERSTEPS, PRM_UNI_WEAR, "max_wear"},
        {CURVE_ROLE_UNLOADED_WEAR_OVERSTEPS, PRM_UNI_WEAR_UNLOADED, "max_wear_unload"},
        {CURVE_ROLE_OUTER_WEAR_OVERSTEPS, curve.GetExtWearParamCode(), "max_ext_wear"}};
    // Each table in turn; the first failed insert ends the writing.
    if (!InsertCurveRows(context, CURVE_ROLE_RAIL_LENGTHS, curveColumn, curveId, false, curve.GetLinkWearTable(ride),
                         linkColumns) ||
        !InsertCurveRows(context, CURVE_ROLE_WEAR_LENGTHS, curveColumn, curveId, true, curve.GetWearStretches(ride),
                         stretchColumns) ||
        !InsertCurveRows(context, CURVE_ROLE_WEAR_DENSITY, curveColumn, curveId, true, curve.GetWearHistogram(ride),
                         densityColumns))
        return false;
    for (const VThresholdTable& table : thresholds)
        if (!WriteThresholdRows(context, curve, curveColumn, curveId, table))
            return false;
    return true;
}
} // namespace

namespace
{
// The card picture of the curve as the last columns of the curve row; with nothing rendered the row has no
// picture. A failure, and a program that installed no renderer, ends the curve with its error text.
bool AddCurvePicture(VCurveDbWriter& context, std::uint64_t index)
{
    const std::wstring failure = L"Сбой при создании картинки\n";
    // A copy is taken once, so replacing the renderer meanwhile does not affect this curve.
    const VCurvePictureRenderer renderer = GetCurvePictureRenderer();
    if (!renderer)
    {
        context.SetErrorText(failure + NoCurvePictureRendererText);
        return false;
    }
    const std::int32_t kind = context.GetKind();
    try
    {
        const VCurvePicture picture =
            renderer(context.GetRidePointer(), context.GetCurveListCode(), kind == 0 || kind == 1 || kind == 4, index);
        if (picture.bytes.empty())
            return true;
        // The blob is written inside the try block as well, so a failure to store the picture is
        // reported with the same heading as a failure to draw it.
        ISC_QUAD id{};
        context.GetDatabase().WriteBlob(id, context.GetTransaction(),
                                        VIBBlobData(picture.bytes.data(), picture.bytes.size()));
        VIBField blob;
        blob.Assign(SQL_BLOB + 1, &id, 0);
        context.GetRow().AddParameter("picture", blob);
        context.GetRow().AddString("picture_mime_type", picture.mimeType);
        return true;
    }
    catch (const VException& error)
    {
        // This exception type carries wide text and separate details, so it has its own handler;
        // the text of a standard exception has to be converted first.
        context.SetErrorText(failure + error.what() + L"\n\n" + error.GetDetails());
    }
    catch (const std::exception& error)
    {
        context.SetErrorText(failure + CharsToWString(error.what()));
    }
    return false;
}
} // namespace

std::int32_t GetWearDegree(double wear)
{
    // The wear is rounded to one decimal before the strict comparisons, so the degree agrees with
    // a figure shown to one decimal. 14.04 becomes 14.0 and gives 0, 14.06 becomes 14.1 and gives
    // 2. Wear of 16.0 is still 2, 18.0 is 3 and 18.1 is 4; degree 1 does not occur.
    const double value = RoundToDigits(wear, 1);
    if (value > 18)
        return 4;
    if (value > 16)
        return 3;
    return value > 14 ? 2 : 0;
}

// Returns true when the curve is written and also when it is left out for lack of a plan element;
// the context then holds the reason. False means a failed step, and rows inserted before it are
// not removed here, so undoing them is up to the owner of the transaction.
bool WriteCurveRecord(VCurveDbWriter& context, const VCurve& curve, std::uint64_t index, const VRange& repairRange,
                      std::int64_t numberInRepair)
{
    VDataSet& ride = context.GetRide();
    const std::int32_t kind = context.GetKind();
    // The special categories are reported to the context before the first row, ahead of the
    // HasTrainAreas checks that decide on the train rows of the curve and its parts.
    for (const VSpeedCategory category : SpecialSpeedCategories)
        context.AddTrainAreas(curve.HasSpeedArea(ride, category, -1));
    // A curve that meets a side track is only logged and is still written.
    if (curve.IsOnSideway(ride, ride.GetSidewayList()))
        WriteLog(LogLevelInfo, L"Кривая " + FormatWaySection(curve.GetElementWaySection(ride, 0, -1)) +
                                   L" пересекается с боковым путём");

    VDbRowWriter& row = context.GetRow();
    row.Assign(context.GetTableName(CURVE_ROLE_CURVES));
    bool linked = true;
    if (!AddCurveLinks(context, curve, numberInRepair, linked))
        return false;
    // The row begun above is dropped without an insert. The curve is named by its number from 1
    // and its way section, both in the log and in the context's list of left-out curves.
    if (!linked)
    {
        const std::wstring text = L"кривая " + std::to_wstring(index + 1) + L" (" +
                                  FormatWaySection(curve.GetElementWaySection(ride, 0, -1)) +
                                  L") не занесена: не найден её элемент плана";
        WriteLog(LogLevelWarn, text);
        context.AddLeftOutCurve(text);
        return true;
    }
    AddCurveColumns(context, curve, index);
    // The picture must be added before the insert, since it is part of the curve row; if it fails,
    // no row of this curve has been entered yet.
    if (!AddCurvePicture(context, index))
        return false;
    std::int64_t curveId = 0;
    if (!context.InsertRowReturningId(curveId))
        return false;

    const std::string curveColumn = context.GetTableName(CURVE_ROLE_CURVES) + "_id";
    const bool trainKind = kind == 0 || kind == 2 || kind == 3;
    if (context.HasTrainAreas() && trainKind &&
        !WriteTrainRows(context, curve, CURVE_ROLE_CURVE_TRAINS, curveColumn, curveId, -1))
        return false;
    if (!WriteMarkRows(context, curve, curveColumn, curveId))
        return false;
    if (!context.WriteSpeedAreas(curve, CURVE_ROLE_CURVE_AREAS, CURVE_ROLE_CURVES, curveId, -1))
        return false;
    if (trainKind && !context.WriteTrainSpeedAreas(curve, CURVE_ROLE_CURVE_TRAIN_AREAS, CURVE_ROLE_CURVES, curveId, -1))
        return false;
    if (!WriteElementRows(context, curve, curveColumn, curveId, repairRange))
        return false;
    // The picket speed rows belong to kinds 0 and 1. The wear tables need kind 0, a context with
    // wear and the loaded wear signal; without them the curve is complete as it stands.
    if (kind == 0 || kind == 1)
    {
        if (!WritePicketSpeedRows(context, curve, curveColumn, curveId))
            return false;
        if (kind == 0 && context.HasWear() && ride.IsLoaded(PRM_UNI_WEAR))
        {
            if (!WritePicketWearRows(context, curve, curveColumn, curveId))
                return false;
            if (!WriteWearSectionRows(context, curve, curveColumn, curveId))
                return false;
        }
    }
    return true;
}
