// The gap and overstep corrections of one test-kit ride, their dialogs driven as the user would and the saved
// corrections read back from the ride file.

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/radiobox.h>

#include "admin/commands/RideCorrections.h"
#include "admin/dialogs/SingleOpDialog.h"
#include "admin/dialogs/VOverstepCorrectionControl.h"
#include "admin/dialogs/VOverstepCorrectionDialog.h"
#include "admin/dialogs/VZazorDialog.h"
#include "baselib/folders/tests/FileBytes.h"
#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/VException.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/RideFileBlocks.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/overstep/tests/OverstepTestSupport.h"
#include "calclib/params/VHistory.h"
#include "calclib/signal/VZazor.h"
#include "uilib/common/tests/DialogDriving.h"

using namespace dialog_test;

namespace
{
// gtest builds a new fixture object for each test, so every case works on its own folder and its
// own freshly written ride file. A case may damage the file or remove blocks from it without
// affecting the others.
class RideCorrections : public testing::Test
{
protected:
    void SetUp() override
    {
        EnsureWxStarted();
        path = folder.Path() / testkit::RideFileName;
        ride.Write(path);
    }

    VFileName File() const { return VFileName(platform::ToWide(path)); }

    // Reads the file through a new data set, so the checks see what the command wrote to disk and
    // not what it held in memory. A failed open or load is recorded as a test failure, but the
    // data set is still returned and the calling test goes on.
    std::unique_ptr<VDataSet> Stored(std::initializer_list<std::int32_t> codes) const
    {
        auto stored = std::make_unique<VDataSet>();
        EXPECT_TRUE(stored->Open(platform::ToWide(path), VFileOpenMode::Read));
        for (std::int32_t code : codes)
            EXPECT_TRUE(stored->Load(code)) << code;
        return stored;
    }

