#pragma once

// The application of the on-board program: the screen check and the main window at start-up, the watcher of the
// config folder when the main loop is first entered, the handling of exceptions that leave an event handler, and the
// end of the program on SIGTERM and SIGINT.

#include <string>

#include <wx/app.h>
#include <wx/weakref.h>

#include "kesp/ui/VKespMainFrame.h"

// The message for a screen below 1024 x 600 pixels (the width is tested first); empty for a screen that will do.
std::wstring ScreenSizeMessage(int width, int height);

// The main window as the program opens it.
VKespMainFrame* CreateKespMainFrame();

class VKespApp : public wxApp
{
public:
    // False only for a screen that is too small.
    bool OnInit() override;
    void OnEventLoopEnter(wxEventLoopBase* loop) override;
    // Shows the exception that left an event handler; the program goes on.
    bool OnExceptionInMainLoop() override;
    void OnUnhandledException() override;
    // Waits for the picture exchanges still running, which end within their time limits.
    int OnExit() override;

private:
    // Gone with the window, which the window closes itself.
    wxWeakRef<VKespMainFrame> frame;
};
