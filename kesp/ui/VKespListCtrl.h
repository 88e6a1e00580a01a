#pragma once

// The result lists of the on-board program's main window: report-style list controls filled row by row as the
// results of a ride arrive. Every row is formatted once, in the C numeric locale, and carries an integer item data
// by which consecutive rows of one kilometre share a background band. The rows' texts and colours are kept here and
// the control only draws the rows in view (a virtual list), so a list of a whole ride's results costs no more to
// draw, grow or scroll than a short one.

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <wx/listctrl.h>

#include "baselib/types/VWayCoord.h"
#include "uilib/common/VBackgroundFetch.h"
#include "uilib/common/VThemeColours.h"

class VTagTree;
class wxConfigBase;

class VKespListCtrl : public wxListCtrl
{
public:
    // The colour roles of the rows (of VThemeColours).
    static constexpr int RoleError = 0;
    static constexpr int RoleWarning = 1;
    static constexpr int RoleText = 3;
    static constexpr int RoleNavy = 4;
    static constexpr int RoleBackground = 5;
    static constexpr int RoleBand = 6;

    VKespListCtrl(wxWindow* parent, wxWindowID id);
    ~VKespListCtrl() override;

    // The rows as the list holds them.
    long GetRowCount() const { return static_cast<long>(rows.size()); }
    // Empty for a cell never written or beyond the list.
    wxString GetCellText(long row, int column) const;
    long GetRowData(long row) const { return rows.at(static_cast<std::size_t>(row)).data; }
    wxColour GetRowTextColour(long row) const { return rows.at(static_cast<std::size_t>(row)).attr.GetTextColour(); }
    wxColour GetRowBackground(long row) const
    {
        return rows.at(static_cast<std::size_t>(row)).attr.GetBackgroundColour();
    }
    // Every row.
    void ClearRows();
    // The row, those after it moving up by one.
    void RemoveRow(long row);

    // A row of "-----" in every column, without item data, colour or scrolling.
    void AddSeparator();
    // Text colour role 3; the background of the row before when both carry the same item data, else the other
    // of the two band backgrounds.
    void ColourRow(long row);
    // Brings the new row into view unless the user works in the list (it has the focus and a selected row).
    // Inside a batch only the last row asked for is scrolled to, once, when the batch ends.
    void ScrollToNewRow(long row);

    // The row of the a-priori object and operator mark lists: the text, then the kilometre and the metre of the
    // position (item data the kilometre).
    void AddTextAtPosition(const std::wstring& text, const VWayCoord& position);

    // Rows added between these two reach the control once, at the end. Batches nest.
    void BeginBatch();
    void EndBatch();

    const VThemeColours& GetColours() const { return colours; }
    // The list's work on other threads: what ends after the list is destroyed does not reach it.
    VBackgroundFetch& GetFetch() { return fetch; }

protected:
    struct Column
    {
        const char* caption;
        int align;
        int width;
    };
    void AddColumns(std::initializer_list<Column> columns);
    // A new row at the end with the text of column 0 and the item data; the row index, negative when refused.
    long AppendRow(const std::wstring& first, long itemData);
    void SetCell(long row, int column, const wxString& text);
    void SetRowColour(long row, const wxColour& colour);

    wxString OnGetItemText(long item, long column) const override;
    wxListItemAttr* OnGetItemAttr(long item) const override;

private:
    struct Row
    {
        std::vector<wxString> cells;
        long data = 0;
        // Mutable for the control's attribute query, which is const.
        mutable wxListItemAttr attr;
    };
    // The control shows the rows added so far (once per batch inside one).
    void ShowRows();

    VThemeColours colours;
    std::vector<Row> rows;
    int batchDepth = 0;
    long pendingScroll = -1;
    // Last, so that it goes first.
    VBackgroundFetch fetch;
};

// The entries of a list's rows, in row order; separator rows have none.
template <typename Entry> class VRowStore
{
public:
    void Add(long row, Entry entry) { entries.emplace_back(row, std::move(entry)); }
    // The entry of the row; null for a row without one.
    const Entry* Find(long row) const
    {
        const auto found = std::lower_bound(entries.begin(), entries.end(), row,
                                            [](const std::pair<long, Entry>& e, long r) { return e.first < r; });
        return found != entries.end() && found->first == row ? &found->second : nullptr;
    }
    Entry* Find(long row) { return const_cast<Entry*>(std::as_const(*this).Find(row)); }
    // The last row of the entry; negative for none. A row shown ahead is of the section the ride is in, after the
    // rows of those before it, which may have the same entry (the car running back over a kilometre).
    long RowOf(const Entry& entry) const
    {
        const auto found =
            std::find_if(entries.rbegin(), entries.rend(), [&](const auto& e) { return e.second == entry; });
        return found != entries.rend() ? found->first : -1;
    }
    // The entry of the row goes, the rows after it move up by one.
    void Remove(long row)
    {
        entries.erase(std::remove_if(entries.begin(), entries.end(), [&](const auto& e) { return e.first == row; }),
                      entries.end());
        for (std::pair<long, Entry>& e : entries)
            if (e.first > row)
                --e.first;
    }
    std::size_t GetCount() const { return entries.size(); }
    const Entry& Back() const { return entries.back().second; }
    bool IsEmpty() const { return entries.empty(); }
    void Clear() { entries.clear(); }

private:
    std::vector<std::pair<long, Entry>> entries;
};

// Rows added while it lives are drawn once when it ends.
class VKespListBatch
{
public:
    explicit VKespListBatch(VKespListCtrl& list) : list(list) { list.BeginBatch(); }
    ~VKespListBatch() { list.EndBatch(); }
    VKespListBatch(const VKespListBatch&) = delete;
    VKespListBatch& operator=(const VKespListBatch&) = delete;

private:
    VKespListCtrl& list;
};

// The width of every column i under the key prefix + "_" + i, as decimal text.
void SaveListColumnWidths(const wxListCtrl& list, wxConfigBase& config, const std::wstring& prefix);
// The widths stored under prefix + "_" + i for i = 0, 1, ...; the first missing key (or one that is not a text)
// ends the restore; a width below 25 becomes 25.
void RestoreListColumnWidths(wxListCtrl& list, const VTagTree& tree, const std::wstring& prefix);

// A number in fixed notation with the decimals, in the C numeric locale.
std::wstring FixedText(double value, int decimals);
