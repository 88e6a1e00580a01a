// Loading a repair project from the database in its two stages, and its check against the kilometres of the
// way it is applied to.

#include "baselib/strlib/CurrentError.h"
#include "baselib/strlib/Strings.h"
#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/aprinfo/VAprinfoDbLoader.h"
#include "calclib/aprinfo/VRepairProject.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBField.h"
#include "dblib/dblib/VIBTransactionGuard.h"

#include <cmath>
#include <limits>
#include <set>
#include <sstream>

namespace
{
// Takes the metre from the column right after the kilometre, so every select list read through
// this must keep the two side by side.
VWayCoord Coord(const VIBDataHandlerParameter& rows, std::size_t row, std::size_t km)
{
    return ReadWayCoord(rows, row, km, km + 1);
}

// A negative speed or one beyond 32 bits is not given.
VSpeed SpeedValue(const VIBField& field)
{
    // Null means not given, while a stored 0 is kept as a speed of 0.
    if (field.IsNull())
        return VSpeed();
    const std::int64_t value = field.GetInt();
    if (value < 0 || value > std::numeric_limits<std::int32_t>::max())
        return VSpeed();
    return VSpeed(static_cast<std::int32_t>(value));
}

// Leaves the category untouched when there is no speed, so that MergeSpeeds can tell a missing
// speed from a given one and does not let it override another section.
void SetIfGiven(VSpeeds& speeds, VSpeedCategory category, VSpeed speed)
{
    if (speed.IsSet())
        speeds.SetSpeed(category, speed);
}

// Both comparisons are strict: sections that only touch at a boundary do not meet, so a piece
// takes no speeds from its neighbour.
bool Meets(const VWaySection& section, const VWayCoord& from, const VWayCoord& to)
{
    return section.start < to && section.end > from;
}

// The sections of both lists cut at every boundary of either; a later section sets its categories over an
// earlier one, and a piece that no section covers has no speeds.
std::vector<VRepairSpeedSection> MergeSpeeds(const std::vector<VRepairSpeedSection>& orders,
                                             const std::vector<VRepairSpeedSection>& trains)
{
    // The set sorts the boundaries and drops repeated ones, so neighbouring pieces share a
    // boundary and none has zero length. For example, an order from km 10 m 1 to km 12 m 1 at 100
    // and a train section of the same category from km 11 m 1 to km 11 m 501 at 80 give four
    // points and three pieces, with speeds of 100, 80 and 100.
    std::set<VWayCoord> points;
    for (const auto* list : {&orders, &trains})
    {
        for (const VRepairSpeedSection& section : *list)
        {
            points.insert(section.section.start);
            points.insert(section.section.end);
        }
    }
    std::vector<VRepairSpeedSection> pieces;
    // N points make N - 1 pieces. The first test also covers an empty set, where std::next must
    // not be applied to end().
    for (auto it = points.begin(); it != points.end() && std::next(it) != points.end(); ++it)
    {
        VRepairSpeedSection piece;
        piece.section = VWaySection(*it, *std::next(it));
        // Orders go first and trains second, so a train speed replaces the order speed of the same
        // category. Swapping the lists would change which one wins.
        for (const auto* list : {&orders, &trains})
        {
            for (const VRepairSpeedSection& section : *list)
            {
                if (!Meets(section.section, piece.section.start, piece.section.end))
                    continue;
                for (VSpeedCategory category : AllSpeedCategories)
                {
                    if (section.speeds.HasSpeed(category))
                        piece.speeds.SetSpeed(category, section.speeds.GetSpeed(category));
                }
            }
        }
        pieces.push_back(piece);
    }
    return pieces;
}

// Writes at most one line per coordinate: the metre is tested only once the kilometre is known to
// belong to the container.
void CheckCoord(std::wostringstream& out, const VAprinfo& aprinfo, const wchar_t* label, const VWayCoord& coord)
{
    if (!aprinfo.IsKmInRange(coord.km))
        out << label << L" " << KmPosText(coord) << L": километр вне границ пути\n";
    else if (!aprinfo.IsWayCoordInKm(coord))
        out << label << L" " << KmPosText(coord) << L": метр вне границ километра\n";
}

} // namespace

