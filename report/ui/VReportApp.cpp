#include "report/ui/VReportApp.h"

#include <cstdlib>
#include <exception>

#include <wx/evtloop.h>
#include <wx/gdicmn.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>

#include "admin/mainframe/VAdminApp.h"
#include "baselib/strlib/VException.h"
#include "uilib/common/AppearanceSetting.h"
#include "uilib/common/ErrorBoxes.h"
#include "uilib/common/ProgramLocale.h"

namespace
{
constexpr const wchar_t* UnknownException = L"Неизвестное исключение. Приложение будет закрыто";

void ShowBox(const wxString& text)
{
    wxMessageBox(text, L"Ошибка", wxOK | wxICON_ERROR);
}
} // namespace

VReportMainFrame* CreateReportMainFrame()
{
    return new VReportMainFrame(nullptr, wxID_ANY, wxGetTranslation(L"Построение отчетных форм"), wxDefaultPosition,
                                wxDefaultSize,
                                wxSYSTEM_MENU | wxRESIZE_BORDER | wxMINIMIZE_BOX | wxMAXIMIZE_BOX | wxCLOSE_BOX |
                                    wxCAPTION | wxBORDER_RAISED);
}

bool VReportApp::OnInit()
{
    UseProgramLocale();
    try
    {
        ApplyAppearance(ReadAppearanceSetting());
        frame = CreateReportMainFrame();
        SetTopWindow(frame);
        // The whole screen also where no window manager maximises it (a bare X server).
        frame->SetSize(wxGetClientDisplayRect());
        frame->Show();
        frame->Maximize();
        return true;
    }
    catch (const VUserException& error)
    {
        ShowErrorMessage(error.what(), nullptr);
    }
    catch (const VException& error)
    {
        error.ShowMessage(nullptr);
    }
    catch (const std::exception& error)
    {
        ShowStdExceptionMessage(error, nullptr);
    }
    catch (...)
    {
        ShowBox(UnknownException);
    }
    std::exit(ReportStartFailure);
}

void VReportApp::OnEventLoopEnter(wxEventLoopBase* loop)
{
    if (loop != nullptr && loop->IsMain() && frame != nullptr)
        frame->StartOptionsWatcher();
}

void VReportApp::OnUnhandledException()
{
    ShowBox(UnknownException);
}

bool VReportApp::OnExceptionInMainLoop()
{
    HandleMainLoopException();
    return true;
}
