// The log panels of the main window: the list of logs of one program and the virtual record list.

#include <algorithm>

#include <wx/dcscreen.h>
#include <wx/sizer.h>

#include "baselib/strlib/Strings.h"
#include "ostif/VOstifFrame.h"
#include "uilib/common/VThemeColours.h"

namespace
{
// Characters a record text takes in UTF-16, the unit of the "Размер" column.
std::size_t Utf16Length(const std::wstring& text)
{
    // Starts from the wide length and adds the second unit of each surrogate pair: with a 32-bit
    // wchar_t, two letters and one emoji are 3 characters and 4 units.
    std::size_t length = text.size();
    for (const wchar_t c : text)
    {
        if (static_cast<std::uint32_t>(c) > 0xFFFF)
            ++length;
    }
    return length;
}

// A record may run to hundreds of thousands of characters, and the toolkit lays a cell's or a paragraph's text out
// whole on every repaint. A cell shows at most this many characters, more than a column on any screen shows;
// the text box breaks its lines after this many, so that each of its paragraphs lays out at once.
constexpr std::size_t CellCharacters = 1000;
constexpr std::size_t BoxLineCharacters = 1000;
// Marks a cell that does not show the whole record.
constexpr wchar_t CutMark = L'\u2026';

// The first line of the record (the message, as a rule), cut to what a cell shows.
wxString CellText(const std::wstring& text)
{
    // Worked through: "Open failed \r\nat x" has its line end at 12, loses the space before it and
    // gives "Open failed…" from 11 characters. With no line end lineEnd is npos, and the limit of
    // 1000 decides.
    const std::size_t lineEnd = text.find_first_of(L"\r\n");
    std::size_t end = std::min(lineEnd, CellCharacters);
    // The space before the line end belongs to the join of the message's lines.
    if (end == lineEnd && end > 0 && text[end - 1] == L' ')
        --end;
    // Reached by a text of at most 1000 characters without a line end, the empty one too; it is
    // shown whole and without the mark.
    if (end >= text.size())
        return wxString(text);
    return wxString(text.substr(0, end) + CutMark);
}

constexpr long ListStyle = wxLC_REPORT | wxLC_SINGLE_SEL | wxLC_HRULES | wxLC_VRULES;
constexpr int ItemState = wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED;
} // namespace

wxString FormatRecordColumn(const VLogData::LogRecord& record, int column)
{
    switch (column)
    {
    case 0:
        return wxString::Format("%d", record.index);
    case 1:
        return wxString(record.time.FormatIso(VTimeKind::Milliseconds));
    case 2:
        return wxString(GetLogLevelText(record.level));
    case 3:
        return wxString::Format("%zu", Utf16Length(record.text));
    case 4:
        return CellText(record.text);
    default:
        return wxString();
    }
}

wxString FormatRecordBoxText(const std::wstring& text)
{
    std::wstring shown;
    // At most one break is added per full thousand: 2500 characters become lines of 1000, 1000 and
    // 500, and 2502 are reserved.
    shown.reserve(text.size() + text.size() / BoxLineCharacters);
    std::size_t lineLength = 0;
    for (const wchar_t c : text)
    {
        if (c == L'\n')
            lineLength = 0;
        else if (lineLength == BoxLineCharacters && c != L'\r')
        {
            // The break goes in before character 1001, which then opens the new line, hence the
            // count of 1. A carriage return at the limit gets none, since a break ahead of "\r\n"
            // would show an empty line.
            shown += L'\n';
            lineLength = 1;
        }
        else
            ++lineLength;
        shown += c;
    }
    return wxString(shown);
}

int MeasureTextWidth(const wxString& text, const wxFont& font)
{
    wxScreenDC dc;
    dc.SetFont(font);
    return dc.GetTextExtent(text).GetWidth();
}

// Begins with an empty log and not with null, because the row methods dereference log without a
// check.
VOstifFrame::LogViewer::LogViewer(wxWindow* parent, wxWindowID id)
    : wxListCtrl(parent, id, wxDefaultPosition, wxDefaultSize, ListStyle | wxLC_VIRTUAL),
      log(std::make_shared<VLogData::Log>())
{
    const VThemeColours colours(this);
    errorAttr.SetTextColour(colours.GetColour(0));
    warningAttr.SetTextColour(colours.GetColour(1));
    infoAttr.SetTextColour(colours.GetColour(3));
    debugAttr.SetTextColour(colours.GetColour(2));
}

