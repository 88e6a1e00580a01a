// Command documents run on a suite database on the real server: statements, confirmations, BLOB parameters, and
// a document that fails halfway leaving nothing behind.

#include "calclib/aprinfo/tests/AprinfoDbFixture.h"

#include "baselib/digest/Base64.h"
#include "baselib/folders/tests/TempFolder.h"
#include "calclib/reports/VXMLCommandRunner.h"
#include "dblib/dblib/VIBDataHandler.h"

#include <boost/make_shared.hpp>

namespace
{
class Answers : public VConfirm
{
public:
    bool Confirm(const std::wstring& title, const std::wstring& question) override
    {
        asked.push_back(title + L": " + question);
        return question.find(L"Да") != std::wstring::npos;
    }
    std::vector<std::wstring> asked;
};

class CommandDb : public AprinfoDb
{
protected:
    void SetUp() override
    {
        AprinfoDb::SetUp();
        Exec("DELETE FROM adm_direction WHERE id >= 910");
        Exec("RECREATE TABLE cmd_picture (id INTEGER, picture BLOB SUB_TYPE 0)");
    }

    boost::shared_ptr<VIBDatabase> Database() { return boost::shared_ptr<VIBDatabase>(&db, [](VIBDatabase*) {}); }

    std::vector<std::wstring> Column(const char* sql)
    {
        VIBTransaction transaction;
        db.StartTransaction(transaction);
        VIBDataHandlerParameter result;
        db.ExecuteQuery(transaction, sql, result);
        db.Commit(transaction);
        std::vector<std::wstring> texts;
        for (size_t row = 0; row < result.GetRowCount(); ++row)
            texts.push_back(ReadText(result, row, 0));
        return texts;
    }

    // Loads the document and runs it in a transaction that is committed after a run that ended.
    void Run(VXMLCommandRunner& runner, const std::string& text)
    {
        runner.LoadCommandDocument(StringToWString(folder.Write("commands.xml", text).string()));
        VIBTransaction transaction;
        db.StartTransaction(transaction);
        runner.RunCommands(Database(), transaction, nullptr);
        db.Commit(transaction);
    }

    TempFolder folder;
};
} // namespace

TEST_F(CommandDb, CommandsRunAsConfirmedWithTheirBlobs)
{
    const std::string picture = Base64Encode(std::string("\x89PNG\r\n\x1a\n\0\x01", 10));
    VXMLCommandRunner runner;
    auto answers = boost::make_shared<Answers>();
    runner.SetConfirm(answers);
    Run(runner, R"X(<import>
  <COMMAND sql="insert into adm_direction (id, code, name) values (910, '910', 'Первое')"/>
  <command_part_1 sql="insert into adm_way (id, adm_direction_id, code) values " confirm="Пути? Да">
    <command_part_2 sql="(910, 910, '1')"/><command_part_2 sql="(911, 910, '2')"/><COMMAND_PART_2 sql="(912, 910, '3')"/>
  </command_part_1>
  <command sql="delete from adm_way where id = 910" confirm="Удалить путь? Нет">
    <command sql="delete from adm_way where id = 911"/>
  </command>
  <group><command sql="insert into cmd_picture (id, picture) values (910, ?)" blob="data:IMAGE/PNG;base64,)X" +
                   picture + R"X("/></group>
</import>)X");
    EXPECT_EQ(Column("select code from adm_way where adm_direction_id = 910 order by id"),
              (std::vector<std::wstring>{L"1", L"2"}));
    EXPECT_EQ(answers->asked, (std::vector<std::wstring>{L"Подтверждение: Пути? Да", L"Подтверждение: Удалить путь? Нет"}));
    EXPECT_EQ(Column("select octet_length(picture) from cmd_picture where id = 910"),
              (std::vector<std::wstring>{L"10"}));

    EXPECT_THROW(runner.LoadCommandDocument(StringToWString(folder.Write("bad.xml", "<import>").string())), VException);
}

// The statements before a failing one are rolled back with it, and the error leaves the run.
TEST_F(CommandDb, AFailingStatementLeavesNothingBehind)
{
    VXMLCommandRunner runner;
    runner.LoadCommandDocument(StringToWString(folder.Write("commands.xml", R"X(<import>
  <command sql="insert into adm_direction (id, code, name) values (910, '910', 'Первое')"/>
  <command sql="insert into adm_direction (id, code, name) values (911, '910', 'Тот же код')"/>
  <command sql="insert into adm_direction (id, code, name) values (912, '912', 'Третье')"/>
</import>)X").string()));
    VIBTransaction transaction;
    db.StartTransaction(transaction);
    EXPECT_THROW(runner.RunCommands(Database(), transaction, nullptr), std::runtime_error);
    EXPECT_EQ(transaction.handle, 0u);
    EXPECT_EQ(db.GetOpenTransactionCount(), 0u);
    EXPECT_TRUE(Column("select code from adm_direction where id >= 910").empty());
}
