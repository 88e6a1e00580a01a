/*
 * Shows a name-to-value map as a one-column grid and reads the edited values back by row position.
 * The constructor and GetProperties walk the same stored map, which neither changes, so row n
 * belongs to the nth name in key order both times. The edits live only in the grid until
 * GetProperties copies them into a new map.
 */
#include "uilib/common/VwxPropertyDialog.h"

#include "uilib/common/LabelledButton.h"

#include <wx/button.h>
#include <wx/grid.h>
#include <wx/sizer.h>

VwxPropertyDialog::VwxPropertyDialog(wxWindow* parent, const std::wstring& title,
                                     std::map<std::wstring, std::wstring> properties)
    : wxDialog(parent, wxID_ANY, wxString(title), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      properties(std::move(properties))
{
    grid = new wxGrid(this, wxID_ANY);
    // The member must be named through this->, since the parameter of the same name has been moved
    // from. An empty map gives a grid with no rows.
    grid->CreateGrid(static_cast<int>(this->properties.size()), 1);
    grid->SetColLabelValue(0, wxString::FromUTF8("Значение"));
    grid->SetRowLabelSize(wxGRID_AUTOSIZE);
    int row = 0;
    for (const auto& [name, value] : this->properties)
    {
        grid->SetRowLabelValue(row, wxString(name));
        grid->SetCellValue(row, 0, wxString(value));
        ++row;
    }
    grid->AutoSizeColumn(0);
    // Measured again now that the rows carry their names, and before SetSizerAndFit takes its size
    // from the grid.
    grid->SetRowLabelSize(wxGRID_AUTOSIZE);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(NewLabelledButton(this, wxID_OK, wxString::FromUTF8("Сохранить")), wxSizerFlags().Border());
    buttons->Add(NewLabelledButton(this, wxID_CANCEL, wxString::FromUTF8("Отмена")), wxSizerFlags().Border());
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(grid, wxSizerFlags(1).Expand().Border());
    sizer->Add(buttons, wxSizerFlags().Right());
    SetSizerAndFit(sizer);
    Centre(wxBOTH);
}

std::map<std::wstring, std::wstring> VwxPropertyDialog::GetProperties() const
{
    // An edit still open in its cell editor counts as typed.
    if (grid->IsCellEditControlEnabled())
        grid->SaveEditControlValue();
    std::map<std::wstring, std::wstring> edited;
    int row = 0;
    for (const auto& entry : properties)
        edited.emplace(entry.first, grid->GetCellValue(row++, 0).ToStdWstring());
    return edited;
}
