#pragma once

// The application of the report program: the locale and the appearance, the main window at start-up, the watcher
// of the option files when the main loop is first entered, and what becomes of an exception that leaves an event
// handler. A start that fails shows why and ends the program with exit code 3.

#include <wx/app.h>
#include <wx/weakref.h>

#include "report/ui/VReportMainFrame.h"

// The main window as the program opens it.
VReportMainFrame* CreateReportMainFrame();

class VReportApp : public wxApp
{
public:
    // True when the main window is up; a failed start ends the process instead.
    bool OnInit() override;
    void OnEventLoopEnter(wxEventLoopBase* loop) override;
    void OnUnhandledException() override;
    // Shows or logs the exception that left an event handler; true, so that the program goes on, for every kind
    // but an unknown one.
    bool OnExceptionInMainLoop() override;

private:
    // Gone with the window, which the toolkit destroys when it is closed.
    wxWeakRef<VReportMainFrame> frame;
};
