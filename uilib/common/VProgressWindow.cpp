#include "uilib/common/VProgressWindow.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <utility>
#include <vector>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "uilib/common/LabelledButton.h"
#include "uilib/common/MainFrameInstance.h"
#include "uilib/common/VMessageBox.h"
#include "uilib/common/VThemeColours.h"
#include "uilib/program/ToolkitCall.h"

namespace
{
constexpr int InitialRange = 200;
constexpr int WindowWidth = 640;
constexpr int ExtraHeight = 8;
// The shortest time between two repaints for a changed message.
constexpr std::chrono::milliseconds MessagePause(50);
// Whether a GDK event is the user's input (GdkEventType, the first member of every event): a window's close box, a
// key, a button, the pointer's motion, a scroll or a touch.
bool IsInput(const void* event)
{
    constexpr int Delete = 0;
    constexpr int MotionNotify = 3;
    constexpr int KeyRelease = 9;
    constexpr int Scroll = 31;
    constexpr int TouchBegin = 37;
    constexpr int TouchCancel = 40;
    const int type = *static_cast<const int*>(event);
    return type == Delete || (type >= MotionNotify && type <= KeyRelease) || type == Scroll ||
           (type >= TouchBegin && type <= TouchCancel);
}

// The events that wait for the program, fetched from the display: the input ones are dispatched now, the others put
// back in their order for the event loop.
void DispatchWaitingInput()
{
    using Take = void* (*)();
    using Use = void (*)(void* event);
    const auto take = ToolkitCall<Take>("gdk_event_get");
    const auto put = ToolkitCall<Use>("gdk_event_put");
    const auto release = ToolkitCall<Use>("gdk_event_free");
    const auto dispatch = ToolkitCall<Use>("gtk_main_do_event");
    if (take == nullptr || put == nullptr || release == nullptr || dispatch == nullptr)
        return;
    std::vector<void*> others;
    while (void* event = take())
    {
        if (IsInput(event))
        {
            dispatch(event);
            release(event);
        }
        else
            others.push_back(event);
    }
    for (void* event : others)
    {
        put(event);
        release(event);
    }
}

// An operation shorter than this shows no window.
std::chrono::milliseconds showDelay(VProgressWindow::ShippedShowDelay);
} // namespace

VProgressWindow::VProgressWindow(unsigned barCount, const std::wstring& title, bool cancellable)
    : VProgressWindow(barCount, title, cancellable, MainFrameInstance())
{
}

VProgressWindow::VProgressWindow(unsigned barCount, const std::wstring& title, bool cancellable, wxWindow* parent)
    : parent(parent), barCount(std::min(barCount, 2u)), cancellable(cancellable),
      begun(std::chrono::steady_clock::now()), title(title)
{
    if (showDelay == std::chrono::milliseconds::zero())
        BuildControls();
}

VProgressWindow::~VProgressWindow()
{
    if (!built)
        DropTheRunsInput();
    // The other windows come back before the dialog goes away, as its owner expects after the delete.
    disabler.reset();
}

void VProgressWindow::DropTheRunsInput()
{
    // The clicks and keys made while the operation ran wait unprocessed when it ends before its window is shown;
    // acted on now, a command clicked twice would start again. They are handed to the toolkit with the other windows
    // disabled, which throws them away as the shown window's disabling does. Only they: a yield would run the timers,
    // the events of threads and the calls queued meanwhile too, behind the back of the caller, which goes on from
    // the window's end (a ride the operation started would end before its caller returns); they wait for the event
    // loop, as they would have waited for the operation's next step. While an error leaves the operation, the box
    // that tells it takes them the same way.
    if (wxTheApp == nullptr || std::uncaught_exceptions() != 0)
        return;
    const wxWindowDisabler disabled(true);
    DispatchWaitingInput();
}

std::chrono::milliseconds VProgressWindow::SetShowDelay(std::chrono::milliseconds delay)
{
    return std::exchange(showDelay, delay);
}

void VProgressWindow::ShowNow()
{
    if (!built)
        BuildControls();
}

