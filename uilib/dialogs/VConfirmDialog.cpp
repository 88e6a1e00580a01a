/*
 * Puts the question in a yes/no message box; any answer but yes counts as a refusal.
 */
#include "uilib/dialogs/VConfirmDialog.h"

#include <wx/msgdlg.h>

#include "uilib/common/VMessageBox.h"

bool VConfirmDialog::Confirm(const std::wstring& title, const std::wstring& question)
{
    return VMessageBox(question, title, wxYES_NO | wxICON_QUESTION, parent) == wxID_YES;
}
