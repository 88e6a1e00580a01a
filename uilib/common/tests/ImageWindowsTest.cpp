// The picture panel and the image viewer on the test display.

#include <gtest/gtest.h>

#include <filesystem>
#include <future>

#include <wx/button.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/WidePaths.h"
#include "calclib/joints/VImageSource.h"
#include "uilib/common/CaptionedPicture.h"
#include "uilib/common/VImagePanel2.h"
#include "uilib/common/VImageViewDialog.h"
#include "uilib/common/tests/DialogDriving.h"
#include "uilib/common/tests/WxTestApp.h"

namespace
{
// A PNG of one colour.
std::vector<std::uint8_t> PngOf(int width, int height, const wxColour& colour)
{
    wxImage image(width, height);
    image.SetRGB(wxRect(0, 0, width, height), colour.Red(), colour.Green(), colour.Blue());
    return EncodeImage(image, wxBITMAP_TYPE_PNG);
}

// A source of pictures in memory, one per frame; frame 2 has none. With a gate, a step forward waits for it (five
// seconds at most, as a server's time limit) as for a slow server.
class VFramesSource : public VImageSource
{
public:
    // The frame number has its initial 0 before the constructor body runs, so Show makes the
    // picture of frame 0 and a new source has one at once.
    VFramesSource() : VImageSource(std::chrono::milliseconds(100)) { Show(); }
    std::wstring GetImageName() const override { return L"frame" + std::to_wstring(frame); }
    std::wstring GetPositionText() const override { return L"12 км 300 м"; }
    std::wstring GetDppText() const override { return L"100"; }
    std::wstring GetDateText() const override { return L"01.02.2025 10:00:00"; }
    std::wstring GetDirectionText() const override { return L"10101-1"; }
    std::wstring GetCaption() const override { return L"10101-1 12 км 300 м"; }
    bool HasRuler() const override { return true; }
    double GetScale() const override { return 2.0; }
    bool GetOrientation() const override { return false; }
    void StepBack() override { --frame, Show(); }
    void StepForward() override
    {
        // A source without a gate holds an invalid future and steps at once. The result of the
        // wait is ignored: after five seconds the step goes ahead even if the gate was never
        // opened.
        if (gate.valid())
            gate.wait_for(std::chrono::seconds(5));
        ++frame, Show();
    }
    void CommitShift() override { ++commits; }
    std::int64_t GetFrameIndex() const override { return frame; }
    void GoToFrame(std::int64_t index) override { frame = index, Show(); }

    int commits = 0;
    std::shared_future<void> gate;

private:
    // Height and colour tell the frames apart: frame 0 is 200 by 100 and blue, frame 1 is 200 by
    // 110 and green. For frame 2 nothing is assigned, so image isn't touched here.
    void Show()
    {
        if (frame != 2)
            image = PngOf(200, 100 + 10 * static_cast<int>(frame), frame % 2 == 0 ? *wxBLUE : *wxGREEN);
    }
    std::int64_t frame = 0;
};

// The panel drawn into a bitmap of its size.
wxImage Drawn(const VImagePanel2& panel)
{
    // The inner block ends the DC, and with it its hold on the bitmap, before the bitmap is
    // converted.
    wxBitmap bitmap(panel.GetClientSize(), 24);
    {
        wxMemoryDC dc(bitmap);
        panel.Draw(dc);
    }
    return bitmap.ConvertToImage();
}

// White has full green and blue and so fails the test; the margins leave room for a red that isn't
// quite pure.
bool IsRed(const wxImage& image, int x, int y)
{
    return image.GetRed(x, y) > 200 && image.GetGreen(x, y) < 60 && image.GetBlue(x, y) < 60;
}

// Gives each test a shown frame as parent for its panels and dialogs.
class Owner : public testing::Test
{
protected:
    Owner() : frame(new wxFrame(nullptr, wxID_ANY, "owner", wxDefaultPosition, wxSize(800, 600)))
    {
        EnsureWxStarted();
        RegisterPictureHandlers();
        frame->Show();
    }
    ~Owner() override
    {
        // A top-level window is deleted later, from the event loop, so the events are pumped to
        // finish it before the next test.
        frame->Destroy();
        PumpEvents();
    }

