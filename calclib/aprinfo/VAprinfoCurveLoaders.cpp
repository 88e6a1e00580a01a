// Passport curves of a main-line way from apr_curve with its elementary curves and from the zero lines of the
// distance passport.

#include "baselib/log/WriteLog.h"
#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/aprinfo/VAprinfoCurveLoader.h"
#include "calclib/aprinfo/VAprinfoDbLoader.h"
#include "calclib/aprinfo/VAprinfoPredicates.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// Rows of the zero lines closer than this form one compound curve; an open curve ends this far after its
// last label.
constexpr double COMPOUND_GAP = 10;    // metres
// Gauge in mm that LoadCurvesFromZeroLines gives a circular part whose row has a width of 0.
constexpr double NOMINAL_GAUGE = 1520; // mm

// The km and metre arguments are column positions in the select list of the query that produced
// the rows, so reordering a select means renumbering the calls here. The conversion goes through
// the container, which puts every curve on the same absolute axis as absCoordBase and absCoordEnd.
double AbsCoord(const VAprinfo& aprinfo, const VIBDataHandlerParameter& rows, std::size_t row, std::size_t km,
                std::size_t metre)
{
    return aprinfo.GetAbsCoord(ReadWayCoord(rows, row, km, metre));
}

} // namespace

// Each apr_curve row becomes one plan curve and one level curve, built side by side and kept or
// dropped as a pair. Their outlines are lists of labels: a zero at the start, two labels for each
// elementary curve, a zero at the end, so a row with 2 elementary curves gives 6 labels in each.
// The plan and level checks of the whole set run only after all rows are in.
VAprinfoCurveSet& LoadCurvesFromAprCurve(VAprinfo& aprinfo, VAprinfoCurveSet& curves, VIBDatabase& database,
                                         VIBTransaction& transaction, std::int64_t wayId, const std::wstring& date)
{
    // The old set is discarded before the query, so with no rows the caller gets an empty set that
    // still carries its source name.
    curves = VAprinfoCurveSet();
    // The fields are read below by their position in this select. The order by plan start is what
    // lets the overlap test compare a curve with the last kept one only.
    const auto rows =
        RunAprinfoQuery(aprinfo, database, transaction,
                        L"select t.id, t.enu_side_id, t.angle, "
                        L"t.crv_start_km, t.crv_start_m, t.lvl_start_km, t.lvl_start_m, "
                        L"t.crv_end_km, t.crv_end_m, t.lvl_end_km, t.lvl_end_m, "
                        L"t.latitude_start, t.latitude_end, t.longitude_start, t.longitude_end "
                        L"from apr_curve t inner join apr_curve_period p "
                        L"on t.apr_curve_period_id = p.id "
                        L"where " +
                            MakePeriodCondition(L"p", date, wayId) + L" order by t.crv_start_km, t.crv_start_m");
    if (rows.GetRowCount() != 0)
    {
        // Only a curve that begins inside the one before it is an overlap: the first curve of the ride may well
        // begin before the loaded range and is kept whole.
        double previousPlanEnd = std::numeric_limits<double>::lowest();
        // Starting from the lowest double lets the first curve pass both overlap tests whatever
        // its coordinates, negative ones included.
        double previousLevelEnd = std::numeric_limits<double>::lowest();
        for (std::size_t row = 0; row < rows.GetRowCount(); ++row)
        {
            VAprinfoPlanCurve plan;
            VAprinfoLevelCurve level;
            plan.isThere = 1;
            level.isThere = 1;
            plan.id = rows.GetField(row, 0).GetInt();
            level.id = plan.id;
            plan.orientation = Sign(rows.GetField(row, 1).GetDouble());
            plan.angle = rows.GetField(row, 2).GetDouble();
            plan.latStart = rows.GetField(row, 11).GetDouble();
            plan.latEnd = rows.GetField(row, 12).GetDouble();
            plan.longStart = rows.GetField(row, 13).GetDouble();
            plan.longEnd = rows.GetField(row, 14).GetDouble();
            plan.base = AbsCoord(aprinfo, rows, row, 3, 4);
            AddCurveLabel(plan, plan.base, 0);
            level.base = AbsCoord(aprinfo, rows, row, 5, 6);
            AddCurveLabel(level, level.base, 0);

            // One query per curve, keyed by its id. The parts come in the order of their plan
            // starts, and the level labels are appended in that same order.
            const auto parts = RunAprinfoQuery(aprinfo, database, transaction,
                                               L"select radius, lvl, width, wear, "
                                               L"latitude_start, latitude_end, "
                                               L"longitude_start, longitude_end, "
                                               L"crv_start_km, crv_start_m, crv_len, "
                                               L"lvl_start_km, lvl_start_m, lvl_len "
                                               L"from apr_elcurve where apr_curve_id = " +
                                                   std::to_wstring(plan.id) + L" order by crv_start_km, crv_start_m;");
            for (std::size_t part = 0; part < parts.GetRowCount(); ++part)
            {
                VAprinfoPlanRadius radius;
                radius.radius = parts.GetField(part, 0).GetDouble();
                radius.width = parts.GetField(part, 2).GetDouble();
                radius.wear = parts.GetField(part, 3).GetDouble();
                radius.latStart = parts.GetField(part, 4).GetDouble();
                radius.latEnd = parts.GetField(part, 5).GetDouble();
                radius.longStart = parts.GetField(part, 6).GetDouble();
                radius.longEnd = parts.GetField(part, 7).GetDouble();
                plan.radius.push_back(radius);
                VAprinfoLevelRadius levelRadius;
                levelRadius.level = parts.GetField(part, 1).GetDouble();
                level.radius.push_back(levelRadius);

                // Radii of 100 m and less are not real curvature: the circular part lies on the straight.
                const double planValue = radius.radius > 100 ? 50000 / radius.radius * plan.orientation : 0;
                const double s = AbsCoord(aprinfo, parts, part, 8, 9);
                // Two labels of equal value bound the circular part, and the line between labels
                // of neighbouring parts is the transition. With radius 500 and orientation -1 the
                // value is 50000 / 500 * -1 = -100, set at s and again at s plus the part's
                // length.
                AddCurveLabel(plan, s, planValue);
                AddCurveLabel(plan, s + parts.GetField(part, 10).GetDouble(), planValue);
                // The elevation takes its sign from the side of the plan curve, so plan and level
                // bend the same way. An orientation of 0 flattens both.
                const double levelValue = plan.orientation * levelRadius.level;
                const double t = AbsCoord(aprinfo, parts, part, 11, 12);
                AddCurveLabel(level, t, levelValue);
                AddCurveLabel(level, t + parts.GetField(part, 13).GetDouble(), levelValue);
            }
            // The closing zero labels must come after all the parts, because labels stay in the
            // order they are appended.
            plan.end = AbsCoord(aprinfo, rows, row, 7, 8);
            AddCurveLabel(plan, plan.end, 0);
            level.end = AbsCoord(aprinfo, rows, row, 9, 10);
            AddCurveLabel(level, level.end, 0);

            // The start positions are turned back into way coordinates for the log texts below.
            const VWayCoord planStart = aprinfo.GetWayCoord(plan.base);
            const VWayCoord levelStart = aprinfo.GetWayCoord(level.base);
            // CheckLabels returns the reason for a refusal, or an empty text when the labels pass.
            // A refusal here skips the level curve of the row as well, and the previous ends stay
            // as they were, so a dropped curve cannot make the next one count as overlapping.
            if (const std::wstring reason = plan.CheckLabels(); !reason.empty())
            {
                WriteLog(LogLevelWarn,
                         L"Кривая на плане (паспорт) " + KmPosText(planStart) + L": " + reason + L" (пропущена)");
                continue;
            }
            if (const std::wstring reason = level.CheckLabels(); !reason.empty())
            {
                WriteLog(LogLevelWarn,
                         L"Кривая на уровне (паспорт) " + KmPosText(levelStart) + L": " + reason + L" (пропущена)");
                continue;
            }
            // The comparison is strict, so curves that touch are both kept: after an end at 1500 a
            // base of 1500 passes and a base of 1499 is skipped.
            if (previousPlanEnd > plan.base)
            {
                WriteLog(LogLevelWarn, L"Кривая на плане (паспорт) " + KmPosText(planStart) +
                                           L" пересекается с предыдущей (пропущена)");
                continue;
            }
            if (previousLevelEnd > level.base)
            {
                WriteLog(LogLevelWarn, L"Кривая на уровне (паспорт) " + KmPosText(levelStart) +
                                           L" пересекается с предыдущей (пропущена)");
                continue;
            }
            // A stored angle of 0 counts as not given and is computed from the finished curve,
            // which is why this waits until the labels and radii are complete.
            if (plan.angle == 0)
                plan.angle = plan.GetAngle();
            // The ends are noted before the curves are moved into the lists, since the moved-from
            // objects should not be read afterwards.
            previousPlanEnd = plan.end;
            previousLevelEnd = level.end;
            curves.curvePlanList.Add(std::move(plan));
            curves.curveLevelList.Add(std::move(level));
        }
        LogMessages(curves.CheckPlan(aprinfo.absCoordBase, aprinfo.absCoordEnd, aprinfo), aprinfo.message);
        LogMessages(curves.CheckLevel(aprinfo.absCoordBase, aprinfo.absCoordEnd, aprinfo), aprinfo.message);
    }
    curves.dataSource = CURVE_SOURCE_VELTA;
    return curves;
}

