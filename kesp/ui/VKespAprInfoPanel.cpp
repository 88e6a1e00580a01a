/*
 * Two lists side by side in titled boxes, one for objects and one for operator marks, each filled
 * through the panel. Separators and clearing go to both lists together, so their sections stay
 * matched. The wxWidgets parents own the boxes and lists; the panel's pointers only refer to them.
 */
#include "kesp/ui/VKespAprInfoPanel.h"

#include <wx/sizer.h>
#include <wx/statbox.h>

VKespAprList::VKespAprList(wxWindow* parent, const char* textCaption) : VKespListCtrl(parent, wxID_ANY)
{
    AddColumns({{textCaption, wxLIST_FORMAT_LEFT, 250}, {"км", wxLIST_FORMAT_RIGHT, 50}, {"м", wxLIST_FORMAT_RIGHT, 50}});
    SetMinSize(wxSize(400, -1));
}

namespace
{
VKespAprList* AddBox(wxWindow* panel, wxSizer* row, const wchar_t* title, const char* caption, int proportion)
{
    // The list is a child of the static box, not of the panel, as wxWidgets advises for controls
    // inside a box.
    auto* box = new wxStaticBoxSizer(wxVERTICAL, panel, title);
    auto* list = new VKespAprList(box->GetStaticBox(), caption);
    box->Add(list, 1, wxEXPAND | wxALL, 1);
    row->Add(box, proportion, wxEXPAND);
    return list;
}
} // namespace

VKespAprInfoPanel::VKespAprInfoPanel(wxWindow* parent, int variant)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER)
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    // Proportions 3 and 2 share the width as 3/5 and 2/5; 1 and 1 halve it, for every variant
    // other than 0.
    objects = AddBox(this, row, L"Априорная информация", "объект", variant == 0 ? 3 : 1);
    marks = AddBox(this, row, L"Метки оператора", "метка", variant == 0 ? 2 : 1);
    SetSizerAndFit(row);
}

void VKespAprInfoPanel::AddAprObject(const std::wstring& text, const VWayCoord& position)
{
    objects->AddTextAtPosition(text, position);
}

void VKespAprInfoPanel::AddOpMark(const std::wstring& text, const VWayCoord& position)
{
    marks->AddTextAtPosition(text, position);
}

void VKespAprInfoPanel::AddSeparators()
{
    objects->AddSeparator();
    marks->AddSeparator();
}

void VKespAprInfoPanel::Clear()
{
    objects->ClearRows();
    marks->ClearRows();
}
