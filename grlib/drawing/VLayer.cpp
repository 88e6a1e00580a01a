/*
 * Hands events to a layer's elements and draws them, both over one list that drawing re-sorts.
 */
#include "grlib/drawing/VLayer.h"

#include <algorithm>

#include "baselib/strlib/VException.h"

bool VLayer::ProcessEvent(VEvent& event)
{
    if (!IsActive())
        return false;
    bool redraw = false;
    // ProcessEvent stands left of the ||, so an earlier true cannot keep later elements from
    // getting the event.
    for (const auto& element : elements)
        redraw = element->ProcessEvent(event) || redraw;
    return redraw;
}

void VLayer::AddElement(std::shared_ptr<VElement> element)
{
    if (!element)
        NULL_POINTER_ERROR;
    elements.push_back(std::move(element));
}

void VLayer::Draw(cairo_t* context)
{
    if (!visible)
        return;
    std::stable_sort(elements.begin(), elements.end(),
                     [](const auto& a, const auto& b) { return a->GetDrawOrder() < b->GetDrawOrder(); });
    // Draw orders 1, 2, 3 are painted 3, 2, 1, leaving the smallest on top.
    for (auto element = elements.rbegin(); element != elements.rend(); ++element)
        (*element)->Render(context);
}
