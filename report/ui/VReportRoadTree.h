#pragma once

// The page "Дороги и дистанции" of the report program: the roads of the database under the root "Все дороги".
// A road's distances and a distance's way sections are loaded when the item is first expanded, and a change of
// selection sets the way-sections SQL, the rides SQL, the description and the selected sections (VRoadTree).

#include "uilib/trees/VRoadTree.h"

#include <boost/shared_ptr.hpp>

#include <string>

class VIBDatabase;
class VProgressInterface;

class VReportRoadTree : public VRoadTree
{
public:
    VReportRoadTree(wxWindow* parent, wxWindowID id);

    // Replaces all roads by those of the database and keeps the database for the deeper levels; an empty pointer
    // changes nothing. A failed query is shown in an error box and leaves the roads read before it. progress may
    // be null.
    void LoadRoads(const boost::shared_ptr<VIBDatabase>& database, VProgressInterface* progress);

    // The code of the selected road; empty unless the selected item is a road.
    std::wstring GetSelectedRoadCode() const;
};
