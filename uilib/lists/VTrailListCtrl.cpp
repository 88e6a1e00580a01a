/*
 * Holds the registered rides in two lists, all of them and those now shown, and gives the control
 * its cell texts on demand. Reload fills m_all from the database; a filter call then rebuilds
 * m_shown from it by ride day and place and ends with ShowFiltered. OnGetItemText reads from the
 * shown ride, so no cell text is stored here. The way kind given at construction decides the
 * columns, the cell function that serves them and the kind of ride that Reload asks for, so these
 * three have to change together.
 */
#include "uilib/lists/VTrailListCtrl.h"

#include "baselib/strlib/VTextFileWriter.h"
#include "baselib/types/Directions.h"
#include "uilib/lists/RideListCells.h"
#include "uilib/lists/RideListFilters.h"
#include "uilib/trees/VNamedItemList.h"

#include <algorithm>
#include <iterator>

namespace
{
// The first five columns of both way kinds, then those of main-way rides.
const VListColumn MainColumns[] = {
    {"Файл", wxLIST_FORMAT_RIGHT, 42},
    {"Имя файла", wxLIST_FORMAT_LEFT, 175},
    {"ВПС", wxLIST_FORMAT_LEFT, 42},
    {"Дата поездки", wxLIST_FORMAT_RIGHT, 105},
    {"Дата занесения", wxLIST_FORMAT_RIGHT, 105},
    {"Напр.", wxLIST_FORMAT_RIGHT, 70},
    {"Путь", wxLIST_FORMAT_RIGHT, 56},
    {"Начало", wxLIST_FORMAT_RIGHT, 140},
    {"Конец", wxLIST_FORMAT_RIGHT, 140},
    {"ТипПр", wxLIST_FORMAT_RIGHT, 70},
    {"Отст", wxLIST_FORMAT_RIGHT, 70},
    {"Крив", wxLIST_FORMAT_RIGHT, 70},
    {"Опт", wxLIST_FORMAT_RIGHT, 56},
    {"Пасп", wxLIST_FORMAT_RIGHT, 70},
    {"Стат", wxLIST_FORMAT_RIGHT, 56},
    {"Заз", wxLIST_FORMAT_RIGHT, 70},
    {"Проф", wxLIST_FORMAT_RIGHT, 70},
    {"НерСк", wxLIST_FORMAT_RIGHT, 70},
    {"ППР", wxLIST_FORMAT_RIGHT, 56},
    {"Марк", wxLIST_FORMAT_RIGHT, 56},
    {"Камера", wxLIST_FORMAT_RIGHT, 70},
};
// Ties the column table to the cell functions: columns 0 to 4 go to CommonCellText, and the cases
// of MainCellText and StationCellText start at 5. Moving a heading across this border without
// renumbering the cases puts texts under the wrong headings.
constexpr size_t CommonColumns = 5;
// Numbered on from the common columns, so these two are columns 5 and 6, the cases of
// StationCellText.
const VListColumn StationColumns[] = {
    {"Привязки", wxLIST_FORMAT_RIGHT, 84},
    {"Крив", wxLIST_FORMAT_RIGHT, 70},
};

std::wstring CommonCellText(const VTrailDescription& ride, long column)
{
    switch (column)
    {
    case 0:
        // The ride's file lies in the workstation's local ride folder.
        return CheckMarkText(!ride.File.GetFolders().empty());
    case 1:
        return ride.File.GetName();
    case 2:
        return ride.Nvps;
    case 3:
        return ride.DateTrail.FormatDotDate();
    // Only column 4 ends up here, since OnGetItemText sends just columns 0 to 4 to this function.
    default:
        return ride.DateComp.FormatDotDate();
    }
}

std::wstring MainCellText(const VTrailDescription& ride, long column)
{
    switch (column)
    {
    case 5:
        return ride.DirCode;
    case 6:
        return ride.WayCode;
    case 7:
        return KmPosText(ride.Section.start);
    case 8:
        return KmPosText(ride.Section.end);
    case 9:
        return RideKindShortText(ride.TypeOfTrail);
    case 10:
        return CountOrEmpty(ride.OtstCount);
    case 11:
        return CountOrEmpty(ride.CrvCount);
    case 12:
        // Both conditions count: with CrvCount 0 the optics flag alone gives no mark.
        return CheckMarkText(ride.CrvCount >= 1 && ride.CrvOptics);
    case 13:
        return CountOrEmpty(ride.PaspCount);
    case 14:
        return CheckMarkText(ride.StatCount > 0);
    case 15:
        return CountOrEmpty(ride.ZazCount);
    case 16:
        return CountOrEmpty(ride.ProfCount);
    case 17:
        return CountOrEmpty(ride.JagUskorCount);
    case 18:
        return CheckMarkText(ride.PrNgrCount > 0);
    case 19:
        return CheckMarkText(ride.WayMarkerCount > 0);
    case 20:
        return CountOrEmpty(ride.RailGapPicCount);
    default:
        return L"";
    }
}

std::wstring StationCellText(const VTrailDescription& ride, long column)
{
    switch (column)
    {
    case 5:
        // Both numbers are written even when they are zero: AttachToKnown 2 of AttachCount 5 reads
        // "2/5", and a ride without any reads "0/0".
        return std::to_wstring(ride.AttachToKnown) + L"/" + std::to_wstring(ride.AttachCount);
    case 6:
        return CountOrEmpty(ride.CrvCount);
    default:
        return L"";
    }
}

bool MatchesSection(const VTrailDescription& ride, const VNamedItem& section)
{
    return MatchesWaySection(section, ride.DirCode, ride.WayCode, ride.Section);
}

bool MatchesFirst(const VTrailDescription& ride, const VNamedItemList& selection)
{
    // The count is tested first so that GetItem(0) is not asked of an empty selection.
    return selection.GetCount() != 0 && MatchesSection(ride, selection.GetItem(0));
}

bool MatchesAny(const VTrailDescription& ride, const VNamedItemList& selection)
{
    for (size_t i = 0; i < selection.GetCount(); ++i)
        if (MatchesSection(ride, selection.GetItem(i)))
            return true;
    return false;
}

// The main window's selection: kind is the depth of the node of the tree of main ways.
bool SuitsTree(const VTrailDescription& ride, const VNamedItemList& selection, int kind)
{
    // The root accepts a ride before its kind of direction is looked at; a deeper node demands
    // that the kind agrees, and a depth outside 0 to 4 accepts nothing.
    if (kind == 0)
        return true;
    if (kind < 0 || kind > 4 || !SameDirectionKind(selection.GetType(), ride.DirTypeId))
        return false;
    if (kind == 1 || selection.GetCount() == 0)
        return true;
    // Depth 2 compares the direction code alone, so rides on different ways of that direction
    // pass. Depths 3 and 4 go on to the test that also takes the way and the section.
    if (kind == 2)
        return ride.DirCode == selection.GetItem(0).name;
    return MatchesFirst(ride, selection);
}

// An empty selection matches no section, in every mode.
bool SuitsSelection(const VTrailDescription& ride, int mode, const VNamedItemList& selection, int kind,
                    const std::wstring& road)
{
    switch (mode)
    {
    case 0:
        return SuitsTree(ride, selection, kind);
    case 1:
        // In this mode the kinds widen or narrow the choice: 0 takes every ride, 1 those with the
        // road code among their roads (an exact match, so a ride without roads drops out), 2 those
        // on any selected section, 3 those on the first one.
        if (kind == 0)
            return true;
        if (kind == 1)
            return std::find(ride.Roads.begin(), ride.Roads.end(), road) != ride.Roads.end();
        if (kind == 2)
            return MatchesAny(ride, selection);
        return kind == 3 && MatchesFirst(ride, selection);
    case 2:
        return MatchesFirst(ride, selection);
    case 3:
        // The kinds are numbered one lower here than in mode 1: any section is kind 1 and the
        // first section kind 2, and kind 0 takes nothing instead of everything.
        if (kind == 1)
            return MatchesAny(ride, selection);
        return kind == 2 && MatchesFirst(ride, selection);
    default:
        return false;
    }
}
} // namespace

