// Users made on the local server through its service manager.

#include "dblib/dblib/VIBDatabaseUser.h"

#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBField.h"
#include "dblib/dblib/VIBService.h"
#include "dblib/dblib/VIBServiceRun.h"
#include "dblib/dblib/tests/VIBTestDatabase.h"

#include <random>
#include <sstream>
#include <stdexcept>

namespace
{
class DatabaseUser : public DbTest
{
protected:
    void TearDown() override
    {
        // The users a test made are dropped however it ended.
        for (const std::string& user : made)
            if (IsUser(user))
                Run({("drop user " + user).c_str()});
        DbTest::TearDown();
    }

    // A user name that no other test process uses.
    std::string NewUserName()
    {
        std::random_device random;
        std::ostringstream name;
        name << "TG_U" << std::hex << std::uppercase << random() << random();
        made.push_back(name.str().substr(0, 24));
        return made.back();
    }

    // The administrator flag of the user, or -1 when the server has no such user.
    int AdminFlag(const std::string& user)
    {
        VIBTransaction read;
        db->StartTransaction(read);
        VIBDataHandlerParameter rows;
        db->QueryWithParams(read, "select iif(sec$admin, 1, 0) from sec$users where sec$user_name = ?",
                            {MakeTextParam(StringToWString(user))}, rows);
        db->Commit(read);
        return rows.GetRowCount() == 0 ? -1 : ReadInt(rows, 0, 0);
    }
    bool IsUser(const std::string& user) { return AdminFlag(user) != -1; }

    std::vector<std::string> made;
};

bool Mentions(const std::string& text, const std::string& user, const std::string& password)
{
    return Contains(text, user) || Contains(text, password);
}
} // namespace

TEST_F(DatabaseUser, AddedUserIsAnAdministratorWhoCanConnect)
{
    const std::string user = NewUserName();
    const std::string password = "Pw9'q";
    VLogCapture log;
    AddDatabaseUser(StringToWString(user), StringToWString(password));
    EXPECT_EQ(AdminFlag(user), 1);
    VIBDatabase connection;
    connection.Connect(settings.server.c_str(), Scratch().Path().c_str(), user.c_str(), password.c_str(),
                       VConnectLogging::Quiet);
    EXPECT_TRUE(connection.IsConnected());
    connection.Disconnect();

    // The server refuses a second user of the name; its text goes on without the account's texts.
    try
    {
        AddDatabaseUser(StringToWString(user), StringToWString(password));
        FAIL();
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_FALSE(Mentions(error.what(), user, password)) << error.what();
        EXPECT_TRUE(Contains(error.what(), "VIBDatabaseUser.cpp:")) << error.what();
    }
    for (const std::string& line : log.Lines())
        EXPECT_FALSE(Mentions(line, user, password)) << line;
}

// A user who opens a database that its owner has shut down (brenk validating it) is refused the connection: none was
// made, so none is told as lost, and the details say why.
TEST_F(DatabaseUser, AConnectionToADatabaseShutDownIsRefusedNotToldAsLost)
{
    const std::string user = NewUserName();
    const std::string password = "Pw9q";
    Run({("create user " + user + " password '" + password + "'").c_str()});
    const VScratchDatabase database("dblib-shut-user");
    VIBService service;
    service.Attach(settings.server, settings.user, settings.password);
    std::wstring message;
    std::wstring details;
    RunWhileShutDown(service, database.Path(),
                     [&]
                     {
                         VIBDatabase other;
                         try
                         {
                             other.Connect(settings.server.c_str(), database.Path().c_str(), user.c_str(),
                                           password.c_str(), VConnectLogging::Quiet);
                         }
                         catch (const VException& error)
                         {
                             message = error.what();
                             details = error.GetDetails();
                         }
                     });
    service.Detach();
    EXPECT_EQ(WStringToString(message), "Не удалось соединиться с базой.");
    EXPECT_TRUE(Contains(WStringToString(details), "shutdown")) << WStringToString(details);
}

TEST_F(DatabaseUser, NameAndPasswordLongerThanTheRequestAreRefusedBeforeAnythingIsSent)
{
    const std::string user = NewUserName();
    const std::string password = "secret" + std::string(245 - user.size() - 6, 'p');
    VLogCapture log;
    try
    {
        AddDatabaseUser(StringToWString(user), StringToWString(password));
        FAIL();
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_TRUE(log.Lines().empty());
        EXPECT_TRUE(Contains(error.what(), "Имя пользователя и пароль слишком длинные")) << error.what();
        EXPECT_FALSE(Mentions(error.what(), user, "secret")) << error.what();
    }
    EXPECT_FALSE(IsUser(user));
}
