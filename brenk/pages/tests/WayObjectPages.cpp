/*
 * Builds SQL insert texts that fill one main way with parent rows and the rows below them, then
 * hands the whole list to the test database in one call. No id is written down: each child row
 * finds its parent through a subselect pasted into its values, and that subselect is evaluated
 * when the insert runs. A parent's insert therefore has to stand above its children's in the list.
 * The conditions in the subselects pick parents by values which the same list inserts, so the two
 * must be changed together.
 */
#include "brenk/pages/tests/WayObjectPages.h"

#include "uilib/database/tests/VSuiteDatabase.h"

#include <string>

namespace
{
// A scalar subselect, in its own parentheses so that it can stand as a value in an insert or after
// an equals sign. The direction is joined in because a way code such as '1' need not be unique
// across directions. The way and its direction must exist before these inserts run, or the
// subselect yields null instead of an id.
const std::string Way = "(select w.id from adm_way w inner join adm_direction d on d.id=w.adm_direction_id where "
                        "w.code='1' and d.code='100')";

// Wraps the lookup of one parent row of the way as a value for a child's insert.
// Owner("speed_project", "start_km=100") gives "(select id from speed_project where
// adm_way_id=(...) and start_km=100)". The condition has to match exactly one row of the way: two
// matches make the scalar subselect fail, none makes it null. It is appended after "and" without
// parentheses, so a condition containing "or" must bring its own.
std::string Owner(const std::string& table, const std::string& condition)
{
    return "(select id from " + table + " where adm_way_id=" + Way + " and " + condition + ")";
}
} // namespace

