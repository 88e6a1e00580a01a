// The details of the listed oversteps and rail gaps: the two-picture view with its texts, steps and export, the
// titles of a gap, the messages for a row without a result, and the two-list overstep window.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <boost/shared_ptr.hpp>

#include <wx/frame.h>
#include <wx/image.h>
#include <wx/mstream.h>
#include <wx/statbmp.h>
#include <wx/textctrl.h>
#include <wx/wfstream.h>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "calclib/joints/VImageSource.h"
#include "calclib/joints/tests/VTestReplyServer.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/overstep/tests/OverstepTestSupport.h"
#include "kesp/acquisition/VKespConfig.h"
#include "kesp/chain/VImageSourceZazorKESP.h"
#include "kesp/chain/tests/CalcOptionsFixture.h"
#include "kesp/ui/VDualImageViewDialog.h"
#include "kesp/ui/VKespOvrList.h"
#include "kesp/ui/VKespOvrsDialog.h"
#include "kesp/ui/VKespZazorList.h"
#include "uilib/common/VBackgroundFetch.h"
#include "uilib/common/VImagePanel2.h"
#include "uilib/common/VImageViewDialog.h"
#include "uilib/common/tests/DialogDriving.h"
#include "uilib/common/tests/WxTestApp.h"

namespace fs = std::filesystem;

namespace
{
// A PNG of the size in one colour.
VBytes PngBytes(int width, int height, const wxColour& colour)
{
    wxImage picture(width, height);
    picture.SetRGB(wxRect(0, 0, width, height), colour.Red(), colour.Green(), colour.Blue());
    // PNG loses nothing, so the tests may compare pixels with the exact colour.
    return EncodeImage(picture, wxBITMAP_TYPE_PNG);
}

// A picture source that already holds its picture: a PNG of the given size; the steps are counted.
class VHeldPictureSource : public VImageSource
{
public:
    VHeldPictureSource(int width, int height) : VImageSource(std::chrono::milliseconds(100))
    {
        // Filled at construction, so a view can draw it with no server to answer.
        image = PngBytes(width, height, wxColour(200, 30, 30));
    }
    std::wstring GetImageName() const override { return L"zazor_1_left"; }
    std::wstring GetPositionText() const override { return L"Недоступно"; }
    std::wstring GetDppText() const override { return L"4711"; }
    std::wstring GetDateText() const override { return {}; }
    std::wstring GetDirectionText() const override { return {}; }
    std::wstring GetCaption() const override { return {}; }
    bool HasRuler() const override { return false; }
    double GetScale() const override { return 1; }
    bool GetOrientation() const override { return false; }
    void StepBack() override { --steps; }
    void StepForward() override { ++steps; }
    void CommitShift() override {}
    std::int64_t GetFrameIndex() const override { return -1; }
    void GoToFrame(std::int64_t) override {}

    // Net count: a step forward adds one, a step back takes one away.
    int steps = 0;
};

// The frame file of the PPR machine that the overstep names: 2019-05-12 10:33.
constexpr std::uint32_t FileCode = (2019u << 20) | (5u << 16) | (12u << 11) | (10u << 6) | 33u;

// An overstep of degree 3 found on a frame of the PPR machine.
class VPprOverstep : public VTestOverstep
{
public:
    VPprOverstep(std::uint32_t file, std::uint32_t frame)
    {
        // The two codes that name the picture in the request to the PPR server.
        pprFileCode = file;
        pprKadrCode = frame;
        degree = 3;
        wayCoord = VWayCoord(4, 120);
    }
};

// Starts the toolkit, a configuration in a temporary folder and default calculation options for
// each test. Servers are not set up here: a test that wants an answer starts its own and points
// the options at it with UseServer or SetCalcOption.
class KespDetails : public testing::Test
{
protected:
    void SetUp() override
    {
        EnsureWxStarted();
        StartKespConfig(folder.Wide()).IndicateOvrs.value = 4;
        // The options are shared by the process; a test may redirect servers in them, so they are
        // reset on both sides of it.
        VCalcOptions::Instance().SetDefaults();
        VCalcOptions::SetInitialized();
        frame = new wxFrame(nullptr, wxID_ANY, "details");
    }
    void TearDown() override
    {
        // The windows go first, while the options the test worked with are still in force.
        DestroyMadeWindow(frame);
        VCalcOptions::Instance().SetDefaults();
    }
    // The server of the options' prefix ("LEFT_CAMERA_SERVER_", "PPR_SERVER_") is the test's on loopback.
    static void UseServer(const std::wstring& prefix, const VTestReplyServer& server)
    {
        // The prefix ends in an underscore, so "LEFT_CAMERA_SERVER_" gives
        // LEFT_CAMERA_SERVER_ADDRESS and LEFT_CAMERA_SERVER_PORT. The port is asked of the running
        // server and not fixed.
        SetCalcOption(prefix + L"ADDRESS", L"127.0.0.1");
        SetCalcOption(prefix + L"PORT", std::to_wstring(server.Port()));
    }

