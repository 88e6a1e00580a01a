/*
 * Shows the oversteps of a correction list in a virtual list control and runs the correction
 * commands of its context menu. Rebuild filters the entries into rows, which holds indexes into
 * the list's entries, and gives each row a highlight state; the text callback reaches its record
 * through GetRecord. Since adding, dropping or sorting entries makes those indexes stale, each
 * command that changes the list ends by rebuilding the view. The texts of the corrections made are
 * gathered in messages, and IsModified compares the list with the state remembered at
 * construction.
 */
#include "admin/dialogs/VOverstepCorrectionControl.h"

#include <algorithm>
#include <cmath>

#include <boost/format.hpp>

#include "admin/dialogs/OverstepCorrectionChoices.h"
#include "admin/dialogs/OvrInfoDialog.h"
#include "admin/dialogs/SingleOpDialog.h"
#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/settings/DeveloperSettings.h"
#include "uilib/common/VMessageBox.h"

namespace
{
struct VColumn
{
    // UTF-8 bytes, to be passed through wxString::FromUTF8.
    const char* heading;
    int width;
    wxListColumnFormat align;
};

// The position in this table is the column number that OnGetItemText switches on, so both must
// change together. The developer columns have to stay last, because ordinary users get just the
// first USER_COLUMNS entries.
constexpr VColumn COLUMNS[] = {
    {"Коорд", 150, wxLIST_FORMAT_RIGHT},      {"Тип", 120, wxLIST_FORMAT_RIGHT},
    {"Стп", 50, wxLIST_FORMAT_RIGHT},         {"Величина", 80, wxLIST_FORMAT_RIGHT},
    {"Длина", 60, wxLIST_FORMAT_RIGHT},       {"Баллы", 60, wxLIST_FORMAT_RIGHT},
    {"Приказ", 180, wxLIST_FORMAT_RIGHT},     {"Огр", 180, wxLIST_FORMAT_RIGHT},
    {"Примечание", 150, wxLIST_FORMAT_LEFT},  {"Причина искл", 200, wxLIST_FORMAT_LEFT},
    {"Вид корр", 150, wxLIST_FORMAT_LEFT},    {"Причина корр", 200, wxLIST_FORMAT_LEFT},
    {"Пр.к.1378/р", 200, wxLIST_FORMAT_LEFT}, {"Хэш", 100, wxLIST_FORMAT_RIGHT},
    {"Num", 50, wxLIST_FORMAT_RIGHT},         {"Абс", 100, wxLIST_FORMAT_RIGHT},
};
// The hash, the number in row and the absolute coordinate are for developers.
constexpr std::size_t USER_COLUMNS = 13;

// Restricted oversteps and those of degree 4 are listed whatever the filter says; the rest need
// both a correctable type and a chosen degree.
bool IsListed(const VOverstepAnalysis& record, const std::set<std::size_t>& degrees)
{
    if (record.HasRestriction() || record.GetDegree() == 4)
        return true;
    // Only the low 16 bits of the type code are compared: 0x2000B is checked as 0x000B.
    return IsCorrectableOverstepType(static_cast<std::uint32_t>(record.GetTypeCode()) & 0xFFFF) &&
           degrees.contains(record.GetDegree());
}
} // namespace

VOverstepCorrectionControl::VOverstepCorrectionControl(wxWindow* parent, VOverstepCorrectionList& list,
                                                       const VOverstepRideContext& ride)
    : wxListCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                 wxLC_REPORT | wxLC_VIRTUAL | wxLC_HRULES | wxLC_VRULES),
      list(list), snapshot(list.GetEntries()), snapshotChanges(list.GetChangeCount()), ride(ride), theme(this)
{
    const std::size_t columns = DEVELOPER_MODE::Instance().GetValue() ? std::size(COLUMNS) : USER_COLUMNS;
    for (std::size_t i = 0; i < columns; ++i)
        AppendColumn(wxString::FromUTF8(COLUMNS[i].heading), COLUMNS[i].align, COLUMNS[i].width);
    Rebuild();
    // The command ids must be consecutive and in the order of the kinds, because OnCommand gets
    // the kind back as id - ID_DELETE + 1. Kind 1 therefore has the id ID_DELETE itself.
    for (std::int32_t kind = 1; kind <= 5; ++kind)
        menu.Append(ID_DELETE + kind - 1, CorrectionKindName(kind));
    menu.AppendSeparator();
    menu.Append(ID_CLEAR, wxString::FromUTF8("Очистить корректировку"));
    // Binds the whole range of ids, so ID_CLEAR has to stay above the ids of the five kinds.
    menu.Bind(wxEVT_MENU, &VOverstepCorrectionControl::OnCommand, this, ID_DELETE, ID_CLEAR);
    EnableAlternateRowColours(true);
    Bind(wxEVT_RIGHT_DOWN, &VOverstepCorrectionControl::OnRightDown, this);
}

