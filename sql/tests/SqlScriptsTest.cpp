// The database scripts on the real server: a database is created with the default character set UTF8 and
// built from create.sql and insert.sql through the database layer, each script in a transaction of its
// own; the tests then check what the suite's code relies on. Each test works in one transaction that
// is rolled back, so the hand-made rows of one test never reach another.

#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "calclib/params/OverstepTypes.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBField.h"
#include "dblib/dblib/VIBService.h"
#include "dblib/dblib/tests/VIBTestDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <clocale>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
// Holds the one database that the whole suite shares. It stays empty until SetUpTestSuite has
// built the database, and remains so if a script fails, which SetUp checks. The static lives
// inside the function, so it is made on first use.
std::unique_ptr<VScratchDatabase>& SuiteDatabase()
{
    static std::unique_ptr<VScratchDatabase> database;
    return database;
}

// What the failing run of a script said.
std::string& ScriptFailure()
{
    // An empty text means that the scripts ran through.
    static std::string failure;
    return failure;
}

// Building the database is slow work done once for the suite, while each test gets its own
// connection and its own transaction on it. Helpers run statements in that transaction and return
// values as text, so that expected rows can be written as plain literals.
class SqlScripts : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // A failure here is reported by every test of the suite, so that no test is skipped silently.
        std::setlocale(LC_CTYPE, "C.UTF-8");
        try
        {
            const auto settings = VTestDbSettings::FromEnvironment();
            // Connecting asks the server's version through the service manager as the administrator.
            SetServiceAdminAccount({settings.user, settings.password});
            // The order of the list matters: create.sql makes the tables that insert.sql fills.
            SuiteDatabase() = std::make_unique<VScratchDatabase>(
                "sql-scripts", VScratchCharset::Utf8,
                std::vector<std::string>{TG_SQL_DIR "/create.sql", TG_SQL_DIR "/insert.sql"});
        }
        catch (const std::exception& error)
        {
            // The text is kept instead of letting the exception out, and SetUp then fails each
            // test with it.
            ScriptFailure() += error.what();
        }
    }
    // Released here rather than when statics are destroyed at program exit, while the rest of the
    // program is still fully alive.
    static void TearDownTestSuite() { SuiteDatabase().reset(); }

    void SetUp() override
    {
        // Repeated for each test because TearDown sets the locale back to "C". The texts of the
        // tests hold Cyrillic letters, whose conversion between narrow and wide strings may depend
        // on it.
        ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
        // Checked before the pointer, so that a broken script is reported with its own error text
        // and not merely as a missing database.
        ASSERT_EQ(ScriptFailure(), "");
        ASSERT_TRUE(SuiteDatabase());
        const auto settings = VTestDbSettings::FromEnvironment();
        db.Connect(settings.server.c_str(), SuiteDatabase()->Path().c_str(), settings.user.c_str(),
                   settings.password.c_str(), VConnectLogging::Quiet);
        db.StartTransaction(transaction);
    }
    void TearDown() override
    {
        // SetUp may stop at an assertion before a transaction exists, and a test may commit the
        // transaction itself, so only a live handle is rolled back.
        if (transaction.handle != 0)
            db.Rollback(transaction);
        std::setlocale(LC_CTYPE, "C");
    }

    void Exec(const std::string& sql) { db.ExecuteImmediate(transaction, sql.c_str()); }

    // The rows of a query, each column as text.
    std::vector<std::vector<std::wstring>> Rows(const std::string& sql)
    {
        // The classic locale gives a decimal point and no digit grouping, whatever the machine's
        // settings. Tests expect an empty text where a column has no value.
        VIBDataHandlerParameter rows;
        db.ExecuteQuery(transaction, sql.c_str(), rows);
        std::vector<std::vector<std::wstring>> result;
        for (size_t row = 0; row < rows.GetRowCount(); ++row)
        {
            result.emplace_back();
            for (size_t column = 0; column < rows.GetColumnCount(); ++column)
                result.back().push_back(rows.GetField(row, column).GetText(std::locale::classic()));
        }
        return result;
    }
    std::wstring Value(const std::string& sql)
    {
        const auto rows = Rows(sql);
        // Insisting on exactly one row and one column keeps a query that finds nothing, or too
        // much, from being compared by its first row. The exception carries the statement, so the
        // failing test names it.
        if (rows.size() != 1 || rows.front().size() != 1)
            throw std::runtime_error("not a single value: " + sql);
        return rows.front().front();
    }
    // An empty text makes std::stod throw, so a missing value fails the test instead of passing as
    // 0.
    double Number(const std::string& sql) { return std::stod(WStringToString(Value(sql))); }

    // The details of the error of a statement that the database refuses.
    std::wstring Refusal(const std::string& sql)
    {
        // A refused statement is undone alone and the transaction goes on, so several refusals can
        // be tried one after another on the same rows. Other exception types pass through and fail
        // the test.
        try
        {
            Exec(sql);
        }
        catch (const VException& error)
        {
            return error.GetDetails();
        }
        // This text contains none of the expected messages, so a statement that is wrongly
        // accepted fails the search for its message.
        return L"(accepted)";
    }

    // A way 1 of direction "10001" with a distance period 2000..2100 from km 10 to km 20 and a
    // non-standard km 12 of 1050 m; returns the way id.
    std::string MakeWay()
    {
        // Rows go in from parent to child, since each refers to the one before. Several subselects
        // have no condition and rely on their table holding a single row, so this is to be called
        // once per test, before other roads, directions or ways are added.
        Exec("insert into adm_road (code, name) values ('01', 'Дорога')");
        Exec("insert into adm_nod (adm_road_id, code, name) values ((select id from adm_road where code = '01'), '1', "
             "'НОД')");
        Exec("insert into adm_distantion (adm_road_id, adm_nod_id, code, name) values ((select id from adm_road), "
             "(select id from adm_nod), '7', 'ПЧ-7')");
        Exec("insert into adm_direction (code, name, enu_dir_type_id) values ('10001', 'Москва - Тверь', 0)");
        Exec("insert into adm_way (adm_direction_id, code) values ((select id from adm_direction), '1')");
        const std::string way = WStringToString(Value("select id from adm_way"));
        Exec("insert into tpl_dist_section_period (adm_way_id, start_date, end_date) values (" + way +
             ", '2000-01-01', '2100-01-01')");
        Exec("insert into tpl_dist_section (tpl_dist_section_period_id, adm_distantion_id, start_km, start_m, end_km, "
             "end_m) values ((select id from tpl_dist_section_period), (select id from adm_distantion), 10, 0, 20, "
             "500)");
        Exec("insert into tpl_nst_km_period (adm_way_id, start_date, end_date) values (" + way +
             ", '2000-01-01', '2100-01-01')");
        // The end metre is the start metre plus the length: 1 + 1050 = 1051. This km is 50 m
        // longer than a standard one, which shifts everything after it.
        Exec("insert into tpl_nst_km (tpl_nst_km_period_id, km, start_m, end_m, len) values "
             "((select id from tpl_nst_km_period), 12, 1, 1051, 1050)");
        return way;
    }

    // The kilometres 9 to 22 of a way whose metre 250 get_abscoord_fast puts elsewhere than the lengths alone
    // (get_abscoord_base) do: km, fast, base.
    std::vector<std::vector<std::wstring>> FastAgainstBase(const std::string& way)
    {
        // The recursive query counts from 9 to 22, so it also covers a kilometre before the way's
        // start at 10 and two beyond its end at 20. The left joins keep a kilometre for which a
        // procedure returns no row. "Is distinct from" counts a null against a number as a
        // difference, and the last condition also reports points where both are null. An empty
        // result therefore means real agreement.
        return Rows("with recursive k (km) as (select 9 from rdb$database union all select km + 1 from k where km < "
                    "22) select k.km, f.abscoord, b.abscoord from k left join get_abscoord_fast(" +
                    way + ", k.km, 250, '2024-03-01') f on 1 = 1 left join get_abscoord_base(" + way +
                    ", k.km, 250, '2024-03-01') b on 1 = 1 where f.abscoord is distinct from b.abscoord or "
                    "b.abscoord is null");
    }
    // The cached kilometre starts that differ from the start the lengths give: km, cached start.
    std::vector<std::vector<std::wstring>> StaleStarts()
    {
        // The comparison is made at the row's own start metre and on the first day of its period.
        // Rows without a cached start are left out, so a test that expects one has to count them
        // separately.
        return Rows("select n.km, n.abs_start from tpl_nst_km n join tpl_nst_km_period p on p.id = "
                    "n.tpl_nst_km_period_id left join get_abscoord_base(p.adm_way_id, n.km, n.start_m, p.start_date) "
                    "b on 1 = 1 where n.abs_start is not null and n.abs_start is distinct from b.abscoord");
    }

    // Declared before the transaction that runs on it.
    VIBDatabase db;
    VIBTransaction transaction;
};

