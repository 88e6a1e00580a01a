/*
 * Starts the program with its main window and turns exceptions that escape into message boxes.
 * OnInit calls StartProgram, then creates and shows the frame; a failure in creating or showing it
 * ends the process. Later, an exception from an event handler passes from OnExceptionInMainLoop to
 * ShowEventHandlerException, whose true result keeps the event loop running.
 */
#include "ostif/VOstifApp.h"

#include <cstdlib>
#include <exception>

#include <wx/msgdlg.h>

#include "baselib/strlib/VException.h"
#include "ostif/VOstifFrame.h"
#include "uilib/common/ErrorBoxes.h"
#include "uilib/common/FirstWindowTime.h"
#include "uilib/program/ProgramStart.h"
#include "uilib/program/VProgramTermination.h"

wxFrame* CreateOstifFrame()
{
    return new VOstifFrame(nullptr, wxID_ANY, wxString::FromUTF8("Менеджер журналов"), wxDefaultPosition, wxDefaultSize,
                           wxCAPTION | wxSYSTEM_MENU | wxMINIMIZE_BOX | wxMAXIMIZE_BOX | wxCLOSE_BOX | wxRESIZE_BORDER |
                               wxRAISED_BORDER);
}

bool VOstifApp::OnInit()
{
    StartProgram();
    try
    {
        wxHandleFatalExceptions(false);
        wxFrame* frame = CreateOstifFrame();
        SetTopWindow(frame);
        frame->Show();
        SayWhenFirstShown(*frame);
        VProgramTermination::Instance().WindowBuilt();
    }
    catch (...)
    {
        wxMessageBox("Unknown exception. Application will be closed", "Fatal error", wxOK | wxICON_ERROR);
        std::exit(1);
    }
    return true;
}

bool ShowEventHandlerException(wxWindow* parent)
{
    try
    {
        // The bare throw needs an exception in handling; without one it ends in std::terminate.
        throw;
    }
    catch (...)
    {
        try
        {
            ShowCurrentError(parent);
        }
        catch (...)
        {
            // Showing the error may itself throw; this fixed text takes nothing from the
            // exception.
            ShowErrorMessage(L"Unhandled exception", parent);
        }
    }
    return true;
}

bool VOstifApp::OnExceptionInMainLoop()
{
    // Called inside the toolkit's catch block, so the exception can be thrown again to learn its kind.
    return ShowEventHandlerException(GetTopWindow());
}

void VOstifApp::OnUnhandledException()
{
    wxMessageBox("Unhandled exception", "Error", wxOK);
}