bool VRepairProject::RunQuery(VIBDatabase& database, const std::wstring& sql, VIBTransaction& transaction,
                              VIBDataHandlerParameter& rows, const std::vector<VIBField>& params)
{
    try
    {
        database.QueryWithParams(transaction, WStringToString(sql).c_str(), params, rows);
        return true;
    }
    catch (...)
    {
        // Every exception ends here as a message and a false result, so callers test the return
        // value and need no handler of their own for the query.
        message =
            CurrentErrorText(VErrorText::Message) + L": " + StringToWString(database.GetErrorText()) + L"\n\n" + sql;
    }
    return false;
}

// Reads the project row by id and then the names of its way categories, in one read-only
// transaction. It needs only the id and supplies the direction, way and section by which the
// container is loaded before LoadData.
bool VRepairProject::LoadHeader(VIBDatabase& database)
{
    // An all-zero section is the default state and means that the header still has to be read. Any
    // other section that passes the test below returns at once, and the fields are kept as they
    // stand.
    const bool allZero = section.start.km == 0 && section.start.m == 0 && section.end.km == 0 && section.end.m == 0;
    if (!VWayCoord::IsAfter(section.start, section.end) && !allZero)
        return true;
    VIBTransaction transaction;
    database.StartReadOnlyTransaction(transaction);
    VIBTransactionGuard guard(database, transaction);
    // A null text keeps the message that RunQuery has already written; any other text replaces it.
    // Returning false lets callers write the exit as one statement.
    auto fail = [&](const wchar_t* text)
    {
        if (text != nullptr)
            message = text;
        return false;
    };
    VIBDataHandlerParameter header;
    if (!RunQuery(database,
                  L"select rp.start_km, rp.start_m, rp.end_km, rp.end_m, rp.category_ar, ert.id, ert.name, ad.code, "
                  L"aw.code, rp.start_date, rp.end_date, rp.category_br, ad.name "
                  L"from repair_project rp inner join enu_repair_type ert on rp.enu_repair_type_id=ert.id "
                  L"inner join adm_way aw on rp.adm_way_id = aw.id "
                  L"inner join adm_direction ad on aw.adm_direction_id = ad.id "
                  L"where rp.id = ?;",
                  transaction, header, {MakeInt64Param(id)}))
        return fail(nullptr);
    // The inner joins also give no row when the repair type, way or direction that the project
    // refers to does not exist, so this covers more than an unknown id.
    if (header.GetRowCount() == 0)
        return fail(L"Отсутствуют данные о ремонте");
    if (header.GetRowCount() > 1)
        return fail(L"Неуникальные данные о ремонте");
    // Fields are read by their position in the select list above, so a column added or moved there
    // shifts these indexes. The category after the works is column 4, the one before is column 11.
    section = VWaySection(Coord(header, 0, 0), Coord(header, 0, 2));
    categoryAfter = header.GetField(0, 4).GetInt();
    repairTypeId = header.GetField(0, 5).GetInt();
    repairTypeName = ReadText(header, 0, 6);
    dirCode = ReadText(header, 0, 7);
    wayCode = ReadText(header, 0, 8);
    startDate = ReadDate(header, 0, 9);
    endDate = ReadDate(header, 0, 10);
    categoryBefore = header.GetField(0, 11).GetInt();
    dirName = ReadText(header, 0, 12);

    auto categoryName = [&](std::int64_t category, std::wstring& name)
    {
        VIBDataHandlerParameter rows;
        if (!RunQuery(database, L"select name from enu_waycat where id = ?", transaction, rows, {MakeInt64Param(category)}))
            return fail(nullptr);
        // Covers both a category id that is not found and one found more than once.
        if (rows.GetRowCount() != 1)
            return fail(L"Неуникальные данные о категории пути");
        name = ReadText(rows, 0, 0);
        return true;
    };
    if (!categoryName(categoryBefore, categoryBeforeName))
        return false;
    // An unchanged category reuses the name just read and saves a second query.
    if (categoryAfter == categoryBefore)
        categoryAfterName = categoryBeforeName;
    else if (!categoryName(categoryAfter, categoryAfterName))
        return false;
    // Reached only when everything has been read; the earlier returns leave without a commit and
    // let the guard end the transaction.
    guard.Commit();
    return true;
}

