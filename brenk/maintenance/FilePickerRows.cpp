/*
 * Builds the common layout of the file dialogs: FieldGrid makes the grid, AddFilePickerRow fills
 * it row by row, and FinishFileDialogLayout, called last, puts it above the buttons and sizes the
 * dialog.
 */
#include "brenk/maintenance/FilePickerRows.h"

#include "uilib/common/LabelledButton.h"

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

wxFlexGridSizer* FieldGrid()
{
    auto* grid = new wxFlexGridSizer(2, wxSize(5, 5));
    // Column 1 holds the pickers, so they take the extra width while the labels keep theirs.
    grid->AddGrowableCol(1);
    return grid;
}

wxFilePickerCtrl* AddFilePickerRow(wxWindow* parent, wxFlexGridSizer* grid, const wchar_t* label,
                                   const wchar_t* filter, VFilePickerMode mode)
{
    // The existence check goes with opening only; a file to be saved may not exist yet.
    const long style = wxFLP_USE_TEXTCTRL | wxFLP_SMALL |
                       (mode == VFilePickerMode::Read ? wxFLP_OPEN | wxFLP_FILE_MUST_EXIST : wxFLP_SAVE);
    auto* picker = new wxFilePickerCtrl(parent, wxID_ANY, wxString(), wxFileSelectorPromptStr, filter,
                                        wxDefaultPosition, wxSize(400, -1), style);
    grid->Add(new wxStaticText(parent, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    grid->Add(picker, 1, wxEXPAND | wxALL, 5);
    return picker;
}

void FinishFileDialogLayout(wxDialog* dialog, wxFlexGridSizer* grid)
{
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    // The spacer takes the free width and pushes the buttons to the right edge.
    buttons->AddStretchSpacer();
    buttons->Add(NewLabelledButton(dialog, wxID_OK, L"ОК"), 0, wxALL, 5);
    buttons->Add(NewLabelledButton(dialog, wxID_CANCEL, L"Отмена"), 0, wxALL, 5);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(grid, 1, wxEXPAND | wxALL, 5);
    top->Add(buttons, 0, wxEXPAND | wxALL, 5);
    // Fits the dialog to the rows present now, so rows must be added before. Centring follows
    // because it needs the final size.
    dialog->SetSizerAndFit(top);
    dialog->Centre();
}
