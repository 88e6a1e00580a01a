#include "uilib/dbgrid/VDBGridEditRow.h"

#include "uilib/common/LabelledButton.h"
#include "uilib/dbgrid/VDBGrid.h"

#include <wx/button.h>
#include <wx/datetime.h>
#include <wx/grid.h>
#include <wx/sizer.h>

#include <string>
#include <vector>

namespace
{
constexpr std::uint16_t TimestampType = 510;
constexpr std::uint16_t DateType = 570;

std::uint16_t ColumnType(const VDBGrid& grid, int column)
{
    const std::vector<std::uint16_t>& types = grid.GetColumnTypes();
    return static_cast<std::size_t>(column) < types.size() ? types[static_cast<std::size_t>(column)] : 0;
}
} // namespace

VDBGridEditRow::VDBGridEditRow(VDBGrid* grid, const wxString& title, int newRow)
    : wxDialog(grid, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      grid(grid), newRow(newRow)
{
    fields = new wxGrid(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxWANTS_CHARS);
    fields->CreateGrid(grid->GetNumberCols(), 1, wxGrid::wxGridSelectCells);
    fields->SetColLabelSize(0);
    fields->SetMargins(20, 20);
    fields->SetColSize(0, 400);
    ShowRow();
    fields->SetRowLabelSize(wxGRID_AUTOSIZE);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, ID_PREVIOUS, L"<<<"), 0, wxALL, 5);
    buttons->Add(new wxButton(this, ID_NEXT, L">>>"), 0, wxALL, 5);
    buttons->Add(NewLabelledButton(this, wxID_OK, L"Закрыть"), 0, wxALL, 5);
    buttons->Add(NewLabelledButton(this, wxID_CANCEL, L"Отмена"), 0, wxALL, 5);
    auto* main = new wxBoxSizer(wxVERTICAL);
    main->Add(fields, 1, wxEXPAND | wxALL, 5);
    main->Add(buttons, 0, wxALIGN_RIGHT);
    SetSizerAndFit(main);
    Centre();

    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Move(true); }, ID_PREVIOUS);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Move(false); }, ID_NEXT);
    Bind(wxEVT_BUTTON, &VDBGridEditRow::OnClose, this, wxID_OK);
    fields->Bind(wxEVT_GRID_CELL_CHANGED, [this](wxGridEvent& event)
                 {
                     changed = true;
                     event.Skip();
                 });
    fields->Bind(wxEVT_GRID_SELECT_CELL, [this](wxGridEvent& event)
                 {
                     SetChoices(event.GetRow());
                     event.Skip();
                 });
    fields->Bind(wxEVT_KEY_DOWN, &VDBGridEditRow::OnKeyDown, this);
}

void VDBGridEditRow::ShowRow()
{
    const int row = grid->GetCurrentRow();
    if (row < 0 || row >= grid->GetNumberRows())
        return;
    for (int i = 0; i < grid->GetNumberCols() && i < fields->GetNumberRows(); ++i)
    {
        const std::uint16_t type = ColumnType(*grid, i);
        if (type == TimestampType)
        {
            fields->SetCellEditor(i, 0, new wxGridCellDateEditor(wxString()));
            fields->SetCellRenderer(i, 0, new wxGridCellDateTimeRenderer(wxDefaultDateTimeFormat,
                                                                         wxDefaultDateTimeFormat));
        }
        else if (type == DateType)
        {
            fields->SetCellEditor(i, 0, new wxGridCellDateEditor(wxString()));
            fields->SetCellRenderer(i, 0, new wxGridCellDateRenderer(wxString()));
        }
        fields->SetRowLabelValue(i, grid->GetColLabelValue(i));
        fields->SetCellValue(i, 0, grid->GetCellValue(row, i));
        if (grid->IsKeyColumn(i))
            fields->HideRow(i);
    }
    // The record being added until it is inserted; any other record (the added one, too, once inserted) is changed
    // from the values it shows now.
    if (!inserted && row == newRow)
        grid->SetEditMode(VGridEditMode::Adding);
    else
        grid->BeginChange();
    fields->EnableEditing(grid->GetEditMode() == VGridEditMode::Adding || grid->HasUpdateTemplate());
    changed = false;
}

void VDBGridEditRow::SetChoices(int field)
{
    const auto query = grid->GetColumnChoices().find(static_cast<std::size_t>(field));
    if (query == grid->GetColumnChoices().end())
        return;
    std::vector<std::wstring> texts;
    for (int i = 0; i < fields->GetNumberRows(); ++i)
        texts.push_back(fields->GetCellValue(i, 0).ToStdWstring());
    std::vector<std::wstring> choices;
    grid->LoadChoices(query->second, texts, choices);
    wxArrayString items;
    for (const std::wstring& choice : choices)
        items.Add(choice);
    fields->SetCellEditor(field, 0, new wxGridCellChoiceEditor(items, false));
}

bool VDBGridEditRow::Apply()
{
    const int row = grid->GetCurrentRow();
    if (row < 0 || row >= grid->GetNumberRows())
        return false;
    for (int i = 0; i < grid->GetNumberCols() && i < fields->GetNumberRows(); ++i)
    {
        wxString text = fields->GetCellValue(i, 0);
        wxDateTime date;
        if (ColumnType(*grid, i) == DateType && date.ParseISODate(text))
            text = date.Format("%d.%m.%Y");
        grid->SetCellValue(row, i, text);
    }
    const bool adding = grid->GetEditMode() == VGridEditMode::Adding;
    if (!(adding ? grid->ApplyInsert() : grid->ApplyUpdate()))
        return false;
    if (adding)
    {
        inserted = true;
        grid->BeginChange();
    }
    changed = false;
    return true;
}

void VDBGridEditRow::Move(bool up)
{
    // The text being typed is part of the record.
    if (fields->IsCellEditControlEnabled())
        fields->DisableCellEditControl();
    if (changed && !Apply())
        return;
    if (up ? grid->MoveCursorUp(false) : grid->MoveCursorDown(false))
        ShowRow();
}

void VDBGridEditRow::OnClose(wxCommandEvent&)
{
    if (fields->IsCellEditControlEnabled())
        fields->DisableCellEditControl();
    if (!changed)
    {
        EndModal(wxID_CANCEL);
        return;
    }
    if (Apply())
        EndModal(wxID_OK);
}

void VDBGridEditRow::OnKeyDown(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    if (key == WXK_TAB)
    {
        const bool back = event.ShiftDown();
        const int row = fields->GetGridCursorRow();
        if (!back && row + 1 < fields->GetNumberRows())
        {
            fields->SetGridCursor(row + 1, 0);
            return;
        }
        if (back && row > 0)
        {
            fields->SetGridCursor(row - 1, 0);
            return;
        }
        if (fields->GetNumberRows() > 0)
            fields->SetGridCursor(0, 0);
        fields->Navigate(back ? wxNavigationKeyEvent::IsBackward : wxNavigationKeyEvent::IsForward);
        return;
    }
    if (key == WXK_RETURN || key == WXK_NUMPAD_ENTER)
    {
        if (fields->IsCellEditControlEnabled())
            fields->DisableCellEditControl();
        return;
    }
    event.Skip();
}