using TextRows = std::vector<std::vector<std::wstring>>;
} // namespace

// Reads the version, character set and service dates through the database layer's own methods,
// which are the ones a program would use on a new database.
TEST_F(SqlScripts, NewDatabaseHasTheCurrentStructureVersion)
{
    // Ends the fixture's transaction, in which nothing has been changed, so nothing reaches other
    // tests. The id is then read in a separate transaction.
    db.Commit(transaction);
    EXPECT_EQ(db.GetDbVersion(), 1395);
    EXPECT_EQ(db.GetCharacterSet(), L"UTF8");
    EXPECT_EQ(db.DaysSinceCheck(), -1);
    EXPECT_EQ(db.DaysSinceBackup(), 0);
    VIBTransaction read;
    db.StartTransaction(read);
    VIBDataHandlerParameter id;
    // A longer id would make the cast fail, and the size check below catches a shorter one, so
    // together they pin the length to 32.
    db.ExecuteQuery(read, "select cast(db_id as varchar(32)) from srv_db_info;", id);
    db.Commit(read);
    ASSERT_EQ(id.GetRowCount(), 1u);
    EXPECT_EQ(id.GetField(0, 0).GetText(std::locale::classic()).size(), 32u);
}

// The tables and columns, procedures and triggers that the suite's code names in its statements.
TEST_F(SqlScripts, DatabaseHoldsTheObjectsTheSuiteUses)
{
    // Names are in capitals because Firebird stores unquoted names that way in its system tables,
    // and the comparison there is by exact case.
    struct Case
    {
        const char* table;
        std::vector<const char*> columns;
    };
    const std::vector<Case> cases = {
        {"SRV_VERSION", {"ID", "VERSION", "DATE_COMP", "LAST_BACKUP", "LAST_CHECK"}},
        {"SRV_BACKUP", {"ID", "TIME_BACKUP"}},
        {"SRV_DB_INFO", {"DB_ID"}},
        {"SRV_LOCAL_FOLDER", {"PATH"}},
        {"SRV_OPTIONS", {"DEFAULT_KM_LENGTH"}},
        {"SRV_EKASUI", {"EKASUI_VER"}},
        {"SRV_REPORT",
         {"TYPE_BUG", "CODE_BUG", "DESCRIPTION", "SQL_STRING", "ADM_WAY_ID", "KM", "M", "ROWSTAMP", "UPDATE_MODE",
          "VERSION_BD", "IMPORT_NUM", "ENTITY"}},
        {"ADM_WAY", {"ID", "CODE", "ADM_DIRECTION_ID"}},
        {"ADM_DIRECTION", {"ID", "CODE", "NAME", "ENU_DIR_TYPE_ID"}},
        {"ADM_PDB", {"ADM_PD_ID", "CODE", "FIO", "ENU_CLIMATE_ID", "ROWSTAMP", "EKASUI_ID", "BPD_ID"}},
        {"TPL_NST_KM", {"KM", "START_M", "END_M", "LEN", "ABS_START", "TPL_NST_KM_PERIOD_ID"}},
        {"TPL_NST_KM_PERIOD", {"ID", "ADM_WAY_ID", "START_DATE", "END_DATE"}},
        {"TPL_STATION_SECTION", {"ADM_STATION_ID", "AXIS_KM", "AXIS_M", "TPL_STATION_SECTION_PERIOD_ID"}},
        {"APR_CURVE",
         {"ENU_SIDE_ID", "ANGLE", "CRV_START_KM", "CRV_START_M", "LVL_END_KM", "LVL_END_M", "LATITUDE_START",
          "LONGITUDE_END"}},
        {"APR_ELCURVE", {"RADIUS", "LVL", "WIDTH", "WEAR", "CRV_LEN", "LVL_LEN", "APR_CURVE_ID"}},
        {"APR_CRV_POINTS", {"PTYPE", "KM", "M", "RIHT", "SHAB", "IZN", "UROV", "ADM_WAY_ID"}},
        {"APR_CHECK_SECTIONS", {"AVG_WIDTH", "SKO_WIDTH", "AVG_LEVEL", "SKO_LEVEL", "BOX_MO", "BOX_SKO"}},
        {"APR_LINECLASS", {"ENU_LINECLASS_ID", "ENU_SPECIAL_LINES_ID", "ADM_WAY_ID"}},
        {"APR_SPEED_TR_PERIOD", {"ADM_WAY_ID", "START_DATE", "END_DATE", "ENU_TYPE_TRAIN_ID"}},
        {"MSR_TRAIL",
         {"FILENAME", "ADM_WAY_ID", "DATE_TRAIL", "START_ABS", "END_ABS", "OTST_COUNT", "OTST_DATE", "MARKER_COUNT",
          "MARKER_DATE", "CRV_OPTICS", "VERSION_KESP", "SOURCE_KESP", "DATE_COMP"}},
        {"MSR_OVERSTEPS",
         {"MSR_TRAIL_ID", "ENU_OVERSTEPS_TYPE_ID", "ABSCOORD", "DEGREE", "SPEEDLIM1", "DETECT_TIME", "PICTURE",
          "PICTURE_MIME_TYPE", "DATE_COMP"}},
        {"MSR_COUNT_OVERSTEPS", {"SUZH2", "PR3_LEFT", "RST3", "PICTURE_GRK", "ENU_SUMM_MARK_BEFORE_CORR"}},
        {"MSR_NST_KM", {"KM", "LEN", "DATA", "IGNORE"}},
        {"MSR_CURVE", {"MSR_PLAN_ELEM_ID", "NUMBER_IN_TRAIL", "P_CRV", "DEGR_ANP"}},
        {"MSR_ELCURVE", {"MSR_CURVE_ID", "DELTA_COORD_4_ABS", "NUM_MARK_3", "IS_ACTUAL"}},
        {"SPEED_SECTIONS", {"MSR_TRAIL_ID", "SPEED_PROJECT_ID", "START_ABS", "END_ABS"}},
        {"SPEED_CURVE_ESTIM", {"SPEED_SECTIONS_ID"}},
        {"REPAIR_CURVE_ESTIM", {"MSR_PLAN_ELEM_ID", "REPAIR_SECTIONS_ID"}},
        {"STW_TRAIL", {"FILENAME", "STW_WAY_ID", "DATE_TRAIL"}},
        {"STW_POINT_TO_OBJECT", {"HEIGHT", "HEIGHT_APR", "STW_WAY_ID", "STW_OBJECT_ID"}},
        {"MSR_SECTIONS_CANTING",
         {"MSR_TRAIL_ID", "ENU_RAILS_TYPE_ID", "ENU_BRACE_TYPE_ID", "SPEED_MAX", "PR_LESS_1DIV60_L",
          "NGR_MORE_1DIV12_R"}},
        {"MSR_BALLAST_PRISM", {"ENU_SIDE_ID", "ENU_CROSSTIE_TYPE_ID", "VAL_MIN", "SPEED_MAX", "RADIUS", "RIHT"}},
        {"REPAIR_PROJECT",
         {"ADM_WAY_ID", "ENU_REPAIR_TYPE_ID", "ENU_MANAGE_UKLON_ID", "CATEGORY_BR", "CATEGORY_AR", "SPEED_BR", "PMS",
          "START_DATE", "END_DATE", "ROWSTAMP", "BPD_ID"}},
        {"REPAIR_OVERSTEPS", {"REPAIR_PROJECT_ID", "KM", "OVE2", "OVE3", "OVE4", "ENU_GRADE_ID"}},
        {"REPAIR_NORMA_LEVEL", {"REPAIR_PROJECT_ID", "START_KM", "END_M", "ENU_NORMA_LEVEL_ID"}},
        {"ENU_GRADE", {"CMARK"}},
        {"ENU_NORMA_LEVEL", {"SIDE", "NORMA"}},
        {"ENU_MANAGE_UKLON", {"NAME", "UKLON"}},
        {"ENU_RAILS_TYPE", {"TYPE_OF_RAIL", "RAIL_HEAD"}},
        {"ENU_BRACE_TYPE", {"TYPE_OF_BRACE"}},
        {"ENU_CROSS_MARK", {"MARK", "LEN", "ITYPE"}},
        {"ENU_SWITCH_DIR", {"NAME", "NAME2"}},
        {"ENU_OPMARK_TYPE", {"NUMBER", "STYPE", "SMALL"}},
        {"TPL_SWITCH",
         {"TPL_SWITCH_PERIOD_ID", "KM", "M", "NUM", "ENU_CROSS_MARK_ID", "ENU_SWITCH_DIR_ID", "ENU_SIDE_ID",
          "ENU_POINT_OBJECT_TYPE_ID"}},
        {"APR_RAILS_SECTIONS", {"APR_RAILS_SECTIONS_PERIOD_ID", "ENU_RAILS_TYPE_ID"}},
        {"APR_RAILS_BRACE", {"APR_RAILS_BRACE_PERIOD_ID", "ENU_BRACE_TYPE_ID"}},
        {"APR_BOLTSLOT", {"APR_BOLTSLOT_PERIOD_ID", "ENU_NORMA_DIAMETER_ID"}},
        {"APR_TEMPSPEED", {"APR_TEMPSPEED_PERIOD_ID", "SPEED1", "SPEED2", "SPEED3", "ENU_TEMPSPEED_REASON_ID"}},
        {"APR_PROFMARKS", {"APR_PROFMARKS_PERIOD_ID", "KM", "M", "PROFIL"}},
        {"APR_TRAFFIC", {"APR_TRAFFIC_PERIOD_ID", "START_KM", "END_M", "TRAFFIC"}},
    };
    // A missing table and a missing column look the same here, a count of 0; the trace tells which
    // pair failed. The count can't exceed 1, as a column name is unique in its table.
    for (const auto& c : cases)
    {
        for (const char* column : c.columns)
        {
            SCOPED_TRACE(std::string(c.table) + "." + column);
            EXPECT_EQ(Value(std::string("select count(*) from rdb$relation_fields where rdb$relation_name = '") +
                            c.table + "' and rdb$field_name = '" + column + "'"),
                      L"1");
        }
    }
    // Only the presence of the procedures is checked here. What several of them compute is tested
    // further down.
    for (const char* procedure :
         {"GET_ABSCOORD_FAST", "GET_REALCOORD_FAST", "GET_ABSCOORD_BASE", "GET_WAY_COORD_DP", "GET_WAY_ROAD_COORD_DP",
          "GET_WAY_COORD_DATE_PERIOD", "GET_LAST_DATE_COMP", "GET_REPAIR_SECTIONS", "GET_SPEEDS_SECTIONS", "GET_KM_ABS",
          "GET_PIKET_ABS", "GET_COORDINATES_BY_WAY", "SET_NULL_HEIGHT", "SET_APR_CRV", "SET_APR_IZNOS",
          "CONVERT_FROM_APR_CRV_TO_POINTS"})
    {
        SCOPED_TRACE(procedure);
        EXPECT_EQ(
            Value(std::string("select count(*) from rdb$procedures where rdb$procedure_name = '") + procedure + "'"),
            L"1");
    }
    EXPECT_EQ(Value("select count(*) from rdb$triggers where rdb$trigger_name = 'TRG_AFTERINS_NON_STD_KM'"), L"1");
}

