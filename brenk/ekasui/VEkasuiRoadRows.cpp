/*
 * Builds pieces of SQL text that limit a statement to the rows one road may replace, and collects
 * the values of their question marks. ByIds starts from source ids and picks one of three ways to
 * tell the road: the entity's road column, the mark in the table, or the distance sections of the
 * rows' ways. The last combines OnRoadWays, OffOtherRoads and OfFileRoad. Parameters are bound by
 * position, so each piece must be appended in the order in which its values were pushed, and
 * roadId must be set before any of them is built.
 */
#include "brenk/ekasui/VEkasuiRoadRows.h"

#include "brenk/ekasui/EkasuiRoadColumns.h"

std::string VEkasuiRoadRows::AfterIdIndex(const std::string& column)
{
    return "(" + column + " + 0)";
}

std::string VEkasuiRoadRows::ReplaceableOnly(const std::string& replaceable)
{
    return replaceable.empty() ? std::string() : " and (" + replaceable + ")";
}

std::string VEkasuiRoadRows::ByIds(const VEkasuiKeys& keys, const std::vector<std::int32_t>& ids,
                                   const std::optional<std::int64_t>& way, std::vector<VIBField>& params) const
{
    const std::string& table = keys.periodTable.dataTable;
    std::string where = table + " where bpd_id in (";
    // The comma is decided by params being empty, so the caller passes an empty vector and at
    // least one id. Ids 7 and 8 give "in (?, ?)".
    for (const std::int32_t id : ids)
    {
        where += params.empty() ? "?" : ", ?";
        params.push_back(MakeInt32Param(id));
    }
    where += ")" + ReplaceableOnly(keys.replaceable);
    // Another road's rows of the source id are not the file's: by the road column, or else by the road that
    // stored them, or by the direction of their way and their stretch.
    if (!roadColumn.empty())
    {
        where += " and " + AfterIdIndex(roadColumn) + " = ?";
        params.push_back(MakeInt64Param(roadId));
        return where;
    }
    // A marked table tells its own rows apart, so the distance sections are not asked here.
    if (keys.marked)
        return where + OwnOrOnWay(table, keys, way, params);
    const std::size_t at = params.size();
    // The ways come before the stretches in the finished text, so their two parameters must be
    // pushed first.
    const std::string ways = OnRoadWays(keys, params);
    const std::string off = OffOtherRoads(table, keys, params);
    return where + OfFileRoad(table, keys, ways, off, params, at);
}

std::string VEkasuiRoadRows::OffOtherRoads(const std::string& table, const VEkasuiKeys& keys,
                                           std::vector<VIBField>& params) const
{
    if (!roadColumn.empty() || keys.start.first.empty())
        return {};
    // A row names its way either directly or through its period, and in the second case a
    // subselect fetches the way.
    const std::string way = keys.byWay ? table + "." + keys.column
                                       : "(select rp.adm_way_id from " + keys.periodTable.periodTable +
                                             " rp where rp.id = " + table + "." + keys.column + ")";
    const std::string km = table + "." + keys.start.first;
    const std::string m = table + "." + keys.start.second;
    params.push_back(MakeInt64Param(roadId));
    // Only a section of a different road excludes a row. A row whose start lies in no section of
    // the latest period is kept.
    return " and not exists (select 1 from " + SectionsAtStart(way, km, m) + " and dd.adm_road_id <> ?)";
}

std::string VEkasuiRoadRows::SectionsAtStart(const std::string& way, const std::string& km, const std::string& m)
{
    // A section holds its start but not its end, so a point where two sections meet belongs to the
    // later one. A section from 10 km 500 m to 12 km 0 m holds 10 km 500 m and 11 km 900 m, but
    // not 12 km 0 m.
    return "tpl_dist_section s join adm_distantion dd on dd.id = s.adm_distantion_id where "
           "s.tpl_dist_section_period_id = (select first 1 sp.id from tpl_dist_section_period sp where sp.adm_way_id "
           "= " +
           way + " order by sp.end_date desc, sp.start_date desc) and (" + km + " > s.start_km or (" + km +
           " = s.start_km and " + m + " >= s.start_m)) and (" + km + " < s.end_km or (" + km + " = s.end_km and " + m +
           " < s.end_m))";
}

std::string VEkasuiRoadRows::OwnOrOnWay(const std::string& table, const VEkasuiKeys& keys,
                                        const std::optional<std::int64_t>& way, std::vector<VIBField>& params) const
{
    const std::string road = AfterIdIndex(table + "." + EkasuiRoadColumn);
    params.push_back(MakeInt64Param(roadId));
    // Without a way no unmarked row can be tied to the update row, so only rows marked with the
    // road remain.
    if (!way)
        return " and " + road + " = ?";
    params.push_back(MakeInt64Param(*way));
    const std::string column = table + "." + keys.column;
    const std::string onWay =
        keys.byWay ? AfterIdIndex(column) + " = ?"
                   : column + " in (select rp.id from " + keys.periodTable.periodTable + " rp where rp.adm_way_id = ?)";
    // "and" binds tighter than "or", so the way limits the unmarked rows alone. The road's
    // question mark comes first, as its parameter does.
    return " and (" + road + " = ? or " + road + " is null and " + onWay + ")";
}

std::string VEkasuiRoadRows::OfFileRoad(const std::string& table, const VEkasuiKeys& keys, const std::string& ways,
                                        const std::string& off, std::vector<VIBField>& params, std::size_t at) const
{
    // off begins with " and ".
    const std::string unmarked = ways.empty() ? (off.empty() ? std::string() : off.substr(5)) : ways + off;
    if (!keys.marked)
        return unmarked.empty() ? std::string() : " and (" + unmarked + ")";
    // The question mark of the road's mark stands before those of ways and off, whose values are
    // already in params, so its value is inserted at their start instead of appended.
    params.insert(params.begin() + static_cast<std::ptrdiff_t>(at), MakeInt64Param(roadId));
    const std::string road = AfterIdIndex(table + "." + EkasuiRoadColumn);
    // When ways and off are both empty, every unmarked row qualifies.
    return " and (" + road + " = ? or " + road + " is null" + (unmarked.empty() ? "" : " and " + unmarked) + ")";
}

std::string VEkasuiRoadRows::OnRoadWays(const VEkasuiKeys& keys, std::vector<VIBField>& params) const
{
    // The argument is the comparison operator put before the road's question mark. The text refers
    // to rw, so it works only inside the select below.
    const auto sections = [](const char* road)
    {
        std::string text("exists (select 1 from adm_way o join tpl_dist_section_period sp on sp.adm_way_id = "
                         "o.id join tpl_dist_section s on s.tpl_dist_section_period_id = sp.id join "
                         "adm_distantion dd on dd.id = s.adm_distantion_id where o.adm_direction_id = "
                         "rw.adm_direction_id and dd.adm_road_id ");
        return text.append(road).append(" ?)");
    };
    // For road 1, a direction with sections of roads 1 and 2 is taken, one with sections of road 2
    // alone is not, and one without sections is taken.
    const std::string ways = "select rw.id from adm_way rw where " + sections("=") + " or not " + sections("<>");
    params.push_back(MakeInt64Param(roadId));
    params.push_back(MakeInt64Param(roadId));
    if (keys.byWay)
        return keys.column + " in (" + ways + ")";
    return keys.column + " in (select rp.id from " + keys.periodTable.periodTable + " rp where rp.adm_way_id in (" +
           ways + "))";
}