// Three tests, since none covers the others: the flag of an entry shows an edit in place, the
// counter shows changes counted by the list, and the comparison with the snapshot shows entries
// added, dropped or reordered. The snapshot copies the pointers, not the records, so an edit in
// place would not show up in it.
bool VOverstepCorrectionControl::IsModified() const
{
    const std::vector<VOverstepAnalysisPtr>& entries = list.GetEntries();
    return std::any_of(entries.begin(), entries.end(), [](const VOverstepAnalysisPtr& e) { return e->IsChanged(); }) ||
           list.GetChangeCount() != snapshotChanges || entries != snapshot;
}

void VOverstepCorrectionControl::Rebuild()
{
    rows.clear();
    const std::vector<VOverstepAnalysisPtr>& entries = list.GetEntries();
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (IsListed(*entries[i], degrees))
            rows.push_back(i);
    SetItemCount(static_cast<long>(rows.size()));

    // The versions of one overstep sort next to each other and share a highlight; neighbouring groups alternate.
    states.assign(rows.size(), 0);
    // Relies on the list being sorted, as only the row directly above is compared. Hashes A, A, B,
    // B, C, D, D, with C single and uncorrected, give the states 1, 1, 2, 2, 0, 1, 1.
    const VOverstepAnalysis* previous = nullptr;
    int previousState = 0;
    for (std::size_t row = 0; row < rows.size(); ++row)
    {
        const VOverstepAnalysis& record = *entries[rows[row]];
        // The count is taken over the whole list, not the listed rows, so a version stays
        // highlighted even when the filter hides its counterpart.
        const bool grouped = list.CountByHash(record.GetHash()) > 1 || record.IsCorrected();
        int state = 0;
        if (grouped && previous != nullptr && previous->GetHash() == record.GetHash())
            state = previousState;
        else if (grouped)
            state = previousState == 1 ? 2 : 1;
        states[row] = state;
        previous = &record;
        previousState = state;
    }
    // Without rows the last index would be -1, which is no valid range.
    if (!rows.empty())
        RefreshItems(0, static_cast<long>(rows.size()) - 1);
}

void VOverstepCorrectionControl::RefreshKeepingScroll()
{
    const int position = GetScrollPos(wxVERTICAL);
    Rebuild();
    SetScrollPos(wxVERTICAL, position);
}

void VOverstepCorrectionControl::SetDegreeFilter(const std::set<std::size_t>& filter)
{
    degrees = filter;
    Rebuild();
}

// A row outside the current view, including a negative one, throws std::out_of_range. The
// reference leads into the entries of the list, so take a copy of the pointer before changing the
// list.
const VOverstepAnalysisPtr& VOverstepCorrectionControl::GetRecord(long row) const
{
    return list.GetEntries().at(rows.at(static_cast<std::size_t>(row)));
}