// Fills each list that is still empty, then checks the whole project. The container must already
// hold the kilometres of the way, because curves and level norms get their absolute coordinates
// from it here and are not recomputed later.
bool VRepairProject::LoadData(VIBDatabase& database, const VAprinfo& aprinfo)
{
    VIBTransaction transaction;
    database.StartReadOnlyTransaction(transaction);
    VIBTransactionGuard guard(database, transaction);
    auto fail = [&](const wchar_t* text)
    {
        if (text != nullptr)
            message = text;
        return false;
    };
    // One parameter list serves all the queries below, each of which has a single marker for the
    // project id.
    const std::vector<VIBField> project = {MakeInt64Param(id)};
    if (speeds.empty())
    {
        VIBDataHandlerParameter rows;
        if (!RunQuery(database,
                      L"select start_km, start_m, end_km, end_m, speed1, speed2 from repair_speeds "
                      L"where repair_project_id = ? order by start_km, start_m;",
                      transaction, rows, project))
            return fail(nullptr);
        // Speeds are the one list a project must have; the other queries may give no rows without
        // failing the load.
        if (rows.GetRowCount() == 0)
            return fail(L"Список проектных скоростей на ремонте пуст");
        std::vector<VRepairSpeedSection> orders;
        for (std::size_t row = 0; row < rows.GetRowCount(); ++row)
        {
            VRepairSpeedSection order;
            order.section = VWaySection(Coord(rows, row, 0), Coord(rows, row, 2));
            SetIfGiven(order.speeds, PassengerCategory, SpeedValue(rows.GetField(row, 4)));
            SetIfGiven(order.speeds, FreightCategory, SpeedValue(rows.GetField(row, 5)));
            orders.push_back(order);
        }
        VIBDataHandlerParameter trainRows;
        if (!RunQuery(database,
                      L"select repair_speed_tr.start_km, repair_speed_tr.start_m, repair_speed_tr.end_km, "
                      L"repair_speed_tr.end_m, repair_speed_tr.speed, repair_train.enu_type_train_id "
                      L"from repair_speed_tr inner join repair_train on repair_speed_tr.repair_train_id = "
                      L"repair_train.id where repair_train.repair_project_id = ? "
                      L"order by repair_speed_tr.start_km, repair_speed_tr.start_m;",
                      transaction, trainRows, project))
            return fail(nullptr);
        // Speeds by train type are optional: with no rows, the merged pieces carry the order
        // speeds alone.
        std::vector<VRepairSpeedSection> trains;
        for (std::size_t row = 0; row < trainRows.GetRowCount(); ++row)
        {
            VRepairSpeedSection train;
            train.section = VWaySection(Coord(trainRows, row, 0), Coord(trainRows, row, 2));
            SetIfGiven(train.speeds, static_cast<VSpeedCategory>(trainRows.GetField(row, 5).GetInt()),
                       SpeedValue(trainRows.GetField(row, 4)));
            trains.push_back(train);
        }
        // Assigned only after both queries have succeeded, so a failure of either leaves the list
        // empty and a repeated call reads it again.
        speeds = MergeSpeeds(orders, trains);
    }
    if (kmEstimates.empty())
    {
        VIBDataHandlerParameter rows;
        if (!RunQuery(database,
                      L"select km, ove2, ove3, ove4 from repair_oversteps where repair_project_id = ? order by km;",
                      transaction, rows, project))
            return fail(nullptr);
        for (std::size_t row = 0; row < rows.GetRowCount(); ++row)
        {
            VRepairKmEstimate estimate;
            estimate.km = rows.GetField(row, 0).GetInt();
            estimate.degree2 = rows.GetField(row, 1).GetInt();
            estimate.degree3 = rows.GetField(row, 2).GetInt();
            estimate.degree4 = rows.GetField(row, 3).GetInt();
            kmEstimates.push_back(estimate);
        }
    }
    // Both mark tables have the same columns, so one query text serves them. The table name is
    // joined into the text because a marker can stand for a value but not for a name; both names
    // are constants written here.
    for (auto [table, marks] : {std::pair{L"repair_opmarks", &referenceMarks}, {L"repair_profmarks", &projectMarks}})
    {
        if (!marks->empty())
            continue;
        VIBDataHandlerParameter rows;
        if (!RunQuery(database,
                      std::wstring(L"select km, m, profile from ") + table +
                          L" where repair_project_id = ? order by km, m;",
                      transaction, rows, project))
            return fail(nullptr);
        for (std::size_t row = 0; row < rows.GetRowCount(); ++row)
            marks->push_back({Coord(rows, row, 0), static_cast<float>(ReadDouble(rows, row, 2))});
    }
    if (curves.empty())
    {
        // The inner join on the width norm leaves out a curve whose norm id has no matching row.
        VIBDataHandlerParameter rows;
        if (!RunQuery(database,
                      L"select start_km, start_m, end_km, end_m, prlength1, prlength2, prlevel, prradius, "
                      L"num_curve, col_radius, enu_side_id, norma "
                      L"from repair_curves inner join enu_norma_width on repair_curves.enu_norma_width_id = "
                      L"enu_norma_width.id where repair_project_id = ? order by start_km, start_m",
                      transaction, rows, project))
            return fail(nullptr);
        for (std::size_t row = 0; row < rows.GetRowCount(); ++row)
        {
            VRepairCurve curve;
            curve.start = Coord(rows, row, 0);
            curve.end = Coord(rows, row, 2);
            curve.firstTransition = ReadInt(rows, row, 4);
            curve.secondTransition = ReadInt(rows, row, 5);
            curve.elevation = static_cast<float>(ReadDouble(rows, row, 6));
            curve.radius = static_cast<float>(ReadDouble(rows, row, 7));
            // The threshold keeps a zero or tiny radius away from the division. A radius of 500
            // gives a curvature of 100, while a radius of 0 stays 0.
            curve.curvature = std::fabs(curve.radius) > 5 ? 50000 / curve.radius : curve.radius;
            curve.curveNumber = ReadInt(rows, row, 8);
            curve.radiusCount = ReadInt(rows, row, 9);
            curve.side = ReadInt(rows, row, 10);
            // The side gives curvature and elevation their sign: on the left, with side -1, a
            // curvature of 100 becomes -100 and an elevation of 80 becomes -80. The radius keeps
            // its stored sign. With side 0 the values stay as they are, and BuildPassportCurves
            // later refuses the curves.
            if (curve.side != 0)
            {
                curve.curvature *= static_cast<float>(curve.side);
                curve.elevation *= static_cast<float>(curve.side);
            }
            curve.widthNorm = static_cast<float>(ReadDouble(rows, row, 11));
            // A curve from 1000 to 1400 with transitions of 50 and 60 gets 1050 and 1340 here.
            // BuildPassportCurves works from these two values and the lengths, not from start and
            // end.
            curve.firstTransitionEnd = aprinfo.GetAbsCoord(curve.start) + curve.firstTransition;
            curve.secondTransitionStart = aprinfo.GetAbsCoord(curve.end) - curve.secondTransition;
            curves.push_back(curve);
        }
    }
    if (levelNorms.empty())
    {
        VIBDataHandlerParameter rows;
        if (!RunQuery(database,
                      L"select t.start_km, t.start_m, t.end_km, t.end_m, e.norma from repair_norma_level t "
                      L"inner join enu_norma_level e on t.enu_norma_level_id = e.id "
                      L"where t.repair_project_id = ? order by t.start_km, t.start_m",
                      transaction, rows, project))
            return fail(nullptr);
        for (std::size_t row = 0; row < rows.GetRowCount(); ++row)
        {
            VRepairLevelNorm norm;
            norm.start = Coord(rows, row, 0);
            norm.end = Coord(rows, row, 2);
            norm.absStart = aprinfo.GetAbsCoord(norm.start);
            norm.absEnd = aprinfo.GetAbsCoord(norm.end);
            norm.norm = ReadInt(rows, row, 4);
            levelNorms.push_back(norm);
        }
    }
    // Runs on lists read just now and on lists that were already filled, so data set by the caller
    // passes the same checks.
    const std::wstring problems = Check(aprinfo);
    // Problems in the data are not a database failure, so the transaction is committed whether or
    // not there are any.
    guard.Commit();
    if (!problems.empty())
    {
        message = problems;
        return false;
    }
    return true;
}

