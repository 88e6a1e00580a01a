#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include <wx/button.h>
#include <wx/frame.h>
#include <wx/gauge.h>
#include <wx/stattext.h>

#include "uilib/common/MainFrameInstance.h"
#include "uilib/common/VProgressWindow.h"
#include "uilib/common/tests/WxTestApp.h"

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