wxString VOverstepCorrectionControl::OnGetItemText(long row, long column) const
{
    const VOverstepAnalysis& r = *GetRecord(row);
    switch (column)
    {
    case 0:
        return KmPosText(r.GetWayCoord());
    case 1:
        return r.GetTypeText();
    case 2:
        // Only degrees 2 to 4 are shown; any other leaves the cell blank.
        return r.GetDegree() >= 2 && r.GetDegree() <= 4 ? wxString::Format("%d", static_cast<int>(r.GetDegree()))
                                                        : wxString();
    case 3:
        return r.GetValueText();
    case 4:
        return r.GetLengthText();
    case 5:
        return r.GetPenalty() >= 1 ? wxString::Format("%d", r.GetPenalty()) : wxString();
    case 6:
        return r.GetSpeeds().ToText();
    case 7:
        // An excluded overstep shows the text of empty speeds even when it carries a restriction.
        return !r.IsExcluded() && r.HasRestriction() ? r.GetRestrictionSpeeds().ToText() : VSpeeds().ToText();
    case 8:
        return r.GetCommentText();
    case 9:
        return r.IsExcluded() ? wxString(r.GetExclusionReason()) : wxString();
    case 10:
        return r.GetCorrectionKindNames();
    case 11:
        return r.GetCorrectionReasonText();
    case 12:
        return r.GetCorrectionPoint() != 0 ? wxString(r.GetCorrectionPointText()) : wxString();
    case 13:
        return wxString::Format("%llu", static_cast<unsigned long long>(r.GetHash()));
    case 14:
        return wxString::Format("%d", r.GetNumberInRow());
    case 15:
        // Rounded first because "%.0f" alone would turn an exact half to the even neighbour: 2.5
        // would be shown as 2 instead of 3.
        return wxString::Format("%.0f", std::round(r.GetExactCoord()));
    default:
        return wxString();
    }
}

// One attribute object is refilled for each row, so the returned pointer describes only the row
// asked for last. The background index is 5 plus the row's state, which gives neighbouring groups
// different colours.
wxItemAttr* VOverstepCorrectionControl::OnGetItemAttr(long row) const
{
    attribute.SetTextColour(theme.GetColour(3));
    attribute.SetBackgroundColour(theme.GetColour(5 + GetRowState(row)));
    return &attribute;
}

std::vector<long> VOverstepCorrectionControl::SelectedRows() const
{
    std::vector<long> selected;
    // Searching on from the last hit returns the rows in ascending order, so front() is the
    // topmost selected row.
    for (long row = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); row != -1;
         row = GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
        selected.push_back(row);
    return selected;
}

void VOverstepCorrectionControl::UpdateMenu()
{
    const std::size_t selected = SelectedRows().size();
    menu.Enable(ID_DELETE, selected >= 1);
    menu.Enable(ID_CLEAR, selected >= 1);
    // Insertion makes a new record and needs no selected row, which is why OnCommand exempts it
    // from its check too.
    menu.Enable(ID_INSERT, true);
    for (int id : {ID_EDIT, ID_SET_SWITCH, ID_CLEAR_SWITCH})
        menu.Enable(id, selected == 1);
}

void VOverstepCorrectionControl::OnRightDown(wxMouseEvent& event)
{
    int flags = 0;
    const long row = HitTest(event.GetPosition(), flags);
    // The clicked row joins the selection without clearing other selected rows. A click on empty
    // space selects nothing, but the menu still opens so that an overstep can be inserted.
    if (row != wxNOT_FOUND)
        SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    // Must follow the selection change, as the menu state depends on the number of selected rows.
    UpdateMenu();
    PopupMenu(&menu, event.GetPosition());
}

void VOverstepCorrectionControl::OnCommand(wxCommandEvent& event)
{
    const int id = event.GetId();
    const std::vector<long> selected = SelectedRows();
    if (id != ID_INSERT && selected.empty())
    {
        VMessageBox(wxString::FromUTF8("Отступление не выбрано"), wxString::FromUTF8("Ошибка"), wxOK | wxICON_ERROR,
                    this);
        return;
    }
    switch (id)
    {
    case ID_DELETE:
    case ID_SET_SWITCH:
    case ID_CLEAR_SWITCH:
        // Only the first selected overstep: each correction asks for its own reason.
        Correct(id - ID_DELETE + 1, GetRecord(selected.front()));
        break;
    case ID_INSERT:
        Insert();
        break;
    case ID_EDIT:
        Edit(GetRecord(selected.front()));
        break;
    case ID_CLEAR:
        Clear(selected);
        break;
    default:
        break;
    }
}

void VOverstepCorrectionControl::Note(const std::wstring& message)
{
    messages.push_back(message);
    VLogStream(LogLevelInfo) << message;
}

