// The GORS import dialog and a whole import on the test display over the suite's database on the real server, with
// a package written by the passport test kit into a Cyrillic folder.

#include "brenk/gors/package/GorsImportDriver.h"
#include "brenk/gors/package/VImportFromBPDGORS.h"

#include "baselib/strlib/Strings.h"
#include "brenk/passport/tests/PassportDialogTest.h"
#include "brenk/testkit/PassportTestData.h"
#include "uilib/common/tests/DialogDriving.h"
#include "uilib/database/VEditBaseDialog.h"
#include "uilib/database/tests/VSuiteDatabase.h"

#include <wx/checkbox.h>
#include <wx/checklst.h>
#include <wx/choice.h>

#include <locale>

namespace
{
// Each test opens the import dialog on a package of two directions and three ways, drives it with
// dialog_test::RunModal, and checks either the choices it collected in its Context() or what
// RunImport then did to the database. RunModal only gathers the choices; the two tests that import
// call RunImport afterwards, with a callback that stands for the main window and decides about its
// unsaved edits.
class GorsDialogTest : public VPassportDialogTest
{
protected:
    GorsDialogTest() : VPassportDialogTest("пакет ГОРС") {}
    // Cleaning comes first as well as in TearDown, so rows left by an interrupted run can't
    // collide with the road inserted here or spoil the counts that the tests compare.
    void SetUp() override
    {
        EnsureWxStarted();
        Clean();
        VSuiteDatabase::Instance().Run({"insert into adm_road (code, name, start_date) values ('1', 'Первая', "
                                        "'2000-01-01')"});
        OpenTheEditor();
        // The rows are out of order on purpose. The ways are written as 200-2, 1000-1, 200-1,
        // while the dialog's filter must list 1000 - 1, 200 - 1, 200 - 2, so a filter that merely
        // copied the WAY rows would fail the first test.
        WriteGorsRows(folder, "UP",
                      {{{"up_nom", "1000"}, {"type", "Направление"}, {"name", "Главное"}},
                       {{"up_nom", "200"}, {"type", "Станция"}, {"name", "Станция"}}});
        WriteGorsRows(folder, "WAY",
                      {{{"up_nom", "200"}, {"nom", "2"}},
                       {{"up_nom", "1000"}, {"nom", "1"}},
                       {{"up_nom", "200"}, {"nom", "1"}}});
    }
    void TearDown() override
    {
        VPassportDialogTest::TearDown();
        Clean();
    }
    // Reports and directions are emptied whole, but of the roads only code 1 goes, which is the
    // one SetUp inserts. The tests count rows in the first two tables, so anything left there
    // would change their results.
    static void Clean()
    {
        VSuiteDatabase::Instance().Run(
            {"delete from srv_report", "delete from adm_direction", "delete from adm_road where code = '1'"});
    }
    // Takes the read-only item interface that wxCheckListBox and wxChoice share, so one helper
    // reads both the importer list and the filter.
    static std::vector<wxString> Entries(const wxItemContainerImmutable& list)
    {
        std::vector<wxString> entries;
        for (unsigned i = 0; i < list.GetCount(); ++i)
            entries.push_back(list.GetString(i));
        return entries;
    }
};
} // namespace

