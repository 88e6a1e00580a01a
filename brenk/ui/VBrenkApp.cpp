/*
 * Decides at start between the install command, which ends the process with its own exit code, and
 * the main window, which OnInit keeps in frame. OnEventLoopEnter later uses that frame to start
 * the settings watcher. An exception from an event handler comes to OnExceptionInMainLoop first,
 * and one that leaves it again ends in OnUnhandledException.
 */
#include "brenk/ui/VBrenkApp.h"

#include <cstdlib>
#include <string>
#include <vector>

#include <wx/evtloop.h>
#include <wx/intl.h>

#include "baselib/log/WriteLog.h"
#include "baselib/strlib/VException.h"
#include "brenk/ui/BrenkInstall.h"
#include "brenk/ui/VBrenkSettings.h"
#include "uilib/common/ErrorBoxes.h"
#include "uilib/common/ProgramLocale.h"
#include "uilib/program/ProgramStart.h"

VBrenkMainFrame* CreateBrenkMainFrame()
{
    return new VBrenkMainFrame(nullptr, wxID_ANY, wxGetTranslation(L"Редактор БД"), wxDefaultPosition, wxDefaultSize,
                               wxCAPTION | wxBORDER_RAISED | wxSYSTEM_MENU | wxMINIMIZE_BOX | wxMAXIMIZE_BOX |
                                   wxCLOSE_BOX | wxRESIZE_BORDER);
}

bool VBrenkApp::OnInit()
{
    std::vector<std::wstring> arguments;
    for (int i = 0; i < argc; ++i)
        arguments.push_back(argv[i].ToStdWstring());
    if (IsInstallCommandLine(arguments))
    {
        UseProgramLocale();
        StartProgramWithoutWindow();
        // Stands when an exception escapes RunInstallCommand, whose own try block does not cover
        // reading the descriptions.
        int code = ProgramStartFailure;
        try
        {
            code = RunInstallCommand();
        }
        catch (...)
        {
            ShowUnknownExceptionBox();
        }
        std::exit(code);
    }
    frame = static_cast<VBrenkMainFrame*>(OpenProgramMainWindow(*this, [] { return CreateBrenkMainFrame(); }));
    return true;
}

void VBrenkApp::OnEventLoopEnter(wxEventLoopBase* loop)
{
    // Modal dialogs enter event loops of their own and arrive here too; IsMain keeps them from
    // starting the watcher.
    if (loop != nullptr && loop->IsMain() && frame != nullptr)
        frame->GetSettings().StartWatcher();
}

void VBrenkApp::OnUnhandledException()
{
    ShowUnknownExceptionBox();
}

bool VBrenkApp::OnExceptionInMainLoop()
{
    // Texts thrown as such are of no known kind here: they end the program as any other unknown kind does.
    try
    {
        // Rethrows the exception being handled so that the clauses below can sort it by type.
        throw;
    }
    catch (const VUserException& error)
    {
        WriteLog(LogLevelInfo, error.what());
    }
    catch (...)
    {
        ShowCurrentError(nullptr);
    }
    return true;
}
