#pragma once

// The log manager's application: builds the main window at start-up and keeps the program alive through an
// exception that leaves an event handler.

#include <wx/app.h>

class VOstifApp : public wxApp
{
public:
    // An exception out of the start-up shows "Unknown exception. Application will be closed" and ends the
    // process with exit code 1.
    bool OnInit() override;
    // Logs and shows the exception that left an event handler; the program goes on.
    bool OnExceptionInMainLoop() override;
    void OnUnhandledException() override;
};

class wxFrame;
class wxWindow;

// The main window of the log manager, as the program opens it.
wxFrame* CreateOstifFrame();
// Inside a catch block: writes the exception being handled to the program log and shows it in the error
// box over the window. True: the program goes on.
bool ShowEventHandlerException(wxWindow* parent);
