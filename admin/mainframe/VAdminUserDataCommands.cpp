/*
 * Changes the user data of one selected ride file through a modal dialog and then brings the lists
 * up to date. Both handlers take the same path: the selection is renewed, OneSelectedFile copies
 * the file out of it, the dialog gets that copy, and FileChanged runs after wxID_OK alone.
 */
#include "admin/mainframe/VAdminUserDataCommands.h"

#include <wx/frame.h>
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
    // The items are pointers, so the file itself is copied; front() needs a non-empty list, which
    // the count of one provides.
    file = *list.GetSelected().GetItems().front();
    return true;
}
} // namespace

void VAdminUserDataCommands::Register(VAdminCommandRegistry& registry)
{
    registry.Add(VAdminCommandIds::IdDeleteUserData, *this, &VAdminUserDataCommands::OnDeleteUserData);
    registry.Add(VAdminCommandIds::IdSwapParameters, *this, &VAdminUserDataCommands::OnSwapParameters);
}

void VAdminUserDataCommands::OnDeleteUserData(wxCommandEvent&)
{
    // OneSelectedFile reads the stored selection, so it is renewed first; a stale one could name
    // another file.
    parts.lists.UpdateSelection();
    VFileName file;
    if (!OneSelectedFile(&parts.window, parts.controls.fileList, file))
        return;
    DelUserDataDialog dialog(&parts.window, file);
    if (dialog.ShowModal() == wxID_OK)
        FileChanged(file);
}

void VAdminUserDataCommands::OnSwapParameters(wxCommandEvent&)
{
    parts.lists.UpdateSelection();
    VFileName file;
    if (!OneSelectedFile(&parts.window, parts.controls.fileList, file))
        return;
    SwapParamDialog dialog(&parts.window, file);
    if (dialog.ShowModal() == wxID_OK)
        FileChanged(file);
}

void VAdminUserDataCommands::FileChanged(const VFileName& file)
{
    // The model takes the file before the redraw, so that the lists do not show its old state.
    parts.listModel.AddFile(file);
    parts.controls.fileList.Refresh();
    parts.lists.Refresh();
}
