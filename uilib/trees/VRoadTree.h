#pragma once

// The report program's tree of roads with their distances and the distances' sections. The report program
// fills the roads; the loaders and the selection handler that turns a selection into the selection results
// (list, way-sections SQL, rides SQL, description) are here.

#include "baselib/types/VWayCoord.h"
#include "uilib/trees/VNamedItemList.h"
#include "uilib/trees/VTree.h"

#include <boost/shared_ptr.hpp>

#include <string>

class VIBDatabase;

class VRoadTree : public VTree
{
public:
    class VRoadItemData : public wxTreeItemData
    {
    public:
        VRoadItemData(std::wstring code, std::wstring name) : code(std::move(code)), name(std::move(name)) {}
        std::wstring code;
        std::wstring name;
    };

    class VDistantionItemData : public wxTreeItemData
    {
    public:
        VDistantionItemData(std::wstring kind, std::wstring code, std::wstring name)
            : kind(std::move(kind)), code(std::move(code)), name(std::move(name))
        {
        }
        // The ENU_DIST_NAME name of the distance.
        std::wstring kind;
        std::wstring code;
        std::wstring name;
    };

    class VDistantionSectionItemData : public wxTreeItemData
    {
    public:
        VDistantionSectionItemData(std::wstring directionCode, std::wstring wayCode, const VWaySection& range)
            : directionCode(std::move(directionCode)), wayCode(std::move(wayCode)), range(range)
        {
        }
        std::wstring directionCode;
        std::wstring wayCode;
        VWaySection range;
    };

    VRoadTree(wxWindow* parent, wxWindowID id);
    ~VRoadTree() override;

    void SetDatabase(const boost::shared_ptr<VIBDatabase>& value) { database = value; }
    // A road item under the root, with the has-children mark.
    wxTreeItemId AddRoad(const std::wstring& code, const std::wstring& name);

    VNamedItemList& GetSelectedSections() { return selectedSections; }
    std::wstring GetWaySectionsSql() const { return waySectionsSql; }
    std::wstring GetTrailsSql() const { return trailsSql; }
    std::wstring GetDescription() const { return description; }

    void LoadDistantions(const wxTreeItemId& item);
    void LoadDistantionSections(const wxTreeItemId& item);

private:
    void OnItemExpanding(wxTreeEvent& event);
    void OnSelChanged(wxTreeEvent& event);

    std::wstring waySectionsSql;
    std::wstring trailsSql;
    std::wstring description;
    boost::shared_ptr<VIBDatabase> database;
    VNamedItemList selectedSections;

    wxDECLARE_EVENT_TABLE();
};
