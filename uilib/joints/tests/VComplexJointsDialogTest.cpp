// The complex joint evaluation dialog over a test-kit ride file and a suite database with the test passport, with
// the rail-gap cameras of both sides as servers on loopback.

#include "baselib/platform/WidePaths.h"
#include "calclib/aprinfo/tests/AprinfoDbFixture.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <boost/make_shared.hpp>
#include <wx/listctrl.h>

#include "baselib/folders/tests/FileBytes.h"
#include "baselib/folders/tests/TempFolder.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/strlib/Strings.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/RideFileBlocks.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/joints/VComplexJoint.h"
#include "calclib/joints/VPictureList.h"
#include "calclib/joints/tests/VTestReplyServer.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/signal/VZazor.h"
#include "uilib/common/CaptionedPicture.h"
#include "uilib/common/VImagePanel2.h"
#include "uilib/common/VImageViewDialog.h"
#include "uilib/common/tests/DialogDriving.h"
#include "uilib/joints/JointPropertyGrids.h"
#include "uilib/joints/VComplexJointsDialog.h"
#include "uilib/joints/VComplexJointsViewer.h"

namespace fs = std::filesystem;

namespace
{
// A camera with a PNG picture for every odometer count but those it is told to lack.
class VCamera
{
public:
    // The returned answer keeps a pointer to this camera, so the camera must outlive the server
    // that it is given to.
    VTestReplyServer::Answer Answer()
    {
        return [this](const VBytes& request)
        {
            // The odometer count is read from bytes 36 to 39 of the request, lowest byte first: E8
            // 03 00 00 gives 1000.
            const std::int32_t count = request[36] | request[37] << 8 | request[38] << 16 | request[39] << 24;
            if (silent)
                return VTestReply{{}, true};
            // The height encodes the count, so a test can tell from a decoded picture which count
            // was asked for: 1000 % 7 is 6, which makes a picture 16 pixels high. Heights run from
            // 10 to 16 and repeat after 7 counts. A lacking camera still replies, with an empty
            // payload, unlike a silent one.
            return lacking ? LengthPrefixed({})
                           : LengthPrefixed(EncodeImage(wxImage(20, 10 + count % 7), wxBITMAP_TYPE_PNG));
        };
    }
    // Atomic, because a test may switch it while a server is producing an answer.
    std::atomic<bool> lacking{false};
    // Answers nothing, as a camera that hangs.
    std::atomic<bool> silent{false};
};

class ComplexJointsDialog : public AprinfoDb
{
protected:
    void SetUp() override
    {
        // The order matters: the base fixture and wx come up before anything uses them, and the
        // option defaults are set before the camera addresses, which they would otherwise
        // overwrite.
        AprinfoDb::SetUp();
        EnsureWxStarted();
        VCalcOptions::Instance().SetDefaults();
        VCalcOptions::SetInitialized();
        // Points the camera options of both sides at the loopback servers. The ports are asked
        // from the running servers instead of being fixed numbers.
        for (auto [prefix, server] :
             {std::pair{L"LEFT_CAMERA_SERVER_", &leftServer}, std::pair{L"RIGHT_CAMERA_SERVER_", &rightServer}})
        {
            VCalcOptions::Instance().GetVar(std::wstring(prefix) + L"ADDRESS").SetValue(L"127.0.0.1");
            VCalcOptions::Instance().GetVar(std::wstring(prefix) + L"PORT").SetValue(std::to_wstring(server->Port()));
        }
        ride.SetStep(1.0);
        ride.SetKilometres(2, std::vector<double>(3, 1000.0));
        ride.directionCode = 12345;
        // Written once the ride is fully described; the dialogs and data sets of the tests open
        // this file, not the ride object.
        ride.Write(path);
        database = boost::make_shared<VIBDatabase>();
        Connect(*database);
    }

    // Uses the file and the database pointer as they stand at the call, so a test that damages the
    // block or drops the database has to do so first.
    std::unique_ptr<VComplexJointsDialog> Dialog()
    {
        return std::make_unique<VComplexJointsDialog>(nullptr, platform::ToWide(path), database);
    }

