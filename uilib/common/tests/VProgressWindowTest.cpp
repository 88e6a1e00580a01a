#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <chrono>
#include <functional>
#include <memory>

#include <wx/button.h>
#include <wx/frame.h>
#include <wx/gauge.h>
#include <wx/gdicmn.h>
#include <wx/stattext.h>
#include <wx/toplevel.h>

#include "baselib/time/tests/WaitFor.h"
#include "uilib/common/MainFrameInstance.h"
#include "uilib/common/VProgressWindow.h"
#include "uilib/common/tests/VProgressShowDelay.h"
#include "uilib/common/tests/WxTestApp.h"
#include "uilib/program/ToolkitCall.h"

namespace
{
// Counts the progress updates, the moments in which the window repaints and takes the user's input.
class CountingProgressWindow : public VProgressWindow
{
public:
    using VProgressWindow::VProgressWindow;
    void Update() override
    {
        ++updates;
        VProgressWindow::Update();
    }
    int updates = 0;
};

void SetGaugeWidth(wxGauge* gauge, int width)
{
    gauge->SetSize(width, gauge->GetSize().GetHeight());
    ASSERT_EQ(gauge->GetSize().GetWidth(), width);
}

// The area of a child window within the capture of its top window.
wxRect AreaIn(const wxWindow& top, const wxWindow& child)
{
    wxRect area = child.GetScreenRect();
    area.Offset(-top.GetScreenPosition());
    return area;
}

void ClickCancel(VProgressWindow& window)
{
    wxCommandEvent click(wxEVT_BUTTON, wxID_CANCEL);
    click.SetEventObject(window.GetCancelButton());
    window.GetCancelButton()->GetEventHandler()->ProcessEvent(click);
}
} // namespace

TEST(ProgressWindow, BuildsTheControlsOfItsBarCount)
{
    // The test looks at the progress window, or runs its step in the events the shown window lets run.
    const VProgressShowDelay shownAtOnce(std::chrono::milliseconds::zero());
    struct Case
    {
        unsigned bars;
        bool gauge0, gauge1, line1;
    };
    for (const Case& c : {Case{0, false, false, false}, Case{1, true, false, false}, Case{2, true, true, true}})
    {
        SCOPED_TRACE(c.bars);
        VProgressWindow window(c.bars, L"Загрузка", true, nullptr);
        EXPECT_TRUE(window.IsShown());
        EXPECT_EQ(window.GetTitle(), wxString::FromUTF8("Загрузка"));
        EXPECT_EQ(window.GetSize().GetWidth(), 640);
        EXPECT_NE(window.GetMessageLine(0), nullptr);
        EXPECT_EQ(window.GetGauge(0) != nullptr, c.gauge0);
        EXPECT_EQ(window.GetGauge(1) != nullptr, c.gauge1);
        EXPECT_EQ(window.GetMessageLine(1) != nullptr, c.line1);
        EXPECT_EQ(window.GetCancelButton()->GetLabel(), wxString::FromUTF8("Отмена"));
        if (c.gauge0)
        {
            EXPECT_EQ(window.GetGauge(0)->GetRange(), 200);
        }
        // Calls on what the window lacks are ignored.
        window.SetPosition(1, 5);
        window.Step(1);
        window.SetMessage(1, L"вторая строка");
        window.SetRange(7, 10);
    }
}

TEST(ProgressWindow, DisablesTheOtherWindowsWhileItExists)
{
    // The test looks at the progress window, or runs its step in the events the shown window lets run.
    const VProgressShowDelay shownAtOnce(std::chrono::milliseconds::zero());
    auto* frame = new wxFrame(nullptr, wxID_ANY, "main");
    frame->Show();
    MainFrameInstance() = frame;
    {
        std::unique_ptr<VProgressInterface> progress(CreateProgressWindow(1, L"Работа", false));
        auto* window = dynamic_cast<VProgressWindow*>(progress.get());
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->GetParent(), frame);
        EXPECT_FALSE(frame->IsEnabled());
        EXPECT_TRUE(window->IsEnabled());
        EXPECT_FALSE(window->GetCancelButton()->IsEnabled());
        progress->SetMessage(0, L"Шаг 1");
        EXPECT_EQ(window->GetMessageLine(0)->GetLabel(), wxString::FromUTF8("Шаг 1"));
    }
    EXPECT_TRUE(frame->IsEnabled());
    MainFrameInstance() = nullptr;
    frame->Destroy();
    PumpEvents();
}

