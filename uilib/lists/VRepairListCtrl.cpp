/*
 * Keeps two lists of shared repair records: `all` holds what the database gave, and `shown` holds
 * the part that makes up the rows. ApplyFilter and ShowReadyForEstimate rebuild `shown` from `all`
 * and end in ShowRows, while Reload and DeleteSelected change `all` alone, so a rebuild has to
 * follow them before the rows change. The virtual control holds no text of its own and asks
 * OnGetItemText, which reads `shown` by row number. The selected row also yields two SQL texts,
 * which UpdateSelectionQueries rewrites and a rebuild does not.
 */
#include "uilib/lists/VRepairListCtrl.h"

#include <cmath>
#include <cstdlib>
#include <tuple>
#include <vector>

#include <boost/format.hpp>

#include <ibase.h>

#include "baselib/strlib/VTextFileWriter.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBField.h"
#include "dblib/dblib/VIBTransactionGuard.h"
#include "uilib/lists/VListTrails.h"
#include "uilib/trees/VNamedItemList.h"
#include "uilib/trees/VTree.h"

namespace
{
struct VRepairColumn
{
    const wchar_t* title;
    int width;
};

// The position in this table is the column number: OnGetItemText picks the cell by it, and a
// header click passes it on as the sort column. Adding or moving an entry means changing both
// along with it.
const VRepairColumn Columns[] = {
    {L"Напр.", 60},        {L"Путь", 40},        {L"Тип", 160},
    {L"Дата начала", 100}, {L"Дата конца", 100}, {L"Начало", 100},
    {L"Конец", 100},       {L"База", 50},        {L"Файл до ремонта", 150},
    {L"Файл после ремонта", 150}, {L"Файл через год после ремонта", 120}, {L"Дата оценки", 100},
};

// Keeps the sections of the latest period of each way. The left joins on 1=1 keep a section even
// when get_abscoord_fast gives no row for it; start_abs or end_abs is then NULL. The column names
// are those of RepairSectionQuery, so the two results can be read alike.
constexpr const wchar_t* AllSectionsQuery =
    L"select s.ADM_WAY_ID as ADM_WAY_ID, s.start_km as start_km, s.start_m as start_m, s.end_km as end_km, s.end_m "
    L"as end_m, cast(sa.abscoord as integer) as start_abs,  cast(ea.abscoord as integer) as end_abs  from "
    L"GET_WAY_COORD_DATE_PERIOD s inner join ADM_WAY w on w.id=s.ADM_WAY_ID inner join ADM_DIRECTION d on "
    L"d.id=w.ADM_DIRECTION_ID left join get_abscoord_fast(s.ADM_WAY_ID, s.start_km, s.start_m, s.end_date) sa on 1=1 "
    L"left join get_abscoord_fast(s.ADM_WAY_ID, s.end_km, s.end_m, s.end_date) ea on 1=1 where s.end_date = (select "
    L"max(p.end_date) from TPL_DIST_SECTION_PERIOD p where p.adm_way_id=w.id) order by d.code, w.code";
// The computed columns have no alias, so their order is what tells them apart. It is the order of
// RepairRidesQuery: a column changed in one has to change in the other.
constexpr const wchar_t* AllRidesQuery =
    L"select t.filename, t.nvps, cast(t.date_trail as date), (select cast(km as varchar(8)) || ' км ' || cast(m as "
    L"varchar(8)) || ' м' from get_realcoord_fast(t.ADM_WAY_ID, t.start_abs, t.date_trail)), (select cast(km as "
    L"varchar(8)) || ' км ' || cast(m as varchar(8)) || ' м' from get_realcoord_fast(t.ADM_WAY_ID, t.end_abs, "
    L"t.date_trail)) from MSR_TRAIL t order by t.date_trail descending";
// Absolute coordinates are taken as of current_date here, while AllSectionsQuery takes them as of
// the end date of the section's period.
constexpr const wchar_t* RepairSectionQuery =
    L"select r.ADM_WAY_ID as ADM_WAY_ID, r.start_km as start_km, r.start_m as start_m, r.end_km as end_km, r.end_m "
    L"as end_m, cast((select abscoord from get_abscoord_fast(r.ADM_WAY_ID, r.start_km, r.start_m, current_date)) as "
    L"integer) as start_abs, cast((select abscoord from get_abscoord_fast(r.ADM_WAY_ID, r.end_km, r.end_m, "
    L"current_date)) as integer) as end_abs from REPAIR_PROJECT r inner join ADM_WAY w on r.ADM_WAY_ID=w.id where "
    L"r.id='%d' ";
// The codes stand as SQL literals (apostrophes doubled), the coordinates as numbers.
constexpr const wchar_t* RepairRidesQuery =
    L"select distinct t.filename, t.nvps, cast(t.date_trail as date), (select cast(km as varchar(8)) || ' км ' || "
    L"cast(m as varchar(8)) || ' м' from get_realcoord_fast(t.ADM_WAY_ID, t.start_abs, t.date_trail)), (select "
    L"cast(km as varchar(8)) || ' км ' || cast(m as varchar(8)) || ' м' from get_realcoord_fast(t.ADM_WAY_ID, "
    L"t.end_abs, t.date_trail)) from GET_WAY_COORD_DATE_PERIOD s inner join ADM_WAY w on s.ADM_WAY_ID=w.id inner "
    L"join ADM_DIRECTION d on w.ADM_DIRECTION_ID=d.id inner join MSR_TRAIL t on t.ADM_WAY_ID=w.id where d.code=%s "
    L"and w.code=%s and s.start_km=%d and s.start_m=%0.0f and not (t.start_abs > (select abscoord from "
    L"get_abscoord_fast(w.id, s.end_km, s.end_m, t.date_trail)) or t.end_abs < (select abscoord from "
    L"get_abscoord_fast(w.id, s.start_km, s.start_m, t.date_trail))) order by t.date_trail descending";

// The calendar day of a date, comparable as a whole.
using VDay = std::tuple<int, int, int>;

VDay DayOf(const VDateTime& date)
{
    return {date.year, date.month, date.day};
}

VDay DayOf(const wxDateTime& date)
{
    // An invalid date sorts before every real day. As the lower limit of ApplyFilter it cuts off
    // no repair with a real start date; as the upper limit it lets no repair with a real end date
    // through.
    if (!date.IsValid())
        return {0, 0, 0};
    // wxDateTime counts months from 0: March comes as 2 and is stored as 3.
    return {date.GetYear(), static_cast<int>(date.GetMonth()) + 1, date.GetDay()};
}

// Kilometres decide first and metres only within the same kilometre: a ride from 10 km 900 m
// starts before a repair from 11 km 100 m, although 900 is more than 100. Equal positions count as
// covered, here and in EndsNoEarlier.
bool StartsNoLater(const VWayCoord& ride, const VWayCoord& repair)
{
    return ride.km < repair.km || (ride.km == repair.km && ride.m <= repair.m);
}

bool EndsNoEarlier(const VWayCoord& ride, const VWayCoord& repair)
{
    return ride.km > repair.km || (ride.km == repair.km && ride.m >= repair.m);
}

// A ride after the works over the whole section of the repair.
bool CoversAfterWorks(const VTrailDescription& ride, const VRepairDescription& repair)
{
    return ride.DateTrail.CompareGreater(repair.EndDate) && ride.DirCode == repair.DirCode &&
           ride.WayCode == repair.WayCode && StartsNoLater(ride.Section.start, repair.Section.start) &&
           EndsNoEarlier(ride.Section.end, repair.Section.end);
}

// The count query gives one row even when nothing matches, so the answer lies in its value, not in
// the number of rows. It runs inside the caller's transaction, which must already be started.
bool HasProjectSpeeds(VIBDatabase& database, VIBTransaction& transaction, std::int32_t repairId)
{
    std::vector<VIBField> params(1);
    const std::int64_t key = repairId;
    params[0].Assign(SQL_INT64, &key, 0);
    VIBDataHandlerParameter rows;
    database.QueryWithParams(transaction, "select count(id) from repair_speeds where repair_project_id = ?", params,
                             rows);
    return rows.GetRowCount() > 0 && rows.GetField(0, 0).GetInt() > 0;
}

// Whole metres, cut: a row never shows a metre the repair does not reach.
std::wstring PositionText(const VWayCoord& coord)
{
    // The cut comes before the formatting because %.0f would round: 99.7 becomes 99 here, where
    // the format alone would print 100.
    return (boost::wformat(L"%d км %.0f м") % coord.km % std::trunc(coord.m)).str();
}
} // namespace

