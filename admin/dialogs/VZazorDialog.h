#pragma once

// The correction of measured rail gaps and rail lengths: the operator picks one of the ten gap and length channels
// ("Выбор параметра"), then marks single records of it as measurement failures ("Сбой измерений") or withdraws the
// mark. The list works on the ride's gap list itself; whether the marks reach the file is the opening command's
// decision (IsModified after OK).

#include <array>
#include <cstdint>
#include <set>
#include <vector>

#include <wx/dialog.h>
#include <wx/listctrl.h>
#include <wx/menu.h>

class VAbsCoordData;
class VAprinfo;
class VZazorList;
class wxRadioBox;

// The channels of the selector, in its order.
inline constexpr std::array<std::int32_t, 10> ZAZOR_SELECTOR_CODES = {42, 43, 44, 45, 241, 242, 256, 257, 171, 172};

class VZazorSelector : public wxDialog
{
public:
    // One availability flag per channel; an unavailable channel cannot be chosen.
    VZazorSelector(wxWindow* parent, const std::array<bool, 10>& available);

    int ShowModal() override;
    // The choice after OK, else -1.
    int GetSelection() const { return selection; }
    wxRadioBox* GetBox() const { return box; }

private:
    wxRadioBox* box = nullptr;
    int selection = -1;
};

class VZazorCtrl : public wxListCtrl
{
public:
    VZazorCtrl(wxWindow* parent, VZazorList& gaps, const VAbsCoordData& coords, const VAprinfo& aprinfo,
               const wxString& unit);

    // Shows the records of at least the value, in list order.
    void SetThreshold(double threshold);
    wxString OnGetItemText(long row, long column) const override;
    bool IsModified() const { return !changed.empty(); }
    wxMenu& GetMenu() { return menu; }
    // Enables the menu for a selection.
    void UpdateMenu();
    // Sets or clears the fault flag of the selected records.
    void MarkSelected(bool faulty);

private:
    void OnRightDown(wxMouseEvent& event);

    VZazorList& gaps;
    const VAbsCoordData& coords;
    const VAprinfo& aprinfo;
    wxMenu menu;
    std::vector<std::uint32_t> shown;
    std::set<std::uint32_t> changed;
};

class VZazorDialog : public wxDialog
{
public:
    // lengths: a rail-length channel, in metres, without the gap filter.
    VZazorDialog(wxWindow* parent, VZazorList& gaps, const VAbsCoordData& coords, const VAprinfo& aprinfo,
                 bool lengths);

    bool IsModified() const { return list->IsModified(); }
    VZazorCtrl* GetList() const { return list; }
    wxRadioBox* GetFilter() const { return filter; }

private:
    void OnThreshold(wxCommandEvent& event);

    VZazorCtrl* list = nullptr;
    wxRadioBox* filter = nullptr;
};
