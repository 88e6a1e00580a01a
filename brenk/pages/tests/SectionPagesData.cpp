/*
 * Builds, as insert statements, the dated periods of one way and the detail rows that hang from
 * them. A detail row finds its period through a subselect on the way and the start date instead of
 * a fixed id, so the periods have to be inserted before the rows. Tests use the same subselect in
 * statements of their own.
 */
#include "brenk/pages/tests/SectionPagesData.h"

#include "uilib/database/tests/VSuiteDatabase.h"

#include <vector>

namespace
{
// Constant: the page test's tables are built from it before main.
const char Way[] = "(select w.id from adm_way w inner join adm_direction d on d.id=w.adm_direction_id where "
                   "w.code='1' and d.code='200')";
// Each name is a detail table's name plus "_period", since Row derives the period table that way.
// Without its entry here, a detail table's subselect would find no period of the way.
const std::vector<std::string> PeriodTables = {
    "tpl_dist_section_period",    "tpl_pchu_section_period", "tpl_pd_section_period", "tpl_pdb_section_period",
    "tpl_station_section_period", "tpl_nst_km_period",       "tpl_switch_period"};

// A row of the table in the period of 2020 (or 2010): its columns after the period and their values.
std::string Row(const std::string& table, const std::string& columns, const std::string& values,
                const std::string& startDate = "2020-06-01")
{
    // Row("tpl_nst_km", "km, len", "101, 1050") gives "insert into tpl_nst_km
    // (tpl_nst_km_period_id, km, len) values ((select ...), 101, 1050)". The period comes first in
    // both lists, so columns and values need the same order and count.
    return "insert into " + table + " (" + table + "_period_id, " + columns + ") values (" +
           SectionPeriod(table + "_period", startDate) + ", " + values + ")";
}
} // namespace

std::string SectionPeriod(const std::string& periodTable, const std::string& startDate)
{
    // Used as a single value, this needs exactly one period with that start date on the way. A
    // period whose start date is null is not found by it.
    return "(select id from " + periodTable + " where adm_way_id=" + Way + " and start_date='" + startDate + "')";
}

void CreateSectionData()
{
    const VSuiteDatabase& database = VSuiteDatabase::Instance();
    // The older period ends on the day the newer one starts, and the newer has no end date.
    for (const std::string& table : PeriodTables)
        database.Run(
            {"insert into " + table + " (adm_way_id, start_date, end_date) values (" + std::string(Way) +
                 ", '2010-03-01', '2020-06-01')",
             "insert into " + table + " (adm_way_id, start_date) values (" + std::string(Way) + ", '2020-06-01')"});
    const std::string stretch = "start_km, start_m, end_km, end_m";
    // The ids 9, 11, 13 and 9001, 9009, 9011 are written out as CreateTablePagesStructure inserts
    // them, so both places change together.
    database.Run(
        {Row("tpl_dist_section", "adm_distantion_id, " + stretch,
             "(select id from adm_distantion where code='ПЧ-1'), 100, 0, 110, 500"),
         Row("tpl_dist_section", "adm_distantion_id, " + stretch,
             "(select id from adm_distantion where code='ПЧ-1'), 200, 0, 210, 0", "2010-03-01"),
         Row("tpl_pchu_section", "adm_pchu_id, " + stretch,
             "(select id from adm_pchu where code='У1'), 100, 0, 105, 0"),
         Row("tpl_pd_section", "adm_pd_id, " + stretch, "(select id from adm_pd where code='П1'), 100, 0, 103, 0"),
         Row("tpl_pdb_section", "adm_pdb_id, " + stretch, "(select id from adm_pdb where code='Б1'), 100, 0, 101, 0"),
         Row("tpl_station_section", "adm_station_id, " + stretch + ", axis_km, axis_m, enu_point_object_type_id",
             "(select id from adm_station where code='1001'), 99, 800, 100, 400, 100, 100, 9001"),
         Row("tpl_nst_km", "km, start_m, end_m, len", "101, 1, 1051, 1050"),
         Row("tpl_switch", "km, m, enu_cross_mark_id, enu_side_id, enu_switch_dir_id, num, enu_point_object_type_id",
             "5, 100, 9, -1, 1, '1', 9009"),
         Row("tpl_switch", "km, m, enu_cross_mark_id, enu_side_id, enu_switch_dir_id, num, enu_point_object_type_id",
             "5, 200, 11, 0, 0, 'Г0', 9011"),
         Row("tpl_switch", "km, m, enu_cross_mark_id, enu_side_id, enu_switch_dir_id, num, enu_point_object_type_id",
             "5, 300, 13, 1, -1, '3', 9009"),
         Row("tpl_switch", "km, m", "5, 500"),
         Row("tpl_switch", "km, m, enu_cross_mark_id, enu_side_id, enu_switch_dir_id, num, enu_point_object_type_id",
             "5, 100, 11, 0, 0, 'Г9', 9011", "2010-03-01")});
}
