// The search panel of the main window: the request, the button "Поиск" and the virtual list of hits.

#include <memory>

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statusbr.h>

#include "baselib/progress/VProgressInterface.h"
#include "baselib/strlib/VException.h"
#include "ostif/VOstifFrame.h"
#include "uilib/common/VProgressWindow.h"

namespace
{
// The virtual style keeps no cell text in the control: it asks OnGetItemText for the cells it
// draws, so a new search needs just a new item count and a repaint.
constexpr long ListStyle = wxLC_REPORT | wxLC_VIRTUAL | wxLC_SINGLE_SEL | wxLC_HRULES | wxLC_VRULES;

// Lets a unique_ptr own the progress window, so that it is deleted on each way out of
// SearchSubstring, the early return included.
struct ProgressDeleter
{
    void operator()(VProgressInterface* progress) const { delete progress; }
};
} // namespace

VOstifFrame::SearchViewer::SearchViewer(wxWindow* parent, wxWindowID id,
                                        const std::vector<VLogData::SearchResult>& results)
    : wxListCtrl(parent, id, wxDefaultPosition, wxDefaultSize, ListStyle), results(results)
{
}

wxString VOstifFrame::SearchViewer::OnGetItemText(long item, long column) const
{
    // The sign is tested before the cast, since a negative row would turn into a huge unsigned
    // number. A row outside the results gives an empty cell.
    if (item < 0 || static_cast<std::size_t>(item) >= results.size())
        return wxString();
    const VLogData::SearchResult& hit = results[static_cast<std::size_t>(item)];
    if (column == 0)
        return wxString(hit.key + L"/" + hit.name);
    // Column 0 is the log, so the record's own columns stand one to the right: list column 5 asks
    // for record column 4, the text.
    if (column >= 1 && column <= 5)
        return FormatRecordColumn(*hit.record, static_cast<int>(column - 1));
    return wxString();
}

VOstifFrame::SearchPanel::SearchPanel(wxWindow* parent, const std::vector<VLogData::SearchResult>& results)
    : wxPanel(parent, wxID_ANY)
{
    // Without wxTE_PROCESS_ENTER the field sends no wxEVT_TEXT_ENTER, and Enter could not start a
    // search.
    searchText = new wxTextCtrl(this, ID_SEARCH_TEXT, wxString(), wxDefaultPosition, wxDefaultSize, wxTE_PROCESS_ENTER);
    searchText->SetFont(wxFont(wxFontInfo().Family(wxFONTFAMILY_TELETYPE)));
    searchButton = new wxButton(this, ID_SEARCH_BUTTON, wxString::FromUTF8("Поиск"));
    hitList = new SearchViewer(this, ID_SEARCH_HITS, results);
    charWidth = MeasureTextWidth("0", GetFont());
    hitList->InsertColumn(0, wxString::FromUTF8("Имя журнала"), wxLIST_FORMAT_LEFT, 35 * charWidth);
    hitList->InsertColumn(1, wxString::FromUTF8("Индекс"), wxLIST_FORMAT_RIGHT, 10 * charWidth);
    hitList->InsertColumn(2, wxString::FromUTF8("Время записи"), wxLIST_FORMAT_LEFT, 25 * charWidth);
    hitList->InsertColumn(3, wxString::FromUTF8("Уровень"), wxLIST_FORMAT_RIGHT, 10 * charWidth);
    hitList->InsertColumn(4, wxString::FromUTF8("Размер"), wxLIST_FORMAT_RIGHT, 10 * charWidth);
    hitList->InsertColumn(5, wxString::FromUTF8("Запись"), wxLIST_FORMAT_LEFT, 185 * charWidth);
    // The columns add up to 35 + 10 + 25 + 10 + 10 + 185 = 275 character widths; the minimum
    // leaves five more.
    hitList->SetMinSize(wxSize(280 * charWidth, -1));

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(searchButton, 0);
    row->Add(searchText, 1, wxEXPAND);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(row, 0, wxEXPAND);
    column->Add(hitList, 1, wxEXPAND);
    SetSizerAndFit(column);
    column->SetSizeHints(this);
}

void VOstifFrame::SearchSubstring()
{
    const std::unique_ptr<VProgressInterface, ProgressDeleter> progress(
        CreateProgressWindow(1, L"Поиск подстроки", false));
    SearchViewer* hits = searchPanel->GetHitList();
    // The old hits go before the request is looked at, so an empty request leaves an empty list.
    // It returns before the status is written, so the status bar keeps the text of the search
    // before.
    logData.ClearSearchResults();
    hits->SetItemCount(0);
    const std::wstring request = searchPanel->GetSearchText()->GetValue().ToStdWstring();
    if (request.empty())
        return;
    std::wstring status;
    try
    {
        const std::size_t passedOver = logData.Search(request, progress.get());
        status = L"[" + request + L"] " + std::to_wstring(logData.GetSearchResults().size()) + L" записей";
        if (passedOver > 0)
            status += L"; не проверено записей: " + std::to_wstring(passedOver) + L" (выражение слишком сложное)";
    }
    catch (const VException& error)
    {
        // The request is the user's text: a bad expression is told in the window, the search has no hits.
        status = L"[" + request + L"] " + error.GetText();
    }
    // Runs after a failed search too: the count is taken from the results themselves, so the list
    // and the data agree in both cases.
    hits->SetItemCount(static_cast<long>(logData.GetSearchResults().size()));
    hits->Refresh();
    if (wxStatusBar* bar = GetStatusBar())
        bar->SetStatusText(wxString(status), 2);
}

void VOstifFrame::OnItemActivated(wxListEvent& event)
{
    if (event.GetId() != ID_SEARCH_HITS)
        return;
    const long row = event.GetIndex();
    const auto& results = logData.GetSearchResults();
    if (row < 0 || static_cast<std::size_t>(row) >= results.size())
        return;
    const VLogData::SearchResult& hit = results[static_cast<std::size_t>(row)];
    // The index counts all records of the log, the position just those the level filter shows.
    // With r1 and r2 of a four-record log hidden, the record with index 3 is at position 1.
    const std::int64_t position = logData.FindShownPosition(hit.key, hit.name, hit.record->index);
    // The level filter hides the record.
    if (position < 0)
        return;
    SelectLog(hit.key, hit.name, position);
}
