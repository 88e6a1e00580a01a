/*
 * Opens a separate database for each test and keeps the import context in step with it. The suite
 * makes the program database once; each set-up then opens the test's own and points the context at
 * it. Run and Audit work through that same context, so the import number set there decides which
 * report rows a test reads back.
 */
#include "brenk/gors/package/tests/GorsTestDatabase.h"

#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "baselib/threads/tests/VTestThread.h"
#include "uilib/common/tests/WxTestApp.h"
#include "uilib/database/VEditBaseDialog.h"

#include <thread>

void GorsDbTest::SetUpTestSuite()
{
    MakeProgramDatabase("gors");
}

void GorsDbTest::TearDownTestSuite()
{
    DropProgramDatabase();
}

void GorsDbTest::SetUp()
{
    SetUpOfKind(VDatabaseKind::Server);
}

void GorsDbTest::SetUpOfKind(VDatabaseKind kind)
{
    OpenTestDatabase("пакет ГОРС", kind);
    context.database = database;
    context.folder = platform::ToWide(folder);
    // Audit selects by this number; a test that lowers it before a second run reads only that
    // run's rows.
    context.importNumber = -1;
}

void GorsDbTest::TearDown()
{
    CloseTestDatabase();
}

void GorsDbTest::PrepareDriverRuns()
{
    EnsureWxStarted();
    const VTestDbSettings settings = VTestDbSettings::FromEnvironment();
    SetApplicationDbAccount({settings.user, settings.password});
}

std::vector<std::string> GorsDbTest::Audit()
{
    return Rows("select type_bug, code_bug, description from srv_report where import_num = " +
                std::to_string(context.importNumber) + " order by id");
}

const VImportCounter& GorsDbTest::Run(const VGorsImporter& importer)
{
    // A new counter replaces the last one, so a reference returned by an earlier Run dangles from
    // here on.
    progress = std::make_unique<VImportCounter>();
    VTestThread worker([this, &importer] { RunGorsImporter(context, *progress, importer); });
    worker.Join();
    return *progress;
}

void GorsDbTest::AddWay(int directionId, const std::string& directionCode, int type, int wayId,
                        const std::string& wayCode)
{
    InsertWay(directionId, directionCode, type, wayId, wayCode);
    context.directionTypes[Utf8ToWString(directionCode)] = type;
    // Direction "100" with way "1" gives the key "100 - 1", while directionTypes is keyed by "100"
    // alone.
    context.ways[Utf8ToWString(directionCode) + L" - " + Utf8ToWString(wayCode)] = wayId;
}

void GorsDbTest::SplitWay11BetweenRoads1And2()
{
    Exec("insert into adm_road (code, name, start_date) values ('2', 'Вторая', '2000-01-01')");
    // The road's id is looked up by code: without a road '1' this inserts no row and raises no
    // error.
    Exec("insert into adm_distantion (id, adm_road_id, code, name) select 71, id, '7', 'ПЧ-7' from adm_road where "
         "code = '1'");
    Exec("insert into adm_distantion (id, adm_road_id, code, name) select 72, id, '8', 'ПЧ-8' from adm_road where "
         "code = '2'");
    Exec("insert into tpl_dist_section_period (id, adm_way_id, start_date) values (70, 11, '2000-01-01')");
    Exec("insert into tpl_dist_section (tpl_dist_section_period_id, adm_distantion_id, start_km, start_m, end_km, "
         "end_m) values (70, 71, 0, 0, 5, 0)");
    Exec("insert into tpl_dist_section (tpl_dist_section_period_id, adm_distantion_id, start_km, start_m, end_km, "
         "end_m) values (70, 72, 5, 0, 20, 0)");
}
