/*
 * Lets the operator pick a gap channel and then edits the fault flags of its records in place. The
 * list control is virtual: it stores no texts but keeps the vector shown, which maps each visible
 * row to a position in the gap list, and both the cell texts and the marking go through that map.
 * Changing the filter rebuilds the map, while the set of changed positions lives on across
 * filters.
 */
#include "admin/dialogs/VZazorDialog.h"

#include <cmath>

#include <wx/button.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>

#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/params/VAbsCoordData.h"
#include "calclib/signal/VZazor.h"
#include "uilib/common/LabelledButton.h"

namespace
{
enum
{
    ID_MARK_FAULTY = 110,
    ID_UNMARK_FAULTY = 111,
    ID_FILTER = 112,
};
} // namespace

VZazorSelector::VZazorSelector(wxWindow* parent, const std::array<bool, 10>& available)
    : wxDialog(parent, wxID_ANY, wxString::FromUTF8("Выбор параметра"))
{
    wxArrayString labels;
    // The labels must keep the order of ZAZOR_SELECTOR_CODES, because the choice is returned as a
    // bare index: "ППР левый" is index 4, which is code 241.
    for (const char* label : {"Оптический левый", "Оптический правый", "Магнитный левый", "Магнитный правый",
                              "ППР левый", "ППР правый", "РА левый", "РА правый", "Длина левая", "Длина правая"})
        labels.Add(wxString::FromUTF8(label));
    box = new wxRadioBox(this, wxID_ANY, wxString::FromUTF8("Зазоры"), wxDefaultPosition, wxDefaultSize, labels, 1,
                         wxRA_SPECIFY_COLS);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(NewLabelledButton(this, wxID_OK, "OK"), wxSizerFlags(1).Expand());
    buttons->Add(NewLabelledButton(this, wxID_CANCEL, wxString::FromUTF8("Отмена")), wxSizerFlags(1).Expand());
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(box, wxSizerFlags().Expand());
    sizer->Add(buttons, wxSizerFlags().Expand());
    SetSizerAndFit(sizer);
    // The flags go by button index; the array type fixes their number at ten, the number of
    // labels.
    for (std::size_t i = 0; i < available.size(); ++i)
        box->Enable(static_cast<unsigned>(i), available[i]);
}

int VZazorSelector::ShowModal()
{
    Centre(wxBOTH);
    const int result = wxDialog::ShowModal();
    // The box is read only on OK, so a first showing that is cancelled leaves the selection at -1.
    if (result == wxID_OK)
        selection = box->GetSelection();
    return result;
}

// The control keeps references to the gaps, the coordinates and the aprinfo, so all three must
// outlive it.
VZazorCtrl::VZazorCtrl(wxWindow* parent, VZazorList& gaps, const VAbsCoordData& coords, const VAprinfo& aprinfo,
                       const wxString& unit)
    : wxListCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                 wxLC_REPORT | wxLC_VIRTUAL | wxLC_HRULES | wxLC_VRULES),
      gaps(gaps), coords(coords), aprinfo(aprinfo)
{
    AppendColumn(wxString::FromUTF8("Коорд (км:м)"), wxLIST_FORMAT_RIGHT, 110);
    AppendColumn(wxString::FromUTF8("Величина (") + unit + ")", wxLIST_FORMAT_RIGHT, 110);
    AppendColumn(wxString::FromUTF8("Статус"), wxLIST_FORMAT_RIGHT, 150);
    // Fills the row map for the first time; until then the list has no rows.
    SetThreshold(0);
    menu.Append(ID_MARK_FAULTY, wxString::FromUTF8("Пометить как сбойный"));
    menu.Append(ID_UNMARK_FAULTY, wxString::FromUTF8("Снять пометку об сбойности"));
    // The handlers are bound to the menu object itself, which gets its own command events first.
    menu.Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { MarkSelected(true); }, ID_MARK_FAULTY);
    menu.Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { MarkSelected(false); }, ID_UNMARK_FAULTY);
    SetMinSize(wxSize(500, 500));
    Bind(wxEVT_RIGHT_DOWN, &VZazorCtrl::OnRightDown, this);
}