    TempFolder folder;
    wxFrame* frame = nullptr;
};

std::string Utf8(const wxString& text)
{
    // Lets window texts be compared with the plain literals of the tests, Cyrillic included.
    return text.utf8_string();
}

// Runs the events until the condition holds, at most a minute: the pictures come after the cameras answered.
bool PumpUntil(const std::function<bool()>& done)
{
    // Returns whether the condition came true, so callers assert on it instead of going on with a
    // half-finished state.
    return PumpEventsUntil(done, std::chrono::seconds(60));
}
} // namespace

TEST_F(KespDetails, TheTwoPictureViewDrawsItsLinesOverThePictureStepsAndExports)
{
    // Kept here as well as in the dialog, so the steps can be counted afterwards. The right side
    // gets no source, which is a normal state of the view: -1 addresses the left side and 1 the
    // right.
    auto left = std::make_shared<VHeldPictureSource>(320, 200);
    VDualImageViewDialog dialog(frame, left, nullptr, {L"Зазор: 12 мм", L"Левая нить. 1 км 2 м"}, {L"Зазор: -1 мм"},
                                L"Зазор: 1 км 2 м: левый 12 мм");
    EXPECT_EQ(Utf8(dialog.GetTitle()), "Зазор: 1 км 2 м: левый 12 мм");
    EXPECT_EQ(Utf8(dialog.GetText(-1)->GetValue()), "Левая сторона :: ДПП 4711");
    EXPECT_EQ(Utf8(dialog.GetText(1)->GetValue()), "Правая сторона :: Изображение отсутствует");
    EXPECT_FALSE(dialog.GetText(-1)->IsEditable());
    // The whole picture below its two lines: 55 pixels taller.
    EXPECT_EQ(dialog.GetPanel(-1)->GetMinSize(), wxSize(320, 255));
    // A side without a picture still claims a fixed area, so the window does not collapse to one
    // half.
    EXPECT_EQ(dialog.GetPanel(1)->GetMinSize(), wxSize(640, 480));
    const wxImage& shown = dialog.GetPanel(-1)->GetImage();
    // Below the two text lines lies the picture's colour down to its last row; the lines are drawn on white.
    EXPECT_EQ(wxColour(shown.GetRed(10, 150), shown.GetGreen(10, 150), shown.GetBlue(10, 150)), wxColour(200, 30, 30));
    // Row 254 is the last of 255. Red there shows that the picture was moved down by the lines'
    // height and not cut off.
    EXPECT_EQ(wxColour(shown.GetRed(10, 254), shown.GetGreen(10, 254), shown.GetBlue(10, 254)), wxColour(200, 30, 30));
    EXPECT_EQ(wxColour(shown.GetRed(5, 2), shown.GetGreen(5, 2), shown.GetBlue(5, 2)), *wxWHITE);

    // Each step ends on the GUI thread after the sources moved.
    for (int id : {VDualImageViewDialog::ID_NEXT, VDualImageViewDialog::ID_NEXT, VDualImageViewDialog::ID_PREVIOUS})
    {
        // Waiting inside the loop matters: a press during a running step is ignored, so three
        // presses in a row would not count as three.
        wxCommandEvent step(wxEVT_BUTTON, id);
        dialog.HandleWindowEvent(step);
        ASSERT_TRUE(PumpUntil([&] { return !dialog.IsStepping(); }));
    }
    // Two steps forward and one back: 1 + 1 - 1 = 1.
    EXPECT_EQ(left->steps, 1);

    const fs::path file = folder.Path() / "left.png";
    std::wstring refusal;
    ASSERT_TRUE(dialog.ExportSide(-1, platform::ToWide(file), refusal));
    wxImage saved;
    // Read back from the file: its 255 rows, not the source's 200, show that the text lines are
    // exported with the picture.
    ASSERT_TRUE(saved.LoadFile(wxString(platform::ToWide(file)), wxBITMAP_TYPE_PNG));
    EXPECT_EQ(saved.GetSize(), wxSize(320, 255));
    // A side without a picture has nothing to export.
    EXPECT_FALSE(dialog.ExportSide(1, platform::ToWide(folder.Path() / "right.png"), refusal));
}

