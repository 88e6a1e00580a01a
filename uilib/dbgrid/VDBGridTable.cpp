/*
 * Stores the grid's cells as optional texts and hands them to wxGrid, with NULL kept apart from an
 * empty text. Two containers hold the state: the labels, whose count is the column count, and the
 * rows, each kept at exactly that many cells. The methods that add or remove rows or columns
 * change the containers first and then tell the attached view through Notify, so that the view
 * reads the new shape. Single cells and whole records are replaced without a message, because the
 * shape stays the same.
 */
#include "uilib/dbgrid/VDBGridTable.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

int VDBGridTable::GetNumberRows()
{
    return static_cast<int>(rows.size());
}

int VDBGridTable::GetNumberCols()
{
    return static_cast<int>(labels.size());
}

wxString VDBGridTable::GetValue(int row, int col)
{
    // A negative index turns into a huge unsigned one, so at() throws for it just as for one past
    // the end.
    const VGridValue& cell = GetRecord(row).at(static_cast<std::size_t>(col));
    return cell ? wxString(*cell) : wxString();
}

void VDBGridTable::SetValue(int row, int col, const wxString& value)
{
    VGridValue& cell = rows.at(static_cast<std::size_t>(row)).at(static_cast<std::size_t>(col));
    // NULL and an empty text look alike in the grid, so a cell the user blanks is stored as NULL.
    if (value.empty())
        cell.reset();
    else
        cell = value.ToStdWstring();
}

bool VDBGridTable::IsEmptyCell(int row, int col)
{
    const VGridValue& cell = GetRecord(row).at(static_cast<std::size_t>(col));
    return !cell || cell->empty();
}

void VDBGridTable::Clear()
{
    // Only the cells go: the rows and columns stay, each cell becoming NULL.
    for (VGridRecord& record : rows)
        record.assign(labels.size(), std::nullopt);
}

bool VDBGridTable::InsertRows(size_t pos, size_t count)
{
    if (pos > rows.size())
        pos = rows.size();
    // A record built from a count alone holds that many NULL cells.
    rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(pos), count, VGridRecord(labels.size()));
    Notify(wxGRIDTABLE_NOTIFY_ROWS_INSERTED, static_cast<int>(pos), static_cast<int>(count));
    return true;
}

bool VDBGridTable::AppendRows(size_t count)
{
    rows.resize(rows.size() + count, VGridRecord(labels.size()));
    // The appended messages carry the count first and no position, unlike those for inserting and
    // deleting.
    Notify(wxGRIDTABLE_NOTIFY_ROWS_APPENDED, static_cast<int>(count), 0);
    return true;
}

bool VDBGridTable::DeleteRows(size_t pos, size_t count)
{
    if (pos >= rows.size())
        return false;
    // Cutting the count against the rows left also keeps pos + count from overflowing: with 4
    // rows, position 2 and count 5 remove 2.
    count = std::min(count, rows.size() - pos);
    rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(pos),
               rows.begin() + static_cast<std::ptrdiff_t>(pos + count));
    Notify(wxGRIDTABLE_NOTIFY_ROWS_DELETED, static_cast<int>(pos), static_cast<int>(count));
    return true;
}

bool VDBGridTable::AppendCols(size_t count)
{
    labels.resize(labels.size() + count);
    // Existing rows get NULL cells for the new columns, which keeps each as long as the labels.
    for (VGridRecord& record : rows)
        record.resize(labels.size());
    Notify(wxGRIDTABLE_NOTIFY_COLS_APPENDED, static_cast<int>(count), 0);
    return true;
}

bool VDBGridTable::DeleteCols(size_t pos, size_t count)
{
    if (pos >= labels.size())
        return false;
    count = std::min(count, labels.size() - pos);
    const auto first = static_cast<std::ptrdiff_t>(pos);
    const auto last = static_cast<std::ptrdiff_t>(pos + count);
    labels.erase(labels.begin() + first, labels.begin() + last);
    // The same range fits each row because rows are as long as the labels were before the erase.
    for (VGridRecord& record : rows)
        record.erase(record.begin() + first, record.begin() + last);
    Notify(wxGRIDTABLE_NOTIFY_COLS_DELETED, static_cast<int>(pos), static_cast<int>(count));
    return true;
}

wxString VDBGridTable::GetColLabelValue(int col)
{
    return col >= 0 && static_cast<std::size_t>(col) < labels.size() ? labels[static_cast<std::size_t>(col)]
                                                                      : wxString();
}

void VDBGridTable::SetColLabelValue(int col, const wxString& label)
{
    labels.at(static_cast<std::size_t>(col)) = label;
}

const VGridRecord& VDBGridTable::GetRecord(int row) const
{
    // The reference lasts only until rows are inserted, appended or deleted.
    return rows.at(static_cast<std::size_t>(row));
}

void VDBGridTable::SetRecord(int row, VGridRecord record)
{
    // A short record is filled up with NULL cells and a long one is cut.
    record.resize(labels.size());
    rows.at(static_cast<std::size_t>(row)) = std::move(record);
}

std::vector<std::wstring> VDBGridTable::GetLabels() const
{
    std::vector<std::wstring> result;
    result.reserve(labels.size());
    for (const wxString& label : labels)
        result.push_back(label.ToStdWstring());
    return result;
}

void VDBGridTable::Notify(int message, int first, int count)
{
    // Without a view the data still changes; only the message is dropped.
    if (GetView() == nullptr)
        return;
    wxGridTableMessage notice(this, message, first, count);
    GetView()->ProcessTableMessage(notice);
}