VRepairListCtrl::VRepairListCtrl(wxWindow* parent, wxWindowID id)
    : wxListCtrl(parent, id, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxLC_VIRTUAL | wxLC_SINGLE_SEL)
{
    for (const VRepairColumn& column : Columns)
        AppendColumn(column.title, wxLIST_FORMAT_LEFT, column.width);
    Bind(wxEVT_LIST_COL_CLICK, &VRepairListCtrl::OnColumnClick, this);
    Bind(wxEVT_KEY_DOWN, &VRepairListCtrl::OnKeyDown, this);
    // A left click selects in the list itself: handed on, the frame's pane manager would take it for a click on a
    // pane caption and hold the mouse. Only the right click and the keys go to the window's menus.
    Bind(wxEVT_RIGHT_DOWN, &VRepairListCtrl::OnRightDown, this);
    Bind(wxEVT_KILL_FOCUS, &VRepairListCtrl::OnKillFocus, this);
    // There are no rows yet, so both queries start in their unrestricted form and are never empty
    // for a caller that reads them early.
    UpdateSelectionQueries();
}

void VRepairListCtrl::Reload(VIBDatabase& database, const std::wstring& roadName)
{
    // The records still on show stay alive through the pointers in `shown`, so the old rows can be
    // drawn until the next rebuild.
    all = VListRepairs();
    all.LoadFromDatabase(database, roadName);
}

