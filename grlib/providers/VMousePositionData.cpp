/*
 * Keeps the position of the latest mouse-motion event as a single point.
 */
#include "grlib/providers/VMousePositionData.h"

#include "grlib/drawing/VEvent.h"

bool VMousePositionData::ProcessEvent(VEvent& event)
{
    if (event.GetKind() != EVENT_MOUSE_MOTION)
        return false;
    // An event of another class leaves the stored point unchanged, whatever its kind says.
    const auto* motion = dynamic_cast<const VMouseEvent*>(&event);
    if (!motion)
        return false;
    x = motion->GetX();
    y = motion->GetY();
    return true;
}