    TempFolder folder;
    testkit::VSyntheticRide ride;
    std::filesystem::path path;
};

// The answers of the gap correction: the selector chooses the position, the gap dialog marks its first row as a
// measurement failure through its menu (when mark is set) and is confirmed.
VModalDialogRecorder::Answer GapAnswers(int position, bool mark, std::array<bool, 10>& offered)
{
    // The position and the mark are copied, but offered is held by reference, so the array has to
    // outlive the recorder that keeps this answer. The tests declare it before the recorder for
    // that reason.
    return [position, mark, &offered](wxDialog* shown)
    {
        // One answer serves every dialog of the command. The dynamic type decides what is done
        // with it, and a dialog that is neither of the two is simply confirmed.
        if (auto* selector = dynamic_cast<VZazorSelector*>(shown))
        {
            // All ten positions are noted, enabled or not, so a test can also check which lists
            // the selector refuses.
            for (unsigned i = 0; i < offered.size(); ++i)
                offered[i] = selector->GetBox()->IsItemEnabled(i);
            selector->GetBox()->SetSelection(position);
        }
        else if (auto* dialog = dynamic_cast<VZazorDialog*>(shown); dialog && mark)
        {
            // The row has to be selected before the menu is updated and its event sent, because
            // the selection is what tells the list which gap is meant.
            dialog->GetList()->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
            dialog->GetList()->UpdateMenu();
            wxCommandEvent event(wxEVT_MENU, 110);
            dialog->GetList()->GetMenu().ProcessEvent(event);
        }
        return int(wxID_OK);
    };
}

TEST_F(RideCorrections, AGapMarkedInTheDialogIsSavedAsAFaultOfItsList)
{
    std::array<bool, 10> offered{};
    {
        // The inner block ends the recorder before the file is read back.
        VModalDialogRecorder boxes(GapAnswers(1, true, offered));
        EXPECT_TRUE(LoadRideDataWithProgress(nullptr, File(), nullptr));
    }
    // The test-kit ride has the optical gaps of both rails only.
    EXPECT_EQ(offered, (std::array<bool, 10>{true, true, false, false, false, false, false, false, false, false}));
    // Position 1 of the selector is expected to lead to the right rail's list, so that is the list
    // loaded here.
    const auto stored = Stored({PRM_ZAZOR_RIGHT});
    const VZazorList& gaps = stored->GetZazorList(PRM_ZAZOR_RIGHT);
    // Fatal on purpose: items 0 and 1 are read below, and a shorter list would be indexed past its
    // end.
    ASSERT_GT(gaps.GetCount(), 1u);
    EXPECT_EQ(gaps.GetItem(0).corrupt, 1);
    // The neighbour shows that only the selected row was marked and not the whole list.
    EXPECT_EQ(gaps.GetItem(1).corrupt, 0);
}

TEST_F(RideCorrections, AGapDialogConfirmedWithoutChangesOrARideWithoutGapsLeavesTheFileAsItWas)
{
    // Whole files are compared, so even a save that stored equal values but changed some other
    // byte would be noticed.
    const std::string before = ReadFileBytes(path);
    std::array<bool, 10> offered{};
    {
        VModalDialogRecorder boxes(GapAnswers(0, false, offered));
        EXPECT_TRUE(LoadRideDataWithProgress(nullptr, File(), nullptr));
        EXPECT_TRUE(ReadFileBytes(path) == before);
    }
    {
        // The block closes the writer before the bytes are read. Positions 0 and 1 were the only
        // ones offered for this ride, so without these two lists there is nothing left to choose.
        VDataSet writer;
        ASSERT_TRUE(writer.Open(platform::ToWide(path), VFileOpenMode::ReadWrite));
        ASSERT_TRUE(writer.RemoveParameterBlock(PRM_ZAZOR_LEFT));
        ASSERT_TRUE(writer.RemoveParameterBlock(PRM_ZAZOR_RIGHT));
    }
    // The removal itself changes the file, so the comparison needs a new starting state.
    const std::string withoutGaps = ReadFileBytes(path);
    VModalDialogRecorder boxes;
    EXPECT_FALSE(LoadRideDataWithProgress(nullptr, File(), nullptr));
    // Exactly one box means that the selector was not shown before the refusal.
    ASSERT_EQ(boxes.GetDialogs().size(), 1u);
    EXPECT_EQ(boxes.GetDialogs()[0].message, L"В файле отсутствуют зазоры");
    EXPECT_EQ(boxes.GetDialogs()[0].title, L"Ошибка");
    EXPECT_TRUE(ReadFileBytes(path) == withoutGaps);
}

TEST_F(RideCorrections, ARideThatLostItsAprioriBlockWithoutADatabaseIsRefusedWithTheBlocksText)
{
    testkit::DamageBlock(path, PRM_APRINFO, testkit::VDamage::Checksum);
    // The reference meets the same damaged block independently of the command. Its failed load
    // supplies the text that the command's message is compared with, so the expectation does not
    // repeat the wording here.
    VDataSet reference;
    reference.OpenWithLosses(platform::ToWide(path), VFileOpenMode::Read);
    ASSERT_FALSE(reference.Load(PRM_APRINFO));
    const std::string before = ReadFileBytes(path);
    std::array<bool, 10> offered{};
    // The answers would mark a gap if the command went on, so a missing refusal would show in the
    // number of boxes and in the bytes of the file.
    VModalDialogRecorder boxes(GapAnswers(1, true, offered));
    EXPECT_FALSE(LoadRideDataWithProgress(nullptr, File(), nullptr));
    ASSERT_EQ(boxes.GetDialogs().size(), 1u);
    EXPECT_EQ(boxes.GetDialogs()[0].message.ToStdWstring(), WithoutLocation(reference.GetLastError()));
    EXPECT_EQ(boxes.GetDialogs()[0].title, L"Ошибка");
    EXPECT_TRUE(ReadFileBytes(path) == before);
}

class OverstepCorrections : public RideCorrections
{
protected:
    void SetUp() override
    {
        // The base has to run first, since it writes the ride file that the writer opens.
        RideCorrections::SetUp();
        VDataSet writer;
        ASSERT_TRUE(writer.Open(platform::ToWide(path), VFileOpenMode::Read));
        std::vector<boost::shared_ptr<VBasicOverstep>> oversteps;
        // Three separate places in rising order: for 300 the limits passed are 297 and 303.
        for (double coord : {300.0, 1500.0, 2400.0})
        {
            auto overstep = MakeTestOverstep(coord - 3, coord + 3, 30, 6);
            overstep->kind = 5;
            overstep->degree = 2;
            oversteps.push_back(overstep);
        }
        writer.GetOverstepCorrectionList().AddDetected(oversteps);
        // The list is filled through a reference, so the data set is told of the change before it
        // is saved.
        writer.MarkChanged(PRM_OVRS3);
        // A fatal failure in SetUp keeps gtest from running the test body, so no case works on a
        // ride without its oversteps.
        ASSERT_TRUE(writer.Save(L"")) << writer.GetLastError();
    }

