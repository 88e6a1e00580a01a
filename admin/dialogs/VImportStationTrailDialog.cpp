/*
 * Narrows a place down from road to station, park and way and turns it into the name of a new ride
 * file. Each list below the road is filled by a query keyed on the texts shown above it. Filling a
 * list selects its first entry and goes straight on to the next, so one change runs down the
 * cascade until a way is reached or a list gets no rows. WayChanged, at the bottom, looks the
 * codes up again and forms the name. The measurement file is chosen apart from the cascade.
 */
#include "admin/dialogs/VImportStationTrailDialog.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/filedlg.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>

#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBField.h"
#include "dblib/dblib/VIBTransaction.h"
#include "dblib/dblib/VIBTransactionGuard.h"
#include "uilib/common/ErrorBoxes.h"
#include "uilib/common/FileDialogPath.h"
#include "uilib/common/LabelledButton.h"

namespace
{
const char* const RoadsQuery = "select code || ' - ' || name from adm_road order by code";
// The bound text is the road exactly as RoadsQuery composes it, so both must build it alike: code
// 83 with name X is listed as "83 - X" and found again by that text. Stations without a park are
// left out, since the cascade could not go on from them.
const char* const StationsQuery =
    "select s.code || ' - ' || s.name from adm_station s "
    "where s.adm_road_id = (select r.id from adm_road r where r.code || ' - ' || r.name = ?) "
    "and exists (select 1 from stw_park p where p.adm_station_id = s.id) order by s.name";
const char* const ParksQuery = "select p.name from stw_park p where p.adm_station_id = "
                               "(select s.id from adm_station s where s.code || ' - ' || s.name = ?) order by p.name";
// The first marker takes the park name and the second the station text, the order in which
// ParkChanged passes them. The station is needed because the park is looked up by name within it.
const char* const WaysQuery = "select w.code from stw_way w where w.stw_park_id = (select p.id from stw_park p "
                              "where p.name = ? and p.adm_station_id = "
                              "(select s.id from adm_station s where s.code || ' - ' || s.name = ?)) order by w.code";
// Gets the separate columns back by comparing the whole composed text instead of splitting it, so
// a name that itself contains " - " causes no trouble.
const char* const StationQuery = "select code, name from adm_station where code || ' - ' || name = ?";
const char* const RoadQuery = "select code from adm_road where code || ' - ' || name = ?";

std::wstring Value(const wxComboBox* box)
{
    return box->GetValue().ToStdWstring();
}

// Disables the list too, because FillBox enables it again only once it has rows.
void ClearBox(wxComboBox* box)
{
    box->Clear();
    box->Enable(false);
}
} // namespace

