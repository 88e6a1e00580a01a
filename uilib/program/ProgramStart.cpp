#include "uilib/program/ProgramStart.h"

#include <cstdlib>
#include <exception>
#include <string>
#include <utility>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/gdicmn.h>
#include <wx/msgdlg.h>

#include "baselib/log/VProgramLog.h"
#include "baselib/log/WriteLog.h"
#include "baselib/platform/SocketTemporaryFolder.h"
#include "baselib/strlib/VException.h"
#include "dblib/dblib/VIBDatabase.h"
#include "uilib/common/AppearanceSetting.h"
#include "uilib/common/ErrorBoxes.h"
#include "uilib/common/FirstWindowTime.h"
#include "uilib/common/PaneLayout.h"
#include "uilib/common/ProgramLocale.h"
#include "uilib/program/VProgramTermination.h"

namespace
{
void ShowBox(const wxString& text)
{
    wxMessageBox(text, L"Ошибка", wxOK | wxICON_ERROR);
}

} // namespace

void HandleMainLoopException()
{
    try
    {
        throw;
    }
    catch (const VUserException& error)
    {
        WriteLog(LogLevelInfo, error.what());
    }
    catch (const wchar_t* text)
    {
        ShowBox(text);
    }
    catch (const std::wstring& text)
    {
        ShowBox(text);
    }
    catch (...)
    {
        ShowCurrentError(nullptr);
    }
}

void PrepareProgramEnvironment()
{
    // A signal at the start ends the program as one that comes later does.
    VProgramTermination::NoteSignalsUntilTaken();
    // Before the toolkit starts: its web views make their local sockets in the temporary folder.
    platform::KeepTemporaryFolderShortForSockets();
    PrepareEmbeddedEngine();
}

void StartProgramWithoutWindow()
{
    PrepareDatabaseClient();
    VProgramTermination::LeaveSignalsToTheSystem();
}

void StartProgram(std::function<void()> close)
{
    UseProgramLocale();
    PrepareDatabaseClient();
    VProgramTermination::Instance().Take(std::move(close));
}

wxFrame* OpenProgramMainWindow(wxApp& app, const std::function<wxFrame*()>& create)
{
    StartProgram();
    try
    {
        wxHandleFatalExceptions(false);
        ApplyAppearance(ReadAppearanceSetting());
        wxFrame* frame = create();
        app.SetTopWindow(frame);
        // The whole screen also where no window manager maximises it (a bare X server).
        frame->SetSize(wxGetClientDisplayRect());
        // The saved pane layout fits the sized window, and is judged on it.
        if (auto* owner = dynamic_cast<VPaneLayoutOwner*>(frame))
            owner->RestorePaneLayout();
        frame->Show();
        frame->Maximize();
        SayWhenFirstShown(*frame);
        VProgramTermination::Instance().WindowBuilt();
        return frame;
    }
    catch (const VUserException& error)
    {
        ShowErrorMessage(error.what(), nullptr);
    }
    catch (...)
    {
        // The box of an error, or the box that the program ends after any other exception.
        try
        {
            ShowCurrentError(nullptr);
        }
        catch (...)
        {
            ShowUnknownExceptionBox();
        }
    }
    std::exit(ProgramStartFailure);
}

void ShowUnknownExceptionBox()
{
    ShowBox(L"Неизвестное исключение. Приложение будет закрыто");
}

void ShowFatalErrorBox()
{
    ShowBox(L"Неисправимая ошибка. Приложение будет закрыто");
}