// Up to the Run call this only puts strings together; the lookups are texts, so they can be built
// before the rows they look for exist.
void CreateWayObjects()
{
    // The condition 1=1 adds no restriction, which works only while the way has a single period in
    // this table. A second speed period would make the subselect return two rows and break both
    // speed inserts; the temporary speeds and the zero lines depend on the same rule.
    const std::string speedPeriod = Owner("apr_speed_period", "1=1");
    const std::string tempPeriod = Owner("apr_tempspeed_period", "1=1");
    // Both train periods start on 2021-01-01, so the train type is what tells them apart. Type 4
    // gets one speed (200) and type 5 gets two (160 and 180), so a test can see from the speeds
    // shown which period was chosen.
    const std::string sapsan = Owner("apr_speed_tr_period", "enu_type_train_id=4");
    const std::string strizh = Owner("apr_speed_tr_period", "enu_type_train_id=5");
    // The two variants share the name 'Вариант 1', so the lookup goes by the start kilometre. Each
    // variant's single speed begins on its own first kilometre, 100 or 200, and the test
    // recognises the chosen variant by that number.
    const std::string variantA = Owner("speed_project", "start_km=100");
    const std::string variantB = Owner("speed_project", "start_km=200");
    // Both repair projects start on kilometre 50, end at 60 km 0 m and have the same date and
    // repair type; only the start metre, 0 or 100, separates them. Changing either metre in the
    // insert without changing it here would leave the children without a parent.
    const std::string repairA = Owner("repair_project", "start_m=0");
    const std::string repairB = Owner("repair_project", "start_m=100");
    // The period of 2019 is inserted before that of 2023, while the test expects the newer one in
    // the first row of its grid, so a grid that merely kept the order of insertion would be
    // noticed.
    const std::string curves2023 = Owner("apr_curve_period", "start_date='2023-01-01'");
    const std::string curves2019 = Owner("apr_curve_period", "start_date='2019-01-01'");
    // Curves are looked up by end metre alone, without way or period, so 100, 400 and 600 must
    // stay unique in the whole apr_curve table. The start cannot serve: the first two curves share
    // start kilometre 12, and the second has no start metre. Their elementary curves carry the
    // radii 600, 900 and 1000 in this order, by which the test tells whose rows are shown.
    const std::string curve1 = "(select id from apr_curve where crv_end_m=100)";
    const std::string curve2 = "(select id from apr_curve where crv_end_m=400)";
    const std::string curve3 = "(select id from apr_curve where crv_end_m=600)";
    // One zero line period owns both the plan rows (radius 600 and 800) and the level rows (100
    // and 80), so choosing it has to fill two grids at once.
    const std::string zeroLines = Owner("apr_zline_period", "1=1");
    // Where a child table gets two rows, the second often leaves out columns such as the side, the
    // reason or the grade, so that grids also meet nulls. The third repair train has no type for
    // the same purpose. The speeds of repair trains find their train by type alone, over all
    // projects, so types 4 and 5 may each occur only once in repair_train. The elementary curve at
    // 12 km 300 m is also looked up by that start in the import test.
    VSuiteDatabase::Instance().Run({
        "insert into apr_speed_period (adm_way_id, start_date) values (" + Way + ", '2020-01-01')",
        "insert into apr_speed (apr_speed_period_id, start_km, start_m, end_km, end_m, speed1, speed2, speed3) "
        "values (" +
            speedPeriod + ", 1, 0, 2, 0, 100, 80, 60)",
        "insert into apr_speed (apr_speed_period_id, start_km, start_m, end_km, end_m, speed1, speed2, speed3) "
        "values (" +
            speedPeriod + ", 3, 0, 4, 0, 120, 90, 70)",
        "insert into apr_tempspeed_period (adm_way_id, start_date) values (" + Way + ", '2020-02-01')",
        "insert into apr_tempspeed (apr_tempspeed_period_id, start_km, start_m, end_km, end_m, speed1, speed2, "
        "speed3, enu_tempspeed_reason_id) values (" +
            tempPeriod + ", 10, 0, 11, 0, 60, 40, 40, 931)",
        "insert into apr_tempspeed (apr_tempspeed_period_id, start_km, start_m, end_km, end_m, speed1, speed2, "
        "speed3) values (" +
            tempPeriod + ", 12, 0, 13, 0, 50, 40, 40)",
        "insert into apr_speed_tr_period (adm_way_id, enu_type_train_id, start_date) values (" + Way +
            ", 4, '2021-01-01')",
        "insert into apr_speed_tr_period (adm_way_id, enu_type_train_id, start_date) values (" + Way +
            ", 5, '2021-01-01')",
        "insert into apr_speed_tr (apr_speed_tr_period_id, start_km, start_m, end_km, end_m, speed) values (" + sapsan +
            ", 20, 0, 30, 0, 200)",
        "insert into apr_speed_tr (apr_speed_tr_period_id, start_km, start_m, end_km, end_m, speed) values (" + strizh +
            ", 20, 0, 30, 0, 160)",
        "insert into apr_speed_tr (apr_speed_tr_period_id, start_km, start_m, end_km, end_m, speed) values (" + strizh +
            ", 40, 0, 50, 0, 180)",
        "insert into speed_project (adm_way_id, var_name, start_km, start_m, end_km, end_m) values (" + Way +
            ", 'Вариант 1', 100, 0, 110, 0)",
        "insert into speed_project (adm_way_id, var_name, start_km, start_m, end_km, end_m) values (" + Way +
            ", 'Вариант 1', 200, 0, 210, 0)",
        "insert into speed_speeds (speed_project_id, start_km, start_m, end_km, end_m, speed1, speed2) values (" +
            variantA + ", 100, 0, 101, 0, 80, 60)",
        "insert into speed_speeds (speed_project_id, start_km, start_m, end_km, end_m, speed1, speed2) values (" +
            variantB + ", 200, 0, 201, 0, 70, 50)",
        "insert into repair_project (adm_way_id, start_km, start_m, end_km, end_m, start_date, enu_repair_type_id) "
        "values (" +
            Way + ", 50, 0, 60, 0, '2022-05-01', 7)",
        "insert into repair_project (adm_way_id, start_km, start_m, end_km, end_m, start_date, enu_repair_type_id) "
        "values (" +
            Way + ", 50, 100, 60, 0, '2022-05-01', 7)",
        "insert into repair_speeds (repair_project_id, start_km, start_m, end_km, end_m, speed1, speed2) values (" +
            repairA + ", 50, 0, 51, 0, 60, 40)",
        "insert into repair_speeds (repair_project_id, start_km, start_m, end_km, end_m, speed1, speed2) values (" +
            repairB + ", 55, 0, 56, 0, 70, 50)",
        "insert into repair_train (repair_project_id, enu_type_train_id) values (" + repairA + ", 4)",
        "insert into repair_train (repair_project_id, enu_type_train_id) values (" + repairB + ", 5)",
        "insert into repair_train (repair_project_id) values (" + repairB + ")",
        "insert into repair_speed_tr (repair_train_id, start_km, start_m, end_km, end_m, speed) values ((select id "
        "from repair_train where enu_type_train_id=4), 50, 0, 52, 0, 120)",
        "insert into repair_speed_tr (repair_train_id, start_km, start_m, end_km, end_m, speed) values ((select id "
        "from repair_train where enu_type_train_id=5), 53, 0, 54, 0, 140)",
        "insert into repair_oversteps (repair_project_id, km, ove2, ove3, ove4, enu_grade_id) values (" + repairA +
            ", 51, 1, 2, 0, 931)",
        "insert into repair_oversteps (repair_project_id, km, ove2, ove3, ove4) values (" + repairB + ", 52, 3, 1, 0)",
        "insert into repair_curves (repair_project_id, start_km, start_m, end_km, end_m, prradius, prlevel, "
        "enu_norma_width_id, prlength1, prlength2, enu_side_id, num_curve, col_radius) values (" +
            repairA + ", 50, 200, 50, 800, 600, 100, 1, 60, 60, 1, 1, 1)",
        "insert into repair_curves (repair_project_id, start_km, start_m, end_km, end_m, prradius, prlevel) values "
        "(" +
            repairB + ", 51, 0, 51, 500, 800, 80)",
        "insert into repair_norma_level (repair_project_id, start_km, start_m, end_km, end_m, enu_norma_level_id) "
        "values (" +
            repairA + ", 50, 0, 52, 0, 901)",
        "insert into repair_norma_level (repair_project_id, start_km, start_m, end_km, end_m) values (" + repairB +
            ", 53, 0, 54, 0)",
        "insert into repair_profmarks (repair_project_id, km, m, profile) values (" + repairA + ", 50, 100, 120)",
        "insert into repair_profmarks (repair_project_id, km, m, profile) values (" + repairB + ", 51, 0, 130)",
        "insert into repair_opmarks (repair_project_id, km, m, profile) values (" + repairA + ", 50, 200, 140)",
        "insert into repair_opmarks (repair_project_id, km, m, profile) values (" + repairB + ", 51, 300, 150)",
        "insert into apr_curve_period (adm_way_id, start_date) values (" + Way + ", '2019-01-01')",
        "insert into apr_curve_period (adm_way_id, start_date) values (" + Way + ", '2023-01-01')",
        // Two curves of one period starting on one kilometre, the second without its start metre and side.
        "insert into apr_curve (apr_curve_period_id, enu_side_id, crv_start_km, crv_start_m, crv_end_km, "
        "crv_end_m, lvl_start_km, lvl_end_km, lvl_end_m) values (" +
            curves2023 + ", 1, 12, 0, 13, 100, 12, 13, 100)",
        "insert into apr_curve (apr_curve_period_id, crv_start_km, crv_end_km, crv_end_m, lvl_start_km, "
        "lvl_end_km, lvl_end_m) values (" +
            curves2023 + ", 12, 13, 400, 12, 13, 400)",
        "insert into apr_curve (apr_curve_period_id, enu_side_id, crv_start_km, crv_start_m, crv_end_km, "
        "crv_end_m) values (" +
            curves2019 + ", -1, 40, 0, 40, 600)",
        "insert into apr_elcurve (apr_curve_id, radius, lvl, wear, width, crv_start_km, crv_start_m, crv_len) "
        "values (" +
            curve1 + ", 600, 100, 2, 1520, 12, 100, 500)",
        "insert into apr_elcurve (apr_curve_id, radius, lvl, wear, width, crv_start_km, crv_start_m, crv_len) "
        "values (" +
            curve2 + ", 900, 60, 0, 1520, 12, 300, 600)",
        "insert into apr_elcurve (apr_curve_id, radius, lvl, wear, width, crv_start_km, crv_start_m, crv_len) "
        "values (" +
            curve3 + ", 1000, 40, 0, 1520, 40, 100, 400)",
        "insert into apr_zline_period (adm_way_id, start_date) values (" + Way + ", '2023-01-01')",
        "insert into apr_zline_plan (apr_zline_period_id, crv_start_km, crv_start_m, crv_end_km, crv_end_m, "
        "crv_len_1, crv_len_2, radius, wear, width, enu_side_id) values (" +
            zeroLines + ", 12, 100, 12, 900, 50, 60, 600, 2, 1520, 1)",
        "insert into apr_zline_plan (apr_zline_period_id, crv_start_km, crv_start_m, crv_end_km, crv_end_m, "
        "radius) values (" +
            zeroLines + ", 20, 0, 20, 500, 800)",
        "insert into apr_zline_level (apr_zline_period_id, lvl_start_km, lvl_start_m, lvl_end_km, lvl_end_m, "
        "lvl_len_1, lvl_len_2, lvl) values (" +
            zeroLines + ", 12, 50, 12, 950, 40, 50, 100)",
        "insert into apr_zline_level (apr_zline_period_id, lvl_start_km, lvl_start_m, lvl_end_km, lvl_end_m, lvl) "
        "values (" +
            zeroLines + ", 20, 0, 20, 600, 80)",
    });
}
