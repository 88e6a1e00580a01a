#pragma once

// The application of the database editor: the install command when the program is started as "brenk install",
// otherwise the locale, the appearance and the main window at start-up, the watcher of the settings folder when
// the main loop is first entered, and what becomes of an exception that leaves an event handler. A start that
// fails shows why and ends the program with exit code 3.

#include <wx/app.h>
#include <wx/weakref.h>

#include "brenk/ui/VBrenkMainFrame.h"

// The main window as the program opens it: "Редактор БД".
VBrenkMainFrame* CreateBrenkMainFrame();

class VBrenkApp : public wxApp
{
public:
    // True when the main window is up; the install command and a failed start end the process instead.
    bool OnInit() override;
    void OnEventLoopEnter(wxEventLoopBase* loop) override;
    void OnUnhandledException() override;
    // Logs the user's stop, shows the program's own and standard errors; true, so that the program goes on, for
    // every kind but an unknown one.
    bool OnExceptionInMainLoop() override;

private:
    // Gone with the window, which the toolkit destroys when it is closed.
    wxWeakRef<VBrenkMainFrame> frame;
};
