// The main-way load: the way of a direction that the ride runs on, its administrative structure, the passport
// objects valid on the ride date and the lists that only main-line ways have.

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/strlib/CurrentError.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/aprinfo/VAprinfoCurveLoader.h"
#include "calclib/aprinfo/VAprinfoDbLoader.h"
#include "calclib/aprinfo/VAprinfoObjectLoaders.h"
#include "calclib/aprinfo/VAprinfoPredicates.h"
#include "calclib/aprinfo/VWayMarkerCollectors.h"
#include "calclib/options/VDetectOptions.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBTransactionGuard.h"

#include <cmath>
#include <vector>

namespace
{
// The value -1 alone means "no speed": -1 gives an unset VSpeed, while 0 gives a set speed of 0.
// Callers for which 0 also means "none" must test for it themselves, as LoadTemporarySpeeds does
// for its passenger column.
VSpeed SpeedOrUnset(std::int64_t value)
{
    return value == -1 ? VSpeed() : VSpeed(static_cast<std::int32_t>(value));
}

// Speeds of the passenger, freight and empty freight categories; -1 leaves a category unset.
VSpeeds ThreeSpeeds(VSpeed passenger, VSpeed freight, VSpeed emptyFreight)
{
    // Starts from an empty set and touches a category only when its speed is set, so a missing
    // speed never turns into a zero limit.
    VSpeeds speeds;
    if (passenger.IsSet())
        speeds.SetSpeed(PassengerCategory, passenger);
    if (freight.IsSet())
        speeds.SetSpeed(FreightCategory, freight);
    if (emptyFreight.IsSet())
        speeds.SetSpeed(EmptyFreightCategory, emptyFreight);
    return speeds;
}

// Norms on straight track: touching rows of one value become one record.
void LoadStraightNorms(const VAprinfoLoadContext& context, VAprinfoParameter<VAprinfoIndexRecord>& list,
                       const std::wstring& kind, std::int32_t fillerValue)
{
    // The word in kind is pasted into table, key and column names: "width" reads apr_norma_width,
    // its _period table and enu_norma_width. It therefore has to be a fixed word from the code, as
    // in the two calls of LoadPassportObjects, and not a value from outside.
    const auto rows = context.Query(L"select e.norma, t.start_km, t.start_m, t.end_km, t.end_m from apr_norma_" + kind +
                                    L" t inner join apr_norma_" + kind + L"_period p on t.apr_norma_" + kind +
                                    L"_period_id = p.id inner join enu_norma_" + kind + L" e on t.enu_norma_" + kind +
                                    L"_id = e.id " + context.Where() + L"order by t.start_km, t.start_m");
    for (std::size_t row = 0; row < rows.GetRowCount(); ++row)
    {
        VAprinfoIndexRecord norm;
        norm.value = ReadInt(rows, row, 0);
        norm.base = context.AbsCoord(rows, row, 1, 2);
        norm.end = context.AbsCoord(rows, row, 3, 4);
        // Rows are dropped before the joining step, so a norm outside the loaded range neither
        // enters the list nor stretches the record before it.
        if (!OverlapsLoadedRange(norm, context.aprinfo))
            continue;
        // The comparison is with the last record alone, which is enough because the query sorts
        // rows by start. Rows 10001-10501 and 10501-11001 of one value become the single record
        // 10001-11001; with different values, or a gap between them, they stay two records.
        if (list.GetCount() != 0 && list.GetLast().end == norm.base && list.GetLast().value == norm.value)
            list.GetLast().end = norm.end;
        else
            list.Add(norm);
    }
    // The filler goes in when the query returned rows, even if none of them fell into the loaded
    // range. A way with no norm rows keeps an empty list, so absent data stays distinguishable
    // from the default norm.
    if (rows.GetRowCount() != 0)
    {
        VAprinfoIndexRecord filler;
        filler.value = fillerValue;
        list.FillGaps(context.aprinfo.absCoordBase, context.aprinfo.absCoordEnd, filler);
    }
}

// Loads the thread of straight track. The value is in column 0 and the range in the four columns
// from 1 on, which is why 1 is passed to AddRangeRecords as the first range column.
void LoadStraightThread(const VAprinfoLoadContext& context)
{
    VAprinfo& aprinfo = context.aprinfo;
    const auto rows = context.Query(L"select t.enu_side_id, t.start_km, t.start_m, t.end_km, t.end_m "
                                    L"from apr_straight_side t inner join apr_straight_side_period p "
                                    L"on t.apr_straight_side_period_id = p.id " +
                                    context.Where() + L"order by t.start_km, t.start_m");
    aprinfo_load::AddRangeRecords(aprinfo.threadStraightList, context, rows, 1, aprinfo_load::VRangeRows::InLoadedRange,
                                  [&](VAprinfoIndexRecord& thread, std::size_t row)
                                  { thread.value = ReadInt(rows, row, 0); });
    // Stretches between the rows get the value 1; as with the norms, a way without any rows is
    // left with an empty list instead of one made of filler.
    if (rows.GetRowCount() != 0)
    {
        VAprinfoIndexRecord filler;
        filler.value = 1;
        aprinfo.threadStraightList.FillGaps(aprinfo.absCoordBase, aprinfo.absCoordEnd, filler);
    }
}

// Turns each check-section row into values of eleven types, all sharing the range of that row.
void LoadCheckSections(const VAprinfoLoadContext& context)
{
    // Check-section type with the column of its mean; the deviation is the column after it.
    static constexpr std::pair<std::int32_t, std::size_t> COLUMNS[] = {
        {1, 4}, {0, 6}, {2, 8}, {3, 10}, {4, 12}, {5, 14}, {6, 16}, {7, 18}, {8, 20}, {9, 22}, {10, 24}};
    // COLUMNS must follow the select list below. Columns 0-3 are the range and the pairs start at
    // 4: type 1 takes avg_width and sko_width from 4 and 5, type 0 takes avg_level and sko_level
    // from 6 and 7, and type 10 ends the list with 24 and 25. A column inserted in the query
    // shifts every pair after it.
    VAprinfo& aprinfo = context.aprinfo;
    const auto rows = context.Query(
        L"select t.start_km, t.start_m, t.end_km, t.end_m, t.avg_width, t.sko_width, t.avg_level, t.sko_level, "
        L"t.podukl_mo, t.podukl_sko, t.r_podukl_mo, t.r_podukl_sko, t.shgr_mo, t.shgr_sko, t.r_shgr_mo, "
        L"t.r_shgr_sko, t.izn_ng_mo, t.izn_ng_sko, t.r_izn_ng_mo, t.r_izn_ng_sko, t.plecho_mo, t.plecho_sko, "
        L"t.r_plecho_mo, t.r_plecho_sko, t.box_mo, t.box_sko "
        L"from apr_check_sections t inner join apr_check_sections_period p "
        L"on t.apr_check_sections_period_id = p.id " +
        context.Where() + L"order by t.start_km, t.start_m;");
    for (std::size_t row = 0; row < rows.GetRowCount(); ++row)
    {
        // One area object serves all the types of the row, so its range and its isThere mark have
        // to be complete before the loop over COLUMNS.
        VAprinfoControlAreaRecord area;
        area.isThere = 1;
        area.base = context.AbsCoord(rows, row, 0, 1);
        area.end = context.AbsCoord(rows, row, 2, 3);
        if (!OverlapsLoadedRange(area, aprinfo))
            continue;
        for (const auto& [type, column] : COLUMNS)
            AddControlAreaValues(area, aprinfo.checkSections, type, rows, row, column, column + 1);
    }
}

// Loads the speeds set by order from a stored procedure, which is given the way, a flag and the
// date. The flag is the inverse of instruction436: 0 is sent when the instruction applies and 1
// when it does not.
void LoadOrderSpeeds(const VAprinfoLoadContext& context, bool instruction436)
{
    // Train category of each speed column of the procedure; category 3 has no column.
    static constexpr VSpeedCategory CATEGORIES[] = {0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
    VAprinfo& aprinfo = context.aprinfo;
    const auto rows = context.Query(
        L"select speed1, speed2, speed3, speed4, speed5, speed6, speed7, speed8, speed9, speed10, speed11, "
        L"speed12, speed13, start_abs, end_abs from GET_SPEEDS_SECTIONS(" +
        std::to_wstring(context.wayId) + L", " + (instruction436 ? L"0" : L"1") + L", '" + context.date + L"');");
    for (std::size_t row = 0; row < rows.GetRowCount(); ++row)
    {
        VAprinfoSpeedRecord speed;
        // The procedure returns ready absolute coordinates in columns 13 and 14, after the
        // thirteen speeds, so they are read as doubles and do not pass through context.AbsCoord as
        // kilometre and metre pairs do.
        speed.base = ReadDouble(rows, row, 13);
        speed.end = ReadDouble(rows, row, 14);
        if (!OverlapsLoadedRange(speed, aprinfo))
            continue;
        // The column index is not the category: column 3 (speed4) goes to category 4, and column
        // 12 (speed13) to category 13. Adding a speed to the query means extending CATEGORIES and
        // moving the two coordinate columns.
        for (std::size_t column = 0; column < std::size(CATEGORIES); ++column)
        {
            const std::int32_t value = ReadInt(rows, row, column);
            // Zero and negative values leave the category unset in this record.
            if (value > 0)
                speed.spd.SetSpeed(CATEGORIES[column], VSpeed(value));
        }
        aprinfo.speedList.Add(speed);
    }
    std::wstring gaps;
    // A false result does not stop the load. The stretches named in gaps are put in front of the
    // message gathered so far, and error is raised for the caller to see.
    if (!aprinfo.speedList.FillSpeedGaps(aprinfo.absCoordBase, aprinfo.absCoordEnd, &aprinfo, gaps))
    {
        aprinfo.error = true;
        aprinfo.message = L"Отсутствуют скорости по приказу:" + gaps + L"\n" + aprinfo.message;
    }
    // Set whether or not gaps were found, so speedStatus says nothing about completeness; error
    // and message do.
    aprinfo.speedStatus = 1;
}

// Writes to the stream and copies nothing. The cast drops the fraction of the kilometres: three
// curves with a span of 2750 are logged as "3 шт / 2 км".
void CopyPresentCurveCount(const VAprinfoCurveSet& curves, std::wostream& out, const wchar_t* name)
{
    out << name << L" " << CountPresentCurves(curves.curvePlanList) << L" шт / "
        << static_cast<int>(GetCurvesSpan(curves.curvePlanList) / 1000) << L" км";
}

// Picks one source of passport curves by the options and moves the result into crvPassport. The
// set is built in a local object, so crvPassport is replaced in one step after the chosen loader
// has returned.
void LoadPassportCurves(const VAprinfoLoadContext& context)
{
    VAprinfo& aprinfo = context.aprinfo;
    const VDetectOptions& options = VDetectOptions::CheckInitialized(VDetectOptions::Instance());
    // Stays untouched until one branch fills it; the last branch returns early and does not use
    // it.
    VAprinfoCurveSet chosen;
    if (options.IsPassportAuto())
    {
        VLogStream(LogLevelDebug) << L"Автоматический выбор источника кривых";
        VAprinfoCurveSet ekasui;
        VAprinfoCurveSet di;
        VAprinfoCurveSet velta;
        // This source is read by way alone, with no date passed, while the two loads after it also
        // take the ride date.
        LoadCurvesFromCrvPoints(aprinfo, ekasui, context.database, context.transaction, context.wayId);
        LoadCurvesFromZeroLines(aprinfo, di, context.database, context.transaction, context.wayId, context.date);
        LoadCurvesFromAprCurve(aprinfo, velta, context.database, context.transaction, context.wayId, context.date);
        {
            // The counts are logged before the choice below, since the chosen set is moved from
            // and can no longer be counted.
            VLogStream log(LogLevelDebug);
            CopyPresentCurveCount(ekasui, log, L"Кривые ЕКАСУИ");
            log << L"; ";
            CopyPresentCurveCount(di, log, L"ДИ");
            log << L"; ";
            CopyPresentCurveCount(velta, log, L"ВЕЛТА");
        }
        // The first source with at least one present curve wins, in the order ЕКАСУИ, ДИ, ВЕЛТА.
        // With counts of 0, 4 and 9 the set of 4 is taken; the larger count does not matter. The
        // last source is taken even when it is empty too.
        if (CountPresentCurves(ekasui.curvePlanList) > 0)
            chosen = std::move(ekasui);
        else if (CountPresentCurves(di.curvePlanList) > 0)
            chosen = std::move(di);
        else
            chosen = std::move(velta);
    }
    else if (options.IsPassportEkasui())
    {
        VLogStream(LogLevelDebug) << L"Используются кривые ЕКАСУИ";
        LoadCurvesFromCrvPoints(aprinfo, chosen, context.database, context.transaction, context.wayId);
    }
    else if (options.IsPassportDI())
    {
        VLogStream(LogLevelDebug) << L"Используются кривые ДИ";
        LoadCurvesFromZeroLines(aprinfo, chosen, context.database, context.transaction, context.wayId, context.date);
    }
    else if (options.IsPassportVelta())
    {
        VLogStream(LogLevelDebug) << L"Используются кривые ВЕЛТА";
        LoadCurvesFromAprCurve(aprinfo, chosen, context.database, context.transaction, context.wayId, context.date);
    }
    else
    {
        VLogStream(LogLevelWarn) << L"Паспортные кривые не загружены";
        // With no source selected the passport is emptied and its source is named "нет". The
        // return keeps the assignment at the end from overwriting that name with the one of an
        // unfilled set.
        aprinfo.crvPassport.Clear();
        aprinfo.crvPassport.dataSource = L"нет";
        return;
    }
    aprinfo.crvPassport = std::move(chosen);
}

// Makes a kilometre that starts at metre 1. The sign of len is the caller's choice: negative marks
// a way numbered against travel. The bounds are left for LoadKilometres to lay out.
VAprinfoKmRecord DefaultKm(std::int32_t km, float len)
{
    VAprinfoKmRecord record;
    record.km = km;
    record.len = len;
    record.start_m = 1;
    return record;
}
} // namespace

namespace aprinfo_load
{
// The kilometres of the section: default ones corrected by the non-standard kilometres of the way, laid end
// to end from the first; then the loaded range. A way numbered against the direction of travel gets the same
// kilometres with negative lengths, from the section's start kilometre down to its end kilometre.
void LoadKilometres(const VAprinfoLoadContext& context)
{
    // Everything else in the load depends on this step, because the coordinate range it sets at
    // the end is what the other loaders fill and trim their lists to.
    VAprinfo& aprinfo = context.aprinfo;
    const VWaySection& section = aprinfo.section;
    const auto defaultLength = static_cast<float>(aprinfo.defaultKmLength);
    // The direction is judged by kilometre numbers alone, so a section that starts and ends within
    // one kilometre counts as rising.
    const bool falling = section.start.km > section.end.km;
    if (!falling)
    {
        // The last kilometre is left out of the loop because it may be partial. A section from km
        // 10 to km 12 m 350 gives full kilometres 10 and 11 and a km 12 of length 350; with an end
        // at metre 0 there is no km 12 at all.
        for (std::int32_t km = section.start.km; km < section.end.km; ++km)
            aprinfo.kmList.Add(DefaultKm(km, defaultLength));
        if (section.end.m > 0)
            aprinfo.kmList.Add(DefaultKm(section.end.km, section.end.m));
    }
    else
    {
        // Here the end kilometre is included and gets the full default length whatever its metre:
        // km 12 down to km 10 gives three records.
        for (std::int32_t km = section.start.km; km >= section.end.km; --km)
            aprinfo.kmList.Add(DefaultKm(km, -defaultLength));
    }

    // Of a kilometre stored twice (with a length and as missing) the row written last, of the greater id, is read
    // last and gives the kilometre its length, as in the database's coordinates.
    const auto rows = context.Query(L"select t.km, t.start_m, t.end_m, t.len from tpl_nst_km t inner join "
                                    L"tpl_nst_km_period p on t.tpl_nst_km_period_id = p.id where " +
                                    MakePeriodCondition(L"p", context.date, context.wayId) + L" order by t.km, t.id");
    // A reference to the list's own records, so the corrections below change kmList in place.
    auto& kms = aprinfo.kmList.GetRecords();
    // The kilometres of metres without a length (the rows of a GORS package's KM.00.xml), which take the length 0 as
    // a length that disagrees with the metres does: told once a load, as many ways hold many of them.
    std::vector<std::int32_t> withoutLength;
    for (std::size_t row = 0; row < rows.GetRowCount(); ++row)
    {
        const std::int32_t km = ReadInt(rows, row, 0);
        std::int32_t start = ReadInt(rows, row, 1);
        const std::int32_t end = ReadInt(rows, row, 2);
        const std::int32_t stored = ReadInt(rows, row, 3);
        // Metres count from 1, as in the default kilometres, so a row written from metre 0 is
        // moved to 1 before its length is worked out. A row with both metres 0 is left as it is.
        if (start == 0 && end != 0)
            start = 1;
        std::int32_t length = end - start;
        // One metre of difference is tolerated and the length from the metres stands: metres 1 to
        // 900 with a stored 900 give 899. Beyond that the stored length wins: metres 1 to 900 with
        // a stored 850 give 850, and the disagreement is logged.
        if (std::abs(end - start - stored) > 1)
        {
            // The null test is needed because a missing length and a stored 0 both arrive here as
            // a number. The check runs before the kilometre is looked up, so the messages can also
            // name kilometres outside the section.
            if (rows.GetField(row, 3).IsNull())
                withoutLength.push_back(km);
            else
                VLogStream(LogLevelError) << L"км " << km << L"; start " << start << L"; end " << end << L"; len "
                                          << stored;
            length = stored;
        }
        for (VAprinfoKmRecord& record : kms)
        {
            // Rows correct kilometres that already exist and never add any; a row for a kilometre
            // outside the section changes nothing. The sign is applied again here, as the row
            // holds a positive length.
            if (record.km == km)
            {
                record.len = static_cast<float>(falling ? -length : length);
                record.start_m = static_cast<float>(start);
                break;
            }
        }
    }

    if (!withoutLength.empty())
        VLogStream(LogLevelWarn) << L"Нестандартные километры без длины, взята длина 0: " << withoutLength.size()
                                  << L" (первый км " << withoutLength.front() << L")";
    // Only the first kilometre takes its position from its number; each later one begins where the
    // previous ends, so a long or short kilometre shifts all after it. With km 10 starting at
    // 10001 and 1000 long, and km 11 1100 long, km 12 begins at 12101.
    for (std::size_t i = 0; i < kms.size(); ++i)
    {
        VAprinfoKmRecord& record = kms[i];
        const double length = std::fabs(record.len);
        if (i == 0)
            record.base =
                falling ? -(record.km * 1000.0 + record.start_m + length) : record.km * 1000.0 + record.start_m;
        else
            record.base = kms[i - 1].end;
        record.end = record.base + length;
    }
    for (VAprinfoKmRecord& record : kms)
    {
        // The signed length is taken again from the final bounds, and the pickets are built after
        // that, since at this point base, end and len all have their last values.
        record.len = static_cast<float>(falling ? -(record.end - record.base) : record.end - record.base);
        record.BuildPickets();
    }
    // This has to follow the layout of the kilometres. The loaded range covers the whole section
    // of the way, and the loaders that run later pass these two bounds to FillGaps and
    // MakeContiguous.
    aprinfo.absCoordBase = aprinfo.GetAbsCoord(section.start);
    aprinfo.absCoordEnd = aprinfo.GetAbsCoord(section.end);
}
} // namespace aprinfo_load

// Runs the loaders that depend on the way and the date. It clears nothing, and several loaders
// append, so the object should be empty beforehand, as LoadDirectionWay ensures. The result is
// true whenever it returns; failures come as exceptions, and data problems through error and
// message.
bool VAprinfo::LoadPassportObjects(VIBDatabase& database, VIBTransaction& transaction, std::int64_t wayId,
                                   const std::wstring& date, bool instruction436)
{
    // The context is const, but its aprinfo member refers to this object, so the loaders write
    // their results straight into it.
    const VAprinfoLoadContext context{*this, database, transaction, wayId, date};
    mode = L"База данных ВЕЛТА";
    if (instruction436)
        mode += L" (ЦДИ-436/р)";
    // Must stay first: it sets absCoordBase and absCoordEnd, which the loaders after it use as the
    // limits of their lists.
    aprinfo_load::LoadKilometres(context);
    LoadStraightNorms(context, nwidthStraightList, L"width", 1520);
    LoadStraightNorms(context, nlevelStraightList, L"level", 0);
    LoadCheckSections(context);
    aprinfo_load::LoadStations(context);
    LoadOrderSpeeds(context, instruction436);
    aprinfo_load::LoadBridges(context);
    aprinfo_load::LoadTunnels(context);
    aprinfo_load::LoadInsulatedJoints(context);
    aprinfo_load::LoadProfileMarks(context);
    aprinfo_load::LoadCrossings(context);
    aprinfo_load::LoadSwitches(context);
    aprinfo_load::LoadLongRails(context);
    aprinfo_load::LoadSleepers(context);
    LoadStraightThread(context);
    aprinfo_load::LoadBoltHoles(context);
    LoadPassportCurves(context);
    aprinfo_load::LoadRepairs(context);
    aprinfo_load::LoadRails(context);
    aprinfo_load::LoadRailBraces(context);
    aprinfo_load::LoadChamJoints(context);
    aprinfo_load::LoadTraffic(context);
    aprinfo_load::LoadWayClasses(context);
    aprinfo_load::LoadLineClasses(context);
    aprinfo_load::LoadGnss(context);
    return true;
}

namespace
{
// Track distances (ПЧ) of every period of the way, with the newest ЕКАСУИ version of their road.
void LoadDistances(const VAprinfoLoadContext& context)
{
    // The query has no date condition, so rows of all periods of the way take part, sorted by
    // start.
    VAprinfo& aprinfo = context.aprinfo;
    const auto rows = context.Query(
        L"select adm_distantion.code, adm_nod.code, adm_road.code, adm_distantion.name, enu_dist_name.name, "
        L"adm_nod.name, adm_road.name, tpl_dist_section.start_km, tpl_dist_section.start_m, "
        L"tpl_dist_section.end_km, tpl_dist_section.end_m, adm_road.id "
        L"from adm_distantion "
        L"inner join tpl_dist_section on adm_distantion.id = tpl_dist_section.adm_distantion_id "
        L"inner join tpl_dist_section_period on tpl_dist_section.tpl_dist_section_period_id = "
        L"tpl_dist_section_period.id "
        L"inner join adm_nod on adm_distantion.adm_nod_id = adm_nod.id "
        L"inner join adm_road on adm_nod.adm_road_id = adm_road.id "
        L"inner join enu_dist_name on adm_distantion.enu_dist_name_id = enu_dist_name.id "
        L"where tpl_dist_section_period.adm_way_id = " +
        std::to_wstring(context.wayId) + L" order by start_km, start_m;");
    // Invalid boundaries are collected over all rows and reported once after the loop. Rows that
    // are then dropped as outside the loaded range are checked as well.
    std::wstring problems;
    for (std::size_t row = 0; row < rows.GetRowCount(); ++row)
    {
        const VWayCoord start = ReadWayCoord(rows, row, 7, 8);
        const VWayCoord end = ReadWayCoord(rows, row, 9, 10);
        for (const VWayCoord& coord : {start, end})
        {
            if (const std::wstring problem = aprinfo.ValidateWayCoord(coord); !problem.empty())
                problems += problem + L"\n";
        }
        VAprinfoDistRecord distance;
        distance.base = aprinfo.GetAbsCoord(start);
        distance.end = aprinfo.GetAbsCoord(end);
        if (!OverlapsLoadedRange(distance, aprinfo))
            continue;
        distance.pchCode = ReadText(rows, row, 0);
        distance.nodCode = ReadInt(rows, row, 1);
        distance.roadCode = ReadInt(rows, row, 2);
        distance.pchName = ReadText(rows, row, 3);
        distance.distType = ReadText(rows, row, 4);
        distance.nodName = ReadText(rows, row, 5);
        distance.roadName = ReadText(rows, row, 6);
        // A failure here is not a failure of the load: the record goes without its version.
        // Versions are texts such as "2.10": the greatest is taken part by part as numbers, not by the text order
        // of the server's max().
        const std::wstring versionQuery = L"select distinct ekasui_ver from srv_ekasui where adm_road_id = " +
                                          std::to_wstring(rows.GetField(row, 11).GetInt());
        // Runs one more query for every distance that is kept, in the same transaction. The
        // adm_road.id in the last column of the main query serves this lookup alone and is not
        // stored in the record.
        try
        {
            VIBDataHandlerParameter versions;
            context.database.ExecuteQuery(context.transaction, WStringToString(versionQuery).c_str(), versions);
            for (std::size_t v = 0; v < versions.GetRowCount(); ++v)
            {
                const std::wstring version = ReadText(versions, v, 0);
                // Keeps a running maximum that starts from the record's default. After "2.9" the
                // version "2.10" replaces it, because 10 is greater than 9 as a number.
                if (VersionLess(distance.ekasuiVer, version))
                    distance.ekasuiVer = version;
            }
        }
        catch (...)
        {
            VLogStream(LogLevelError) << FormatDatabaseError(versionQuery, GetDatabaseErrorText(context.database));
        }
        aprinfo.pchList.Add(distance);
    }
    // Without rows the list stays empty and MakeContiguous is not run on it.
    if (rows.GetRowCount() == 0)
        return;
    // Bad boundaries raise error but do not stop the load; the distances are kept with the
    // coordinates they were given.
    if (!problems.empty())
    {
        aprinfo.error = true;
        aprinfo.message += L"Границы дистанций:\n" + problems + L"\n";
    }
    aprinfo.pchList.MakeContiguous(aprinfo.absCoordBase, aprinfo.absCoordEnd);
}

// Loads the divisions in one of two forms, by ПДБ or by ПД sections. Both queries return the same
// eight trailing fields in the same order, which lets a single loop read either of them.
void LoadDivisions(const VAprinfoLoadContext& context)
{
    VAprinfo& aprinfo = context.aprinfo;
    bool pdbForm = true;
    try
    {
        VIBDataHandlerParameter count;
        context.database.ExecuteQuery(context.transaction, "select count(id) from tpl_pd_section", count);
        // The ПД form needs two things: at least one row in tpl_pd_section and an option USE_PDB
        // that is not "Да". With an empty table the option is not consulted and the ПДБ form
        // stays.
        if (count.GetRowCount() == 1 && count.GetField(0, 0).GetInt() != 0)
            pdbForm = VDetectOptions::CheckInitialized(VDetectOptions::Instance()).GetVar(L"USE_PDB").ValueIs(L"Да");
    }
    catch (...)
    {
        // The ПДБ form is the one every database has.
        RethrowUnlessError();
    }
    const std::wstring way = std::to_wstring(context.wayId);
    const auto rows =
        pdbForm ? context.Query(L"select pdb.code, pdb.fio, pdbs.start_km, pdbs.start_m, pdbs.end_km, pdbs.end_m, "
                                L"pd.code, pd.fio, pchu.code, pchu.fio, pch.code, pch.name, pch.fio, edn.name "
                                L"from adm_pdb pdb inner join adm_pd pd on pdb.adm_pd_id = pd.id "
                                L"inner join adm_pchu pchu on pd.adm_pchu_id = pchu.id "
                                L"inner join adm_distantion pch on pchu.adm_distantion_id = pch.id "
                                L"inner join tpl_pdb_section pdbs on pdbs.adm_pdb_id = pdb.id "
                                L"inner join tpl_pdb_section_period pdbsp on pdbs.tpl_pdb_section_period_id = pdbsp.id "
                                L"inner join enu_dist_name edn on pch.enu_dist_name_id = edn.id "
                                L"where pdbsp.adm_way_id = " +
                                way + L" order by start_km, end_km;")
                : context.Query(L"select tpl_pd_section.start_km, tpl_pd_section.start_m, tpl_pd_section.end_km, "
                                L"tpl_pd_section.end_m, adm_pd.code, adm_pd.fio, adm_pchu.code, adm_pchu.fio, "
                                L"adm_distantion.code, adm_distantion.name, adm_distantion.fio, edn.name "
                                L"from adm_pd inner join adm_pchu on adm_pd.adm_pchu_id = adm_pchu.id "
                                L"inner join adm_distantion on adm_pchu.adm_distantion_id = adm_distantion.id "
                                L"inner join tpl_pd_section on tpl_pd_section.adm_pd_id = adm_pd.id "
                                L"inner join tpl_pd_section_period on tpl_pd_section.tpl_pd_section_period_id = "
                                L"tpl_pd_section_period.id "
                                L"inner join enu_dist_name edn on adm_distantion.enu_dist_name_id = edn.id "
                                L"where tpl_pd_section_period.adm_way_id = " +
                                way + L" order by start_km, end_km;");
    // Columns of the shared fields in each form: start, end, then pd code to distance type.
    const std::size_t startColumn = pdbForm ? 2 : 0;
    const std::size_t pdColumn = pdbForm ? 6 : 4;
    std::wstring problems;
    for (std::size_t row = 0; row < rows.GetRowCount(); ++row)
    {
        const VWayCoord start = ReadWayCoord(rows, row, startColumn, startColumn + 1);
        const VWayCoord end = ReadWayCoord(rows, row, startColumn + 2, startColumn + 3);
        for (const VWayCoord& coord : {start, end})
        {
            if (const std::wstring problem = aprinfo.ValidateWayCoord(coord); !problem.empty())
                problems += problem + L"\n";
        }
        VAprinfoDivisionRecord division;
        division.isThere = 1;
        division.base = aprinfo.GetAbsCoord(start);
        division.end = aprinfo.GetAbsCoord(end);
        if (!OverlapsLoadedRange(division, aprinfo))
            continue;
        // In the ПД form these two fields keep their defaults, as its query has no such columns.
        if (pdbForm)
        {
            division.pdbCode = ReadText(rows, row, 0);
            division.pdbFio = ReadText(rows, row, 1);
        }
        division.pdCode = ReadText(rows, row, pdColumn);
        division.pdFio = ReadText(rows, row, pdColumn + 1);
        division.pchuCode = ReadText(rows, row, pdColumn + 2);
        division.pchuFio = ReadText(rows, row, pdColumn + 3);
        division.pchCode = ReadText(rows, row, pdColumn + 4);
        division.pchName = ReadText(rows, row, pdColumn + 5);
        division.pchFio = ReadText(rows, row, pdColumn + 6);
        division.distType = ReadText(rows, row, pdColumn + 7);
        aprinfo.divisionList.Add(division);
    }
    if (!problems.empty())
    {
        aprinfo.error = true;
        aprinfo.message += L"Границы подразделений:\n" + problems + L"\n";
    }
    // The condition is the number of divisions kept, not the number of rows read as in the norm
    // loaders: if every row lay outside the loaded range, the list stays empty. Fillers are
    // default records, without the isThere mark set above.
    if (aprinfo.divisionList.GetCount() != 0)
        aprinfo.divisionList.FillGaps(aprinfo.absCoordBase, aprinfo.absCoordEnd, VAprinfoDivisionRecord());
}

void LoadTemporarySpeeds(const VAprinfoLoadContext& context)
{
    // Loads the temporary speed limits valid on the date, with their reason and period, and fills
    // the rest of the loaded range with default records that carry no limit.
    VAprinfo& aprinfo = context.aprinfo;
    const auto rows = context.Query(
        L"select t.speed1, t.speed2, t.speed3, t.start_km, t.start_m, t.end_km, t.end_m, e.id, e.name, e.s_name, "
        L"p.start_date, p.end_date from apr_tempspeed t "
        L"inner join apr_tempspeed_period p on t.apr_tempspeed_period_id = p.id "
        L"inner join enu_tempspeed_reason e on t.enu_tempspeed_reason_id = e.id " +
        context.Where() + L"order by t.start_km, t.start_m");
    aprinfo_load::AddRangeRecords(
        aprinfo.speedTmpList, context, rows, 3, aprinfo_load::VRangeRows::InLoadedRange,
        [&](VAprinfoTempSpeedRecord& speed, std::size_t row)
        {
            // Passenger speed is treated differently from the other two: 0 or less leaves it
            // unset, while for freight and empty freight just -1 does. A row of 0, 0, -1 gives an
            // unset passenger speed, a freight speed of 0 and an unset empty freight speed.
            const std::int64_t passenger = rows.GetField(row, 0).GetInt();
            speed.spd =
                ThreeSpeeds(passenger > 0 ? VSpeed(static_cast<std::int32_t>(passenger)) : VSpeed(),
                            SpeedOrUnset(rows.GetField(row, 1).GetInt()), SpeedOrUnset(rows.GetField(row, 2).GetInt()));
            speed.reason_id = ReadInt(rows, row, 7);
            speed.reason_full = ReadText(rows, row, 8);
            speed.reason_short = ReadText(rows, row, 9);
            speed.time_start = ReadDate(rows, row, 10);
            speed.time_end = ReadDate(rows, row, 11);
        });
    if (rows.GetRowCount() != 0)
        aprinfo.speedTmpList.FillGaps(aprinfo.absCoordBase, aprinfo.absCoordEnd, VAprinfoTempSpeedRecord());
}

// Appends the objects of the rows in their order, each after an absent record over the stretch from the end of
// the one before, and an absent record from the last up to the end of the loaded range; then makes the list
// contiguous. An object's range comes from the four columns from firstColumn on, its other fields from
// read(object, row).
template <class R, class Read>
void AddObjectsBetweenAbsentRecords(VAprinfoParameter<R>& list, const VAprinfoLoadContext& context,
                                    const VIBDataHandlerParameter& rows, std::size_t firstColumn, Read read)
{
    const VAprinfo& aprinfo = context.aprinfo;
    // Tracks where the next absent record begins. The lambda captures it by reference, so it sees
    // the update made after each object.
    double runningEnd = aprinfo.absCoordBase;
    const auto addAbsent = [&](double end)
    {
        R absent;
        absent.base = runningEnd;
        absent.end = end;
        list.Add(absent);
    };
    for (std::size_t row = 0; row < rows.GetRowCount(); ++row)
    {
        R object;
        aprinfo_load::SetRange(object, context, rows, row, firstColumn);
        // With a loaded range of 10001-13001 and objects at 10501-10601 and 11001-11201, the list
        // becomes absent 10001-10501, object, absent 10601-11001, object, absent 11201-13001. Rows
        // must come sorted by start, as both callers' queries ask for.
        addAbsent(object.base);
        object.isThere = 1;
        // The range and the isThere mark are set before read is called, so the callback has just
        // the object's own fields to fill.
        read(object, row);
        list.Add(object);
        runningEnd = object.end;
    }
    // With no rows this would produce one absent record over the whole range; both callers return
    // earlier in that case and leave their lists empty.
    addAbsent(aprinfo.absCoordEnd);
    list.MakeContiguous(aprinfo.absCoordBase, aprinfo.absCoordEnd);
}

// Tags are points and not ranges, so there are no gaps to fill. Every tag valid on the date is
// kept, with no check against the loaded range.
void LoadRfid(const VAprinfoLoadContext& context)
{
    const auto rows = context.Query(L"select t.km, t.m, t.name from apr_rfid t inner join apr_rfid_period p "
                                    L"on t.apr_rfid_period_id = p.id " +
                                    context.Where() + L"order by t.km, t.m;");
    for (std::size_t row = 0; row < rows.GetRowCount(); ++row)
    {
        VAprinfoRFID tag;
        tag.coord = context.AbsCoord(rows, row, 0, 1);
        tag.name = ReadText(rows, row, 2);
        context.aprinfo.rfidList.Add(tag);
    }
}

// A test run holds its dates in its own row, so the period condition applies to apr_testrun itself
// and there is no join to a period table.
void LoadTestRuns(const VAprinfoLoadContext& context)
{
    VAprinfo& aprinfo = context.aprinfo;
    const auto rows =
        context.Query(L"select t.enu_machine_type_id, t.start_km, t.start_m, t.end_km, t.end_m, "
                      L"t.start_date, t.end_date, t.speed1 from apr_testrun t where " +
                      MakePeriodCondition(L"t", context.date, context.wayId) + L" order by t.start_km, t.start_m");
    if (rows.GetRowCount() == 0)
        return;
    // The range starts at column 1, after the machine type; the dates and the speed follow it in
    // columns 5 to 7.
    AddObjectsBetweenAbsentRecords(aprinfo.testrunList, context, rows, 1,
                                   [&](VAprinfoTestrunRecord& run, std::size_t row)
                                   {
                                       run.machine = ReadInt(rows, row, 0);
                                       run.date_start = ReadDate(rows, row, 5);
                                       run.date_end = ReadDate(rows, row, 6);
                                       const VSpeed speed = SpeedOrUnset(rows.GetField(row, 7).GetInt());
                                       // The table has one speed per run, which is applied to the
                                       // passenger, freight and empty freight categories alike; -1
                                       // leaves all three unset.
                                       run.spd = ThreeSpeeds(speed, speed, speed);
                                   });
}

void LoadSubgrade(const VAprinfoLoadContext& context)
{
    VAprinfo& aprinfo = context.aprinfo;
    const auto rows = context.Query(L"select t.start_km, t.start_m, t.end_km, t.end_m, t.comment "
                                    L"from apr_deform_subgrade t inner join apr_deform_subgrade_period p "
                                    L"on t.apr_deform_subgrade_period_id = p.id " +
                                    context.Where() + L"order by t.start_km, t.start_m;");
    if (rows.GetRowCount() == 0)
        return;
    // The list is emptied after the check for rows, so a way without subgrade rows leaves it as it
    // was.
    aprinfo.subgradeList.Clear();
    AddObjectsBetweenAbsentRecords(aprinfo.subgradeList, context, rows, 0,
                                   [&](VAprinfoObjectDescrRecord& deformation, std::size_t row)
                                   { deformation.descr = ReadText(rows, row, 4); });
}
} // namespace

bool VAprinfo::LoadDirectionWay(VIBDatabase& database, const std::wstring& directionCode, const std::wstring& wayCode,
                                const VWaySection& rideSection, const VDateTime& rideDate)
{
    // Resets the object first, because the loaders below mostly append to its lists.
    Clear();
    message.clear();
    if (!database.IsConnected())
    {
        // Here message alone explains the failure; error is not raised, unlike in the other cases
        // that return false.
        message = L"Отсутствует соединение с БД";
        return false;
    }
    dateRide = rideDate;
    dateMakeinfo = rideDate;
    const std::wstring date = rideDate.FormatIsoDate();
    VWaySection ride = rideSection;
    // The overlap test below expects the ride to run from the lower to the higher coordinate, so a
    // ride given backwards is turned round in a local copy.
    if (VWayCoord::IsAfter(ride.start, ride.end))
        std::swap(ride.start, ride.end);

    VIBTransaction transaction;
    database.StartReadOnlyTransaction(transaction);
    // The guard is declared outside the try block, so it outlives the catch blocks. Any exit
    // before Commit, including the early returns, leaves the transaction for the guard to finish.
    VIBTransactionGuard guard(database, transaction);
    try
    {
        const auto kmLength =
            RunAprinfoQuery(*this, database, transaction, L"select default_km_length from srv_options");
        // Must be read before LoadKilometres, which builds its kilometres from this length. If
        // srv_options has no row, the present value stays.
        if (kmLength.GetRowCount() != 0)
            defaultKmLength = ReadInt(kmLength, 0, 0);

        // The order makes the choice among several overlapping ways of one code the same on every load.
        VIBDataHandlerParameter ways;
        try
        {
            database.QueryWithParams(
                transaction,
                "select adm_direction.code, adm_direction.name, adm_way.code, adm_way.id, gwp.start_km, gwp.start_m, "
                "gwp.end_km, gwp.end_m, adm_direction.enu_dir_type_id from adm_direction "
                "inner join adm_way on adm_way.adm_direction_id = adm_direction.id "
                "inner join GET_WAY_COORD_DP gwp on gwp.adm_way_id = adm_way.id "
                "where adm_direction.code = ? and adm_way.code = ? order by adm_way.id",
                {MakeTextParam(directionCode), MakeTextParam(wayCode)}, ways);
        }
        catch (...)
        {
            // A failed query is turned into an empty result, so it ends in the "not found" message
            // and a false return below, not in an exception.
            ways = VIBDataHandlerParameter();
        }
        std::int64_t wayId = -1;
        bool found = false;
        try
        {
            for (std::size_t row = 0; row < ways.GetRowCount() && !found; ++row)
            {
                const VWayCoord start = ReadWayCoord(ways, row, 4, 5);
                const VWayCoord end = ReadWayCoord(ways, row, 6, 7);
                // Both conditions are needed for an overlap. A way of km 10-20 matches a ride of
                // km 15-25, as 20 is after 15 and 25 is after 10; a way of km 30-40 fails the
                // second, as 25 is not after 30.
                if (!(VWayCoord::IsAfter(end, ride.start) && VWayCoord::IsAfter(ride.end, start)))
                    continue;
                found = true;
                dirCode = ReadText(ways, row, 0);
                dirName = ReadText(ways, row, 1);
                wayName = ReadText(ways, row, 2);
                wayId = ways.GetField(row, 3).GetInt();
                // The section is that of the way and not of the ride, so the whole way is loaded
                // even for a short ride.
                section = VWaySection(start, end);
                dirType = ReadInt(ways, row, 8);
            }
        }
        catch (...)
        {
            message = L"Ошибка при получении информации о пути";
            error = true;
            return false;
        }
        if (!found)
        {
            message = L"Направление/путь отсутствуют в базе";
            error = true;
            return false;
        }
        VLogStream(LogLevelDebug) << dirCode << L"-" << wayName << L": way_id = " << wayId;

        // Serves the loaders called directly from here. LoadPassportObjects builds its own context
        // from the same values.
        const VAprinfoLoadContext context{*this, database, transaction, wayId, date};
        ekasuiWayCode.clear();
        const auto codes = context.Query(L"select adm_road.code, adm_ekasui_code.ekasui_id from adm_ekasui_code "
                                         L"inner join adm_road on adm_ekasui_code.adm_road_id = adm_road.id "
                                         L"where adm_ekasui_code.adm_way_id = " +
                                         std::to_wstring(wayId));
        for (std::size_t row = 0; row < codes.GetRowCount(); ++row)
            ekasuiWayCode.try_emplace(ReadText(codes, row, 0), ReadText(codes, row, 1));

        const auto dateRows =
            context.Query(L"select date_comp from get_last_date_comp(" + std::to_wstring(wayId) + L")");
        // Anything but exactly one row is logged and leaves dateComp as it was, and the load goes
        // on.
        if (dateRows.GetRowCount() == 1)
            dateComp = ReadDate(dateRows, 0, 0);
        else
            VLogStream(LogLevelWarn) << L"Некорректный результат функции GET_LAST_DATE_COMP()";

        const bool instruction436 = VDetectOptions::CheckInitialized(VDetectOptions::Instance()).IsInstruction436();
        // Has to precede the loaders below: it lays out the kilometres and the loaded range by
        // which they place and trim their records.
        LoadPassportObjects(database, transaction, wayId, date, instruction436);
        LoadDistances(context);
        LoadDivisions(context);
        LoadTemporarySpeeds(context);
        LoadRfid(context);
        LoadTestRuns(context);
        markers.Clear();
        // The way is looked up here by direction code and way name, not by its id, and the call is
        // given the database without the transaction opened above.
        LoadWayMarkersFromDatabase(markers, database, dirCode, wayName);
        markers_passport.Clear();
        // Collects from the lists of this object, so it must come after the passport loaders that
        // fill them.
        CollectPassportMarkers(markers_passport, *this);
        LoadSubgrade(context);

        // The report on missing data covers the loaded range and is placed before the messages the
        // loaders have gathered, so it runs after the last of them.
        const std::wstring report = GetMissingDataReport(VRange(absCoordBase, absCoordEnd));
        message = message.empty() ? report : report + message;
        guard.Commit();
    }
    catch (const VException& failure)
    {
        // VException is caught separately because its text is already wide, while that of
        // std::exception has to be converted. In all three cases the text is stored first and the
        // exception then goes on to the caller, with isLoaded not set.
        error = true;
        message += L"Ошибка при загрузке априорных данных: " + failure.what() + L"\n";
        throw;
    }
    catch (const std::exception& failure)
    {
        error = true;
        message += L"Ошибка при загрузке априорных данных: " + StringToWString(failure.what()) + L"\n";
        throw;
    }
    catch (...)
    {
        error = true;
        message += L"Ошибка при загрузке априорных данных\n";
        throw;
    }
    // Runs after the commit and outside the try block, so an exception from here reaches the
    // caller without the load message being added.
    CompleteDefaults();
    // Set as the last step of a completed load. A true result does not mean that the data is
    // complete: missing order speeds or bad boundaries leave error raised, so callers have to look
    // at error and message as well.
    isLoaded = true;
    return true;
}
