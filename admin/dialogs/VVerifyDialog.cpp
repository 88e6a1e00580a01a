/*
 * Mirrors the test list of one ride in a grid, row i showing test i. The constructor fills the
 * list before it builds any control, then appends one row per test. Later changes come in through
 * ClickCell, which works on the test of the clicked row and has RefreshGrid rewrite every cell.
 * The two save handlers read the same list, so they write out what the last calculation or
 * correction left there.
 */
#include "admin/dialogs/VVerifyDialog.h"

#include "baselib/platform/WidePaths.h"
#include "uilib/dialogs/VSaveTableDialog.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <wx/button.h>
#include <wx/grid.h>
#include <wx/sizer.h>

#include "baselib/log/VProgramLog.h"
#include "baselib/progress/VProgressInterface.h"
#include "calclib/dataset/VDataSet.h"
#include "uilib/common/ErrorBoxes.h"
#include "uilib/common/LabelledButton.h"
#include "uilib/common/VProgressWindow.h"
#include "uilib/trees/VReportParametersGrid.h"

namespace
{
// The least width in pixels of the two button columns: one that AutoSize left at 60 becomes 110,
// one at 140 stays.
constexpr int BUTTON_WIDTH = 110;

// The result as the grid words it.
wxString GridStatusText(VVerifyStatus status)
{
    return status == VVerifyStatus::PrimaryOnly ? wxString::FromUTF8("Расчёт не проводился")
                                                : wxString(VerifyStatusText(status));
}

// The comment lines, each followed by a line break.
wxString CommentText(const VVerifyResult& result)
{
    wxString text;
    for (const std::wstring& line : result.comments)
        text += wxString(line) + "\n";
    return text;
}

// Asks where to save the table, proposing "<ride name>_verification.csv" in the report folder; empty when the user
// cancelled.
} // namespace

VVerifyDialog::VVerifyDialog(wxWindow* parent, const std::wstring& rideFile)
    : wxDialog(parent, wxID_ANY, wxString::FromUTF8("Оценка качества файла "), wxDefaultPosition, wxSize(800, 600),
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER),
      dataSet(std::make_shared<VDataSet>())
{
    {
        // The block limits the life of the progress window: it is destroyed at the closing brace,
        // before the grid is built, and also when an exception leaves the constructor.
        const std::unique_ptr<VProgressInterface> progress(CreateProgressWindow(1, L"Первичная проверка", true));
        dataSet->Open(rideFile, VFileOpenMode::Read);
        tests.Load(dataSet, progress.get());
        // With false only the primary check runs; ClickCell passes true to Calculate for the full
        // one.
        tests.CalculatePending(progress.get(), false);
    }
    grid = new wxGrid(this, wxID_ANY);
    // CreateGrid has to come before the labels and rows. The five columns, the label array and the
    // Column enum share one order, so a new column changes all three.
    grid->CreateGrid(0, 5);
    grid->HideRowLabels();
    grid->EnableEditing(false);
    const char* labels[] = {"Название теста", "Комментарий", "Описание результата", "Расчёт", "Коррекция"};
    for (int column = 0; column < 5; ++column)
        grid->SetColLabelValue(column, wxString::FromUTF8(labels[column]));
    // The rows must exist before RefreshGrid, which sets cells but adds no rows.
    grid->AppendRows(static_cast<int>(tests.GetCount()));
    RefreshGrid(false);
    grid->AutoSize();
    // The button cells have no value to size them by: they take the width of their column label at least.
    for (int column : {CALCULATE, CORRECT})
        grid->SetColSize(column, std::max(grid->GetColSize(column), BUTTON_WIDTH));
    grid->Bind(wxEVT_GRID_CELL_LEFT_CLICK, &VVerifyDialog::OnGridCellClick, this);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, ID_CSV, "CSV"), wxSizerFlags().Border(wxALL, 5));
    buttons->Add(NewLabelledButton(this, wxID_SAVE, wxString::FromUTF8("Сохранить")), wxSizerFlags().Border(wxALL, 5));
    buttons->Add(NewLabelledButton(this, wxID_CANCEL, wxString::FromUTF8("Отмена")), wxSizerFlags().Border(wxALL, 5));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(grid, wxSizerFlags(1).Expand());
    sizer->Add(buttons, wxSizerFlags().Right());
    // The fit takes the size of the filled grid, so it has to follow AutoSize and the widening of
    // the button columns.
    SetSizerAndFit(sizer);
    Centre(wxBOTH);
    // Cancel needs no binding: wxDialog itself ends the dialog on wxID_CANCEL.
    Bind(wxEVT_BUTTON, &VVerifyDialog::OnSave, this, wxID_SAVE);
    Bind(wxEVT_BUTTON, &VVerifyDialog::OnSaveCSV, this, ID_CSV);
}

