#include "brenk/ekasui/tests/EkasuiTestDatabase.h"

#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBService.h"
#include "dblib/dblib/tests/VIBTestDatabase.h"

#include <boost/make_shared.hpp>

#include <chrono>
#include <clocale>
#include <locale>
#include <memory>
#include <thread>

namespace
{
std::unique_ptr<VScratchDatabase>& Suite()
{
    static std::unique_ptr<VScratchDatabase> database;
    return database;
}
} // namespace

std::string Quoted(const std::string& text)
{
    std::string quoted = "'";
    for (const char c : text)
        quoted += c == '\'' ? std::string("''") : std::string(1, c);
    return quoted + "'";
}

void EkasuiDbTest::SetUpTestSuite()
{
    std::setlocale(LC_CTYPE, "C.UTF-8");
    const auto settings = VTestDbSettings::FromEnvironment();
    SetServiceAdminAccount({settings.user, settings.password});
    Suite() = std::make_unique<VScratchDatabase>(
        "ekasui", VScratchCharset::Utf8,
        std::vector<std::string>{std::string(TG_SQL_DIR) + "/create.sql", std::string(TG_SQL_DIR) + "/insert.sql"});
}

void EkasuiDbTest::TearDownTestSuite()
{
    Suite().reset();
}

void EkasuiDbTest::SetUp()
{
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    const auto settings = VTestDbSettings::FromEnvironment();
    context.database = boost::make_shared<VIBDatabase>();
    context.database->Connect(settings.server.c_str(), Suite()->Path().c_str(), settings.user.c_str(),
                              settings.password.c_str(), VConnectLogging::Quiet);
    Exec("delete from srv_report");
    Exec("delete from srv_ekasui");
    Exec("delete from adm_direction");
    Exec("delete from adm_road");
    Exec("insert into adm_road (code, name, start_date) values ('1', 'Первая', '2000-01-01')");
    folder = root.Path() / "пакет ЕКАСУИ";
    std::filesystem::create_directories(folder);
    context.folder = platform::ToWide(folder);
    context.importNumber = -1;
}

void EkasuiDbTest::TearDown()
{
    context.database->Disconnect();
}

void EkasuiDbTest::Exec(const std::string& sql)
{
    VIBTransaction own;
    context.database->StartTransaction(own);
    context.database->ExecuteImmediate(own, sql.c_str());
    context.database->Commit(own);
}

std::vector<std::string> EkasuiDbTest::Rows(const std::string& sql)
{
    VIBTransaction reading;
    context.database->StartTransaction(reading);
    VIBDataHandlerParameter result;
    context.database->ExecuteQuery(reading, sql.c_str(), result);
    context.database->Commit(reading);
    std::vector<std::string> rows;
    for (std::size_t row = 0; row < result.GetRowCount(); ++row)
    {
        std::string line;
        for (std::size_t column = 0; column < result.GetColumnCount(); ++column)
        {
            const VIBField& field = result.GetField(row, column);
            line += (column == 0 ? "" : "|") +
                    (field.IsNull() ? std::string("NULL") : WStringToUtf8(field.GetText(std::locale::classic())));
        }
        rows.push_back(line);
    }
    return rows;
}

std::vector<std::string> EkasuiDbTest::Audit()
{
    return Rows("select type_bug, code_bug, km, m, rowstamp, description from srv_report where import_num = " +
                std::to_string(context.importNumber) + " order by id");
}

void EkasuiDbTest::Run(const VEkasuiImporter& importer)
{
    context.ResetForImporter();
    std::jthread worker([this, &importer](std::stop_token stop) { RunEkasuiImporter(stop, context, importer); });
    while (!context.Running())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    context.Go();
    worker.join();
    ASSERT_FALSE(context.Running());
}

void EkasuiDbTest::AddWay(int directionId, const std::string& directionCode, int type, int wayId,
                          const std::string& wayCode)
{
    Exec("update or insert into adm_direction (id, code, name, enu_dir_type_id) values (" +
         std::to_string(directionId) + ", " + Quoted(directionCode) + ", " + Quoted("Направление " + directionCode) +
         ", " + std::to_string(type) + ") matching (id)");
    Exec("insert into adm_way (id, adm_direction_id, code) values (" + std::to_string(wayId) + ", " +
         std::to_string(directionId) + ", " + Quoted(wayCode) + ")");
    context.directionTypes[Utf8ToWString(directionCode)] = type;
}

void EkasuiDbTest::Write(const std::string& entity, const std::vector<VGorsRow>& rows, const std::string& versionDate)
{
    WriteEkasuiRows(folder / (entity + ".xml"), entity, rows, versionDate);
}
