/*
 * Stores the result rows as texts, item data and attributes and lets a virtual list control draw
 * them on request. A new row is appended first, then its other cells are filled, it is coloured
 * and a scroll to it is asked for; the control reads the stored rows back through OnGetItemText
 * and OnGetItemAttr. The batch depth shared by these steps holds back the new item count, the
 * repaint and the scroll until the outermost batch ends. Free functions keep column widths in the
 * settings and format numbers.
 */
#include "kesp/ui/VKespListCtrl.h"

#include <algorithm>
#include <cwchar>
#include <iomanip>
#include <locale>
#include <sstream>

#include <wx/config.h>

#include "baselib/tagtree/VTagTree.h"
#include "kesp/acquisition/VFileConfig.h"

VKespListCtrl::VKespListCtrl(wxWindow* parent, wxWindowID id)
    : wxListCtrl(parent, id, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxLC_VIRTUAL), colours(this)
{
}

VKespListCtrl::~VKespListCtrl() = default;

void VKespListCtrl::AddColumns(std::initializer_list<Column> columns)
{
    int index = 0;
    for (const Column& column : columns)
        InsertColumn(index++, wxString::FromUTF8(column.caption), column.align, column.width);
}

// The cells are sized by the columns present now, so the columns must be added before the rows:
// SetCell drops a text beyond this size. At least one cell is made, so cells[0] exists even
// without columns.
long VKespListCtrl::AppendRow(const std::wstring& first, long itemData)
{
    Row row;
    row.cells.resize(static_cast<std::size_t>(std::max(GetColumnCount(), 1)));
    row.cells[0] = wxString(first);
    row.data = itemData;
    rows.push_back(std::move(row));
    ShowRows();
    return GetRowCount() - 1;
}

void VKespListCtrl::ShowRows()
{
    if (batchDepth == 0)
        SetItemCount(GetRowCount());
}

void VKespListCtrl::SetCell(long row, int column, const wxString& text)
{
    std::vector<wxString>& cells = rows.at(static_cast<std::size_t>(row)).cells;
    if (column < 0 || static_cast<std::size_t>(column) >= cells.size())
        return;
    cells[static_cast<std::size_t>(column)] = text;
    // Inside a batch the control may not know the row yet, so only a row within its present item
    // count is redrawn.
    if (batchDepth == 0 && row < GetItemCount())
        RefreshItem(row);
}

// Changes the stored attribute only; the colour appears when the control next draws the row. An
// index outside the rows throws std::out_of_range.
void VKespListCtrl::SetRowColour(long row, const wxColour& colour)
{
    rows.at(static_cast<std::size_t>(row)).attr.SetTextColour(colour);
}

wxString VKespListCtrl::GetCellText(long row, int column) const
{
    if (row < 0 || row >= GetRowCount())
        return wxString();
    const std::vector<wxString>& cells = rows[static_cast<std::size_t>(row)].cells;
    return column >= 0 && static_cast<std::size_t>(column) < cells.size() ? cells[static_cast<std::size_t>(column)]
                                                                          : wxString();
}

wxString VKespListCtrl::OnGetItemText(long item, long column) const
{
    return GetCellText(item, static_cast<int>(column));
}

wxListItemAttr* VKespListCtrl::OnGetItemAttr(long item) const
{
    // The pointer leads into the stored row and holds only until rows are added or removed; null
    // gives the item the default look.
    return item >= 0 && item < GetRowCount() ? &rows[static_cast<std::size_t>(item)].attr : nullptr;
}

void VKespListCtrl::ClearRows()
{
    rows.clear();
    pendingScroll = -1;
    SetItemCount(0);
    Refresh();
}

void VKespListCtrl::RemoveRow(long row)
{
    if (row < 0 || row >= GetRowCount())
        return;
    rows.erase(rows.begin() + row);
    // A remembered scroll target past the new end becomes the last row: with five rows and target
    // 4, one removal makes it 3. An emptied list gives -1, which means no target.
    if (pendingScroll >= GetRowCount())
        pendingScroll = GetRowCount() - 1;
    if (batchDepth == 0)
    {
        SetItemCount(GetRowCount());
        Refresh();
    }
}

