/*
 * Fills the lists of a VAprinfo container with the objects of one way, read from the database. The
 * loaders share a VAprinfoLoadContext: a loader sends its statement through Query, turns kilometre
 * and metre columns into absolute coordinates and appends records to its list. Fields are read by
 * column position, so a change to a select list must be matched in the reads below it. Lists that
 * have to cover the whole range are closed by MergeByPriority, FillGaps or hand-made fillers
 * followed by MakeContiguous; point objects get no fillers. absCoordBase and absCoordEnd must hold
 * the loaded range before these loaders run.
 */
#include "calclib/aprinfo/VAprinfoObjectLoaders.h"

#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/aprinfo/VAprinfoDbLoader.h"
#include "calclib/aprinfo/VAprinfoPredicates.h"

#include <boost/lexical_cast.hpp>

// The method is const, yet the load can still write to the container, because the context holds it
// by reference. Since a failed query also gives no rows, a loader that sees zero rows cannot tell
// failure from absence by the count alone.
VIBDataHandlerParameter VAprinfoLoadContext::Query(const std::wstring& statement) const
{
    return RunAprinfoQuery(aprinfo, database, transaction, statement);
}

// The alias p is fixed here, so a statement that appends this text must join its period table
// under that name. The trailing blank lets callers append "order by" directly.
std::wstring VAprinfoLoadContext::Where() const
{
    return L"where " + MakePeriodCondition(L"p", date, wayId) + L" ";
}

// km and metre are zero-based positions in the select list, not coordinates.
double VAprinfoLoadContext::AbsCoord(const VIBDataHandlerParameter& rows, std::size_t row, std::size_t km,
                                     std::size_t metre) const
{
    return aprinfo.GetAbsCoord(ReadWayCoord(rows, row, km, metre));
}

namespace
{
// Placeholder for the neighbouring point beyond an end of the way, which the data do not name.
const std::wstring UNKNOWN_POINT = L"????";

// "select columns from table t inner join table_period p on t.table_period_id = p.id where ... order".
std::wstring VersionedQuery(const VAprinfoLoadContext& context, const std::wstring& columns, const std::wstring& table,
                            const std::wstring& order)
{
    // The period table and its key are derived from the table name: apr_traffic joins
    // apr_traffic_period on t.apr_traffic_period_id. A table whose names do not follow this
    // pattern, or a query that needs a further join, has to spell out its statement, as
    // LoadSwitches does.
    return L"select " + columns + L" from " + table + L" t inner join " + table + L"_period p on t." + table +
           L"_period_id = p.id " + context.Where() + order;
}

// A structure and its approaches; a structure that begins before the loaded range but meets it is kept, the
// partition of the range cuts it.
void LoadStructures(const VAprinfoLoadContext& context, VAprinfoParameter<VAprinfoIndexRecord>& list,
                    const std::wstring& table, const std::wstring& order)
{
    const auto rows =
        context.Query(VersionedQuery(context, L"t.name, t.start_km, t.start_m, t.end_km, t.end_m", table, order));
    for (std::size_t row = 0; row < rows.GetRowCount(); ++row)
    {
        VAprinfoIndexRecord structure;
        // The range starts at column 1 because column 0 holds the name.
        aprinfo_load::SetRange(structure, context, rows, row, 1);
        structure.value = 1;
        // A structure outside the range is dropped together with its approaches, which are built
        // only after this test. The approaches themselves are added without a test of their own.
        if (!OverlapsLoadedRange(structure, context.aprinfo))
            continue;
        list.Add(structure);
        for (const VAprinfoIndexRecord& approach : MakeApproachSections(structure.base, structure.end))
            list.Add(approach);
    }
    // Runs once after the loop, when structures and approaches of different rows may overlap in
    // the list. The test looks at the rows read, not the records kept, so the merge also runs when
    // the loop has dropped every row.
    if (rows.GetRowCount() != 0)
        list.MergeByPriority(context.aprinfo.absCoordBase, context.aprinfo.absCoordEnd);
}

// Passes the bounds of the loaded range and makes no check of its own on whether the query gave
// rows. Callers that want the list left alone when there is no data must test the row count first.
template <class R> void FillGapsAlways(VAprinfoParameter<R>& list, const VAprinfo& aprinfo, const R& filler)
{
    list.FillGaps(aprinfo.absCoordBase, aprinfo.absCoordEnd, filler);
}
} // namespace

