// The database editor's settings dialog and command against the suite's database on the real server: what it
// loads, what OK stores in the database and in the description, and the database list that the command updates.

#include "brenk/maintenance/VDatabaseDirDialog.h"

#include "baselib/folders/tests/TemporaryScratch.h"
#include "baselib/log/tests/VLogCapture.h"
#include "brenk/maintenance/DatabaseCommands.h"
#include "brenk/maintenance/VMaintenanceContext.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "uilib/database/tests/VSuiteDatabase.h"

#include <gtest/gtest.h>

#include <wx/combobox.h>
#include <wx/fileconf.h>
#include <wx/filepicker.h>
#include <wx/textctrl.h>

#include <filesystem>
#include <fstream>
#include <locale>

namespace
{
class DatabaseDirDialog : public ::testing::Test
{
protected:
    void SetUp() override { db = VSuiteDatabase::Instance().Connect(); }
    void TearDown() override
    {
        PumpEvents();
        VSuiteDatabase::Instance().Run({"delete from srv_options", "insert into srv_options (default_km_length) "
                                                                   "values (1000)"});
    }

    std::vector<std::wstring> Row(const char* sql)
    {
        VIBTransaction transaction;
        db->StartTransaction(transaction);
        VIBDataHandlerParameter rows;
        db->ExecuteQuery(transaction, sql, rows);
        db->Rollback(transaction);
        std::vector<std::wstring> texts;
        for (size_t row = 0; row < rows.GetRowCount(); ++row)
            for (size_t column = 0; column < rows.GetColumnCount(); ++column)
                texts.push_back(rows.GetField(row, column).GetText(std::locale::classic()));
        return texts;
    }
    int Run(VDatabaseDirDialog& dialog, const std::function<void()>& edit)
    {
        VModalDialogRecorder dialogs(AnswerInTurn({Drive(
            [&](wxDialog* shown)
            {
                edit();
                Click(shown, wxID_OK);
            })}));
        return dialog.ShowModal();
    }

    boost::shared_ptr<VIBDatabase> db;
};
} // namespace

TEST_F(DatabaseDirDialog, ShowsTheLimitsOfTheDescription)
{
    struct Case
    {
        std::int32_t days;
        const wchar_t* shown;
    };
    const Case cases[] = {{7, L"7"}, {30, L"30"}, {31, L"Не предупреждать"}, {2147483647, L"Не предупреждать"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.days);
        VRegisteredDatabase description;
        description.backupWarnDays = c.days;
        description.checkWarnDays = c.days;
        VDatabaseDirDialog dialog(nullptr, db, L"Настройка базы", description);
        EXPECT_EQ(dialog.backupChoice->GetValue(), wxString(c.shown));
        EXPECT_EQ(dialog.checkChoice->GetValue(), wxString(c.shown));
        EXPECT_EQ(dialog.GetTitle(), wxString(L"Настройка базы"));
    }
}

TEST_F(DatabaseDirDialog, OkStoresTheFolderTheLengthAndTheLimits)
{
    VSuiteDatabase::Instance().Run({"delete from srv_local_folder"});
    VRegisteredDatabase description = ParseDatabaseString(L"a;b;c;d;30;7");
    VDatabaseDirDialog first(nullptr, db, L"Настройка базы", description);
    EXPECT_EQ(first.kmLengthChoice->GetValue(), wxString(L"1000"));
    EXPECT_EQ(Run(first,
                  [&]
                  {
                      first.folderChooser->SetPath(L"/data/поездки 'A'");
                      first.commentText->SetValue(L"Папка; 'общая'");
                      first.backupChoice->SetStringSelection(L"Не предупреждать");
                      first.checkChoice->SetStringSelection(L"14");
                      first.kmLengthChoice->SetStringSelection(L"0");
                  }),
              wxID_OK);
    EXPECT_EQ(Row("select id, path, description from srv_local_folder"),
              (std::vector<std::wstring>{L"1", L"/data/поездки 'A'", L"Папка; 'общая'"}));
    EXPECT_EQ(Row("select default_km_length from srv_options"), (std::vector<std::wstring>{L"0"}));
    EXPECT_EQ(description.backupWarnDays, 2147483647);
    EXPECT_EQ(description.checkWarnDays, 14);

    // The first stored row is loaded and only that row is updated; an unchanged length is not written.
    VSuiteDatabase::Instance().Run({"update srv_options set default_km_length = 1000",
                                    "insert into srv_local_folder (id, path, description) "
                                    "values (2, '/data/вторая', 'Вторая')"});
    VDatabaseDirDialog second(nullptr, db, L"Настройка базы", description);
    EXPECT_EQ(second.folderChooser->GetPath(), wxString(L"/data/поездки 'A'"));
    EXPECT_EQ(second.commentText->GetValue(), wxString(L"Папка; 'общая'"));
    VSuiteDatabase::Instance().Run({"update srv_options set default_km_length = 990"});
    EXPECT_EQ(Run(second, [&] { second.folderChooser->SetPath("/data/2"); }), wxID_OK);
    EXPECT_EQ(Row("select id, path, description from srv_local_folder order by id"),
              (std::vector<std::wstring>{L"1", L"/data/2", L"Папка; 'общая'", L"2", L"/data/вторая", L"Вторая"}));
    EXPECT_EQ(Row("select default_km_length from srv_options"), (std::vector<std::wstring>{L"990"}));
}

