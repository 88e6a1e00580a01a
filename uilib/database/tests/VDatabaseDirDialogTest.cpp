// The saving step of the database editor's settings dialog against the suite's database on the real server.

#include "uilib/database/VDatabaseDirDialog.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "uilib/database/tests/VSuiteDatabase.h"

#include <gtest/gtest.h>

#include <wx/choice.h>
#include <wx/filepicker.h>
#include <wx/textctrl.h>

#include <locale>

namespace
{
// Opens the settings dialog modally with scripted input, presses OK and then compares the stored
// rows and the returned description with what was entered. The dialog and the checks share one
// connection, but Row reads in a transaction of its own, so it sees only what the dialog has
// committed. The conversion of a reminder text to a number of days is tested apart, without a
// database.
class DatabaseDirDialog : public ::testing::Test
{
protected:
    void SetUp() override { db = VSuiteDatabase::Instance().Connect(); }
    void TearDown() override { PumpEvents(); }

    // The fields come back as one flat list, row after row: a single row of id, path and
    // description gives three texts, and an unexpected second row would make six and fail the
    // comparison. The classic locale keeps digit grouping out, so 1050 reads as "1050".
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

TEST_F(DatabaseDirDialog, OkStoresTheFolderAndLengthAsParametersAndTheLimitsInTheDescription)
{
    // The table starts empty, so the first OK has to insert the row and the second one finds it.
    VSuiteDatabase::Instance().Run({"delete from srv_local_folder"});
    // The limits start at 30 and 60, so the values checked below can only come from the choices
    // made in the dialog.
    VDatabaseDirDialog first(nullptr, db, ParseDatabaseString(L"a;b;c;d;30;60"), "/old", "", "1000", false);
    EXPECT_EQ(Run(first,
                  [&]
                  {
                      // An apostrophe would end a quoted SQL literal, so the path and the comment
                      // come back whole only if they travel as parameters.
                      first.folderChooser->SetPath(L"/data/поездки 'A'");
                      first.commentText->SetValue(L"Папка; 'общая'");
                      first.backupChoice->SetStringSelection(L"Не предупреждать");
                      first.checkChoice->SetStringSelection(L"14");
                      first.kmLengthText->SetValue("1050");
                  }),
              wxID_OK);
    EXPECT_EQ(Row("select id, path, description from srv_local_folder"),
              (std::vector<std::wstring>{L"1", L"/data/поездки 'A'", L"Папка; 'общая'"}));
    // With distinct, one text in the result means that all rows hold the same length.
    EXPECT_EQ(Row("select distinct default_km_length from srv_options"), (std::vector<std::wstring>{L"1050"}));
    // The largest 32-bit int stands for no reminder: a count of days does not reach it.
    EXPECT_EQ(first.GetDescription().backupWarnDays, 2147483647);
    EXPECT_EQ(first.GetDescription().checkWarnDays, 14);

    // With a row present it is updated; an unchanged length is not written.
    VSuiteDatabase::Instance().Run({"update srv_options set default_km_length = 990"});
    VDatabaseDirDialog second(nullptr, db, first.GetDescription(), "/data", "x", "1050", true);
    EXPECT_EQ(Run(second, [&] { second.folderChooser->SetPath("/data/2"); }), wxID_OK);
    EXPECT_EQ(Row("select id, path, description from srv_local_folder"),
              (std::vector<std::wstring>{L"1", L"/data/2", L"x"}));
    EXPECT_EQ(Row("select distinct default_km_length from srv_options"), (std::vector<std::wstring>{L"990"}));
    EXPECT_EQ(second.GetDescription().checkWarnDays, 14);
}

TEST_F(DatabaseDirDialog, DatabaseErrorIsShownAndTheLimitsAreStillTaken)
{
    VDatabaseDirDialog dialog(nullptr, db, VRegisteredDatabase(), "/data", "", "1000", true);
    // Cut after the dialog is built and before OK is pressed, so that it is the saving that fails.
    db->Disconnect();
    // Two answers in order: the first works the dialog, the second dismisses the error box that
    // its OK brings up.
    VModalDialogRecorder dialogs(AnswerInTurn({Drive(
                                                   [&](wxDialog* shown)
                                                   {
                                                       dialog.backupChoice->SetStringSelection("7");
                                                       Click(shown, wxID_OK);
                                                   }),
                                               Reply(wxID_OK)}));
    EXPECT_EQ(dialog.ShowModal(), wxID_OK);
    ASSERT_EQ(dialogs.GetDialogs().size(), 2u);
    EXPECT_EQ(dialogs.GetDialogs()[1].title, wxString(L"Ошибка"));
    EXPECT_EQ(dialog.GetDescription().backupWarnDays, 7);
}

TEST(ReminderChoice, TextsGiveLimits)
{
    EXPECT_EQ(ReminderLimitFromChoice(L"Не предупреждать"), 2147483647);
    EXPECT_EQ(ReminderLimitFromChoice(L"30 дней"), 30);
    // A text with no number that is not the "no warning" choice gives 0.
    EXPECT_EQ(ReminderLimitFromChoice(L"никогда"), 0);
}
