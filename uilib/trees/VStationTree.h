#pragma once

// The stations of the database, under each its parks and under each park its station ways. Parks and ways are
// loaded when their parent is first expanded or selected.

#include "uilib/trees/VNamedItemList.h"
#include "uilib/trees/VTree.h"

#include <boost/shared_ptr.hpp>

#include <string>

class VIBDatabase;
class VProgressInterface;

class VStationTree : public VTree
{
public:
    class VStationItemData : public wxTreeItemData
    {
    public:
        VStationItemData(std::wstring code, std::wstring name) : code(std::move(code)), name(std::move(name)) {}
        std::wstring code;
        std::wstring name;
    };

    class VParkItemData : public wxTreeItemData
    {
    public:
        explicit VParkItemData(std::wstring name) : name(std::move(name)) {}
        std::wstring name;
    };

    class VStationWayItemData : public wxTreeItemData
    {
    public:
        explicit VStationWayItemData(std::wstring code) : code(std::move(code)) {}
        std::wstring code;
    };

    // The road name that means no road limit.
    static const wchar_t* const AllRoads;

    VStationTree(wxWindow* parent, wxWindowID id);
    ~VStationTree() override;

    // Refills the root; does nothing on a closed database. allStations false lists only stations with parks.
    void LoadStations(const boost::shared_ptr<VIBDatabase>& database, bool allStations, VProgressInterface** progress,
                      const std::wstring& roadName);

    VNamedItemList GetSelectedSections() const { return selectedSections; }

    // The path holds item texts from the wanted item up to the child of the root, joined by ";".
    void SelectPath(const std::wstring& path);

private:
    void OnItemExpanding(wxTreeEvent& event);
    void OnSelChanged(wxTreeEvent& event);

    // Parks under a station, ways under a park, the first time the item is opened or selected.
    void LoadLevelBelow(const wxTreeItemId& item);
    // The same, whether or not the item has children yet.
    void ReloadLevelBelow(const wxTreeItemId& item);
    void LoadParks(const wxTreeItemId& item);
    void LoadStationWays(const wxTreeItemId& item);

    std::wstring roadName = AllRoads;
    boost::shared_ptr<VIBDatabase> database;
    VNamedItemList selectedSections;

    wxDECLARE_EVENT_TABLE();
};
