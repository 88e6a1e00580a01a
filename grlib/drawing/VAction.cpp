/*
 * Matches key presses and releases alike with the hot keys; the true answer to other events
 * reaches VDrawing::ProcessEvent as a request to redraw.
 */
#include "grlib/drawing/VAction.h"

bool VAction::ProcessEvent(VEvent& event)
{
    if (!IsEnabled())
        return false;
    if (event.GetKind() == EVENT_KEY_DOWN || event.GetKind() == EVENT_KEY_UP)
    {
        const auto& key = static_cast<const VKeyEvent&>(event);
        if (FindKeyCombination(keys, key.GetCombination()))
        {
            Execute();
            if (!FollowsEveryKeyPress())
                event.SetHandled(true);
        }
    }
    return true;
}