// The result writer skips every overstep whose kind has no row; each kind that has a short name has one, with it.
TEST_F(SqlScripts, OverstepTypeRowsAreTheKnownKindsWithTheirShortNames)
{
    // The first entry of the name table is skipped, so it must not have a row in the database.
    std::map<VOverstepTypeCode, std::wstring> expected(std::next(OVERSTEP_TYPE_SHORT_NAMES.begin()),
                                                       OVERSTEP_TYPE_SHORT_NAMES.end());
    std::map<VOverstepTypeCode, std::wstring> stored;
    // Whole maps are compared, so the test fails for a missing row, for an extra row and for a
    // differing short name alike.
    for (const auto& row : Rows("select id, s_name from enu_oversteps_type"))
        stored[static_cast<VOverstepTypeCode>(std::stoul(WStringToString(row[0])))] = row[1];
    EXPECT_EQ(stored, expected);
}

// Columns whose values are of a kind other than their name suggests: the side of a curve is a short text, a
// rail head and a switch type are numbers that the loaders read and compare as such.
TEST_F(SqlScripts, ColumnsHaveTheTypesTheirUsersNeed)
{
    // The type is kept as text because the query helper returns text.
    struct Case
    {
        const char* table;
        const char* column;
        const wchar_t* type; // RDB$FIELD_TYPE: 8 INTEGER, 27 DOUBLE PRECISION, 37 VARCHAR
    };
    const std::vector<Case> cases = {
        {"MSR_BALLAST_PRISM", "RIHT", L"37"},  {"MSR_SECTIONS_CANTING", "SPEED_MAX", L"8"},
        {"ENU_RAILS_TYPE", "RAIL_HEAD", L"8"}, {"ENU_CROSS_MARK", "ITYPE", L"8"},
        {"ENU_OVERSTEPS_TYPE", "ID", L"8"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.table) + "." + c.column);
        // In the system tables a column only names its field source, and the type is stored with
        // that source in rdb$fields; hence the join.
        EXPECT_EQ(Value(std::string("select f.rdb$field_type from rdb$relation_fields r join rdb$fields f on "
                                    "f.rdb$field_name = r.rdb$field_source where r.rdb$relation_name = '") +
                        c.table + "' and r.rdb$field_name = '" + c.column + "'"),
                  c.type);
    }
}

// Reference rows that the loaders and importers find by name or write by id.
TEST_F(SqlScripts, ReferenceRowsHaveTheNamesTheirUsersLookFor)
{
    struct Case
    {
        const char* sql;
        const wchar_t* value;
    };
    // Lookups go both ways: by name where the expected value is an id, and by id where it is a
    // name or a norm. The names must match letter for letter, brackets and spaces included.
    const std::vector<Case> cases = {
        {"select id from enu_crosstie_type where name = 'ЖБ (до 96)'", L"1"},
        {"select id from enu_crosstie_type where name = 'ЖБ'", L"2"},
        {"select name from enu_crosstie_type where id = 17", L"ЖБ (до 2005)"},
        {"select norma from enu_norma_diameter where id = 2", L"40"},
        {"select name from enu_repair_type where id = 26", L"Реконструкция пути"},
        {"select id from enu_repair_type where name = 'Капремонт пути на старых материалах'", L"3"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(Value(c.sql), c.value);
    }
}

// Each case breaks one rule of the schema and must be refused with the message meant for the user.
TEST_F(SqlScripts, NamedConstraintsGiveTheirRussianMessages)
{
    MakeWay();
    // The first ride of this file name is accepted; the case below that repeats it depends on this
    // row.
    Exec("insert into msr_trail (filename) values ('ride.c4f')");
    Exec("insert into apr_check_sections_period (adm_way_id, start_date, end_date) values "
         "((select id from adm_way), '2020-01-01', '2021-01-01')");
    struct Case
    {
        const char* sql;
        const wchar_t* message;
    };
    // The first case repeats the road '01' made by MakeWay. The width 1490 lies just below the
    // lower limit of 1500. The id -5 belongs to no НОД of the road, so the last case breaks the
    // rule that ties a distance to its road.
    const std::vector<Case> cases = {
        {"insert into adm_road (code, name) values ('01', 'Ещё одна')", L"Код дороги должен быть уникальным"},
        {"insert into adm_road (code, name) values (' ', 'Пустой код')",
         L"Код дороги не должен быть пустым символом или пробелом"},
        {"insert into msr_trail (filename) values ('ride.c4f')", L"Поездка может быть добавлена только один раз"},
        {"insert into apr_check_sections (apr_check_sections_period_id, start_km, start_m, end_km, end_m, avg_width) "
         "values ((select id from apr_check_sections_period), 10, 0, 10, 100, 1490)",
         L"Значение ШК на контрольном участке должно быть в пределах от 1500 до 1600 включительно"},
        {"insert into adm_distantion (adm_road_id, adm_nod_id, code, name) values "
         "((select id from adm_road), -5, '8', 'ПЧ-8')",
         L"НОД, к которому привязана дистанция, должен относиться к той же дороге"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.sql);
        const std::wstring details = Refusal(c.sql);
        // The details hold more than the message, so it is searched for and not compared whole. On
        // failure the full details are printed.
        EXPECT_NE(details.find(c.message), std::wstring::npos) << WStringToString(details);
    }
}

// Checks both directions of the conversion between a km with metre and an absolute coordinate, in
// the base form and in the fast one.
TEST_F(SqlScripts, CoordinateProceduresFollowTheKilometreLengths)
{
    const std::string way = MakeWay();
    // This tail also closes the call's bracket, so it must be the last argument. The date lies
    // inside the period 2000 to 2100 that MakeWay creates.
    const std::string on = ", '2024-03-01')";
    // km 12 is 1050 m long, so every kilometre after it starts 50 m later.
    EXPECT_DOUBLE_EQ(Number("select abscoord from get_abscoord_base(" + way + ", 11, 250" + on), 11250);
    // 14 × 1000 + 10 + 50 extra metres of km 12 = 14060.
    EXPECT_DOUBLE_EQ(Number("select abscoord from get_abscoord_base(" + way + ", 14, 10" + on), 14060);
    // The insert trigger filled the cached start of km 12; the fast form agrees with the base form.
    EXPECT_DOUBLE_EQ(Number("select abs_start from tpl_nst_km where km = 12"), 12001);
    // Metre 1040 still belongs to the long km 12: 12000 + 1040 = 13040. With standard lengths the
    // same coordinate would be km 13, metre 40.
    EXPECT_DOUBLE_EQ(Number("select abscoord from get_abscoord_fast(" + way + ", 12, 1040" + on), 13040);
    EXPECT_DOUBLE_EQ(Number("select abscoord from get_abscoord_fast(" + way + ", 14, 10" + on), 14060);
    // 12001 is metre 1 of km 12 and therefore in its first picket.
    EXPECT_EQ(Rows("select r.km, p.piket from get_realcoord(" + way + ", 12001" + on + " r left join get_piket(" + way +
                   ", 12001" + on + " p on 1 = 1"),
              (std::vector<std::vector<std::wstring>>{{L"12", L"1"}}));
    // The way back for the point above: 13040 must return to km 12, metre 1040, and not to km 13.
    const auto real = Rows("select km, m from get_realcoord_fast(" + way + ", 13040" + on);
    ASSERT_EQ(real.size(), 1u);
    EXPECT_EQ(real[0][0], L"12");
    EXPECT_DOUBLE_EQ(std::stod(WStringToString(real[0][1])), 1040);
    // Beyond the long kilometre the 50 m have to be taken off again, so 14060 is found in km 14.
    const auto after = Rows("select km, m from get_realcoord_fast(" + way + ", 14060" + on);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0][0], L"14");
    // Before the period began the way had standard kilometres only.
    EXPECT_DOUBLE_EQ(Number("select abscoord from get_abscoord_fast(" + way + ", 14, 10, '1990-01-01')"), 14010);
}

