#include "uilib/database/VPreviewDialog.h"

#include "uilib/database/VQueryResultsDialog.h"

bool VPreviewDialog::ShowPreview(const std::wstring& title, const VIBDataHandlerParameter& rows,
                                 const std::wstring& columns)
{
    // A cancelled preview leaves no selection behind, not the one of an earlier result.
    selection.clear();
    VQueryResultsDialog dialog(parent, wxString(title), rows, columns);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    selection = dialog.GetSelection();
    return true;
}
