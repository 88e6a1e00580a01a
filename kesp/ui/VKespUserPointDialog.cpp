/*
 * Runs every text event of the two boxes through CheckInput, which writes the parsed numbers
 * straight into the shared point and switches the OK button. EndModal undoes the edit from the
 * copy taken at construction.
 */
#include "kesp/ui/VKespUserPointDialog.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "grlib/drawing/VScreenBox.h"
#include "uilib/common/LabelledButton.h"

namespace
{
// The two ids must stay adjacent: the text handler is bound to the whole range from the first to
// the second.
constexpr int ID_KM = 220;
constexpr int ID_M = 221;
} // namespace

VKespUserPointDialog::VKespUserPointDialog(wxWindow* parent, const VKespStartRideDialog::TreePointsData& data)
    : VKespDialog(parent, wxID_ANY, wxString::FromUTF8("Точка старта"), wxDefaultPosition, wxDefaultSize,
                  wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER),
      data(data.way, data.point), original(data.point->position)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    coordBox = new VScreenBox(this, L"Коорд. точки старта", 2);
    coordBox->AddTextValue(L"км", 100, ID_KM, false);
    coordBox->AddTextValue(L"м", 100, ID_M, false);
    coordBox->ApplySizer();
    sizer->Add(coordBox, wxSizerFlags().Expand().Border(wxALL, 4));
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(NewLabelledButton(this, wxID_OK, "OK"), wxSizerFlags().Border(wxALL, 4));
    buttons->Add(NewLabelledButton(this, wxID_CANCEL, wxString::FromUTF8("Отмена")), wxSizerFlags().Border(wxALL, 4));
    sizer->Add(buttons, wxSizerFlags().Centre());
    SetSizerAndFit(sizer);
    Centre(wxBOTH);
    Bind(wxEVT_TEXT, [this](wxCommandEvent&) { CheckInput(); }, ID_KM, ID_M);
    // Gives OK its state for the initial text. It must follow the creation of the buttons, because
    // CheckInput uses the OK button unchecked.
    CheckInput();
}

void VKespUserPointDialog::CheckInput()
{
    wxWindow* ok = FindWindow(wxID_OK);
    // Disabled first, so that each early return leaves it so. With "12" and an empty metre box the
    // kilometre is already written, the metre keeps its former value and OK stays off.
    ok->Disable();
    long km = 0;
    if (!wxString(coordBox->GetValueText(0)).ToLong(&km, 10))
        return;
    data.point->position.km = static_cast<std::int32_t>(km);
    long m = 0;
    if (!wxString(coordBox->GetValueText(1)).ToLong(&m, 10))
        return;
    data.point->position.m = static_cast<float>(m);
    ok->Enable();
}

void VKespUserPointDialog::EndModal(int result)
{
    // The point is shared with the object list, its tree item and the route: a cancelled edit leaves no trace.
    if (result != wxID_OK)
        data.point->position = original;
    VKespDialog::EndModal(result);
}
