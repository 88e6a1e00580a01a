// The overstep correction dialog on a test-kit ride whose file holds stored oversteps: the rows and the degree
// filter, corrections made through the list's menu and its dialogs, saved by OK into the ride file, read back
// and undone; a failed save keeps the dialog open.

#include <gtest/gtest.h>

#include <wx/checkbox.h>
#include <wx/radiobox.h>

#include "admin/dialogs/OverstepCorrectionChoices.h"
#include "admin/dialogs/OvrInfoDialog.h"
#include "admin/dialogs/SingleOpDialog.h"
#include "admin/dialogs/VOverstepCorrectionControl.h"
#include "admin/dialogs/VOverstepCorrectionDialog.h"
#include "baselib/folders/tests/TempFolder.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/settings/DeveloperSettings.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/overstep/tests/OverstepTestSupport.h"
#include "uilib/common/tests/DialogDriving.h"

using namespace dialog_test;

namespace
{
using Control = VOverstepCorrectionControl;

// coord becomes the centre of the overstep: 300 gives the bounds 297 and 303, and the developer
// column later shows 300 again. The 30 is the value that the editing test reads back as the
// measured one.
boost::shared_ptr<VTestOverstep> Detected(double coord, std::int32_t km, float m, std::uint32_t type,
                                          std::size_t degree)
{
    auto overstep = MakeTestOverstep(coord - 3, coord + 3, 30, 6);
    overstep->kind = type;
    overstep->degree = degree;
    // Set apart from the absolute coordinate. The first column of the list is built from this
    // pair, so km 100 and m 300 read "100 км 300 м".
    overstep->wayCoord = VWayCoord(km, m);
    return overstep;
}

// Gives a test a ride file of its own in a temporary folder and a data set opened on it. The
// dialog changes that data set in memory, while Stored() opens the file afresh, so a check through
// Stored() proves what reached the disk.
class OverstepCorrectionDialog : public testing::Test
{
protected:
    // The file must be complete before the tested data set opens it, so the oversteps are stored
    // through a separate writer first.
    void SetUp() override
    {
        // The tests create real windows, so wx has to be running before the first of them.
        EnsureWxStarted();
        path = folder.Path() / testkit::RideFileName;
        ride.Write(path);
        {
            // The writer lives in this block and is gone before Open reads the same path for the
            // tested data set.
            VDataSet writer;
            ASSERT_TRUE(writer.Open(platform::ToWide(path), VFileOpenMode::Read));
            // A restricting overstep of a type the list does not correct, degree 2, 3, none and 1.
            auto restricting = Detected(4200, 104, 200, 500, 1);
            // The restriction of 60/60 lies below the set speeds of 120/80. It keeps this overstep
            // in the list although its degree is 1, and column 7 shows it.
            restricting->speeds = VSpeeds(120, 80);
            restricting->restrictionSpeeds = VSpeeds(60, 60);
            writer.GetOverstepCorrectionList().AddDetected(
                {Detected(300, 100, 300, 5, 2), Detected(1500, 101, 500, 13, 3), Detected(2400, 102, 400, 1, 0),
                 Detected(3300, 103, 300, 1, 1), restricting});
            // The records were added through a reference to the list, so the data set is told
            // which parameter has to be written.
            writer.MarkChanged(PRM_OVRS3);
            ASSERT_TRUE(writer.Save(L"")) << writer.GetLastError();
        }
        Open(dataSet);
    }

    // As the opening command loads a ride for the dialog.
    void Open(VDataSet& target) const
    {
        // A failed ASSERT returns from this helper alone. The caller goes on, with the test
        // already marked as failed.
        ASSERT_TRUE(target.Open(platform::ToWide(path), VFileOpenMode::Read));
        for (std::int32_t code : {PRM_OVRS3, PRM_APRINFO, PRM_ABS_COORD, PRM_DPP})
            ASSERT_TRUE(target.Load(code)) << target.GetLastError();
        // A ride the history of which is still empty has no block of it.
        target.Load(PRM_HISTORY);
    }