// get_abscoord_fast starts from the cached starts of the non-standard kilometres: every change of the kilometre
// rows keeps them right, so that it puts every point where the lengths alone put it.
TEST_F(SqlScripts, CachedKilometreStartsFollowEveryChange)
{
    // The first way has km 12 from MakeWay.
    const std::string way = MakeWay();
    // The second way starts with a period but no kilometre rows. It is the target for the case
    // that moves a row between ways.
    Exec("insert into adm_way (adm_direction_id, code) values ((select id from adm_direction), '2')");
    const std::string other = WStringToString(Value("select id from adm_way where code = '2'"));
    Exec("insert into tpl_nst_km_period (adm_way_id, start_date, end_date) values (" + other +
         ", '2000-01-01', '2100-01-01')");
    // The subselects are pasted into later statements in brackets, as a value. Each names its way,
    // because two periods exist from here on.
    const std::string period = "(select id from tpl_nst_km_period where adm_way_id = " + way + ")";
    const std::string otherPeriod = "(select id from tpl_nst_km_period where adm_way_id = " + other + ")";
    const std::string insert = "insert into tpl_nst_km (tpl_nst_km_period_id, km, start_m, end_m, len) values (";
    // km 12 of 1050 m, km 15 of 980 m and km 18 of 1100 m: the later two have cached starts behind km 12.
    Exec(insert + period + ", 15, 1, 981, 980)");
    Exec(insert + period + ", 18, 1, 1101, 1100)");
    // Confirms the starting point: all three rows have a cached start. Otherwise the checks below,
    // which pass over rows without one, would prove little.
    ASSERT_EQ(Value("select count(*) from tpl_nst_km where abs_start is not null"), L"3");
    ASSERT_EQ(FastAgainstBase(way), TextRows{});

    // A case may need several statements, and the checks run only after the last one.
    struct Case
    {
        const char* change;
        std::vector<std::string> statements;
    };
    // The cases change what a cached start depends on: the rows before it, their lengths and
    // numbers, the period's way and the period's start date. For instance, a km 11 of 1020 m must
    // push the starts of km 12, 15 and 18 on by 20 m. The start of 5 written by hand must not
    // survive.
    const std::vector<Case> cases = {
        {"a kilometre inserted before the others", {insert + period + ", 11, 1, 1021, 1020)"}},
        {"a length changed", {"update tpl_nst_km set len = 1030, end_m = 1031 where km = 12"}},
        {"a kilometre number changed", {"update tpl_nst_km set km = 16 where km = 12"}},
        {"a kilometre deleted", {"delete from tpl_nst_km where km = 12"}},
        {"a kilometre moved to the period of another way",
         {"update tpl_nst_km set tpl_nst_km_period_id = " + otherPeriod + " where km = 12"}},
        {"a start written by hand", {"update tpl_nst_km set abs_start = 5 where km = 15"}},
        {"a kilometre inserted while its period had no start date",
         {"update tpl_nst_km_period set start_date = null where id = " + period,
          insert + period + ", 13, 1, 1011, 1010)",
          "update tpl_nst_km_period set start_date = '2000-01-01' where id = " + period}},
        {"the whole period deleted as the passport loaders do",
         {"delete from tpl_nst_km where tpl_nst_km_period_id = " + period}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.change);
        // Rolling back to the savepoint undoes one case and keeps the transaction, so every case
        // begins with the same km 12, 15 and 18.
        Exec("savepoint change");
        for (const auto& statement : c.statements)
            Exec(statement);
        // The first check looks at the cached values themselves, the other two at the coordinates
        // computed from them. The other way is included because a moved row changes both ways.
        EXPECT_EQ(StaleStarts(), TextRows{});
        EXPECT_EQ(FastAgainstBase(way), TextRows{});
        EXPECT_EQ(FastAgainstBase(other), TextRows{});
        Exec("rollback to savepoint change");
    }
    // The changed row itself gets its start at once.
    Exec("update tpl_nst_km set len = 1030, end_m = 1031 where km = 12");
    // The renumbered row lies after km 12, now 30 m longer than standard, and starts at metre 1:
    // 14 × 1000 + 30 + 1 = 14031.
    Exec("update tpl_nst_km set km = 14 where km = 15");
    EXPECT_DOUBLE_EQ(Number("select abs_start from tpl_nst_km where km = 14"), 14031);
}