TEST(ProgressWindow, PulsesUntilARangeIsSetAndAgainAfterRangeZero)
{
    // The test looks at the progress window, or runs its step in the events the shown window lets run.
    const VProgressShowDelay shownAtOnce(std::chrono::milliseconds::zero());
    CountingProgressWindow window(1, L"Работа", true, nullptr);
    EXPECT_FALSE(window.IsDeterminate(0));
    window.SetPosition(0, 50);
    EXPECT_EQ(window.updates, 1);
    window.Step(0);
    EXPECT_EQ(window.updates, 2);
    window.SetRange(0, 1000);
    EXPECT_TRUE(window.IsDeterminate(0));
    EXPECT_EQ(window.GetGauge(0)->GetRange(), 1000);
    window.SetRange(0, 0);
    EXPECT_FALSE(window.IsDeterminate(0));
    EXPECT_EQ(window.GetGauge(0)->GetRange(), 1000);
}

TEST(ProgressWindow, SkipsChangesBelowOnePixelOfTheBar)
{
    // The test looks at the progress window, or runs its step in the events the shown window lets run.
    const VProgressShowDelay shownAtOnce(std::chrono::milliseconds::zero());
    CountingProgressWindow window(1, L"Работа", true, nullptr);
    window.SetRange(0, 100);
    SetGaugeWidth(window.GetGauge(0), 300);
    const int before = window.updates;
    window.SetPosition(0, 1);
    EXPECT_EQ(window.GetGauge(0)->GetValue(), 0);
    EXPECT_EQ(window.updates, before);
    window.SetPosition(0, 2);
    EXPECT_EQ(window.GetGauge(0)->GetValue(), 2);
    EXPECT_EQ(window.updates, before + 1);
}

TEST(ProgressWindow, StepsRepaintOncePerPixel)
{
    // The test looks at the progress window, or runs its step in the events the shown window lets run.
    const VProgressShowDelay shownAtOnce(std::chrono::milliseconds::zero());
    CountingProgressWindow window(1, L"Работа", true, nullptr);
    window.SetRange(0, 1000);
    SetGaugeWidth(window.GetGauge(0), 250);
    const int before = window.updates;
    for (int i = 0; i < 1000; ++i)
        window.Step(0);
    EXPECT_EQ(window.GetGauge(0)->GetValue(), 1000);
    EXPECT_EQ(window.updates - before, 250);
    window.Step(0);
    EXPECT_EQ(window.GetGauge(0)->GetValue(), 1000);
}

TEST(ProgressWindow, AMessageOfEveryRowRepaintsOnlyAfterAPause)
{
    // The test looks at the progress window, or runs its step in the events the shown window lets run.
    const VProgressShowDelay shownAtOnce(std::chrono::milliseconds::zero());
    CountingProgressWindow window(1, L"Работа", true, nullptr);
    const int before = window.updates;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 1000; ++i)
        window.SetMessage(0, L"Строка " + std::to_wstring(i));
    const auto pauses = (std::chrono::steady_clock::now() - start) / std::chrono::milliseconds(50);
    EXPECT_GE(window.updates - before, 1) << "the first message is shown at once";
    EXPECT_LE(window.updates - before, pauses + 1);
    EXPECT_EQ(window.GetMessageLine(0)->GetLabel(), wxString::FromUTF8("Строка 999")) << "the next repaint shows it";
}

TEST(ProgressWindow, CancelAskedAndConfirmedIsSeenAtTheNextUpdate)
{
    // The test looks at the progress window, or runs its step in the events the shown window lets run.
    const VProgressShowDelay shownAtOnce(std::chrono::milliseconds::zero());
    VProgressWindow window(1, L"Работа", true, nullptr);
    {
        VModalDialogRecorder refuse(wxID_NO);
        ClickCancel(window);
        ASSERT_EQ(refuse.GetDialogs().size(), 1u);
        EXPECT_EQ(refuse.GetDialogs()[0].message, wxString::FromUTF8("Прервать текущую операцию?"));
        EXPECT_EQ(refuse.GetDialogs()[0].title, wxString::FromUTF8("Вопрос"));
    }
    window.Update();
    EXPECT_TRUE(window.IsShown());
    EXPECT_FALSE(window.IsCancelled());
    EXPECT_TRUE(window.GetCancelButton()->IsEnabled());
    {
        VModalDialogRecorder confirm(wxID_YES);
        ClickCancel(window);
    }
    EXPECT_FALSE(window.IsCancelled());
    window.SetMessage(0, L"дальше");
    EXPECT_FALSE(window.IsShown());
    EXPECT_TRUE(window.IsCancelled());
}