    // The panel is a child of the frame and goes with it. The pixel positions in the tests rely on
    // its size of 400 by 300.
    VImagePanel2* Panel(const wxColour& colour)
    {
        auto* panel = new VImagePanel2(frame, wxID_ANY, wxDefaultPosition, wxSize(400, 300));
        panel->SetSize(400, 300);
        wxImage image(100, 50);
        image.SetRGB(wxRect(0, 0, 100, 50), colour.Red(), colour.Green(), colour.Blue());
        panel->SetImage(image);
        return panel;
    }

    // The handler runs before this returns, so a test can check the panel right away. With a delta
    // of 120, a rotation of 240 is two notches and 60 is half of one.
    static void Send(VImagePanel2* panel, wxEventType type, int x, int y, int rotation = 0, bool left = false)
    {
        wxMouseEvent event(type);
        event.SetPosition(wxPoint(x, y));
        event.m_wheelRotation = rotation;
        event.m_wheelDelta = 120;
        event.m_leftDown = left;
        event.SetEventObject(panel);
        panel->GetEventHandler()->ProcessEvent(event);
    }

    wxFrame* frame;
};

TEST_F(Owner, ThePanelIsBlackWithoutAPictureAndAPictureSmallerThanItSettlesBottomRight)
{
    auto* panel = Panel(*wxBLUE);
    panel->Clear();
    EXPECT_EQ(CountPixelsNear(Drawn(*panel), *wxBLACK, 5), 400L * 300L);
    wxImage image(100, 50);
    image.SetRGB(wxRect(0, 0, 100, 50), 0, 0, 255);
    panel->SetImage(image);
    panel->SetRulerOn(false);
    EXPECT_EQ(Drawn(*panel).GetBlue(10, 10), 255) << "drawn at the top left before any step";
    Send(panel, wxEVT_MOUSEWHEEL, 10, 10, 60); // less than a notch: the zoom stays, the picture is clamped
    EXPECT_EQ(panel->GetZoom(), 1);
    // In the bottom right corner the 100 by 50 picture covers x 300 to 399 and y 250 to 299, so
    // (300, 250) is its first pixel and (299, 249) is just outside.
    const wxImage drawn = Drawn(*panel);
    EXPECT_EQ(drawn.GetBlue(399, 299), 255);
    EXPECT_EQ(drawn.GetBlue(300, 250), 255);
    EXPECT_EQ(drawn.GetBlue(299, 249), 0);
    Send(panel, wxEVT_MOUSEWHEEL, 10, 10, -120);
    EXPECT_EQ(panel->GetZoom(), 1) << "never below 1";
    // Two notches at once add two steps: 1 becomes 3.
    Send(panel, wxEVT_MOUSEWHEEL, 10, 10, 240);
    EXPECT_EQ(panel->GetZoom(), 3);
}

TEST_F(Owner, TheRulerMarksMillimetresAtTheMouse)
{
    struct Case
    {
        int zoom;
        bool everyMillimetre;
    };
    // The 3 mm tick is expected at zoom 3 only, though a millimetre takes one pixel in all three
    // cases: the zoom decides, not the room on the screen.
    for (const Case& c : std::vector<Case>{{1, false}, {2, false}, {3, true}})
    {
        SCOPED_TRACE(c.zoom);
        // A new panel for each case, because the zoom reached in one would carry over to the next.
        auto* panel = Panel(*wxWHITE);
        panel->SetScale(1.0 / c.zoom); // one pixel a millimetre at every zoom
        // From zoom 1, zoom 3 takes 120 * 2 = 240, two notches. At zoom 1 there is nothing to
        // turn.
        if (c.zoom > 1)
            Send(panel, wxEVT_MOUSEWHEEL, 1, 1, 120 * (c.zoom - 1));
        ASSERT_EQ(panel->GetZoom(), c.zoom);
        Send(panel, wxEVT_MOTION, 200, 250);
        const wxImage drawn = Drawn(*panel);
        // Pixels to a millimetre. Heights above the mouse are millimetres times k, while the tick
        // lengths to the left are plain pixels.
        const int k = 1;
        EXPECT_TRUE(IsRed(drawn, 200, 250 - 50 * k)) << "the spine";
        EXPECT_TRUE(IsRed(drawn, 200 - 25, 250 - 10 * k)) << "the 10 mm tick";
        EXPECT_TRUE(IsRed(drawn, 200 - 8, 250 - 5 * k)) << "the 5 mm tick";
        EXPECT_FALSE(IsRed(drawn, 200 - 12, 250 - 5 * k)) << "only 10 pixels long";
        EXPECT_EQ(IsRed(drawn, 200 - 3, 250 - 3 * k), c.everyMillimetre) << "the 3 mm tick";
        EXPECT_TRUE(IsRed(drawn, 200 - 70 * k, 250 + 40)) << "the 75 mm bar";
        panel->Destroy();
    }
}

TEST_F(Owner, NoRulerAtTheEdgeOrAfterTheMouseLeftAndAHorizontalOneLiesOnItsSide)
{
    auto* panel = Panel(*wxWHITE);
    panel->SetScale(1.0);
    // The mouse is at x = 0, the very edge, though y is well inside.
    Send(panel, wxEVT_MOTION, 0, 200);
    EXPECT_EQ(CountPixelsNear(Drawn(*panel), *wxRED, 60), 0);
    // This count also proves that the zero counts around it mean no ruler, not a colour the
    // counting misses.
    Send(panel, wxEVT_MOTION, 100, 200);
    EXPECT_GT(CountPixelsNear(Drawn(*panel), *wxRED, 60), 100);
    Send(panel, wxEVT_LEAVE_WINDOW, 100, 200);
    EXPECT_EQ(CountPixelsNear(Drawn(*panel), *wxRED, 60), 0);

    panel->SetHorizontal(true);
    Send(panel, wxEVT_MOTION, 100, 200);
    const wxImage drawn = Drawn(*panel);
    // Turned by -pi/2 with y downwards: the spine runs to the left, the ticks hang down.
    EXPECT_TRUE(IsRed(drawn, 50, 200)) << "the spine";
    // An upright spine would pass here, 50 pixels above the mouse. The turn takes an offset (x, y)
    // to (y, -x): the spine's (0, -50) becomes (-50, 0), and the tick's (-25, -10) becomes (-10,
    // 25).
    EXPECT_FALSE(IsRed(drawn, 100, 150));
    EXPECT_TRUE(IsRed(drawn, 90, 200 + 25)) << "the 10 mm tick";
}

TEST_F(Owner, TheViewerShowsTheFrameUnderItsCaptionsStepsAndExports)
{
    TempFolder folder;
    const std::filesystem::path saved = folder.Path() / "frame.png";
    std::wstring offeredName;
    auto source = std::make_shared<VFramesSource>();
    // The last argument stands in for the question where to save: it notes the name it is offered
    // and answers with a path in the temporary folder.
    auto* dialog = new VImageViewDialog(frame, source, true, true, L"Просмотр изображений",
                                        [&](wxWindow*, const std::wstring& name)
                                        {
                                            offeredName = name;
                                            return platform::ToWide(saved);
                                        });
    const wxImage& shown = dialog->GetPanel()->GetImage();
    ASSERT_TRUE(shown.IsOk());
    // Frame 0 is 100 high and the captions add 55 above it. The pixel (100, 100) checked below
    // therefore lies in the frame, and (2, 2) in the caption band.
    EXPECT_EQ(shown.GetSize(), wxSize(200, 155));
    EXPECT_EQ(shown.GetBlue(100, 100), 255) << "the frame under the captions";
    EXPECT_EQ(shown.GetRed(2, 2), 255) << "white ground";
    // The scanned rows 5 to 49 stay inside the 55 pixels of the caption band, so the blue frame,
    // whose red is 0, can't be counted as text.
    long dark = 0;
    for (int y = 5; y < 50; ++y)
        for (int x = 30; x < 200; ++x)
            dark += shown.GetRed(x, y) < 128;
    EXPECT_GT(dark, 50) << "two caption lines are written";

    // Waits for the step to finish, as it runs off the GUI thread and the panel would still show
    // the old picture. A failed assertion in here leaves only the lambda, not the test.
    const auto click = [&](wxWindowID id)
    {
        wxCommandEvent event(wxEVT_BUTTON, id);
        event.SetEventObject(dialog->FindWindow(id));
        dialog->FindWindow(id)->GetEventHandler()->ProcessEvent(event);
        ASSERT_TRUE(PumpEventsUntil([&] { return !dialog->IsFetching(); }));
    };
    click(wxID_FORWARD);
    // Frame 1 is 110 high, and 110 + 55 = 165.
    EXPECT_EQ(dialog->GetPanel()->GetImage().GetSize(), wxSize(200, 165));
    EXPECT_EQ(dialog->GetPanel()->GetImage().GetGreen(100, 100), 255);
    click(wxID_FORWARD); // frame 2 has no picture: frame 1 stays
    EXPECT_EQ(dialog->GetPanel()->GetImage().GetGreen(100, 100), 255);

    // The name comes from the source, which already stands on frame 2, while the picture saved is
    // the one on the panel, still that of frame 1.
    click(wxID_SAVEAS);
    EXPECT_EQ(offeredName, L"frame2");
    wxImage written(saved.string(), wxBITMAP_TYPE_PNG);
    ASSERT_TRUE(written.IsOk());
    EXPECT_EQ(written.GetSize(), wxSize(200, 165)) << "the composition, captions included";
    dialog->Destroy();
}

TEST_F(Owner, OkCommitsTheShiftAndAViewerWithoutASourceOffersOnlyClosing)
{
    auto source = std::make_shared<VFramesSource>();
    {
        VImageViewDialog dialog(frame, source, false, true, L"Просмотр");
        // With false as the third argument the viewer has no step button at all; with true, as
        // below, it is there but disabled while there is no source.
        EXPECT_EQ(dialog.FindWindow(wxID_FORWARD), nullptr);
        int result = 0;
        // The lambda presses OK while the dialog is modal, and result receives the code it ends
        // with.
        dialog_test::RunModal(
            dialog, [&] { dialog_test::Press(static_cast<wxButton*>(dialog.FindWindow(wxID_OK))); }, result);
        EXPECT_EQ(result, wxID_OK);
        EXPECT_EQ(source->commits, 1);
    }
    VImageViewDialog empty(frame, nullptr, true, true, L"Просмотр");
    for (wxWindowID id : {wxID_BACKWARD, wxID_FORWARD, wxID_SAVEAS, wxID_OK})
        EXPECT_FALSE(empty.FindWindow(id)->IsEnabled()) << id;
    EXPECT_TRUE(empty.FindWindow(wxID_CANCEL)->IsEnabled());
    EXPECT_EQ(empty.GetPanel()->GetSize(), wxSize(640, 480));
    EXPECT_EQ(CountPixelsNear(Drawn(*empty.GetPanel()), *wxBLACK, 5), 640L * 480L);
}
TEST_F(Owner, AStepWaitsOffTheGuiThreadAndTheViewerCanBeClosedMeanwhile)
{
    std::promise<void> answer;
    auto source = std::make_shared<VFramesSource>();
    // Set before the first press, so the step finds a valid gate and stays in it until the promise
    // is kept. That makes the state in between certain, without relying on timing.
    source->gate = answer.get_future().share();
    auto* dialog = new VImageViewDialog(frame, source, true, true, L"Просмотр изображений");
    dialog->Show();
    dialog_test::Press(static_cast<wxButton*>(dialog->FindWindow(wxID_FORWARD)));
    EXPECT_TRUE(dialog->IsFetching()) << "the click returned while the source still waits";
    for (wxWindowID id : {wxID_BACKWARD, wxID_FORWARD, wxID_SAVEAS, wxID_OK})
        EXPECT_FALSE(dialog->FindWindow(id)->IsEnabled()) << id;
    EXPECT_TRUE(dialog->FindWindow(wxID_CANCEL)->IsEnabled());
    // Pressing the disabled button must have no effect.
    dialog_test::Press(static_cast<wxButton*>(dialog->FindWindow(wxID_OK)));
    EXPECT_EQ(source->commits, 0) << "nothing is committed while the step runs";
    answer.set_value();
    ASSERT_TRUE(PumpEventsUntil([&] { return !dialog->IsFetching(); }));
    EXPECT_EQ(dialog->GetPanel()->GetImage().GetGreen(100, 100), 255) << "frame 1, shown when it came";
    EXPECT_TRUE(dialog->FindWindow(wxID_FORWARD)->IsEnabled());

    std::promise<void> never;
    // The gate may be replaced here because the first step is over and no other thread reads it.
    source->gate = never.get_future().share();
    dialog_test::Press(static_cast<wxButton*>(dialog->FindWindow(wxID_FORWARD)));
    dialog->Destroy();
    PumpEvents();
    // Once the test gives up its own pointer, the source lives only as long as something left of
    // the viewer or its step holds it. The weak pointer shows when the last holder lets go,
    // without keeping the source alive itself.
    std::weak_ptr<VFramesSource> watch = source;
    source.reset();
    // Opened only after the viewer is destroyed, so the step has to finish with no window to
    // report to.
    never.set_value();
    EXPECT_TRUE(PumpEventsUntil([&] { return watch.expired(); })) << "the step ended with the viewer gone";
}

TEST_F(Owner, AViewerWithoutASourceShowsTheOneMadeOffTheGuiThreadOrTheError)
{
    auto source = std::make_shared<VFramesSource>();
    VImageViewDialog viewer(frame, nullptr, true, true, L"Просмотр изображений");
    // The function returns a source made beforehand, so the test can compare the pointer the
    // viewer ends up with.
    viewer.FetchSource([source] { return source; });
    ASSERT_TRUE(PumpEventsUntil([&] { return !viewer.IsFetching(); }));
    EXPECT_EQ(viewer.GetSource(), source);
    EXPECT_EQ(viewer.GetPanel()->GetImage().GetBlue(100, 100), 255);
    EXPECT_TRUE(viewer.FindWindow(wxID_OK)->IsEnabled());

    // Created before the failing fetch, so that the error box is recorded rather than left waiting
    // for a user.
    VModalDialogRecorder boxes;
    VImageViewDialog failed(frame, nullptr, true, true, L"Просмотр изображений");
    // The exception is thrown inside the fetch, yet its text has to arrive unchanged in exactly
    // one box, and the viewer stays without a source and with OK disabled.
    failed.FetchSource([]() -> std::shared_ptr<VImageSource> { throw std::runtime_error("connect: Connection refused"); });
    ASSERT_TRUE(PumpEventsUntil([&] { return !failed.IsFetching(); }));
    ASSERT_EQ(boxes.GetDialogs().size(), 1u);
    EXPECT_EQ(boxes.GetDialogs()[0].message, "connect: Connection refused");
    EXPECT_EQ(failed.GetSource(), nullptr);
    EXPECT_FALSE(failed.FindWindow(wxID_OK)->IsEnabled());
}
} // namespace
