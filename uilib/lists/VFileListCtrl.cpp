/*
 * Shows the main-way rides in a virtual list and decides which of them are on show. The owner
 * refills m_all and calls ApplyFilter, which gathers the suitable rides in m_shown; ShowFiltered
 * of the base then sorts them, restores the selection and repaints. Cell texts are not stored:
 * OnGetItemText makes each one from the description when the control asks for it.
 */
#include "uilib/lists/VFileListCtrl.h"

#include "baselib/strlib/VTextFileWriter.h"
#include "baselib/types/Directions.h"
#include "uilib/lists/RideListCells.h"
#include "uilib/lists/RideListFilters.h"
#include "uilib/trees/VNamedItemList.h"

namespace
{
// The position in this table is the column number used by CellText, by ColumnKey of VListFiles
// and, as c + 1, by the saved sort state. A column put in the middle shifts all three.
const VListColumn Columns[] = {
    {"База", wxLIST_FORMAT_RIGHT, 42},
    {"Дата поездки", wxLIST_FORMAT_RIGHT, 105},
    {"Участок", wxLIST_FORMAT_LEFT, 280},
    {"Напр", wxLIST_FORMAT_RIGHT, 70},
    {"Путь", wxLIST_FORMAT_RIGHT, 56},
    {"Начало", wxLIST_FORMAT_RIGHT, 140},
    {"Конец", wxLIST_FORMAT_RIGHT, 140},
    {"Файл", wxLIST_FORMAT_LEFT, 175},
    {"ТипПр", wxLIST_FORMAT_LEFT, 70},
    {"ППР", wxLIST_FORMAT_RIGHT, 56},
    {"Отст", wxLIST_FORMAT_RIGHT, 70},
    {"Крив", wxLIST_FORMAT_RIGHT, 70},
    {"Пасп", wxLIST_FORMAT_RIGHT, 70},
    {"Проф", wxLIST_FORMAT_RIGHT, 70},
    {"Заз Опт/ППР/РА", wxLIST_FORMAT_RIGHT, 140},
    {"Изо Стд/РА", wxLIST_FORMAT_RIGHT, 140},
    {"Лента", wxLIST_FORMAT_RIGHT, 70},
    {"ППРГрф", wxLIST_FORMAT_RIGHT, 70},
    {"КОС", wxLIST_FORMAT_RIGHT, 56},
};

std::wstring CellText(const VFileDescription& file, long column)
{
    switch (column)
    {
    case 0:
        return CheckMarkText(file.IsInBase);
    case 1:
        return file.RailDate.FormatDotDate();
    case 2:
        // A damaged file has no stretch to show: its row says what is wrong with it.
        return file.IsDamaged() ? file.Damage : file.Peregon;
    case 3:
        return file.Dir;
    case 4:
        return file.Way;
    case 5:
        return KmPosText(file.Section.start);
    case 6:
        return KmPosText(file.Section.end);
    case 7:
        return file.GetName();
    case 8:
        return RideKindShortText(file.TypeOfTrail);
    case 9:
        return CheckMarkText(file.HavePPR);
    case 10:
        return CountOrEmpty(file.CntOversteps);
    case 11:
        return CountOrEmpty(file.CntCurves);
    case 12:
        return CountOrEmpty(file.CntModelCurves);
    case 13:
        return CountOrEmpty(file.CntPrfMarks);
    case 14:
        // The pairs follow the order in the heading. Sorting by this column compares the sum of
        // all six counts, not the text.
        return SidePairsText({{file.CntZazStdLeft, file.CntZazStdRight},
                              {file.CntZazPPRLeft, file.CntZazPPRRight},
                              {file.CntZazRALeft, file.CntZazRARight}});
    case 15:
        return SidePairsText({{file.CntPicStdLeft, file.CntPicStdRight}, {file.CntPicRALeft, file.CntPicRARight}});
    case 16:
        return CountOrEmpty(file.CntTrackMsr);
    case 17:
        return CountOrEmpty(file.CntPprGraph);
    case 18:
        return CheckMarkText(file.HaveKOS);
    default:
        return L"";
    }
}

// The node of the tree of main ways at the depth: 0 the root, 1 a direction kind, 2 a direction, 3 and 4 the ways
// and their sections.
bool SuitsSelection(const VFileDescription& file, const VNamedItemList& selection, int depth)
{
    // The root takes every ride, without a look at the selection.
    if (depth == 0)
        return true;
    // From depth 1 down the direction kind must match first; a depth outside 0 to 4 suits no ride.
    if (depth < 0 || depth > 4 || !SameDirectionKind(selection.GetType(), file.DirType))
        return false;
    // With no items in the selection the kind alone decides at the deeper levels too; this test
    // also makes GetItem(0) below valid.
    if (depth == 1 || selection.GetCount() == 0)
        return true;
    if (depth == 2)
        return file.Dir == selection.GetItem(0).name;
    return MatchesWaySection(selection.GetItem(0), file.Dir, file.Way, file.Section);
}
} // namespace

VFileListCtrl::VFileListCtrl(wxWindow* owner, wxWindowID id, VMenuActionMap* actions,
                             boost::shared_ptr<VIBDatabase> database)
    : VListCtrlTemplate(owner, id, actions, std::move(database))
{
    // Columns are appended in table order, which gives them their numbers. The headings are UTF-8
    // and are converted explicitly, so they do not depend on the locale.
    for (const VListColumn& column : Columns)
        AppendColumn(wxString::FromUTF8(column.heading), static_cast<wxListColumnFormat>(column.align),
                     column.width);
}

wxString VFileListCtrl::OnGetItemText(long row, long column) const
{
    // The row count of the control is set only after m_shown has been rebuilt, so a row may lie
    // outside it; its text is then empty.
    const VFileDescription* file = ShownItem(row);
    return file == nullptr ? wxString() : wxString(CellText(*file, column));
}

void VFileListCtrl::ApplyFilter(const VNamedItemList& selection, const wxDateTime& first, const wxDateTime& last,
                                bool useDates, int depth)
{
    // Only the items are cleared. A new model in its place would lose the sort state that
    // ShowFiltered applies to the new rows.
    m_shown.GetItems().clear();
    // The shared pointers are copied, so both lists refer to the same descriptions. A ride that is
    // only cut short has its fields and goes through the filters like the others.
    for (const auto& file : m_all.GetItems())
        if (file->IsDamaged() ||
            (PassesDateFilter(file->RailDate, first, last, useDates) && SuitsSelection(*file, selection, depth)))
            m_shown.GetItems().push_back(file);
    ShowFiltered();
}