// An import in a transaction it may not commit defers the cache for the transaction and recomputes the ways it
// changed at its end, in one pass over each period, to the starts the lengths alone give.
TEST_F(SqlScripts, ADeferredKilometreCacheIsRecomputedWayByWayAsTheLengthsGiveIt)
{
    // Covers a bulk load in which the cache is left alone while rows are written and is then
    // computed way by way.
    const std::string way = MakeWay();
    Exec("insert into adm_way (adm_direction_id, code) values ((select id from adm_direction), '2')");
    const std::string other = WStringToString(Value("select id from adm_way where code = '2'"));
    Exec("insert into tpl_nst_km_period (adm_way_id, start_date, end_date) values (" + other +
         ", '2000-01-01', '2100-01-01')");
    const std::string period = "(select id from tpl_nst_km_period where adm_way_id = " + way + ")";
    const std::string otherPeriod = "(select id from tpl_nst_km_period where adm_way_id = " + other + ")";
    const std::string insert = "insert into tpl_nst_km (tpl_nst_km_period_id, km, start_m, end_m, len) values (";
    // Reads the switch back for the current transaction. The coalesce turns an unset variable into
    // '-', which keeps it apart from an empty text.
    const auto deferral = [this]
    {
        return Value("select coalesce(rdb$get_context('USER_TRANSACTION', 'NST_KM_CACHE_DEFERRED'), '-') from "
                     "rdb$database");
    };
    // Setting the variable is a function call inside a select, so it goes through the helper that
    // fetches the row; the returned value is of no interest. The variable belongs to the
    // transaction and ends with it.
    Value("select rdb$set_context('USER_TRANSACTION', 'NST_KM_CACHE_DEFERRED', '1') from rdb$database");
    // km 11 of 1020 m before the cached km 12 of 1050 m, km 15 of 980 m written twice (as missing last), km 18
    // of 1100 m and a kilometre without a number; the other way's km 14 of 1010 m.
    Exec(insert + period + ", 11, 1, 1021, 1020)");
    Exec(insert + period + ", 15, 1, 981, 980)");
    // The second row for km 15 has length 0 and no metres, which marks the kilometre as missing.
    // Being written last, it outweighs the 980 m row.
    Exec("insert into tpl_nst_km (tpl_nst_km_period_id, km, len) values (" + period + ", 15, 0)");
    Exec(insert + period + ", 18, 1, 1101, 1100)");
    Exec(insert + period + ", null, 1, 1001, 1000)");
    Exec(insert + otherPeriod + ", 14, 1, 1011, 1010)");
    // Deferred, nothing keeps the cache: the start of km 12 stays where it was, the new rows get none.
    const TextRows stale = StaleStarts();
    // Only km 12 is reported: it still has the start 12001, though the new km 11 of 1020 m should
    // have moved it to 12021. Rows with no start at all are not listed by this query.
    ASSERT_EQ(stale.size(), 1u);
    EXPECT_EQ(stale[0][0], L"12");
    // The six are the five rows added to the first way and the one added to the other way.
    EXPECT_EQ(Value("select count(*) from tpl_nst_km where abs_start is null"), L"6");

    // Only the way that is passed gets recomputed, even while the deferral is still set.
    Exec("execute procedure recalc_nst_km_abs_start(" + way + ")");
    EXPECT_EQ(StaleStarts(), TextRows{});
    EXPECT_EQ(FastAgainstBase(way), TextRows{});
    // Each start is the standard one plus the differences of the rows before it. Km 11: 11001. Km
    // 12: 12001 + 20 = 12021. Km 15: 15001 + 20 + 50 = 15071. Km 18 also loses the whole missing
    // km 15: 18001 + 70 - 1000 = 17071. The row without metres and the one without a number keep
    // no start and are filtered out.
    EXPECT_EQ(Rows("select km, cast(abs_start as integer) from tpl_nst_km where tpl_nst_km_period_id = " + period +
                   " and abs_start is not null order by km"),
              (TextRows{{L"11", L"11001"}, {L"12", L"12021"}, {L"15", L"15071"}, {L"18", L"17071"}}));
    // The other way waits for its own recomputation, and the caller's deferral stands.
    EXPECT_EQ(Value("select count(abs_start) from tpl_nst_km where tpl_nst_km_period_id = " + otherPeriod), L"0");
    // The procedure must leave the variable as it found it, since the caller may have more ways to
    // write.
    EXPECT_EQ(deferral(), L"1");

    // Setting the variable to null removes it, so later changes are handled row by row again.
    Value("select rdb$set_context('USER_TRANSACTION', 'NST_KM_CACHE_DEFERRED', null) from rdb$database");
    // With null for the way, the procedure also reaches the other way, whose km 14 has been
    // waiting without a start. Nothing non-standard lies before it, so its start is 14001.
    Exec("execute procedure recalc_nst_km_abs_start(null)");
    EXPECT_DOUBLE_EQ(Number("select abs_start from tpl_nst_km where tpl_nst_km_period_id = " + otherPeriod), 14001);
    EXPECT_EQ(deferral(), L"-");
    // Undeferred, the trigger keeps the cache again.
    Exec(insert + period + ", 10, 1, 1001, 1000)");
    // Km 11 grows from 1020 m to 1040 m, so the cached starts of km 12, 15 and 18 have to follow
    // without a further call.
    Exec("update tpl_nst_km set len = 1040, end_m = 1041 where km = 11");
    EXPECT_EQ(StaleStarts(), TextRows{});
    EXPECT_EQ(FastAgainstBase(way), TextRows{});
}

// The GORS passport import writes a non-standard kilometre from metre 0, a missing kilometre as one of length 0
// without metres, and a kilometre of both lists twice in one load; the coordinates count the row written last.
TEST_F(SqlScripts, KilometreRowsOfTheGorsPassportImportAreAccepted)
{
    // The rows written here differ from those of MakeWay in ways the table's rules must allow.
    const std::string way = MakeWay();
    const std::string period = "(select id from tpl_nst_km_period)";
    // Metres run from 0 to 1020 here, where the other rows start at 1; the length is again the
    // difference.
    Exec("insert into tpl_nst_km (tpl_nst_km_period_id, km, len, start_m, end_m) values (" + period +
         ", 15, 1020, 0, 1020)");
    Exec("insert into tpl_nst_km (tpl_nst_km_period_id, km, len) values (" + period + ", 17, 0)");
    // Repeats km 15 with length 0. A missing kilometre may stand beside a normal row of the same
    // number, and from here on km 15 counts as missing.
    Exec("insert into tpl_nst_km (tpl_nst_km_period_id, km, len) values (" + period + ", 15, 0)");
    EXPECT_EQ(Value("select count(*) from tpl_nst_km"), L"4");

    // km 12 is 1050 m long, km 15 and km 17 are missing.
    const std::string on = ", '2024-03-01'";
    // 19 × 1000 + 250 = 19250, plus 50 for the long km 12, minus 1000 each for km 15 and km 17,
    // gives 17300.
    EXPECT_DOUBLE_EQ(Number("select abscoord from get_abscoord_base(" + way + ", 19, 250" + on + ")"), 17300);
    EXPECT_EQ(FastAgainstBase(way), TextRows{});
    EXPECT_EQ(StaleStarts(), TextRows{});
    // The reverse conversion has to jump over both missing kilometres to find km 19 again.
    const auto real = Rows("select km, m from get_realcoord_fast(" + way + ", 17300" + on + ")");
    ASSERT_EQ(real.size(), 1u);
    EXPECT_EQ(real[0][0], L"19");
    EXPECT_DOUBLE_EQ(std::stod(WStringToString(real[0][1])), 250);
    // A missing kilometre must not appear in the list of kilometres, so 15 and 17 are absent
    // between 14 and 18.
    EXPECT_EQ(Rows("select km from get_km(" + way + on + ") where km between 14 and 18 order by km"),
              (TextRows{{L"14"}, {L"16"}, {L"18"}}));
    // With km 15 missing, km 16 starts at 16000 + 50 - 1000 = 15050. The point 15080 is therefore
    // its metre 30, in picket 1.
    EXPECT_EQ(Rows("select km, piket from get_piket(" + way + ", 15080" + on + ")"), (TextRows{{L"16", L"1"}}));

    // The loader's delete of the period's rows before it writes them again.
    Exec("delete from tpl_nst_km where tpl_nst_km_period_id = " + period);
    // No row is left, not even the km 12 of MakeWay, so both forms must now agree on a way of
    // standard kilometres only.
    EXPECT_EQ(FastAgainstBase(way), TextRows{});
}

// Complements the accepted rows of the previous test with the ones just outside the rules.
TEST_F(SqlScripts, KilometreRowsAgainstTheRulesAreRefusedWithTheirMessages)
{
    MakeWay();
    // A missing km 13 is accepted once; it is there so that the second case can repeat it.
    Exec("insert into tpl_nst_km (tpl_nst_km_period_id, km, len) values ((select id from tpl_nst_km_period), 13, 0)");
    struct Case
    {
        const char* row; // km, len, start_m, end_m
        const wchar_t* message;
    };
    // The first two cases repeat a kilometre of the same kind: a normal km 12 and a missing km 13.
    // A length of 0 is refused as soon as metres are given, because only a row without metres
    // stands for a missing kilometre. A start at 0.5 is refused although a start at exactly 0 is
    // allowed. In the last case the end, 400, lies before the start, 500.
    const std::vector<Case> cases = {
        {"12, 1060, 1, 1061", L"Нестандартный километр должен быть уникальным в пределах периода действия"},
        {"13, 0, null, null", L"Нестандартный километр должен быть уникальным в пределах периода действия"},
        {"14, 10999, 1, 11000", L"Длина нестандартного километра должна быть в пределах от 1 до 10000"},
        {"14, 0, 1, 500", L"Длина нестандартного километра должна быть в пределах от 1 до 10000"},
        {"14, 900, 0.5, 900.5", L"Начальный метр нестандартного километра не должен быть меньше единицы"},
        {"14, 900, -3, 897", L"Начальный метр нестандартного километра не должен быть меньше единицы"},
        {"14, 900, 500, 400", L"Конечный метр нестандартного километра должен быть больше начального"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.row);
        const std::wstring details =
            Refusal(std::string("insert into tpl_nst_km (tpl_nst_km_period_id, km, len, start_m, end_m) values "
                                "((select id from tpl_nst_km_period), ") +
                    c.row + ")");
        // The message is searched for inside the details, which contain further text of the
        // database.
        EXPECT_NE(details.find(c.message), std::wstring::npos) << WStringToString(details);
    }
}