    // The camera requests, run on their thread, have ended.
    static void WaitForCameras(const VComplexJointsDialog& dialog)
    {
        // A failed ASSERT here returns from this helper only; the calling test records the failure
        // and runs on.
        ASSERT_TRUE(PumpEventsUntil([&] { return !dialog.IsFetching(); }));
    }

    static void Select(VComplexJointsDialog& dialog, long row)
    {
        // Selects through the list control itself, then lets pending events run, so that the
        // dialog has seen the new row before the test goes on.
        dialog.GetList()->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        PumpEvents();
    }

    // Opens the ride file anew to see what reached the disk. Callers destroy their dialog first. A
    // failed open is recorded, yet the data set is still returned.
    std::shared_ptr<VDataSet> Saved()
    {
        auto saved = std::make_shared<VDataSet>();
        EXPECT_TRUE(saved->Open(platform::ToWide(path), VFileOpenMode::Read));
        return saved;
    }

    // Members are built in the order of declaration: the path needs the folder. The folder is also
    // the last of these members to be destroyed, after the servers and the database pointer.
    TempFolder folder;
    fs::path path = folder.Path() / testkit::RideFileName;
    testkit::VSyntheticRide ride;
    boost::shared_ptr<VIBDatabase> database;
    // Declared before the servers, whose answers point to the cameras; destruction runs in
    // reverse, so the servers go first.
    VCamera left;
    VCamera right;
    VTestReplyServer leftServer{1024, left.Answer()};
    VTestReplyServer rightServer{1024, right.Answer()};
};

TEST_F(ComplexJointsDialog, ARideWithoutAStoredEvaluationOpensWithTheDefaultOneAndOkStoresIt)
{
    // Has to exist before the dialog, since the messages checked below are logged while it opens.
    VLogCapture log;
    auto dialog = Dialog();
    const std::size_t count = dialog->GetRide()->GetComplexJointList().GetCount();
    ASSERT_GT(count, 2u);
    EXPECT_EQ(dialog->GetList()->GetItemCount(), static_cast<long>(count));
    EXPECT_TRUE(
        log.Has(LogLevelWarn, L"В файле отсутствует комплексная оценка стыка, загружаются значения по умолчанию"));
    EXPECT_TRUE(log.Has(LogLevelInfo, L"Комплексная оценка стыка: загружено записей " + std::to_wstring(count)));
    EXPECT_EQ(dialog->GetRide()->GetAprinfo().dirName, L"Москва - Петушки") << "the passport of the database";

    // Exclude the left gap of the second joint with a left thread.
    const VComplexJointList& joints = dialog->GetRide()->GetComplexJointList();
    // The loop stops one row past the second joint with a left thread, because ++row still runs
    // after the match. With left threads in joints 0 and 1 it ends at 2, and the decrement below
    // gives 1.
    long row = 0;
    for (int seen = 0; seen < 2; ++row)
        seen += joints.GetJoint(static_cast<std::size_t>(row)).HasSide(-1) ? 1 : 0;
    --row;
    Select(*dialog, row);
    dialog->UpdateMenu();
    // Command 509 is offered for a gap that still counts and 510 for an excluded one; after the
    // exclusion the two swap. The menu is refreshed by UpdateMenu before both checks.
    EXPECT_TRUE(dialog->GetMenu().IsEnabled(509));
    EXPECT_FALSE(dialog->GetMenu().IsEnabled(510));
    const VComplexJoint& joint = joints.GetJoint(static_cast<std::size_t>(row));
    ASSERT_TRUE(joint.HasSide(-1));
    // Copied by value: the joint belongs to the dialog's ride and is gone after the reset, while
    // the frame index is still needed to find the gap in the saved file.
    const std::int64_t frame = joint.GetSide(-1).gap.index;
    dialog->SetGapExcluded(-1, true);
    dialog->UpdateMenu();
    EXPECT_FALSE(dialog->GetMenu().IsEnabled(509));
    EXPECT_TRUE(dialog->GetMenu().IsEnabled(510));
    EXPECT_EQ(dialog->GetList()->OnGetItemText(row, 5), wxString(L"\u2715"));
    ASSERT_TRUE(dialog->Save());
    dialog.reset();

    const auto saved = Saved();
    ASSERT_TRUE(saved->Load(PRM_ZAZOR_LEFT));
    const VZazorList& gaps = saved->GetZazorList(PRM_ZAZOR_LEFT);
    // The result is signed and negative when nothing is found, so it is checked before the cast to
    // an unsigned position.
    const std::int64_t found = gaps.FindByIndex(static_cast<std::uint64_t>(frame));
    ASSERT_GE(found, 0);
    EXPECT_EQ(gaps.GetItem(static_cast<std::uint64_t>(found)).corrupt, 1);
    // The first gap serves as the control: only the chosen gap may carry the mark, not the whole
    // list.
    EXPECT_EQ(gaps.GetItem(0).corrupt, 0);
    EXPECT_TRUE(saved->Load(PRM_COMPLEX_JOINTS)) << "the evaluation is stored";
    EXPECT_TRUE(saved->Load(PRM_JOINT_DEFECTS));
}

TEST_F(ComplexJointsDialog, ARideThatLostItsAprioriBlockOpensOnTheDatabasePassportAndIsRefusedWithoutIt)
{
    testkit::DamageBlock(path, PRM_APRINFO, testkit::VDamage::Checksum);
    EXPECT_EQ(Dialog()->GetRide()->GetAprinfo().dirName, L"Москва - Петушки");
    // A plain data set that fails on the same damaged block supplies the expected error text, so
    // the wording is not repeated here. Its Load has to fail before GetLastError is read.
    VDataSet reference;
    reference.OpenWithLosses(platform::ToWide(path), VFileOpenMode::Read);
    ASSERT_FALSE(reference.Load(PRM_APRINFO));
    // Empties the fixture's pointer, so the next Dialog() call passes no database and has no
    // passport to fall back on.
    database.reset();
    try
    {
        Dialog();
        // Reached only if the constructor did not throw.
        ADD_FAILURE() << "joints placed by an empty passport";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_EQ(error.what(), WStringToUtf8(reference.GetLastError()));
    }
}

TEST_F(ComplexJointsDialog, CancelLeavesTheRideFileAsItWas)
{
    // Taken before the dialog opens, so a write during opening would show up as well.
    const std::string before = ReadFileBytes(path);
    {
        auto dialog = Dialog();
        Select(*dialog, 0);
        dialog->SetGapExcluded(-1, true);
        dialog->RequestPicture();
        int result = 0;
        // Cancel is pressed from inside the modal loop, after an exclusion and a picture request
        // have given the dialog something to lose. The enclosing block destroys the dialog before
        // the file is compared.
        dialog_test::RunModal(
            *dialog, [&] { dialog_test::Press(static_cast<wxButton*>(dialog->FindWindow(wxID_CANCEL))); }, result);
        EXPECT_EQ(result, wxID_CANCEL);
    }
    EXPECT_EQ(ReadFileBytes(path), before);
}

TEST_F(ComplexJointsDialog, ACameraThatHangsHoldsNeitherTheDialogNorItsCancel)
{
    const std::string before = ReadFileBytes(path);
    // Only the right camera hangs; the left one still answers, but the request as a whole stays
    // unfinished.
    right.silent = true;
    {
        auto dialog = Dialog();
        for (std::int32_t code : {PRM_PPR_FILE_CODE, PRM_PPR_KADR_CODE})
            dialog->GetRide()->GetUlongParameter(code).Create(dialog->GetRide()->GetFrameCount(), 0, 1);
        Select(*dialog, 0);
        // Started before the request, so the limit of two seconds below covers the request, the
        // modal run and the cancel, though not the destruction of the dialog.
        const auto start = std::chrono::steady_clock::now();
        dialog->RequestPicture();
        EXPECT_TRUE(dialog->IsFetching());
        // While a request runs these buttons are disabled. Cancel is not among them and has to
        // keep working.
        for (int id : {0, 1, 2, int(wxID_OK)})
            EXPECT_FALSE(dialog->FindWindow(id)->IsEnabled()) << id;
        int result = 0;
        dialog_test::RunModal(
            *dialog,
            [&]
            {
                // Pressing the disabled button must leave the dialog open; only the Cancel press
                // that follows ends the loop.
                dialog_test::Press(static_cast<wxButton*>(dialog->FindWindow(wxID_OK)));
                EXPECT_TRUE(dialog->IsModal()) << "ОК waits for the request";
                dialog_test::Press(static_cast<wxButton*>(dialog->FindWindow(wxID_CANCEL)));
            },
            result);
        EXPECT_EQ(result, wxID_CANCEL);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << "nothing waited for the camera";
    }
    EXPECT_EQ(ReadFileBytes(path), before);
}

TEST_F(ComplexJointsDialog, ABoundPictureIsTheOneTheViewerShowedAtOk)
{
    auto dialog = Dialog();
    for (std::int32_t code : {PRM_PPR_FILE_CODE, PRM_PPR_KADR_CODE})
        dialog->GetRide()->GetUlongParameter(code).Create(dialog->GetRide()->GetFrameCount(), 0, 1);
    Select(*dialog, 1);
    VComplexJoint& joint = dialog->GetRide()->GetComplexJointList().GetJoint(1);
    wxSize shown;
    // Returning wxID_NONE lets the viewer run its real modal loop, where the queued steps are
    // executed. A dialog of another type is answered with Cancel and not shown.
    VModalDialogRecorder viewer(
        [&](wxDialog* opened)
        {
            auto* view = dynamic_cast<VImageViewDialog*>(opened);
            if (view == nullptr)
                return int(wxID_CANCEL);
            // The viewer's camera answers on its own thread while the user waits in the viewer's loop.
            view->CallAfter(
                [view, &shown]
                {
                    // The first picture must have arrived before the step forward, and the shifted
                    // one before OK; otherwise the size could be read from the wrong picture. The
                    // size is copied out because the viewer is gone when BindPicture returns.
                    EXPECT_TRUE(PumpEventsUntil([&] { return !view->IsFetching(); }));
                    dialog_test::Press(static_cast<wxButton*>(view->FindWindow(wxID_FORWARD)));
                    EXPECT_TRUE(PumpEventsUntil([&] { return !view->IsFetching(); }));
                    shown = view->GetPanel()->GetImage().GetSize();
                    dialog_test::Press(static_cast<wxButton*>(view->FindWindow(wxID_OK)));
                });
            return int(wxID_NONE);
        });
    dialog->BindPicture(1);
    ASSERT_TRUE(joint.HasPicture(1));
    const std::uint32_t dpp = dialog->GetRide()->GetUlongParameter(PRM_DPP).GetItem(static_cast<std::uint64_t>(joint.GetIndex()));
    // The picture is filed under the joint's own count, not under the shifted count it was taken
    // at.
    EXPECT_EQ(joint.GetPicture(1).dpp, dpp);
    // With a dpp of 1000 the shifted count 1005 gives 1005 % 7 = 4, so the bound picture is 14
    // high and the shown one 69. Unshifted it would be 16 high, so a missed step is noticed.
    const wxImage bound = DecodePicture(joint.GetPicture(1).data);
    // The shift moved by one step of 5 counts: the camera's picture of dpp + 5, under the viewer's 55-pixel captions.
    EXPECT_EQ(bound.GetHeight(), 10 + static_cast<int>((dpp + 5) % 7));
    EXPECT_EQ(shown.GetHeight(), 55 + bound.GetHeight());
    EXPECT_FALSE(joint.HasPicture(-1));
}

TEST_F(ComplexJointsDialog, AKindForAllKeepsInsulatedJointsAndUnmeasuredThreads)
{
    auto dialog = Dialog();
    VComplexJointList& joints = dialog->GetRide()->GetComplexJointList();
    // Kind 1 marks the thread as insulated, the one value that the command for all joints must
    // leave alone.
    joints.GetJoint(0).GetSide(-1).jointKind = 1;
    // Runs one command and answers its dialog with OK, after entering the code unless that is
    // JOINT_NO_CODE. The recorder is created first, because SetKindForAll opens the dialog before
    // it returns.
    const auto choose = [&](int item, long code)
    {
        VModalDialogRecorder answer(
            [code](wxDialog* shown)
            {
                auto* choice = dynamic_cast<PropertyDialog*>(shown);
                if (choice != nullptr && code != JOINT_NO_CODE)
                {
                    const wxPGProperty* property = *choice->GetGrid()->GetIterator(wxPG_ITERATE_PROPERTIES);
                    // ChangePropertyValue acts like an edit by the user and sends the change
                    // event, which SetPropertyValue would not do.
                    choice->GetGrid()->ChangePropertyValue(property->GetName(), code);
                }
                return int(wxID_OK);
            });
        dialog->SetKindForAll(item);
    };
    const std::int32_t before = joints.GetJoint(1).GetSide(-1).jointKind;
    choose(513, JOINT_NO_CODE); // OK without a change: nothing
    EXPECT_EQ(joints.GetJoint(1).GetSide(-1).jointKind, before);
    choose(513, 2);
    for (std::size_t i = 0; i < joints.GetCount(); ++i)
        for (std::int32_t side : {-1, 1})
        {
            const VComplexJoint& joint = joints.GetJoint(i);
            if (!joint.HasSide(side))
                continue;
            // The conditional applies to the whole conjunction: 1 is expected for the left thread
            // of joint 0 and 2 for the other measured threads.
            EXPECT_EQ(joint.GetSide(side).jointKind, i == 0 && side == -1 ? 1 : 2) << i << " " << side;
        }
    // The fastening kind has no such exception: the insulated thread of joint 0 takes it too.
    choose(516, 8);
    EXPECT_EQ(joints.GetJoint(0).GetSide(-1).fasteningKind, 8);
}

TEST_F(ComplexJointsDialog, RequestedPicturesAreTheJointsOwnAndOkWritesThem)
{
    VLogCapture log;
    auto dialog = Dialog();
    {
        VModalDialogRecorder none;
        dialog->RequestPicture();
        // Fatal on purpose, since the next line reads the first recorded dialog.
        ASSERT_EQ(none.GetDialogs().size(), 1u);
        EXPECT_EQ(none.GetDialogs()[0].message, wxString::FromUTF8("Выберите зазор"));
    }
    VComplexJointList& joints = dialog->GetRide()->GetComplexJointList();
    // The PPR codes that the camera commands load with the speed (the kit writes none).
    for (std::int32_t code : {PRM_PPR_FILE_CODE, PRM_PPR_KADR_CODE})
        dialog->GetRide()->GetUlongParameter(code).Create(dialog->GetRide()->GetFrameCount(), 0, 1);
    {
        // Answers No to a question, should one come up. The wait stays inside this block, so
        // questions raised during the fetch are answered too.
        VModalDialogRecorder keep(wxID_NO);
        dialog->RequestPictures(false);
        WaitForCameras(*dialog);
    }
    for (const VComplexJoint& joint : joints.joints)
    {
        EXPECT_TRUE(joint.HasPicture(-1));
        EXPECT_TRUE(joint.HasPicture(1));
    }
    EXPECT_EQ(joints.GetJoint(0).GetPicture(1).type, 2);
    EXPECT_EQ(joints.GetJoint(0).GetPicture(-1).dpp, joints.GetJoint(0).GetDpp());

    // The right camera lacks the frame: the right thread gets no earlier joint's picture.
    Select(*dialog, 1);
    // Removed before the new request, so a picture found afterwards could only have come from that
    // request.
    joints.GetJoint(1).RemovePicture(1);
    right.lacking = true;
    dialog->RequestPicture();
    WaitForCameras(*dialog);
    EXPECT_TRUE(joints.GetJoint(1).HasPicture(-1));
    EXPECT_FALSE(joints.GetJoint(1).HasPicture(1));
    EXPECT_TRUE(dialog->GetPanel(-1)->GetImage().IsOk());

    ASSERT_TRUE(dialog->Save());
    // Two pictures per joint, less the right one of joint 1 that could not be replaced: 3 joints
    // would give 5. Computed before the reset, because the joints go with the dialog.
    const std::size_t expected = 2 * joints.GetCount() - 1;
    dialog.reset();
    const auto saved = Saved();
    ASSERT_TRUE(saved->Load(PRM_PICTURES));
    EXPECT_EQ(saved->GetPictureList(PRM_PICTURES).GetCount(), expected);
}
} // namespace