TEST_F(DatabaseDirDialog, AMissingOptionsRowIsLoggedAndInsertedWhenALengthIsChosen)
{
    VSuiteDatabase::Instance().Run({"delete from srv_options"});
    VRegisteredDatabase description;
    VLogCapture log;
    VDatabaseDirDialog untouched(nullptr, db, L"Настройка базы", description);
    EXPECT_EQ(untouched.kmLengthChoice->GetValue(), wxString(L"1000"));
    EXPECT_TRUE(
        log.HasStart(L"В настройках БД отсутствует длина километра по-умолчанию. Установлено значение 1000 м."));
    EXPECT_EQ(Run(untouched, [] {}), wxID_OK);
    EXPECT_TRUE(Row("select default_km_length from srv_options").empty());

    VDatabaseDirDialog chosen(nullptr, db, L"Настройка базы", description);
    EXPECT_EQ(Run(chosen, [&] { chosen.kmLengthChoice->SetStringSelection(L"0"); }), wxID_OK);
    EXPECT_EQ(Row("select default_km_length from srv_options"), (std::vector<std::wstring>{L"0"}));
}

TEST_F(DatabaseDirDialog, DatabaseErrorIsShownAndTheLimitsAreStillTaken)
{
    VRegisteredDatabase description;
    VDatabaseDirDialog dialog(nullptr, db, L"Настройка базы", description);
    db->Disconnect();
    VModalDialogRecorder dialogs(AnswerInTurn({Drive(
                                                   [&](wxDialog* shown)
                                                   {
                                                       dialog.backupChoice->SetStringSelection("7");
                                                       dialog.kmLengthChoice->SetStringSelection("0");
                                                       Click(shown, wxID_OK);
                                                   }),
                                               Reply(wxID_OK), Reply(wxID_OK)}));
    EXPECT_EQ(dialog.ShowModal(), wxID_OK);
    ASSERT_EQ(dialogs.GetDialogs().size(), 3u);
    EXPECT_EQ(dialogs.GetDialogs()[1].title, wxString(L"Ошибка"));
    EXPECT_EQ(dialogs.GetDialogs()[2].title, wxString(L"Ошибка"));
    EXPECT_EQ(description.backupWarnDays, 7);
}

TEST_F(DatabaseDirDialog, TheCommandUpdatesTheFirstListedEntryOfTheSameName)
{
    const std::filesystem::path listPath = TemporaryScratchOf("brenk-databases");
    std::ofstream{listPath};
    const wxString file = wxString::FromUTF8(listPath.string());
    wxFileConfig list(wxString(), wxString(), file, wxString(), wxCONFIG_USE_LOCAL_FILE);
    list.Write("Database1", "A;localhost;/a.fdb;/a;7;7");
    list.Write("Database2", "B;localhost;/b.fdb;/b;7;7");
    list.Write("Database3", "B;localhost;/b2.fdb;/b;7;7");
    VRegisteredDatabase description = ParseDatabaseString(L"B;localhost;/b.fdb;/b;7;7");
    VMaintenanceContext context;
    context.database = db;
    context.description = &description;
    context.databaseList = &list;
    VModalDialogRecorder dialogs(AnswerInTurn({Drive(
        [&](wxDialog* shown)
        {
            static_cast<VDatabaseDirDialog*>(shown)->checkChoice->SetStringSelection("3");
            Click(shown, wxID_OK);
        })}));
    DatabaseSettingsCommand(nullptr, context);
    EXPECT_EQ(list.Read("Database", wxString()), wxString(L"B;localhost;/b.fdb;/b;7;3"));
    EXPECT_EQ(list.Read("Database1", wxString()), wxString(L"A;localhost;/a.fdb;/a;7;7"));
    EXPECT_EQ(list.Read("Database2", wxString()), wxString(L"B;localhost;/b.fdb;/b;7;3"));
    EXPECT_EQ(list.Read("Database3", wxString()), wxString(L"B;localhost;/b2.fdb;/b;7;7"));
    wxRemoveFile(file);
}
