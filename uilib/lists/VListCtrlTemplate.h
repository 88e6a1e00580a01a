#pragma once

// A ride list in a virtual report list control over a list model of shared descriptions: the rows on show, the
// items of the selected rows and every item before filtering. The control sorts on a column click, selects all
// rows on Ctrl+A, hands Delete, Ctrl+R and Alt+A/D/S and its right clicks to its ancestors, and runs the context
// actions of its map on the files of the selected rows, telling its owner afterwards which lists to bring up to
// date. The selection follows the rides, not the row numbers, through sorting and filtering. The row of a ride file
// that could not be read shows in the colour of errors.

#include "baselib/folders/VFileName.h"
#include "uilib/common/VThemeColours.h"
#include "uilib/lists/VMenuActionMap.h"
#include "uilib/lists/VUpdateListEvent.h"

#include <wx/event.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

class VIBDatabase;

template <typename D, typename P, typename M> class VListCtrlTemplate : public wxListCtrl
{
public:
    // The owner receives the list's update events; the action map (may be null) outlives the control.
    VListCtrlTemplate(wxWindow* owner, wxWindowID id, VMenuActionMap* actions,
                      boost::shared_ptr<VIBDatabase> database)
        : wxListCtrl(owner, id, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxLC_VIRTUAL), m_actions(actions),
          m_owner(owner), m_database(std::move(database))
    {
        Bind(wxEVT_RIGHT_DOWN, &VListCtrlTemplate::OnRightDown, this);
        Bind(wxEVT_KEY_DOWN, &VListCtrlTemplate::OnKeyDown, this);
        Bind(wxEVT_LIST_ITEM_ACTIVATED, &VListCtrlTemplate::OnSelectionChanged, this);
        Bind(wxEVT_LIST_ITEM_SELECTED, &VListCtrlTemplate::OnSelectionChanged, this);
        Bind(wxEVT_LIST_ITEM_DESELECTED, &VListCtrlTemplate::OnSelectionChanged, this);
        Bind(wxEVT_LIST_COL_CLICK, &VListCtrlTemplate::OnColumnClick, this);
        m_damagedRow.SetTextColour(VThemeColours(this).GetColour(0));
        if (m_actions == nullptr)
            return;
        BuildActionMenu(*m_actions, m_menu);
        for (const auto& entry : *m_actions)
            Bind(wxEVT_MENU, &VListCtrlTemplate::OnActionMenu, this, entry.first);
    }

    wxString OnGetItemText(long row, long column) const override = 0;

    // The row of a damaged ride file, or one cut short, in the colour of errors; the toolkit's own for the others.
    wxItemAttr* OnGetItemAttr(long row) const override
    {
        if constexpr (requires(const D& item) { item.ShowsDamage(); })
        {
            const D* item = ShownItem(row);
            if (item != nullptr && item->ShowsDamage())
                return &m_damagedRow;
        }
        return nullptr;
    }

    // The owner refills it and then applies the filter.
    M& GetAll() { return m_all; }
    const M& GetShown() const { return m_shown; }
    const M& GetSelected() const { return m_selected; }

    // The items of the selected rows, in row order.
    void StoreSelection()
    {
        m_selected.GetItems().clear();
        for (long row = NextSelected(-1); row != -1; row = NextSelected(row))
            if (static_cast<size_t>(row) < m_shown.GetCount())
                m_selected.GetItems().push_back(m_shown.GetItems()[static_cast<size_t>(row)]);
    }

    // The order of the rows as the main window keeps it in its settings: 0 unsorted, c + 1 by column c, -(c + 1)
    // by column c reversed. A restored order takes effect with the next filter.
    std::int32_t GetSortState() const { return m_shown.GetSortState(); }
    void SetSortState(std::int32_t state)
    {
        std::vector<P> items;
        items.swap(m_shown.GetItems());
        m_shown = M();
        if (state != 0)
        {
            const std::int32_t column = std::abs(state) - 1;
            m_shown.SortByColumn(column, false);
            if (state < 0)
                m_shown.SortByColumn(column, false);
        }
        m_shown.GetItems().swap(items);
    }

    // The context menu of the actions, each item enabled when its action suits the number of selected rows.
    wxMenu& PrepareActionMenu()
    {
        if (m_actions != nullptr)
            for (const auto& [id, action] : *m_actions)
                m_menu.Enable(id, action->IsApplicable(static_cast<size_t>(GetSelectedItemCount())));
        return m_menu;
    }

protected:
    // The item shown in the row; null outside the shown rows.
    const D* ShownItem(long row) const
    {
        if (row < 0 || static_cast<size_t>(row) >= m_shown.GetCount())
            return nullptr;
        return m_shown.GetItems()[static_cast<size_t>(row)].get();
    }

    // After a filter has rebuilt m_shown: the row count, the remembered order, the rides selected before that
    // are still shown, and a full repaint.
    void ShowFiltered()
    {
        SetItemCount(static_cast<long>(m_shown.GetCount()));
        if (m_shown.GetSortState() != 0)
            m_shown.SortByColumn(std::abs(m_shown.GetSortState()) - 1, true);
        SelectStoredRides();
        Refresh(true);
    }

    M m_shown;
    M m_selected;
    VMenuActionMap* m_actions;
    wxMenu m_menu;
    M m_all;
    wxWindow* m_owner;
    boost::shared_ptr<VIBDatabase> m_database;

private:
    mutable wxItemAttr m_damagedRow;

    static const VFileName& RideFile(const D& item)
    {
        if constexpr (std::is_base_of_v<VFileName, D>)
            return item;
        else
            return item.File;
    }

    long NextSelected(long row) const { return GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); }

    // Selects the rows that show the rides of m_selected, and only those; the first of them takes the focus.
    void SelectStoredRides()
    {
        std::set<std::wstring> rides;
        for (const P& item : m_selected.GetItems())
            rides.insert(RideFile(*item).GetFullName());
        {
            // No choice of the user: neither the control nor its owner hears of every row on the way.
            wxEventBlocker quiet(this);
            SetItemState(-1, 0, wxLIST_STATE_SELECTED);
            long first = -1;
            for (size_t row = 0; row < m_shown.GetCount(); ++row)
                if (rides.count(RideFile(*m_shown.GetItems()[row]).GetFullName()) != 0)
                {
                    SetItemState(static_cast<long>(row), wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
                    if (first == -1)
                        first = static_cast<long>(row);
                }
            if (first != -1)
                SetItemState(first, wxLIST_STATE_FOCUSED, wxLIST_STATE_FOCUSED);
        }
        StoreSelection();
    }

    // The parent, its parent and so on up to the top window, each through its own event handler.
    void ForwardToAncestors(wxEvent& event)
    {
        for (wxWindow* ancestor = GetParent(); ancestor != nullptr; ancestor = ancestor->GetParent())
        {
            ancestor->GetEventHandler()->ProcessEvent(event);
            if (ancestor->IsTopLevel())
                break;
        }
    }

    void OnSelectionChanged(wxListEvent& event)
    {
        StoreSelection();
        event.Skip();
    }

    void OnColumnClick(wxListEvent& event)
    {
        m_shown.SortByColumn(event.GetColumn(), false);
        SelectStoredRides();
        Refresh(true);
    }

    void OnRightDown(wxMouseEvent& event)
    {
        int flags = 0;
        const long row = HitTest(event.GetPosition(), flags);
        const long focused = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED);
        if (focused != -1 && focused != row)
            SetItemState(focused, 0, wxLIST_STATE_FOCUSED);
        if (row != wxNOT_FOUND && GetItemState(row, wxLIST_STATE_SELECTED) != 0)
            SetItemState(row, wxLIST_STATE_FOCUSED, wxLIST_STATE_FOCUSED);
        else
        {
            SetItemState(-1, 0, wxLIST_STATE_SELECTED);
            if (row != wxNOT_FOUND)
                SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                             wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
        }
        StoreSelection();
        SetFocus();
        ForwardToAncestors(event);
    }

    void OnKeyDown(wxKeyEvent& event)
    {
        const int key = event.GetKeyCode();
        if (event.ControlDown() && key == 'A')
        {
            SetItemState(-1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
            StoreSelection();
        }
        else if (key == WXK_DELETE || (event.ControlDown() && key == 'R'))
            ForwardToAncestors(event);
        else if (event.AltDown() && (key == 'A' || key == 'D' || key == 'S'))
        {
            ForwardToAncestors(event);
            event.Skip();
        }
        else
            event.Skip();
    }

    // Runs the action on the files of the selected rows when it suits their number, shows its error text and
    // posts the update to the owner, which handles it once this handler has returned.
    void OnActionMenu(wxCommandEvent& event)
    {
        std::vector<VFileName> files;
        for (long row = NextSelected(-1); row != -1; row = NextSelected(row))
            if (const D* item = ShownItem(row))
                files.push_back(RideFile(*item));
        VMenuAction& action = m_actions->Get(event.GetId());
        if (!action.IsApplicable(files.size()))
            return;
        m_actions->Execute(event.GetId(), m_database, files);
        if (!action.GetError().empty())
            wxMessageBox(wxString(action.GetError()), wxString::FromUTF8("Ошибка"), wxOK | wxCENTRE, nullptr);
        if (m_owner != nullptr)
            wxPostEvent(m_owner->GetEventHandler(), VUpdateListEvent(files, action.GetListsToUpdate()));
    }
};
