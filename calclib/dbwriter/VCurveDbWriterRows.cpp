// The rows around the curve rows: plan elements and the straight lines of the model plan, the speed areas of a
// curve or curve element, with and without train type, and the transition speeds between main-way curves.

#include "calclib/dbwriter/VCurveDbWriter.h"

#include "baselib/types/VSpeeds.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/VPlan.h"
#include "calclib/situation/VCurve.h"
#include "calclib/situation/VCurveList.h"
#include "calclib/situation/VLineMarkList.h"
#include "calclib/situation/VPlanElemList.h"

#include <span>

namespace
{
// Adds up to three GPS columns to the row being built, for example "altitude_start",
// "latitude_start" and "longitude_start" for the suffix "_start". A coordinate whose flag is off
// leaves its column out of the insert, whereas a flagged one that is not finite is written as
// NULL.
void AddGps(VDbRowWriter& row, VDataSet& ride, std::uint64_t index, const std::string& suffix)
{
    const VGpsRecord gps = ride.GetGpsFlags(index);
    if (gps.hasAltitude)
        row.AddDoubleOrNull("altitude" + suffix, gps.altitude, 6);
    if (gps.hasLatitude)
        row.AddDoubleOrNull("latitude" + suffix, gps.latitude, 6);
    if (gps.hasLongitude)
        row.AddDoubleOrNull("longitude" + suffix, gps.longitude, 6);
}

// The largest |MODEL_PLAN_OFFSET| between the frames; 0 without the offset.
double MaxModelOffset(VDataSet& ride, std::uint64_t from, std::uint64_t to)
{
    // Loaded on first use, so later calls for other elements and lines find the parameter in the
    // ride. A failed load counts as no offset, not as an error.
    if (!ride.IsLoaded(PRM_MODEL_PLAN_OFFSET) && !ride.Load(PRM_MODEL_PLAN_OFFSET))
        return 0;
    const VParameter& offset = ride.GetParameter(PRM_MODEL_PLAN_OFFSET);
    // Also keeps the subtraction below from wrapping round at a count of 0.
    if (offset.GetCount() == 0)
        return 0;
    const std::uint64_t last = offset.GetCount() - 1;
    // Both bounds are clamped to the last value. With 100 values, the frames 90 to 120 are
    // searched as 90 to 99, and 120 to 150 shrink to the last value alone.
    return offset.GetMaxAbs(std::min(from, last), std::min(to, last));
}

// The areas of the different speed kinds are paired by index with the passport areas, so each list
// read here must reach as far as the passport list. at() throws std::out_of_range on a shorter one
// instead of reading past its end.
std::int64_t SpeedAt(const VCurveSpeedAreas& areas, std::size_t i)
{
    return areas.at(i).speed;
}

// Enters a row of the table of role for each passport speed area that has a speed: the parent row, the bounds of
// the area, the speeds columns(row, i) adds, the wear speed where wear areas are given, and the program version;
// false when an insert fails.
template <typename Columns>
bool InsertSpeedAreaRows(VCurveDbWriter& writer, int role, int parentRole, std::int64_t parentRowId,
                         const VCurveSpeedAreas& passport, const VCurveSpeedAreas* wear, Columns columns)
{
    // This is the writer's own row, the one InsertRow sends, so it has to be filled completely
    // before the insert and nothing else may use it in between.
    VDbRowWriter& row = writer.GetRow();
    for (std::size_t i = 0; i < passport.size(); ++i)
    {
        // The passport speed alone decides whether an area gets a row; speeds of the other kinds
        // do not bring a skipped area back. The index still moves on, so the lists stay paired.
        if (!VSpeed(passport[i].speed).IsSet())
            continue;
        row.Assign(writer.GetTableName(role));
        row.AddInt(writer.GetTableName(parentRole) + "_id", parentRowId);
        row.AddDouble("start_abs", passport[i].start, 6);
        row.AddDouble("end_abs", passport[i].end, 6);
        columns(row, i);
        if (wear != nullptr)
            row.AddInt("spd_vizn", SpeedAt(*wear, i));
        row.AddProgramVersionAndDate("prog_version");
        if (!writer.InsertRow())
            return false;
    }
    return true;
}
} // namespace