// The picket of a point (get_piket) is the picket of the way's picket list (get_piket_abs) that holds it; both
// divide a kilometre as the a-priori kilometre records do: 100 m pickets from its start, a piece of 50 m or less
// at either end joined to its neighbour.
TEST_F(SqlScripts, PicketOfAPointIsTheListedPicketThatHoldsIt)
{
    // The km lengths are chosen around the 50 m limit, so that the end piece is joined in some
    // kilometres and stands alone in others.
    const std::string way = MakeWay();
    // The way runs from km 10 m 60 to km 20 m 500.
    Exec("update tpl_dist_section set start_m = 60");
    // Each text holds a number and a length, which the derived table names k and l. The end metre
    // follows as l + 1 because the rows start at metre 1.
    for (const char* row : {"11, 1040", "13, 1051", "14, 930", "15, 1070", "17, 960"})
        Exec(std::string("insert into tpl_nst_km (tpl_nst_km_period_id, km, len, start_m, end_m) select "
                         "(select id from tpl_nst_km_period), k, l, 1, l + 1 from (select ") +
             row + " from rdb$database) t (k, l)");
    const std::string on = ", '2024-03-01'";
    // The picket number is text, as the query helper returns it; the last field is the distance in
    // metres from the start of that picket.
    struct Point
    {
        int km;
        double metre;
        const wchar_t* picket;
        double inPicket;
    };
    // Km 10 begins at metre 60, so its first piece is 40 m long and joins picket 2, which then
    // covers metres 60 to 200: metre 199.5 is 139.5 m into it. Km 12 of 1050 m leaves exactly 50 m
    // at the end, which join picket 10, so metre 1040 is 140 m into it. Km 13 of 1051 m leaves 51
    // m, enough for a picket 11 of its own.
    const std::vector<Point> points = {
        {10, 60, L"2", 0},         {10, 99, L"2", 39},     {10, 199.5, L"2", 139.5}, {10, 200, L"3", 0},
        {11, 899.5, L"9", 99.5},   {11, 1039, L"10", 139}, {12, 0, L"1", 0},         {12, 99.9, L"1", 99.9},
        {12, 100, L"2", 0},        {12, 1040, L"10", 140}, {13, 999, L"10", 99},     {13, 1000, L"11", 0},
        {13, 1050.5, L"11", 50.5}, {14, 800, L"9", 0},     {14, 929, L"9", 129},     {15, 1069, L"11", 69},
        {16, 999, L"10", 99},      {17, 950, L"10", 50},   {20, 499, L"5", 99},
    };
    for (const auto& p : points)
    {
        SCOPED_TRACE(std::to_string(p.km) + " km " + std::to_string(p.metre) + " m");
        // The coordinate is taken as text and pasted into the next two queries, so both are asked
        // about the very same point.
        const std::string x =
            WStringToString(Value("select cast(abscoord as varchar(40)) from get_abscoord_base(" + way + ", " +
                                  std::to_string(p.km) + ", " + std::to_string(p.metre) + on + ")"));
        const auto piket = Rows("select km, piket, m from get_piket(" + way + ", " + x + on + ")");
        ASSERT_EQ(piket.size(), 1u);
        EXPECT_EQ(piket[0][0], std::to_wstring(p.km));
        EXPECT_EQ(piket[0][1], p.picket);
        // The metre has been through text and sums of floating-point values, so it is compared
        // with a small tolerance.
        EXPECT_NEAR(std::stod(WStringToString(piket[0][2])), p.inPicket, 1e-6);
        // The start counts and the end does not, so a point on a border belongs to the picket that
        // begins there. The comparison with a single row also shows that no two listed pickets
        // overlap at the point.
        EXPECT_EQ(Rows("select km, piket from get_piket_abs(" + way + on + ") where start_abs <= " + x +
                       " and end_abs > " + x),
                  (TextRows{{std::to_wstring(p.km), p.picket}}));
    }
    // Describes a kilometre by its number of pickets and the length of the last one, which
    // together show whether the end piece was joined.
    struct Kilometre
    {
        int km;
        const wchar_t* pickets;
        double last; // length of the last picket
    };
    // Km 10 has pickets 2 to 10, hence 9. Km 14 of 930 m has a rest of 30 m, which joins picket 9
    // and makes it 130 m long. Km 17 of 960 m has a rest of 60 m, which stays a picket by itself.
    // Km 20 ends with the way at metre 500, after 5 pickets.
    const std::vector<Kilometre> kilometres = {
        {10, L"9", 100}, {11, L"10", 140}, {12, L"10", 150}, {13, L"11", 51}, {14, L"9", 130},
        {15, L"11", 70}, {16, L"10", 100}, {17, L"10", 60},  {20, L"5", 100},
    };
    const std::string list = " from get_piket_abs(" + way + on + ") where km = ";
    for (const auto& k : kilometres)
    {
        SCOPED_TRACE(std::to_string(k.km) + " km");
        EXPECT_EQ(Value("select count(*)" + list + std::to_string(k.km)), k.pickets);
        // Both maxima belong to the last picket of the kilometre, so their difference is its
        // length.
        EXPECT_DOUBLE_EQ(Number("select max(end_abs) - max(start_abs)" + list + std::to_string(k.km)), k.last);
    }
    // The pickets of the way follow each other without gaps from its start to its end.
    EXPECT_EQ(Value("select count(*) from get_piket_abs(" + way + on +
                    ") a where not exists (select 1 from "
                    "get_piket_abs(" +
                    way + on + ") b where b.start_abs = a.end_abs)"),
              L"1");
    // The start is km 10, metre 60, with no non-standard kilometre before it.
    EXPECT_DOUBLE_EQ(Number("select min(start_abs) from get_piket_abs(" + way + on + ")"), 10060);
}

// The extent of a way is not stored with the way. These procedures derive it from the distance
// section that MakeWay sets from km 10 to km 20, metre 500.
TEST_F(SqlScripts, WayExtentsComeFromTheDistanceSections)
{
    const std::string way = MakeWay();
    const auto extent = Rows("select adm_way_id, start_km, end_km, end_m from get_way_coord_dp");
    ASSERT_EQ(extent.size(), 1u);
    // The way id is returned by the procedure as a number and compared as text, like the other
    // columns.
    EXPECT_EQ(extent[0], (std::vector<std::wstring>{StringToWString(way), L"10", L"20", L"500"}));
    EXPECT_EQ(Rows("select start_km, end_km from get_coordinates_by_way('10001', '1')"),
              (std::vector<std::vector<std::wstring>>{{L"10", L"20"}}));
    EXPECT_EQ(Value("select count(*) from get_way_road_coord_dp where adm_road_id = (select id from adm_road)"), L"1");
    EXPECT_EQ(Value("select count(*) from get_way_coord_date_period"), L"1");
    EXPECT_EQ(
        Value("select count(*) from get_way_road_coord_date_period where adm_road_id = (select id from adm_road)"),
        L"1");
    EXPECT_EQ(Value("select end_km from get_way_coord_new"), L"20");
    // Kilometres 10 to 20, the last one ending at metre 500, and km 12 of 1050 m.
    EXPECT_EQ(Value("select count(*) from get_km_abs(" + way + ", '2024-03-01')"), L"11");
    // The number of the kilometre is added to the end of this fragment by each query below.
    const std::string km = "from get_km_abs(" + way + ", '2024-03-01') where km = ";
    EXPECT_DOUBLE_EQ(Number("select start_abs " + km + "12"), 12000);
    // 12000 + 1050 = 13050; from there on every border lies 50 m further, so km 20 begins at 20050
    // and its 500 m end at 20550.
    EXPECT_DOUBLE_EQ(Number("select end_abs " + km + "12"), 13050);
    EXPECT_DOUBLE_EQ(Number("select start_abs " + km + "20"), 20050);
    EXPECT_DOUBLE_EQ(Number("select end_abs " + km + "20"), 20550);
    EXPECT_EQ(Rows("select start_m, end_m from get_km(" + way + ", '2024-03-01') where km in (12, 20) order by km"),
              (std::vector<std::vector<std::wstring>>{{L"0", L"1050"}, {L"0", L"500"}}));
    // The range of dates has to meet the period of the section: 2024 lies within 2000 to 2100,
    // 1990 lies before it.
    EXPECT_EQ(Value("select count(*) from get_way_coord_dates(" + way + ", '2024-01-01', '2024-12-31')"), L"1");
    EXPECT_EQ(Value("select count(*) from get_way_coord_dates(" + way + ", '1990-01-01', '1990-12-31')"), L"0");
}

