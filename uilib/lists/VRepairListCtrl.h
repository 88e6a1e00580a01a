#pragma once

// The repair list: a virtual report list of the repairs that pass the filter of the window that holds it, over a
// full list of every repair read from the database. It sorts on a header click, hands its keys and mouse clicks to
// its ancestors, and keeps two queries of the selected repair (its way section and the rides over it) that the
// report program reads as report parameters. It knows nothing of the window it stands in: the database and the
// rides it looks at are passed to each call.

#include <cstdint>
#include <string>

#include <boost/shared_ptr.hpp>

#include <wx/datetime.h>
#include <wx/listctrl.h>

#include "uilib/lists/VListRepairs.h"

class VIBDatabase;
class VListTrails;
class VNamedItemList;

class VRepairListCtrl : public wxListCtrl
{
public:
    VRepairListCtrl(wxWindow* parent, wxWindowID id);

    // Replaces the full list by the repairs of the road, unsorted; the rows change with the next rebuild.
    void Reload(VIBDatabase& database, const std::wstring& roadName);
    // Shows the repairs of the full list that pass both limits, in the order last chosen by a header click. The
    // date limit keeps a repair that starts after the from day and ends before the to day; the direction-way
    // limit one whose "direction-way" key begins with the text (an empty text keeps every repair).
    void ApplyFilter(bool dateLimit, const wxDateTime& from, const wxDateTime& to, bool dirWayLimit,
                     const std::wstring& dirWay);
    // Shows the repairs ready for evaluation, in the full list's order: a registered ride covers the repair's
    // whole section after its works ended, and the repair has project speeds. A failing query goes on to the
    // caller and leaves the rows as they were.
    void ShowReadyForEstimate(const VListTrails& rides, VIBDatabase& database);

    // The record of the first selected row (shared); with no selection a fresh record whose id is -1.
    boost::shared_ptr<VRepairDescription> GetSelected() const;
    // The way section of the first selected row as one entry of the selection; nothing without a selection.
    void GetSelectedSection(VNamedItemList& selection) const;
    // Selects, focuses and shows the row of the repair; -1 or an id not shown leaves the selection as it is.
    // The selection queries follow the selection in any case.
    void SelectById(std::int32_t id);
    // "%d" of the selected repair's id; "-1" without a selection.
    std::wstring GetSelectedIdText() const;
    void UpdateSelectionQueries();
    // Deletes the repairs of the selected rows from the database and the full list; the rows change with the
    // next rebuild. A failed deletion keeps its repair and shows its box.
    void DeleteSelected(VIBDatabase& database);

    wxString OnGetItemText(long row, long column) const override;

    const VListRepairs& GetAll() const { return all; }
    const VListRepairs& GetShown() const { return shown; }
    // The order of the shown rows as the main window keeps it: 0 unsorted, c + 1 by column c, -(c + 1) reversed.
    // A restored order takes effect with the next rebuild.
    std::int32_t GetSortState() const { return shown.GetSortState(); }
    void SetSortState(std::int32_t state) { shown.SetSortState(state); }
    // The way section and the rides of the selected repair, or of every way and ride without a selection.
    const std::wstring& GetSectionQuery() const { return sectionQuery; }
    const std::wstring& GetRideQuery() const { return rideQuery; }

private:
    // The shown list becomes the rows.
    void ShowRows();
    void ForwardToAncestors(wxEvent& event);
    void OnColumnClick(wxListEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnRightDown(wxMouseEvent& event);
    void OnKillFocus(wxFocusEvent& event);

    VListRepairs all;
    VListRepairs shown;
    std::wstring sectionQuery;
    std::wstring rideQuery;
};
