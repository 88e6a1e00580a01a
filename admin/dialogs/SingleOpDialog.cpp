#include "admin/dialogs/SingleOpDialog.h"

#include <wx/button.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>

#include "admin/dialogs/OverstepCorrectionChoices.h"
#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "uilib/common/LabelledButton.h"

VOverstepCorrectionControl::SingleOpDialog::SingleOpDialog(wxWindow* parent, const VOverstepAnalysisPtr& overstep,
                                                           std::int32_t kind)
    : wxDialog(parent, wxID_ANY, wxString::FromUTF8("Корректировка отступлений :: ") + CorrectionKindName(kind))
{
    VLogStream(LogLevelInfo) << overstep->GetDescription() << L" [" << overstep->GetCorrectionReasonText() << L"/"
                             << overstep->GetCorrectionPointText() << L"]";
    reason = new wxRadioBox(this, wxID_ANY, wxString::FromUTF8("Причина корректировки"), wxDefaultPosition,
                            wxDefaultSize, MakeCorrectionReasonChoices(), 1, wxRA_SPECIFY_COLS);
    reason->SetSelection(3);
    point = new wxRadioBox(this, wxID_ANY, wxString::FromUTF8("Причина корректировки по 1378/p"), wxDefaultPosition,
                           wxDefaultSize, MakeCorrectionPointChoices(), 1, wxRA_SPECIFY_COLS);
    point->SetSelection(0);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(NewLabelledButton(this, wxID_OK, "OK"), wxSizerFlags().Border());
    buttons->Add(NewLabelledButton(this, wxID_CANCEL, wxString::FromUTF8("Отмена")), wxSizerFlags().Border());
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(reason, wxSizerFlags().Expand().Border());
    sizer->Add(point, wxSizerFlags().Expand().Border());
    sizer->Add(buttons);
    SetSizerAndFit(sizer);
    CentreOnParent();
}

int VOverstepCorrectionControl::SingleOpDialog::GetReason() const
{
    return reason->GetSelection();
}

int VOverstepCorrectionControl::SingleOpDialog::GetPoint() const
{
    return point->GetSelection();
}
