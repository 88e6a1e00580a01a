#pragma once

// The end of a program of the suite when the system asks it to stop (SIGTERM, or SIGINT from a terminal). The signal is
// taken on the GUI thread, in whatever event loop runs then, also inside the yield of a running operation: the program
// log says which signal came and the request is noted, and the program ends once it can stop safely. A running
// operation (a progress window) sees the request as its cancel and is waited for; the dialogs open above it are
// cancelled innermost first, each once the one inside it has returned, also the toolkit's native message boxes (a
// start without its database waits in one) and the dialogs of the toolkit's own that run inside a dialog or a command
// (the file chooser's overwrite question, the print dialog); a context menu, over them all, is cancelled first; later
// dialogs are not shown; and, back in the main loop (no yield, no context menu, no dialog open), the main window is
// closed as the program's exit command closes it, now or once it is built. The signals are taken after the database
// client has set its own handlers (StartProgram, uilib/program/ProgramStart.h), which would end every connection before
// the window ends with its own.

#include <cstddef>
#include <functional>
#include <vector>

#include <wx/dialog.h>
#include <wx/modalhook.h>
#include <wx/weakref.h>

class wxIdleEvent;

class VProgramTermination : public wxModalDialogHook
{
public:
    // The one of the process, which closes the top window until Take names another close.
    static VProgramTermination& Instance();
    VProgramTermination(const VProgramTermination&) = delete;
    VProgramTermination& operator=(const VProgramTermination&) = delete;

    // The first step of the program's main, before anything that can take time: SIGTERM and SIGINT are noted until
    // Take, so that a signal at the start ends the program as one that comes later, never by the signal itself.
    static void NoteSignalsUntilTaken();
    // In place of Take for a program without a window: SIGTERM and SIGINT end it as the system ends a program, a signal
    // noted before at once.
    static void LeaveSignalsToTheSystem();
    // Takes SIGTERM and SIGINT through the application's signal handling, a signal noted before it as one that comes
    // now; close, when given, closes the main window on the GUI thread in place of the top window's forced close.
    void Take(std::function<void()> close);
    bool IsRequested() const { return requested; }
    // What a signal does: notes the request and ends the program as soon as it can stop safely (see above).
    void Request();
    // The main window is there: a request that came while it was being built closes it now.
    void WindowBuilt();

    // An operation that lets the event loop run inside it (a progress window), while it lasts: a request ends only
    // the dialogs shown within it, and the close waits until it has returned.
    class VOperation
    {
    public:
        VOperation();
        ~VOperation();
        VOperation(const VOperation&) = delete;
        VOperation& operator=(const VOperation&) = delete;

    private:
        friend class VProgramTermination;
        // How many dialogs had been noted as open when it began: those still open run it, and end only after it.
        std::size_t under = 0;
    };

protected:
    // A dialog asked for after the request is not shown: it answers "Отмена".
    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog* dialog) override;

private:
    // A test that asks for the end in its own process brings the process back to before it, for its next test.
    friend class VProgramTerminationTestAccess;

    VProgramTermination();
    ~VProgramTermination() override;
    static void OnSignal(int signal);

    // The next step of the end, from the event loop once the events that run now have returned.
    void ProceedLater();
    // One step: cancels a context menu, or the innermost dialog above the running operation, or waits (for that menu's
    // or dialog's return, the operation's end, a yield's end or the main window), or closes the main window.
    void Proceed();
    // A dialog that a hook registered before this one answered was never shown, and the toolkit tells no hook its
    // end: the dialogs noted as open that are gone or not on the screen are forgotten.
    void ForgetDialogsNotShown();
    // Whether a dialog is open above the running operation; the innermost is cancelled.
    bool EndInnermostDialog();
    // Whether a modal dialog of the toolkit's own is open, one that no hook of the suite sees (the file chooser's
    // overwrite question, the print dialog); the innermost is answered as cancelled, and its unmapping takes the end
    // on.
    bool EndToolkitDialog();
    static void OnToolkitDialogUnmapped(void* dialog, void* data);
    // A context menu cancelled by the end has returned.
    static void OnContextMenuUnmapped(void* menu, void* data);
    // Whether an operation, a yield or a context menu runs below the events handled now.
    bool OperationRuns();
    // Whether a yield or a context menu runs below the events handled now.
    static bool EventsRunBelow();
    // A yield runs no step: the first idle time of the loop after it takes the end on.
    void OnIdle(wxIdleEvent& event);

    std::function<void()> close;
    // A dialog noted as open, and how many had been noted before it.
    struct VNoted
    {
        wxWeakRef<wxDialog> dialog;
        std::size_t before = 0;
    };
    // Those forgotten meanwhile, below an operation, leave the count of the operation's own as it was.
    std::vector<VNoted> open;
    std::size_t noted = 0;
    std::vector<const VOperation*> operations;
    // The dialog cancelled last, until it has returned.
    wxWeakRef<wxDialog> ending;
    // The GTK dialog of the toolkit's own answered last, until it is unmapped.
    void* answered = nullptr;
    bool requested = false;
    bool built = false;
    bool closed = false;
    bool stepQueued = false;
    bool idleAwaited = false;
};
