// The administration dialogs on the test display: their labels, and the checks of their OK handlers on files of a
// temporary folder.

#include "brenk/maintenance/VAprCurveResultsDialog.h"
#include "baselib/folders/tests/TemporaryScratch.h"
#include "brenk/maintenance/VCreateBaseFromBackupDialog.h"
#include "brenk/maintenance/VRepairDatabaseDialog.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "uilib/database/tests/VSuiteDatabase.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/filepicker.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <filesystem>
#include <fstream>

namespace
{
// The texts of the labels of a dialog, in the order of its controls.
std::vector<std::wstring> Labels(wxWindow* dialog)
{
    // Only direct children are looked at, so the inner text field and button of a file picker are
    // left out.
    std::vector<std::wstring> labels;
    for (wxWindow* child : dialog->GetChildren())
        if (dynamic_cast<wxStaticText*>(child) != nullptr || dynamic_cast<wxButton*>(child) != nullptr ||
            dynamic_cast<wxCheckBox*>(child) != nullptr)
            labels.push_back(child->GetLabel().ToStdWstring());
    return labels;
}

// The label texts of the grid rows of a sizer, top to bottom.
std::vector<std::wstring> GridLabels(wxSizer* grid)
{
    // The sizer's order is used here and not the order of creation: the inserted backup row is
    // created after the base dialog's rows but has to appear third. Items that hold something
    // other than a label fail the cast and are skipped.
    std::vector<std::wstring> labels;
    for (wxSizerItem* item : grid->GetChildren())
        if (auto* text = dynamic_cast<wxStaticText*>(item->GetWindow()))
            labels.push_back(text->GetLabel().ToStdWstring());
    return labels;
}
} // namespace

TEST(AdministrationDialogs, ShowTheirLabelsAndTitles)
{
    VRestoreDatabaseDialog restore(nullptr, "/var/tmp");
    EXPECT_EQ(restore.GetTitle(), wxString(L"Восстановление БД"));
    EXPECT_EQ(Labels(&restore),
              (std::vector<std::wstring>{L"Файл резервной копии", L"Файл базы данных", L"ОК", L"Отмена"}));
    // The backup is read, so its picker insists on an existing file; the database is to be
    // created, and OnOk refuses an existing file, so the picker offers no overwriting.
    EXPECT_TRUE(restore.backupChooser->HasFlag(wxFLP_FILE_MUST_EXIST));
    EXPECT_FALSE(restore.databaseChooser->HasFlag(wxFLP_OVERWRITE_PROMPT));

    VRepairDatabaseDialog repair(nullptr, "/data/road.fdb");
    EXPECT_EQ(repair.GetTitle(), wxString(L"Исправление БД"));
    EXPECT_EQ(Labels(&repair), (std::vector<std::wstring>{L"Файл поврежденной БД", L"Временный файл",
                                                          L"Файл восстановленной БД", L"ОК", L"Отмена"}));
    EXPECT_EQ(repair.damagedChooser->GetPath(), wxString("/data/road.fdb"));

    VCreateBaseFromBackupDialog fromBackup(nullptr, VRegisteredDatabase());
    // The test reaches the base dialog's grid through the picker inserted into it; the labels then
    // prove the position of the new row among the base's own.
    wxSizer* grid = fromBackup.backupChooser->GetContainingSizer();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(GridLabels(grid), (std::vector<std::wstring>{L"Название базы", L"Сервер", L"Резервная копия",
                                                           L"База данных", L"Файлы поездок"}));

    // An empty result is enough, since only the title, the check boxes and the buttons are
    // examined.
    VIBDataHandlerParameter rows;
    VAprCurveResultsDialog curves(nullptr, L"Кривые", rows, L"ID=Номер");
    EXPECT_EQ(curves.GetTitle(), wxString(L"Кривые"));
    EXPECT_EQ(curves.deleteExisting->GetLabel(), wxString(L"Удалить существующие кривые перед переносом данных"));
    EXPECT_EQ(curves.fillGaugeNorm->GetLabel(), wxString(L"Заполнять норму ШК = 1520мм"));
    // Both boxes start unticked; the second is then ticked through its public member to show that
    // the getter follows the control.
    EXPECT_FALSE(curves.GetDeleteExisting());
    curves.fillGaugeNorm->SetValue(true);
    EXPECT_TRUE(curves.GetFillGaugeNorm());
    // The buttons are kept, in the refilled bottom row after the check boxes.
    wxWindow* ok = curves.FindWindow(wxID_OK);
    // Finding the button shows that it survived the clearing of the bottom row; the checks below
    // show that it stands right of the check boxes and shares a sizer with Cancel.
    ASSERT_NE(ok, nullptr);
    EXPECT_GT(ok->GetPosition().x, curves.deleteExisting->GetPosition().x);
    EXPECT_EQ(ok->GetContainingSizer(), curves.FindWindow(wxID_CANCEL)->GetContainingSizer());
    PumpEvents();
}

