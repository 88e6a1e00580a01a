/*
 * Keeps one element per section of the provider and passes drawing and events on to them. Draw
 * creates the elements, so events that come before the first drawing reach none. The current
 * section is held by the provider alone: ProcessEvent clears it and the elements set it again if a
 * border is hit.
 */
#include "grlib/elements/VActiveWaySectionGraph.h"

#include "baselib/strlib/VException.h"
#include "grlib/drawing/VAxes.h"
#include "grlib/drawing/VEvent.h"
#include "grlib/elements/SeriesGraphFrame.h"
#include "grlib/elements/VActiveWaySectionElement.h"
#include "grlib/providers/VDataProvider.h"

VActiveWaySectionGraph::VActiveWaySectionGraph(std::shared_ptr<VDataProvider> provider, std::shared_ptr<VAxes> axes,
                                               VColour lineColour, VColour fillColour, double width)
    : provider(std::move(provider)), axes(std::move(axes)), lineColour(lineColour), fillColour(fillColour), width(width)
{
    if (!this->provider || !this->axes)
        NULL_POINTER_ERROR;
}

VActiveWaySectionGraph::~VActiveWaySectionGraph() = default;

void VActiveWaySectionGraph::Draw(cairo_t* context)
{
    const std::uint64_t count = provider->GetCount();
    // The old elements stay in place here, but their HitTest rejects an index that is not below
    // the count.
    if (count == 0)
        return;
    if (sections.size() != count)
    {
        sections.clear();
        for (std::uint64_t i = 0; i < count; ++i)
            sections.push_back(
                std::make_shared<VActiveWaySectionElement>(provider, axes, i, lineColour, fillColour, width));
    }
    const auto span = GetVisibleSpan(*provider, *axes);
    if (!span)
        return;
    // Both ends of the span are included; the second condition keeps a span that reaches past the
    // elements from indexing beyond them.
    for (std::uint64_t i = span->first; i <= span->last && i < sections.size(); ++i)
        sections[i]->Render(context);
}

bool VActiveWaySectionGraph::ProcessEvent(VEvent& event)
{
    if (!IsActive())
        return false;
    // This must come before the loop, or it would wipe out the section just picked.
    if (event.GetKind() == EVENT_MOUSE_MOTION)
        provider->ClearCurrent();
    bool changed = false;
    // The call stands left of || so that a true result does not cut off the later sections. Where
    // two sections share a border both are hit, and the later index stays current.
    for (const auto& section : sections)
        changed = section->ProcessEvent(event) || changed;
    return changed;
}
