#pragma once

// "Новый файл станционного проезда": the road, station, park and station way of a measurement file (.inm) chosen
// in a cascade of lists from the database, and the name of the new station ride file formed from them. "OK" is
// enabled exactly while the new name is formed and a measurement file is chosen; the caller then imports with the
// settings of GetImport.

#include <string>
#include <vector>

#include <wx/dialog.h>

#include "calclib/dataset/VStationRideImport.h"

class VIBDatabase;
class VIBDataHandlerParameter;
class wxButton;
class wxComboBox;
class wxTextCtrl;

class VImportStationTrailDialog : public wxDialog
{
public:
    enum : int
    {
        ID_ROAD = 6019,
        ID_STATION = 6020,
        ID_PARK = 6021,
        ID_WAY = 6022,
        ID_SELECT_FILE = 6023,
    };

    // The database outlives the dialog. chooserFolder is where the measurement-file chooser opens, rideFolder
    // where the new ride file is to go.
    VImportStationTrailDialog(wxWindow* parent, VIBDatabase* database, const std::wstring& chooserFolder,
                              const std::wstring& rideFolder);

    const VStationRideFileInfo& GetImport() const { return settings; }

    wxComboBox* GetRoadBox() const { return roadBox; }
    wxComboBox* GetStationBox() const { return stationBox; }
    wxComboBox* GetParkBox() const { return parkBox; }
    wxComboBox* GetWayBox() const { return wayBox; }
    wxTextCtrl* GetNameField() const { return nameField; }
    wxTextCtrl* GetMeasurementField() const { return measurementField; }
    wxButton* GetOkButton() const { return okButton; }

private:
    // The rows of a query with the texts bound to its markers; a failed read is shown and gives false.
    bool Read(const char* sql, const std::vector<std::wstring>& params, VIBDataHandlerParameter& rows);
    // Fills the box with the first column of the query, enables it and selects the first entry; false when the
    // query failed or returned nothing, and the box then stays empty and disabled.
    bool FillBox(wxComboBox* box, const char* sql, const std::vector<std::wstring>& params);
    void ResetChoice();
    void RoadChanged();
    void StationChanged();
    void ParkChanged();
    void WayChanged();
    void OnRoadChanged(wxCommandEvent& event);
    void OnStationChanged(wxCommandEvent& event);
    void OnParkChanged(wxCommandEvent& event);
    void OnWayChanged(wxCommandEvent& event);
    void OnSelectMeasurementFile(wxCommandEvent& event);

    VStationRideFileInfo settings;
    VIBDatabase* database;
    std::wstring rideFolder;
    std::wstring chooserFolder;
    wxComboBox* roadBox = nullptr;
    wxComboBox* stationBox = nullptr;
    wxComboBox* parkBox = nullptr;
    wxComboBox* wayBox = nullptr;
    wxTextCtrl* nameField = nullptr;
    wxTextCtrl* measurementField = nullptr;
    wxButton* okButton = nullptr;
};
