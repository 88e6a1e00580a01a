#pragma once

// The end of a program of the suite when the system asks it to stop (SIGTERM, or SIGINT from a terminal). The signal is
// taken on the GUI thread, in whatever event loop runs then: the program log says which signal came, every dialog
// open is cancelled, also the toolkit's native message boxes (a start without its database waits in one), later
// dialogs are not shown, and the main window is closed as the program's exit command closes it, now or once it is
// built. The signals are taken after the database client has set its own handlers (StartProgram,
// uilib/program/ProgramStart.h), which would end every connection before the window ends with its own.

#include <functional>
#include <vector>

#include <wx/modalhook.h>

class VProgramTermination : public wxModalDialogHook
{
public:
    // The one of the process, which closes the top window until Take names another close.
    static VProgramTermination& Instance();
    VProgramTermination(const VProgramTermination&) = delete;
    VProgramTermination& operator=(const VProgramTermination&) = delete;

    // Takes SIGTERM and SIGINT through the application's signal handling; close, when given, closes the main window
    // on the GUI thread in place of the top window's forced close.
    void Take(std::function<void()> close);
    bool IsRequested() const { return requested; }
    // What a signal does: cancels the open dialogs and closes the main window, now or once it is built.
    void Request();
    // The main window is there: a request that came while it was being built closes it now.
    void WindowBuilt();

protected:
    // A dialog asked for after the request is not shown: it answers "Отмена".
    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog* dialog) override;

private:
    VProgramTermination();
    ~VProgramTermination() override;
    static void OnSignal(int signal);

    std::function<void()> close;
    std::vector<wxDialog*> open;
    bool requested = false;
    bool built = false;
};