VTrailListCtrl::VTrailListCtrl(wxWindow* owner, int stationWays, wxWindowID id, VMenuActionMap* actions,
                               boost::shared_ptr<VIBDatabase> database)
    : VListCtrlTemplate(owner, id, actions, std::move(database)), m_stationWays(stationWays)
{
    // Station-way lists get 5 + 2 = 7 columns, main-way lists all 21 of MainColumns. m_stationWays
    // is already set by the initialiser list, so IsStationWays can be asked here.
    std::vector<VListColumn> columns(std::begin(MainColumns), std::begin(MainColumns) + CommonColumns);
    if (IsStationWays())
        columns.insert(columns.end(), std::begin(StationColumns), std::end(StationColumns));
    else
        columns.insert(columns.end(), std::begin(MainColumns) + CommonColumns, std::end(MainColumns));
    // The headings are UTF-8 bytes in narrow strings; FromUTF8 decodes them whatever the user's
    // locale is.
    for (const VListColumn& column : columns)
        AppendColumn(wxString::FromUTF8(column.heading), static_cast<wxListColumnFormat>(column.align),
                     column.width);
}

wxString VTrailListCtrl::OnGetItemText(long row, long column) const
{
    const VTrailDescription* ride = ShownItem(row);
    // A null ride or a column the control does not have gives an empty text, so the cell functions
    // below can rely on a real ride and a column in range.
    if (ride == nullptr || column < 0 || column >= GetColumnCount())
        return wxString();
    if (column < static_cast<long>(CommonColumns))
        return wxString(CommonCellText(*ride, column));
    return wxString(IsStationWays() ? StationCellText(*ride, column) : MainCellText(*ride, column));
}

