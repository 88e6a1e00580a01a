/*
 * Builds the main window, loads the logs and passes events of the lists, tabs and check boxes to
 * the panels they concern. The constructor creates the controls, loads and fills them, selects a
 * first log and then the one saved in the settings; the destructor saves the selection. Selecting
 * a row by program raises the same event as a click: OnItemSelected loads the log, which selects
 * its first record, which comes back as a second event and shows the text. currentPanel decides
 * what the status bar and the settings tell.
 */
#include "ostif/VOstifFrame.h"

#include <iostream>
#include <memory>
#include <stdexcept>

#include <wx/fileconf.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/statusbr.h>

#include "baselib/folders/VDirectory.h"
#include "baselib/folders/VFileName.h"
#include "baselib/progress/VProgressInterface.h"
#include "uilib/common/MainFrameInstance.h"
#include "uilib/common/VMessageBox.h"
#include "uilib/common/VProgressWindow.h"
#include "uilib/program/VSettingsFile.h"

namespace
{
// In the order of the groups: entry i titles the panel of logData.GetGroup(i), so a reordered
// group needs its title moved as well.
const wchar_t* const PanelTitles[VLogData::GroupCount] = {L"Ворнек",          L"Редактор БД",    L"Экспорт",
                                                          L"Оценка ремонтов", L"Отчетные формы", L"Zidezizi duzur"};

// SaveSettings writes these names and RestoreSettings reads them; a renamed key loses what an
// earlier run saved.
const wxString SelectionPrefixKey = "SelectionPrefix";
const wxString SelectionIdKey = "SelectionId";
const wxString SelectionRecordKey = "SelectionRecord";
const wxString SearchRequestKey = "SearchRequest";

std::unique_ptr<wxFileConfig> OpenSettings()
{
    return std::make_unique<VSettingsFile>(VOstifFrame::GetSettingsPath());
}

// Decimal with leading blanks allowed. No text (nothing saved yet, as at a first start) gives 0; so does a text that
// is no number, told in Russian on the error stream, which a program started by scripts/run shares with it.
std::int64_t ReadRecordPosition(const wxString& text)
{
    if (text.empty())
        return 0;
    try
    {
        // Trailing text is ignored, so "12abc" gives 12. A number beyond the range of int throws
        // as well and takes the same way out as text such as "abc".
        return std::stoi(text.ToStdString());
    }
    catch (const std::exception&)
    {
        std::cerr << "Позиция выбранной записи в настройках не число: «" << text.utf8_string()
                  << "»; выбрана первая запись" << std::endl;
        return 0;
    }
}

// Closes the progress window when the operation ends, also by an exception.
struct ProgressDeleter
{
    void operator()(VProgressInterface* progress) const { delete progress; }
};
using ProgressWindow = std::unique_ptr<VProgressInterface, ProgressDeleter>;
} // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(VOstifFrame, wxFrame)
    EVT_NOTEBOOK_PAGE_CHANGED(wxID_ANY, VOstifFrame::OnPageChanged)
    EVT_LIST_ITEM_SELECTED(wxID_ANY, VOstifFrame::OnItemSelected)
    EVT_LIST_ITEM_ACTIVATED(wxID_ANY, VOstifFrame::OnItemActivated)
    EVT_TEXT_ENTER(VOstifFrame::ID_SEARCH_TEXT, VOstifFrame::OnSearch)
    EVT_BUTTON(VOstifFrame::ID_SEARCH_BUTTON, VOstifFrame::OnSearch)
    EVT_CHECKBOX(wxID_ANY, VOstifFrame::OnLevelCheck)
wxEND_EVENT_TABLE()
    // clang-format on

    std::wstring VOstifFrame::GetSettingsPath()
{
    return VFileName(VDirectory::Instance().GetConfigDir(), L".ostif").GetFullName();
}