TEST(RepairDialog, ChecksTheThreeFilesInOrder)
{
    const std::filesystem::path folder = TemporaryScratchOf("brenk-repair");
    std::filesystem::create_directories(folder);
    // The dialog only asks whether the files exist, so one character of content will do.
    for (const char* name : {"damaged.fdb", "temporary.fbk", "repaired.fdb"})
        std::ofstream(folder / name) << "x";
    const std::string damaged = (folder / "damaged.fdb").string();
    const std::string temporary = (folder / "temporary.fbk").string();
    const std::string repaired = (folder / "repaired.fdb").string();
    // These two names are never created and so stand for files that do not exist yet.
    const std::string free1 = (folder / "free1.fdb").string();
    const std::string free2 = (folder / "free2.fdb").string();
    struct Case
    {
        std::string damaged;
        std::string temporary;
        std::string repaired;
        // The refusal expected, or empty when the three files are to be accepted.
        std::string message;
    };
    // The order of the checks shows in rows that break more than one rule: in the first the
    // damaged file is missing and the repaired one exists, but only the missing file is reported;
    // in the second both output files exist and the temporary one is named. The fourth gives one
    // free name twice, and the last passes.
    const std::vector<Case> cases = {
        {free1, free2, repaired, "Файл поврежденной БД не существует:\n" + free1},
        {damaged, temporary, repaired, "Временный файл уже существует:\n" + temporary},
        {damaged, free1, repaired, "Файл восстановленной БД уже существует:\n" + repaired},
        {damaged, free1, free1, "Все три файла должны быть разными!"},
        {damaged, free1, free2, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        VRepairDatabaseDialog dialog(nullptr);
        // The answers go in the order the dialogs appear: the repair dialog itself is driven, the
        // question gets Yes, and a refusal box gets OK. An accepted case leaves the third answer
        // unused.
        VModalDialogRecorder dialogs(
            AnswerInTurn({Drive(
                              [&](wxDialog* shown)
                              {
                                  dialog.damagedChooser->SetPath(wxString::FromUTF8(c.damaged));
                                  dialog.temporaryChooser->SetPath(wxString::FromUTF8(c.temporary));
                                  dialog.repairedChooser->SetPath(wxString::FromUTF8(c.repaired));
                                  Click(shown, wxID_OK);
                                  // After a refusal the dialog is still modal and has to be
                                  // cancelled, or ShowModal would not return; after an accepted OK
                                  // it has ended already.
                                  if (shown->IsModal())
                                      Click(shown, wxID_CANCEL);
                              }),
                          Reply(wxID_YES), Reply(wxID_OK)}));
        const int result = dialog.ShowModal();
        // Entry 0 is the repair dialog and entry 1 the question, so two records must exist before
        // the second is read.
        ASSERT_GE(dialogs.GetDialogs().size(), 2u);
        EXPECT_EQ(dialogs.GetDialogs()[1].title, wxString(L"Начать исправление БД?"));
        if (c.message.empty())
        {
            EXPECT_EQ(result, wxID_OK);
            EXPECT_EQ(dialogs.GetDialogs().size(), 2u);
            EXPECT_EQ(dialog.repairedPath, wxString::FromUTF8(free2));
        }
        else
        {
            // The cancel comes from the driver's second click, and the third record is the refusal
            // box.
            EXPECT_EQ(result, wxID_CANCEL);
            ASSERT_EQ(dialogs.GetDialogs().size(), 3u);
            EXPECT_EQ(dialogs.GetDialogs()[2].message.utf8_string(), c.message);
        }
    }
    // The pickers are empty here, yet no refusal appears, because the question comes before the
    // file checks. The driver does not click Cancel, so the No alone has to end the dialog.
    VRepairDatabaseDialog declined(nullptr);
    VModalDialogRecorder dialogs(AnswerInTurn({Drive([](wxDialog* shown) { Click(shown, wxID_OK); }), Reply(wxID_NO)}));
    EXPECT_EQ(declined.ShowModal(), wxID_CANCEL);
    std::filesystem::remove_all(folder);
}

TEST(RestoreDialog, RefusesAnExistingDatabaseFileAndReadsTheBackupFormat)
{
    const std::filesystem::path folder = TemporaryScratchOf("brenk-restore");
    std::filesystem::create_directories(folder);
    // Plain text has no backup header, which gives format 0 below.
    std::ofstream(folder / "not-a-backup.fbk") << "plain text";
    std::ofstream(folder / "exists.fdb") << "x";
    VRestoreDatabaseDialog dialog(nullptr);
    dialog.backupChooser->SetPath(wxString::FromUTF8((folder / "not-a-backup.fbk").string()));
    dialog.databaseChooser->SetPath(wxString::FromUTF8((folder / "exists.fdb").string()));
    {
        // The handler is called without showing the dialog, which works because the refusal
        // returns before EndModal. The block ends this recorder before the next one is set up.
        VModalDialogRecorder boxes(wxID_OK);
        wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
        dialog.OnOk(ok);
        ASSERT_EQ(boxes.GetDialogs().size(), 1u);
        EXPECT_EQ(boxes.GetDialogs()[0].title, wxString(L"Ошибка"));
        EXPECT_EQ(boxes.GetDialogs()[0].message.utf8_string(),
                  "Файл базы данных " + (folder / "exists.fdb").string() + " уже существует.");
        EXPECT_EQ(dialog.backupFormat, 0);
    }
    // The same dialog is now shown with a free database name. The backup is still the plain text
    // file, so the result depends on the database file alone.
    VModalDialogRecorder dialogs(AnswerInTurn({Drive(
        [&](wxDialog* shown)
        {
            dialog.databaseChooser->SetPath(wxString::FromUTF8((folder / "new.fdb").string()));
            Click(shown, wxID_OK);
        })}));
    EXPECT_EQ(dialog.ShowModal(), wxID_OK);
    // The path is read anew at each OK, so the refused name has been replaced.
    EXPECT_EQ(dialog.databasePath, wxString::FromUTF8((folder / "new.fdb").string()));
    std::filesystem::remove_all(folder);
}