VImportStationTrailDialog::VImportStationTrailDialog(wxWindow* parent, VIBDatabase* database,
                                                     const std::wstring& chooserFolder, const std::wstring& rideFolder)
    : wxDialog(parent, wxID_ANY, wxString::FromUTF8("Новый файл станционного проезда"), wxDefaultPosition,
               wxDefaultSize, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      database(database), rideFolder(rideFolder), chooserFolder(chooserFolder)
{
    auto* place = new wxStaticBoxSizer(wxVERTICAL, this, wxString::FromUTF8(" Дорога, станция, парк, путь "));
    auto* boxes = new wxFlexGridSizer(1, 4, 0, 1);
    // The lists are read-only, so their text is either empty or one of the loaded entries; that is
    // what lets the queries use it as a key.
    const auto addBox = [this, boxes](int id)
    {
        auto* box =
            new wxComboBox(this, id, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0, nullptr, wxCB_READONLY);
        box->Enable(false);
        boxes->Add(box, 0, wxALL | wxEXPAND, 5);
        return box;
    };
    roadBox = addBox(ID_ROAD);
    stationBox = addBox(ID_STATION);
    parkBox = addBox(ID_PARK);
    wayBox = addBox(ID_WAY);
    for (int column = 0; column < 4; ++column)
        boxes->AddGrowableCol(column);
    boxes->SetFlexibleDirection(wxHORIZONTAL);
    place->Add(boxes, 0, wxEXPAND);
    nameField = new wxTextCtrl(this, wxID_ANY);
    // Not editable: the name comes from WayChanged and is cleared by ResetChoice, and the OK
    // button takes an empty field to mean that no way is settled.
    nameField->Enable(false);
    place->Add(nameField, 0, wxALL | wxEXPAND, 5);

    auto* measurement = new wxStaticBoxSizer(wxVERTICAL, this, wxString::FromUTF8(" Файл измерений "));
    auto* fileRow = new wxFlexGridSizer(1, 2, 0, 1);
    fileRow->AddGrowableCol(0);
    measurementField = new wxTextCtrl(this, wxID_ANY);
    measurementField->Enable(false);
    fileRow->Add(measurementField, 0, wxALL | wxEXPAND, 5);
    fileRow->Add(new wxButton(this, ID_SELECT_FILE, "..."), 0, wxALL, 5);
    measurement->Add(fileRow, 0, wxEXPAND);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    okButton = NewLabelledButton(this, wxID_OK, "OK");
    okButton->Enable(false);
    buttons->Add(okButton, 0, wxALL, 5);
    buttons->Add(NewLabelledButton(this, wxID_CANCEL, wxString::FromUTF8("Отмена")), 0, wxALL, 5);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(place, 0, wxALL | wxEXPAND, 5);
    sizer->Add(measurement, 1, wxALL | wxEXPAND, 5);
    sizer->Add(buttons, 0, wxALIGN_RIGHT);
    SetSizer(sizer);

    Bind(wxEVT_COMBOBOX, &VImportStationTrailDialog::OnRoadChanged, this, ID_ROAD);
    Bind(wxEVT_COMBOBOX, &VImportStationTrailDialog::OnStationChanged, this, ID_STATION);
    Bind(wxEVT_COMBOBOX, &VImportStationTrailDialog::OnParkChanged, this, ID_PARK);
    Bind(wxEVT_COMBOBOX, &VImportStationTrailDialog::OnWayChanged, this, ID_WAY);
    Bind(wxEVT_BUTTON, &VImportStationTrailDialog::OnSelectMeasurementFile, this, ID_SELECT_FILE);

    settings.Clear();
    // SetSelection inside FillBox sends no wxEVT_COMBOBOX, so the first run of the cascade has to
    // be started by a direct call. The empty braces stand for a query without markers.
    if (FillBox(roadBox, RoadsQuery, {}))
        RoadChanged();
    sizer->SetSizeHints(this);
    Centre();
}

bool VImportStationTrailDialog::Read(const char* sql, const std::vector<std::wstring>& params,
                                     VIBDataHandlerParameter& rows)
{
    // A null database gives false without a message, and the lists then stay empty.
    return database != nullptr && ShowingErrors(this,
                                                [&]
                                                {
                                                    VIBTransaction transaction;
                                                    database->StartReadOnlyTransaction(transaction);
                                                    // Created only after the transaction has started, so
                                                    // a failed start leaves no guard to act on it. It is
                                                    // destroyed at the end of the lambda, after the rows
                                                    // have been read.
                                                    const VIBTransactionGuard exit(*database, transaction);
                                                    std::vector<VIBField> fields;
                                                    for (const std::wstring& param : params)
                                                        fields.push_back(MakeTextParam(param));
                                                    if (fields.empty())
                                                        database->ExecuteQuery(transaction, sql, rows);
                                                    else
                                                        database->QueryWithParams(transaction, sql, fields, rows);
                                                });
}

bool VImportStationTrailDialog::FillBox(wxComboBox* box, const char* sql, const std::vector<std::wstring>& params)
{
    VIBDataHandlerParameter rows;
    if (!Read(sql, params, rows) || rows.GetRowCount() == 0)
        return false;
    // Append adds to what the box already holds, so a box that is filled again must be emptied
    // with ClearBox first. The road list is filled only once, in the constructor.
    for (std::size_t i = 0; i < rows.GetRowCount(); ++i)
        box->Append(wxString(ReadText(rows, i, 0)));
    box->Enable(true);
    box->SetSelection(0);
    return true;
}

void VImportStationTrailDialog::ResetChoice()
{
    okButton->Enable(false);
    nameField->Clear();
    settings.Clear();
}

// Everything below the road is emptied before the query runs, so when it fails or finds no
// station, no park or way of the former road can still be picked.
void VImportStationTrailDialog::RoadChanged()
{
    ClearBox(stationBox);
    ClearBox(parkBox);
    ClearBox(wayBox);
    ResetChoice();
    if (FillBox(stationBox, StationsQuery, {Value(roadBox)}))
        StationChanged();
}

void VImportStationTrailDialog::StationChanged()
{
    ClearBox(parkBox);
    ClearBox(wayBox);
    ResetChoice();
    if (FillBox(parkBox, ParksQuery, {Value(stationBox)}))
        ParkChanged();
}

void VImportStationTrailDialog::ParkChanged()
{
    ClearBox(wayBox);
    ResetChoice();
    if (FillBox(wayBox, WaysQuery, {Value(parkBox), Value(stationBox)}))
        WayChanged();
}

void VImportStationTrailDialog::WayChanged()
{
    ResetChoice();
    VIBDataHandlerParameter station;
    // Anything but exactly one row means that the shown text does not identify the station. The
    // name then stays empty and OK disabled, as ResetChoice left them; the road is treated the
    // same way.
    if (!Read(StationQuery, {Value(stationBox)}, station) || station.GetRowCount() != 1)
        return;
    VIBDataHandlerParameter road;
    if (!Read(RoadQuery, {Value(roadBox)}, road) || road.GetRowCount() != 1)
        return;
    // Copied only after both lookups have succeeded, so a failed one never leaves a station code
    // without its road code.
    settings.stationCode = ReadText(station, 0, 0);
    settings.stationName = ReadText(station, 0, 1);
    settings.roadCode = ReadText(road, 0, 0);
    settings.park = Value(parkBox);
    settings.way = Value(wayBox);
    // Called once the place is filled in, because the name is formed from it; the result is then
    // read from targetFile.
    settings.MakeStationRideFileName(rideFolder);
    nameField->SetValue(wxString(settings.targetFile.GetName()));
    okButton->Enable(!nameField->IsEmpty() && !measurementField->IsEmpty());
}

void VImportStationTrailDialog::OnRoadChanged(wxCommandEvent&)
{
    RoadChanged();
}

void VImportStationTrailDialog::OnStationChanged(wxCommandEvent&)
{
    StationChanged();
}

void VImportStationTrailDialog::OnParkChanged(wxCommandEvent&)
{
    ParkChanged();
}

void VImportStationTrailDialog::OnWayChanged(wxCommandEvent&)
{
    WayChanged();
}

void VImportStationTrailDialog::OnSelectMeasurementFile(wxCommandEvent&)
{
    // wxFD_CHANGE_DIR makes the folder of the chosen file the working directory of the whole
    // process, which affects relative paths used afterwards.
    wxFileDialog chooser(this, wxString::FromUTF8("Открыть"), wxString(chooserFolder), wxEmptyString,
                         wxString::FromUTF8("Файлы INM (*.inm)|*.inm"),
                         wxFD_OPEN | wxFD_FILE_MUST_EXIST | wxFD_CHANGE_DIR);
    if (chooser.ShowModal() == wxID_OK)
    {
        const wxString path = ChosenFilePath(chooser);
        measurementField->SetValue(path);
        settings.measurementFile = VFileName(path.ToStdWstring());
    }
    okButton->Enable(!nameField->IsEmpty() && !measurementField->IsEmpty());
}