    // Deletes the rows one by one through the list's menu, each with the first reason, then presses the button.
    static VModalDialogRecorder::Answer Corrections(std::vector<long> rows, int button)
    {
        return [rows, button](wxDialog* shown)
        {
            // The reason dialog opens while the delete event below is still being handled, so this
            // same answer is called again, nested inside the work on the main dialog.
            if (auto* reasons = dynamic_cast<VOverstepCorrectionControl::SingleOpDialog*>(shown))
            {
                reasons->GetReasonBox()->SetSelection(0);
                return int(wxID_OK);
            }
            auto* dialog = dynamic_cast<VOverstepCorrectionDialog*>(shown);
            if (!dialog)
                return int(wxID_OK);
            // The work is queued and runs once the dialog's own event loop turns. By then this
            // function has returned, which is why everything is captured by value.
            dialog->CallAfter(
                [dialog, rows, button]
                {
                    VOverstepCorrectionControl& list = *dialog->GetList();
                    for (long row : rows)
                    {
                        // Selects the one row and clears all others, so a deletion never takes the
                        // row of the previous step along. The count is read anew for each row
                        // because the list grows with every deletion.
                        for (long i = 0; i < list.GetItemCount(); ++i)
                            list.SetItemState(i, i == row ? wxLIST_STATE_SELECTED : 0, wxLIST_STATE_SELECTED);
                        list.UpdateMenu();
                        wxCommandEvent event(wxEVT_MENU, VOverstepCorrectionControl::ID_DELETE);
                        list.GetMenu().ProcessEvent(event);
                    }
                    Press(static_cast<wxButton*>(dialog->FindWindow(button)));
                    // If the button did not close the dialog, it is ended here with another
                    // result, so the test fails instead of waiting forever.
                    if (dialog->IsModal())
                        dialog->EndModal(wxID_ABORT);
                });
            // No result is given here, so the dialog runs its own loop and the queued work can
            // press the real button.
            return int(wxID_NONE);
        };
    }
};

// Each deletion adds a copy row below its overstep, so the next overstep is two rows further down.
TEST_F(OverstepCorrections, ThreeConfirmedCorrectionsAddThreeHistoryLinesInTheirOrder)
{
    {
        // With oversteps A, B and C, deleting row 0 gives A, copy, B, C, so B is at row 2.
        // Deleting that gives A, copy, B, copy, C, so C is at row 4.
        VModalDialogRecorder boxes(Corrections({0, 2, 4}, wxID_OK));
        EXPECT_TRUE(ApplyOverstepCorrections(nullptr, File()));
    }
    const auto stored = Stored({PRM_OVRS3, PRM_HISTORY});
    const VHistory& history = stored->GetHistory();
    // Also guards the loop below: the count is unsigned, and subtracting 3 from a smaller one
    // would wrap to a huge index.
    ASSERT_GE(history.GetCount(), 3u);
    for (std::uint64_t i = history.GetCount() - 3; i < history.GetCount(); ++i)
        EXPECT_TRUE(history.GetItem(i).text.starts_with(L"Коррекция отступления: ")) << i;
    std::size_t corrected = 0;
    for (const auto& entry : stored->GetOverstepCorrectionList().GetEntries())
        corrected += entry->IsCorrected() ? 1 : 0;
    EXPECT_EQ(corrected, 3u);
}

TEST_F(OverstepCorrections, CancellingAfterACorrectionWarnsAndSavesNothing)
{
    const std::string before = ReadFileBytes(path);
    VModalDialogRecorder boxes(Corrections({0}, wxID_CANCEL));
    EXPECT_FALSE(ApplyOverstepCorrections(nullptr, File()));
    EXPECT_TRUE(ReadFileBytes(path) == before);
    bool warned = false;
    // The reason dialog and the main dialog are recorded too, so the warning is searched for among
    // all boxes instead of being expected at a fixed place.
    for (const VShownDialog& box : boxes.GetDialogs())
        warned = warned || (box.message == L"Измерения не сохранены" && box.title == L"Предупреждение");
    EXPECT_TRUE(warned);
}

// Uses the base fixture, which stores no oversteps; the derived one would add three.
TEST_F(RideCorrections, ARideWithoutStoredOverstepsIsRefusedWithItsMessage)
{
    VModalDialogRecorder boxes;
    EXPECT_FALSE(ApplyOverstepCorrections(nullptr, File()));
    ASSERT_EQ(boxes.GetDialogs().size(), 1u);
    EXPECT_EQ(boxes.GetDialogs()[0].message, L"Не удалось загрузить отступления (расшифровка версии 3) из файла");
}
} // namespace