TEST(ProgressWindow, ScreenshotShowsTheWindow)
{
    // The test looks at the progress window, or runs its step in the events the shown window lets run.
    const VProgressShowDelay shownAtOnce(std::chrono::milliseconds::zero());
    VProgressWindow window(2, L"Загрузка проездов", true, nullptr);
    window.SetMessage(0, L"Файл 3 из 10");
    window.SetRange(0, 10);
    window.SetPosition(0, 3);
    window.SetMessage(1, L"Чтение блоков");
    const std::string path = CapturePath("progress-window.png");
    // Each line is drawn: its text colour is on the screen where it stands.
    const auto lineInk = [&](const wxImage& shown, unsigned line)
    {
        const wxStaticText* text = window.GetMessageLine(line);
        return CountPixelsNear(shown.GetSubImage(AreaIn(window, *text)), text->GetForegroundColour());
    };
    // The share of the bar's middle row in the colour of its start.
    const wxGauge* gauge = window.GetGauge(0);
    const auto filledOf = [&](const wxImage& shown)
    {
        const wxImage bar = shown.GetSubImage(AreaIn(window, *gauge));
        const wxImage row = bar.GetSubImage(wxRect(0, bar.GetHeight() / 2, bar.GetWidth(), 1));
        const int start = row.GetWidth() / 10;
        const wxColour fill(row.GetRed(start, 0), row.GetGreen(start, 0), row.GetBlue(start, 0));
        return static_cast<double>(CountPixelsNear(row, fill, 8)) / row.GetWidth();
    };
    const wxImage shown = CaptureWindowUntil(window, path,
                                             [&](const wxImage& capture) {
                                                 return lineInk(capture, 0) > 20 && lineInk(capture, 1) > 20 &&
                                                        std::abs(filledOf(capture) - 0.3) <= 0.05;
                                             });
    ASSERT_TRUE(shown.IsOk()) << path;
    EXPECT_EQ(window.GetMessageLine(0)->GetLabel(), wxString::FromUTF8("Файл 3 из 10"));
    EXPECT_EQ(window.GetMessageLine(1)->GetLabel(), wxString::FromUTF8("Чтение блоков"));
    for (unsigned line : {0u, 1u})
    {
        SCOPED_TRACE(line);
        ASSERT_TRUE(window.GetMessageLine(line)->IsShownOnScreen());
        EXPECT_GT(lineInk(shown, line), 20);
    }
    // The bar is drawn filled three tenths of its way: along its middle row, the colour of its start reaches
    // that far.
    ASSERT_TRUE(gauge->IsShownOnScreen());
    EXPECT_EQ(gauge->GetValue(), 3);
    EXPECT_NEAR(filledOf(shown), 0.3, 0.05);
}