TEST_F(KespDetails, AStepWaitsForTheCameraOffTheGuiThreadAndAWindowClosedMeanwhileIsNotDrawn)
{
    // Shared between the test and the camera's answering code, hence atomic. Both are declared
    // before the camera, so they are still there when it is taken down.
    std::atomic<bool> hold{false};
    std::atomic<int> held{0};
    // Green at the first position asked for, blue at every other one.
    VTestReplyServer camera(1024,
                            [&](const VBytes& request)
                            {
                                // Held at most three seconds: a step made on the GUI thread fails instead of
                                // hanging the test.
                                const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
                                // Counts a held request once, then waits until the test lets go or
                                // the time is up. The request made at opening finds hold false and
                                // is not counted, so held is 1 at the first held step and 2 at the
                                // second.
                                if (hold)
                                    for (++held; hold && std::chrono::steady_clock::now() < end;)
                                        std::this_thread::sleep_for(std::chrono::milliseconds(1));
                                // The position asked for stands in bytes 36 and 37, low byte
                                // first: 700 is 2 * 256 + 188, so the bytes are 188 and 2.
                                const bool first = request[36] == (700 & 0xFF) && request[37] == (700 >> 8);
                                return LengthPrefixed(
                                    PngBytes(160, 120, first ? wxColour(30, 200, 30) : wxColour(30, 30, 200)));
                            });
    // Samples the last row, which lies below the text lines, and so reads the colour of the
    // camera's picture.
    const auto bottomColour = [](const VDualImageViewDialog& dialog)
    {
        const wxImage& shown = dialog.GetPanel(-1)->GetImage();
        const int y = shown.GetHeight() - 1;
        return wxColour(shown.GetRed(5, y), shown.GetGreen(5, y), shown.GetBlue(5, y));
    };
    // Has to come before the source and the view, which ask the camera at the address set here.
    UseServer(L"LEFT_CAMERA_SERVER_", camera);
    auto left = std::make_shared<VImageSourceZazorKESP>(1, 1, -1, 700);
    // Watches the source without keeping it alive, to tell later when its last owner let go.
    const std::weak_ptr<VImageSource> watched = left;
    // Made on the heap because it is destroyed below in the middle of a step.
    auto* dialog = new VDualImageViewDialog(frame, left, nullptr, {L"Зазор: 12 мм"}, {L"Зазор: -1 мм"}, L"Зазор");
    // The first picture is already there when the constructor returns; just the later steps run in
    // the background.
    EXPECT_EQ(bottomColour(*dialog), wxColour(30, 200, 30));
    wxWindow* nextButton = dialog->FindWindow(VDualImageViewDialog::ID_NEXT);
    wxCommandEvent next(wxEVT_BUTTON, VDualImageViewDialog::ID_NEXT);

    // Set before the press, or the camera could answer before the test looks at the running step.
    hold = true;
    dialog->HandleWindowEvent(next);
    // The press returned while the camera holds its answer; the window goes on with its events.
    ASSERT_TRUE(PumpUntil([&] { return held == 1; }));
    // While the step runs the view reports it and locks the button, yet stays usable in other
    // respects.
    EXPECT_TRUE(dialog->IsStepping());
    EXPECT_FALSE(nextButton->IsEnabled());
    EXPECT_EQ(bottomColour(*dialog), wxColour(30, 200, 30)) << "the picture before stays until the step ends";
    dialog->HandleWindowEvent(next); // a press while the step runs asks nothing more
    hold = false;
    ASSERT_TRUE(PumpUntil([&] { return !dialog->IsStepping(); }));
    EXPECT_EQ(bottomColour(*dialog), wxColour(30, 30, 200));
    EXPECT_TRUE(nextButton->IsEnabled());
    // One request for opening and one for the step: the second press sent none.
    EXPECT_EQ(camera.Requests().size(), 2u);

    // Closed while the camera holds its answer: the step ends with the source and draws nothing.
    hold = true;
    dialog->HandleWindowEvent(next);
    ASSERT_TRUE(PumpUntil([&] { return held == 2; }));
    // The window and the test both give up the source here, and the events are run so that the
    // window really goes. From then on the running step is the one owner left.
    dialog->Destroy();
    left.reset();
    PumpEvents();
    EXPECT_FALSE(watched.expired()) << "the step still holds its source";
    // The wait must run out with the step still held. The camera holds an answer for three seconds
    // at most, so the checks up to here have to stay well below that.
    EXPECT_FALSE(VBackgroundFetch::WaitForAll(std::chrono::milliseconds(50))) << "the program's end would wait for it";
    hold = false;
    EXPECT_TRUE(VBackgroundFetch::WaitForAll(std::chrono::seconds(10)));
    // The order is the point: once WaitForAll reports the end, the source must be gone already, or
    // the program could shut down while it is still being released.
    EXPECT_TRUE(watched.expired()) << "released before the step counts as ended";
    // Runs whatever the ended step left for the GUI thread; with the window gone it must do no
    // harm.
    PumpEvents();
}

