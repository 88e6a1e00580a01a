/*
 * Checks how RunSqlScript and RunSqlFile cut a script into statements and what they do when one
 * cannot be run. Scripts write to two small tables, and Column reads the rows back in the same
 * transaction, which shows exactly which statements were executed. With Stop the first error is
 * thrown and the rows inserted before it stay in the transaction; with LogAndContinue a failing
 * statement goes to the log, read here with Texts(1), and the rest still runs.
 */
#include "baselib/folders/tests/TemporaryScratch.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/tests/VIBTestDatabase.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <unistd.h>

namespace
{
class SqlScript : public DbTransactionTest
{
protected:
    void CreateTables() override
    {
        // RECREATE drops a table left from an earlier run before creating it, so the expected rows
        // can be listed in full.
        Run({"recreate table script_t (a integer, b varchar(40))", "recreate table script_log (a integer)"});
    }
    void SetUp() override
    {
        DbTransactionTest::SetUp();
        // Only the path is set here; a test that needs content writes it, and one puts a folder in
        // its place.
        file = TemporaryScratchPath("script-", ".sql");
    }
    void TearDown() override
    {
        // Works for whatever the test left at the path: a file, an empty folder, or nothing, which
        // remove does not treat as an error.
        std::filesystem::remove(file);
        DbTransactionTest::TearDown();
    }

    void WriteFile(const std::string& bytes)
    {
        // Binary mode keeps line ends and invalid bytes as given, and opening truncates, so a
        // second call in one test replaces the content. The stream closes on return, before the
        // script is run.
        std::ofstream out(file, std::ios::binary);
        out << bytes;
    }

    // Returns the first field of each row as text. The classic locale keeps numbers free of digit
    // grouping, so integers compare with plain literals such as L"1".
    std::vector<std::wstring> Column(const char* sql)
    {
        VIBDataHandlerParameter rows;
        db->ExecuteQuery(transaction, sql, rows);
        std::vector<std::wstring> texts;
        for (size_t row = 0; row < rows.GetRowCount(); ++row)
            texts.push_back(rows.GetField(row, 0).GetText(std::locale::classic()));
        return texts;
    }

    std::filesystem::path file;
};
} // namespace

TEST_F(SqlScript, TextAfterTheLastTerminatorIsReportedNotRun)
{
    const std::wstring script = L"insert into script_t (a) values (1);\ninsert into script_t (a) values (2)\n";
    try
    {
        db->RunSqlScript(transaction, script, VScriptErrors::Stop);
        FAIL();
    }
    catch (const VException& error)
    {
        EXPECT_EQ(WStringToString(error.what()), "Команда в конце скрипта не завершена разделителем ;.");
        // The details hold the unfinished statement without the line break that follows it in the
        // script.
        EXPECT_EQ(error.GetDetails(), L"insert into script_t (a) values (2)");
    }
    // The first statement had its terminator and was run before the error was raised, so its row
    // is there.
    EXPECT_EQ(Column("select a from script_t"), std::vector<std::wstring>{L"1"});

    VLogCapture log;
    db->RunSqlScript(transaction, L"insert into script_t (a) values (3);\n -- the end\n\t /* of the\n script */\n",
                     VScriptErrors::Stop);
    EXPECT_TRUE(log.Texts(1).empty()) << "blanks and comments after the last terminator are no statement";
    db->RunSqlScript(transaction, script, VScriptErrors::LogAndContinue);
    const auto errors = log.Texts(1);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(Contains(errors[0], "values (2)")) << errors[0];
    // One row 1 comes from the run with Stop, the 3 from the script ending in comments, and the
    // second 1 from the run that logged its error.
    EXPECT_EQ(Column("select a from script_t order by a"), (std::vector<std::wstring>{L"1", L"1", L"3"}));
}

TEST_F(SqlScript, QuotedTextsAreNeitherCommentsNorTerminators)
{
    // The third text holds a terminator and a doubled quote, which is stored as one: e;f'g. In the
    // fourth statement the comment holds both a terminator and a lone quote; taking either at face
    // value would cut the statement or open a text that swallows the rest.
    db->RunSqlScript(transaction,
                     L"insert into script_t (a, b) values (1, 'a -- b'); -- comment\n"
                     L"insert into script_t (a, b) values (2, '/* c */ d'); /* one */ /* two */\n"
                     L"insert into script_t (a, b) values (3, 'e;f''g');\n"
                     L"insert into script_t (a, b) /* a; \n it's */ values (4, 'h');\n",
                     VScriptErrors::Stop);
    EXPECT_EQ(Column("select b from script_t order by a"),
              (std::vector<std::wstring>{L"a -- b", L"/* c */ d", L"e;f'g", L"h"}));
}

TEST_F(SqlScript, CommentsGoWithTheirLineBreaks)
{
    // The first comment stands inside a statement, which must go on in the next line. The last one
    // has no line break after it, so the end of the script has to end it too.
    db->RunSqlScript(transaction,
                     L"insert into script_t (a, b) -- the columns\nvalues (1, 'x'); /* one */\n"
                     L"insert into script_t (a, b) values (2, 'y'); -- last line",
                     VScriptErrors::Stop);
    EXPECT_EQ(Column("select b from script_t order by a"), (std::vector<std::wstring>{L"x", L"y"}));
}

