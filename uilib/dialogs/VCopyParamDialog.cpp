/*
 * Lets the user choose a range of a ride and copies it into a new file. The constructor opens the
 * source and fills the fields from its bounds, and the variant box decides which group of fields
 * can be edited and is read. Pressing the copy button asks for a target, checks it, reads the
 * range and copies under a progress window. Cancelling, a refused target or an error returns to
 * the open dialog, so the stages run in that order and the target is stored last.
 */
#include "uilib/dialogs/VCopyParamDialog.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>

#include "baselib/progress/VProgressInterface.h"
#include "calclib/correction/CopyRideRange.h"
#include "calclib/dataset/VDataSet.h"
#include "uilib/common/ErrorBoxes.h"
#include "uilib/common/FileDialogPath.h"
#include "uilib/common/LabelledButton.h"
#include "uilib/common/VMessageBox.h"
#include "uilib/common/VProgressWindow.h"

namespace
{
// atoi's reading (leading blanks, a sign, the digits; none give 0), held to the int range.
std::int32_t LeadingInteger(const wxTextCtrl* text)
{
    // strtol stops at the first character that is not part of the number, so "12.7" gives 12 and
    // an empty field 0. Where long is wider than int, the clamp keeps the narrowing cast from
    // wrapping a large number around.
    const long value = std::strtol(text->GetValue().utf8_str(), nullptr, 10);
    return static_cast<std::int32_t>(std::clamp<long>(value, INT_MIN, INT_MAX));
}
} // namespace

std::wstring ChooseCopyTarget(wxWindow* parent, const std::wstring& proposed, const std::wstring& wildcard)
{
    const VFileName name(proposed);
    wxFileDialog dialog(parent, wxString::FromUTF8("Сохранить как..."), wxString(name.GetPath()),
                        wxString(name.GetName()), wxString(wildcard),
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT | wxFD_CHANGE_DIR);
    // Cancelling gives an empty path, which OnCopy takes as the wish to copy nothing.
    if (dialog.ShowModal() != wxID_OK)
        return {};
    return ChosenFilePath(dialog).ToStdWstring();
}

std::wstring VCopyParamDialog::GetWildcard(const std::wstring& sourceFile)
{
    return VFileName(sourceFile).IsC4F() ? L"Файлы поездок(*.c4f)|*.c4f|Измерения(*.inm)|*.inm"
                                         : L"Файлы поездок(*.s4f)|*.s4f|Измерения(*.inm)|*.inm";
}

VCopyParamDialog::VCopyParamDialog(wxWindow* parent, const std::wstring& sourceFile, VCopyTargetChooser chooser)
    : wxDialog(parent, wxID_ANY, wxString::FromUTF8("Копирование параметров в новый файл")),
      source(std::make_unique<VDataSet>()), chooser(std::move(chooser))
{
    // The source must be open before the controls are built, since the fields start from its
    // bounds. If Open throws, no dialog comes into being.
    source->Open(sourceFile, VFileOpenMode::Read);
    BuildControls(source->GetRideBounds());
    Bind(wxEVT_BUTTON, &VCopyParamDialog::OnCopy, this, wxID_OK);
    Bind(wxEVT_RADIOBOX, &VCopyParamDialog::OnVariant, this, VariantBoxId);
}

// Defined here because the header only declares VDataSet, and the unique_ptr needs the complete
// type to delete it.
VCopyParamDialog::~VCopyParamDialog() = default;

