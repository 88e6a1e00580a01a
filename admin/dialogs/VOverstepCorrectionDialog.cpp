/*
 * Builds the correction window around the list control and settles what becomes of the corrections
 * when it closes. The control edits the ride's overstep list in place, so the dialog holds no copy
 * of it. OnOk marks the changed parameters, moves the control's messages into the ride's history
 * and saves. The check boxes share one handler, which rebuilds the whole degree set and passes it
 * to the control.
 */
#include "admin/dialogs/VOverstepCorrectionDialog.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>

#include "admin/dialogs/VOverstepCorrectionControl.h"
#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "uilib/common/LabelledButton.h"
#include "uilib/common/VMessageBox.h"

namespace
{
// Shared by the three degree boxes, so one binding serves them all; it follows the control's menu
// ids, which end at 116.
constexpr int ID_DEGREES = 117;
} // namespace

VOverstepCorrectionDialog::VOverstepCorrectionDialog(wxWindow* parent, VDataSet& ride)
    : wxDialog(parent, wxID_ANY, wxString::FromUTF8("Корректировка отступлений"), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxMINIMIZE_BOX | wxMAXIMIZE_BOX),
      ride(ride)
{
    // The control works on the ride's own list, so the ride must outlive the dialog.
    list = new VOverstepCorrectionControl(this, ride.GetOverstepCorrectionList(), VOverstepRideContext::Of(ride));
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    const char* labels[] = {"Без степени", "2 степень", "3 степень"};
    for (std::size_t i = 0; i < degreeBoxes.size(); ++i)
    {
        degreeBoxes[i] = new wxCheckBox(this, ID_DEGREES, wxString::FromUTF8(labels[i]));
        // Ticked to agree with the control's initial filter, which already holds 0, 2 and 3;
        // SetValue sends no event.
        degreeBoxes[i]->SetValue(true);
        row->Add(degreeBoxes[i], wxSizerFlags().Border(wxALL, 1));
    }
    row->AddStretchSpacer();
    row->Add(NewLabelledButton(this, wxID_OK, "OK"), wxSizerFlags().Border(wxALL, 1));
    row->Add(NewLabelledButton(this, wxID_CANCEL, wxString::FromUTF8("Отмена")), wxSizerFlags().Border(wxALL, 1));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(list, wxSizerFlags(1).Expand());
    sizer->Add(row, wxSizerFlags().Expand());
    SetSizer(sizer);
    Centre();
    Maximize();
    Bind(wxEVT_CHECKBOX, &VOverstepCorrectionDialog::OnDegrees, this, ID_DEGREES);
    Bind(wxEVT_BUTTON, &VOverstepCorrectionDialog::OnOk, this, wxID_OK);
    Bind(wxEVT_BUTTON, &VOverstepCorrectionDialog::OnCancel, this, wxID_CANCEL);
}

bool VOverstepCorrectionDialog::IsModified() const
{
    return list->IsModified();
}

void VOverstepCorrectionDialog::OnDegrees(wxCommandEvent&)
{
    std::set<std::size_t> degrees;
    // Same order as the box labels: with the first and third ticked, the set is {0, 3}.
    const std::size_t boxDegrees[] = {0, 2, 3};
    for (std::size_t i = 0; i < degreeBoxes.size(); ++i)
        if (degreeBoxes[i]->GetValue())
            degrees.insert(boxDegrees[i]);
    list->SetDegreeFilter(degrees);
}

void VOverstepCorrectionDialog::OnOk(wxCommandEvent&)
{
    if (!IsModified())
    {
        EndModal(wxID_OK);
        return;
    }
    ride.MarkChanged(PRM_OVRS3);
    const std::vector<std::wstring>& messages = list->GetMessages();
    // The counter outlives a failed save. If two messages were added and the save failed, it
    // stands at 2, and the next OK adds only the third message onwards.
    for (; recorded < messages.size(); ++recorded)
        ride.AddHistory(L"Коррекция отступления: " + messages[recorded]);
    ride.MarkChanged(PRM_HISTORY);
    if (!ride.Save(L""))
    {
        VLogStream(LogLevelError) << L"Не удалось сохранить изменения в файл: " << ride.GetLastError();
        VMessageBox(L"Не удалось сохранить изменения в файл\n" + ride.GetLastError(), wxString::FromUTF8("Ошибка"),
                    wxOK | wxICON_ERROR, this);
        return;
    }
    EndModal(wxID_OK);
}

void VOverstepCorrectionDialog::OnCancel(wxCommandEvent&)
{
    // The warning offers no way back: the dialog closes once it is dismissed.
    if (IsModified())
        VMessageBox(wxString::FromUTF8("Измерения не сохранены"), wxString::FromUTF8("Предупреждение"),
                    wxOK | wxICON_WARNING, this);
    EndModal(wxID_CANCEL);
}
