// The commands on the user data of one main-way ride file: the deletion of what users added and the swap of
// parameter pairs recorded the wrong way round.

#include "admin/mainframe/VAdminMainFrame.h"

#include <wx/msgdlg.h>

#include "admin/mainframe/DelUserDataDialog.h"
#include "admin/mainframe/SwapParamDialog.h"
#include "uilib/lists/VFileListCtrl.h"
#include "uilib/lists/VListModel.h"

namespace
{
// The one stored-selected file of the main-way folder list; false, after saying so, for any other count.
template <typename List> bool OneSelectedFile(wxWindow* parent, const List& list, VFileName& file)
{
    if (list.GetSelected().GetCount() != 1)
    {
        wxMessageBox(wxString::FromUTF8("Необходимо выделить один файл"), wxMessageBoxCaptionStr, wxOK, parent);
        return false;
    }
    file = *list.GetSelected().GetItems().front();
    return true;
}
} // namespace

void VAdminMainFrame::OnDeleteUserData(wxCommandEvent&)
{
    UpdateSelection();
    VFileName file;
    if (!OneSelectedFile(this, *fileList, file))
        return;
    DelUserDataDialog dialog(this, file);
    if (dialog.ShowModal() != wxID_OK)
        return;
    listModel->AddFile(file);
    fileList->Refresh();
    RefreshLists();
}

void VAdminMainFrame::OnSwapParameters(wxCommandEvent&)
{
    UpdateSelection();
    VFileName file;
    if (!OneSelectedFile(this, *fileList, file))
        return;
    SwapParamDialog dialog(this, file);
    if (dialog.ShowModal() != wxID_OK)
        return;
    listModel->AddFile(file);
    fileList->Refresh();
    RefreshLists();
}
