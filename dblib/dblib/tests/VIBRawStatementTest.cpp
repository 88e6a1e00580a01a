// The editor's operations on a connection: a connection object from its parameters, the raw steps of a statement
// of its own, and commit-retaining.

#include "dblib/dblib/VIBDatabase.h"

#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBSqlda.h"
#include "dblib/dblib/tests/VIBTestDatabase.h"

#include <cstdint>
#include <functional>
#include <stdexcept>

namespace
{
// Gives its tests a table with the ids 1, 2 and 3, and checks their effect from outside:
// CommittedIds reads over a connection of its own, so changes that the tested transaction has not
// committed do not show.
class EditorConnection : public DbTransactionTest
{
protected:
    void CreateTables() override
    {
        Run({"recreate table raw_t (id integer, name varchar(20))", "insert into raw_t values (1, 'one')",
             "insert into raw_t values (2, 'two')", "insert into raw_t values (3, 'three')"});
    }

    // The ids of raw_t as a second connection sees them now.
    std::vector<std::int64_t> CommittedIds()
    {
        VIBDatabase other;
        Connect(other);
        VIBTransaction read;
        // A new transaction for each call, so that it sees what was committed up to now. The fixed
        // order of the ids lets callers compare whole vectors.
        other.StartTransaction(read);
        VIBDataHandlerParameter rows;
        other.ExecuteQuery(read, "select id from raw_t order by id", rows);
        other.Commit(read);
        std::vector<std::int64_t> ids;
        for (size_t row = 0; row < rows.GetRowCount(); ++row)
            ids.push_back(rows.GetField(row, 0).GetInt());
        return ids;
    }

    // The message of the VException that the action raises.
    static std::string Failure(const std::function<void()>& action)
    {
        // Other exception types pass through and fail the test, so cases expecting
        // std::runtime_error use EXPECT_THROW instead. An action that succeeds yields "no
        // failure", which matches no expected message.
        try
        {
            action();
        }
        catch (const VException& error)
        {
            return WStringToString(error.what());
        }
        return "no failure";
    }
};
} // namespace

// Takes a statement through its whole life: allocate, prepare, describe, bind, execute twice,
// free, and then commit.
TEST_F(EditorConnection, RawStepsRunADeleteOfTheCallersOwn)
{
    isc_stmt_handle statement = 0;
    db->AllocStatement(&statement);
    ASSERT_NE(statement, 0u);
    const isc_stmt_handle allocated = statement;
    // Allocation wants a zero handle. A handle in use is refused and left unchanged, so the
    // statement it names is not lost.
    EXPECT_EQ(Failure([&] { db->AllocStatement(&statement); }), "Не удалось выделить память под запрос.\nNot NULL.");
    EXPECT_EQ(statement, allocated);

    VIBSqlda output(1);
    db->Prepare(transaction, &statement, "delete from raw_t where id = ?", output.Get());
    VIBSqlda input(1);
    // The version and the number of available slots have to be set before the describe call, which
    // fills the structure according to them.
    input->version = SQLDA_VERSION1;
    input->sqln = 1;
    db->DescribeInput(&statement, input.Get());
    ASSERT_EQ(input->sqld, 1);
    db->DescribeOutput(&statement, output.Get());
    // A plain delete returns no columns, while its one "?" gave the input a count of 1.
    EXPECT_EQ(output->sqld, 0);
    std::int32_t id = 0;
    // The type is set to a plain SQL_LONG, without the nullable bit, so that no null indicator is
    // needed and sqlind may stay null.
    input->sqlvar[0].sqltype = SQL_LONG;
    input->sqlvar[0].sqllen = sizeof(id);
    input->sqlvar[0].sqlscale = 0;
    input->sqlvar[0].sqldata = reinterpret_cast<char*>(&id);
    input->sqlvar[0].sqlind = nullptr;
    for (const std::int32_t row : {1, 3})
    {
        // sqldata points at id, so a new value here is enough for the next execution; nothing is
        // bound or prepared again. id has to outlive the executions.
        id = row;
        db->ExecutePrepared(transaction, &statement, input.Get());
    }
    db->FreeStatement(&statement);
    // Freeing zeroes the handle, which is how the second FreeStatement below is refused.
    EXPECT_EQ(statement, 0u);
    db->Commit(transaction);
    EXPECT_EQ(CommittedIds(), std::vector<std::int64_t>{2});

    EXPECT_EQ(Failure([&] { db->FreeStatement(&statement); }), "Не удалось освободить память из-под запроса.");
    EXPECT_THROW(db->DescribeInput(nullptr, input.Get()), std::runtime_error);
    EXPECT_THROW(db->DescribeOutput(&statement, nullptr), std::runtime_error);
    EXPECT_THROW(db->FreeStatement(nullptr), std::runtime_error);
}