void VVerifyDialog::RefreshGrid(bool markChanged)
{
    // Marking comes before the loop because the loop reads IsPending to draw the "Расчёт" buttons.
    if (markChanged)
        tests.MarkChanged();
    for (std::uint64_t i = 0; i < tests.GetCount(); ++i)
    {
        const VVerifyFile& test = tests.GetItem(i);
        const int row = static_cast<int>(i);
        const VVerifyResult result = test.GetResult();
        grid->SetCellValue(row, TITLE, wxString(test.GetTitle()));
        grid->SetCellValue(row, COMMENT, CommentText(result));
        grid->SetCellValue(row, RESULT, GridStatusText(result.status));
        // A renderer is given its button state when it is created, so each refresh installs new
        // ones. The grid takes over the pointer and releases the renderer it replaces.
        grid->SetCellRenderer(row, CALCULATE,
                              new wxGridCellButtonRenderer(wxString::FromUTF8("Расчёт"), test.IsPending()));
        grid->SetCellRenderer(row, CORRECT,
                              new wxGridCellButtonRenderer(wxString::FromUTF8("Коррекция"), test.IsCorrectable()));
    }
    // A calculation can change the number of comment lines, so the row heights are measured again.
    grid->AutoSizeRows();
    grid->ForceRefresh();
}

void VVerifyDialog::ClickCell(int row, int column)
{
    grid->SetGridCursor(row, column);
    // With four tests the rows 0 to 3 pass, while -1 and 4 end here.
    if (row < 0 || static_cast<std::uint64_t>(row) >= tests.GetCount())
        return;
    VVerifyFile& test = tests.GetItem(static_cast<std::uint64_t>(row));
    // The renderer only draws the button, so a click on a disabled one arrives here too and has to
    // be stopped by the test's state.
    if (column == CALCULATE && test.IsPending())
    {
        const std::unique_ptr<VProgressInterface> progress(CreateProgressWindow(1, L"Расчёт сдвигов", false));
        test.Calculate(progress.get(), true);
        RefreshGrid(false);
    }
    else if (column == CORRECT && test.IsCorrectable())
    {
        const std::unique_ptr<VProgressInterface> progress(CreateProgressWindow(1, L"Устранение сдвигов", false));
        test.Correct(progress.get());
        // Pending tests get their primary check after the correction; RefreshGrid(true) then marks
        // the tests that read a changed parameter.
        tests.CalculatePending(progress.get(), false);
        RefreshGrid(true);
    }
}

void VVerifyDialog::OnGridCellClick(wxGridEvent& event)
{
    // The event is not skipped, so the grid's own handling of the click does not follow; ClickCell
    // moves the cursor itself.
    ClickCell(event.GetRow(), event.GetCol());
}

void VVerifyDialog::OnSave(wxCommandEvent&)
{
    // A ride that was not written keeps the dialog open with its error, so that nothing corrected is lost unseen.
    if (!tests.Save())
    {
        ShowErrorMessage(L"Не удалось сохранить файл: " + dataSet->GetLastError(), this);
        return;
    }
    EndModal(wxID_OK);
}

void VVerifyDialog::OnSaveCSV(wxCommandEvent&)
{
    VSaveTableDialog saveTable(this, VSaveTableDialog::KIND_TEXT_TABLE, dataSet->GetFileName(), L"verification.csv",
                               nullptr);
    if (saveTable.ShowModal() != wxID_OK)
        return;
    const std::wstring path = saveTable.GetFileName();
    // The file is replaced only by a whole table: a table that is not written leaves the file there as it was.
    std::wstring refusal;
    // SaveCSV runs as the condition, so refusal is filled before the message is built from it. An
    // empty text reports success.
    saveTable.ReportResult(tests.SaveCSV(path, &refusal) ? std::wstring()
                                                         : L"Не удалось сохранить файл: " + path + L"\n" + refusal);
}