void VZazorCtrl::SetThreshold(double threshold)
{
    // The map holds positions in the gap list, not values. Values 12, 16 and 30 with the threshold
    // 16 give shown = {1, 2}, so row 0 is record 1. Negative values stay out whatever the
    // threshold, and so does NaN, which fails both comparisons.
    shown.clear();
    for (std::uint64_t i = 0; i < gaps.GetCount(); ++i)
    {
        const float value = gaps.GetItem(i).GetValue();
        if (value >= 0 && value >= threshold)
            shown.push_back(static_cast<std::uint32_t>(i));
    }
    // The count is set once the map is complete, since the control asks for the text of any row
    // below it.
    SetItemCount(static_cast<long>(shown.size()));
    // Two filters can give the same count with different records, so the rows are redrawn
    // explicitly. An empty map would give the range 0 to -1.
    if (!shown.empty())
        RefreshItems(0, static_cast<long>(shown.size()) - 1);
}

wxString VZazorCtrl::OnGetItemText(long row, long column) const
{
    // A row without an entry in the map throws std::out_of_range here instead of reading past the
    // vector.
    const VZazor& gap = gaps.GetItem(shown.at(static_cast<std::size_t>(row)));
    switch (column)
    {
    case 0:
    {
        // The gap's index selects an absolute coordinate, which the aprinfo turns into kilometre
        // and metre.
        const VWayCoord way = aprinfo.GetWayCoord(coords.GetItem(static_cast<std::uint64_t>(gap.index)));
        // std::round takes halves away from zero, whereas the format alone would normally take
        // them to the even number: 12.5 m reads 13, not 12.
        return wxString::Format("%i:%.0f", way.km, std::round(way.m));
    }
    case 1:
        return wxString::Format("%.0f", gap.GetValue());
    default:
        return gap.corrupt != 0 ? wxString::FromUTF8("Сбой измерений") : wxString();
    }
}

void VZazorCtrl::UpdateMenu()
{
    const bool selected = GetSelectedItemCount() > 0;
    menu.Enable(ID_MARK_FAULTY, selected);
    menu.Enable(ID_UNMARK_FAULTY, selected);
}

void VZazorCtrl::OnRightDown(wxMouseEvent& event)
{
    // The items are enabled just before the popup, from the selection at that moment.
    UpdateMenu();
    PopupMenu(&menu, event.GetPosition());
}

void VZazorCtrl::MarkSelected(bool faulty)
{
    // The search starts at -1, before the first row, and GetNextItem returns -1 when no selected
    // row is left; without a selection the body does not run.
    for (long row = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); row >= 0;
         row = GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
    {
        const std::uint32_t position = shown.at(static_cast<std::size_t>(row));
        // The flag is written straight into the caller's list, and neither OK nor Cancel takes it
        // back.
        gaps.GetItem(position).corrupt = faulty ? 1 : 0;
        RefreshItem(row);
        // The position is kept rather than the row, which another filter would make point at a
        // different record. A record counts as changed even if its flag already had this value or
        // is set back later.
        changed.insert(position);
    }
}

VZazorDialog::VZazorDialog(wxWindow* parent, VZazorList& gaps, const VAbsCoordData& coords, const VAprinfo& aprinfo,
                           bool lengths)
    : wxDialog(parent, wxID_ANY, wxString::FromUTF8("Корректировка зазоров и длин рельсов"))
{
    list = new VZazorCtrl(this, gaps, coords, aprinfo, wxString::FromUTF8(lengths ? "м" : "мм"));
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(NewLabelledButton(this, wxID_OK, "OK"), wxSizerFlags().Border());
    buttons->Add(NewLabelledButton(this, wxID_CANCEL, wxString::FromUTF8("Отмена")), wxSizerFlags().Border());
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(list, wxSizerFlags(1).Expand());
    sizer->Add(buttons);
    // For rail lengths no filter is created, so GetFilter returns null and the list keeps the
    // threshold 0 of its constructor.
    if (!lengths)
    {
        const wxString choices[] = {wxString::FromUTF8("все"), wxString::FromUTF8(">16мм"),
                                    wxString::FromUTF8(">25мм")};
        filter = new wxRadioBox(this, ID_FILTER, wxString::FromUTF8("Зазоры"), wxDefaultPosition, wxDefaultSize, 3,
                                choices, 1, wxRA_SPECIFY_ROWS);
        sizer->Add(filter, wxSizerFlags().Expand());
        Bind(wxEVT_RADIOBOX, &VZazorDialog::OnThreshold, this, ID_FILTER);
    }
    SetSizerAndFit(sizer);
    Centre(wxBOTH);
}

void VZazorDialog::OnThreshold(wxCommandEvent& event)
{
    const int selection = event.GetInt();
    // The radio index becomes a threshold in millimetres: 0 gives 0, 1 gives 16 and 2 gives 25.
    list->SetThreshold(selection == 0 ? 0 : selection == 1 ? 16 : 25);
}