VOstifFrame::VOstifFrame(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& position,
                         const wxSize& size, long style)
    : wxFrame(parent, id, title, position, size, style), keys(VLogData::GetProgramKeys())
{
    MainFrameInstance() = this;
    logData.SetLineFailureHandler([this](const std::wstring& line, const std::wstring& caption)
                                  { VMessageBox(wxString(line), wxString(caption), wxOK, this); });

    // The order matters: ApplyLevelFilter passes the boxes to Filter by index, with the sql box
    // last.
    const wxString levelLabels[] = {GetLogLevelText(1), GetLogLevelText(2), GetLogLevelText(3), GetLogLevelText(4),
                                    "sql"};
    for (std::size_t i = 0; i < levelBoxes.size(); ++i)
    {
        levelBoxes[i] = new wxCheckBox(this, wxID_ANY, levelLabels[i]);
        levelBoxes[i]->SetValue(true);
    }

    notebook = new wxNotebook(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxNB_TOP);
    for (std::size_t i = 0; i < panels.size(); ++i)
    {
        // The panel keeps a reference to its group, and Load has not run yet; the lists get their
        // rows in FillPanels after loading.
        panels[i] = new LogPanel(notebook, PanelTitles[i], logData.GetGroup(i));
        notebook->AddPage(panels[i], PanelTitles[i], false);
    }
    searchPanel = new SearchPanel(this, logData.GetSearchResults());

    auto* levels = new wxBoxSizer(wxHORIZONTAL);
    for (wxCheckBox* box : levelBoxes)
        levels->Add(box, 0, wxALL | wxEXPAND, wxSizerFlags::GetDefaultBorder());
    auto* layout = new wxBoxSizer(wxVERTICAL);
    layout->Add(levels, 0, wxEXPAND);
    layout->Add(notebook, 4, wxEXPAND);
    layout->Add(searchPanel, 1, wxEXPAND);
    SetSizerAndFit(layout);
    layout->SetSizeHints(this);

    CreateStatusBar(3);
    Maximize();

    {
        ProgressWindow progress(CreateProgressWindow(1, L"Загрузка журналов", false));
        logData.Load(progress.get());
        FillPanels();
    }
    // A first log is selected before the settings are read: an unknown saved program makes
    // SelectLog leave the selection as it is, and this one then stands.
    SelectLog(std::wstring(), std::wstring(), 0);
    RestoreSettings();
}

VOstifFrame::~VOstifFrame()
{
    // Must come first: the values are read from child controls, which the base class destroys only
    // after this body.
    SaveSettings();
    if (MainFrameInstance() == this)
        MainFrameInstance() = nullptr;
}

void VOstifFrame::RestoreSettings()
{
    const std::unique_ptr<wxFileConfig> settings = OpenSettings();
    const std::int64_t record = ReadRecordPosition(settings->Read(SelectionRecordKey, wxString()));
    const wxString id = settings->Read(SelectionIdKey, wxString());
    const wxString prefix = settings->Read(SelectionPrefixKey, wxString());
    SelectLog(prefix.ToStdWstring(), id.ToStdWstring(), record);
    // Only fills the box; the saved request is not run.
    searchPanel->GetSearchText()->ChangeValue(settings->Read(SearchRequestKey, wxString()));
    // Released without writing: nothing was changed.
    settings->DisableAutoSave();
}

void VOstifFrame::SaveSettings()
{
    // With no panel ever made current there is no selection to write, and the saved one stays.
    if (currentPanel == nullptr)
        return;
    const std::unique_ptr<wxFileConfig> settings = OpenSettings();
    settings->Write(SelectionPrefixKey, wxString(currentPanel->GetSelectedKey()));
    settings->Write(SelectionIdKey, wxString(currentPanel->GetSelectedName()));
    settings->Write(SelectionRecordKey,
                    static_cast<long>(static_cast<std::int32_t>(currentPanel->GetSelectedPosition())));
    // The file itself is written when settings goes out of scope, since wxFileConfig flushes in
    // its destructor.
    settings->Write(SearchRequestKey, searchPanel->GetSearchText()->GetValue());
}

void VOstifFrame::FillPanels()
{
    // The filter comes first, because the record lists take their rows from the filtered list of
    // each log.
    ApplyLevelFilter();
    for (std::size_t i = 0; i < panels.size(); ++i)
    {
        panels[i]->FillLogList();
        notebook->SetPageText(i, wxString(panels[i]->GetPageText()));
    }
}

