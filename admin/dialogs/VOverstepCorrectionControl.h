#pragma once

// The list of a ride's stored oversteps in the correction dialog: a virtual report list over the ride's overstep
// list (measured records behind a correction included), filtered by degree, with the context menu that deletes,
// inserts and edits oversteps, marks them as lying on a switch or withdraws that mark, and clears corrections.
// Every command changes the ride's list at once; whether that reaches the file is the dialog's OK.

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include <wx/listctrl.h>
#include <wx/menu.h>

#include "admin/dialogs/VOverstepRideContext.h"
#include "calclib/overstep/VOverstepCorrectionList.h"
#include "uilib/common/VThemeColours.h"

class VOverstepCorrectionControl : public wxListCtrl
{
public:
    // The two windows the commands open: the reason of a deletion or switch mark, and the overstep editor.
    class SingleOpDialog;
    class OvrInfoDialog;

    enum : int
    {
        ID_DELETE = 111,
        ID_INSERT = 112,
        ID_EDIT = 113,
        ID_SET_SWITCH = 114,
        ID_CLEAR_SWITCH = 115,
        ID_CLEAR = 116,
    };

    VOverstepCorrectionControl(wxWindow* parent, VOverstepCorrectionList& list, const VOverstepRideContext& ride);

    // The list changed since the control was made: a record edited here, another set of records, or a change
    // the list made in place (a second correction, the clearing of a record alone).
    bool IsModified() const;
    // One text per correction made here, in order.
    const std::vector<std::wstring>& GetMessages() const { return messages; }

    // Rows from the list as the filter selects them, with their highlights.
    void Rebuild();
    void RefreshKeepingScroll();
    // Degrees listed besides degree 4 and restricting oversteps (0 for no degree).
    void SetDegreeFilter(const std::set<std::size_t>& degrees);

    wxString OnGetItemText(long row, long column) const override;
    wxItemAttr* OnGetItemAttr(long row) const override;

    const VOverstepAnalysisPtr& GetRecord(long row) const;
    // 0 not grouped, 1 and 2 the alternating highlights of the versions of one overstep.
    int GetRowState(long row) const { return states.at(static_cast<std::size_t>(row)); }
    wxMenu& GetMenu() { return menu; }
    // Enables the menu items for the present selection.
    void UpdateMenu();

private:
    void OnRightDown(wxMouseEvent& event);
    void OnCommand(wxCommandEvent& event);
    std::vector<long> SelectedRows() const;
    void Correct(std::int32_t kind, const VOverstepAnalysisPtr& record);
    void Insert();
    void Edit(const VOverstepAnalysisPtr& record);
    void Clear(const std::vector<long>& rows);
    void Note(const std::wstring& message);

    VOverstepCorrectionList& list;
    std::vector<VOverstepAnalysisPtr> snapshot;
    std::uint64_t snapshotChanges = 0;
    VOverstepRideContext ride;
    std::vector<std::size_t> rows;
    std::vector<int> states;
    VThemeColours theme;
    mutable wxItemAttr attribute;
    wxMenu menu;
    std::vector<std::wstring> messages;
    std::set<std::size_t> degrees{0, 2, 3, 4};
};
