/*
 * Lets a user pick a track coordinate as whole kilometres and metres, starting from a given value.
 * The constructor builds both spin fields, limits them and binds the handlers; with a ride, a
 * change of kilometre looks up its record and resets the metre limits. OK copies the fields into
 * the stored coordinate before it ends the modal loop, and cancelling leaves the starting value
 * there for the caller.
 */
#include "uilib/dialogs/VWayCoordinateDialog.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

#include "calclib/dataset/VDataSet.h"
#include "uilib/common/LabelledButton.h"

namespace
{
// Without a ride the fields take any coordinate up to this.
constexpr int UNBOUNDED = 10000;

// Sorts the two limits first, so bounds that come in falling order also work: 110 and 100 give the
// range 100 to 110.
void SetRange(wxSpinCtrl* field, int a, int b)
{
    field->SetRange(std::min(a, b), std::max(a, b));
}
} // namespace

VWayCoordinateDialog::VWayCoordinateDialog(wxWindow* parent, const VWayCoord& start, std::shared_ptr<VDataSet> ride)
    : wxDialog(parent, wxID_ANY, wxString::FromUTF8("Координата")), coordinate(start), ride(std::move(ride))
{
    kmField = new wxSpinCtrl(this, 0, wxString::Format("%i", start.km), wxDefaultPosition, wxDefaultSize,
                             wxSP_ARROW_KEYS, -UNBOUNDED, UNBOUNDED, start.km);
    metreField = new wxSpinCtrl(this, 1, wxString::Format("%i", static_cast<int>(start.m)), wxDefaultPosition,
                                wxDefaultSize, wxSP_ARROW_KEYS, 0, UNBOUNDED, static_cast<int>(start.m));
    auto* fields = new wxBoxSizer(wxHORIZONTAL);
    fields->Add(kmField, wxSizerFlags().Border());
    fields->Add(new wxStaticText(this, wxID_ANY, wxString::FromUTF8("км")), wxSizerFlags().Border());
    fields->Add(metreField, wxSizerFlags().Border());
    fields->Add(new wxStaticText(this, wxID_ANY, wxString::FromUTF8("м")), wxSizerFlags().Border());
    // Tests the member, because the parameter of the same name was emptied by std::move in the
    // initialiser list.
    if (this->ride)
    {
        const VWaySection bounds = this->ride->GetRideBounds();
        SetRange(kmField, bounds.start.km, bounds.end.km);
        SetMetreRange(start.km);
    }
    else
    {
        kmField->SetRange(0, UNBOUNDED);
        metreField->SetRange(0, UNBOUNDED);
    }
    // Set again after the limits, since narrowing a range can move the value a field already
    // holds.
    kmField->SetValue(start.km);
    metreField->SetValue(static_cast<int>(start.m));
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(NewLabelledButton(this, wxID_OK, wxString::FromUTF8("ОК")), wxSizerFlags().Border());
    buttons->Add(NewLabelledButton(this, wxID_CANCEL, wxString::FromUTF8("Отмена")), wxSizerFlags().Border());
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(fields, wxSizerFlags(1).Expand().Border());
    sizer->Add(buttons, wxSizerFlags().Right());
    SetSizerAndFit(sizer);
    CentreOnParent(wxBOTH);
    Bind(wxEVT_BUTTON, &VWayCoordinateDialog::OnOK, this, wxID_OK);
    kmField->Bind(wxEVT_SPINCTRL, &VWayCoordinateDialog::OnKmChanged, this);
}

void VWayCoordinateDialog::SetMetreRange(std::int32_t km)
{
    // Dereferences the ride, so both callers check it first. A record with start_m 0 and len 1100
    // gives metres 0 to 1100.
    const VAprinfoKmRecord record = ride->GetAprinfo().GetKm(km);
    SetRange(metreField, static_cast<int>(record.start_m), static_cast<int>(record.start_m + record.len));
}

void VWayCoordinateDialog::OnKmChanged(wxSpinEvent&)
{
    if (ride)
        SetMetreRange(kmField->GetValue());
}

void VWayCoordinateDialog::OnOK(wxCommandEvent&)
{
    // The field holds whole metres: a start of 250.7 is shown as 250, and OK then returns 250.
    coordinate = VWayCoord(kmField->GetValue(), static_cast<float>(metreField->GetValue()));
    EndModal(wxID_OK);
}
