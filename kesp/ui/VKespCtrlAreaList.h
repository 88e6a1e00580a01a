#pragma once

// The control areas of a ride (oversteps of the control group): every one is listed, with its value, norm and their
// difference. The list lasts as long as the main window.

#include "calclib/overstep/VBasicOverstep.h"
#include "kesp/ui/VKespListCtrl.h"

class VKespCtrlAreaList : public VKespListCtrl
{
public:
    VKespCtrlAreaList(wxWindow* parent, wxWindowID id);

    void AddControlArea(const VBasicOverstepPtr& area);
    // The row of the area shown shows the other in its place, or goes when there is none; false when no row shows
    // the area shown.
    bool ReplaceControlArea(const VBasicOverstepPtr& shown, const VBasicOverstepPtr& area);
    // The area of the row; null for a separator or a row beyond the list.
    VBasicOverstepPtr GetArea(long row) const;
    // Every row and every area, so that a new ride starts with an empty list.
    void Clear();

private:
    // The cells and the colour of the row from the area.
    void ShowArea(long row, const VBasicOverstep& area);

    VRowStore<VBasicOverstepPtr> store;
};