// Speeds come from two sources, the general speed table and the table by train type, and the
// procedure has to bring them together in one row.
TEST_F(SqlScripts, SpeedSectionsGiveTheSpeedsOfEveryTrainCategory)
{
    const std::string way = MakeWay();
    Exec("insert into apr_speed_period (adm_way_id, start_date, end_date) values (" + way +
         ", '2020-01-01', '2100-01-01')");
    Exec("insert into apr_speed (apr_speed_period_id, start_km, start_m, end_km, end_m, speed1, speed2, speed3) "
         "values ((select id from apr_speed_period), 10, 0, 14, 0, 120, 80, 60)");
    // Type 4 is the train type whose speed is expected in the column speed4.
    Exec("insert into apr_speed_tr_period (adm_way_id, start_date, end_date, enu_type_train_id) values (" + way +
         ", '2020-01-01', '2100-01-01', 4)");
    // This section reaches one km beyond the other at both ends. The result must still be one
    // section, limited to km 10 to 14.
    Exec("insert into apr_speed_tr (apr_speed_tr_period_id, start_km, start_m, end_km, end_m, speed) values "
         "((select id from apr_speed_tr_period), 9, 0, 15, 0, 200)");
    const std::string speeds = " from get_speeds_sections(" + way + ", 0, '2024-03-01')";
    // No speed is recorded for type 5, so its column stays empty instead of repeating a
    // neighbour's value.
    EXPECT_EQ(Rows("select speed1, speed2, speed3, speed4, speed5" + speeds),
              (std::vector<std::vector<std::wstring>>{{L"120", L"80", L"60", L"200", L""}}));
    EXPECT_DOUBLE_EQ(Number("select start_abs" + speeds), 10000);
    // Km 14, metre 0 lies behind the long km 12, hence 14000 + 50.
    EXPECT_DOUBLE_EQ(Number("select end_abs" + speeds), 14050);
    // The speed period begins in 2020, so a date in 2019 gives no section at all rather than one
    // with empty speeds.
    EXPECT_EQ(Rows("select speed1 from get_speeds_sections(" + way + ", 0, '2019-03-01')").size(), 0u);
    // The section would run from km 15 back to km 14, which a named constraint refuses.
    EXPECT_NE(Refusal("insert into apr_speed (apr_speed_period_id, start_km, start_m, end_km, end_m, speed1) "
                      "values ((select id from apr_speed_period), 15, 0, 14, 0, 100)")
                  .find(L"Координаты начала участка скоростей по приказу должны быть меньше координат конца"),
              std::wstring::npos);
}

// Deletes from the top of the hierarchy and checks that the rows underneath disappear, first for a
// ride and then for a way.
TEST_F(SqlScripts, ResultRowsGoWithTheirRideAndKeepTheirWriteTime)
{
    MakeWay();
    Exec("insert into msr_trail (filename, adm_way_id) values ('ride.c4f', (select id from adm_way))");
    Exec("insert into msr_oversteps (msr_trail_id, abscoord, val, degree) values ((select id from msr_trail), 10500, "
         "12, 2)");
    // The curve added next hangs on this plan element and not on the ride itself, so its removal
    // has to pass through two levels.
    Exec("insert into msr_plan_elem (msr_trail_id, enu_elem_type_id, start_abs, end_abs) values "
         "((select id from msr_trail), 3, 10100, 10900)");
    Exec("insert into msr_curve (msr_plan_elem_id, number_in_trail) values ((select id from msr_plan_elem), 1)");
    // The insert above gives no date_comp, so a value found here was filled in by the database.
    EXPECT_EQ(Value("select count(*) from msr_oversteps where date_comp is not null"), L"1");
    Exec("delete from msr_trail");
    // Only the ride was deleted by a statement; the overstep and the curve must go along with it.
    EXPECT_EQ(Value("select count(*) from msr_oversteps"), L"0");
    EXPECT_EQ(Value("select count(*) from msr_curve"), L"0");
    // Every change of a way's passport rows records its time; a way without any has none.
    EXPECT_EQ(Value("select count(*) from get_last_date_comp((select id from adm_way)) where date_comp is not null"),
              L"1");
    // A way goes with its passport data.
    Exec("delete from adm_way");
    EXPECT_EQ(Value("select count(*) from tpl_nst_km"), L"0");
    // The recorded change times belong to the way and must vanish with it.
    EXPECT_EQ(Value("select count(*) from srv_way_change"), L"0");
    Exec("insert into adm_way (adm_direction_id, code) values ((select id from adm_direction), '2')");
    // For a way without passport rows the procedure still returns a row, with a null date. The
    // count of 1 tells that apart from returning nothing.
    EXPECT_EQ(Value("select count(*) from get_last_date_comp((select id from adm_way where code = '2')) "
                    "where date_comp is null"),
              L"1");
}

// Follows a measured curve on its way into the passport tables and from there into break points;
// each procedure works on the rows the previous one wrote.
TEST_F(SqlScripts, CurveProceduresBuildPassportCurvesAndBreakPoints)
{
    const std::string way = MakeWay();
    Exec("insert into apr_curve_period (adm_way_id, start_date, end_date) values (" + way +
         ", '2024-01-01', '2100-01-01')");
    Exec("insert into msr_trail (filename, adm_way_id) values ('ride.c4f', " + way + ")");
    const std::string trail = WStringToString(Value("select id from msr_trail"));
    Exec("insert into msr_plan_elem (msr_trail_id, enu_elem_type_id, start_abs, end_abs) values (" + trail +
         ", 3, 10100, 10900)");
    // The averages of the circular part, level 80 and width 1522, are expected to turn up
    // unchanged in the passport curve.
    Exec("insert into msr_curve (msr_plan_elem_id, number_in_trail, lvl_avg_circ, width_avg_circ) values "
         "((select id from msr_plan_elem), 1, 80, 1522)");
    // Four marks describe the curve: number 0 is its start, 1 and 2 bound the circular part, and 3
    // is its end. The columns are the position and value of the curvature, then the position and
    // value of the level.
    for (const char* mark :
         {"10100, 0, 10100, 0, 0", "10200, 70, 10200, 80, 1", "10800, 70, 10800, 80, 2", "10900, 0, 10900, 0, 3"})
    {
        Exec(std::string("insert into msr_curve_mark (msr_curve_id, crv_abs, crv_value, lvl_abs, lvl_value, num_mark) "
                         "values ((select id from msr_curve), ") +
             mark + ")");
    }
    // The ride is passed as text with a comma in front of its id, so the argument has to keep this
    // form.
    Exec("execute procedure set_apr_crv((select id from apr_curve_period), 1, '," + trail + "', 1)");
    const auto curves = Rows("select crv_start_km, crv_start_m, crv_end_km, crv_end_m, enu_side_id from apr_curve");
    ASSERT_EQ(curves.size(), 1u);
    // The curve runs from mark 0 at 10100 to mark 3 at 10900, that is km 10 from metre 100 to
    // metre 900.
    EXPECT_EQ(curves[0], (std::vector<std::wstring>{L"10", L"100", L"10", L"900", L"1"}));
    const auto parts = Rows("select crv_start_m, crv_len, width, lvl from apr_elcurve");
    ASSERT_EQ(parts.size(), 1u);
    // The circular part begins at mark 1 and ends at mark 2, so its length is 10800 - 10200 = 600.
    EXPECT_EQ(parts[0], (std::vector<std::wstring>{L"200", L"600", L"1522", L"80"}));

    // The circular part from m 200 to m 800 of a curve from m 100 to m 900 has transitions of 100 m.
    EXPECT_EQ(Rows("select per_crv_1, per_crv_2 from get_apr_perehod_elcurve((select id from apr_elcurve))"),
              (std::vector<std::vector<std::wstring>>{{L"100", L"100"}}));

    // Sets the wear after the curve exists, because it is the curve's element row that receives
    // the value.
    Exec("execute procedure set_apr_iznos((select id from apr_curve_period), 50)");
    EXPECT_EQ(Value("select wear from apr_elcurve"), L"50");

    // The conversion reads the passport rows built above, so it has to come after the curve and
    // its wear are in place.
    Exec("execute procedure convert_from_apr_crv_to_points(" + way + ")");
    // A curvature of 70 (50000 / R) is a radius of 714.3 m.
    EXPECT_NEAR(Number("select radius from apr_elcurve"), 714.29, 0.01);
    // A break point holds the norms that apply from there on. At metre 200 the circular part
    // begins with its width and wear; at metre 800 it ends, and the norms are empty.
    EXPECT_EQ(Rows("select km, m, shab, izn from apr_crv_points where ptype = 0 order by km, m"),
              (std::vector<std::vector<std::wstring>>{{L"10", L"200", L"1522", L"50"}, {L"10", L"800", L"", L""}}));
    EXPECT_NEAR(Number("select riht from apr_crv_points where ptype = 0 and m = 200"), 714.29, 0.01);
    // The radius is 0 at the end point, where the columns for width and wear are empty; the two
    // forms are not interchangeable.
    EXPECT_EQ(Value("select riht from apr_crv_points where ptype = 0 and m = 800"), L"0");
    EXPECT_EQ(Value("select count(*) from apr_crv_points where ptype = 1"), L"2");
    // The section between the two plan points carries the norms of the first one.
    EXPECT_EQ(Rows("select start_abs, end_abs, shab, izn from get_crv_point_coord(" + way + ")"),
              (std::vector<std::vector<std::wstring>>{{L"10200", L"10800", L"1522", L"50"}}));
}

