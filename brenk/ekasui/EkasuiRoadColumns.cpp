/*
 * Turns the database error being handled into a text for the user, and keeps two fixed lists of
 * table names with a lookup in the first. The lists are built on first use and live as long as the
 * program, so callers may hold the references. Each table of the first list is also in the second,
 * which adds others such as apr_curve and stw_object.
 */
#include "brenk/ekasui/EkasuiRoadColumns.h"

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/strlib/CurrentError.h"
#include "dblib/dblib/VIBException.h"

#include <boost/algorithm/string/case_conv.hpp>
#include <boost/format.hpp>

#include <ibase.h>

#include <algorithm>

// Call it only from within a catch handler: it reads the exception being handled, and the bare
// throw below would end the program if there were none.
std::wstring EkasuiStructureRefusal()
{
    // The full text goes to the log first, because the returned text may be only the message about
    // the wait.
    VLogStream(LogLevelError) << CurrentErrorText(VErrorText::FullText);
    try
    {
        // Rethrown only to sort the exception by its type; the handlers below catch it again, so
        // nothing leaves this block.
        throw;
    }
    catch (const VIBException& error)
    {
        // Another connection's uncommitted change that the wait ended on: of a road that a new foreign key refers
        // to, or of a row to mark.
        if (error.HasCode(isc_lock_timeout) || error.HasCode(isc_update_conflict))
            return (boost::wformat(L"другая программа держит неподтверждённые изменения в БД, ожидание %d с истекло") %
                    EkasuiStructureLockWaitSeconds)
                .str();
    }
    catch (...)
    {
    }
    // Reached by a database error with another code and by any other exception. The inner handlers
    // have ended by now, so the current exception is again the one the caller is handling.
    return CurrentErrorText(VErrorText::Text);
}

// The names must stay in lower case, as the lookup below lowers only the name it is given; an
// entry with a capital would never be found.
const std::vector<std::string>& EkasuiRoadColumnTables()
{
    static const std::vector<std::string> tables{
        "tpl_nst_km",          "tpl_switch",        "apr_speed",           "apr_speed_tr",       "apr_tempspeed",
        "apr_norma_level",     "apr_waycat",        "apr_wayclass",        "apr_boltslot",       "apr_crossings",
        "apr_crosstie",        "apr_straight_side", "apr_check_sections",  "apr_long_rails",     "apr_rails_sections",
        "apr_rails_brace",     "apr_cham_joint",    "apr_insulated_joint", "apr_gnss",           "apr_rfid",
        "apr_deform_subgrade", "apr_crv_points",    "apr_lineclass",       "bld_bridge_section", "bld_tunnel_section",
        "repair_project"};
    return tables;
}

// A table that is added to the first list does not get here by itself; the two are kept apart by
// hand. For example, apr_norma_level is in both, apr_norma_width only here.
const std::vector<std::string>& EkasuiSourceIdTables()
{
    static const std::vector<std::string> tables{"adm_pchu",
                                                 "adm_pd",
                                                 "adm_pdb",
                                                 "adm_ekasui_code",
                                                 "tpl_nst_km",
                                                 "tpl_switch",
                                                 "tpl_peregon",
                                                 "tpl_station_section",
                                                 "tpl_dist_section",
                                                 "tpl_pchu_section",
                                                 "tpl_pd_section",
                                                 "tpl_pdb_section",
                                                 "apr_speed",
                                                 "apr_speed_tr",
                                                 "apr_tempspeed",
                                                 "apr_norma_width",
                                                 "apr_norma_level",
                                                 "apr_waycat",
                                                 "apr_wayclass",
                                                 "apr_boltslot",
                                                 "apr_crossings",
                                                 "apr_profmarks",
                                                 "apr_crosstie",
                                                 "apr_straight_side",
                                                 "apr_check_sections",
                                                 "apr_long_rails",
                                                 "apr_rails_sections",
                                                 "apr_rails_brace",
                                                 "apr_cham_joint",
                                                 "apr_insulated_joint",
                                                 "apr_gnss",
                                                 "apr_rfid",
                                                 "apr_deform_subgrade",
                                                 "apr_traffic",
                                                 "apr_point_to_object",
                                                 "apr_curve",
                                                 "apr_crv_points",
                                                 "apr_lineclass",
                                                 "apr_testrun",
                                                 "bld_bridge_section",
                                                 "bld_tunnel_section",
                                                 "stw_object",
                                                 "repair_project"};
    return tables;
}

// Letter case does not matter, but the whole name must match: "APR_RFID" is found as apr_rfid,
// while "APR_CURVE" gives false because only the second list has it. An empty name gives false
// too.
bool IsEkasuiRoadColumnTable(const std::string& table)
{
    const std::vector<std::string>& tables = EkasuiRoadColumnTables();
    return std::find(tables.begin(), tables.end(), boost::to_lower_copy(table)) != tables.end();
}