void VOstifFrame::LogViewer::SetLog(VLogData::LogPtr newLog)
{
    // newLog must not be null. It is stored before the count is set, since the toolkit may then
    // ask for rows; the refresh redraws them when the new log has just as many.
    log = std::move(newLog);
    SetItemCount(static_cast<long>(log->shown.size()));
    Refresh();
}

const VLogData::LogRecord* VOstifFrame::LogViewer::RecordAt(long item) const
{
    // A filter change alters shown while the control still has its old row count, so the toolkit
    // may ask for a row that is gone.
    if (item < 0 || static_cast<std::size_t>(item) >= log->shown.size())
        return nullptr;
    return log->shown[static_cast<std::size_t>(item)].get();
}

wxString VOstifFrame::LogViewer::OnGetItemText(long item, long column) const
{
    const VLogData::LogRecord* record = RecordAt(item);
    if (record == nullptr || column < 0 || column > 4)
        return wxString();
    return FormatRecordColumn(*record, static_cast<int>(column));
}

wxItemAttr* VOstifFrame::LogViewer::OnGetItemAttr(long item) const
{
    const VLogData::LogRecord* record = RecordAt(item);
    if (record == nullptr)
        return nullptr;
    // The toolkit takes a plain pointer and does not own it, so the attributes are members that
    // live as long as the list. Null leaves the default look.
    switch (record->level)
    {
    case VLogData::LevelError:
        return &errorAttr;
    case VLogData::LevelWarning:
        return &warningAttr;
    case VLogData::LevelInfo:
        return &infoAttr;
    case VLogData::LevelDebug:
    case VLogData::LevelExtra:
        return &debugAttr;
    default:
        return nullptr;
    }
}

VOstifFrame::LogPanel::LogPanel(wxWindow* parent, const std::wstring& title, const VLogData::Group& group)
    : wxPanel(parent, wxID_ANY), group(group), title(title)
{
    // Column widths are counted in zeros of the panel's font: at 8 pixels each, 25 of them make
    // 200.
    charWidth = MeasureTextWidth("0", GetFont());
    logList = new wxListCtrl(this, ID_LOG_LIST, wxDefaultPosition, wxDefaultSize, ListStyle);
    logList->InsertColumn(0, wxString::FromUTF8("ID журнала"), wxLIST_FORMAT_LEFT, 25 * charWidth);
    logList->InsertColumn(1, wxString::FromUTF8("Записей"), wxLIST_FORMAT_RIGHT, 10 * charWidth);
    logList->SetMinSize(wxSize(40 * charWidth, -1));

    recordList = new LogViewer(this, ID_RECORD_LIST);
    recordList->InsertColumn(0, wxString::FromUTF8("Индекс"), wxLIST_FORMAT_RIGHT, 10 * charWidth);
    recordList->InsertColumn(1, wxString::FromUTF8("Время записи"), wxLIST_FORMAT_LEFT, 25 * charWidth);
    recordList->InsertColumn(2, wxString::FromUTF8("Уровень"), wxLIST_FORMAT_RIGHT, 10 * charWidth);
    recordList->InsertColumn(3, wxString::FromUTF8("Размер"), wxLIST_FORMAT_RIGHT, 10 * charWidth);
    recordList->InsertColumn(4, wxString::FromUTF8("Запись"), wxLIST_FORMAT_LEFT, 180 * charWidth);
    // The five columns take 10 + 25 + 10 + 10 + 180 = 235 widths; the minimum leaves 5 to spare.
    recordList->SetMinSize(wxSize(240 * charWidth, -1));

    recordText =
        new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, wxTE_MULTILINE | wxTE_READONLY);
    recordText->SetMinSize(wxSize(-1, 150));
    recordText->SetFont(wxFont(wxFontInfo().Family(wxFONTFAMILY_TELETYPE)));

    auto* records = new wxBoxSizer(wxVERTICAL);
    records->Add(recordList, 3, wxEXPAND);
    records->Add(recordText, 1, wxEXPAND);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(logList, 0, wxEXPAND);
    row->Add(records, 1, wxEXPAND);
    auto* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(row, 1, wxEXPAND);
    SetSizerAndFit(outer);
    outer->SetSizeHints(this);
}

void VOstifFrame::LogPanel::SelectRow(wxListCtrl* list, long row)
{
    // Value and mask are the same, so other states of the row stay as they are.
    list->SetItemState(row, ItemState, ItemState);
    list->EnsureVisible(row);
}

