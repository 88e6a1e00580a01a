/*
 * Draws the station-way rides as rows of a virtual list and picks which of them are shown.
 * ApplyFilter fills m_shown with pointers shared with m_all and hands over to ShowFiltered;
 * OnGetItemText then finds the record of a row and lets CellText turn it into text, so no cell
 * text is stored.
 */
#include "uilib/lists/VStationListCtrl.h"

#include "baselib/strlib/VTextFileWriter.h"
#include "uilib/lists/RideListCells.h"
#include "uilib/lists/RideListFilters.h"

namespace
{
// The order is that of the cases in CellText. The headings are narrow UTF-8 text, which is why the
// constructor converts them with FromUTF8.
const VListColumn Columns[] = {
    {"База", wxLIST_FORMAT_LEFT, 42},     {"Дата поездки", wxLIST_FORMAT_RIGHT, 105},
    {"КодСт", wxLIST_FORMAT_RIGHT, 70},   {"Станция", wxLIST_FORMAT_LEFT, 210},
    {"Парк", wxLIST_FORMAT_LEFT, 210},    {"Путь", wxLIST_FORMAT_RIGHT, 56},
    {"Файл", wxLIST_FORMAT_LEFT, 175},    {"Привязки", wxLIST_FORMAT_RIGHT, 84},
    {"Крив", wxLIST_FORMAT_RIGHT, 70},    {"Проф", wxLIST_FORMAT_RIGHT, 70},
};

// A count of this list reads "-" when there is none.
std::wstring CountOrDash(std::int32_t count)
{
    return count >= 1 ? std::to_wstring(count) : L"-";
}

std::wstring CellText(const VStationDescription& file, long column)
{
    switch (column)
    {
    case 0:
        return CheckMarkText(file.IsInBase);
    case 1:
        return file.RailDate.FormatDotDate();
    case 2:
        return file.StCode;
    case 3:
        // A damaged file has no station to show: its row says what is wrong with it.
        return file.IsDamaged() ? file.Damage : file.StName;
    case 4:
        return file.Park;
    case 5:
        return file.Way;
    case 6:
        return file.GetName();
    case 7:
        // Marks bound to objects with a height come first, then all bound marks: "3/5" means three
        // of five. Zeros are written out here, unlike in the next two columns.
        return std::to_wstring(file.AttachToKnown) + L"/" + std::to_wstring(file.AttachCount);
    case 8:
        return CountOrDash(file.CntCurves);
    case 9:
        return CountOrDash(file.CntPrfMarks);
    default:
        return L"";
    }
}
} // namespace

VStationListCtrl::VStationListCtrl(wxWindow* owner, wxWindowID id, VMenuActionMap* actions,
                                   boost::shared_ptr<VIBDatabase> database)
    : VListCtrlTemplate(owner, id, actions, std::move(database))
{
    for (const VListColumn& column : Columns)
        AppendColumn(wxString::FromUTF8(column.heading), static_cast<wxListColumnFormat>(column.align),
                     column.width);
}

wxString VStationListCtrl::OnGetItemText(long row, long column) const
{
    // A row without a record gives a null pointer, and its cells stay blank.
    const VStationDescription* file = ShownItem(row);
    return file == nullptr ? wxString() : wxString(CellText(*file, column));
}

void VStationListCtrl::ApplyFilter(int depth, const std::wstring& path, bool useDates, const wxDateTime& first,
                                   const wxDateTime& last)
{
    // Split once before the loop, as the path is the same for every file.
    const std::vector<std::wstring> parts = SplitStationPath(path);
    m_shown.GetItems().clear();
    // The damage test comes first, so neither the date nor the place of a damaged file is looked
    // at. Any other file must pass both tests.
    for (const auto& file : m_all.GetItems())
        if (file->IsDamaged() || (PassesDateFilter(file->RailDate, first, last, useDates) &&
                                  MatchesStationPath(depth, parts, file->StCode, file->StName, file->Park, file->Way)))
            m_shown.GetItems().push_back(file);
    ShowFiltered();
}
