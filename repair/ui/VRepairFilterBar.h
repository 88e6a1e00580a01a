#pragma once

// The tool bar of the main window and its filters of the repair list: the road choice, the time limit of the
// works, the direction-way limit and, in developer mode, the repairs ready for evaluation. Its state is kept in the
// settings ".repair" from one start to the next.

#include <functional>
#include <string>
#include <vector>

class VRepairListCtrl;
class wxButton;
class wxCheckBox;
class wxComboBox;
class wxCommandEvent;
class wxDateEvent;
class wxDatePickerCtrl;
class wxFileConfig;
class wxFrame;
class wxTextCtrl;
class wxToolBar;

class VRepairFilterBar
{
public:
    // Window ids of the filter controls, the frame's ids.
    struct Ids
    {
        int dateFrom;
        int dateTo;
        int timeLimit;
        int dirWayLimit;
        int apply;
        int readyForEstimate;
    };
    // The repair list shown anew with the filters; and the list of the repairs ready for evaluation shown in its
    // place, false when it could not be built (the error was shown).
    struct Actions
    {
        std::function<void()> filterChanged;
        std::function<bool()> showReady;
    };

    // Makes the frame's tool bar with the state the settings keep (a bad date is logged and the default stays).
    VRepairFilterBar(wxFrame& frame, const Ids& ids, const wxFileConfig& settings, Actions actions);

    // The road choice holds "Все дороги" and the roads, the selected one chosen.
    void ShowRoads(const std::vector<std::wstring>& roads, const std::wstring& selected);
    // The road chosen, as the choice shows it.
    std::wstring GetRoad() const;
    void Apply(VRepairListCtrl& repairs) const;
    void WriteSettings(wxFileConfig& settings) const;

    void OnDateChanged(wxDateEvent& event);
    void OnDateLimit(wxCommandEvent& event);
    void OnDirWayLimit(wxCommandEvent& event);
    void OnDirWayApply(wxCommandEvent& event);
    void OnReadyForEstimate(wxCommandEvent& event);

    // Null without developer mode.
    wxCheckBox* GetReadyBox() const { return readyBox; }
    wxCheckBox* GetTimeLimitBox() const { return timeLimit; }
    wxCheckBox* GetDirWayBox() const { return dirWayLimit; }
    wxTextCtrl* GetDirWayText() const { return dirWayText; }
    wxButton* GetApplyButton() const { return applyButton; }
    wxDatePickerCtrl* GetDateFrom() const { return dateFrom; }
    wxDatePickerCtrl* GetDateTo() const { return dateTo; }
    wxComboBox* GetRoadChoice() const { return roadChoice; }
    wxToolBar* GetToolBar() const { return toolbar; }

private:
    void CreateControls(wxFrame& frame, const Ids& ids);
    void ReadSettings(const wxFileConfig& settings);
    // Every filter but the ready box.
    void EnableFilters(bool enable);

    Actions actions;
    wxToolBar* toolbar = nullptr;
    wxComboBox* roadChoice = nullptr;
    wxCheckBox* timeLimit = nullptr;
    wxDatePickerCtrl* dateFrom = nullptr;
    wxDatePickerCtrl* dateTo = nullptr;
    wxCheckBox* dirWayLimit = nullptr;
    wxTextCtrl* dirWayText = nullptr;
    wxButton* applyButton = nullptr;
    wxCheckBox* readyBox = nullptr;
};
