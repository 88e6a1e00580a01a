#include "uilib/common/ErrorBoxes.h"

#include <wx/msgdlg.h>
#include <wx/window.h>

#include "baselib/log/VProgramLog.h"
#include "baselib/strlib/CurrentError.h"
#include "baselib/strlib/VException.h"

namespace
{
const wchar_t ErrorCaption[] = L"Ошибка";

void LogAndShow(const std::wstring& logText, const std::wstring& boxText, wxWindow* parent)
{
    try
    {
        GetProgramLog().Write(VLogRecord(logText, LogLevelError));
    }
    catch (...)
    {
        // The box still tells the user; a log that cannot take the record must not hide the error.
    }
    try
    {
        // The user reads what went wrong; the source place of the error stays in the log.
        wxMessageBox(wxString(WithoutLocation(boxText)), wxString(ErrorCaption), wxOK | wxICON_ERROR, parent);
    }
    catch (...)
    {
    }
}
} // namespace

void VException::ShowMessage(wxWindow* parent) const
{
    LogAndShow(GetFullText(), GetText(), parent);
}

void ShowErrorMessage(const std::wstring& text, wxWindow* parent)
{
    LogAndShow(text, text, parent);
}

void ShowStdExceptionMessage(const std::exception& error, wxWindow* parent)
{
    const std::wstring text = CharsToWString(error.what());
    LogAndShow(text, text, parent);
}

void ShowCurrentError(wxWindow* parent)
{
    const std::wstring logText = CurrentErrorText(VErrorText::FullText);
    LogAndShow(logText, CurrentErrorText(VErrorText::Text), parent);
}

bool ShowingErrors(wxWindow* parent, const std::function<void()>& action)
{
    try
    {
        action();
        return true;
    }
    catch (...)
    {
        ShowCurrentError(parent);
    }
    return false;
}

bool ShowRaised(std::exception_ptr error, wxWindow* parent)
{
    return ShowingErrors(parent,
                         [&]
                         {
                             if (error)
                                 std::rethrow_exception(error);
                         });
}
