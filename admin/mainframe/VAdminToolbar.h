#pragma once

// The toolbar of the main window: the road selector and the time filter of the lists (a box that limits the lists
// to the rides between two dates, the dates shown only while it is ticked), with their state in the settings file
// ".admin".

#include <string>
#include <vector>

#include <wx/datetime.h>

class wxCheckBox;
class wxComboBox;
class wxDatePickerCtrl;
class wxFileConfig;
class wxFrame;
class wxStaticText;
class wxToolBar;

// What the time filter keeps in the lists.
struct VTimeFilter
{
    bool limited = false;
    wxDateTime from;
    wxDateTime to;
};

class VAdminToolbar
{
public:
    // The toolbar of the frame made with its controls; the ids are those the frame's events are bound to.
    VAdminToolbar(wxFrame& frame, int timeLimitId, int dateFromId, int dateToId);

    // The remembered dates (a bad one is logged and left as today) and the box's state, the dates shown by it.
    void ReadSettings(wxFileConfig& settings);
    // The dates, the box's state and the selected road.
    void WriteSettings(wxFileConfig& settings) const;
    // The dates shown or hidden as the box is.
    void ShowTimeFilter();

    VTimeFilter GetTimeFilter() const;

    // The roads of the database after "all roads"; the road name is in-out: all roads when the list lacks it.
    void ShowRoads(const std::vector<std::wstring>& roads, std::wstring& roadName);
    std::wstring GetSelectedRoad() const;
    // The text the selector shows, which the database list filters by.
    std::wstring GetRoadValue() const;

private:
    wxToolBar* toolbar = nullptr;
    wxComboBox* roadSelector = nullptr;
    wxCheckBox* timeLimit = nullptr;
    wxStaticText* fromLabel = nullptr;
    wxDatePickerCtrl* dateFrom = nullptr;
    wxStaticText* toLabel = nullptr;
    wxDatePickerCtrl* dateTo = nullptr;
};