TEST_F(KespDetails, TheRailProfilePictureOfAnOverstepComesFromThePprServerOrTheViewSaysItHasNone)
{
    const VBytes picture = PngBytes(200, 100, wxColour(30, 30, 200));
    VTestReplyServer ppr(8, [&](const VBytes&) { return LengthPrefixed(picture); });
    // Taken from a server that ends with the block below, which gives a port number where nobody
    // listens any more and a connection fails.
    std::uint16_t closedPort = 0;
    {
        VTestReplyServer gone(8, [](const VBytes&) { return VTestReply{}; });
        closedPort = gone.Port();
    }
    struct Case
    {
        const char* name;
        std::uint16_t port;
        bool shown;
    };
    for (const Case& c : std::vector<Case>{{"served", ppr.Port(), true}, {"no server", closedPort, false}})
    {
        SCOPED_TRACE(c.name);
        // Set for each case before the list is asked, as both cases use the same shared options.
        SetCalcOption(L"PPR_SERVER_ADDRESS", L"127.0.0.1");
        SetCalcOption(L"PPR_SERVER_PORT", std::to_wstring(c.port));
        auto* list = new VKespOvrList(frame, 128);
        auto overstep = boost::shared_ptr<VPprOverstep>(new VPprOverstep(FileCode, 7));
        list->AddOverstep(overstep);
        // New for each case, so that an error is counted for the case that caused it.
        VLogCapture log;
        // Copied out while the view is open; the view itself is not touched after it has been
        // answered.
        bool source = false;
        VBytes stream;
        bool buttonsOn = false;
        VModalDialogRecorder recorder(
            [&](wxDialog* dialog)
            {
                if (auto* view = dynamic_cast<VImageViewDialog*>(dialog))
                {
                    // The failed case must still open the view, but with no source, so the stream
                    // is read just when there is one.
                    source = view->GetSource() != nullptr;
                    if (source)
                        stream = view->GetSource()->GetImageStream();
                    buttonsOn = view->FindWindow(wxID_SAVEAS)->IsEnabled();
                }
                return int(wxID_CANCEL);
            });
        // True means that the request was accepted. The view opens later, once the exchange has
        // ended and the events are run.
        EXPECT_TRUE(list->ShowOverstepImages(VKespOvrList::ProfileImage, 0));
        ASSERT_TRUE(PumpUntil([&] { return recorder.GetDialogs().size() == 1; }));
        EXPECT_EQ(Utf8(recorder.GetDialogs()[0].title), "Отступление: " + WStringToUtf8(overstep->GetDescription()));
        EXPECT_EQ(source, c.shown);
        EXPECT_EQ(buttonsOn, c.shown) << "a view without a source has its buttons off";
        if (c.shown)
        {
            EXPECT_EQ(stream, picture);
            ASSERT_FALSE(ppr.Requests().empty());
            // The request is made again from the overstep's file and frame codes and compared byte
            // for byte, so a wrong frame or a changed layout shows up.
            const VFrameCodeRequest asked = MakeFrameCodeRequest(FileCode, 7, 0);
            EXPECT_EQ(ppr.Requests().back(), VBytes(asked.begin(), asked.end()));
        }
        else
        {
            bool logged = false;
            for (const std::string& text : log.Texts(LogLevelError))
                logged |= text.rfind("Ошибка при получении изображения подвагонной камеры. ", 0) == 0;
            // rfind at position 0 tests how the text begins; what follows the fixed beginning is
            // the cause of the failure and is not compared.
            EXPECT_TRUE(logged);
        }
        // The list goes before the next round makes another with the same id.
        list->Destroy();
        PumpEvents();
    }
}

