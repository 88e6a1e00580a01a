// Command documents run on a suite database on the real server: statements, confirmations that show what runs,
// BLOB parameters bound as they stand, every statement logged, and a document that fails or is cancelled halfway
// leaving nothing behind.

#include "calclib/aprinfo/tests/AprinfoDbFixture.h"

#include "baselib/digest/Base64.h"
#include "baselib/folders/tests/TempFolder.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/progress/tests/VQuietProgress.h"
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

    boost::shared_ptr<VIBDatabase> Database()
    {
        return boost::shared_ptr<VIBDatabase>(&db, [](VIBDatabase*) {});
    }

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

    // The text as the file commands.xml, by its path.
    std::wstring Document(const std::string& text)
    {
        return StringToWString(folder.Write("commands.xml", text).string());
    }

    // Loads the document and runs it in a transaction that is committed after a run that ended.
    void Run(VXMLCommandRunner& runner, const std::string& text)
    {
        runner.LoadCommandDocument(Document(text));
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
    EXPECT_EQ(answers->asked,
              (std::vector<std::wstring>{L"Подтверждение: Пути? Да\n\nБудут выполнены команды SQL:\n"
                                         L"insert into adm_way (id, adm_direction_id, code) values (910, 910, '1')\n"
                                         L"insert into adm_way (id, adm_direction_id, code) values (911, 910, '2')",
                                         L"Подтверждение: Удалить путь? Нет\n\nБудут выполнены команды SQL:\n"
                                         L"delete from adm_way where id = 910"}));
    EXPECT_EQ(Column("select octet_length(picture) from cmd_picture where id = 910"),
              (std::vector<std::wstring>{L"10"}));

    // Not XML, and a "blob" that is not Base64: refused before anything runs.
    for (const char* bad : {"<import>", "<import><command sql=\"select 1 from rdb$database\" blob=\"*\"/></import>"})
    {
        const std::wstring path = Document(bad);
        try
        {
            runner.LoadCommandDocument(path);
            ADD_FAILURE() << bad;
        }
        catch (const VException& error)
        {
            EXPECT_EQ(error.what(), L"Ошибка при загрузке XML: " + path);
        }
    }
}

// Values the file carries apart from the statement reach the server bound, byte for byte: quotes and statement
// words in them stay data.
TEST_F(CommandDb, BlobValuesAreBoundAsTheyStand)
{
    Exec("RECREATE TABLE cmd_text (id INTEGER, body BLOB SUB_TYPE TEXT)");
    const std::string value = "x'); delete from adm_way; --";
    VXMLCommandRunner runner;
    Run(runner, "<import><command sql=\"insert into cmd_text (id, body) values (1, ?)\" blob=\"" + Base64Encode(value) +
                    "\"/></import>");
    EXPECT_EQ(Column("select cast(body as varchar(100)) from cmd_text"),
              (std::vector<std::wstring>{StringToWString(value)}));
    EXPECT_FALSE(Column("select code from adm_way").empty());
}

// The statements before a failing one are rolled back with it, the ones after it never run, every one that ran is
// in the log, and the error says that nothing of the file was stored.
TEST_F(CommandDb, AFailingStatementLeavesNothingBehind)
{
    VXMLCommandRunner runner;
    runner.LoadCommandDocument(Document(R"X(<import>
  <command sql="insert into adm_direction (id, code, name) values (910, '910', 'Первое')"/>
  <command sql="insert into adm_direction (id, code, name) values (911, '910', 'Тот же код')"/>
  <command sql="insert into adm_direction (id, code, name) values (912, '912', 'Третье')"/>
</import>)X"));
    VIBTransaction transaction;
    db.StartTransaction(transaction);
    VLogCapture log;
    try
    {
        runner.RunCommands(Database(), transaction, nullptr);
        ADD_FAILURE() << "the run ended";
    }
    catch (const VException& error)
    {
        EXPECT_EQ(error.what(), L"Команда импорта не выполнена. Импорт отменён, данные файла не сохранены.");
        EXPECT_NE(error.GetDetails().find(
                      L"\n\ninsert into adm_direction (id, code, name) values (911, '910', 'Тот же код')"),
                  std::wstring::npos)
            << error.GetDetails();
    }
    EXPECT_EQ(transaction.handle, 0u);
    EXPECT_EQ(db.GetOpenTransactionCount(), 0u);
    EXPECT_TRUE(Column("select code from adm_direction where id >= 910").empty());
    EXPECT_TRUE(log.Has(LogLevelInfo,
                        L"Импорт данных: insert into adm_direction (id, code, name) values (910, '910', 'Первое')"));
    EXPECT_TRUE(log.Has(
        LogLevelInfo, L"Импорт данных: insert into adm_direction (id, code, name) values (911, '910', 'Тот же код')"));
    EXPECT_FALSE(log.HasStart(L"Импорт данных: insert into adm_direction (id, code, name) values (912"));
    EXPECT_FALSE(log.Texts(LogLevelError).empty());
}

// A cancel in the progress display stops the run at the next element and takes back what ran before it.
TEST_F(CommandDb, ACancelTakesBackWhatRan)
{
    class CancelAfter : public VQuietProgress
    {
    public:
        bool IsCancelled() override { return ++asked > 3; }
        int asked = 0;
    } progress;
    VXMLCommandRunner runner;
    runner.LoadCommandDocument(Document(R"X(<import>
  <command sql="insert into adm_direction (id, code, name) values (910, '910', 'Первое')"/>
  <command sql="insert into adm_direction (id, code, name) values (911, '911', 'Второе')"/>
  <command sql="insert into adm_direction (id, code, name) values (912, '912', 'Третье')"/>
</import>)X"));
    VIBTransaction transaction;
    db.StartTransaction(transaction);
    try
    {
        runner.RunCommands(Database(), transaction, &progress);
        ADD_FAILURE() << "the run ended";
    }
    catch (const VUserException& cancel)
    {
        EXPECT_EQ(cancel.what(), L"Импорт данных прерван пользователем. Данные файла не сохранены.");
    }
    EXPECT_EQ(progress.asked, 4);
    EXPECT_EQ(transaction.handle, 0u);
    EXPECT_TRUE(Column("select code from adm_direction where id >= 910").empty());
}
