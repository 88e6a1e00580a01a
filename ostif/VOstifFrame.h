#pragma once

// The main window of the log manager "Менеджер журналов": five level check boxes, one notebook tab per
// program with its logs and records, a search panel and a status bar of three fields (the tab's summary,
// the selected record, the last search). The selected log and record and the search request are kept in the
// settings file ".ostif" between runs.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/textctrl.h>

#include "ostif/VLogData.h"

class wxButton;

// Width in pixels of the text in the font, measured on a screen device context.
int MeasureTextWidth(const wxString& text, const wxFont& font);
// A column of the record list: 0 index, 1 time, 2 level text, 3 size in UTF-16 units, 4 the text's first line, cut
// to what a cell shows and ended by "…" when the cell does not show the whole text; else empty.
wxString FormatRecordColumn(const VLogData::LogRecord& record, int column);
// The record's text for the text box: all of it, its lines broken after a thousand characters.
wxString FormatRecordBoxText(const std::wstring& text);

class VOstifFrame : public wxFrame
{
public:
    // Window identifiers of the child controls; every log panel uses the same ones.
    enum ControlId
    {
        ID_LOG_LIST = 0,
        ID_RECORD_LIST = 1,
        ID_SEARCH_BUTTON = 2,
        ID_SEARCH_TEXT = 3,
        ID_SEARCH_HITS = 4,
    };

    // The records of one log, coloured by level; rows are formatted on demand from the shared records.
    class LogViewer : public wxListCtrl
    {
    public:
        LogViewer(wxWindow* parent, wxWindowID id);

        void SetLog(VLogData::LogPtr newLog);
        const VLogData::LogPtr& GetLog() const { return log; }

        wxString OnGetItemText(long item, long column) const override;
        wxItemAttr* OnGetItemAttr(long item) const override;

    private:
        const VLogData::LogRecord* RecordAt(long item) const;

        VLogData::LogPtr log;
        mutable wxItemAttr errorAttr;
        mutable wxItemAttr warningAttr;
        mutable wxItemAttr infoAttr;
        mutable wxItemAttr debugAttr;
    };

    // One tab: the logs of one program, the records of the selected log and the text of the selected record.
    class LogPanel : public wxPanel
    {
    public:
        LogPanel(wxWindow* parent, const std::wstring& title, const VLogData::Group& group);

        void FillLogList();
        void ShowLog(long number);
        void LoadSelectedLog();
        void SelectLogByName(const std::wstring& name, std::int64_t position);
        // Shows the text of the selected record and makes its row the selected position (-1 for none).
        void ShowSelectedRecord();

        std::wstring GetPageText() const;
        std::wstring GetSummaryText() const;
        std::wstring GetSelectionText() const;

        const std::wstring& GetSelectedKey() const { return selectedKey; }
        const std::wstring& GetSelectedName() const { return selectedName; }
        std::int64_t GetSelectedPosition() const { return selectedPosition; }
        wxListCtrl* GetLogList() const { return logList; }
        LogViewer* GetRecordList() const { return recordList; }
        wxTextCtrl* GetRecordText() const { return recordText; }

    private:
        // Selects, focuses and shows the row; a row that is already selected raises no selection event.
        static void SelectRow(wxListCtrl* list, long row);

        const VLogData::Group& group;
        std::wstring title;
        wxListCtrl* logList;
        LogViewer* recordList;
        wxTextCtrl* recordText;
        std::wstring selectedKey;
        std::wstring selectedName;
        std::int64_t selectedPosition = 0;
        std::int32_t charWidth;
        // The text box tells that the shown log could not be read.
        bool showsReadError = false;
    };

    // The hits of the last search; refers to the search results of the log data without owning them.
    class SearchViewer : public wxListCtrl
    {
    public:
        SearchViewer(wxWindow* parent, wxWindowID id, const std::vector<VLogData::SearchResult>& results);

        wxString OnGetItemText(long item, long column) const override;

    private:
        const std::vector<VLogData::SearchResult>& results;
    };

    class SearchPanel : public wxPanel
    {
    public:
        SearchPanel(wxWindow* parent, const std::vector<VLogData::SearchResult>& results);

        wxTextCtrl* GetSearchText() const { return searchText; }
        wxButton* GetSearchButton() const { return searchButton; }
        SearchViewer* GetHitList() const { return hitList; }

    private:
        wxTextCtrl* searchText;
        wxButton* searchButton;
        SearchViewer* hitList;
        std::int32_t charWidth;
    };

    VOstifFrame(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& position, const wxSize& size,
                long style);
    ~VOstifFrame() override;

    void SelectLog(const std::wstring& key, const std::wstring& name, std::int64_t position);
    bool SelectTab(const std::wstring& key);
    LogPanel* FindPanel(const std::wstring& key) const;
    void FillPanels();
    void ApplyLevelFilter();
    void UpdateStatus();
    void SearchSubstring();

    const VLogData& GetLogData() const { return logData; }
    LogPanel* GetPanel(std::size_t group) const { return panels.at(group); }
    LogPanel* GetCurrentPanel() const { return currentPanel; }
    int GetCurrentPage() const { return currentPage; }
    wxCheckBox* GetLevelBox(std::size_t number) const { return levelBoxes.at(number); }
    wxNotebook* GetNotebook() const { return notebook; }
    SearchPanel* GetSearchPanel() const { return searchPanel; }

    // The settings file ".ostif" of the settings folder.
    static std::wstring GetSettingsPath();

private:
    void OnPageChanged(wxBookCtrlEvent& event);
    void OnItemSelected(wxListEvent& event);
    void OnItemActivated(wxListEvent& event);
    void OnSearch(wxCommandEvent& event);
    void OnLevelCheck(wxCommandEvent& event);
    void RestoreSettings();
    void SaveSettings();
    // The panel whose list raised the event; none for the hit list.
    LogPanel* PanelOf(const wxListEvent& event) const;

    const std::array<std::wstring, VLogData::GroupCount> keys;
    VLogData logData;
    std::array<wxCheckBox*, 5> levelBoxes{};
    wxNotebook* notebook = nullptr;
    std::array<LogPanel*, VLogData::GroupCount> panels{};
    SearchPanel* searchPanel = nullptr;
    LogPanel* currentPanel = nullptr;
    int currentPage = -1;

    wxDECLARE_EVENT_TABLE();
};
