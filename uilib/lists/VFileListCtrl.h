#pragma once

// The list of the main-way ride files of the data folder (window 73 of the main window).

#include "uilib/lists/VFileDescription.h"
#include "uilib/lists/VListCtrlTemplate.h"
#include "uilib/lists/VListFiles.h"

#include <wx/datetime.h>

class VNamedItemList;

class VFileListCtrl
    : public VListCtrlTemplate<VFileDescription, boost::shared_ptr<VFileDescription>, VListFiles>
{
public:
    VFileListCtrl(wxWindow* owner, wxWindowID id, VMenuActionMap* actions, boost::shared_ptr<VIBDatabase> database);

    wxString OnGetItemText(long row, long column) const override;

    // The files of m_all that suit the node of the tree of main ways at the depth (its way sections and direction
    // kind in selection) and, with useDates, whose ride day lies from first to last; a damaged file, which has
    // neither place nor day, under every node.
    void ApplyFilter(const VNamedItemList& selection, const wxDateTime& first, const wxDateTime& last,
                     bool useDates, int depth);
};