TEST_F(SqlScript, SetTermSwitchesTheTerminator)
{
    // The old terminator ends each SET TERM: the first ends with ; and the last with #. In
    // between, the semicolons inside the bodies do not split them, and each body runs up to end#.
    // Spacing and letter case of the command vary on purpose.
    db->RunSqlScript(transaction,
                     L"set  term  #;\n"
                     L"create trigger script_t_ai for script_t after insert as begin\n"
                     L"  insert into script_log (a) values (new.a);\n"
                     L"end#\n"
                     L"create procedure script_double (x integer) returns (y integer) as begin\n"
                     L"  y = x * 2;\n"
                     L"  suspend;\n"
                     L"end#\n"
                     L"SET TERM ; #\n"
                     L"insert into script_t (a) values (5);\n",
                     VScriptErrors::Stop);
    // Firebird puts the new trigger and procedure into effect at the commit. The row 5 was
    // inserted before it and is not logged, so script_log holds only the 6 inserted afterwards.
    db->Commit(transaction);
    db->StartTransaction(transaction);
    db->RunSqlScript(transaction, L"insert into script_t (a) values (6);", VScriptErrors::Stop);
    EXPECT_EQ(Column("select a from script_log"), std::vector<std::wstring>{L"6"});
    EXPECT_EQ(Column("select y from script_double(21)"), std::vector<std::wstring>{L"42"});
}

TEST_F(SqlScript, AFailingStatementStopsOrIsLogged)
{
    const std::wstring script = L"insert into script_t (a) values (1);\n"
                                L"insert into no_such_table (a) values (2);\n"
                                L"insert into script_t (a) values (3);\n";
    EXPECT_THROW(db->RunSqlScript(transaction, script, VScriptErrors::Stop), VSimpleException);
    EXPECT_EQ(Column("select a from script_t"), std::vector<std::wstring>{L"1"});
    // Removes the row left by the run with Stop, so that the next check sees only the rows of the
    // second run.
    db->ExecuteSql(transaction, "delete from script_t");

    VLogCapture log;
    db->RunSqlScript(transaction, script, VScriptErrors::LogAndContinue);
    EXPECT_EQ(Column("select a from script_t order by a"), (std::vector<std::wstring>{L"1", L"3"}));
    const auto errors = log.Texts(1);
    ASSERT_EQ(errors.size(), 1u);
    // Firebird folds unquoted names to upper case, hence the spelling in the message.
    EXPECT_TRUE(Contains(errors[0], "NO_SUCH_TABLE")) << errors[0];
}

TEST_F(SqlScript, FilesMustBeUtf8)
{
    // The byte C0 never occurs in valid UTF-8. The letter after it must not be a hex digit, or the
    // compiler would read it as part of the escape.
    WriteFile("insert into script_t (a, b) values (1, '\xC0z');\r\n");
    try
    {
        db->RunSqlFile(transaction, file.string(), VScriptErrors::Stop);
        FAIL();
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_TRUE(Contains(error.what(), "Требуется файл SQL в UTF-8 (" + file.string() + ")")) << error.what();
    }
    // Starts with a UTF-8 byte order mark, which must not reach the server as part of the first
    // statement.
    WriteFile("\xEF\xBB\xBFinsert into script_t (a, b) values (1, 'Аz');\r\ninsert into script_t (a) values (2);\r\n");
    db->RunSqlFile(transaction, file.string(), VScriptErrors::Stop);
    EXPECT_EQ(Column("select b from script_t where a = 1"), std::vector<std::wstring>{L"Аz"});
    WriteFile("");
    EXPECT_NO_THROW(db->RunSqlFile(transaction, file.string(), VScriptErrors::Stop));
    EXPECT_THROW(db->RunSqlFile(transaction, "/no/such/create.sql", VScriptErrors::Stop), std::runtime_error);
}

// A script the system opens but refuses to read (a folder named like it, as a damaged disk or share refuses a read
// part way) is told as not read, in the suite's words, and none of it runs.
TEST_F(SqlScript, AFileTheSystemRefusesToReadRunsNothing)
{
    std::filesystem::create_directory(file);
    try
    {
        db->RunSqlFile(transaction, file.string(), VScriptErrors::Stop);
        FAIL();
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_TRUE(Contains(error.what(), "Не удалось открыть файл (" + file.string() + ")")) << error.what();
    }
    EXPECT_TRUE(Column("select a from script_t").empty());
}

TEST_F(SqlScript, SetTermWithoutATerminatorIsRefused)
{
    // The semicolon only ends the command here, so no new terminator is named. This is thrown even
    // with LogAndContinue, which otherwise logs a failing statement and goes on.
    EXPECT_THROW(db->RunSqlScript(transaction, L"set term ;", VScriptErrors::LogAndContinue), std::runtime_error);
}