TEST_F(GorsDialogTest, OffersTheImportersAndThePackagesWays)
{
    VImportFromBPDGORS dialog(frame, database, transaction, platform::ToWide(folder));
    EXPECT_EQ(dialog.GetTitle(), wxString(L"Импорт из ЕКАСУИ"));
    std::vector<wxString> titles;
    for (const VGorsImporter* importer : GorsImporters())
        titles.push_back(importer->title);
    EXPECT_EQ(Entries(*dialog.GetImporterList()), titles);
    EXPECT_EQ(dialog.Checked(), std::vector<bool>(titles.size(), true));
    // The state expected after the select-all button inverts a list in which only the first entry
    // is off.
    std::vector<bool> firstOnly(titles.size(), false);
    firstOnly[0] = true;
    // Three general modes come first, then one entry for each way as "direction - way". Direction
    // 1000 stands before 200, as in a comparison of text; by number it would be the other way
    // round.
    EXPECT_EQ(Entries(*dialog.GetFilter()),
              (std::vector<wxString>{L"Все направления-пути", L"Только главные", L"Только станционные", L"1000 - 1",
                                     L"200 - 1", L"200 - 2"}));
    EXPECT_EQ(dialog.GetKilometreLength()->GetStringSelection(), wxString(L"1000"));
    EXPECT_FALSE(dialog.GetClearWays()->GetValue());
    EXPECT_TRUE(dialog.GetClearData()->GetValue());
    // Both check boxes carry stock wx identifiers, and these lookups pin which is which:
    // wxID_RESET is the clearing of ways, wxID_CLEAR the clearing of data.
    EXPECT_EQ(dialog.FindWindow(wxID_RESET), dialog.GetClearWays());
    EXPECT_EQ(dialog.FindWindow(wxID_CLEAR), dialog.GetClearData());

    int result = 0;
    const auto boxes = dialog_test::RunModal(
        dialog,
        [&]
        {
            // The button inverts the checks instead of setting them all. With entry 0 off and the
            // others on, the first press leaves only entry 0 on; the second press turns it off and
            // the others on, and the loop then unchecks those, so nothing is selected when
            // wxID_OPEN is pressed.
            dialog.GetImporterList()->Check(0, false);
            dialog_test::Press(dynamic_cast<wxButton*>(dialog.FindWindow(wxID_SELECTALL)));
            EXPECT_EQ(dialog.Checked(), firstOnly);
            dialog_test::Press(dynamic_cast<wxButton*>(dialog.FindWindow(wxID_SELECTALL)));
            for (unsigned entry = 1; entry < titles.size(); ++entry)
                dialog.GetImporterList()->Check(entry, false);
            dialog_test::Press(dynamic_cast<wxButton*>(dialog.FindWindow(wxID_OPEN)));
            // An empty selection must keep the dialog open after its message, otherwise the
            // choices made below would reach a dialog that has already ended.
            EXPECT_TRUE(dialog.IsModal());
            dialog.GetImporterList()->Check(0, true);
            // Entry 5 is "200 - 2", counted from zero after the three general modes. SetSelection
            // sends no event in wxWidgets, so the dialog has to read the choice when wxID_OPEN is
            // pressed.
            dialog.GetFilter()->SetSelection(5);
            dialog_test::Press(dynamic_cast<wxButton*>(dialog.FindWindow(wxID_OPEN)));
        },
        result);
    EXPECT_EQ(result, wxID_OPEN);
    // The one box belongs to the press with nothing selected; the second press must close the
    // dialog without a message.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].message, wxString(L"Необходимо выбрать типы загружаемых данных."));
    EXPECT_EQ(dialog.Context().mode, VGorsImportMode::OneDirection);
    EXPECT_EQ(dialog.Context().chosenDirectionCode, L"200");
    EXPECT_EQ(dialog.Context().chosenWayCode, L"2");
}

TEST_F(GorsDialogTest, ARefusedQuestionAboutTheEditsLeavesThemPendingAndImportsNothing)
{
    // Read before the edit begins, as the value that must be back after the rollback at the end.
    const std::vector<std::string> stored = Rows("select default_km_length from srv_options");
    database->StartTransaction(*transaction);
    database->ExecuteImmediate(*transaction, "update srv_options set default_km_length = 1200");
    VImportFromBPDGORS dialog(frame, database, transaction, platform::ToWide(folder));
    int result = 0;
    dialog_test::RunModal(dialog, [&] { dialog_test::Press(dynamic_cast<wxButton*>(dialog.FindWindow(wxID_OPEN))); },
                          result);
    ASSERT_EQ(result, wxID_OPEN);
    // Created only after the dialog has closed, so it records just the boxes that RunImport itself
    // would show.
    VModalDialogRecorder boxes;
    int questions = 0;
    EXPECT_FALSE(dialog.RunImport(
        [&]
        {
            ++questions;
            return false;
        }));
    EXPECT_EQ(questions, 1);
    EXPECT_TRUE(boxes.GetDialogs().empty());
    // A nonzero handle means the transaction is still active: the refusal neither committed nor
    // rolled back the window's edit.
    EXPECT_NE(transaction->handle, 0u) << "the edits are still pending";
    EXPECT_EQ(Rows("select count(*) from srv_report"), std::vector<std::string>{"0"});
    EXPECT_EQ(Rows("select count(*) from adm_direction"), std::vector<std::string>{"0"});
    database->Rollback(*transaction);
    // Had RunImport committed the edit before asking, the rollback would have nothing to undo and
    // 1200 would remain here.
    EXPECT_EQ(Rows("select default_km_length from srv_options"), stored) << "never committed";
}

