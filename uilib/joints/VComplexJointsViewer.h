#pragma once

// The list of the joints of a ride in the complex joint evaluation dialog: one row per joint, the left and the right
// thread side by side (gap, the speed restriction the gap imposes, camera picture, insulated, excluded), coloured by
// which gaps carry an overstep, restrict speed or were excluded. The list is virtual: every cell is read from the
// ride's joint list when it is drawn, so a change to a joint shows when its row is redrawn.

#include <memory>

#include <wx/imaglist.h>
#include <wx/listctrl.h>

class VComplexJoint;
class VDataSet;

class VComplexJointsViewer : public wxListCtrl
{
public:
    VComplexJointsViewer(wxWindow* parent, wxWindowID id, std::shared_ptr<VDataSet> ride);

    wxString OnGetItemText(long item, long column) const override;
    wxItemAttr* OnGetItemColumnAttr(long item, long column) const override;
    int OnGetItemColumnImage(long item, long column) const override;

private:
    const VComplexJoint& Joint(long item) const;
    wxString SideText(const VComplexJoint& joint, std::int32_t side, long column) const;
    wxItemAttr* SideAttr(const VComplexJoint& joint, std::int32_t side) const;

    std::shared_ptr<VDataSet> ride;
    mutable wxItemAttr plain;
    mutable wxItemAttr excluded;
    mutable wxItemAttr restricting;
    mutable wxItemAttr overstep;
    mutable wxItemAttr excludedOverstep;
    mutable wxItemAttr insulated;
    wxImageList images;
};
