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
    // The area of the row; null for a separator or a row beyond the list.
    VBasicOverstepPtr GetArea(long row) const;
    // Every row and every area, so that a new ride starts with an empty list.
    void Clear();

private:
    VRowStore<VBasicOverstepPtr> store;
};
