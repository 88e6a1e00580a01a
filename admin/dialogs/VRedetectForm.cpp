/*
 * Asks for the passport source, the instruction and the direction of a re-decoding. The
 * instruction choices come from the shared detect options, and ShowModal writes the pick back to
 * them only on OK. The source and direction are copied from the controls at the same moment, so
 * after a cancel the getters still give their former values.
 */
#include "admin/dialogs/VRedetectForm.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>

#include "calclib/options/VDetectOptions.h"
#include "uilib/common/LabelledButton.h"

namespace
{
// The form keeps this reference as a member, so the options must outlive it.
VOptionVar& Instruction()
{
    return VDetectOptions::CheckInitialized(VDetectOptions::Instance()).GetVar(L"INSTRUCTION");
}
} // namespace

VRedetectForm::VRedetectForm(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, wxString::FromUTF8("Оценка ГРК"), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      instruction(Instruction())
{
    // The order follows VSource, because the selected position is stored as the source: the third
    // button gives 2, RideFile.
    const wxString sources[] = {wxString::FromUTF8("База данных на дату проезда"),
                                wxString::FromUTF8("База данных на текущую дату"), wxString::FromUTF8("Файл данных")};
    sourceBox = new wxRadioBox(this, wxID_ANY, wxString::FromUTF8("Источник паспортной информации"), wxDefaultPosition,
                               wxDefaultSize, 3, sources, 0, wxRA_SPECIFY_ROWS);
    wxArrayString instructions;
    // Added in the option's own order, so that a button's position equals its choice index.
    for (const std::wstring& choice : instruction.GetChoices())
        instructions.Add(wxString(choice));
    instructionBox = new wxRadioBox(this, wxID_ANY, wxString(instruction.GetTitle()), wxDefaultPosition, wxDefaultSize,
                                    instructions, 0, wxRA_SPECIFY_ROWS);
    reverseBox = new wxCheckBox(this, wxID_ANY, wxString::FromUTF8("Перевернуть относительно направления поездки"));
    const auto flags = wxSizerFlags().Expand().Border(wxALL, 5);
    auto* boxes = new wxBoxSizer(wxHORIZONTAL);
    boxes->Add(sourceBox, flags);
    boxes->Add(instructionBox, flags);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(NewLabelledButton(this, wxID_OK, "OK"), flags);
    buttons->Add(NewLabelledButton(this, wxID_CANCEL, wxString::FromUTF8("Отмена")), flags);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(boxes, flags);
    sizer->Add(reverseBox, flags);
    sizer->Add(buttons, flags);
    SetSizerAndFit(sizer);
    Centre(wxBOTH);
}

int VRedetectForm::ShowModal()
{
    // Read at each showing rather than in the constructor, so a choice changed in between is
    // preselected. An index outside the choices leaves the box's selection alone.
    const std::size_t current = instruction.GetChoiceIndex();
    if (current < instruction.GetChoiceCount())
        instructionBox->SetSelection(static_cast<int>(current));
    const int result = wxDialog::ShowModal();
    if (result == wxID_OK)
    {
        instruction.SetChoice(static_cast<std::size_t>(instructionBox->GetSelection()));
        source = sourceBox->GetSelection();
        reverse = reverseBox->GetValue();
    }
    return result;
}