void VOstifFrame::LogPanel::FillLogList()
{
    logList->DeleteAllItems();
    // Row i stands for group[i]. ShowLog and LoadSelectedLog use the row number as the index, so
    // the list must not be sorted.
    for (std::size_t i = 0; i < group.size(); ++i)
    {
        const long item = logList->InsertItem(static_cast<long>(i), wxString(group[i]->name));
        logList->SetItem(item, 1, wxString::Format("%zu", group[i]->records.size()));
    }
    if (logList->GetItemCount() > 0)
    {
        SelectRow(logList, 0);
        ShowLog(0);
    }
    recordList->Refresh();
    SelectLogByName(std::wstring(), 0);
}

void VOstifFrame::LogPanel::ShowLog(long number)
{
    if (number < 0 || static_cast<std::size_t>(number) >= group.size())
        return;
    const VLogData::LogPtr& log = group[static_cast<std::size_t>(number)];
    recordList->SetLog(log);
    // A log whose file could not be read says so in the text box, until a record takes its place.
    if (!log->readError.empty())
        recordText->SetValue(wxString(log->readError));
    else if (showsReadError)
        recordText->Clear();
    // Kept so that the next readable log clears only an error message; a record's text stays until
    // another takes its place.
    showsReadError = !log->readError.empty();
}

void VOstifFrame::LogPanel::LoadSelectedLog()
{
    // Cleared first, so that with no row selected no stale log is saved or shown in the status
    // bar.
    selectedKey.clear();
    selectedName.clear();
    const long item = logList->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    if (item >= 0 && static_cast<std::size_t>(item) < group.size())
    {
        ShowLog(item);
        selectedKey = group[static_cast<std::size_t>(item)]->key;
        selectedName = group[static_cast<std::size_t>(item)]->name;
    }
    if (recordList->GetItemCount() > 0)
    {
        // Row 0 may hold another record than before (another log, another filter): it is selected anew so
        // that its text is shown.
        recordList->SetItemState(-1, 0, wxLIST_STATE_SELECTED);
        // The selection event comes back through VOstifFrame::OnItemSelected to
        // ShowSelectedRecord, which sets selectedPosition.
        SelectRow(recordList, 0);
    }
    if (logList->GetItemCount() > 0)
        logList->EnsureVisible(0);
}

void VOstifFrame::LogPanel::SelectLogByName(const std::wstring& name, std::int64_t position)
{
    if (!name.empty())
    {
        for (long item = 0; item < logList->GetItemCount(); ++item)
        {
            if (logList->GetItemText(item, 0).ToStdWstring() == name)
            {
                // The selection event runs LoadSelectedLog, so the record list already holds the
                // rows of this log when position is checked against it below.
                SelectRow(logList, item);
                break;
            }
        }
    }
    else if (!group.empty())
    {
        SelectRow(logList, 0);
        // Set directly, because row 0 may be selected already and then raises no event.
        selectedKey = group.front()->key;
        selectedName = group.front()->name;
        selectedPosition = 0;
    }
    if (!name.empty() && position != 0)
    {
        // position is a row of the filtered list. A saved 57 in a log that now has 40 rows selects
        // nothing here, and the first row chosen by LoadSelectedLog stays.
        if (position >= 0 && position < recordList->GetItemCount())
            SelectRow(recordList, static_cast<long>(position));
        return;
    }
    if (recordList->GetItemCount() > 0)
        SelectRow(recordList, 0);
    if (logList->GetItemCount() > 0)
        logList->EnsureVisible(0);
}

void VOstifFrame::LogPanel::ShowSelectedRecord()
{
    selectedPosition = -1;
    for (long row = recordList->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); row >= 0;
         row = recordList->GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
    {
        const VLogData::Log& log = *recordList->GetLog();
        if (static_cast<std::size_t>(row) < log.shown.size())
        {
            recordText->SetValue(FormatRecordBoxText(log.shown[static_cast<std::size_t>(row)]->text));
            showsReadError = false;
        }
        selectedPosition = row;
    }
}

std::wstring VOstifFrame::LogPanel::GetPageText() const
{
    return title + L" [" + std::to_wstring(group.size()) + L"]";
}

std::wstring VOstifFrame::LogPanel::GetSummaryText() const
{
    // Counts the loaded records, not the filtered ones, so the total does not move with the check
    // boxes.
    std::size_t records = 0;
    for (const VLogData::LogPtr& log : group)
        records += log->records.size();
    return L"[" + title + L"] журналов " + std::to_wstring(group.size()) + L" :: записей " + std::to_wstring(records);
}

std::wstring VOstifFrame::LogPanel::GetSelectionText() const
{
    // The number is the zero-based row in the filtered list, not the record's own index, so the
    // first row reads 0.
    return L"[" + selectedName + L"] запись " + std::to_wstring(static_cast<std::uint64_t>(selectedPosition));
}