void VTrailListCtrl::Reload(VIBDatabase& database, VProgressInterface* progress, std::wstring& localFolder)
{
    // m_shown is left as it is: it holds its rides by shared pointer, so the rows on screen stay
    // valid after m_all is replaced, until the next filter call rebuilds them.
    m_all = VListTrails();
    m_all.ReadFromDatabase(database, IsStationWays() ? StationWayTrails : MainWayTrails, localFolder, progress);
}

void VTrailListCtrl::ApplyFilter(int mode, const VNamedItemList& selection, const wxDateTime& first,
                                 const wxDateTime& last, bool useDates, int kind, const std::wstring& text)
{
    // Shown rides share their objects with m_all and keep its order. The day is tested first, so
    // the selection is not examined for a ride outside the period.
    m_shown.GetItems().clear();
    for (const auto& ride : m_all.GetItems())
        if (PassesDateFilter(ride->DateTrail, first, last, useDates) &&
            SuitsSelection(*ride, mode, selection, kind, text))
            m_shown.GetItems().push_back(ride);
    ShowFiltered();
}

void VTrailListCtrl::ApplyStationFilter(int depth, const std::wstring& path, bool useDates, const wxDateTime& first,
                                        const wxDateTime& last)
{
    // The path is split once, before the loop, because the parts are the same for every ride.
    const std::vector<std::wstring> parts = SplitStationPath(path);
    m_shown.GetItems().clear();
    for (const auto& ride : m_all.GetItems())
        if (PassesDateFilter(ride->DateTrail, first, last, useDates) &&
            MatchesStationPath(depth, parts, ride->StCode, ride->StName, ride->Park, ride->WayCode))
            m_shown.GetItems().push_back(ride);
    ShowFiltered();
}