// Must run before anything that looks up a plan element in the database, because those lookups
// search the rows inserted here. Returns false at the first failed insert and leaves the rows
// already written to the caller's transaction.
bool VCurveDbWriter::WritePlanElements()
{
    VDataSet& data = *ride;
    // Main-way and station-way curves use the measured plan, the other kinds the model plan.
    const VPlanElemList& elements =
        data.GetPlanElemList(kind == 0 || kind == 1 ? PRM_PLAN_ELEM_LIST : PRM_MODEL_PLAN_ELEM_LIST);
    const std::string parentColumn = GetTableName(CURVE_ROLE_PARENT) + "_id";
    for (std::uint64_t i = 0; i < elements.GetCount(); ++i)
    {
        const VPlanElement& element = elements.GetItem(i);
        row.Assign(GetTableName(CURVE_ROLE_PLAN_ELEMENTS));
        row.AddInt(parentColumn, parentId);
        const std::string type = GetElementTypeQuery(element.kind);
        // A type without a query gives NULL. The row writer puts parentheses round the text, which
        // turns the select into a scalar subquery inside the values list.
        row.AddExpression("enu_elem_type_id", type.empty() ? "NULL" : type);
        row.AddDouble("start_abs", element.absStart, 6);
        row.AddDouble("end_abs", element.absEnd, 6);
        row.AddProgramVersionAndDate("prog_version");
        // Station-way curves and the evaluation by project speeds get no GPS columns at all.
        if (kind == 0 || kind == 2 || kind == 3)
        {
            AddGps(row, data, element.startIndex, "_start");
            AddGps(row, data, element.endIndex, "_end");
        }
        if (kind == 2)
            row.AddDoubleOrNull("max_otkl", MaxModelOffset(data, element.startIndex, element.endIndex), 6);
        if (!InsertRow())
            return false;
    }
    // Only the model plan has straight lines to store, so the other kinds are finished here.
    if (kind != 2)
        return true;

    // The straight lines of the model plan, once per compound straight they overlap.
    const VLineList& lines = data.GetLineList();
    const VAbsCoordData& coord = data.GetAbsCoord();
    data.Load(PRM_PLAN);
    VPlan& plan = data.GetPlan();
    // The angle calculation takes a contiguous span, so the points are copied out of the plan once
    // instead of for each line.
    std::vector<VPlanePoint> points;
    points.reserve(plan.GetCount());
    for (std::uint64_t i = 0; i < plan.GetCount(); ++i)
        points.push_back(plan.GetItem(i));
    for (std::uint64_t e = 0; e < elements.GetCount(); ++e)
    {
        const VPlanElement& element = elements.GetItem(e);
        if (element.kind != PLAN_ELEM_COMPOUND_STRAIGHT)
            continue;
        for (std::uint64_t j = 0; j < lines.GetCount(); ++j)
        {
            const VLine& line = lines.GetItem(j);
            // A line that ends beyond the coordinates has no position to store and is skipped
            // before the indexes are used.
            if (line.startIndex >= coord.GetCount() || line.endIndex >= coord.GetCount())
                continue;
            const double s = coord.GetItem(line.startIndex);
            const double end = coord.GetItem(line.endIndex);
            // The test is strict, so touching is not overlapping: a line from 10.5 to 10.9 is no
            // match for an element from 10.0 to 10.5, as 10.5 < 10.5 is false.
            if (!(s < element.absEnd && element.absStart < end))
                continue;
            std::optional<std::int64_t> parent;
            // The middle is looked up, not an end, because the element must hold the coordinate
            // strictly inside and a line may start or end exactly on the element's border. A line
            // from 12.1 to 12.3 is looked up at 12.2.
            if (!FindPlanElementHolding(PLAN_ELEM_COMPOUND_STRAIGHT, (s + end) * 0.5, parent))
                return false;
            // A line without its plan element cannot be stored: it would belong to no ride.
            if (!parent)
                continue;
            row.Assign(GetTableName(CURVE_ROLE_MODEL_LINES));
            row.AddInt(GetTableName(CURVE_ROLE_PLAN_ELEMENTS) + "_id", *parent);
            row.AddDouble("start_abs", s, 6);
            row.AddDouble("end_abs", end, 6);
            row.AddDoubleOrNull("max_otkl", MaxModelOffset(data, line.startIndex, line.endIndex), 6);
            // The angle is taken against the line before, so the first line has none, and j - 1
            // would wrap round for it. A line with subIndex 0 gets no angle either; the column is
            // then left out.
            if (j > 0 && line.subIndex != 0)
                row.AddDoubleOrNull("angle", lines.GetAngleBetween(std::span<const VPlanePoint>(points), j - 1, j), 6);
            AddGps(row, data, line.startIndex, "_start");
            AddGps(row, data, line.endIndex, "_end");
            row.AddProgramVersionAndDate("prog_version");
            if (!InsertRow())
                return false;
        }
    }
    return true;
}

