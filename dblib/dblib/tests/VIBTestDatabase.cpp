#include "dblib/dblib/tests/VIBTestDatabase.h"

#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "dblib/dblib/VIBService.h"

#include <clocale>
#include <cstdlib>
#include <iomanip>
#include <memory>
#include <random>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace
{
std::string Environment(const char* name)
{
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0')
        throw std::runtime_error(std::string(name) + " is not set: source scripts/services first");
    return value;
}

// A part of a file name that no other test process uses: neither one with the same process id in another
// container on the same server nor a killed run that left its files behind.
std::string UniqueSuffix()
{
    std::random_device random;
    std::ostringstream text;
    text << getpid() << '-' << std::hex << std::setfill('0') << std::setw(8) << random() << std::setw(8) << random();
    return text.str();
}

std::string& SuiteError()
{
    static std::string error;
    return error;
}

std::unique_ptr<VScratchDatabase>& SuiteDatabase()
{
    static std::unique_ptr<VScratchDatabase> database;
    return database;
}

std::string Quoted(const std::string& text)
{
    std::string result = "'";
    for (const char c : text)
        result += c == '\'' ? std::string("''") : std::string(1, c);
    return result + "'";
}

void ThrowOnFailure(const ISC_STATUS* status, const std::string& what)
{
    if (StatusFailed(status))
        throw std::runtime_error(what + ": " + StatusVectorToText(status));
}
} // namespace

VTestDbSettings VTestDbSettings::FromEnvironment()
{
    return {Environment("TG_DB_SERVER"), Environment("TG_DB_USER"), Environment("TG_DB_PASSWORD"),
            Environment("TG_DB_SCRATCH")};
}

VScratchDatabase::VScratchDatabase(const std::string& name, VScratchCharset charset)
    : settings(VTestDbSettings::FromEnvironment()), path(settings.scratch + "/" + name + "-" + UniqueSuffix() + ".fdb")
{
    VIBStatusVector status{};
    isc_db_handle handle = 0;
    isc_tr_handle transaction = 0;
    const std::string sql = "CREATE DATABASE " + Quoted(settings.server + ":" + path) + " USER " +
                            Quoted(settings.user) + " PASSWORD " + Quoted(settings.password) +
                            " DEFAULT CHARACTER SET " + (charset == VScratchCharset::Utf8 ? "UTF8" : "WIN1251");
    isc_dsql_execute_immediate(status, &handle, &transaction, 0, sql.c_str(), SQL_DIALECT_V6, nullptr);
    ThrowOnFailure(status, "create database " + path);
    isc_detach_database(status, &handle);
    ThrowOnFailure(status, "detach " + path);
}

VScratchDatabase::~VScratchDatabase()
{
    std::string block(1, static_cast<char>(isc_dpb_version1));
    for (const auto& [tag, text] : {std::pair{isc_dpb_user_name, settings.user}, {isc_dpb_password, settings.password}})
    {
        block += static_cast<char>(tag);
        block += static_cast<char>(text.size());
        block += text;
    }
    const std::string name = settings.server + ":" + path;
    VIBStatusVector status{};
    isc_db_handle handle = 0;
    isc_attach_database(status, 0, name.c_str(), &handle, static_cast<short>(block.size()), block.data());
    if (!StatusFailed(status))
        isc_drop_database(status, &handle);
}

void DbTest::SetUpTestSuite()
{
    VLogCapture::LogPath();
    const char* suite = ::testing::UnitTest::GetInstance()->current_test_suite()->name();
    // A failure here must fail every test of the suite: GoogleTest would report the tests as skipped.
    SuiteError().clear();
    try
    {
        SuiteDatabase() = std::make_unique<VScratchDatabase>(std::string("dblib-") + suite);
    }
    catch (const std::exception& e)
    {
        SuiteError() = e.what();
    }
}

void DbTest::TearDownTestSuite()
{
    SuiteDatabase().reset();
}

const VScratchDatabase& DbTest::Scratch()
{
    return *SuiteDatabase();
}

void DbTest::SetUp()
{
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    ASSERT_TRUE(SuiteDatabase()) << "the suite's database could not be created: " << SuiteError();
    settings = VTestDbSettings::FromEnvironment();
    SetServiceAdminAccount({settings.user, settings.password});
    db = boost::shared_ptr<VIBDatabase>(new VIBDatabase());
    Connect(*db);
    ASSERT_TRUE(db->IsConnected());
    CreateTables();
}

void DbTest::TearDown()
{
    db.reset();
    std::setlocale(LC_CTYPE, "C");
}

void DbTransactionTest::SetUp()
{
    DbTest::SetUp();
    if (HasFatalFailure())
        return;
    db->StartTransaction(transaction);
}

void DbTransactionTest::TearDown()
{
    if (transaction.handle != 0)
        db->Rollback(transaction);
    DbTest::TearDown();
}

void DbTest::Connect(VIBDatabase& database, VConnectLogging logging)
{
    database.Connect(settings.server.c_str(), Scratch().Path().c_str(), settings.user.c_str(),
                     settings.password.c_str(), logging);
}

void DbTest::Run(std::initializer_list<const char*> statements)
{
    for (const char* sql : statements)
    {
        try
        {
            VIBTransaction transaction;
            db->StartTransaction(transaction);
            db->ExecuteImmediate(transaction, sql);
            db->Commit(transaction);
        }
        catch (const VException& error)
        {
            throw std::runtime_error(WStringToString(error.GetFullText()));
        }
    }
}