void VProgressWindow::ShowWhenDue()
{
    if (!built && std::chrono::steady_clock::now() - begun >= showDelay)
        BuildControls();
}

void VProgressWindow::BuildControls()
{
    built = true;
    wxDialog::Create(parent, wxID_ANY, wxString(title), wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE);
    // Made before the window is shown, so that the window itself stays enabled.
    disabler = std::make_unique<wxWindowDisabler>(true);
    EnableCloseButton(false);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    message0 = new wxStaticText(this, wxID_ANY, wxString(messages[0]));
    sizer->Add(message0, 0, wxALL, wxSizerFlags::GetDefaultBorder());
    if (barCount >= 1)
    {
        bar0 =
            new wxGauge(this, wxID_ANY, InitialRange, wxDefaultPosition, wxDefaultSize, wxGA_HORIZONTAL | wxGA_SMOOTH);
        sizer->Add(bar0, 0, wxALL | wxEXPAND, wxSizerFlags::GetDefaultBorder());
    }
    if (barCount >= 2)
    {
        message1 = new wxStaticText(this, wxID_ANY, wxString(messages[1]));
        sizer->Add(message1, 0, wxALL, wxSizerFlags::GetDefaultBorder());
        bar1 = new wxGauge(this, wxID_ANY, 0, wxDefaultPosition, wxDefaultSize, wxGA_HORIZONTAL | wxGA_SMOOTH);
        sizer->Add(bar1, 0, wxALL | wxEXPAND, wxSizerFlags::GetDefaultBorder());
    }
    for (unsigned bar = 0; bar < barCount; ++bar)
        if (IsDeterminate(bar))
            SetBar(bar, bars[bar].range, bars[bar].position);
    cancelButton = NewLabelledButton(this, wxID_CANCEL, wxString::FromUTF8("Отмена"));
    cancelButton->Enable(cancellable);
    sizer->Add(cancelButton, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, wxSizerFlags::GetDefaultBorder());
    SetSizerAndFit(sizer);
    SetSize(WindowWidth, GetSize().GetHeight() + ExtraHeight);
    Bind(wxEVT_BUTTON, &VProgressWindow::OnCancel, this, wxID_CANCEL);
    Centre(wxBOTH);
    ApplyWindowTheme(this);
    Show();
}

void VProgressWindow::SetBar(unsigned bar, unsigned range, unsigned position)
{
    bars[bar].range = range;
    bars[bar].position = std::min(position, range);
    if (wxGauge* gauge = GetGauge(bar))
    {
        gauge->SetRange(static_cast<int>(std::min<unsigned>(range, INT32_MAX)));
        gauge->SetValue(static_cast<int>(std::min<unsigned>(bars[bar].position, INT32_MAX)));
    }
}

void VProgressWindow::OnCancel(wxCommandEvent& event)
{
    // The operation goes on until its next test, so the user confirms before it is asked to stop; a No
    // leaves everything running as before.
    cancelButton->Enable(false);
    const int answer = VMessageBox(wxString::FromUTF8("Прервать текущую операцию?"), wxString::FromUTF8("Вопрос"),
                                   wxYES_NO | wxICON_WARNING, nullptr);
    cancelButton->Enable(true);
    if (answer == wxID_YES)
        event.Skip(); // the dialog's own handling hides it; the next Update sees that
}

wxGauge* VProgressWindow::GetGauge(unsigned bar) const
{
    return bar == 0 ? bar0 : bar == 1 ? bar1 : nullptr;
}

wxStaticText* VProgressWindow::GetMessageLine(unsigned line) const
{
    return line == 0 ? message0 : line == 1 ? message1 : nullptr;
}

bool VProgressWindow::IsDeterminate(unsigned bar) const
{
    return bar == 0 ? bar0Determinate : bar == 1 ? bar1Determinate : false;
}

int VProgressWindow::UnitsPerPixel(const wxGauge* gauge)
{
    const int range = gauge->GetRange();
    const int width = gauge->GetSize().GetWidth();
    const int pixels = std::min(range, width);
    return pixels > 0 ? std::max(1, range / pixels) : 1;
}