void VRepairListCtrl::ApplyFilter(bool dateLimit, const wxDateTime& from, const wxDateTime& to, bool dirWayLimit,
                                  const std::wstring& dirWay)
{
    // Only the records go; the sort state of the list stays and is applied again below.
    shown.GetItems().clear();
    const VDay first = DayOf(from);
    const VDay last = DayOf(to);
    for (const auto& record : all.GetItems())
    {
        // Both limits are exclusive and compare whole days: with 10 March as the first day, a
        // repair started at any hour of 10 March is dropped and one of 11 March is kept.
        if (dateLimit && !(DayOf(record->StartDate) > first && DayOf(record->EndDate) < last))
            continue;
        // A plain prefix test: the text "101-1" keeps the repairs of "101-1" and also those of
        // "101-12".
        if (dirWayLimit && !(record->DirCode + L"-" + record->WayCode).starts_with(dirWay))
            continue;
        shown.PushItem(record);
    }
    // The state is the column number plus one, negative for the reversed order: -4 stands for
    // column 3 reversed, and abs(-4) - 1 gives 3. Zero means no column was chosen, and the order
    // of the full list stays.
    if (shown.GetSortState() != 0)
        shown.SortByColumn(std::abs(shown.GetSortState()) - 1, true);
    ShowRows();
}

void VRepairListCtrl::ShowReadyForEstimate(const VListTrails& rides, VIBDatabase& database)
{
    // Built aside: a query that fails leaves the rows as they were.
    std::vector<boost::shared_ptr<VRepairDescription>> ready;
    {
        // One transaction for all the count queries: each would cost two more round trips of its own.
        VIBTransaction transaction;
        database.StartReadOnlyTransaction(transaction);
        VIBTransactionGuard exit(database, transaction);
        for (const auto& repair : all.GetItems())
            for (const auto& ride : rides.GetItems())
                if (CoversAfterWorks(*ride, *repair))
                {
                    // The answer depends on the repair alone, so it is asked once, at the first
                    // ride that covers the section, and after the comparisons in memory, which
                    // cost no query.
                    if (HasProjectSpeeds(database, transaction, repair->Id))
                        ready.push_back(repair);
                    // Leaves the rides of this repair whether or not it has speeds: a further
                    // covering ride could only add the repair a second time or repeat the query.
                    break;
                }
    }
    // The sort state is not applied here, so the rows follow the full list even when a column was
    // chosen earlier.
    shown.GetItems().swap(ready);
    ShowRows();
}

void VRepairListCtrl::ShowRows()
{
    SetItemCount(static_cast<long>(shown.GetCount()));
    // Needed even when the count is unchanged, as the same number of rows may now stand for other
    // repairs.
    Refresh();
}

boost::shared_ptr<VRepairDescription> VRepairListCtrl::GetSelected() const
{
    // The bounds check after this covers a row number that the control still holds while `shown`
    // has already become shorter.
    const long row = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    if (row >= 0 && static_cast<std::size_t>(row) < shown.GetCount())
        return shown.GetItems()[static_cast<std::size_t>(row)];
    // Callers can read the result without a null test and tell the empty case by the id. The
    // record is new at each call, so writing to it changes no row.
    auto none = boost::shared_ptr<VRepairDescription>(new VRepairDescription());
    none->Id = -1;
    return none;
}

void VRepairListCtrl::GetSelectedSection(VNamedItemList& selection) const
{
    const auto selected = GetSelected();
    if (selected->Id == -1)
        return;
    VNamedItem item;
    item.name = selected->DirCode;
    item.text = selected->WayCode;
    item.range = selected->Section;
    selection.AddItem(item);
}

