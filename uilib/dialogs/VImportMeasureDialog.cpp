/*
 * Asks which outside measurements to import into a ride, offering only those the ride file has the
 * data for. The constructor builds five boxes in two groups and then lets Offer probe the file
 * once, which enables and ticks the groups that qualify. The caller reads the answer after the
 * dialog closes by passing the public box pointers to IsChosen, while the dialog still exists.
 */
#include "uilib/dialogs/VImportMeasureDialog.h"

#include <memory>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

#include "baselib/folders/VFileName.h"
#include "baselib/strlib/VException.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "uilib/common/LabelledButton.h"

VImportMeasureDialog::VImportMeasureDialog(wxWindow* parent, const VFileName& ride)
    : wxDialog(parent, wxID_ANY, wxString::FromUTF8("Импорт измерений"))
{
    auto* ppr = new wxStaticBoxSizer(wxVERTICAL, this, wxString::FromUTF8(" ППР "));
    ppr->SetMinSize(wxSize(600, -1));
    pprMeasures = new wxCheckBox(ppr->GetStaticBox(), wxID_ANY, wxString::FromUTF8("Измерения)"));
    pprDiagrams = new wxCheckBox(ppr->GetStaticBox(), wxID_ANY, wxString::FromUTF8("Диаграммы поперечных сечений"));
    ppr->Add(pprMeasures, 0, wxEXPAND);
    ppr->Add(pprDiagrams, 0, wxEXPAND);
    auto* ra = new wxStaticBoxSizer(wxVERTICAL, this, wxString::FromUTF8(" Радиоавионика "));
    raGaps = new wxCheckBox(ra->GetStaticBox(), wxID_ANY, wxString::FromUTF8("Зазоры "));
    raSleepers = new wxCheckBox(ra->GetStaticBox(), wxID_ANY, wxString::FromUTF8("Шпалы"));
    raBeaconShifts = new wxCheckBox(ra->GetStaticBox(), wxID_ANY, wxString::FromUTF8("Сдвижки маячных меток"));
    for (wxCheckBox* box : {raGaps, raSleepers, raBeaconShifts})
        ra->Add(box, 0, wxEXPAND);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* ok = NewLabelledButton(this, wxID_OK, "Ok");
    ok->SetDefault();
    buttons->Add(ok, 0, wxALL, 5);
    buttons->Add(NewLabelledButton(this, wxID_CANCEL, wxString::FromUTF8("Отмена")), 0, wxALL, 5);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(ppr, 0, wxEXPAND);
    sizer->Add(ra, 0, wxEXPAND);
    sizer->Add(buttons, 0, wxEXPAND);
    SetSizerAndFit(sizer);
    CentreOnParent(wxBOTH);
    // Last, because Offer dereferences all five boxes.
    Offer(ride);
}

VImportMeasureDialog::~VImportMeasureDialog() = default;

void VImportMeasureDialog::Offer(const VFileName& ride)
{
    // Everything starts off, so that each early return below leaves a dialog with nothing to
    // choose.
    for (wxCheckBox* box : {pprMeasures, pprDiagrams, raGaps, raSleepers, raBeaconShifts})
    {
        box->SetValue(false);
        box->Enable(false);
    }
    // The ride is open only while its content is looked at.
    const auto data = std::make_shared<VDataSet>();
    // Opening can fail by a false return or by an exception; both end the same way, without a
    // message from here.
    try
    {
        if (!data->OpenWithLosses(ride.GetFullName(), VFileOpenMode::Read))
            return;
    }
    catch (const VException&)
    {
        return;
    }
    const auto offer = [](std::initializer_list<wxCheckBox*> boxes)
    {
        for (wxCheckBox* box : boxes)
        {
            box->Enable(true);
            box->SetValue(true);
        }
    };
    // Both codes are needed for the pair: a ride with the file code but no frame code leaves both
    // PPR boxes disabled. The Радиоавионика test is separate, so either group can be offered
    // alone.
    if (data->Load(PRM_PPR_FILE_CODE) && data->Load(PRM_PPR_KADR_CODE))
        offer({pprMeasures, pprDiagrams});
    if (data->Load(PRM_RA_SYSCOORD))
        offer({raGaps, raSleepers, raBeaconShifts});
}

bool IsChosen(const wxCheckBox* box)
{
    return box->IsEnabled() && box->IsChecked();
}
