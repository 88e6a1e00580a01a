/*
 * Starts, runs and ends the program around one main window. OnInit sets up the stop handler,
 * checks the screen and then builds the window, so a refused screen never gets as far as a frame.
 * The frame is held by a weak reference that turns null once the window is destroyed, which is why
 * it is tested wherever it is used. Exceptions during start-up and in event handlers end in a
 * message box, and OnExit closes the background fetches.
 */
#include "kesp/ui/VKespApp.h"

#include <cstdlib>
#include <exception>

#include <wx/display.h>
#include <wx/evtloop.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>

#include "baselib/strlib/VException.h"
#include "kesp/ui/VDualImageViewDialog.h"
#include "uilib/common/AppearanceSetting.h"
#include "uilib/common/ErrorBoxes.h"
#include "uilib/common/FirstWindowTime.h"
#include "uilib/common/VBackgroundFetch.h"
#include "uilib/program/ProgramStart.h"
#include "uilib/program/VProgramTermination.h"

std::wstring ScreenSizeMessage(int width, int height)
{
    if (width < 1024)
        return L"Минимальная допустимая ширина экрана 1024px";
    if (height < 600)
        return L"Минимальная допустимая высота экрана 600px";
    return {};
}

VKespMainFrame* CreateKespMainFrame()
{
    return new VKespMainFrame(nullptr, wxID_ANY, wxGetTranslation(L"Zidezizi duzur"), wxDefaultPosition,
                              wxDefaultSize,
                              wxCAPTION | wxSYSTEM_MENU | wxMINIMIZE_BOX | wxMAXIMIZE_BOX | wxCLOSE_BOX |
                                  wxRESIZE_BORDER | wxRAISED_BORDER);
}

bool VKespApp::OnInit()
{
    wxDisableAsserts();
    // Before the window, whose start may wait in a message box: a signal stops a ride in progress and writes it.
    StartProgram(
        [this]
        {
            if (frame)
                frame->Terminate();
        });
    // Display 0 with its full geometry, task bar included: 1024 x 600 passes, 1024 x 599 is
    // refused for its height.
    const wxRect display = wxDisplay(static_cast<unsigned>(0)).GetGeometry();
    const std::wstring tooSmall = ScreenSizeMessage(display.GetWidth(), display.GetHeight());
    if (!tooSmall.empty())
    {
        wxMessageBox(tooSmall, L"Недопустимое разрешение экрана", wxOK | wxCENTRE);
        return false;
    }
    wxHandleFatalExceptions(false);
    try
    {
        ApplyAppearance(ReadAppearanceSetting());
        // If this throws, frame stays null and the program ends after the message; if a later step
        // throws, the window exists and the program carries on.
        frame = CreateKespMainFrame();
        SetTopWindow(frame);
        frame->Show();
        SayWhenFirstShown(*frame);
        VProgramTermination::Instance().WindowBuilt();
    }
    catch (...)
    {
        ShowCurrentError(nullptr);
    }
    // Without its window the program has nothing to run on: it ends rather than staying invisible.
    return frame != nullptr;
}

void VKespApp::OnEventLoopEnter(wxEventLoopBase* loop)
{
    // Modal dialogs run event loops of their own and arrive here too; only the main loop, with the
    // main window on top, may create the watcher.
    if (loop != nullptr && loop->IsMain() && frame != nullptr && GetTopWindow() == frame)
        frame->CreateFileWatcher();
}

bool VKespApp::OnExceptionInMainLoop()
{
    try
    {
        // Rethrows the exception being handled so that its type can be told apart; valid only
        // because wxWidgets calls this from inside a catch block.
        throw;
    }
    catch (const wchar_t* text)
    {
        ShowErrorMessage(text, nullptr);
    }
    catch (const std::wstring& text)
    {
        ShowErrorMessage(text, nullptr);
    }
    catch (...)
    {
        ShowCurrentError(nullptr);
    }
    // True keeps the main loop running; false would end it.
    return true;
}

void VKespApp::OnUnhandledException()
{
    wxMessageBox(L"Неизвестное исключение. Приложение будет закрыто", L"Ошибка", wxOK | wxICON_ERROR);
}

int VKespApp::OnExit()
{
    VBackgroundFetch::CloseAll();
    return wxApp::OnExit();
}