    // Asks the control for its texts through the callback that a virtual list draws from, so the
    // rows can be compared without showing the window. The row count is the filtered one.
    std::vector<wxString> Column(const Control& list, long column) const
    {
        std::vector<wxString> texts;
        for (long row = 0; row < list.GetItemCount(); ++row)
            texts.push_back(list.OnGetItemText(row, column));
        return texts;
    }

    // Leaves exactly the given rows selected. The numbers are rows of the list as filtered now,
    // and a correction that adds a record moves the rows below it by one.
    static void Select(Control& list, std::initializer_list<long> rows)
    {
        // The old selection is dropped first, or it would add to the new one; the mask limits the
        // change to the selected state.
        for (long row = 0; row < list.GetItemCount(); ++row)
            list.SetItemState(row, 0, wxLIST_STATE_SELECTED);
        for (long row : rows)
            list.SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    }

    // Runs the menu command with the dialogs it opens answered by answer; the boxes shown.
    static std::vector<VShownDialog> Command(Control& list, int id, const VModalDialogRecorder::Answer& answer)
    {
        // The recorder has to exist before the event is sent, because the handler opens its
        // dialogs and waits for their answers inside ProcessEvent.
        VModalDialogRecorder boxes(answer);
        wxCommandEvent event(wxEVT_MENU, id);
        // Sent straight to the menu, so the handler runs without a popup and whether or not the
        // item is enabled. This is how the commands can be tried with nothing selected.
        list.GetMenu().ProcessEvent(event);
        return boxes.GetDialogs();
    }

    // The reason dialog answered with these selections.
    static VModalDialogRecorder::Answer Reasons(int reason, int point)
    {
        // The selections are captured by value, since the answer is called after this function has
        // returned.
        return [=](wxDialog* shown)
        {
            // A dialog of another type, such as a message box, is simply answered with OK.
            auto* dialog = dynamic_cast<Control::SingleOpDialog*>(shown);
            if (dialog == nullptr)
                return int(wxID_OK);
            // Selections count from 0 and the stored codes from 1: Reasons(0, 2) is saved as
            // reason 1 and point 3, Reasons(3, 0) as reason 4 and point 1.
            dialog->GetReasonBox()->SetSelection(reason);
            dialog->GetPointBox()->SetSelection(point);
            return int(wxID_OK);
        };
    }

    // OK of the dialog; the boxes it showed.
    static std::vector<VShownDialog> PressOk(VOverstepCorrectionDialog& dialog, int& result)
    {
        // The button is pressed while the modal loop runs, as the dialog ends through EndModal.
        // The boxes are the return value, so the exit code comes back through result.
        return RunModal(
            dialog, [&] { Press(static_cast<wxButton*>(dialog.FindWindow(wxID_OK))); }, result);
    }

    // Reads the ride file into a new data set that shares nothing with the one the dialog worked
    // on. The caller owns it and keeps it alive while a dialog uses it.
    std::unique_ptr<VDataSet> Stored() const
    {
        auto stored = std::make_unique<VDataSet>();
        Open(*stored);
        return stored;
    }