TEST_F(KespDetails, AGapTitleNamesTheGapsItHoldsCutToWholeMillimetres)
{
    struct Case
    {
        float left;
        float right;
        const char* title;
    };
    // Cut, not rounded: 12.7 gives 12 and 9.9 gives 9. A side of -1 is left out, while 0 is a
    // measured gap and is named.
    for (const Case& c : std::vector<Case>{{12.7f, -1, "1 км 500 м: левый 12 мм"},
                                           {-1, 3.2f, "1 км 500 м: правый 3 мм"},
                                           {0, 9.9f, "1 км 500 м: левый 0 мм; правый 9 мм"}})
    {
        SCOPED_TRACE(c.title);
        VKespGapRow gap;
        gap.left = c.left;
        gap.right = c.right;
        gap.position = VWayCoord(1, 500.2f);
        EXPECT_EQ(WStringToUtf8(VKespZazorList::GetGapTitle(gap)), c.title);
    }
}

TEST_F(KespDetails, AGapRowShowsBothCameraSidesEvenWhenTheCamerasCannotBeReached)
{
    auto* list = new VKespZazorList(frame, 132);
    VKespGapRecord record;
    // Side 1 is the right rail: 7.5 must appear on the right and -1, not measured, on the left.
    record.side = 1;
    record.value = 7.5f;
    record.coord = 500.9;
    record.dpp = 2004;
    // The same place is shown in two ways: the way coordinate is rounded to 1 km 501 m in the
    // texts, the plain coordinate stands as 500.90 in the log.
    record.wayCoord = VWayCoord(1, 500.9f);
    // The gap becomes row 0 and the separator row 1; the selections below rely on that.
    list->AddGap(record);
    list->AddSeparator();
    VLogCapture log;
    // Just the number is used after the dialogs have closed; the pointers must not be followed
    // then.
    std::vector<VDualImageViewDialog*> shown;
    {
        VModalDialogRecorder recorder(
            [&](wxDialog* dialog)
            {
                // The message boxes reach the recorder too, so the cast picks out the picture view
                // among them.
                if (auto* pictures = dynamic_cast<VDualImageViewDialog*>(dialog))
                {
                    shown.push_back(pictures);
                    EXPECT_EQ(Utf8(pictures->GetText(-1)->GetValue()), "Левая сторона :: Изображение отсутствует");
                    EXPECT_EQ(Utf8(pictures->GetText(1)->GetValue()), "Правая сторона :: Изображение отсутствует");
                    // The lines must be complete though no picture came, since they are made from
                    // the row and not from the camera's answer.
                    EXPECT_EQ(pictures->GetLines(-1),
                              (std::vector<std::wstring>{L"Зазор: -1 мм", L"Левая нить. 1 км 501 м"}));
                    EXPECT_EQ(pictures->GetLines(1),
                              (std::vector<std::wstring>{L"Зазор: 7.5 мм", L"Правая нить. 1 км 501 м"}));
                }
                return int(wxID_CANCEL);
            });
        // Names no row: the list has to take the row from its own selection, which the three
        // activations below change.
        wxListEvent activation(wxEVT_LIST_ITEM_ACTIVATED, list->GetId());
        activation.SetEventObject(list);
        // No row selected, then the separator, then the gap.
        list->HandleWindowEvent(activation);
        list->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        list->HandleWindowEvent(activation);
        // The separator is deselected first, so that the gap is the one row selected.
        list->SetItemState(1, 0, wxLIST_STATE_SELECTED);
        list->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        list->HandleWindowEvent(activation);
        // All three activations are answered through the event loop, and the dialogs keep the
        // order of the activations.
        ASSERT_TRUE(PumpUntil([&] { return recorder.GetDialogs().size() == 3; }));
        EXPECT_EQ(Utf8(recorder.GetDialogs()[0].message), "Неверный индекс зазора");
        EXPECT_EQ(Utf8(recorder.GetDialogs()[0].title), "Отступление");
        EXPECT_EQ(Utf8(recorder.GetDialogs()[1].message), "Неверный индекс зазора");
        // The title cuts the gap, 7.5 to 7, while the line over the picture shows 7.5.
        EXPECT_EQ(Utf8(recorder.GetDialogs()[2].title), "Зазор: 1 км 501 м: правый 7 мм");
    }
    EXPECT_EQ(shown.size(), 1U);
    // A missing direction or car orientation is logged as an error but does not stop the view from
    // opening.
    EXPECT_TRUE(log.Has(LogLevelError, L"Для зазора в точке 500.90 не указано направление движения"));
    EXPECT_TRUE(log.Has(LogLevelError, L"Для зазора в точке 500.90 не указана ориентация вагона"));
    bool leftFailure = false;
    bool rightFailure = false;
    for (const std::string& text : log.Texts(LogLevelError))
    {
        // Each side reports its failure on its own, so both beginnings must turn up; the rest of
        // the text is the cause and is left open.
        leftFailure |= text.rfind("Ошибка при получении изображения подвагонной камеры (левая нить). ", 0) == 0;
        rightFailure |= text.rfind("Ошибка при получении изображения подвагонной камеры (правая нить). ", 0) == 0;
    }
    EXPECT_TRUE(leftFailure);
    EXPECT_TRUE(rightFailure);
}

