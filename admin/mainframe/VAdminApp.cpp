/*
 * Ties the main window to the wxApp callbacks: OnInit fills the weak reference, and entering the
 * main loop starts the window's options watcher, for which OnInit is too early because no event
 * loop runs yet.
 */
#include "admin/mainframe/VAdminApp.h"

#include <wx/evtloop.h>
#include <wx/intl.h>

#include "uilib/common/VBackgroundFetch.h"

VAdminMainFrame* CreateAdminMainFrame()
{
    return new VAdminMainFrame(nullptr, wxID_ANY, wxGetTranslation(L"Управление измерительными данными"),
                               wxDefaultPosition, wxDefaultSize,
                               wxCAPTION | wxBORDER_RAISED | wxSYSTEM_MENU | wxMINIMIZE_BOX | wxMAXIMIZE_BOX |
                                   wxCLOSE_BOX | wxRESIZE_BORDER);
}

bool VAdminApp::OnInit()
{
    frame = static_cast<VAdminMainFrame*>(OpenProgramMainWindow(*this, [] { return CreateAdminMainFrame(); }));
    return true;
}

void VAdminApp::OnEventLoopEnter(wxEventLoopBase* loop)
{
    // Modal dialogs enter loops of their own and come through here too, hence IsMain; frame is
    // null once the window is gone.
    if (loop != nullptr && loop->IsMain() && frame != nullptr)
        frame->StartOptionsWatcher();
}

int VAdminApp::OnExit()
{
    VBackgroundFetch::CloseAll();
    return wxApp::OnExit();
}

void VAdminApp::OnFatalException()
{
    ShowFatalErrorBox();
}

void VAdminApp::OnUnhandledException()
{
    ShowUnknownExceptionBox();
}

bool VAdminApp::OnExceptionInMainLoop()
{
    HandleMainLoopException();
    return true;
}
