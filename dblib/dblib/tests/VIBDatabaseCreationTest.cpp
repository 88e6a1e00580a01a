// Database creation on the real server, in the tests' Cyrillic scratch folder.

#include "dblib/dblib/VIBDatabase.h"

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBService.h"
#include "dblib/dblib/VOpenConnections.h"
#include "dblib/dblib/tests/VIBTestDatabase.h"

#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <locale>

namespace
{
class DatabaseCreation : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
        settings = VTestDbSettings::FromEnvironment();
        SetServiceAdminAccount({settings.user, settings.password});
        path = ScratchFilePath(settings, "новая база.fdb");
    }
    void TearDown() override
    {
        if (!std::filesystem::exists(path))
            return;
        VIBDatabase leftover;
        leftover.Connect(settings.server.c_str(), path.c_str(), settings.user.c_str(), settings.password.c_str(),
                         VConnectLogging::Quiet);
        leftover.DropDatabase();
    }

    VTestDbSettings settings;
    std::string path;
};

std::wstring Message(const std::function<void()>& action)
{
    try
    {
        action();
    }
    catch (const VException& error)
    {
        return error.what();
    }
    return L"";
}
} // namespace

TEST_F(DatabaseCreation, MakesAUtf8DatabaseAttachedAsTheUserAndKeepsThePasswordOutOfTheLog)
{
    VLogCapture log;
    VIBDatabase database;
    database.CreateDatabase(settings.server.c_str(), path.c_str(), settings.user.c_str(), settings.password.c_str());
    ASSERT_TRUE(database.IsConnected());
    EXPECT_EQ(database.GetServer(), "127.0.0.1");
    EXPECT_EQ(database.GetServerClass(), SV_FIREBIRD_3);
    EXPECT_TRUE(std::filesystem::exists(path));
    VIBTransaction transaction;
    database.StartTransaction(transaction);
    VIBDataHandlerParameter rows;
    database.ExecuteQuery(transaction,
                          "select trim(rdb$character_set_name), trim(current_user), trim(current_role) "
                          "from rdb$database",
                          rows);
    database.Rollback(transaction);
    ASSERT_EQ(rows.GetRowCount(), 1u);
    EXPECT_EQ(rows.GetField(0, 0).GetText(std::locale::classic()), L"UTF8");
    EXPECT_EQ(rows.GetField(0, 1).GetText(std::locale::classic()), StringToWString(settings.user));
    EXPECT_EQ(rows.GetField(0, 2).GetText(std::locale::classic()), L"RDB$ADMIN");

    // The file is there now: the server refuses a second creation, and the error names no password either.
    VIBDatabase second;
    const std::wstring refusal = Message(
        [&] {
            second.CreateDatabase(settings.server.c_str(), path.c_str(), settings.user.c_str(),
                                  settings.password.c_str());
        });
    EXPECT_EQ(refusal, L"Не удалось создать БД.");
    EXPECT_FALSE(second.IsConnected());
    bool createLogged = false;
    for (const std::string& line : log.Lines())
    {
        EXPECT_EQ(line.find(settings.password), std::string::npos) << line;
        createLogged = createLogged || line.find("create database") != std::string::npos;
    }
    EXPECT_TRUE(createLogged);

    database.DropDatabase();
    EXPECT_FALSE(database.IsConnected());
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(DatabaseCreation, TheUserIsGrantedTheAdministratorRoleByNameWhateverTheNameHolds)
{
    // No such user: the role is granted to the name as it stands, and the attach as that user then fails.
    const std::string user = "velta\"; --";
    VIBDatabase database;
    EXPECT_THROW(database.CreateDatabase(settings.server.c_str(), path.c_str(), user.c_str(), "x"), std::runtime_error);
    EXPECT_FALSE(database.IsConnected());

    VIBDatabase admin;
    admin.Connect(settings.server.c_str(), path.c_str(), settings.user.c_str(), settings.password.c_str(),
                  VConnectLogging::Quiet);
    EXPECT_EQ(QueryInteger(admin, "select count(*) from rdb$user_privileges where rdb$relation_name = 'RDB$ADMIN' "
                                  "and rdb$user_type = 8 and trim(rdb$user) = 'VELTA\"; --'"),
              1);
}

TEST_F(DatabaseCreation, AccountLimitsAndUnreachableServerAreRefusedBeforeAnyFile)
{
    struct Case
    {
        size_t userLength;
        size_t passwordLength;
        std::wstring message;
    };
    // A closed port: the limits that pass are followed by the question of the server's version.
    const Case cases[] = {
        {128, 32, L"Версия Firebird не определена.\nСоздание БД невозможно."},
        {129, 32, L"Длина имени пользователя превышает 128 символов."},
        {128, 33, L"Длина пароля превышает 32 символа."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.userLength * 100 + c.passwordLength);
        VIBDatabase database;
        EXPECT_EQ(Message(
                      [&]
                      {
                          database.CreateDatabase("127.0.0.1/1", path.c_str(), std::string(c.userLength, 'U').c_str(),
                                                  std::string(c.passwordLength, 'p').c_str());
                      }),
                  c.message);
        EXPECT_FALSE(database.IsConnected());
    }
    EXPECT_FALSE(std::filesystem::exists(path));
    VIBDatabase database;
    EXPECT_THROW(database.CreateDatabase(nullptr, path.c_str(), "U", "p"), std::runtime_error);
}

// A database that its maker drops after a failed build goes even when its connection was lost meanwhile (the end of
// the program aborted it, or the server ended it): the drop attaches anew, and no half-built file stays behind, on the
// server as through the embedded engine.
TEST_F(DatabaseCreation, ADropAfterTheConnectionWasAbortedStillRemovesTheFile)
{
    const TempFolder folder;
    const std::string embedded = (folder.Path() / "недостроенная база.fdb").string();
    for (const bool server : {true, false})
    {
        SCOPED_TRACE(server ? "server" : "embedded");
        const std::string file = server ? path : embedded;
        VIBDatabase database;
        if (server)
            database.CreateDatabase(settings.server.c_str(), file.c_str(), settings.user.c_str(),
                                    settings.password.c_str());
        else
        {
            VIBStatusVector status{};
            isc_db_handle handle = 0;
            isc_tr_handle none = 0;
            const std::string sql = "create database '" + file + "' user '" + settings.user + "'";
            isc_dsql_execute_immediate(status, &handle, &none, 0, sql.c_str(), SQL_DIALECT_V6, nullptr);
            ASSERT_FALSE(StatusFailed(status)) << StatusVectorToText(status);
            isc_detach_database(status, &handle);
            database.ConnectEmbedded(file.c_str(), settings.user.c_str(), "", VConnectLogging::Quiet);
        }
        ASSERT_TRUE(std::filesystem::exists(file));
        VOpenConnections::Instance().AbortAll();
        EXPECT_FALSE(database.Responds());
        try
        {
            database.DropDatabase();
        }
        catch (const VException& error)
        {
            ADD_FAILURE() << WStringToString(error.GetFullText());
        }
        EXPECT_FALSE(database.IsConnected());
        EXPECT_FALSE(std::filesystem::exists(file));
    }
}
