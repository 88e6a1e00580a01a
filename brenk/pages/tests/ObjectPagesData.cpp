/*
 * Builds a list of SQL inserts and runs it through the suite database: first two periods per
 * object table on one main way, then the objects that belong to them. An object finds its period
 * by a subselect on way and start date, not by a known id, so the periods must be stored first and
 * the dates must agree. The tests read their rows back through the same subselect builder.
 */
#include "brenk/pages/tests/ObjectPagesData.h"

#include "uilib/database/tests/VSuiteDatabase.h"

#include <vector>

namespace
{
// A scalar subselect in its own parentheses, so it can stand as a value in an insert or to the
// right of "=". The way's code is looked up within its direction, so a way "1" elsewhere does not
// matter.
const std::string Way1 = "(select id from adm_way where code='1' and adm_direction_id=(select id from adm_direction "
                         "where code='100'))";

// The tables of the pages.
const std::vector<std::string> ObjectTables = {
    "APR_NORMA_WIDTH",     "APR_NORMA_LEVEL",    "APR_WAYCAT",          "APR_WAYCLASS",       "APR_PROFMARKS",
    "APR_CHECK_SECTIONS",  "APR_CROSSTIE",       "APR_CROSSINGS",       "APR_RAILS_SECTIONS", "APR_RAILS_BRACE",
    "APR_LONG_RAILS",      "BLD_BRIDGE_SECTION", "BLD_TUNNEL_SECTION",  "APR_BOLTSLOT",       "APR_STRAIGHT_SIDE",
    "APR_TRAFFIC",         "APR_CHAM_JOINT",     "APR_INSULATED_JOINT", "APR_RFID",           "APR_POINT_TO_OBJECT",
    "APR_DEFORM_SUBGRADE", "APR_GNSS",
};
} // namespace

std::string ObjectPeriod(const std::string& table, const std::string& start)
{
    // For "APR_WAYCAT" and "2010-01-01" this reads APR_WAYCAT_PERIOD for the older period. A date
    // that no period starts on gives NULL, not an error in the subselect itself.
    return "(select id from " + table + "_PERIOD where adm_way_id=" + Way1 + " and start_date='" + start + "')";
}

void CreateObjectPagesData()
{
    std::vector<std::string> statements;
    for (const std::string& table : ObjectTables)
    {
        const std::string periods = "insert into " + table + "_PERIOD (adm_way_id, start_date, end_date) ";
        // The two periods adjoin without overlapping: the older ends on 2019-12-31, the day before
        // this one starts.
        statements.push_back(periods + "values (" + Way1 + ", '2020-01-01', '9999-12-31')");
        statements.push_back(periods + "values (" + Way1 + ", '2010-01-01', '2019-12-31')");
    }
    // Only appends a statement. The period id is put before the given columns and values, so those
    // two lists must agree in number and order.
    const auto objects = [&statements](const std::string& table, const std::string& columns, const std::string& values,
                                       const std::string& start = "2020-01-01")
    {
        statements.push_back("insert into " + table + " (" + table + "_PERIOD_ID, " + columns + ") values (" +
                             ObjectPeriod(table, start) + ", " + values + ")");
    };
    const std::string stretch = "start_km, start_m, end_km, end_m";
    objects("APR_NORMA_WIDTH", stretch + ", enu_norma_width_id", "10, 0, 11, 0, 1");
    objects("APR_NORMA_LEVEL", stretch + ", enu_norma_level_id", "10, 0, 11, 0, 901");
    objects("APR_WAYCAT", stretch + ", enu_waycat_id", "10, 0, 11, 0, 901");
    // The enumeration column is left out, so it stays NULL. Kilometre 30 tells this object from
    // the newer period's at 10.
    objects("APR_WAYCAT", stretch, "30, 0, 31, 0", "2010-01-01");
    objects("APR_WAYCLASS", stretch + ", enu_wayclass_id", "10, 0, 11, 0, 901");
    objects("APR_PROFMARKS", "km, m, profil", "10, 100, 55");
    objects("APR_CHECK_SECTIONS", stretch + ", avg_width", "10, 0, 11, 0, 1520");
    objects("APR_CROSSTIE", stretch + ", enu_crosstie_type_id", "10, 0, 11, 0, 2");
    objects("APR_CROSSINGS", stretch + ", name, enu_point_object_type_id, enu_side_id",
            "10, 0, 10, 20, 'Переезд 1', 41, 0");
    objects("APR_RAILS_SECTIONS", stretch + ", enu_rails_type_id", "10, 0, 11, 0, 901");
    objects("APR_RAILS_BRACE", stretch + ", enu_brace_type_id", "10, 0, 11, 0, 901");
    // One rail for each side, -1 left and 1 right, so that a grid showing the wrong side is
    // noticed.
    objects("APR_LONG_RAILS", stretch + ", num, enu_side_id", "10, 0, 11, 0, '1', -1");
    objects("APR_LONG_RAILS", stretch + ", num, enu_side_id", "12, 0, 13, 0, '2', 1");
    objects("BLD_BRIDGE_SECTION", stretch + ", name, enu_point_object_type_id, enu_bridge_type_id",
            "10, 0, 10, 50, 'Мост 1', 100, 1");
    objects("BLD_TUNNEL_SECTION", stretch + ", name, enu_point_object_type_id", "10, 0, 10, 50, 'Туннель 1', 35");
    objects("APR_BOLTSLOT", stretch + ", enu_norma_diameter_id", "10, 0, 11, 0, 1");
    objects("APR_STRAIGHT_SIDE", stretch + ", enu_side_id", "10, 0, 11, 0, -1");
    objects("APR_TRAFFIC", stretch + ", traffic", "10, 0, 11, 0, 50.5");
    objects("APR_CHAM_JOINT", stretch, "10, 0, 10, 30");
    objects("APR_INSULATED_JOINT", "km, m, enu_point_object_type_id", "10, 5, 26");
    objects("APR_RFID", "km, m, name", "10, 5, 'E2001'");
    objects("APR_POINT_TO_OBJECT", "km, m, name, enu_point_object_type_id", "10, 5, 'Столб', 101");
    objects("APR_DEFORM_SUBGRADE", stretch + ", comment", "10, 0, 11, 0, 'Пучина'");
    objects("APR_GNSS", "km, m, latitude, longitude, altitude", "10, 5, 56.5, 37.5, 120.5");
    // Runs in the order of the list, which puts the 44 periods before the 24 objects.
    for (const std::string& statement : statements)
        VSuiteDatabase::Instance().Run({statement});
}
