#pragma once

// The main window's database: the connection to the current database of the descriptions, the road the window
// shows, the names of the roads and the choice lists of the repair project dialog read from the reference tables.

#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "dblib/dbfunc/VRegisteredDatabase.h"
#include "repair/ui/VRepairChoiceLists.h"

class VIBDatabase;
class wxCommandEvent;
class wxFileConfig;
class wxFrame;

class VRepairDatabase
{
public:
    static constexpr const wchar_t* AllRoads = L"Все дороги";

    // The frame is the parent of the boxes and gets the database's name in its title.
    explicit VRepairDatabase(wxFrame& frame);

    // Opens the current database of the descriptions and reads the choice lists and the road names; the road is
    // kept when the database has it, else it becomes "Все дороги". A description that cannot be parsed throws;
    // connection and query errors are shown. True when connected.
    bool Open(wxFileConfig& descriptions, const std::wstring& roadName);
    // The connection is closed, errors shown; the frame does it when it goes.
    void Close();

    const boost::shared_ptr<VIBDatabase>& Get() const { return database; }
    const VRegisteredDatabase& GetCurrent() const { return current; }
    // The folder of the ride files; a description that leaves it empty has it filled by the first read of the
    // registered rides, from the workstation's folder of the database.
    std::wstring& GetRidesFolder() { return current.ridesFolder; }
    const std::wstring& GetSelectedRoad() const { return selectedRoad; }
    // Read when the database was opened, in the order of ADM_ROAD; empty when they could not be read.
    const std::vector<std::wstring>& GetRoadNames() const { return roadNames; }
    const VRepairChoiceLists& GetChoiceLists() const { return choiceLists; }

    void OnDatabaseInfo(wxCommandEvent& event);

private:
    // The ways and directions of the road ("Все дороги": of every road), the repair types, way categories and
    // ruling gradients.
    void ReadChoiceLists(const std::wstring& roadName);
    void ReadRoadNames();

    wxFrame& frame;
    boost::shared_ptr<VIBDatabase> database;
    VRegisteredDatabase current;
    std::wstring selectedRoad;
    std::vector<std::wstring> roadNames;
    VRepairChoiceLists choiceLists;
};
