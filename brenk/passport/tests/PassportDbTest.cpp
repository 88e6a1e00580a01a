#include "brenk/passport/tests/PassportDbTest.h"

#include "baselib/strlib/Strings.h"
#include "baselib/time/tests/WaitFor.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBService.h"
#include "dblib/dblib/tests/VIBTestDatabase.h"

#include <boost/make_shared.hpp>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <csignal>
#include <locale>
#include <memory>
#include <stdexcept>

#include <sys/wait.h>
#include <unistd.h>

namespace
{
const char* const kChecks = "select trim(rdb$constraint_name) || '|' || trim(rdb$relation_name) from "
                            "rdb$relation_constraints where rdb$constraint_type = 'CHECK'";
// A check constraint's own triggers go with it.
const char* const kTriggers = "select trim(rdb$trigger_name) from rdb$triggers where coalesce(rdb$system_flag, 0) = 0 "
                              "and rdb$trigger_name not in (select rdb$trigger_name from rdb$check_constraints)";

// The rows of now that before lacks.
std::vector<std::string> Added(const std::vector<std::string>& before, std::vector<std::string> now)
{
    std::erase_if(now, [&before](const std::string& row)
                  { return std::find(before.begin(), before.end(), row) != before.end(); });
    return now;
}

// An identifier as the database gave it, quoted.
std::string QuotedName(const std::string& name)
{
    return '"' + name + '"';
}

// The test program's database: its name, and the database of the test that runs now.
struct VProgramDatabase
{
    std::string name;
    std::unique_ptr<VScratchDatabase> made;
};

VProgramDatabase& ProgramDatabase()
{
    static VProgramDatabase database;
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

void VPassportDbTest::MakeProgramDatabase(const std::string& name)
{
    std::setlocale(LC_CTYPE, "C.UTF-8");
    const auto settings = VTestDbSettings::FromEnvironment();
    SetServiceAdminAccount({settings.user, settings.password});
    ProgramDatabase().name = name;
    ProgramDatabase().made.reset();
}

void VPassportDbTest::DropProgramDatabase()
{
    ProgramDatabase().made.reset();
}

void VPassportDbTest::OpenTestDatabase(const std::string& folderName, VDatabaseKind kind,
                                       const std::string& scriptsFolder)
{
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    const std::string scripts = scriptsFolder.empty() ? std::string(TG_SQL_DIR) : scriptsFolder;
    if (kind == VDatabaseKind::Embedded)
    {
        UseTestDatabase(ConnectFirstRunDatabase(root.Path(), scripts), folderName);
        return;
    }
    const auto settings = VTestDbSettings::FromEnvironment();
    // Each test has a database of its own, restored from the template's copy in a tenth of a second: whatever an
    // earlier test of the same process left (rows the emptying below does not reach, a killed child's writes) is
    // not there.
    VProgramDatabase& program = ProgramDatabase();
    program.made.reset();
    program.made = std::make_unique<VScratchDatabase>(
        program.name, VScratchCharset::Utf8,
        std::vector<std::string>{scripts + "/create.sql", scripts + "/insert.sql"});
    const auto connected = boost::make_shared<VIBDatabase>();
    connected->Connect(settings.server.c_str(), program.made->Path().c_str(), settings.user.c_str(),
                       settings.password.c_str(), VConnectLogging::Quiet);
    UseTestDatabase(connected, folderName);
}

void VPassportDbTest::UseTestDatabase(const boost::shared_ptr<VIBDatabase>& connected, const std::string& folderName)
{
    // The tests' texts are UTF-8, the local code page of the suite's programs.
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    database = connected;
    Exec("delete from srv_report");
    Exec("delete from adm_direction");
    Exec("delete from adm_road");
    Exec("insert into adm_road (code, name, start_date) values ('1', 'Первая', '2000-01-01')");
    folder = root.Path() / folderName;
    std::filesystem::create_directories(folder);
    checksBefore = Rows(kChecks);
    triggersBefore = Rows(kTriggers);
}

std::vector<std::string> VPassportDbTest::AddedChecks()
{
    return Added(checksBefore, Rows(kChecks));
}

std::vector<std::string> VPassportDbTest::AddedTriggers()
{
    return Added(triggersBefore, Rows(kTriggers));
}

void VPassportDbTest::CloseTestDatabase()
{
    // A set-up that stopped before its connection was made (a first-run database that could not be made) leaves
    // nothing to close.
    if (!database)
        return;
    // A connection that the test ended leaves the database to the next test's own check.
    if (!database->Responds())
    {
        database->Disconnect();
        return;
    }
    try
    {
        for (const std::string& check : AddedChecks())
        {
            const std::size_t bar = check.find('|');
            Exec("alter table " + QuotedName(check.substr(bar + 1)) + " drop constraint " +
                 QuotedName(check.substr(0, bar)));
        }
        for (const std::string& trigger : AddedTriggers())
            Exec("drop trigger " + QuotedName(trigger));
    }
    catch (...)
    {
        ADD_FAILURE() << "the test's check constraints and triggers stay in the database";
    }
    database->Disconnect();
}

void VPassportDbTest::ConnectAnother(VIBDatabase& connection) const
{
    ConnectLike(connection, Connected());
}

boost::shared_ptr<VIBDatabase> VPassportDbTest::ConnectAnother() const
{
    const auto connected = boost::make_shared<VIBDatabase>();
    ConnectAnother(*connected);
    return connected;
}

VIBDatabase& VPassportDbTest::Connected() const
{
    // A set-up that stopped before its connection was made (the server down, a database that could not be made)
    // leaves the take-down's statements nothing to run on: they fail the test, as the set-up did.
    if (!database)
        throw std::runtime_error("the test has no connection to its database: its set-up did not make one");
    return *database;
}

void VPassportDbTest::Exec(const std::string& sql)
{
    ExecuteCommitted(Connected(), sql);
}

std::vector<std::string> VPassportDbTest::Rows(const std::string& sql)
{
    VIBDatabase& connected = Connected();
    VIBTransaction reading;
    connected.StartTransaction(reading);
    VIBDataHandlerParameter result;
    connected.ExecuteQuery(reading, sql.c_str(), result);
    connected.Commit(reading);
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

long long VPassportDbTest::RecordReads(const std::string& table, bool inStorageOrderOnly)
{
    const std::string reads = inStorageOrderOnly ? "r.mon$record_seq_reads" : "r.mon$record_seq_reads + r.mon$record_idx_reads";
    return std::stoll(Rows("select coalesce(sum(" + reads + "), 0) from mon$table_stats t join mon$record_stats r on "
                           "r.mon$stat_id = t.mon$record_stat_id join mon$attachments a on a.mon$stat_id = t.mon$stat_id "
                           "where a.mon$attachment_id = current_connection and t.mon$stat_group = 1 and "
                           "t.mon$table_name = '" + table + "'")
                          .at(0));
}

void VPassportDbTest::InsertWay(int directionId, const std::string& directionCode, int type, int wayId,
                                const std::string& wayCode)
{
    Exec("update or insert into adm_direction (id, code, name, enu_dir_type_id) values (" +
         std::to_string(directionId) + ", " + Quoted(directionCode) + ", " + Quoted("Направление " + directionCode) +
         ", " + std::to_string(type) + ") matching (id)");
    Exec("insert into adm_way (id, adm_direction_id, code) values (" + std::to_string(wayId) + ", " +
         std::to_string(directionId) + ", " + Quoted(wayCode) + ")");
}

bool VPassportDbTest::RunKilledWhileHolding(const std::string& holdingUpdate,
                                            const std::function<void(const boost::shared_ptr<VIBDatabase>&)>& work,
                                            const std::function<bool()>& reached)
{
    VIBTransaction hold;
    Connected().StartTransaction(hold);
    database->ExecuteImmediate(hold, holdingUpdate.c_str());
    const pid_t child = ::fork();
    if (child == 0)
    {
        // The child never returns into the test program: a failure to connect or an escaping error ends it too.
        try
        {
            const auto settings = VTestDbSettings::FromEnvironment();
            const auto own = boost::make_shared<VIBDatabase>();
            own->Connect(settings.server.c_str(), database->GetPath().c_str(), settings.user.c_str(),
                         settings.password.c_str(), VConnectLogging::Quiet);
            work(own);
        }
        catch (...)
        {
            ::_exit(1);
        }
        ::_exit(0);
    }
    EXPECT_GT(child, 0);
    const bool held = child > 0 && WaitFor(reached, std::chrono::seconds(120), std::chrono::milliseconds(20));
    if (child > 0)
    {
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
    }
    database->Rollback(hold);
    return held;
}

bool VPassportDbTest::AnotherConnectionRuns(const std::string& statementText)
{
    return Rows("select count(*) from mon$statements where mon$state = 1 and mon$attachment_id <> current_connection "
                "and mon$sql_text containing " +
                Quoted(statementText)) == std::vector<std::string>{"1"};
}