// A virtual list keeps its selection by row number, so after a rebuild or a sort the same row may
// hold another repair. Calling this with the id remembered beforehand puts the selection back on
// the repair.
void VRepairListCtrl::SelectById(std::int32_t id)
{
    if (id != -1)
        for (std::size_t row = 0; row < shown.GetCount(); ++row)
            if (shown.GetItems()[row]->Id == id)
            {
                const long index = static_cast<long>(row);
                SetItemState(index, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                             wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
                EnsureVisible(index);
                break;
            }
    UpdateSelectionQueries();
}

std::wstring VRepairListCtrl::GetSelectedIdText() const
{
    return std::to_wstring(GetSelected()->Id);
}

// The queries change only here, and within this class only the constructor and SelectById call it.
// After any other change of the selection or of the rows the caller has to call it before reading
// the queries.
void VRepairListCtrl::UpdateSelectionQueries()
{
    const auto selected = GetSelected();
    if (selected->Id == -1)
    {
        sectionQuery = AllSectionsQuery;
        rideQuery = AllRidesQuery;
        return;
    }
    sectionQuery = (boost::wformat(RepairSectionQuery) % selected->Id).str();
    // SqlStringLiteral supplies the apostrophes, so the %s places in the query have none.
    // boost::wformat throws when the arguments do not match the placeholders in number, so both
    // must change together. The query keeps the rides that overlap the section: for one from 5000
    // to 6000 a ride from 5500 to 9000 stays and one from 6001 is left out.
    rideQuery = (boost::wformat(RepairRidesQuery) % SqlStringLiteral(selected->DirCode) %
                 SqlStringLiteral(selected->WayCode) % selected->Section.start.km % selected->Section.start.m)
                    .str();
}

void VRepairListCtrl::DeleteSelected(VIBDatabase& database)
{
    // All ids are gathered before the first deletion, so nothing a deletion does can disturb the
    // walk over the selection. Each search starts after the row found last and ends with -1.
    std::vector<std::int32_t> ids;
    for (long row = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); row != -1;
         row = GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
        if (static_cast<std::size_t>(row) < shown.GetCount())
            ids.push_back(shown.GetItems()[static_cast<std::size_t>(row)]->Id);
    for (const std::int32_t id : ids)
        all.Delete(id, database);
}

wxString VRepairListCtrl::OnGetItemText(long row, long column) const
{
    // The control may ask for a row it still counts after `shown` has shrunk, for instance before
    // ShowRows has set the new count; such a cell is blank.
    if (row < 0 || static_cast<std::size_t>(row) >= shown.GetCount())
        return wxString();
    const VRepairDescription& repair = *shown.GetItems()[static_cast<std::size_t>(row)];
    switch (column)
    {
    case 0:
        return repair.DirCode;
    case 1:
        return repair.WayCode;
    case 2:
        return repair.RepairType;
    case 3:
        return repair.StartDate.FormatDotDate();
    case 4:
        return repair.EndDate.FormatDotDate();
    case 5:
        return PositionText(repair.Section.start);
    case 6:
        return PositionText(repair.Section.end);
    case 7:
        return CheckMarkText(repair.IsInBase);
    case 8:
        return repair.FileBefore.GetName();
    case 9:
        return repair.FileAfter.GetName();
    case 10:
        return repair.FileYearAfter.GetName();
    case 11:
        return repair.EstimateDate;
    default:
        return wxString();
    }
}

// Key and mouse events do not climb to parent windows by themselves in wxWidgets, so each
// ancestor's handler is called directly. The walk goes on even if one of them handles the event,
// and ends with the first top-level window. Mouse coordinates remain relative to this list.
void VRepairListCtrl::ForwardToAncestors(wxEvent& event)
{
    for (wxWindow* ancestor = GetParent(); ancestor != nullptr; ancestor = ancestor->GetParent())
    {
        ancestor->GetEventHandler()->ProcessEvent(event);
        if (ancestor->IsTopLevel())
            break;
    }
}

void VRepairListCtrl::OnColumnClick(wxListEvent& event)
{
    shown.SortByColumn(event.GetColumn(), false);
    // Sorting leaves the number of rows as it is, so a redraw is enough.
    Refresh();
}

void VRepairListCtrl::OnKeyDown(wxKeyEvent& event)
{
    ForwardToAncestors(event);
    // Set after the forwarding because running a handler clears the skip mark; in this order the
    // list gets its own key handling, such as the arrow keys, whatever the ancestors did.
    event.Skip();
}

void VRepairListCtrl::OnRightDown(wxMouseEvent& event)
{
    // Set before the forwarding, so an ancestor that takes the click without skipping it clears
    // the mark, and the default handling of the click then does not follow.
    event.Skip();
    ForwardToAncestors(event);
}

// Without Skip() the event ends here and the handlers after this one do not get it.
void VRepairListCtrl::OnKillFocus(wxFocusEvent&) {}
