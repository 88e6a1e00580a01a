#pragma once

// The railway directions of the database in two groups, main ways and station ways; under a direction its
// way sections, under a way section the distance sections inside it. Children are loaded when an item is
// first expanded or selected. The selection gives the owner window the chosen way sections as a list, an SQL
// text that returns them, an SQL text of the rides over them and a description.

#include "baselib/types/VWayCoord.h"
#include "uilib/trees/VNamedItemList.h"
#include "uilib/trees/VTree.h"

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <ctime>
#include <string>

class VIBDatabase;
class VProgressInterface;
struct VIBTransaction;

class VDirectionTree : public VDualTree
{
public:
    // The group of the first-level items: 0 main ways, 1 station ways.
    class VDirTypeItemData : public wxTreeItemData
    {
    public:
        explicit VDirTypeItemData(std::int32_t type) : type(type) {}
        std::int32_t type;
    };

    class VDirectionItemData : public wxTreeItemData
    {
    public:
        VDirectionItemData(std::wstring code, std::wstring name, std::int32_t type)
            : code(std::move(code)), name(std::move(name)), type(type)
        {
        }
        std::wstring code;
        std::wstring name;
        // enu_dir_type_id of the direction.
        std::int32_t type;
    };

    // A way section (depth 3) or a distance section (depth 4): the way, its range and the validity of the way's
    // distance period, as texts in the user's locale and as the dates the loaders bind.
    class VWaySectionItemData : public wxTreeItemData
    {
    public:
        std::wstring wayCode;
        VWaySection range;
        std::wstring startDate;
        std::wstring endDate;
        std::tm startDay{};
        std::tm endDay{};
    };

    // The road name that means no road limit.
    static const wchar_t* const AllRoads;

    VDirectionTree(wxWindow* parent, wxWindowID id);
    ~VDirectionTree() override;

    // Refills both groups; does nothing on a closed database. progress and *progress may be null.
    void LoadWays(const boost::shared_ptr<VIBDatabase>& database, bool allWays, VProgressInterface** progress,
                  const std::wstring& roadName);

    VNamedItemList& GetSelectedSections() { return selectedSections; }
    std::wstring GetWaySectionsSql() const { return waySectionsSql; }
    std::wstring GetTrailsSql() const { return trailsSql; }
    std::wstring GetDescription() const { return description; }

    // The path holds item texts from the wanted item up to the child of the root, joined by ";".
    void SelectPath(const std::wstring& path);

private:
    void OnItemExpanding(wxTreeEvent& event);
    void OnSelChanged(wxTreeEvent& event);

    void LoadDirections(const wxTreeItemId& group, std::int32_t groupType, bool allWays, VProgressInterface* progress,
                        VIBTransaction& transaction);
    void LoadWaySections(const wxTreeItemId& item);
    void LoadDistantionSections(const wxTreeItemId& item);
    // Way sections under a direction, distance sections under a way section, replacing what is there.
    void ReloadLevelBelow(const wxTreeItemId& item);

    void SelectGroup(const wxTreeItemId& item);
    void SelectDirection(const wxTreeItemId& item);
    void SelectWaySection(const wxTreeItemId& item);
    void SelectDistantionSection(const wxTreeItemId& item);
    void SelectWholeDatabase();

    bool HasRoadLimit() const;

    std::wstring roadName = AllRoads;
    std::wstring waySectionsSql;
    std::wstring trailsSql;
    std::wstring description;
    boost::shared_ptr<VIBDatabase> database;
    VNamedItemList selectedSections;

    wxDECLARE_EVENT_TABLE();
};

// The condition on d.enu_dir_type_id that selects the ways of a direction of the given type.
std::wstring DirectionTypeCondition(std::int32_t type);