    // Declared first and so destroyed last: the data set below is gone before the folder with its
    // file is removed.
    TempFolder folder;
    testkit::VSyntheticRide ride;
    std::filesystem::path path;
    VDataSet dataSet;
};

// Five oversteps are stored and four listed. The plain one of degree 1 at km 103 is left out,
// while the restricting one at km 104, also of degree 1, stays whatever the boxes say.
TEST_F(OverstepCorrectionDialog, TheFilterKeepsDegreeFourAndRestrictingOversteps)
{
    VOverstepCorrectionDialog dialog(nullptr, dataSet);
    Control& list = *dialog.GetList();
    EXPECT_EQ(dialog.GetTitle(), wxString::FromUTF8("Корректировка отступлений"));
    EXPECT_EQ(list.GetColumnCount(), 13);
    EXPECT_EQ(Column(list, 0),
              (std::vector<wxString>{wxString::FromUTF8("100 км 300 м"), wxString::FromUTF8("101 км 500 м"),
                                     wxString::FromUTF8("102 км 400 м"), wxString::FromUTF8("104 км 200 м")}))
        << "degree 1 is not listed";
    // The degree is blank both for the record of degree 0 and for the restricting one of degree 1,
    // so the blank rows are told apart by their coordinates.
    EXPECT_EQ(Column(list, 2), (std::vector<wxString>{"2", "3", "", ""}));
    EXPECT_EQ(list.OnGetItemText(3, 7), VSpeeds(60, 60).ToText());

    struct Case
    {
        std::array<bool, 3> checked;
        std::vector<wxString> degrees;
    };
    // Box 0 governs the record of degree 0, box 1 degree 2 and box 2 degree 3. With box 0 alone,
    // km 102 and km 104 remain, two blanks; with no box, km 104 alone, one blank.
    for (const Case& c : std::vector<Case>{{{false, true, true}, {"2", "3", ""}},
                                           {{false, false, true}, {"3", ""}},
                                           {{false, false, false}, {""}},
                                           {{true, false, false}, {"", ""}}})
    {
        SCOPED_TRACE(testing::PrintToString(c.checked));
        // SetValue sends no event, so the click is imitated by an event of its own for the box.
        // The list is compared after the third box, when the whole combination is in place.
        for (std::size_t i = 0; i < 3; ++i)
        {
            dialog.GetDegreeBox(i)->SetValue(c.checked[i]);
            wxCommandEvent event(wxEVT_CHECKBOX, dialog.GetDegreeBox(i)->GetId());
            event.SetEventObject(dialog.GetDegreeBox(i));
            dialog.GetDegreeBox(i)->HandleWindowEvent(event);
        }
        EXPECT_EQ(Column(list, 2), c.degrees);
    }
    // The last case leaves two blank degrees; the coordinate proves that the second of them is the
    // restricting overstep.
    EXPECT_EQ(list.OnGetItemText(list.GetItemCount() - 1, 0), wxString::FromUTF8("104 км 200 м"));
}

// Developers see the hash, the number in row and the absolute coordinate of each record.
TEST_F(OverstepCorrectionDialog, DeveloperModeAddsTheIdentityColumns)
{
    // The mode is shared by the whole process. It is put back right after the dialog is built,
    // before the first ASSERT could leave the test, and the columns must already have been chosen
    // by then.
    const bool before = DEVELOPER_MODE::Instance().GetValue();
    DEVELOPER_MODE::Mutable().SetValue(true);
    VOverstepCorrectionDialog dialog(nullptr, dataSet);
    DEVELOPER_MODE::Mutable().SetValue(before);
    const Control& list = *dialog.GetList();
    // The 13 usual columns and three more, at the indexes 13 to 15.
    ASSERT_EQ(list.GetColumnCount(), 16);
    const VOverstepAnalysis& first = *list.GetRecord(0);
    EXPECT_EQ(list.OnGetItemText(0, 13), wxString::Format("%llu", static_cast<unsigned long long>(first.GetHash())));
    // 0 is the number of a record without corrections; a measured record that a correction
    // replaces gets -1.
    EXPECT_EQ(list.OnGetItemText(0, 14), "0");
    EXPECT_EQ(list.OnGetItemText(0, 15), "300");
}

TEST_F(OverstepCorrectionDialog, TheReasonDialogStartsAtTheShiftLeadersDecisionAndLogsTheOverstep)
{
    const VOverstepAnalysisPtr record = dataSet.GetOverstepCorrectionList().GetEntries()[0];
    // Must stand before the dialog, whose constructor writes the line that is checked below.
    VLogCapture log;
    // 4 is the correction kind that the switch command stores, and the title follows from it.
    Control::SingleOpDialog dialog(nullptr, record, 4);
    EXPECT_EQ(dialog.GetTitle(), wxString::FromUTF8("Корректировка отступлений :: Присвоение признака \"стрелка\""));
    EXPECT_TRUE(log.Has(LogLevelInfo, record->GetDescription() + L" [/нет корректировки]"));
    EXPECT_EQ(dialog.GetReasonBox()->GetString(3), wxString::FromUTF8("Решение руководителя смены [РПС]"));
    EXPECT_EQ(dialog.GetPointBox()->GetString(0), wxString::FromUTF8("аппаратный сбой"));
    // Nothing was selected here, so these are the starting choices: index 3 gives code 4 and index
    // 0 gives code 1.
    EXPECT_EQ(CorrectionCodeOfSelection(dialog.GetReason()), 4);
    EXPECT_EQ(CorrectionCodeOfSelection(dialog.GetPoint()), 1);
}

TEST_F(OverstepCorrectionDialog, ADeletionIsSavedReadBackAndUndone)
{
    // The hash is taken before the correction and finds the versions of this overstep later, in
    // another data set read from the file.
    const std::uint64_t hash = dataSet.GetOverstepCorrectionList().GetEntries()[1]->GetHash();
    {
        VOverstepCorrectionDialog dialog(nullptr, dataSet);
        Control& list = *dialog.GetList();
        Select(list, {1});
        list.UpdateMenu();
        EXPECT_TRUE(list.GetMenu().IsEnabled(Control::ID_EDIT));
        const auto boxes = Command(list, Control::ID_DELETE, Reasons(0, 2));
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].title, wxString::FromUTF8("Корректировка отступлений :: Удаление"));
        // A deletion removes no row: the four rows become five, because the corrected version is
        // added below the measured record.
        ASSERT_EQ(list.GetItemCount(), 5);
        // The measured record and its excluded copy share one highlight.
        EXPECT_EQ(list.GetRowState(0), 0);
        EXPECT_EQ(list.GetRowState(1), 1);
        EXPECT_EQ(list.GetRowState(2), 1);
        EXPECT_EQ(list.OnGetItemText(2, 9), wxString::FromUTF8("Произведена коррекция"));
        EXPECT_EQ(list.OnGetItemText(2, 10), wxString::FromUTF8("Удаление"));
        EXPECT_EQ(list.OnGetItemText(2, 11), wxString::FromUTF8("Сбой датчика стрелок [СДС]"));
        EXPECT_EQ(list.OnGetItemText(2, 12), wxString::FromUTF8("внешнее воздействие"));
        ASSERT_EQ(list.GetMessages().size(), 1u);
        EXPECT_TRUE(dialog.IsModified());
        int result = 0;
        // An empty list of boxes means that the save passed without an error message.
        EXPECT_TRUE(PressOk(dialog, result).empty());
        EXPECT_EQ(result, wxID_OK);
    }
    // The command's data set ends with the command; the file is not opened for writing twice.
    dataSet.CloseFile();
    {
        // stored is declared before the dialog that works on it and so outlives it. Both are gone
        // at the end of the block, before the file is read for the last time.
        const auto stored = Stored();
        const auto versions = stored->GetOverstepCorrectionList().FindByHash(hash);
        ASSERT_EQ(versions.size(), 2u);
        // The measured record comes first and is marked as replaced by -1. The version after it
        // carries kind 1 for a deletion and the codes 1 and 3 of the selections 0 and 2.
        EXPECT_EQ(versions[0]->GetNumberInRow(), -1);
        EXPECT_EQ(versions[1]->GetCorrectionKind(), 1);
        EXPECT_EQ(versions[1]->GetCorrectionReason(), 1);
        EXPECT_EQ(versions[1]->GetCorrectionPoint(), 3);
        const VHistory& history = stored->GetHistory();
        // Checked before GetCount() - 1 is used as an index, which on an empty history would wrap
        // round to a huge number.
        ASSERT_GE(history.GetCount(), 1u);
        EXPECT_EQ(history.GetItem(history.GetCount() - 1).text,
                  L"Коррекция отступления: Произведена коррекция: " + versions[1]->GetCorrectionText());

        // Undone in a dialog of its own: the clearing asks first.
        VOverstepCorrectionDialog dialog(nullptr, *stored);
        Control& list = *dialog.GetList();
        // Row 2 is the corrected version below its measured record in row 1. Clearing it takes the
        // list from five rows back to four and the highlight off row 1.
        Select(list, {2});
        const auto boxes = Command(list, Control::ID_CLEAR, [](wxDialog*) { return int(wxID_YES); });
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].message, wxString::FromUTF8("Удалить корректировку выделенных отступлений?"));
        EXPECT_EQ(list.GetItemCount(), 4);
        EXPECT_EQ(list.GetRowState(1), 0);
        int result = 0;
        // The boxes are kept so that a failure of the check below prints the message the dialog
        // showed.
        const auto shown = PressOk(dialog, result);
        EXPECT_EQ(result, wxID_OK) << (shown.empty() ? wxString() : shown[0].message);
    }
    const auto undone = Stored();
    const VOverstepCorrectionList& list = undone->GetOverstepCorrectionList();
    // The five records of SetUp, with the one of degree 1 that the list does not show. The -1 of
    // the measured record must be back at 0 as well.
    ASSERT_EQ(list.GetCount(), 5u);
    for (const auto& entry : list.GetEntries())
    {
        EXPECT_FALSE(entry->IsCorrected());
        EXPECT_FALSE(entry->IsExcluded());
        EXPECT_EQ(entry->GetNumberInRow(), 0);
    }
    const VHistory& history = undone->GetHistory();
    EXPECT_TRUE(
        history.GetItem(history.GetCount() - 1).text.starts_with(L"Коррекция отступления: Удалена коррекция: "));
}

