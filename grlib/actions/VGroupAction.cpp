#include "grlib/actions/VGroupAction.h"

#include <algorithm>

#include "baselib/strlib/VException.h"

void VGroupAction::Add(std::shared_ptr<VAction> action)
{
    if (!action)
        NULL_POINTER_ERROR;
    actions.push_back(std::move(action));
}

bool VGroupAction::IsEnabled() const
{
    return std::ranges::all_of(actions, [](const auto& action) { return action->IsEnabled(); });
}

void VGroupAction::Execute()
{
    // An earlier member may disable a later one, so each is asked at its own turn.
    for (const auto& action : actions)
        if (action->IsEnabled())
            action->Execute();
}