void VKespListCtrl::AddSeparator()
{
    const long row = AppendRow(L"-----", 0);
    for (int column = 1; column < GetColumnCount(); ++column)
        SetCell(row, column, wxString("-----"));
}

void VKespListCtrl::AddTextAtPosition(const std::wstring& text, const VWayCoord& position)
{
    const long row = AppendRow(text, position.km);
    if (row < 0)
        return;
    ColourRow(row);
    SetCell(row, 1, wxString(std::to_wstring(position.km)));
    SetCell(row, 2, wxString(FixedText(position.m, 0)));
    ScrollToNewRow(row);
}

// Reads the colour already given to the row before, so rows must be coloured in order, after their
// item data is set. Kilometres 12, 12, 13, 14 give plain, plain, band, plain.
void VKespListCtrl::ColourRow(long row)
{
    wxListItemAttr& attr = rows.at(static_cast<std::size_t>(row)).attr;
    attr.SetTextColour(colours.GetColour(RoleText));
    const wxColour background = colours.GetColour(RoleBackground);
    if (row == 0)
    {
        attr.SetBackgroundColour(background);
        return;
    }
    const Row& before = rows[static_cast<std::size_t>(row - 1)];
    if (rows[static_cast<std::size_t>(row)].data == before.data)
        attr.SetBackgroundColour(before.attr.GetBackgroundColour());
    else
        attr.SetBackgroundColour(before.attr.GetBackgroundColour() == background ? colours.GetColour(RoleBand)
                                                                                  : background);
}

void VKespListCtrl::ScrollToNewRow(long row)
{
    if (rows.empty() || (HasFocus() && GetSelectedItemCount() > 0))
        return;
    if (batchDepth > 0)
        pendingScroll = row;
    else
        EnsureVisible(row);
}

void VKespListCtrl::BeginBatch()
{
    ++batchDepth;
}

void VKespListCtrl::EndBatch()
{
    // The depth is tested before it is lowered, so an end without a begin cannot make it negative.
    if (batchDepth == 0 || --batchDepth > 0)
        return;
    const long shown = GetItemCount();
    ShowRows();
    // Rows already shown whose cells changed in the batch (a gap pair completed) are drawn again.
    if (shown > 0)
        RefreshItems(std::max(0L, shown - 1), shown - 1);
    if (pendingScroll >= 0 && pendingScroll < GetItemCount())
        EnsureVisible(pendingScroll);
    pendingScroll = -1;
}

namespace
{
std::wstring ColumnKey(const std::wstring& prefix, int column)
{
    return prefix + L"_" + std::to_wstring(column);
}
} // namespace

void SaveListColumnWidths(const wxListCtrl& list, wxConfigBase& config, const std::wstring& prefix)
{
    for (int column = 0; column < list.GetColumnCount(); ++column)
        config.Write(wxString(ColumnKey(prefix, column)), wxString::Format("%d", list.GetColumnWidth(column)));
}

void RestoreListColumnWidths(wxListCtrl& list, const VTagTree& tree, const std::wstring& prefix)
{
    for (int column = 0; column < list.GetColumnCount(); ++column)
    {
        const std::wstring key = ColumnKey(prefix, column);
        if (!HasText(tree, key))
            return;
        const long width = std::wcstol(GetTextRef(tree, key).c_str(), nullptr, 10);
        // The bounds are applied while the value is still a long, so it fits an int afterwards.
        // Text without digits reads as 0 and becomes 25.
        list.SetColumnWidth(column, static_cast<int>(std::clamp(width, 25L, 100000L)));
    }
}

// The classic locale gives a decimal point and no digit grouping whatever the user's locale is:
// 1234.56 with one decimal is "1234.6".
std::wstring FixedText(double value, int decimals)
{
    std::wostringstream text;
    text.imbue(std::locale::classic());
    text << std::fixed << std::setprecision(decimals) << value;
    return text.str();
}