void VProgressWindow::SetRange(unsigned bar, unsigned maximum)
{
    if (bar < barCount)
    {
        bool& determinate = bar == 0 ? bar0Determinate : bar1Determinate;
        determinate = maximum != 0;
        if (maximum != 0)
        {
            bars[bar].range = maximum;
            if (wxGauge* gauge = GetGauge(bar))
                gauge->SetRange(static_cast<int>(std::min<unsigned>(maximum, INT32_MAX)));
        }
    }
    Update();
}

wxGauge* VProgressWindow::CountingGauge(unsigned bar)
{
    wxGauge* gauge = GetGauge(bar);
    if (gauge != nullptr && !IsDeterminate(bar))
    {
        gauge->Pulse();
        Update();
        return nullptr;
    }
    return gauge;
}

void VProgressWindow::SetPosition(unsigned bar, unsigned value)
{
    if (!built)
    {
        if (bar < barCount && IsDeterminate(bar))
            bars[bar].position = std::min(value, bars[bar].range);
        Update();
        return;
    }
    wxGauge* gauge = CountingGauge(bar);
    if (gauge == nullptr)
        return;
    const int position = static_cast<int>(std::min<unsigned>(value, static_cast<unsigned>(gauge->GetRange())));
    if (std::abs(position - gauge->GetValue()) <= UnitsPerPixel(gauge))
        return;
    gauge->SetValue(position);
    Update();
}

void VProgressWindow::Step(unsigned bar)
{
    if (!built)
    {
        if (bar < barCount && IsDeterminate(bar))
            bars[bar].position = std::min(bars[bar].range, bars[bar].position + 1);
        Update();
        return;
    }
    wxGauge* gauge = CountingGauge(bar);
    if (gauge == nullptr)
        return;
    const int position = std::min(gauge->GetRange(), gauge->GetValue() + 1);
    gauge->SetValue(position);
    if (position % UnitsPerPixel(gauge) == 0)
        Update();
}

void VProgressWindow::SetMessage(unsigned line, const std::wstring& text)
{
    if (line < messages.size())
        messages[line] = text;
    if (wxStaticText* shown = GetMessageLine(line))
        shown->SetLabel(wxString(text));
    // A run that names each row it writes changes its message far faster than it can be read, and every repaint
    // lays the window out anew: a message is shown at once, those that follow it within a pause at the next repaint.
    const auto now = std::chrono::steady_clock::now();
    if (now - messageShown < MessagePause)
        return;
    messageShown = now;
    Update();
}

void VProgressWindow::SetTitle(const std::wstring& text)
{
    title = text;
    if (built)
        wxDialog::SetTitle(wxString(text));
}

bool VProgressWindow::IsCancelled()
{
    return cancelled;
}

void VProgressWindow::Update()
{
    ShowWhenDue();
    if (built)
    {
        // The pending events repaint this window and the others. Painting on demand (wxWindow::Update) before the
        // toolkit has laid a changed bar out leaves the bar drawn at its old length for good.
        wxSafeYield(this, true);
        if (!IsShown())
            cancelled = true;
    }
    else if (wxTheApp != nullptr)
    {
        // No events are processed before the window is shown, and the toolkit hands a signal that asks the program
        // to end to its handler only as it processes them: the handler is called here.
        wxTheApp->CheckSignal();
    }
    // The program asked to end stops the operation as the user's cancel does.
    if (VProgramTermination::Instance().IsRequested())
        cancelled = true;
}

VProgressInterface* CreateProgressWindow(unsigned barCount, const std::wstring& title, bool cancellable)
{
    return new VProgressWindow(barCount, title, cancellable);
}

VProgressFactory ProgressWindows()
{
    return [](int bars, const wchar_t* title, VProgressCancel cancel)
    {
        return std::unique_ptr<VProgressInterface>(
            CreateProgressWindow(static_cast<unsigned>(bars), title, cancel == VProgressCancel::Enabled));
    };
}