TEST_F(KespDetails, AnOverstepRowShowsItsCameraPicturesAndASeparatorRowSaysSo)
{
    auto* list = new VKespOvrList(frame, 127);
    auto overstep = boost::shared_ptr<VTestOverstep>(new VTestOverstep());
    overstep->wayCoord = VWayCoord(3, 10);
    overstep->kind = 1;
    overstep->degree = 3;
    // Makes the separator row 0 and the overstep row 1.
    list->AddSeparator();
    list->AddOverstep(overstep);
    VLogCapture log;
    VModalDialogRecorder recorder(wxID_CANCEL);
    // False for a row without an overstep, yet the user is still told: this call accounts for the
    // first of the two recorded dialogs.
    EXPECT_FALSE(list->ShowOverstepImages(VKespOvrList::CameraImages, 0));
    EXPECT_TRUE(list->ShowOverstepImages(VKespOvrList::CameraImages, 1));
    ASSERT_TRUE(PumpUntil([&] { return recorder.GetDialogs().size() == 2; }));
    EXPECT_EQ(Utf8(recorder.GetDialogs()[0].message), "Неверный индекс отступления");
    EXPECT_EQ(Utf8(recorder.GetDialogs()[1].title), "Отступление: " + WStringToUtf8(overstep->GetDescription()));
    // The test overstep carries neither a direction nor a car orientation; both are logged and the
    // view opens all the same.
    EXPECT_TRUE(
        log.Has(LogLevelError, L"Для отступления " + overstep->GetDescription() + L" не указано направление движения"));
    EXPECT_TRUE(
        log.Has(LogLevelError, L"Для отступления " + overstep->GetDescription() + L" не указана ориентация вагона"));
}

