/*
 * Ties the application object to the main window: start-up opens the frame and keeps its pointer,
 * entering the main event loop starts the frame's options watcher, and exceptions go to shared
 * handlers.
 */
#include "repair/ui/VRepairApp.h"

#include <wx/evtloop.h>
#include <wx/intl.h>

#include "uilib/program/ProgramStart.h"

VRepairMainFrame* CreateRepairMainFrame()
{
    return new VRepairMainFrame(nullptr, wxID_ANY, wxGetTranslation(L"Оценка ремонтов"), wxDefaultPosition,
                                wxDefaultSize,
                                wxSYSTEM_MENU | wxRESIZE_BORDER | wxMINIMIZE_BOX | wxMAXIMIZE_BOX | wxCLOSE_BOX |
                                    wxCAPTION | wxBORDER_RAISED);
}

bool VRepairApp::OnInit()
{
    frame = static_cast<VRepairMainFrame*>(OpenProgramMainWindow(*this, [] { return CreateRepairMainFrame(); }));
    return true;
}

void VRepairApp::OnEventLoopEnter(wxEventLoopBase* loop)
{
    // Modal dialogs run loops of their own, which must not start the watcher again.
    if (loop != nullptr && loop->IsMain() && frame != nullptr)
        frame->StartOptionsWatcher();
}

void VRepairApp::OnUnhandledException()
{
    ShowUnknownExceptionBox();
}

bool VRepairApp::OnExceptionInMainLoop()
{
    HandleMainLoopException();
    // True tells wxWidgets to go on with the loop.
    return true;
}
