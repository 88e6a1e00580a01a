#pragma once

// The window behind VProgressInterface: one or two message lines, up to two bars and "Отмена". An operation
// that ends within a moment shows no window that flashes: the window is built and shown at the first progress
// call once the operation has lasted the show delay, with the messages and bars it was given meanwhile. While it
// is shown every other top-level window is disabled, and the user's input is processed only inside its progress
// calls, so the operation decides where it can stop; before it is shown no input is processed at all.

#include <array>
#include <chrono>
#include <memory>
#include <string>

#include <wx/dialog.h>
#include <wx/utils.h>

#include "baselib/progress/VProgressInterface.h"
#include "uilib/program/VProgramTermination.h"

class wxButton;
class wxGauge;
class wxStaticText;

class VProgressWindow : public wxDialog, public VProgressInterface
{
public:
    // Parent: the program's main frame (may be null). Bar count 0, 1 or 2.
    VProgressWindow(unsigned barCount, const std::wstring& title, bool cancellable);
    VProgressWindow(unsigned barCount, const std::wstring& title, bool cancellable, wxWindow* parent);
    ~VProgressWindow() override;

    // The delay of the programs: long enough that a short import, a report of one ride or a small export does not
    // flash a window; short enough that the user sees a longer one is at work.
    static constexpr std::chrono::milliseconds ShippedShowDelay{1000};
    // How long an operation runs before its window is shown; zero shows it when it is made. Gives the last delay.
    static std::chrono::milliseconds SetShowDelay(std::chrono::milliseconds delay);
    // Builds and shows the window now if it is not yet (a question asked over it, a test looking at it).
    void ShowNow();
    bool IsBuilt() const { return built; }

    void SetRange(unsigned bar, unsigned maximum) override;
    void SetPosition(unsigned bar, unsigned value) override;
    void Step(unsigned bar) override;
    void SetMessage(unsigned line, const std::wstring& text) override;
    void SetTitle(const std::wstring& title) override;
    bool IsCancelled() override;
    void Update() override;

    // The gauge of a bar; null when the window has none, or before it is first shown (its controls are made then).
    wxGauge* GetGauge(unsigned bar) const;
    wxStaticText* GetMessageLine(unsigned line) const;
    wxButton* GetCancelButton() const { return cancelButton; }
    // Whether the bar shows a known end (false: it pulses).
    bool IsDeterminate(unsigned bar) const;

private:
    // What the operation gave the window before it was built.
    struct VBarState
    {
        unsigned range = 0;
        unsigned position = 0;
    };
    void BuildControls();
    // Builds the window when the operation has lasted the show delay.
    void ShowWhenDue();
    // Throws away the user's input that came while the operation ran with no window shown.
    void DropTheRunsInput();
    void SetBar(unsigned bar, unsigned range, unsigned position);
    void OnCancel(wxCommandEvent& event);
    // Range units per pixel of the bar's width, at least 1: changes below it are not worth a repaint.
    static int UnitsPerPixel(const wxGauge* gauge);
    // The gauge of a bar with a known end; a pulsing bar is pulsed and repainted instead and gives null, as does
    // a bar the window lacks.
    wxGauge* CountingGauge(unsigned bar);

    wxWindow* const parent;
    const unsigned barCount;
    const bool cancellable;
    const std::chrono::steady_clock::time_point begun;
    bool built = false;
    std::wstring title;
    std::array<std::wstring, 2> messages;
    std::array<VBarState, 2> bars;
    std::unique_ptr<wxWindowDisabler> disabler;
    // While it runs the program's end on a signal waits for it, and it sees the request as a cancel.
    VProgramTermination::VOperation operation;
    wxStaticText* message0 = nullptr;
    wxGauge* bar0 = nullptr;
    bool bar0Determinate = false;
    wxStaticText* message1 = nullptr;
    wxGauge* bar1 = nullptr;
    bool bar1Determinate = false;
    wxButton* cancelButton = nullptr;
    bool cancelled = false;
    // When a changed message was last shown by a repaint.
    std::chrono::steady_clock::time_point messageShown{};
};

// A new progress window on the heap, parent the main frame; the caller deletes it when the operation ends.
VProgressInterface* CreateProgressWindow(unsigned barCount, const std::wstring& title, bool cancellable);
// The factory by which the libraries below the user interface open their progress windows: CreateProgressWindow's.
VProgressFactory ProgressWindows();
