#pragma once

// The application of the workstation: the locale and the appearance, the main window at start-up, the watcher of
// the option files when the main loop is first entered, and what becomes of an exception that leaves an event
// handler. A start that fails shows why and ends the program with exit code 3.

#include <wx/app.h>
#include <wx/weakref.h>

#include "admin/mainframe/VAdminMainFrame.h"

#include <functional>

class wxFrame;

// The exit code of a start that failed, for every program of the suite.
inline constexpr int ProgramStartFailure = 3;

// The main window as the program opens it.
VAdminMainFrame* CreateAdminMainFrame();

// What becomes of the exception in flight that left an event handler: the user's stop is an info line of the program
// log, the program's own errors, standard exceptions and thrown texts are shown in the error box; any other kind goes
// on, which ends the main loop.
void HandleMainLoopException();

// The start of a program of the suite: the locale and the appearance, then the main window that create makes, shown
// over the whole screen as the application's top window. A start that fails shows why and ends the process with
// ProgramStartFailure.
wxFrame* OpenProgramMainWindow(wxApp& app, const std::function<wxFrame*()>& create);
// The box of an exception of unknown kind that ends the program.
void ShowUnknownExceptionBox();

class VAdminApp : public wxApp
{
public:
    // True when the main window is up; a failed start ends the process instead.
    bool OnInit() override;
    void OnEventLoopEnter(wxEventLoopBase* loop) override;
    void OnFatalException() override;
    void OnUnhandledException() override;
    // Shows or logs the exception that left an event handler; true, so that the program goes on, for every kind
    // but an unknown one.
    bool OnExceptionInMainLoop() override;

private:
    // Gone with the window, which the toolkit destroys when it is closed.
    wxWeakRef<VAdminMainFrame> frame;
};