void VOstifFrame::ApplyLevelFilter()
{
    logData.Filter(levelBoxes[0]->GetValue(), levelBoxes[1]->GetValue(), levelBoxes[2]->GetValue(),
                   levelBoxes[3]->GetValue(), levelBoxes[4]->GetValue());
}

VOstifFrame::LogPanel* VOstifFrame::FindPanel(const std::wstring& key) const
{
    // keys and panels run in parallel: both are indexed by group number.
    for (std::size_t i = 0; i < keys.size(); ++i)
    {
        if (keys[i] == key)
            return panels[i];
    }
    return nullptr;
}

bool VOstifFrame::SelectTab(const std::wstring& key)
{
    const int group = VLogData::GetProgramIndex(key);
    if (group < 0)
        return false;
    // Set here and not left to OnPageChanged, since selecting a page that is already shown may
    // raise no event.
    currentPage = group;
    currentPanel = FindPanel(key);
    notebook->SetSelection(static_cast<std::size_t>(group));
    // A page change can be vetoed, so the notebook is asked which page it shows.
    return notebook->GetSelection() == group;
}

void VOstifFrame::SelectLog(const std::wstring& key, const std::wstring& name, std::int64_t position)
{
    // An empty key, as before anything was saved, means the first log of the first program; name
    // and position are then not used.
    if (key.empty())
    {
        if (SelectTab(keys[0]) && currentPanel != nullptr)
            currentPanel->SelectLogByName(std::wstring(), 0);
    }
    else if (SelectTab(key) && currentPanel != nullptr)
        currentPanel->SelectLogByName(name, position);
    UpdateStatus();
}

void VOstifFrame::UpdateStatus()
{
    wxStatusBar* status = GetStatusBar();
    // The page event raised while tabs are added arrives before CreateStatusBar. Field 2 belongs
    // to the last search and is left alone.
    if (currentPanel == nullptr || status == nullptr)
        return;
    status->SetStatusText(wxString(currentPanel->GetSummaryText()), 0);
    status->SetStatusText(wxString(currentPanel->GetSelectionText()), 1);
}

void VOstifFrame::OnPageChanged(wxBookCtrlEvent& event)
{
    // The notebook selects its first page while the pages are added, before the frame is complete.
    if (notebook == nullptr)
        return;
    currentPage = notebook->GetSelection();
    if (currentPage >= 0 && static_cast<std::size_t>(currentPage) < panels.size() && panels[currentPage] != nullptr)
    {
        currentPanel = panels[static_cast<std::size_t>(currentPage)];
        UpdateStatus();
    }
    event.Skip();
}

VOstifFrame::LogPanel* VOstifFrame::PanelOf(const wxListEvent& event) const
{
    const auto* list = dynamic_cast<const wxWindow*>(event.GetEventObject());
    for (LogPanel* panel : panels)
    {
        // Both lists of a log panel are its direct children; the hit list has another parent and
        // so matches no panel.
        if (panel != nullptr && list != nullptr && list->GetParent() == panel)
            return panel;
    }
    return nullptr;
}

void VOstifFrame::OnItemSelected(wxListEvent& event)
{
    // A list selected by program in a tab that is not current (a refill, a filter change) serves its own
    // panel; the user's selections come from the current one. A hit of the search only updates the status.
    LogPanel* panel = PanelOf(event);
    if (panel != nullptr && event.GetId() == ID_LOG_LIST)
        panel->LoadSelectedLog();
    else if (panel != nullptr && event.GetId() == ID_RECORD_LIST)
        panel->ShowSelectedRecord();
    UpdateStatus();
}

void VOstifFrame::OnLevelCheck(wxCommandEvent&)
{
    ApplyLevelFilter();
    // Every tab shows the new filter, not only the current one: a tab shown later must not keep rows beyond
    // its new record list.
    for (LogPanel* panel : panels)
        panel->LoadSelectedLog();
    UpdateStatus();
}

void VOstifFrame::OnSearch(wxCommandEvent&)
{
    // Reached by the search button and by Enter in the search box alike.
    SearchSubstring();
}
