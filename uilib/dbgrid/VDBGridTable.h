#pragma once

// The rows of the database grid as the grid shows them: every cell a text or NULL, so that a record that was read
// with NULL values is found again by its old values and an empty cell is written as NULL.

#include "uilib/dbgrid/VGridStatement.h"

#include <wx/grid.h>

#include <string>
#include <vector>

class VDBGridTable : public wxGridTableBase
{
public:
    int GetNumberRows() override;
    int GetNumberCols() override;
    // An empty text for NULL.
    wxString GetValue(int row, int col) override;
    // What the user gives: an empty text is NULL.
    void SetValue(int row, int col, const wxString& value) override;
    bool IsEmptyCell(int row, int col) override;
    void Clear() override;
    bool InsertRows(size_t pos, size_t count) override;
    bool AppendRows(size_t count) override;
    bool DeleteRows(size_t pos, size_t count) override;
    bool AppendCols(size_t count) override;
    bool DeleteCols(size_t pos, size_t count) override;
    wxString GetColLabelValue(int col) override;
    void SetColLabelValue(int col, const wxString& label) override;

    // A row of the view's column count; out of range throws std::out_of_range.
    const VGridRecord& GetRecord(int row) const;
    // Replaces a row's cells (as many as there are columns).
    void SetRecord(int row, VGridRecord record);
    // The column labels in order.
    std::vector<std::wstring> GetLabels() const;

private:
    void Notify(int message, int first, int count);

    std::vector<VGridRecord> rows;
    std::vector<wxString> labels;
};