void VOverstepCorrectionControl::Correct(std::int32_t kind, const VOverstepAnalysisPtr& record)
{
    // Hold the record: the correction may drop or reorder the list's entries.
    const VOverstepAnalysisPtr overstep = record;
    SingleOpDialog dialog(this, list.FindVersions(*overstep).front(), kind);
    if (dialog.ShowModal() != wxID_OK)
        return;
    std::wstring message;
    // The error and the message are handled separately, and the view is rebuilt in either case.
    const std::wstring error = list.ApplyCorrection(*overstep, kind, CorrectionCodeOfSelection(dialog.GetReason()),
                                                    CorrectionCodeOfSelection(dialog.GetPoint()), message);
    if (!error.empty())
        VLogStream(LogLevelError) << error;
    if (!message.empty())
        Note(message);
    RefreshKeepingScroll();
}

void VOverstepCorrectionControl::Insert()
{
    OvrInfoDialog dialog(this, ride, 2);
    if (dialog.ShowModal() != wxID_OK)
        return;
    list.Add(dialog.GetRecord());
    // Add alone does not establish the order that the grouping in Rebuild needs.
    list.Sort();
    messages.push_back(dialog.GetRecord()->GetCorrectionText());
    RefreshKeepingScroll();
}

void VOverstepCorrectionControl::Edit(const VOverstepAnalysisPtr& record)
{
    const std::vector<VOverstepAnalysisPtr> versions = list.FindVersions(*record);
    // An overstep already corrected edits its current version; one inserted by hand stays an insertion; any other
    // gets a corrected copy beside its measured record, dropped when the editor is cancelled.
    VOverstepAnalysisPtr target;
    std::int32_t kind = 3;
    if (versions.size() > 1)
        target = versions.back();
    else if (versions.front()->GetCorrectionKind() == 2)
    {
        target = versions.front();
        kind = 2;
    }
    else
        target = VOverstepAnalysis::CopyFrom(*versions.front());
    OvrInfoDialog dialog(this, ride, target, kind);
    if (dialog.ShowModal() != wxID_OK)
        return;
    // The order matters: for an overstep inserted by hand, front and target are the same record,
    // and it has to end with 0, not -1. For a corrected copy the measured record keeps -1.
    versions.front()->SetNumberInRow(-1);
    target->SetNumberInRow(0);
    target->SetCorrection(kind, CorrectionCodeOfSelection(dialog.GetReason()),
                          CorrectionCodeOfSelection(dialog.GetPoint()));
    target->SetEdited();
    target->SetChanged();
    // Only a fresh copy is new to the list; a current version or an insertion is already in it,
    // and adding it again would duplicate it.
    if (versions.size() == 1 && kind == 3)
        list.Add(target);
    // A new coordinate moves the overstep.
    list.Sort();
    messages.push_back(target->GetCorrectionText());
    RefreshKeepingScroll();
}

void VOverstepCorrectionControl::Clear(const std::vector<long>& selected)
{
    if (VMessageBox(wxString::FromUTF8("Удалить корректировку выделенных отступлений?"), wxString::FromUTF8("Вопрос"),
                    wxYES_NO | wxICON_QUESTION, this) != wxID_YES)
        return;
    // Rows of one overstep are cleared once; the records are held, since clearing drops entries.
    std::vector<VOverstepAnalysisPtr> records;
    // All rows are resolved before anything is removed, because the row indexes no longer fit once
    // entries have been dropped.
    for (long row : selected)
        records.push_back(GetRecord(row));
    std::vector<VOverstepAnalysisPtr> done;
    for (const VOverstepAnalysisPtr& record : records)
    {
        if (std::find(done.begin(), done.end(), record) != done.end())
            continue;
        // The versions must be looked up before the removal, which may drop some of them. If a
        // measured record and its corrected copy are both selected, the first one puts both into
        // done and the second is skipped.
        const std::vector<VOverstepAnalysisPtr> versions = list.FindVersions(*record);
        done.insert(done.end(), versions.begin(), versions.end());
        std::wstring message;
        list.RemoveCorrection(*record, message);
        // An empty message means there is nothing to report for this overstep.
        if (message.empty())
            continue;
        messages.push_back(message);
        VLogStream(LogLevelDebug) << L"Корректировка удалена: " << message;
    }
    RefreshKeepingScroll();
}