// A correction that changes a record in place (here the second one of an overstep) still reaches the file.
TEST_F(OverstepCorrectionDialog, ASecondCorrectionInPlaceIsSaved)
{
    const VOverstepAnalysisPtr measured = dataSet.GetOverstepCorrectionList().GetEntries()[0];
    std::wstring message;
    // The first correction, of kind 1, is made before the dialog exists. Row 0 is then the
    // measured record and row 1 its corrected version, and an empty text means success.
    ASSERT_EQ(dataSet.GetOverstepCorrectionList().ApplyCorrection(*measured, 1, 4, 1, message), L"");
    VOverstepCorrectionDialog dialog(nullptr, dataSet);
    Control& list = *dialog.GetList();
    Select(list, {1});
    Command(list, Control::ID_SET_SWITCH, Reasons(3, 0));
    EXPECT_EQ(list.GetItemCount(), 5) << "no record added";
    // The number of records is the same as before, so the dialog has to notice the change by
    // something other than the count.
    EXPECT_TRUE(dialog.IsModified());
    int result = 0;
    PressOk(dialog, result);
    ASSERT_EQ(result, wxID_OK);
    const auto stored = Stored();
    // The last version is the current one: its kind has gone from 1 to 4 in the file.
    EXPECT_EQ(stored->GetOverstepCorrectionList().FindVersions(*measured).back()->GetCorrectionKind(), 4);
}

