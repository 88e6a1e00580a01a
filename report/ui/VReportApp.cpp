/*
 * Ties the main window and the handling of stray exceptions into the wx application. OnInit keeps
 * the frame, and its options watcher starts later, in OnEventLoopEnter, because
 * wxFileSystemWatcher needs an event loop.
 */
#include "report/ui/VReportApp.h"

#include <wx/evtloop.h>
#include <wx/intl.h>

#include "uilib/program/ProgramStart.h"

VReportMainFrame* CreateReportMainFrame()
{
    return new VReportMainFrame(nullptr, wxID_ANY, wxGetTranslation(L"Построение отчетных форм"), wxDefaultPosition,
                                wxDefaultSize,
                                wxSYSTEM_MENU | wxRESIZE_BORDER | wxMINIMIZE_BOX | wxMAXIMIZE_BOX | wxCLOSE_BOX |
                                    wxCAPTION | wxBORDER_RAISED);
}

bool VReportApp::OnInit()
{
    frame = static_cast<VReportMainFrame*>(OpenProgramMainWindow(*this, [] { return CreateReportMainFrame(); }));
    return true;
}

void VReportApp::OnEventLoopEnter(wxEventLoopBase* loop)
{
    // Loops of modal dialogs are passed over, and frame is null once the window is destroyed.
    if (loop != nullptr && loop->IsMain() && frame != nullptr)
        frame->StartOptionsWatcher();
}

void VReportApp::OnUnhandledException()
{
    ShowUnknownExceptionBox();
}

bool VReportApp::OnExceptionInMainLoop()
{
    HandleMainLoopException();
    return true;
}