// Collects all problems instead of stopping at the first, so one run shows everything that has to
// be corrected. An empty text means that nothing was found, and LoadData relies on that. The
// comparisons of neighbours expect the speeds and curves to be ordered by start.
std::wstring VRepairProject::Check(const VAprinfo& aprinfo) const
{
    std::wostringstream out;
    CheckCoord(out, aprinfo, L"Начало участка ремонта", section.start);
    CheckCoord(out, aprinfo, L"Конец участка ремонта", section.end);
    for (std::size_t i = 0; i < speeds.size(); ++i)
    {
        const VRepairSpeedSection& piece = speeds[i];
        for (VSpeedCategory category : AllSpeedCategories)
        {
            if (!piece.speeds.HasSpeed(category))
                continue;
            const std::int32_t speed = piece.speeds.GetSpeed(category).GetValue();
            // A speed of 83 leaves 3 and is reported; 80 and 0 pass. The break limits this to one
            // line per piece, for the first category that fails.
            if (speed % 5 != 0)
            {
                out << L"На участке " << FormatWaySection(piece.section) << L" скорость " << L" "
                    << SpeedCategoryText(category) << L" (" << speed << L") не кратна " << 5 << L"\n";
                break;
            }
        }
        CheckCoord(out, aprinfo, L"Начало участка проектной скорости", piece.section.start);
        CheckCoord(out, aprinfo, L"Конец участка проектной скорости", piece.section.end);
        if (i == 0)
            continue;
        // Pieces made by MergeSpeeds share their boundaries, so the overlap and gap tests matter
        // for speeds that were filled in some other way.
        const VWayCoord& previousEnd = speeds[i - 1].section.end;
        if (piece.section.start < previousEnd)
            out << L"Пересечение границ участков скоростей "
                << FormatWaySection(VWaySection(previousEnd, piece.section.start)) << L"\n";
        else if (previousEnd < piece.section.start)
        {
            // The gap is measured in absolute coordinates, since kilometre and metre cannot simply
            // be subtracted across a kilometre boundary. A gap of 4 m passes, one of 6 m is
            // reported.
            const VRange hole = aprinfo.GetAbsSection(VWaySection(previousEnd, piece.section.start));
            if (std::fabs(hole.Length()) > 5)
                out << L"Не заполнен участок скоростей "
                    << FormatWaySection(VWaySection(previousEnd, piece.section.start)) << L"\n";
        }
    }
    for (const VRepairProfileMark& mark : referenceMarks)
        CheckCoord(out, aprinfo, L"Метка проектного профиля", mark.coord);
    for (const VRepairProfileMark& mark : projectMarks)
        CheckCoord(out, aprinfo, L"Метка исполненного профиля", mark.coord);
    for (std::size_t i = 0; i < curves.size(); ++i)
    {
        CheckCoord(out, aprinfo, L"Начало проектной кривой", curves[i].start);
        // Curves may touch, and a gap between them is not reported, since straight track can lie
        // there. Only a start before the previous end is a problem.
        if (i > 0 && curves[i].start < curves[i - 1].end)
            out << L"Пересечение границ проектных кривых "
                << FormatWaySection(VWaySection(curves[i - 1].end, curves[i].start)) << L"\n";
    }
    return out.str();
}
