// The two-rail camera dialog and its coordinate dialog over a test-kit ride, with the rail-gap cameras of both
// sides as servers on loopback.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>

#include <wx/spinctrl.h>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/joints/VImageSourceZazor.h"
#include "calclib/joints/tests/VTestReplyServer.h"
#include "calclib/options/VCalcOptions.h"
#include "uilib/common/VImagePanel2.h"
#include "uilib/common/tests/DialogDriving.h"
#include "uilib/dialogs/VRailViewDialog.h"
#include "uilib/dialogs/VWayCoordinateDialog.h"

namespace fs = std::filesystem;
using namespace dialog_test;

namespace
{
// A camera that has pictures of one colour for the counts it is given, and none for the others.
class VCamera
{
public:
    explicit VCamera(wxColour colour) : colour(colour) {}

    // The returned function keeps a pointer to this camera, so the camera has to outlive the
    // server that calls it. The fixture declares the cameras before the servers, and members are
    // destroyed in reverse order.
    VTestReplyServer::Answer Answer()
    {
        return [this](const VBytes& request)
        {
            // The count is read as four bytes from offset 36, lowest byte first: 44, 1, 0, 0 gives
            // 44 + 256 = 300. The request must therefore hold at least 40 bytes.
            const std::int32_t count = request[36] | request[37] << 8 | request[38] << 16 | request[39] << 24;
            if (silent)
                return VTestReply{{}, true};
            // Having no picture is still an answer, an empty body with its length, and so differs
            // from the silent camera.
            if (!hasPictures)
                return LengthPrefixed({});
            // The height tells which count was asked for: 1237 gives 80 + 7 = 87 rows. Counts with
            // the same last digit look alike.
            wxImage image(120, 80 + count % 10);
            image.SetRGB(wxRect(0, 0, image.GetWidth(), image.GetHeight()), colour.Red(), colour.Green(),
                         colour.Blue());
            // PNG is lossless, so the tests can compare colours for equality after the picture has
            // travelled to the dialog.
            return LengthPrefixed(EncodeImage(image, wxBITMAP_TYPE_PNG));
        };
    }

    wxColour colour;
    // Atomic because a test switches these flags while a server may be answering.
    std::atomic<bool> hasPictures{true};
    // Answers nothing, as a camera that hangs.
    std::atomic<bool> silent{false};
};

class RailViewDialog : public testing::Test
{
protected:
    void SetUp() override
    {
        EnsureWxStarted();
        // The options are one instance shared by the tests of the process, so the defaults come
        // first and clear what an earlier test set, such as the unreachable port.
        VCalcOptions::Instance().SetDefaults();
        VCalcOptions::SetInitialized();
        // The pairs have one type although the prefixes differ in length, since std::pair deduces
        // a pointer from a string literal. The ports are asked from the running servers, so they
        // have to be set before a dialog is built.
        for (auto [prefix, server] :
             {std::pair{L"LEFT_CAMERA_SERVER_", &leftServer}, std::pair{L"RIGHT_CAMERA_SERVER_", &rightServer}})
        {
            VCalcOptions::Instance().GetVar(std::wstring(prefix) + L"ADDRESS").SetValue(L"127.0.0.1");
            VCalcOptions::Instance().GetVar(std::wstring(prefix) + L"PORT").SetValue(std::to_wstring(server->Port()));
        }
        ride.Write(folder.Path() / testkit::RideFileName);
        dataSet = std::make_shared<VDataSet>();
        ASSERT_TRUE(dataSet->Open(platform::ToWide(folder.Path() / testkit::RideFileName), VFileOpenMode::Read));
        ASSERT_TRUE(dataSet->Load(PRM_APRINFO));
    }

    // The dialog's exchanges with the cameras, run on their thread, have ended.
    static void WaitForCameras(const VRailViewDialog& dialog)
    {
        // Events are pumped while waiting, so the window can take in the results. Call this before
        // reading a panel or pressing a button that needs the previous exchange to be over.
        ASSERT_TRUE(PumpEventsUntil([&] { return !dialog.IsFetching(); }));
    }

    static wxColour CentreColour(const VImagePanel2* panel)
    {
        // The composed image has 55 rows above the camera's picture, so row 90 is row 35 of at
        // least 80, and column 60 is the middle of 120.
        const wxImage& image = panel->GetImage();
        return wxColour(image.GetRed(60, 90), image.GetGreen(60, 90), image.GetBlue(60, 90));
    }