namespace aprinfo_load
{
// Types without a case share the result 0, so the kind alone does not identify the database type.
// LoadSleepers therefore stores both numbers.
std::int32_t SleeperKind(std::int32_t databaseType)
{
    switch (databaseType)
    {
    case 1:
        return 1;
    case 3:
    case 4:
        return 2;
    case 17:
        return 3;
    default:
        return 0;
    }
}

void LoadStations(const VAprinfoLoadContext& context)
{
    VAprinfo& aprinfo = context.aprinfo;
    const auto rows =
        context.Query(L"select t.code, t.name, s.start_km, s.start_m, s.end_km, s.end_m, s.axis_km, s.axis_m "
                      L"from adm_station t inner join tpl_station_section s on t.id = s.adm_station_id "
                      L"inner join tpl_station_section_period p on p.id = s.tpl_station_section_period_id " +
                      context.Where() + L"order by s.axis_km, s.axis_m;");
    if (rows.GetRowCount() == 0)
        return;
    // runningEnd and runningName describe the last station added, or the start of the range before
    // there is one. The next stage begins at that end and takes its first name from there.
    double runningEnd = aprinfo.absCoordBase;
    std::wstring runningName = UNKNOWN_POINT;
    // Captures the running values by reference, so it must be called before they are moved on to
    // the next station.
    auto addStage = [&](double end, const std::wstring& next)
    {
        VAprinfoPntRecord stage;
        stage.isThere = 0;
        stage.base = runningEnd;
        stage.end = end;
        // A stage has no axis in the data, so its middle is used: a stage from 130 to 200 gets
        // 165.
        stage.axis = (runningEnd + end) / 2;
        stage.name = runningName + L" - " + next;
        stage.nameReverse = next + L" - " + runningName;
        stage.code = 0;
        aprinfo.pntList.Add(stage);
    };
    for (std::size_t row = 0; row < rows.GetRowCount(); ++row)
    {
        VAprinfoPntRecord station;
        station.isThere = 1;
        // Columns 0 and 1 are the code and name, 2 to 5 the range, and 6 and 7 the axis.
        SetRange(station, context, rows, row, 2);
        station.axis = context.AbsCoord(rows, row, 6, 7);
        // The name is read before the code because the message about a bad code quotes it.
        station.name = ReadText(rows, row, 1);
        station.nameReverse = station.name;
        try
        {
            station.code = ReadInt(rows, row, 0);
        }
        catch (const boost::bad_lexical_cast&)
        {
            // The station stays with code 0; the load as a whole is marked failed.
            aprinfo.message +=
                L"Код станции \"" + ReadText(rows, row, 0) + L"\" (" + station.name + L") не является числом\n";
            aprinfo.error = true;
        }
        // Only a real gap gives a stage. Stations that touch or overlap, or a first station that
        // begins at or before the start of the range, get none.
        if (station.base > runningEnd)
            addStage(station.base, station.name);
        // Stations are added without a range test; the bounds are applied to the finished chain by
        // MakeContiguous.
        aprinfo.pntList.Add(station);
        runningEnd = station.end;
        runningName = station.name;
    }
    // Closes the chain from the last station to the end of the range, where the next point is not
    // known.
    addStage(aprinfo.absCoordEnd, UNKNOWN_POINT);
    aprinfo.pntList.MakeContiguous(aprinfo.absCoordBase, aprinfo.absCoordEnd);
}

void LoadBridges(const VAprinfoLoadContext& context)
{
    LoadStructures(context, context.aprinfo.bridgeList, L"bld_bridge_section", L"order by t.start_km, t.start_m");
}

void LoadTunnels(const VAprinfoLoadContext& context)
{
    LoadStructures(context, context.aprinfo.tonnelList, L"bld_tunnel_section", L"order by t.start_km, t.start_m;");
}

// Joints are points, so each is tested by its coordinate alone and no fillers are added between
// them.
void LoadInsulatedJoints(const VAprinfoLoadContext& context)
{
    const auto rows =
        context.Query(VersionedQuery(context, L"t.km, t.m", L"apr_insulated_joint", L"order by t.km, t.m;"));
    for (std::size_t row = 0; row < rows.GetRowCount(); ++row)
    {
        VAprinfoBasicLabel joint;
        joint.coord = context.AbsCoord(rows, row, 0, 1);
        if (IsInLoadedRange(joint, context.aprinfo))
            context.aprinfo.insJointList.Add(joint);
    }
}

void LoadProfileMarks(const VAprinfoLoadContext& context)
{
    const auto rows =
        context.Query(VersionedQuery(context, L"t.profil, t.km, t.m", L"apr_profmarks", L"order by t.km, t.m"));
    for (std::size_t row = 0; row < rows.GetRowCount(); ++row)
    {
        VAprinfoProfLabel mark;
        // The mark value is column 0, so the way coordinate sits in columns 1 and 2.
        mark.coord = context.AbsCoord(rows, row, 1, 2);
        mark.value = static_cast<float>(ReadDouble(rows, row, 0));
        if (IsInLoadedRange(mark, context.aprinfo))
            context.aprinfo.profList.Add(mark);
    }
}

void LoadCrossings(const VAprinfoLoadContext& context)
{
    const auto rows =
        context.Query(VersionedQuery(context, L"t.name, t.start_km, t.start_m, t.end_km, t.end_m, t.enu_side_id",
                                     L"apr_crossings", L"order by t.start_km, t.start_m"));
    for (std::size_t row = 0; row < rows.GetRowCount(); ++row)
    {
        const double begin = context.AbsCoord(rows, row, 1, 2);
        const double end = context.AbsCoord(rows, row, 3, 4);
        VAprinfoCrossing crossing;
        // A crossing is stored as a point at its middle with a length: from 1000 to 1012 it gets
        // coord 1006 and len 12. The range test uses the middle, so a crossing that only reaches
        // into the range with one end is dropped.
        crossing.coord = (begin + end) / 2;
        if (!IsInLoadedRange(crossing, context.aprinfo))
            continue;
        crossing.name = ReadText(rows, row, 0);
        // Only the sign of the side id is kept, so its magnitude does not reach the record.
        crossing.side = Sign(ReadInt(rows, row, 5));
        crossing.len = end - begin;
        context.aprinfo.crossingList.Add(crossing);
    }
}

void LoadSwitches(const VAprinfoLoadContext& context)
{
    const auto rows =
        context.Query(L"select t.km, t.m, t.enu_switch_dir_id, t.enu_side_id, t.num, e.mark, e.len, e.itype, t.id "
                      L"from tpl_switch t inner join tpl_switch_period p on t.tpl_switch_period_id = p.id "
                      L"inner join enu_cross_mark e on t.enu_cross_mark_id = e.id " +
                      context.Where() + L"order by t.km, t.m;");
    for (std::size_t row = 0; row < rows.GetRowCount(); ++row)
    {
        // The record is built before the range test because the test works on the finished record,
        // not on the single way coordinate in the row. The arguments do not follow the select
        // order: direction and side come first, then the coordinate, and t.id is column 8.
        const VAprinfoSwitchRecord record(
            ReadInt(rows, row, 2), ReadInt(rows, row, 3), context.AbsCoord(rows, row, 0, 1), ReadText(rows, row, 4),
            ReadText(rows, row, 5), static_cast<std::uint32_t>(rows.GetField(row, 8).GetInt()));
        if (OverlapsLoadedRange(record, context.aprinfo))
            context.aprinfo.switchList.Add(record);
    }
}

// Splits the rails of one query into a left and a right list, which are closed separately, so a
// gap on one side is filled even where the other side has a rail.
void LoadLongRails(const VAprinfoLoadContext& context)
{
    VAprinfo& aprinfo = context.aprinfo;
    const auto rows =
        context.Query(VersionedQuery(context, L"t.id, t.enu_side_id, t.num, t.start_km, t.start_m, t.end_km, t.end_m",
                                     L"apr_long_rails", L"order by t.start_km, t.start_m"));
    for (std::size_t row = 0; row < rows.GetRowCount(); ++row)
    {
        VAprinfoWobRecord rail;
        rail.isThere = 1;
        SetRange(rail, context, rows, row, 3);
        rail.num = ReadText(rows, row, 2);
        if (!OverlapsLoadedRange(rail, aprinfo))
            continue;
        // The sign picks the list: negative goes left, positive goes right. A row with side 0 is
        // added to neither.
        const std::int32_t side = ReadInt(rows, row, 1);
        if (side < 0)
            aprinfo.wobLeftList.Add(rail);
        else if (side > 0)
            aprinfo.wobRightList.Add(rail);
    }
    const VAprinfoWobRecord filler;
    // Both calls run even when the query gave no rows, unlike the loaders that check the row count
    // first.
    FillGapsAlways(aprinfo.wobLeftList, aprinfo, filler);
    FillGapsAlways(aprinfo.wobRightList, aprinfo, filler);
}

void LoadSleepers(const VAprinfoLoadContext& context)
{
    VAprinfo& aprinfo = context.aprinfo;
    const auto rows =
        context.Query(VersionedQuery(context, L"t.enu_crosstie_type_id, t.start_km, t.start_m, t.end_km, t.end_m",
                                     L"apr_crosstie", L"order by t.start_km, t.start_m;"));
    AddRangeRecords(aprinfo.spalaList, context, rows, 1, VRangeRows::InLoadedRange,
                    [&](VAprinfoSpalaRecord& sleeper, std::size_t row)
                    {
                        sleeper.value_original = ReadInt(rows, row, 0);
                        // Both the raw type and its kind are kept. Type 4 gives value 2 and
                        // value_original 4; an unlisted type such as 5 gives value 0 but can still
                        // be recognised by value_original.
                        sleeper.value = SleeperKind(sleeper.value_original);
                    });
    // Fillers are added only when the way has sleeper rows for the date; otherwise the list stays
    // empty of them. Rows outside the loaded range count here too.
    if (rows.GetRowCount() != 0)
    {
        VAprinfoSpalaRecord filler;
        // The filler sets both fields directly and does not go through SleeperKind, which would
        // turn type 2 into 0.
        filler.value = 2;
        filler.value_original = 2;
        FillGapsAlways(aprinfo.spalaList, aprinfo, filler);
    }
}

void LoadBoltHoles(const VAprinfoLoadContext& context)
{
    VAprinfo& aprinfo = context.aprinfo;
    const auto rows =
        context.Query(L"select e.norma, t.start_km, t.start_m, t.end_km, t.end_m "
                      L"from apr_boltslot t inner join apr_boltslot_period p on t.apr_boltslot_period_id = p.id "
                      L"inner join enu_norma_diameter e on e.id = t.enu_norma_diameter_id " +
                      context.Where() + L"order by t.start_km, t.start_m;");
    AddRangeRecords(aprinfo.holeList, context, rows, 1, VRangeRows::InLoadedRange,
                    [&](VAprinfoIndexRecord& hole, std::size_t row) { hole.value = ReadInt(rows, row, 0); });
    // There is no row count check, so the default diameter is applied even when the way has no
    // bolt hole rows.
    VAprinfoIndexRecord filler;
    filler.value = 36; // mm, the common bolt diameter
    FillGapsAlways(aprinfo.holeList, aprinfo, filler);
}

// Builds a chain of repairs with isThere 1 and gaps with isThere 0. Neither statement uses
// Where(), so the rows are selected by way and not by the ride date.
void LoadRepairs(const VAprinfoLoadContext& context)
{
    VAprinfo& aprinfo = context.aprinfo;
    // The setting object is created on the first call and kept for later ones, while GetValue is
    // asked on every load.
    static const LOAD_OLD_REPAIRS loadOldRepairs;
    const std::wstring way = std::to_wstring(context.wayId);
    // Both statements return the same eight columns in the same order, so one loop reads either.
    // The second drops a repair entirely when a later-started one on the same way overlaps it: a
    // 2015 repair on km 10 to 12 gives way to a 2018 repair on km 11 to 13. Ends that share a
    // metre count as overlapping, and repairs with equal start dates do not displace each other.
    const std::wstring statement =
        loadOldRepairs.GetValue()
            ? L"select r.start_date, r.end_date, s.start_km, s.start_m, s.end_km, s.end_m, r.enu_repair_type_id, "
              L"t.name  "
              L"from get_repair_sections(" +
                  way +
                  L") s "
                  L"left join repair_project r on r.id=s.repair_id "
                  L"left join enu_repair_type t on t.id=r.enu_repair_type_id;"
            : L"select rp.start_date, rp.end_date, rp.start_km, rp.start_m, rp.end_km, rp.end_m, "
              L"rp.enu_repair_type_id, ert.name "
              L"from repair_project rp inner join enu_repair_type ert on rp.enu_repair_type_id = ert.id "
              L"where rp.adm_way_id = " +
                  way +
                  L" and not exists (select rp1.id from repair_project rp1 where rp1.adm_way_id = rp.adm_way_id "
                  L"and rp1.start_date > rp.start_date "
                  L"and not (rp1.end_km < rp.start_km or (rp1.end_km = rp.start_km and rp1.end_m < rp.start_m)) "
                  L"and not (rp.end_km < rp1.start_km or (rp.end_km = rp1.start_km and rp.end_m < rp1.start_m))) "
                  L"order by rp.start_km, rp.start_m;";
    const auto rows = context.Query(statement);
    if (rows.GetRowCount() == 0)
        return;
    double runningEnd = aprinfo.absCoordBase;
    // Reads runningEnd by reference, so a gap must be added before runningEnd moves to the end of
    // the current repair.
    auto addFiller = [&](double end)
    {
        VAprinfoRepairRecord filler;
        filler.isThere = 0;
        filler.base = runningEnd;
        filler.end = end;
        aprinfo.repairList.Add(filler);
    };
    for (std::size_t row = 0; row < rows.GetRowCount(); ++row)
    {
        VAprinfoRepairRecord repair;
        SetRange(repair, context, rows, row, 2);
        // A repair that starts at or before the previous end gets no filler. Repairs are not
        // tested against the loaded range here; its bounds are given to MakeContiguous after the
        // loop.
        if (repair.base > runningEnd)
            addFiller(repair.base);
        repair.isThere = 1;
        repair.start_date = ReadDate(rows, row, 0);
        repair.end_date = ReadDate(rows, row, 1);
        repair.type_id = ReadInt(rows, row, 6);
        repair.type_descr = ReadText(rows, row, 7);
        aprinfo.repairList.Add(repair);
        runningEnd = repair.end;
    }
    // Covers the stretch after the last repair, so the chain is carried to the end of the range
    // before it is closed.
    addFiller(aprinfo.absCoordEnd);
    aprinfo.repairList.MakeContiguous(aprinfo.absCoordBase, aprinfo.absCoordEnd);
}

void LoadRails(const VAprinfoLoadContext& context)
{
    VAprinfo& aprinfo = context.aprinfo;
    const auto rows = context.Query(
        L"select t.start_km, t.start_m, t.end_km, t.end_m, t.enu_rails_type_id, e.type_of_rail, e.rail_head "
        L"from apr_rails_sections t inner join enu_rails_type e on t.enu_rails_type_id = e.id "
        L"inner join apr_rails_sections_period p on t.apr_rails_sections_period_id = p.id " +
        context.Where() + L"order by t.start_km, t.start_m;");
    // The range comes first in this select list, hence column 0, and the rail fields follow from
    // column 4.
    AddRangeRecords(aprinfo.railsType, context, rows, 0, VRangeRows::InLoadedRange,
                    [&](VAprinfoRailRecord& rail, std::size_t row)
                    {
                        rail.value = ReadInt(rows, row, 4);
                        rail.descr = ReadText(rows, row, 5);
                        rail.head = ReadInt(rows, row, 6);
                    });
    // Stretches without a row get the default rail below, but only if the query returned
    // something. With no rows the list is left without defaults, so missing data is not presented
    // as a known rail type.
    if (rows.GetRowCount() != 0)
    {
        VAprinfoRailRecord filler;
        filler.value = 2;
        filler.descr = L"р65";
        filler.head = 75;
        FillGapsAlways(aprinfo.railsType, aprinfo, filler);
    }
}

void LoadRailBraces(const VAprinfoLoadContext& context)
{
    VAprinfo& aprinfo = context.aprinfo;
    const auto rows =
        context.Query(L"select t.start_km, t.start_m, t.end_km, t.end_m, t.enu_brace_type_id, e.type_of_brace "
                      L"from apr_rails_brace t inner join enu_brace_type e on t.enu_brace_type_id = e.id "
                      L"inner join apr_rails_brace_period p on t.apr_rails_brace_period_id = p.id " +
                      context.Where() + L"order by t.start_km, t.start_m;");
    AddRangeRecords(aprinfo.railsBrace, context, rows, 0, VRangeRows::InLoadedRange,
                    [&](VAprinfoIndexDescrRecord& brace, std::size_t row)
                    {
                        brace.value = ReadInt(rows, row, 4);
                        brace.descr = ReadText(rows, row, 5);
                    });
    // The default brace fills gaps between known sections only when there are rows, as with the
    // rails.
    if (rows.GetRowCount() != 0)
    {
        VAprinfoIndexDescrRecord filler;
        filler.value = 1;
        filler.descr = L"К2";
        FillGapsAlways(aprinfo.railsBrace, aprinfo, filler);
    }
}

// Covers the range with alternating records of value 0 outside the sections and 3 inside them. For
// a range 0 to 1000 with sections 100 to 200, 150 to 300 and 400 to 500, the result is 0 to 100
// with 0, 100 to 200 with 3, 200 to 400 with 0, 400 to 500 with 3 and 500 to 1000 with 0.
void LoadChamJoints(const VAprinfoLoadContext& context)
{
    VAprinfo& aprinfo = context.aprinfo;
    const auto rows = context.Query(VersionedQuery(context, L"t.start_km, t.start_m, t.end_km, t.end_m",
                                                   L"apr_cham_joint", L"order by t.start_km, t.start_m"));
    if (rows.GetRowCount() == 0)
        return;
    double runningEnd = aprinfo.absCoordBase;
    auto add = [&](double base, double end, std::int32_t value)
    {
        VAprinfoChamJointRecord record;
        record.base = base;
        record.end = end;
        record.value = value;
        aprinfo.chamJointList.Add(record);
    };
    for (std::size_t row = 0; row < rows.GetRowCount(); ++row)
    {
        const double begin = context.AbsCoord(rows, row, 0, 1);
        const double end = context.AbsCoord(rows, row, 2, 3);
        // A section that begins before the running end or finishes past the range is skipped
        // whole, not cut. runningEnd stays put, so the next 0 record spans the skipped place.
        if (begin < runningEnd || end > aprinfo.absCoordEnd)
            continue;
        // The gap record is added before the section so that the list stays in coordinate order.
        add(runningEnd, begin, 0);
        add(begin, end, 3);
        runningEnd = end;
    }
    // If every row was skipped, this single record covers the whole range with 0.
    add(runningEnd, aprinfo.absCoordEnd, 0);
    aprinfo.chamJointList.MakeContiguous(aprinfo.absCoordBase, aprinfo.absCoordEnd);
}

void LoadTraffic(const VAprinfoLoadContext& context)
{
    VAprinfo& aprinfo = context.aprinfo;
    const auto rows = context.Query(VersionedQuery(context, L"t.start_km, t.start_m, t.end_km, t.end_m, t.traffic",
                                                   L"apr_traffic", L"order by t.start_km, t.start_m"));
    // All rows are taken, including those outside the loaded range; the bounds come in only with
    // the gap filling below.
    AddRangeRecords(aprinfo.trafficList, context, rows, 0, VRangeRows::All,
                    [&](VAprinfoTrafficRecord& traffic, std::size_t row)
                    { traffic.traffic = ReadDouble(rows, row, 4); });
    if (rows.GetRowCount() != 0)
        FillGapsAlways(aprinfo.trafficList, aprinfo, VAprinfoTrafficRecord());
}

void LoadWayClasses(const VAprinfoLoadContext& context)
{
    VAprinfo& aprinfo = context.aprinfo;
    const auto rows =
        context.Query(VersionedQuery(context, L"t.start_km, t.start_m, t.end_km, t.end_m, t.enu_wayclass_id",
                                     L"apr_wayclass", L" order by t.start_km, t.start_m"));
    // As with traffic, no row is dropped for its range, and gaps get a default-constructed record.
    AddRangeRecords(aprinfo.wayClassList, context, rows, 0, VRangeRows::All,
                    [&](VAprinfoIndexRecord& wayClass, std::size_t row) { wayClass.value = ReadInt(rows, row, 4); });
    if (rows.GetRowCount() != 0)
        FillGapsAlways(aprinfo.wayClassList, aprinfo, VAprinfoIndexRecord());
}

void LoadLineClasses(const VAprinfoLoadContext& context)
{
    VAprinfo& aprinfo = context.aprinfo;
    // This table is read by way id alone, with no period join, so the ride date does not affect
    // which rows are taken.
    const auto rows = context.Query(L"select start_km, start_m, end_km, end_m, enu_lineclass_id, enu_special_lines_id "
                                    L"from apr_lineclass where adm_way_id = " +
                                    std::to_wstring(context.wayId) + L" order by start_km, start_m;");
    AddRangeRecords(aprinfo.lineClassList, context, rows, 0, VRangeRows::All,
                    [&](VAprinfoLineClassRecord& lineClass, std::size_t row)
                    {
                        lineClass.value_line_class = ReadInt(rows, row, 4);
                        lineClass.value_line_spec = ReadInt(rows, row, 5);
                        // The two descriptions are looked up separately for each row, so one
                        // section costs two more queries. A lookup that does not give exactly one
                        // row leaves the description at its default and keeps the section with its
                        // ids.
                        const auto name = context.Query(L"select name from enu_lineclass where id = " +
                                                        std::to_wstring(lineClass.value_line_class));
                        if (name.GetRowCount() == 1)
                            lineClass.descr_line_class = ReadText(name, 0, 0);
                        const auto spec = context.Query(L"select name, s_name from enu_special_lines where id = " +
                                                        std::to_wstring(lineClass.value_line_spec));
                        if (spec.GetRowCount() == 1)
                        {
                            lineClass.descr_line_spec = ReadText(spec, 0, 0);
                            lineClass.descr_line_spec_short = ReadText(spec, 0, 1);
                        }
                    });
    if (rows.GetRowCount() != 0)
        FillGapsAlways(aprinfo.lineClassList, aprinfo, VAprinfoLineClassRecord());
}

// Points are added without a range test and without fillers, so the list can hold labels outside
// the loaded range.
void LoadGnss(const VAprinfoLoadContext& context)
{
    const auto rows = context.Query(VersionedQuery(context, L"t.km, t.m, t.latitude, t.longitude, t.altitude",
                                                   L"apr_gnss", L" order by t.km, t.m"));
    for (std::size_t row = 0; row < rows.GetRowCount(); ++row)
    {
        VAprinfoGNSSLabel label;
        label.coord = context.AbsCoord(rows, row, 0, 1);
        label.latitude = ReadDouble(rows, row, 2);
        label.longitude = ReadDouble(rows, row, 3);
        label.altitude = ReadDouble(rows, row, 4);
        context.aprinfo.gnssList.Add(label);
    }
}
} // namespace aprinfo_load