void VCopyParamDialog::BuildControls(const VWaySection& bounds)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);

    // The order of the entries must match VARIANT_EXACT and VARIANT_KILOMETRES, as the box's
    // selection index is compared with them.
    const wxString variants[] = {wxString::FromUTF8("Точные границы"), wxString::FromUTF8("Полные километры")};
    variantBox = new wxRadioBox(this, VariantBoxId, wxString::FromUTF8("Выбор варианта"), wxDefaultPosition,
                                wxDefaultSize, 2, variants, 0, wxRA_SPECIFY_COLS);
    sizer->Add(variantBox, 0, wxALL | wxEXPAND, 5);

    // The validator filters characters and does not demand a number, so a field may still be empty
    // when it is read; LeadingInteger then yields 0.
    const auto field = [](wxWindow* parent, const wxString& text)
    {
        return new wxTextCtrl(parent, wxID_ANY, text, wxDefaultPosition, wxDefaultSize, 0,
                              wxTextValidator(wxFILTER_NUMERIC));
    };
    const auto label = [](wxWindow* parent, const char* text)
    { return new wxStaticText(parent, wxID_ANY, wxString::FromUTF8(text)); };

    auto* rideBox = new wxStaticBoxSizer(wxVERTICAL, this, wxString::FromUTF8("Границы поездки"));
    wxWindow* ridePanel = rideBox->GetStaticBox();
    startKm = field(ridePanel, wxString::Format("%d", bounds.start.km));
    // Metres are shown whole and rounded outwards, so the proposed range covers the ride: a start
    // at 12.4 is shown as 12, an end at 87.2 as 88.
    startM = field(ridePanel, wxString::Format("%.0f", std::floor(bounds.start.m)));
    endKm = field(ridePanel, wxString::Format("%d", bounds.end.km));
    endM = field(ridePanel, wxString::Format("%.0f", std::ceil(bounds.end.m)));
    const auto rangeRow = [&](const char* name, wxTextCtrl* km, wxTextCtrl* m)
    {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(label(ridePanel, name), 0, wxLEFT | wxALIGN_CENTER_VERTICAL, 5);
        row->AddSpacer(10);
        row->Add(km);
        row->Add(label(ridePanel, "км"), 0, wxLEFT | wxALIGN_CENTER_VERTICAL, 5);
        row->Add(m);
        row->Add(label(ridePanel, "м"), 0, wxLEFT | wxALIGN_CENTER_VERTICAL, 5);
        rideBox->Add(row, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 5);
    };
    rideBox->AddSpacer(5);
    rangeRow("Начало", startKm, startM);
    rideBox->AddSpacer(5);
    rangeRow("Конец ", endKm, endM);
    rideBox->AddSpacer(5);
    sizer->Add(rideBox, 0, wxALL | wxEXPAND, 5);

    auto* kmBox = new wxStaticBoxSizer(wxHORIZONTAL, this, wxString::FromUTF8("Указанные километры"));
    wxWindow* kmPanel = kmBox->GetStaticBox();
    firstKm = field(kmPanel, wxString::Format("%d", bounds.start.km));
    lastKm = field(kmPanel, wxString::Format("%d", bounds.end.km));
    kmBox->Add(label(kmPanel, "Первый км"), 0, wxALIGN_CENTER_VERTICAL);
    kmBox->AddSpacer(5);
    kmBox->Add(firstKm);
    kmBox->AddSpacer(5);
    kmBox->Add(label(kmPanel, "Последний км"), 0, wxALIGN_CENTER_VERTICAL);
    kmBox->AddSpacer(5);
    kmBox->Add(lastKm);
    sizer->Add(kmBox, 0, wxALL | wxEXPAND, 5);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    copyButton = NewLabelledButton(this, wxID_OK, wxString::FromUTF8("Копировать"));
    cancelButton = NewLabelledButton(this, wxID_CANCEL, wxString::FromUTF8("Отмена"));
    buttons->Add(copyButton, 0, wxRIGHT | wxBOTTOM, 10);
    buttons->Add(cancelButton, 0, wxRIGHT | wxBOTTOM, 10);
    sizer->Add(buttons, 0, wxALIGN_RIGHT);

    // Selecting from code sends no wxEVT_RADIOBOX, so OnVariant does not run here and the
    // kilometre fields have to be disabled by hand.
    variantBox->SetSelection(VARIANT_EXACT);
    firstKm->Enable(false);
    lastKm->Enable(false);
    copyButton->SetFocus();
    SetSizerAndFit(sizer);
    Centre();
}

void VCopyParamDialog::OnVariant(wxCommandEvent& event)
{
    // Exactly one group is editable at a time, the one that ReadRange will read. The texts of the
    // other group are kept, so switching back loses nothing.
    const bool kilometres = event.GetInt() == VARIANT_KILOMETRES;
    for (wxTextCtrl* exact : {startKm, startM, endKm, endM})
        exact->Enable(!kilometres);
    firstKm->Enable(kilometres);
    lastKm->Enable(kilometres);
}

VWaySection VCopyParamDialog::ReadRange()
{
    // Whole kilometres need the source, because their bounds come from the ride's own data. The
    // exact variant uses the typed numbers as they are, with whole metres.
    if (variantBox->GetSelection() == VARIANT_KILOMETRES)
        return WholeKilometres(*source, LeadingInteger(firstKm), LeadingInteger(lastKm));
    return VWaySection(VWayCoord(LeadingInteger(startKm), static_cast<float>(LeadingInteger(startM))),
                       VWayCoord(LeadingInteger(endKm), static_cast<float>(LeadingInteger(endM))));
}

void VCopyParamDialog::OnCopy(wxCommandEvent&)
{
    const std::wstring& sourceFile = source->GetFileName();
    // The path comes through the stored callable, so whoever made the dialog may replace the save
    // dialog. The proposal and the wildcard are derived from the source's name.
    const std::wstring chosen = chooser(this, ProposedCopyName(sourceFile), GetWildcard(sourceFile));
    if (chosen.empty())
        return;
    // The target is checked before the progress window is made and before anything is copied; a
    // non-empty text is the reason for the refusal.
    if (const std::wstring refused = CheckCopyTarget(sourceFile, chosen); !refused.empty())
    {
        VMessageBox(wxString(refused), wxString::FromUTF8("Ошибка"), wxOK | wxICON_ERROR, this);
        return;
    }
    std::wstring error;
    const bool ran = ShowingErrors(this,
                                   [&]
                                   {
                                       // The range is read inside the guarded call, since working
                                       // out whole kilometres uses the data set and may fail like
                                       // the copy itself.
                                       const VWaySection range = ReadRange();
                                       // The progress window belongs to the lambda and is gone
                                       // before a message about the result is shown.
                                       const std::unique_ptr<VProgressInterface> progress(
                                           CreateProgressWindow(1, L"Копирование параметров", false));
                                       error = CopyRideRange(*source, chosen, range, progress.get());
                                   });
    if (!ran)
        return;
    // A copy can fail in two ways: by an exception, already shown by ShowingErrors, or by a
    // returned text, shown here. Both leave the target unset.
    if (!error.empty())
    {
        VMessageBox(wxString(error), wxMessageBoxCaptionStr, wxOK | wxCENTRE, this);
        return;
    }
    target = VFileName(chosen);
    EndModal(wxID_OK);
}