// Collects the areas of every speed kind for the curve or the one part, then lets
// InsertSpeedAreaRows write a row per passport area with all speeds side by side. The kind decides
// the column names and which extra lists are calculated.
bool VCurveDbWriter::WriteSpeedAreas(const VCurve& curve, int role, int parentRole, std::int64_t parentRowId,
                                     std::int64_t part)
{
    VDataSet& data = *ride;
    // For repair estimates the curve's fastest category takes the place of the passenger one, yet
    // its speeds go to the same "_pass" columns.
    const VSpeedCategory passenger = kind == 3 ? curve.GetFastestCategory(data) : PassengerCategory;
    const int rampVariant = kind == 3 ? 1 : 0;
    const VCurveSpeedAreas passport = curve.GetSpeedAreas(data, passenger, part);
    const VCurveSpeedAreas passportFreight = curve.GetSpeedAreas(data, FreightCategory, part);
    // Stays empty for the other kinds, which is fine because the column lambda reads it for kind 2
    // only.
    const VCurveSpeedAreas passportAverage =
        kind == 2 ? curve.GetSpeedAreas(data, AverageWeightCategory, part) : VCurveSpeedAreas{};
    const VCurveSpeedAreas anp = curve.GetSpeedAreasAnp(data, passenger, part);
    const VCurveSpeedAreas anpFreight = curve.GetSpeedAreasAnp(data, FreightCategory, part);
    const VCurveSpeedAreas ramp = curve.GetSpeedAreasRamp(data, passenger, rampVariant, part);
    const VCurveSpeedAreas rampFreight = curve.GetSpeedAreasRamp(data, FreightCategory, rampVariant, part);
    const VCurveSpeedAreas psi = curve.GetSpeedAreasPsi(data, passenger, part);
    const VCurveSpeedAreas psiFreight = curve.GetSpeedAreasPsi(data, FreightCategory, part);
    // Wear areas belong to main-way curves alone. For the other kinds a null pointer is passed on,
    // and "spd_vizn" is left out of the insert.
    const VCurveSpeedAreas wearAreas = kind == 0 ? curve.GetSectionAreasByWear(data, part) : VCurveSpeedAreas{};
    // The lambda holds references to the local lists; it is called only while InsertSpeedAreaRows
    // runs, so they outlive it.
    return InsertSpeedAreaRows(*this, role, parentRole, parentRowId, passport, kind == 0 ? &wearAreas : nullptr,
                               [&](VDbRowWriter& row, std::size_t i)
                               {
                                   if (kind == 2)
                                   {
                                       row.AddInt("spd_vmodel_pass", SpeedAt(passport, i));
                                       row.AddInt("spd_vmodel_truck", SpeedAt(passportFreight, i));
                                       row.AddInt("spd_vmodel_avg", SpeedAt(passportAverage, i));
                                   }
                                   else
                                   {
                                       row.AddInt("spd_vpz_pass", SpeedAt(passport, i));
                                       row.AddInt("spd_vpz_truck", SpeedAt(passportFreight, i));
                                   }
                                   row.AddInt("spd_vkr_pass", SpeedAt(anp, i));
                                   row.AddInt("spd_vkr_truck", SpeedAt(anpFreight, i));
                                   row.AddInt("spd_viz_pass", SpeedAt(psi, i));
                                   row.AddInt("spd_viz_truck", SpeedAt(psiFreight, i));
                                   row.AddInt("spd_vpr_pass", SpeedAt(ramp, i));
                                   row.AddInt("spd_vpr_truck", SpeedAt(rampFreight, i));
                               });
}

