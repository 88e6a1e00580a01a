#pragma once

// "Коррекция информации о поездке": corrects the descriptive information of one ride file (a main-track ride
// ".c4f" or a station ride ".s4f"): the ride's date and time, the car and crew data of the header and its add-on
// strings, the ride type, the direction of movement, the file name, and the place of the ride with the a-priori
// data that belong to it. Every change goes into the ride's operation history as one line, and "Сохранить" saves the
// file in place. The dialog ends with wxID_OK only when the file was written; the caller then moves the file to
// GetFilePath() when that differs from the path it gave. A new name is a plain name in the ride's own folder that
// names no other file.

#include <memory>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include <wx/dialog.h>

class VDataSet;
class VDateTime;
class VFileName;
class VIBDatabase;
class VScreenBox;
class wxButton;
class wxCheckBox;
class wxChoice;
class wxDatePickerCtrl;
class wxTextCtrl;
class wxTimePickerCtrl;

class VCorrectTrailDialog : public wxDialog
{
public:
    // The rows of the parameter panel.
    enum : std::size_t
    {
        ROW_CAR_NUMBER = 0,
        ROW_ROAD_NUMBER,
        ROW_BOARD_NUMBER,
        ROW_EKASUI_CODE,
        ROW_VENDOR,
        ROW_MODEL,
        ROW_CHIEF,
        ROW_ACCOMPANIED,
        ROW_MACHINE_ID,
        ROW_RIDE_ID,
        ROW_SESSION_ID,
        ROW_RIDE_TYPE,
        ROW_MOVE_DIRECTION,
    };

    // Opens the ride file for reading; an error of the file layer passes to the caller.
    VCorrectTrailDialog(wxWindow* parent, const VFileName& file, boost::shared_ptr<VIBDatabase> database);
    ~VCorrectTrailDialog() override;

    // The path of the ride file after the dialog: the new path when it was renamed.
    const std::wstring& GetFilePath() const { return filePath; }
    bool IsMainTrack() const { return mainTrack; }

    wxDatePickerCtrl* GetDatePicker() const { return datePicker; }
    wxTimePickerCtrl* GetTimePicker() const { return timePicker; }
    VScreenBox* GetValues() const { return values; }
    wxCheckBox* GetRenameCheck() const { return renameCheck; }
    wxTextCtrl* GetNewNameField() const { return newName; }
    wxButton* GetGenerateButton() const { return generateButton; }
    wxCheckBox* GetAprinfoCheck() const { return aprinfoCheck; }
    // Main-track rides: direction and way; station rides: station, park and station way. Null where not shown.
    wxChoice* GetDirectionChoice() const { return directionChoice; }
    wxChoice* GetWayChoice() const { return wayChoice; }
    wxChoice* GetStationChoice() const { return stationChoice; }
    wxChoice* GetParkChoice() const { return parkChoice; }
    wxChoice* GetStationWayChoice() const { return stationWayChoice; }
    wxButton* GetSaveButton() const { return saveButton; }
    wxButton* GetCancelButton() const { return cancelButton; }

private:
    void BuildControls();
    void BuildPlaceChoices(wxWindow* box, wxSizer* sizer);
    void FillValues();
    void FillPlaceChoices();
    void SetPickers(const wxDateTime& value);

    // Empties the choice and fills it with the first column of the query's rows, the first one selected.
    void FillChoice(wxChoice* choice, const char* query, const std::vector<std::wstring>& keys);
    void FillWays();
    void FillParks();
    void FillStationWays();

    void OnCurrentTime(wxCommandEvent& event);
    void OnReplaceAprinfoCheck(wxCommandEvent& event);
    void OnRenameCheck(wxCommandEvent& event);
    void OnGenerateName(wxCommandEvent& event);
    void OnDirectionSelected(wxCommandEvent& event);
    void OnStationSelected(wxCommandEvent& event);
    void OnParkSelected(wxCommandEvent& event);
    void OnSave(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);

    // The corrections of the form applied to the ride in memory, with their history lines; false (after telling
    // the user) when the form holds a value that cannot be applied.
    bool ApplyCorrections(std::wstring& renamedPath);
    void ApplyHeaderTexts();
    void ApplyDateAndKinds();
    // The place of the form with the passport of the database; storedDate is the ride date the file held.
    void ApplyPlace(const VDateTime& storedDate);
    // Whether the passport of the ride was replaced.
    bool ApplyMainTrackPlace(const VDateTime& storedDate);
    bool ApplyStationPlace();
    // The path the new-name field gives, or empty (after telling the user) when it is no plain free name.
    std::wstring RenamedPath();
    // Drops what a failed attempt changed in memory by reading the ride from its file again.
    void Reopen();

    std::unique_ptr<VDataSet> ride;
    boost::shared_ptr<VIBDatabase> database;
    std::wstring filePath;
    bool mainTrack = true;

    wxDatePickerCtrl* datePicker = nullptr;
    wxTimePickerCtrl* timePicker = nullptr;
    VScreenBox* values = nullptr;
    wxCheckBox* renameCheck = nullptr;
    wxTextCtrl* newName = nullptr;
    wxButton* generateButton = nullptr;
    wxCheckBox* aprinfoCheck = nullptr;
    wxChoice* directionChoice = nullptr;
    wxChoice* wayChoice = nullptr;
    wxChoice* stationChoice = nullptr;
    wxChoice* parkChoice = nullptr;
    wxChoice* stationWayChoice = nullptr;
    wxButton* saveButton = nullptr;
    wxButton* cancelButton = nullptr;
};
