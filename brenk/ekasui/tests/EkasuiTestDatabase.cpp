#include "brenk/ekasui/tests/EkasuiTestDatabase.h"

#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "baselib/time/tests/WaitFor.h"
#include "brenk/testkit/EkasuiPackageTestData.h"
#include "dblib/dblib/VIBDatabase.h"

#include <boost/make_shared.hpp>

#include <thread>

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

void EkasuiDbTest::SetUpOfKind(VDatabaseKind kind)
{
    SetUpOfKind(kind, TG_SQL_DIR);
}

void EkasuiDbTest::SetUpOfKind(VDatabaseKind kind, const std::string& scripts)
{
    if (kind == VDatabaseKind::Embedded)
        UseTestDatabase(ConnectFirstRunDatabase(root.Path(), scripts), "пакет ЕКАСУИ");
    else if (scripts == TG_SQL_DIR)
        OpenTestDatabase("пакет ЕКАСУИ");
    else
    {
        const VTestDbSettings settings = VTestDbSettings::FromEnvironment();
        scratch = std::make_unique<VScratchDatabase>("пакет ЕКАСУИ", VScratchCharset::Utf8,
                                                     std::vector<std::string>{scripts + "/create.sql",
                                                                              scripts + "/insert.sql"});
        const auto connected = boost::make_shared<VIBDatabase>();
        connected->Connect(settings.server.c_str(), scratch->Path().c_str(), settings.user.c_str(),
                           settings.password.c_str(), VConnectLogging::Quiet);
        UseTestDatabase(connected, "пакет ЕКАСУИ");
    }
    Exec("delete from srv_ekasui");
    context.database = database;
    context.folder = platform::ToWide(folder);
    context.importNumber = -1;
}

void EkasuiDbTest::TearDown()
{
    CloseTestDatabase();
    scratch.reset();
}

boost::shared_ptr<VIBDatabase> EkasuiDbTest::ConnectAnother() const
{
    const auto settings = VTestDbSettings::FromEnvironment();
    const auto connected = boost::make_shared<VIBDatabase>();
    // The kind is the test's connection's, however the test connected it: an embedded connection names no server.
    if (!database->GetServer().empty())
        connected->Connect(database->GetServer().c_str(), database->GetPath().c_str(), settings.user.c_str(),
                           settings.password.c_str(), VConnectLogging::Quiet);
    else
        connected->ConnectEmbedded(database->GetPath().c_str(), settings.user.c_str(), settings.password.c_str(),
                                   VConnectLogging::Quiet);
    return connected;
}

std::vector<std::string> EkasuiDbTest::Audit()
{
    return Rows("select type_bug, code_bug, km, m, rowstamp, description from srv_report where import_num = " +
                std::to_string(context.importNumber) + " order by id");
}

void EkasuiDbTest::Run(const VEkasuiImporter& importer)
{
    context.ResetForImporter();
    progress = std::make_unique<VImportCounter>();
    std::jthread worker([this, &importer](std::stop_token stop)
                        { RunEkasuiImporter(stop, context, *progress, importer); });
    ASSERT_TRUE(WaitFor([this] { return context.Running(); })) << "the importer did not start";
    context.Go();
    worker.join();
    ASSERT_FALSE(context.Running());
}

void EkasuiDbTest::AddWay(int directionId, const std::string& directionCode, int type, int wayId,
                          const std::string& wayCode)
{
    InsertWay(directionId, directionCode, type, wayId, wayCode);
    context.directionTypes[Utf8ToWString(directionCode)] = type;
}

void EkasuiDbTest::Write(const std::string& entity, const std::vector<VGorsRow>& rows, const std::string& versionDate)
{
    WriteEkasuiRows(folder / (entity + ".xml"), entity, EkasuiStampedRows(rows), versionDate);
}

std::string PeriodRowsQuery(const std::string& table, const std::string& columns)
{
    return "select d.code, w.code, " + columns + " from " + table + " t join " + table + "_period p on p.id = t." +
           table + "_period_id join adm_way w on w.id = p.adm_way_id join adm_direction d on d.id = "
           "w.adm_direction_id order by t.bpd_id, t.id";
}
