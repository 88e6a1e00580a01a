#pragma once

// "Точка старта": the operator types the coordinate of a way's user point while building a route. Every valid
// coordinate is written into the shared point as it is typed; "OK" is enabled only while both boxes hold base-10
// integers. "Отмена" puts back the coordinate the point had when the dialog opened.

#include "baselib/types/VWayCoord.h"
#include "kesp/ui/VKespDialog.h"
#include "kesp/ui/VKespStartRideDialog.h"

class VScreenBox;

class VKespUserPointDialog : public VKespDialog
{
public:
    VKespUserPointDialog(wxWindow* parent, const VKespStartRideDialog::TreePointsData& data);

    const VKespStartRideDialog::TreePointsData& GetData() const { return data; }
    VScreenBox* GetCoordBox() const { return coordBox; }
    // Text events of "км" (220) and "м" (221).
    void CheckInput();

    // Ends the dialog; a result other than OK restores the point.
    void EndModal(int result) override;

private:
    VKespStartRideDialog::TreePointsData data;
    VWayCoord original;
    VScreenBox* coordBox = nullptr;
};