TEST_F(EditorConnection, CommitRetainingCommitsAndKeepsTheTransactionRunning)
{
    db->ExecuteImmediate(transaction, "delete from raw_t where id = 1");
    // Kept to show that the same transaction goes on: a commit followed by a new start could give
    // another handle.
    const isc_tr_handle handle = transaction.handle;
    const size_t open = db->GetOpenTransactionCount();
    VLogCapture log;
    // The second round commits with no work done in between, which has to succeed as well.
    for (int time = 0; time < 2; ++time)
    {
        db->CommitRetaining(transaction);
        EXPECT_EQ(transaction.handle, handle);
        EXPECT_FALSE(transaction.executed);
        EXPECT_EQ(db->GetOpenTransactionCount(), open);
    }
    // One debug line for each of the two calls; rfind with position 0 checks that a line starts
    // with the text.
    const auto debug = log.Texts(4);
    ASSERT_EQ(debug.size(), 2u);
    for (const std::string& text : debug)
        EXPECT_EQ(text.rfind("Подтверждение транзакции без закрытия: ", 0), 0u) << text;
    // Row 1 is gone for the other connection although this transaction is still open.
    EXPECT_EQ(CommittedIds(), (std::vector<std::int64_t>{2, 3}));

    // The work that follows is still the transaction's: a rollback ends only that.
    db->ExecuteImmediate(transaction, "delete from raw_t where id = 2");
    // Row 2 comes back, but row 1 stays deleted: the rollback cannot reach behind the last
    // retaining commit. It also ends the transaction, so the next CommitRetaining is refused.
    db->Rollback(transaction);
    EXPECT_EQ(CommittedIds(), (std::vector<std::int64_t>{2, 3}));

    EXPECT_EQ(Failure([&] { db->CommitRetaining(transaction); }), "Неверный дескриптор транзакции.");
    VIBTransaction other;
    db->StartTransaction(other);
    // The transaction was started properly, so the refusal below is about the closed connection
    // and has its own message.
    db->Disconnect();
    EXPECT_EQ(Failure([&] { db->CommitRetaining(other); }), "Нет соединения с базой данных.");
}

TEST_F(EditorConnection, ConnectionObjectKeepsItsParametersUntilItConnects)
{
    const std::string path = Scratch().Path();
    // The constructor only stores its parameters; no connection exists until Connect is called.
    VIBDatabase stored(settings.server.c_str(), path.c_str(), settings.user.c_str(), settings.password.c_str());
    EXPECT_FALSE(stored.IsConnected());
    EXPECT_EQ(stored.GetServer(), settings.server);
    EXPECT_EQ(stored.GetPath(), path);
    EXPECT_EQ(stored.GetOpenTransactionCount(), 0u);
    stored.Connect(VConnectLogging::Quiet);
    ASSERT_TRUE(stored.IsConnected());
    VIBTransaction read;
    stored.StartTransaction(read);
    VIBDataHandlerParameter rows;
    stored.ExecuteQuery(read, "select count(*) from raw_t", rows);
    EXPECT_EQ(ReadInt(rows, 0, 0), 3);
    stored.Commit(read);

    const std::string user128(128, 'u');
    const std::string password32(32, 'p');
    // Both limits are inclusive: 128 characters for the name and 32 for the password. No such
    // database is needed, since nothing connects.
    EXPECT_NO_THROW(VIBDatabase("127.0.0.1", "x.fdb", user128.c_str(), password32.c_str()));
    const struct
    {
        std::string user;
        std::string password;
        std::string message;
    } refused[] = {
        {user128 + "u", "p", "Длина имени пользователя превышает 128 символов."},
        {"u", "secret" + std::string(27, 'p'), "Длина пароля превышает 32 символов."},
    };
    for (const auto& c : refused)
    {
        try
        {
            VIBDatabase database("127.0.0.1", "x.fdb", c.user.c_str(), c.password.c_str());
            ADD_FAILURE() << c.message;
        }
        catch (const VException& error)
        {
            EXPECT_EQ(WStringToString(error.what()), c.message);
            // The full text is searched as well as the message, so that details cannot give away
            // the name or the password either.
            const std::string full = WStringToString(error.GetFullText());
            EXPECT_FALSE(Contains(full, "uuuu") || Contains(full, "secret")) << full;
        }
    }
    // Null pointers are refused with an exception at construction, before anything could read them
    // as strings.
    EXPECT_THROW(VIBDatabase(nullptr, "x.fdb", "u", "p"), std::runtime_error);
    EXPECT_THROW(VIBDatabase("127.0.0.1", "x.fdb", "u", nullptr), std::runtime_error);
}
