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
    : wxListCtrl(parent, id, wxDefaultPosition, wxDefaultSize, wxLC_REPORT), colours(this)
{
}

VKespListCtrl::~VKespListCtrl() = default;

void VKespListCtrl::AddColumns(std::initializer_list<Column> columns)
{
    int index = 0;
    for (const Column& column : columns)
        InsertColumn(index++, wxString::FromUTF8(column.caption), column.align, column.width);
}

long VKespListCtrl::AppendRow(const std::wstring& first, long itemData)
{
    const long row = InsertItem(GetItemCount(), wxString(first));
    if (row >= 0)
        SetItemData(row, itemData);
    return row;
}

void VKespListCtrl::AddSeparator()
{
    const long row = InsertItem(GetItemCount(), wxString("-----"));
    if (row < 0)
        return;
    for (int column = 1; column < GetColumnCount(); ++column)
        SetItem(row, column, wxString("-----"));
}

void VKespListCtrl::AddTextAtPosition(const std::wstring& text, const VWayCoord& position)
{
    const long row = AppendRow(text, position.km);
    if (row < 0)
        return;
    ColourRow(row);
    SetItem(row, 1, wxString(std::to_wstring(position.km)));
    SetItem(row, 2, wxString(FixedText(position.m, 0)));
    ScrollToNewRow(row);
}

void VKespListCtrl::ColourRow(long row)
{
    SetItemTextColour(row, colours.GetColour(RoleText));
    const wxColour background = colours.GetColour(RoleBackground);
    if (row == 0)
    {
        SetItemBackgroundColour(row, background);
        return;
    }
    const wxColour before = GetItemBackgroundColour(row - 1);
    if (GetItemData(row) == GetItemData(row - 1))
        SetItemBackgroundColour(row, before);
    else
        SetItemBackgroundColour(row, before == background ? colours.GetColour(RoleBand) : background);
}

void VKespListCtrl::ScrollToNewRow(long row)
{
    if (GetItemCount() == 0 || (HasFocus() && GetSelectedItemCount() > 0))
        return;
    if (batchDepth > 0)
        pendingScroll = row;
    else
        EnsureVisible(row);
}

void VKespListCtrl::BeginBatch()
{
    if (batchDepth++ == 0)
        Freeze();
}

void VKespListCtrl::EndBatch()
{
    if (batchDepth == 0 || --batchDepth > 0)
        return;
    Thaw();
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
        list.SetColumnWidth(column, static_cast<int>(std::clamp(width, 25L, 100000L)));
    }
}

std::wstring FixedText(double value, int decimals)
{
    std::wostringstream text;
    text.imbue(std::locale::classic());
    text << std::fixed << std::setprecision(decimals) << value;
    return text.str();
}
