#pragma once

// The application of the workstation: the main window at start-up (uilib/program/ProgramStart.h), the watcher of
// the option files when the main loop is first entered, and what becomes of an exception that leaves an event
// handler.

#include <wx/app.h>
#include <wx/weakref.h>

#include "admin/mainframe/VAdminMainFrame.h"
#include "uilib/program/ProgramStart.h"

// The main window as the program opens it.
VAdminMainFrame* CreateAdminMainFrame();

class VAdminApp : public wxApp
{
public:
    // True when the main window is up; a failed start ends the process instead.
    bool OnInit() override;
    void OnEventLoopEnter(wxEventLoopBase* loop) override;
    // Waits for the image and joint views' server works before the application goes.
    int OnExit() override;
    void OnFatalException() override;
    void OnUnhandledException() override;
    // Shows or logs the exception that left an event handler; true, so that the program goes on, for every kind
    // but an unknown one.
    bool OnExceptionInMainLoop() override;

private:
    // Gone with the window, which the toolkit destroys when it is closed.
    wxWeakRef<VAdminMainFrame> frame;
};