TEST_F(OverstepCorrectionDialog, AFailedSaveKeepsTheDialogOpenAndCancelWarns)
{
    VOverstepCorrectionDialog dialog(nullptr, dataSet);
    Control& list = *dialog.GetList();
    Select(list, {0});
    // Gives the dialog an unsaved change, without which neither the save nor the warning on
    // cancelling would be put to the test.
    Command(list, Control::ID_DELETE, Reasons(3, 0));
    // The list refuses to be written, as one that was never read.
    dataSet.GetOverstepCorrectionList().Unload();
    int result = 0;
    bool openAfterOk = false;
    const auto boxes = RunModal(
        dialog,
        [&]
        {
            Press(static_cast<wxButton*>(dialog.FindWindow(wxID_OK)));
            // Read between the two presses: the failed OK must leave the modal loop running, and
            // the Cancel after it ends the loop.
            openAfterOk = dialog.IsModal();
            Press(static_cast<wxButton*>(dialog.FindWindow(wxID_CANCEL)));
        },
        result);
    EXPECT_TRUE(openAfterOk);
    EXPECT_EQ(result, wxID_CANCEL);
    // The order counts: the error of the save comes first, the warning about unsaved changes
    // second.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_TRUE(boxes[0].message.StartsWith(wxString::FromUTF8("Не удалось сохранить изменения в файл")));
    EXPECT_EQ(boxes[1].message, wxString::FromUTF8("Измерения не сохранены"));
    // A written deletion would have made six records of the five.
    EXPECT_EQ(Stored()->GetOverstepCorrectionList().GetCount(), 5u) << "nothing was written";
}