    TempFolder folder;
    testkit::VSyntheticRide ride;
    // Shared with the dialogs; the test of the hanging camera relies on this to see when the last
    // holder lets go.
    std::shared_ptr<VDataSet> dataSet;
    VCamera left{*wxBLUE};
    VCamera right{*wxGREEN};
    VTestReplyServer leftServer{1024, left.Answer()};
    VTestReplyServer rightServer{1024, right.Answer()};
};

TEST_F(RailViewDialog, EachRailShowsItsCamerasFrameUnderItsCaptions)
{
    VRailViewDialog dialog(nullptr, dataSet);
    WaitForCameras(dialog);
    EXPECT_EQ(dialog.GetTitle(), wxString::FromUTF8("Просмотр изображений"));
    EXPECT_EQ(CentreColour(dialog.GetLeftPanel()), *wxBLUE);
    EXPECT_EQ(CentreColour(dialog.GetRightPanel()), *wxGREEN);
    // The height combines the 55 rows on top with the camera's 80 + count % 10, so it shows that
    // the count requested was the one stored for frame 0.
    const std::uint32_t dpp = dataSet->GetUlongParameter(PRM_DPP).GetItem(0);
    EXPECT_EQ(dialog.GetLeftPanel()->GetImage().GetHeight(), 55 + 80 + static_cast<int>(dpp % 10));
    EXPECT_EQ(dialog.GetLeftPanel()->GetMinSize(), dialog.GetLeftPanel()->GetImage().GetSize());

    // Only the right camera has the next frame: the left rail keeps its picture.
    left.hasPictures = false;
    Press(static_cast<wxButton*>(dialog.FindWindow(2)));
    WaitForCameras(dialog);
    // The source moves on to frame 1 although no picture came, while the panel still has the
    // height made for frame 0.
    EXPECT_EQ(dialog.GetLeftSource()->GetFrameIndex(), 1);
    EXPECT_EQ(CentreColour(dialog.GetLeftPanel()), *wxBLUE);
    EXPECT_EQ(dialog.GetLeftPanel()->GetImage().GetHeight(), 55 + 80 + static_cast<int>(dpp % 10));
    EXPECT_EQ(dialog.GetRightPanel()->GetImage().GetHeight(),
              55 + 80 + static_cast<int>(dataSet->GetUlongParameter(PRM_DPP).GetItem(1) % 10));
}

TEST_F(RailViewDialog, ACoordinateBeforeOrBeyondTheRideGoesToItsFirstOrLastFrame)
{
    VRailViewDialog dialog(nullptr, dataSet);
    WaitForCameras(dialog);
    const std::uint64_t last = dataSet->GetFrameCount() - 1;
    struct Case
    {
        int km;
        int metre;
        std::uint64_t frame;
    };
    // For kilometre 102 the frame given here is not used: the expected one is computed below from
    // the ride, first as an absolute coordinate and then as an index. The other two lie at or
    // outside the ends and are clamped to 0 and last.
    for (const Case& c : std::vector<Case>{{100, 0, 0}, {109, 1000, last}, {102, 500, 0}})
    {
        SCOPED_TRACE(c.km);
        const std::uint64_t expected =
            c.km == 102
                ? dataSet->GetAbsCoord().FindIndex(dataSet->GetAprinfo().GetAbsCoord(VWayCoord(102, 500)), VClamp::On)
                : c.frame;
        // The recorder must exist before the button is pressed, because the coordinate dialog
        // opens inside that press.
        VModalDialogRecorder answer(
            [&](wxDialog* shown)
            {
                auto* coordinate = dynamic_cast<VWayCoordinateDialog*>(shown);
                if (coordinate == nullptr)
                    return int(wxID_CANCEL);
                // The dialog runs its own loop, and the user types and confirms in it.
                coordinate->CallAfter(
                    [coordinate, &c]
                    {
                        // Queued with CallAfter, this runs once the dialog's own loop is going.
                        // Capturing c by reference holds because the press that opened the dialog
                        // returns only after that loop ends.
                        coordinate->GetKmField()->SetValue(c.km);
                        coordinate->GetMetreField()->SetValue(c.metre);
                        Press(static_cast<wxButton*>(coordinate->FindWindow(wxID_OK)));
                    });
                return int(wxID_NONE);
            });
        Press(static_cast<wxButton*>(dialog.FindWindow(0)));
        WaitForCameras(dialog);
        // One coordinate moves both rails, so the two sources must agree.
        EXPECT_EQ(dialog.GetLeftSource()->GetFrameIndex(), static_cast<std::int64_t>(expected));
        EXPECT_EQ(dialog.GetRightSource()->GetFrameIndex(), static_cast<std::int64_t>(expected));
    }
}

TEST_F(RailViewDialog, SavingWritesTheSidesComposition)
{
    const fs::path saved = folder.Path() / "left.png";
    std::wstring offered;
    // The third argument takes the place of the file chooser: it gets the name the dialog offers
    // and returns the path to write.
    VRailViewDialog dialog(nullptr, dataSet,
                           [&](wxWindow*, const std::wstring& name)
                           {
                               offered = name;
                               return platform::ToWide(saved);
                           });
    WaitForCameras(dialog);
    Press(static_cast<wxButton*>(dialog.FindWindow(4)));
    EXPECT_EQ(offered, dialog.GetLeftSource()->GetImageName());
    EXPECT_EQ(offered.substr(0, 3), L"ЛВ_");
    wxImage written(wxString(platform::ToWide(saved)), wxBITMAP_TYPE_PNG);
    ASSERT_TRUE(written.IsOk());
    // The size equals the panel's image, so the rows above the camera's picture are saved too.
    EXPECT_EQ(written.GetSize(), dialog.GetLeftPanel()->GetImage().GetSize());
}

TEST_F(RailViewDialog, ACameraThatHangsHoldsNeitherTheWindowNorItsClosing)
{
    // Set before the dialog is built, since building it already starts the exchange.
    right.silent = true;
    // Allocated with new because Destroy deletes the window itself, from the event loop; a dialog
    // on the stack could not be closed this way.
    auto* dialog = new VRailViewDialog(nullptr, dataSet);
    dialog->Show();
    const auto start = std::chrono::steady_clock::now();
    PumpEvents();
    EXPECT_TRUE(dialog->IsFetching());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << "the window was not held";
    for (wxWindowID id : {0, 1, 2, 4, 5})
        EXPECT_FALSE(dialog->FindWindow(id)->IsEnabled()) << id;
    EXPECT_TRUE(dialog->FindWindow(wxID_CANCEL)->IsEnabled());
    dialog->Destroy();
    PumpEvents();
    // The exchange ends at its time limit with the window gone, and lets the ride go.
    const std::weak_ptr<VDataSet> watch = dataSet;
    // With the fixture's own pointer dropped, the ride stays alive only while something else holds
    // it, so the weak pointer expires when the exchange has finished. The wait allows the exchange
    // its full limit plus two seconds.
    dataSet.reset();
    EXPECT_TRUE(PumpEventsUntil([&] { return watch.expired(); }, IMAGE_EXCHANGE_LIMIT + std::chrono::seconds(2)));
}

TEST_F(RailViewDialog, ACameraThatCannotBeReachedIsShownAndLeavesOnlyClosing)
{
    VCalcOptions::Instance().GetVar(L"LEFT_CAMERA_SERVER_PORT").SetValue(L"1");
    // Declared before the dialog so that it catches a box shown as early as the constructor.
    VModalDialogRecorder boxes;
    VRailViewDialog dialog(nullptr, dataSet);
    WaitForCameras(dialog);
    ASSERT_EQ(boxes.GetDialogs().size(), 1u);
    EXPECT_EQ(boxes.GetDialogs()[0].title, wxString::FromUTF8("Ошибка"));
    EXPECT_EQ(dialog.GetLeftSource(), nullptr);
    // The right camera does answer, yet the controls of both sides are disabled when one source is
    // lacking.
    for (wxWindowID id : {0, 1, 2, 4, 5})
        EXPECT_FALSE(dialog.FindWindow(id)->IsEnabled()) << id;
}

TEST_F(RailViewDialog, TheCoordinateFieldsKeepToTheRideAndItsKilometre)
{
    VWayCoordinateDialog dialog(nullptr, VWayCoord(104, 123.9f), dataSet);
    EXPECT_EQ(dialog.GetTitle(), wxString::FromUTF8("Координата"));
    EXPECT_EQ(dialog.GetKmField()->GetMin(), 100);
    EXPECT_EQ(dialog.GetKmField()->GetMax(), dataSet->GetRideBounds().end.km);
    EXPECT_EQ(dialog.GetMetreField()->GetMax(), 1100) << "kilometre 104 is 1100 m long";
    // The metre is cut to a whole number, not rounded: 123.9 becomes 123.
    EXPECT_EQ(dialog.GetMetreField()->GetValue(), 123);
    dialog.GetKmField()->SetValue(101);
    // SetValue sends no event, so the change a user would cause is sent by hand; the metre limit
    // is adapted in response, from 1100 down to 1000. The 123 already entered fits both.
    wxSpinEvent changed(wxEVT_SPINCTRL, 0);
    changed.SetEventObject(dialog.GetKmField());
    dialog.GetKmField()->HandleWindowEvent(changed);
    EXPECT_EQ(dialog.GetMetreField()->GetMax(), 1000);
    int result = 0;
    RunModal(
        dialog, [&] { Press(static_cast<wxButton*>(dialog.FindWindow(wxID_OK))); }, result);
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(dialog.GetCoordinate().km, 101);
    EXPECT_EQ(dialog.GetCoordinate().m, 123.0f);

    // Without a ride there are no bounds to keep to, and both fields fall back to an upper limit
    // of 10000.
    VWayCoordinateDialog free(nullptr, VWayCoord(5, 7), nullptr);
    EXPECT_EQ(free.GetKmField()->GetMin(), 0);
    EXPECT_EQ(free.GetKmField()->GetMax(), 10000);
    EXPECT_EQ(free.GetMetreField()->GetMax(), 10000);
    RunModal(
        free, [&] { Press(static_cast<wxButton*>(free.FindWindow(wxID_CANCEL))); }, result);
    EXPECT_EQ(result, wxID_CANCEL);
    EXPECT_EQ(free.GetCoordinate().km, 5);
}
} // namespace