// A repair project has speed tables of its own, and this test reads them the way the passport
// speeds are read above.
TEST_F(SqlScripts, RepairProceduresGiveTheSectionsAndSpeedsOfAProject)
{
    const std::string way = MakeWay();
    Exec("insert into repair_project (adm_way_id, start_km, start_m, end_km, end_m, start_date, end_date) values (" +
         way + ", 11, 0, 14, 500, '2024-05-01', '2024-06-01')");
    EXPECT_EQ(Rows("select start_km, end_km from get_repair_sections(" + way + ")"),
              (std::vector<std::vector<std::wstring>>{{L"11", L"14"}}));
    Exec("insert into repair_speeds (repair_project_id, start_km, start_m, end_km, end_m, speed1, speed2) values "
         "((select id from repair_project), 11, 0, 14, 500, 140, 90)");
    // The train type is chosen through a row of its own, and the speed section added next refers
    // to that row and not to the project.
    Exec("insert into repair_train (repair_project_id, enu_type_train_id) values ((select id from repair_project), 6)");
    Exec("insert into repair_speed_tr (repair_train_id, start_km, start_m, end_km, end_m, speed) values "
         "((select id from repair_train), 11, 0, 14, 500, 160)");
    const std::string speeds = " from get_repair_speeds_sections((select id from repair_project))";
    // Type 6 fills the column speed6, while speed7 has no source and stays empty.
    EXPECT_EQ(Rows("select speed1, speed2, speed6, speed7" + speeds),
              (std::vector<std::vector<std::wstring>>{{L"140", L"90", L"160", L""}}));
    // 14 × 1000 + 500 + 50 for the long km 12, which lies inside the project's section.
    EXPECT_DOUBLE_EQ(Number("select end_abs" + speeds), 14550);
    // The section itself is in order; the speed of 260 is what breaks the limit of 250.
    EXPECT_NE(Refusal("insert into repair_speeds (repair_project_id, start_km, start_m, end_km, end_m, speed1) values "
                      "((select id from repair_project), 12, 0, 13, 0, 260)")
                  .find(L"Скорость не должна превышать 250 км/ч для пассажирских"),
              std::wstring::npos);
}

TEST_F(SqlScripts, StationHeightsFromRidesAreCleared)
{
    Exec("insert into adm_station (code, name) values ('123', 'Станция')");
    Exec("insert into stw_park (adm_station_id, name) values ((select id from adm_station), 'Парк')");
    Exec("insert into stw_way (stw_park_id, code) values ((select id from stw_park), '3')");
    // The point has a height from a ride and an a-priori height. They differ, so the check at the
    // end can tell which one was cleared.
    Exec("insert into stw_point_to_object (stw_way_id, km, m, height, height_apr) values "
         "((select id from stw_way), 1, 10, 12.5, 11)");
    Exec("insert into stw_trail (filename, stw_way_id) values ('station.s4f', (select id from stw_way))");
    // The way's start lies at picket 0, so 250 m along the ride is picket 2, metre 50.
    EXPECT_EQ(Rows("select pk, m from get_realpiket_piketazh((select id from stw_trail), 250)"),
              (std::vector<std::vector<std::wstring>>{{L"2", L"50"}}));
    // The procedure is run by selecting from it, and fetching its row both does the work and gives
    // the number of points cleared.
    EXPECT_EQ(Value("select cleared from set_null_height((select id from stw_park))"), L"1");
    // Only the height from the ride is emptied; the a-priori height of 11 must stay.
    EXPECT_EQ(Rows("select height, height_apr from stw_point_to_object"),
              (std::vector<std::vector<std::wstring>>{{L"", L"11"}}));
}

// Test runs of two containers on one server may give their processes the same id, and a killed run leaves its
// database behind: two scratch databases of one name are two files even within one process.
TEST(ScratchDatabase, TwoDatabasesOfOneNameAreDistinctFiles)
{
    VScratchDatabase first("twin");
    // The first database still exists at this point, so the second can't simply take over a path
    // that has become free.
    VScratchDatabase second("twin");
    EXPECT_NE(first.Path(), second.Path());
}

// Every enumeration that the editor's pages and the passport imports name in their sources has rows in a new
// database: its choice lists are not empty, and the ids that the imports write mean something.
TEST_F(SqlScripts, EveryEnumerationOfThePagesAndImportsHasRows)
{
    // A set, because the sources name the same table many times and one check for each is enough.
    std::set<std::string> named;
    // A match ends at the first character that can't be part of a name, and capitals are accepted
    // too, so statements are found in either spelling.
    const std::regex enumeration("enu_[a-z0-9_]+", std::regex::icase);
    // The folders are found relative to the script folder and are read without their subfolders.
    // If one is missing, the iterator throws and the test fails, so a moved folder isn't passed
    // over in silence.
    for (const char* folder : {"brenk/pages", "brenk/gors", "brenk/ekasui", "brenk/passport"})
        for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(TG_SQL_DIR) / ".." / folder))
        {
            if (!entry.is_regular_file() || entry.path().extension() != ".cpp")
                continue;
            std::ifstream in(entry.path());
            const std::string text((std::istreambuf_iterator<char>(in)), {});
            for (std::sregex_iterator found(text.begin(), text.end(), enumeration), end; found != end; ++found)
            {
                std::string name = found->str();
                // The names are looked up in the system tables, which hold them in capitals.
                std::transform(name.begin(), name.end(), name.begin(), [](char c) { return std::toupper(c); });
                // A column names its table with "_ID".
                if (name.size() > 3 && name.compare(name.size() - 3, 3, "_ID") == 0)
                    name.resize(name.size() - 3);
                named.insert(name);
            }
        }
    std::vector<std::string> empty;
    std::size_t tables = 0;
    for (const std::string& name : named)
    {
        // The pattern also catches names that are no tables. They are dropped here, before the
        // count below, which would raise an error for a table that doesn't exist.
        if (Value("select count(*) from rdb$relations where rdb$relation_name = '" + name + "'") == L"0")
            continue;
        ++tables;
        if (Value("select count(*) from " + name) == L"0")
            empty.push_back(name);
    }
    // Guards the test itself: if the pattern or the folders no longer matched anything, the list
    // of empty tables would be empty as well and the test would pass for nothing.
    EXPECT_GE(tables, 20u);
    // Comparing lists instead of sizes makes a failure print the names of the empty tables.
    EXPECT_EQ(empty, std::vector<std::string>{});
}

// The switch pages tell switches from diamond crossings by the frog mark's id, and the CSV tables look a mark up
// by its itype: every itype names one mark.
TEST_F(SqlScripts, FrogMarksAndSwitchDirectionsAreThoseTheImportsWrite)
{
    // Ordering by id ties each name to its number: 10, 11 and 12 in this sequence.
    EXPECT_EQ(Rows("select mark from enu_cross_mark where id between 10 and 12 order by id"),
              (TextRows{{L"Дв."}, {L"Дв. 1/9"}, {L"Дв. 1/11"}}));
    // Groups with more than one row are itypes shared by several marks; a lookup by such a value
    // would be ambiguous, so there must be none.
    EXPECT_EQ(Value("select count(*) from (select itype from enu_cross_mark group by itype having count(*) > 1)"),
              L"0");
    // The complete list is compared, so an additional direction would fail the test just as a
    // missing one would.
    EXPECT_EQ(Rows("select id from enu_switch_dir order by id"), (TextRows{{L"-1"}, {L"0"}, {L"1"}}));
}