namespace
{
bool AProgressWindowIsOnScreen()
{
    for (const wxWindow* window : wxTopLevelWindows)
        if (dynamic_cast<const VProgressWindow*>(window) != nullptr && window->IsShown())
            return true;
    return false;
}

// A real click of the mouse's left button in the middle of the frame's child, made as soon as the shared test display
// would bring it there: the X server serves this program alone meanwhile, so that no other program takes the pointer,
// moves it or raises a window between the look and the click. While another program holds the pointer (a menu of its
// own is up) or a window of its lies over the point, the server is let go and the click waits. Once it returns true,
// the server has made the click's events and sent them to the program, which has not read them yet.
bool ClickWhereItLands(const wxWindow& frame, const wxWindow& child)
{
    using WindowOf = void* (*)(void* widget);
    using XidOf = unsigned long (*)(void* window);
    using FakeMotion = int (*)(Display*, int screen, int x, int y, unsigned long delay);
    using FakeButton = int (*)(Display*, unsigned int button, int press, unsigned long delay);
    const auto windowOf = ToolkitCall<WindowOf>("gtk_widget_get_window");
    const auto xidOf = ToolkitCall<XidOf>("gdk_x11_window_get_xid");
    const auto move = ToolkitCall<FakeMotion>("XTestFakeMotionEvent");
    const auto press = ToolkitCall<FakeButton>("XTestFakeButtonEvent");
    if (windowOf == nullptr || xidOf == nullptr || move == nullptr || press == nullptr)
        return false;
    Display* display = wxGetX11Display();
    const Window root = DefaultRootWindow(display);
    const Window own = xidOf(windowOf(frame.GetHandle()));
    const wxRect area = child.GetScreenRect();
    const int x = area.GetLeft() + area.GetWidth() / 2;
    const int y = area.GetTop() + area.GetHeight() / 2;
    return WaitFor(
        [&]
        {
            XGrabServer(display);
            const bool free = XGrabPointer(display, root, False, 0, GrabModeAsync, GrabModeAsync, None, None,
                                           CurrentTime) == GrabSuccess;
            if (free)
                XUngrabPointer(display, CurrentTime);
            int atX = 0;
            int atY = 0;
            Window top = None;
            const bool ours = XTranslateCoordinates(display, root, root, x, y, &atX, &atY, &top) && top == own;
            if (free && ours)
            {
                move(display, -1, x, y, 0);
                press(display, Button1, True, 0);
                press(display, Button1, False, 0);
            }
            XUngrabServer(display);
            XSync(display, False);
            return free && ours;
        },
        std::chrono::seconds(60), std::chrono::milliseconds(10));
}

// The user's action on the main window reaches it with no operation running (acted counts it), and is thrown away
// when made between two steps of an operation that ends before its window is due; the frame goes at the end.
void ExpectItActsOnlyWithNoOperation(wxFrame* frame, const std::function<void()>& action, const int& acted)
{
    action();
    ASSERT_TRUE(PumpEventsUntil([&] { return acted == 1; })) << "the action reaches the window with no operation";
    {
        VProgressWindow window(1, L"Импорт", true);
        window.SetRange(0, 10);
        window.Step(0);
        action();
        window.Step(0);
        EXPECT_FALSE(window.IsBuilt());
    }
    PumpEvents();
    EXPECT_EQ(acted, 1);
    EXPECT_TRUE(frame->IsEnabled());
    MainFrameInstance() = nullptr;
    frame->Destroy();
    PumpEvents();
}
} // namespace

// A short operation shows no window and leaves the other windows enabled; one that lasts past the delay shows
// its window at its next progress call, not sooner, with the title, messages and bars it gave meanwhile.
TEST(ProgressWindow, AppearsOnlyOnceTheOperationHasLastedTheDelayWithWhatItWasGiven)
{
    constexpr std::chrono::milliseconds delay(600);
    const VProgressShowDelay shown(delay);
    auto* frame = new wxFrame(nullptr, wxID_ANY, "main");
    frame->Show();
    MainFrameInstance() = frame;
    {
        const auto begun = std::chrono::steady_clock::now();
        CountingProgressWindow window(2, L"Загрузка", true);
        window.SetTitle(L"Импорт");
        window.SetMessage(0, L"Файл 1 из 4");
        window.SetMessage(1, L"Строки");
        window.SetRange(0, 4);
        window.SetPosition(0, 9); // beyond the range: held at its end
        window.SetPosition(0, 1);
        window.Step(0);
        window.Step(1); // a pulsing bar's step changes nothing
        window.SetRange(1, 100);
        window.SetPosition(1, 40);
        for (unsigned row = 0; row < 5; ++row)
            window.Step(1);
        if (std::chrono::steady_clock::now() - begun < delay)
        {
            EXPECT_FALSE(window.IsBuilt());
            EXPECT_FALSE(AProgressWindowIsOnScreen());
            EXPECT_TRUE(frame->IsEnabled());
            EXPECT_EQ(window.GetGauge(0), nullptr);
        }
        const auto deadline = begun + std::chrono::seconds(30);
        while (!window.IsBuilt() && std::chrono::steady_clock::now() < deadline)
            window.Update();
        ASSERT_TRUE(window.IsBuilt());
        EXPECT_GE(std::chrono::steady_clock::now() - begun, delay);
        EXPECT_TRUE(window.IsShown());
        EXPECT_EQ(window.GetParent(), frame);
        EXPECT_FALSE(frame->IsEnabled());
        EXPECT_EQ(window.GetTitle(), wxString::FromUTF8("Импорт"));
        EXPECT_EQ(window.GetMessageLine(0)->GetLabel(), wxString::FromUTF8("Файл 1 из 4"));
        EXPECT_EQ(window.GetMessageLine(1)->GetLabel(), wxString::FromUTF8("Строки"));
        EXPECT_TRUE(window.IsDeterminate(0));
        EXPECT_EQ(window.GetGauge(0)->GetRange(), 4);
        EXPECT_EQ(window.GetGauge(0)->GetValue(), 2);
        EXPECT_EQ(window.GetGauge(1)->GetRange(), 100);
        EXPECT_EQ(window.GetGauge(1)->GetValue(), 45);
        EXPECT_TRUE(window.GetCancelButton()->IsEnabled());
        // Shown, it repaints and takes the user's input at each update as before.
        const int updates = window.updates;
        window.SetPosition(0, 4);
        EXPECT_EQ(window.updates, updates + 1);
        EXPECT_EQ(window.GetGauge(0)->GetValue(), 4);
    }
    EXPECT_TRUE(frame->IsEnabled());
    EXPECT_FALSE(AProgressWindowIsOnScreen());
    MainFrameInstance() = nullptr;
    frame->Destroy();
    PumpEvents();
}

