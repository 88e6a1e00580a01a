/*
 * Backs the EKASUI import tests with a database, one import context and helpers that fill both.
 * SetUpOfKind opens the database and points the context at it; a test then adds ways, writes
 * entity files, runs importers one after another over that same context, and reads the audit or
 * the stored rows back. The schema's database is made once per suite, the test's own opened and
 * closed around each test.
 */
#include "brenk/ekasui/tests/EkasuiTestDatabase.h"

#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "baselib/threads/tests/VTestThread.h"
#include "baselib/time/tests/WaitFor.h"
#include "brenk/testkit/EkasuiPackageTestData.h"
#include "dblib/dblib/VIBDatabase.h"

#include <stop_token>

void EkasuiDbTest::SetUpTestSuite()
{
    MakeProgramDatabase("ekasui");
}

void EkasuiDbTest::TearDownTestSuite()
{
    DropProgramDatabase();
}

void EkasuiDbTest::SetUp()
{
    SetUpOfKind(VDatabaseKind::Server);
}

void EkasuiDbTest::SetUpOfKind(VDatabaseKind kind, const std::string& scriptsFolder)
{
    OpenTestDatabase("пакет ЕКАСУИ", kind, scriptsFolder);
    Exec("delete from srv_ekasui");
    // Set after the open, so that the context takes the connection and folder of this test.
    context.database = database;
    context.folder = platform::ToWide(folder);
    context.importNumber = -1;
}

void EkasuiDbTest::TearDown()
{
    CloseTestDatabase();
}

std::vector<std::string> EkasuiDbTest::Audit()
{
    // The number is read at the call: a test that changes it reads that import's rows.
    return Rows("select type_bug, code_bug, km, m, rowstamp, description from srv_report where import_num = " +
                std::to_string(context.importNumber) + " order by id");
}

void EkasuiDbTest::Run(const VEkasuiImporter& importer)
{
    context.ResetForImporter();
    progress = std::make_unique<VImportCounter>();
    // The importer is captured by reference, so the join below must come before Run returns.
    VTestThread worker([this, &importer](std::stop_token stop)
                       { RunEkasuiImporter(stop, context, *progress, importer); },
                       "the import");
    // A failed ASSERT leaves Run alone; the calling test goes on to its next statement.
    ASSERT_TRUE(WaitFor([this] { return context.Running(); })) << "the importer did not start";
    context.Go();
    worker.Join();
    ASSERT_FALSE(context.Running());
}

void EkasuiDbTest::AddWay(int directionId, const std::string& directionCode, int type, int wayId,
                          const std::string& wayCode)
{
    InsertWay(directionId, directionCode, type, wayId, wayCode);
    // One entry per direction: ways 1, 2 and 3 of "11000" share it, and the last call's type
    // stands.
    context.directionTypes[Utf8ToWString(directionCode)] = type;
}

void EkasuiDbTest::AddRoadTwoOverWayTwo()
{
    // Parents go in before the rows that name their ids. Way 2 is only named here, not inserted.
    Exec("insert into adm_road (id, code, name) values (2, '2', 'Вторая')");
    Exec("insert into adm_nod (id, adm_road_id, code, name) values (200, 2, '5', 'Вторая НОД')");
    Exec("insert into adm_distantion (id, adm_road_id, adm_nod_id, code, name) values (200, 2, 200, '7', 'Чужая')");
    Exec("insert into tpl_dist_section_period (id, adm_way_id, start_date) values (200, 2, '2000-01-01')");
    Exec("insert into tpl_dist_section (tpl_dist_section_period_id, adm_distantion_id, start_km, start_m, end_km, "
         "end_m) values (200, 200, 1, 0, 100, 0)");
}

void EkasuiDbTest::Write(const std::string& entity, const std::vector<VGorsRow>& rows, const std::string& versionDate)
{
    WriteEkasuiRows(folder / (entity + ".xml"), entity, EkasuiStampedRows(rows), versionDate);
}

std::string PeriodRowsQuery(const std::string& table, const std::string& columns)
{
    // Relies on the naming of the tables: apr_boltslot needs apr_boltslot_period and a column
    // apr_boltslot_period_id. With "t.bpd_id" a row reads "11000|1|101"; t.id settles the order of
    // equal source ids.
    return "select d.code, w.code, " + columns + " from " + table + " t join " + table + "_period p on p.id = t." +
           table + "_period_id join adm_way w on w.id = p.adm_way_id join adm_direction d on d.id = "
           "w.adm_direction_id order by t.bpd_id, t.id";
}

VGorsRow BoltSlotRow(const std::string& id, const std::string& way, int km, const VGorsRow& extra)
{
    VGorsRow row{{"SITEID", "1"},
                 {"UP_NOM", "11000"},
                 {"PUT_NOM", way},
                 {"NAKLID", id},
                 {"BEGIN_KM", std::to_string(km)},
                 {"BEGIN_M", "0"},
                 {"END_KM", std::to_string(km)},
                 {"END_M", "500"},
                 {"TYPE", "0"}};
    // Appended, not merged: a field already named above would stand twice in the row.
    row.insert(row.end(), extra.begin(), extra.end());
    return row;
}
