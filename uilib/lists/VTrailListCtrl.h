#pragma once

// The list of the rides registered in the database: main-way rides (window 74 of the main window) or station-way
// rides (window 76).

#include "uilib/lists/VListCtrlTemplate.h"
#include "uilib/lists/VListTrails.h"
#include "uilib/lists/VTrailDescription.h"

#include <wx/datetime.h>

#include <string>

class VNamedItemList;
class VProgressInterface;

class VTrailListCtrl
    : public VListCtrlTemplate<VTrailDescription, boost::shared_ptr<VTrailDescription>, VListTrails>
{
public:
    // Way kind 0 main-way rides, 1 station-way rides: it chooses the columns.
    VTrailListCtrl(wxWindow* owner, int stationWays, wxWindowID id, VMenuActionMap* actions,
                   boost::shared_ptr<VIBDatabase> database);

    wxString OnGetItemText(long row, long column) const override;

    bool IsStationWays() const { return m_stationWays != 0; }

    // Replaces m_all, unsorted, by the registered rides of the list's way kind; localFolder is where their files
    // are looked for (filled from the database when empty). The rows change with the next filter.
    void Reload(VIBDatabase& database, VProgressInterface* progress, std::wstring& localFolder);

    // The rides of m_all that suit a selection and, with useDates, whose ride day lies from first to last. Mode 0
    // is the main window's (kind: the depth of the node of the tree of main ways); modes 1 to 3 the selections of
    // the report program (mode 1 kind 1 by the road code in text).
    void ApplyFilter(int mode, const VNamedItemList& selection, const wxDateTime& first, const wxDateTime& last,
                     bool useDates, int kind, const std::wstring& text);
    // As VStationListCtrl::ApplyFilter, over station-way rides.
    void ApplyStationFilter(int depth, const std::wstring& path, bool useDates, const wxDateTime& first,
                            const wxDateTime& last);

private:
    int m_stationWays;
};
