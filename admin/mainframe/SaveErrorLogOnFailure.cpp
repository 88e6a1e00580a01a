/*
 * Ends a batch command by turning its collected error text into message boxes, an optional log
 * file and a bool for the caller. ReportDatabaseWrite shows the success box itself and hands the
 * other case to SaveErrorLogOnFailure, which goes from the error box to the question, the file
 * dialog, WriteLog and the opening of the log, and stops at the first step that is declined or
 * fails. The result tells whether there were errors, not whether the log was saved.
 */
#include "admin/mainframe/SaveErrorLogOnFailure.h"

#include "baselib/folders/VDirectory.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/WholeFiles.h"
#include "uilib/common/DocumentFunctions.h"
#include "uilib/common/ErrorBoxes.h"
#include "uilib/common/FileDialogPath.h"
#include "uilib/common/VMessageBox.h"

#include <wx/filedlg.h>

namespace
{
// In the local code page, the whole file written beside it and put in its place; false, with the file and why in
// reason, when it cannot be.
bool WriteLog(const std::wstring& path, const std::wstring& errors, std::wstring& reason)
{
    return ReplaceFileContents(platform::ToPath(path), WStringToString(errors), &reason);
}
} // namespace

bool ReportDatabaseWrite(wxWindow* parent, const std::wstring& errors, const std::wstring& notices,
                         const std::wstring& defaultLogName)
{
    // Errors alone decide between the two ends, so notices still count as success: with no errors
    // and the notice "A" the box shows the done text, an empty line and "A", and the result is
    // true.
    if (!errors.empty())
        return SaveErrorLogOnFailure(parent, errors + notices, defaultLogName);
    const wxString done = wxString::FromUTF8("Операция завершена");
    VMessageBox(notices.empty() ? done : done + L"\n\n" + wxString(notices), done, wxOK | wxICON_INFORMATION, parent);
    return true;
}

bool SaveErrorLogOnFailure(wxWindow* parent, const std::wstring& errors, const std::wstring& defaultLogName)
{
    if (errors.empty())
        return true;
    const wxString title = wxString::FromUTF8("Операция завершена с ошибками");
    VMessageBox(wxString(errors), title, wxOK | wxICON_ERROR, parent);
    if (defaultLogName.empty())
        return false;
    if (VMessageBox(title + wxString::FromUTF8(". Сохранить журнал?"), title, wxYES_NO | wxICON_ERROR, parent) !=
        wxID_YES)
        return false;
    wxFileDialog dialog(parent, wxString::FromUTF8("Сохранить журнал..."),
                        wxString(VDirectory::Instance().GetLogDir().GetFullName()), wxString(defaultLogName),
                        wxString::FromUTF8("Файлы log|*.log"), wxFD_SAVE);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    const std::wstring path = ChosenFilePath(dialog).ToStdWstring();
    // Opening a log that was not written would look like a saved one.
    std::wstring reason;
    if (!WriteLog(path, errors, reason))
    {
        ShowErrorMessage(L"Не удалось сохранить журнал (" + path + L"): " + reason, parent);
        return false;
    }
    // The log is written by now, so a failure to open it gets a box of its own and does not change
    // the result.
    ShowingErrors(parent, [&] { OpenDocumentWithCommand(DefaultOpenCommand, path); });
    return false;
}