TEST_F(OverstepCorrectionDialog, SelectionsDecideTheCommands)
{
    VOverstepCorrectionDialog dialog(nullptr, dataSet);
    Control& list = *dialog.GetList();
    // No row is selected yet, so the command must stop at the error box without asking for a
    // reason.
    const auto none = Command(list, Control::ID_DELETE, [](wxDialog*) { return int(wxID_OK); });
    ASSERT_EQ(none.size(), 1u);
    EXPECT_EQ(none[0].title, wxString::FromUTF8("Ошибка"));
    EXPECT_EQ(none[0].message, wxString::FromUTF8("Отступление не выбрано"));

    Select(list, {0, 1});
    list.UpdateMenu();
    EXPECT_TRUE(list.GetMenu().IsEnabled(Control::ID_DELETE));
    EXPECT_TRUE(list.GetMenu().IsEnabled(Control::ID_INSERT));
    EXPECT_TRUE(list.GetMenu().IsEnabled(Control::ID_CLEAR));
    // These three commands are disabled while two rows are selected.
    for (int id : {Control::ID_EDIT, Control::ID_SET_SWITCH, Control::ID_CLEAR_SWITCH})
        EXPECT_FALSE(list.GetMenu().IsEnabled(id)) << id;

    // A cancelled reason changes nothing.
    Command(list, Control::ID_DELETE, [](wxDialog*) { return int(wxID_CANCEL); });
    EXPECT_EQ(list.GetItemCount(), 4);
    EXPECT_FALSE(dialog.IsModified());

    // Deleting corrects the first selected overstep only; clearing clears both.
    Command(list, Control::ID_DELETE, Reasons(3, 0));
    EXPECT_EQ(list.GetItemCount(), 5);
    // The entries are now the measured first overstep, its deleted version with kind 1, and the
    // second overstep, still with kind 0 though it was selected too.
    EXPECT_EQ(dataSet.GetOverstepCorrectionList().GetEntries()[1]->GetCorrectionKind(), 1);
    EXPECT_EQ(dataSet.GetOverstepCorrectionList().GetEntries()[2]->GetCorrectionKind(), 0);
    Select(list, {1, 2});
    Command(list, Control::ID_DELETE, Reasons(3, 0));
    // The selection mixes measured, corrected and untouched records. Clearing must cope with them
    // together and leave the four rows of the start.
    Select(list, {0, 1, 2, 3, 4});
    Command(list, Control::ID_CLEAR, [](wxDialog*) { return int(wxID_YES); });
    EXPECT_EQ(list.GetItemCount(), 4);
    for (const auto& entry : dataSet.GetOverstepCorrectionList().GetEntries())
        EXPECT_FALSE(entry->IsCorrected());
}