// A question asked during the operation goes over its window, shown for it at once with what it was given.
TEST(ProgressWindow, IsShownAtOnceForAQuestionWithWhatItWasGiven)
{
    const VProgressShowDelay shown(std::chrono::minutes(10));
    VProgressWindow window(1, L"Работа", false, nullptr);
    window.SetMessage(0, L"Шаг");
    window.Update();
    EXPECT_FALSE(window.IsBuilt());
    EXPECT_FALSE(window.IsCancelled());
    window.ShowNow();
    ASSERT_TRUE(window.IsBuilt());
    EXPECT_TRUE(window.IsShown());
    EXPECT_EQ(window.GetMessageLine(0)->GetLabel(), wxString::FromUTF8("Шаг"));
    EXPECT_FALSE(window.GetCancelButton()->IsEnabled());
}

// A click on the main window made while an operation runs is thrown away, as the disabled window throws it away
// while the progress window is shown: the operation that ends before its window is due drops it too, so that a
// command clicked twice does not start again once the first run is over. The same click with no operation acts.
TEST(ProgressWindow, AClickMadeDuringAShortRunDoesNotActAfterIt)
{
    const VProgressShowDelay shown(std::chrono::minutes(10));
    // In a corner of the shared display, above the windows of the other tests, where the real click lands on it.
    const wxSize screen = wxGetDisplaySize();
    auto* frame = new wxFrame(nullptr, wxID_ANY, "main", wxPoint(screen.x - 220, screen.y - 140), wxSize(200, 120),
                              wxDEFAULT_FRAME_STYLE | wxSTAY_ON_TOP);
    auto* button = new wxButton(frame, wxID_ANY, "Импорт", wxPoint(20, 20), wxSize(120, 40));
    int clicks = 0;
    button->Bind(wxEVT_BUTTON, [&](wxCommandEvent&) { ++clicks; });
    frame->Show();
    frame->Raise();
    MainFrameInstance() = frame;
    ASSERT_TRUE(PumpEventsUntil([&] { return button->IsShownOnScreen() && button->GetScreenPosition().x > 0; }));
    PumpEvents();
    const auto click = [&] { ASSERT_TRUE(ClickWhereItLands(*frame, *button)) << "the display let the click land"; };
    ExpectItActsOnlyWithNoOperation(frame, click, clicks);
}

// A request to close the main window (its close box) made during a short run is thrown away as its clicks are: the
// disabled window ignores it while the progress window is shown, and the program must not close after the run. The
// same request with no operation reaches the window.
TEST(ProgressWindow, AClosingOfTheMainWindowAskedDuringAShortRunDoesNotActAfterIt)
{
    const VProgressShowDelay shown(std::chrono::minutes(10));
    auto* frame = new wxFrame(nullptr, wxID_ANY, "main");
    int closings = 0;
    frame->Bind(wxEVT_CLOSE_WINDOW,
                [&](wxCloseEvent& event)
                {
                    ++closings;
                    event.Veto();
                });
    frame->Show();
    MainFrameInstance() = frame;
    ASSERT_TRUE(PumpEventsUntil([&] { return frame->IsShownOnScreen(); }));
    using WindowOf = void* (*)(void* widget);
    using XidOf = unsigned long (*)(void* window);
    const auto windowOf = ToolkitCall<WindowOf>("gtk_widget_get_window");
    const auto xidOf = ToolkitCall<XidOf>("gdk_x11_window_get_xid");
    ASSERT_NE(windowOf, nullptr);
    ASSERT_NE(xidOf, nullptr);
    Display* display = wxGetX11Display();
    const auto askToClose = [&]
    {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = xidOf(windowOf(frame->GetHandle()));
        event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, event.xclient.window, False, NoEventMask, &event);
        // The server has sent the request to the program, which has not read it yet.
        XSync(display, False);
    };
    ExpectItActsOnlyWithNoOperation(frame, askToClose, closings);
}