// The counterpart of WriteSpeedAreas for the special categories: one row per category and passport
// area, with the train type in a column instead of in the column names. All lists of a row belong
// to the same category.
bool VCurveDbWriter::WriteTrainSpeedAreas(const VCurve& curve, int role, int parentRole, std::int64_t parentRowId,
                                          std::int64_t part)
{
    // Without train areas there is nothing to write, which counts as success. The flag has to be
    // set through AddTrainAreas before this call.
    if (!trainAreas)
        return true;
    VDataSet& data = *ride;
    const int rampVariant = kind == 3 ? 1 : 0;
    for (const VSpeedCategory category : SpecialSpeedCategories)
    {
        // Spares the calculation of the lists for a category that has no area in this part.
        if (!curve.HasSpeedArea(data, category, part))
            continue;
        const VCurveSpeedAreas passport = curve.GetSpeedAreas(data, category, part);
        const VCurveSpeedAreas anp = curve.GetSpeedAreasAnp(data, category, part);
        const VCurveSpeedAreas psi = curve.GetSpeedAreasPsi(data, category, part);
        const VCurveSpeedAreas ramp = curve.GetSpeedAreasRamp(data, category, rampVariant, part);
        const VCurveSpeedAreas wearAreas =
            kind == 0 ? curve.GetSpeedAreasByWear(data, category, part) : VCurveSpeedAreas{};
        const bool written =
            InsertSpeedAreaRows(*this, role, parentRole, parentRowId, passport, kind == 0 ? &wearAreas : nullptr,
                                [&](VDbRowWriter& row, std::size_t i)
                                {
                                    row.AddInt("enu_type_train_id", CategoryFromCode(category));
                                    row.AddInt(kind == 2 ? "spd_vmodel" : "spd_vpz", SpeedAt(passport, i));
                                    row.AddInt("spd_vkr", SpeedAt(anp, i));
                                    row.AddInt("spd_viz", SpeedAt(psi, i));
                                    row.AddInt("spd_vpr", SpeedAt(ramp, i));
                                });
        // Ends at the first failure, so the error text of that statement is not overwritten by
        // later ones.
        if (!written)
            return false;
    }
    return true;
}

// Goes through neighbouring pairs of main-way curves and stores the speed of each pair at the
// straight between them. It needs the rows of WritePlanElements. Fewer than two curves give no
// pair and thus no row.
bool VCurveDbWriter::WriteTransitionSpeeds()
{
    VDataSet& data = *ride;
    const VCurveList& curves = data.GetCurveList(PRM_CURVE_MARKS);
    for (std::uint64_t i = 1; i < curves.GetCount(); ++i)
    {
        const VCurve& first = curves.GetItem(i - 1);
        const VCurve& second = curves.GetItem(i);
        const int speed = VCurve::GetInsertionSpeed(data, first, second);
        // -1 means that the pair has no insertion speed; any other value is stored as it is.
        if (speed == -1)
            continue;
        const double a = first.GetMiddleCoord(data);
        const double b = second.GetMiddleCoord(data);
        std::optional<std::int64_t> element;
        // The straight must lie strictly between the two coordinates, so the middles of the curves
        // are used. With middles at 5.2 and 5.9, a straight from 5.35 to 5.7 is found. False
        // stands for a failed query only; no match or several matches leave the element empty.
        if (!FindPlanElementBetween(PLAN_ELEM_STRAIGHT, a, b, element))
            return false;
        // The speed belongs to the straight between the two curves; without one it has no row to hang on.
        if (!element)
            continue;
        row.Assign(GetTableName(CURVE_ROLE_TRANSITION_SPEEDS));
        row.AddInt(GetTableName(CURVE_ROLE_PLAN_ELEMENTS) + "_id", *element);
        row.AddInt("msr_spd_vspr", speed);
        row.AddProgramVersionAndDate("prog_version");
        if (!InsertRow())
            return false;
    }
    return true;
}