TEST_F(OverstepCorrectionDialog, AnEditedOverstepGetsAVersionOfItsOwn)
{
    // Holding the pointer lets the test check later that the list still keeps this very object and
    // has not altered it.
    const VOverstepAnalysisPtr measured = dataSet.GetOverstepCorrectionList().GetEntries()[1];
    VOverstepCorrectionDialog dialog(nullptr, dataSet);
    Control& list = *dialog.GetList();
    Select(list, {1});
    // Makes an answer for the recorder that types the value into the editor. The inner function
    // copies the value, as the parameter is gone when the editor opens.
    const auto edit = [](double value)
    {
        return [value](wxDialog* shown)
        {
            auto* editor = dynamic_cast<Control::OvrInfoDialog*>(shown);
            if (editor == nullptr)
                return int(wxID_OK);
            Type(static_cast<wxTextCtrl*>(editor->FindWindow(Control::OvrInfoDialog::ID_VALUE)), std::to_string(value));
            return int(wxID_OK);
        };
    };
    // Cancelling the editor drops its copy.
    Command(list, Control::ID_EDIT, [](wxDialog*) { return int(wxID_CANCEL); });
    EXPECT_EQ(list.GetItemCount(), 4);
    Command(list, Control::ID_EDIT, edit(41.5));
    ASSERT_EQ(list.GetItemCount(), 5);
    const auto versions = dataSet.GetOverstepCorrectionList().FindVersions(*measured);
    ASSERT_EQ(versions.size(), 2u);
    EXPECT_EQ(versions[0], measured);
    EXPECT_EQ(measured->GetValue(), 30) << "the measured record stays as measured";
    EXPECT_EQ(versions[1]->GetValue(), 41.5);
    EXPECT_EQ(versions[1]->GetCorrectionKind(), 3);
    EXPECT_TRUE(versions[1]->IsEdited());
    EXPECT_EQ(versions[1]->GetHash(), measured->GetHash());
    // A second edit changes the current version.
    Select(list, {2});
    Command(list, Control::ID_EDIT, edit(45));
    // The list of the data set counts six, the five stored records and one edited version, while
    // the control shows five because degree 1 is hidden. The second edit added nothing.
    EXPECT_EQ(dataSet.GetOverstepCorrectionList().GetCount(), 6u);
    // versions was fetched before the second edit, so reading 45 through it shows that the same
    // object was changed.
    EXPECT_EQ(versions[1]->GetValue(), 45);
    int result = 0;
    PressOk(dialog, result);
    ASSERT_EQ(result, wxID_OK);
    const auto stored = Stored();
    EXPECT_EQ(stored->GetOverstepCorrectionList().FindVersions(*measured).back()->GetValue(), 45);
}

TEST_F(OverstepCorrectionDialog, AnInsertionCancelledInTheEditorChangesNothing)
{
    VOverstepCorrectionDialog dialog(nullptr, dataSet);
    Control& list = *dialog.GetList();
    // Nothing is selected: an insertion opens its editor without needing an existing overstep.
    Command(list, Control::ID_INSERT, [](wxDialog*) { return int(wxID_CANCEL); });
    EXPECT_EQ(list.GetItemCount(), 4);
    EXPECT_TRUE(list.GetMessages().empty());
    EXPECT_FALSE(dialog.IsModified());
    int result = 0;
    const auto boxes = RunModal(
        dialog, [&] { Press(static_cast<wxButton*>(dialog.FindWindow(wxID_CANCEL))); }, result);
    EXPECT_EQ(result, wxID_CANCEL);
    // The counterpart of the failed save, where cancelling with a pending change brings up the
    // warning.
    EXPECT_TRUE(boxes.empty()) << "nothing changed: no warning";
}
} // namespace
