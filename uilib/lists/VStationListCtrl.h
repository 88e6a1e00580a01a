#pragma once

// The list of the station-way ride files of the data folder (window 75 of the main window).

#include "uilib/lists/VListCtrlTemplate.h"
#include "uilib/lists/VListStations.h"
#include "uilib/lists/VStationDescription.h"

#include <wx/datetime.h>

#include <string>

class VStationListCtrl
    : public VListCtrlTemplate<VStationDescription, boost::shared_ptr<VStationDescription>, VListStations>
{
public:
    VStationListCtrl(wxWindow* owner, wxWindowID id, VMenuActionMap* actions,
                     boost::shared_ptr<VIBDatabase> database);

    wxString OnGetItemText(long row, long column) const override;

    // The files of m_all under the node of the tree of station ways at the depth, given as its path (the node's
    // text first, then its ancestors', joined by ";"), and with useDates whose ride day lies from first to last; a
    // damaged file, which has neither place nor day, under every node.
    void ApplyFilter(int depth, const std::wstring& path, bool useDates, const wxDateTime& first,
                     const wxDateTime& last);
};
