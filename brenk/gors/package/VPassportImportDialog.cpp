/*
 * Lays out the controls that import dialogs share and turns their state into plain values. A
 * derived dialog calls BuildControls with its layout, whose two callbacks put its own controls
 * into the column, and then SetPairs. The other methods read the list and the filter, so they need
 * both calls made before. The filter's positions carry the meaning: the fixed entries come first,
 * the pairs after them in the order of the stored vector.
 */
#include "brenk/gors/package/VPassportImportDialog.h"

#include "brenk/gors/package/KilometreLengthChoice.h"
#include "uilib/common/CheckListStates.h"
#include "uilib/common/LabelledButton.h"
#include "uilib/common/VMessageBox.h"

#include <wx/button.h>
#include <wx/checklst.h>
#include <wx/choice.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>

namespace
{
// "Все направления-пути", "Только главные", "Только станционные".
const int FixedFilterEntries = 3;
} // namespace

VPassportImportDialog::VPassportImportDialog(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, L"Импорт из ЕКАСУИ", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER)
{
}

void VPassportImportDialog::BuildControls(VIBDatabase& database, const VLayout& layout)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    entries = new wxCheckListBox(this, wxID_ANY, wxDefaultPosition, wxSize(280, layout.listHeight));
    // Append returns the new entry's position, so each entry starts checked.
    for (const std::wstring& entry : layout.entries)
        entries->Check(entries->Append(entry));
    sizer->Add(entries, 1, wxEXPAND | wxALL, 5);
    layout.addOptions(*sizer);
    auto* lengthRow = new wxBoxSizer(wxHORIZONTAL);
    lengthRow->Add(new wxStaticText(this, wxID_ANY, L"Длина километра по умолчанию:"), 0,
                   wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    kilometreLength = MakeKilometreLengthChoice(this, database);
    lengthRow->Add(kilometreLength, 1);
    sizer->Add(lengthRow, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);
    filter = new wxChoice(this, wxID_ANY);
    // These entries must stay as many as FixedFilterEntries and ahead of the pairs, as
    // ChosenFilter tells them by position.
    filter->Append(L"Все направления-пути");
    filter->Append(L"Только главные");
    filter->Append(L"Только станционные");
    sizer->Add(filter, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);
    layout.addImportButtons(*sizer);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* invert = NewLabelledButton(this, wxID_SELECTALL, L"Инвертировать выделение");
    buttons->Add(invert, 1, wxRIGHT, layout.invertGap);
    // Needs no handler: wxDialog itself ends on wxID_CANCEL.
    buttons->Add(NewLabelledButton(this, wxID_CANCEL, L"Отмена"), 1);
    sizer->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);
    SetSizer(sizer);
    invert->Bind(wxEVT_BUTTON, &VPassportImportDialog::OnInvertSelection, this);
}

// To be called once, after BuildControls: the entries are appended, while the stored pairs are
// replaced.
void VPassportImportDialog::SetPairs(std::vector<std::pair<std::wstring, std::wstring>> found)
{
    pairs = std::move(found);
    for (const auto& [direction, way] : pairs)
        filter->Append(direction + L" - " + way);
    filter->SetSelection(0);
}

std::vector<bool> VPassportImportDialog::Checked() const
{
    return CheckedStates(*entries);
}

bool VPassportImportDialog::SomethingChecked() const
{
    if (AnyChecked(*entries))
        return true;
    VMessageBox(L"Необходимо выбрать типы загружаемых данных.", wxMessageBoxCaptionStr, wxOK, nullptr);
    return false;
}

VPassportImportDialog::VFilterChoice VPassportImportDialog::ChosenFilter() const
{
    // With nothing selected GetSelection gives wxNOT_FOUND (-1), which is taken as the first
    // entry, all ways.
    const int selection = std::max(filter->GetSelection(), 0);
    if (selection < FixedFilterEntries)
        return {selection, std::nullopt};
    // Selection 4, for example, gives 3 as the fixed part and pairs[1], the second pair.
    return {FixedFilterEntries, pairs[static_cast<std::size_t>(selection - FixedFilterEntries)]};
}

void VPassportImportDialog::OnInvertSelection(wxCommandEvent&)
{
    InvertChecks(*entries);
}