namespace
{
// The compound curve being assembled from consecutive zero-line rows.
template <class Curve> struct VOpenCurve
{
    Curve curve;
    // True from the first label of a compound curve until Close; the loaders test it before they
    // call LastLabel or Close.
    bool open = false;

    // Needs at least one label, since back() on an empty list is undefined. Opening a curve adds
    // its zero label at once, which meets this.
    double LastLabel() const { return curve.label.back().coord; }
    // Ends the curve at x with a zero label, stores it and resets the object for the next one. The
    // label and the end are set before the angle is computed, so that GetAngle sees the whole
    // curve.
    void Close(double x, VAprinfoParameter<Curve>& list)
    {
        AddCurveLabel(curve, x, 0);
        curve.end = x;
        if constexpr (std::is_same_v<Curve, VAprinfoPlanCurve>)
            curve.angle = curve.GetAngle();
        list.Add(curve);
        curve = Curve();
        open = false;
    }
};
} // namespace

// Plan and level rows are grouped into compound curves in two separate passes, so the two lists
// need not match in number or in limits. A curve closes when its row has an exit transition, when
// the next row starts too far away, or when the rows run out.
VAprinfoCurveSet& LoadCurvesFromZeroLines(VAprinfo& aprinfo, VAprinfoCurveSet& curves, VIBDatabase& database,
                                          VIBTransaction& transaction, std::int64_t wayId, const std::wstring& date)
{
    curves = VAprinfoCurveSet();
    const std::wstring period = MakePeriodCondition(L"p", date, wayId);
    const auto planRows =
        RunAprinfoQuery(aprinfo, database, transaction,
                        L"select t.crv_start_km, t.crv_start_m, t.crv_end_km, t.crv_end_m, "
                        L"t.crv_len_1, t.crv_len_2, t.radius, t.width, t.wear, t.enu_side_id, t.id "
                        L"from apr_zline_plan t inner join apr_zline_period p on t.apr_zline_period_id = p.id "
                        L"where " +
                            period + L" order by t.crv_start_km, t.crv_start_m");
    if (planRows.GetRowCount() != 0)
    {
        VOpenCurve<VAprinfoPlanCurve> working;
        for (std::size_t row = 0; row < planRows.GetRowCount(); ++row)
        {
            const double s = AbsCoord(aprinfo, planRows, row, 0, 1);
            const double e = AbsCoord(aprinfo, planRows, row, 2, 3);
            const double l1 = planRows.GetField(row, 4).GetDouble();
            // A negative exit length is taken as 0; otherwise the label at e - l2 would fall
            // beyond the end of the row.
            const double l2 = std::max(0.0, planRows.GetField(row, 5).GetDouble());
            const double r = planRows.GetField(row, 6).GetDouble();
            const double width = planRows.GetField(row, 7).GetDouble();
            const double side = planRows.GetField(row, 9).GetDouble();
            // Keeps the division by r below away from zero. The row is passed over before the gap
            // test, so it neither closes nor extends an open curve.
            if (std::fabs(r) < 1)
                continue;
            // With the last label at 1200, a row starting at 1208 continues the curve, while one
            // starting at 1215 closes it at 1210 and opens a new one.
            if (working.open && s > working.LastLabel() + COMPOUND_GAP)
                working.Close(working.LastLabel() + COMPOUND_GAP, curves.curvePlanList);
            if (!working.open)
            {
                working.curve.isThere = 1;
                // Orientation, id and base come from the first row of the compound curve; later
                // rows add only labels and radii.
                working.curve.orientation = Sign(side);
                working.curve.id = planRows.GetField(row, 10).GetInt();
                working.curve.base = s;
                AddCurveLabel(working.curve, s, 0);
                working.open = true;
            }
            // Each row uses its own side here, so parts of one compound curve may differ in sign.
            const double value = side * 50000 / r;
            // For s = 1000, e = 1500, l1 = 80, l2 = 60, r = 400 and side 1, the labels are 0 at
            // 1000, 125 at 1080 and 125 at 1440, then 0 at 1500 on closing. In a continued curve
            // no zero is added at s, so the line runs straight from the previous part's last label
            // to the new value.
            AddCurveLabel(working.curve, s + l1, value);
            AddCurveLabel(working.curve, e - l2, value);
            VAprinfoPlanRadius radius;
            radius.radius = r;
            radius.width = width == 0 ? NOMINAL_GAUGE : width;
            radius.wear = planRows.GetField(row, 8).GetDouble();
            working.curve.radius.push_back(radius);
            // An exit transition longer than 1 m brings the curve down to zero at e. With a
            // shorter one the curve stays open, so that the next row can join it.
            if (l2 > 1)
                working.Close(e, curves.curvePlanList);
        }
        // The last curve has no following row to close it, so it is ended here and would otherwise
        // be lost.
        if (working.open)
            working.Close(working.LastLabel() + COMPOUND_GAP, curves.curvePlanList);
        LogMessages(curves.CheckPlan(aprinfo.absCoordBase, aprinfo.absCoordEnd, aprinfo), aprinfo.message);
    }

    // The level pass follows the same grouping rules, but takes the elevation with the sign it is
    // stored with and passes over no rows.
    const auto levelRows = RunAprinfoQuery(aprinfo, database, transaction,
                                           L"select t.lvl_start_km, t.lvl_start_m, t.lvl_end_km, t.lvl_end_m, "
                                           L"t.lvl_len_1, t.lvl_len_2, t.lvl, t.id "
                                           L"from apr_zline_level t inner join apr_zline_period p "
                                           L"on t.apr_zline_period_id = p.id "
                                           L"where " +
                                               period + L" order by t.lvl_start_km, t.lvl_start_m");
    if (levelRows.GetRowCount() != 0)
    {
        VOpenCurve<VAprinfoLevelCurve> working;
        for (std::size_t row = 0; row < levelRows.GetRowCount(); ++row)
        {
            const double s = AbsCoord(aprinfo, levelRows, row, 0, 1);
            const double e = AbsCoord(aprinfo, levelRows, row, 2, 3);
            const double l1 = levelRows.GetField(row, 4).GetDouble();
            const double l2 = std::max(0.0, levelRows.GetField(row, 5).GetDouble());
            const double value = levelRows.GetField(row, 6).GetDouble();
            if (working.open && s > working.LastLabel() + COMPOUND_GAP)
                working.Close(working.LastLabel() + COMPOUND_GAP, curves.curveLevelList);
            if (!working.open)
            {
                working.curve.isThere = 1;
                working.curve.id = levelRows.GetField(row, 7).GetInt();
                working.curve.base = s;
                AddCurveLabel(working.curve, s, 0);
                working.open = true;
            }
            AddCurveLabel(working.curve, s + l1, value);
            AddCurveLabel(working.curve, e - l2, value);
            VAprinfoLevelRadius radius;
            radius.level = value;
            working.curve.radius.push_back(radius);
            if (l2 > 1)
                working.Close(e, curves.curveLevelList);
        }
        if (working.open)
            working.Close(working.LastLabel() + COMPOUND_GAP, curves.curveLevelList);
        LogMessages(curves.CheckLevel(aprinfo.absCoordBase, aprinfo.absCoordEnd, aprinfo), aprinfo.message);
    }
    curves.dataSource = CURVE_SOURCE_DI;
    return curves;
}

// Labels are appended without sorting, so callers add them in the order they should have along the
// way. The value is narrowed to float.
void AddCurveLabel(VAprinfoBaseCurve& curve, double coord, double value)
{
    VAprinfoCrvLabel label;
    label.coord = coord;
    label.value = static_cast<float>(value);
    curve.label.push_back(label);
}