TEST_F(GorsDialogTest, ARunShowsItsProgressAndSummary)
{
    // Unsaved changes of the main window: the import asks before it commits them.
    database->StartTransaction(*transaction);
    database->ExecuteImmediate(*transaction, "update srv_options set default_km_length = 1000");
    int questions = 0;
    // The index statistics after the kilometres connect again with the application account: here the test server's.
    const VTestDbSettings& settings = VSuiteDatabase::Instance().Settings();
    SetApplicationDbAccount({settings.user, settings.password});
    VImportFromBPDGORS dialog(frame, database, transaction, platform::ToWide(folder));
    // Differs from the 1000 written in the pending edit, so the value stored at the end shows
    // which of the two won.
    dialog.GetKilometreLength()->SetStringSelection(L"0");
    // The directions and ways, and three importers whose files the package lacks.
    for (unsigned entry = 5; entry < dialog.GetImporterList()->GetCount(); ++entry)
        dialog.GetImporterList()->Check(entry, false);
    int result = 0;
    dialog_test::RunModal(dialog, [&] { dialog_test::Press(dynamic_cast<wxButton*>(dialog.FindWindow(wxID_OPEN))); },
                          result);
    ASSERT_EQ(result, wxID_OPEN);
    VModalDialogRecorder boxes;
    EXPECT_TRUE(dialog.RunImport(
        [&]
        {
            ++questions;
            // The main window discards its changes and goes on in a new transaction.
            database->Rollback(*transaction);
            database->StartTransaction(*transaction);
            return true;
        }));
    EXPECT_EQ(questions, 1);
    // The summary is the only box: the three missing files are reported inside it and not in boxes
    // of their own.
    ASSERT_EQ(boxes.GetDialogs().size(), 1u);
    EXPECT_EQ(boxes.GetDialogs()[0].title, wxString(L"Результаты импорта"));
    const wxString message = boxes.GetDialogs()[0].message;
    // The package holds no kilometres, units or structures: each of those importers names its missing file.
    EXPECT_TRUE(message.StartsWith(L"Импортировано:\n\n \u2022 направлений: 2 из 2\n \u2022 путей: 3 из 3\n \u2022 "
                                   L"Нестандартные километры: Файл KM.00.xml не существует.\n \u2022 Административная "
                                   L"структура: Файл PODR.00.xml не существует.\n \u2022 Искусственные сооружения: Файл "
                                   L"ISSOEXT.00.xml не существует.\n\nИмпорт выполнен за 00:00:"))
        << message;
    EXPECT_EQ(Rows("select d.code || ' - ' || w.code from adm_way w join adm_direction d on d.id = "
                   "w.adm_direction_id order by 1"),
              (std::vector<std::string>{"1000 - 1", "200 - 1", "200 - 2"}));
    // This is the length chosen in the dialog. The window's 1000 was rolled back in the callback
    // and must not return.
    EXPECT_EQ(Rows("select default_km_length from srv_options"), std::vector<std::string>{"0"});
    const auto audit = Rows("select import_num || '|' || entity || '|' || description from srv_report order by id");
    ASSERT_EQ(audit.size(), 7u);
    EXPECT_EQ(audit[0], "-1|import_gors|Полный импорт");
    // After the kilometres the driver's rows carry the entity "import".
    EXPECT_EQ(audit[6].rfind("-1|import|Импортировано:\\ • направлений: 2 из 2\\ • путей: 3 из 3\\ • ", 0), 0u)
        << audit[6];
    // The main window's transaction, which ran nothing since the question, goes on for the window to end.
    EXPECT_NE(transaction->handle, 0u);
}
