/*
 * Fills the test database with period, repair, curve and station rows through one list of insert
 * statements. Parent rows are named by nested subselects on codes and names, so no generated
 * identifier has to be read back between statements. The strings are only text here; the database
 * evaluates each lookup when its statement runs, so the ways and the station must exist
 * beforehand, and each park or station way must be inserted ahead of the rows that refer to it.
 */
#include "brenk/pages/tests/PeriodPagesData.h"

#include "uilib/database/tests/VSuiteDatabase.h"

#include <string>

// Call it once per database: it inserts without checking for existing rows, while the lookups
// below need a single match each.
void CreatePeriodPagesData()
{
    // The direction is part of the lookup because a way code repeats under other directions; a
    // subselect used as a value fails if it returns two rows.
    const std::string way1 = "(select w.id from adm_way w inner join adm_direction d on d.id=w.adm_direction_id where "
                             "w.code='1' and d.code='100')";
    const std::string way2 = "(select w.id from adm_way w inner join adm_direction d on d.id=w.adm_direction_id where "
                             "w.code='2' and d.code='100')";
    const std::string station = "(select id from adm_station where code='1001')";
    const std::string parkA = "(select id from stw_park where name='Парк А' and adm_station_id=" + station + ")";
    const std::string parkB = "(select id from stw_park where name='Парк Б' and adm_station_id=" + station + ")";
    // Code '1' is given to a way in both parks, so the park has to narrow the lookup.
    const std::string way1A = "(select id from stw_way where code='1' and stw_park_id=" + parkA + ")";
    // Found by its way alone, which works only while this way has a single binding; a second one
    // would break the insert of the function.
    const std::string binding = "(select id from stw_point_to_object where stw_way_id=" + way1A + ")";
    // Several rows are near twins on purpose. The two speed projects differ only in end_km:
    // changing 6 to 9 must leave 7 and 9, which shows that one row was written. The GNSS periods
    // with a null start date cannot be matched by an equal date, so they have to be found by
    // identifier.
    VSuiteDatabase::Instance().Run(
        {"insert into tpl_dist_section_period (adm_way_id, start_date, end_date) values (" + way1 +
             ", '1970-01-01', '2019-01-01')",
         "insert into tpl_dist_section_period (adm_way_id, start_date, end_date) values (" + way1 +
             ", '2019-01-01', '9999-12-31')",
         "insert into tpl_dist_section_period (adm_way_id, start_date, end_date) values (" + way2 +
             ", '2021-05-01', '9999-12-31')",
         "insert into tpl_switch_period (adm_way_id, start_date, end_date) values (" + way1 +
             ", '2018-06-01', '9999-12-31')",
         "insert into apr_gnss_period (adm_way_id, start_date, end_date) values (" + way1 +
             ", '1970-01-01', "
             "'2030-01-01')",
         "insert into apr_gnss_period (adm_way_id, start_date, end_date) values (" + way1 + ", null, '2035-01-01')",
         "insert into apr_gnss_period (adm_way_id, start_date, end_date) values (" + way2 + ", null, '2040-01-01')",
         "insert into speed_project (adm_way_id, var_name, start_km, start_m, end_km, end_m) values (" + way2 +
             ", 'Б', 5, 0, 6, 0)",
         "insert into speed_project (adm_way_id, var_name, start_km, start_m, end_km, end_m) values (" + way2 +
             ", 'Б', 5, 0, 7, 0)",
         // Projects and classes without their enumeration values.
         "insert into repair_project (adm_way_id, start_date, end_date, start_km, start_m, end_km, end_m) values (" +
             way1 + ", '2010-01-01', '2010-06-01', 1, 0, 3, 0)",
         "insert into repair_project (adm_way_id, enu_repair_type_id, enu_manage_uklon_id, category_br, category_ar, "
         "pms, start_date, end_date, start_km, start_m, end_km, end_m) values (" +
             way2 + ", 1, 901, 903, 903, 12, '2012-01-01', '2012-06-01', 1, 0, 3, 0)",
         "insert into apr_lineclass (adm_way_id, start_km, start_m, end_km, end_m) values (" + way1 + ", 1, 0, 5, 0)",
         "insert into apr_crv_points (adm_way_id, ptype, km, m, izn, riht, shab, rowstamp) values (" + way1 +
             ", '0', 2, 10, 3, 500, 1520, 7)",
         "insert into apr_crv_points (adm_way_id, ptype, km, m, urov, rowstamp) values (" + way1 +
             ", '1', 2, 20, 10, 7)",
         "insert into stw_park (adm_station_id, enu_park_type_id, name) values (" + station + ", 902, 'Парк А')",
         "insert into stw_park (adm_station_id, name) values (" + station + ", 'Парк Б')",
         "insert into stw_way (stw_park_id, enu_way_type_id, code) values (" + parkA + ", 901, '1')",
         "insert into stw_way (stw_park_id, code) values (" + parkA + ", '2')",
         "insert into stw_way (stw_park_id, enu_way_type_id, code) values (" + parkB + ", 901, '1')",
         "insert into stw_object (stw_park_id, enu_object_type_id, name, len) values (" + parkA + ", 901, 'Стр1', 30)",
         "insert into stw_object (stw_park_id, enu_object_type_id, name) values (" + parkA + ", 902, 'Св2')",
         "insert into stw_object (stw_park_id, enu_object_type_id, name) values (" + parkB + ", 901, 'Стр9')",
         "insert into stw_point_to_object (stw_way_id, stw_object_id, enu_point_object_type_id, enu_side_id, km, m, "
         "height_apr) values (" +
             way1A + ", (select id from stw_object where name='Стр1'), 26, -1, 5, 100, 10)",
         "insert into stw_function_to_point (stw_point_to_object_id, enu_point_type_id, stw_way_id) values (" +
             binding + ", 1, " + way1A + ")",
         "insert into stw_nst_picket (stw_way_id, km, piket, len) values (" + way1A + ", 5, 3, 110)"});
}