TEST_F(KespDetails, PicturesAskedForByAListThatIsGoneAreNotShown)
{
    auto* list = new VKespOvrList(frame, 127);
    auto overstep = boost::shared_ptr<VTestOverstep>(new VTestOverstep());
    overstep->degree = 4;
    list->AddOverstep(overstep);
    VModalDialogRecorder recorder(wxID_CANCEL);
    VLogCapture log;
    // Starts the exchange; its result would come back through the events, which are first run
    // after the list has been told to go.
    EXPECT_TRUE(list->ShowOverstepImages(VKespOvrList::CameraImages, 0));
    list->Destroy();
    PumpEvents();
    // The camera's failure is logged once the exchange has ended; no window opens for the list that is gone.
    ASSERT_TRUE(PumpUntil([&] { return !log.Texts(LogLevelError).empty() && log.Texts(LogLevelError).size() >= 3; }));
    // One more run of the events, so that a window wrongly asked for by the finished exchange
    // would open before the recorder is checked.
    PumpEvents();
    EXPECT_TRUE(recorder.GetDialogs().empty());
}

TEST_F(KespDetails, TheOverstepWindowHoldsTheMainAndTheExtraListSideBySide)
{
    VKespOvrsDialog dialog(frame, L"Отступления");
    EXPECT_EQ(Utf8(dialog.GetTitle()), "Отступления");
    ASSERT_NE(dialog.GetMainList(), nullptr);
    ASSERT_NE(dialog.GetExtraList(), nullptr);
    EXPECT_NE(dialog.GetMainList(), dialog.GetExtraList());
    EXPECT_TRUE(dialog.HasFlag(wxRESIZE_BORDER));
    // The lists get their final places when the window is shown and laid out, so their screen
    // positions mean nothing before.
    dialog.Show();
    PumpEvents();
    // Strictly less: the lists must not overlap, and the main one is on the left.
    EXPECT_LT(dialog.GetMainList()->GetScreenRect().GetRight(), dialog.GetExtraList()->GetScreenRect().GetLeft());
}

TEST_F(KespDetails, ScreenshotShowsThePictureWithItsLinesBesideTheEmptySide)
{
    VDualImageViewDialog dialog(frame, std::make_shared<VHeldPictureSource>(320, 240), nullptr,
                                {L"Зазор: 12 мм", L"Левая нить. 1 км 2 м"}, {L"Зазор: -1 мм"}, L"Зазор");
    dialog.Show();
    // Captured again until the picture shows: a loaded machine paints late, and the window of another test on the
    // same display may lie over it until it is raised.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    wxImage screen;
    do
    {
        // Raised, repainted and given its events before each capture, as the picture is taken from
        // the screen and not from the window's own image.
        dialog.Raise();
        dialog.Refresh();
        dialog.Update();
        PumpEvents();
        // Also written to a file, for a look at it by eye. The loop ends on the same limits that
        // are checked below or on the deadline; in the second case the checks then report what did
        // not show.
        screen = dialog_test::CaptureScreenImage(CapturePath("kesp_dual_image_view.png"));
    } while ((!screen.IsOk() ||
              dialog_test::PixelsNear(screen, *dialog.GetPanel(-1), wxColour(200, 30, 30), 40) <= 320 * 150 ||
              dialog_test::DarkPixels(screen, *dialog.GetText(1)) <= 50) &&
             std::chrono::steady_clock::now() < deadline);
    ASSERT_TRUE(screen.IsOk());
    // The picture's red below the two lines fills most of the left panel; the lines and texts are drawn.
    EXPECT_GT(dialog_test::PixelsNear(screen, *dialog.GetPanel(-1), wxColour(200, 30, 30), 40), 320 * 150);
    // The empty side must have none of the picture's red, which would betray a source drawn on the
    // wrong panel.
    EXPECT_EQ(dialog_test::PixelsNear(screen, *dialog.GetPanel(1), wxColour(200, 30, 30), 40), 0);
    // Dark pixels stand for letters: over the picture they are its lines, in the right text field
    // the note that there is no picture.
    EXPECT_GT(dialog_test::DarkPixels(screen, *dialog.GetPanel(-1)), 50);
    EXPECT_GT(dialog_test::DarkPixels(screen, *dialog.GetText(1)), 50);
    dialog.Hide();
}
