/*
 * Manages one VThumbnailElement for each point of the provider and draws those in view. Draw
 * creates the elements, so before it there is nothing to hit or to receive events. Events go to
 * all thumbnails, and the hovered state they keep decides the order of the next drawing.
 */
#include "grlib/elements/VThumbnailGraph.h"

#include <algorithm>

#include "baselib/strlib/VException.h"
#include "grlib/drawing/VAxes.h"
#include "grlib/elements/SeriesGraphFrame.h"
#include "grlib/elements/VThumbnailElement.h"
#include "grlib/providers/VDataProvider.h"

VThumbnailGraph::VThumbnailGraph(std::shared_ptr<VDataProvider> provider, std::shared_ptr<VAxes> axes,
                                 VColour lineColour, std::int32_t clipSides)
    : provider(std::move(provider)), axes(std::move(axes)), lineColour(lineColour), clipSides(clipSides)
{
    if (!this->provider || !this->axes)
        NULL_POINTER_ERROR;
}

VThumbnailGraph::~VThumbnailGraph() = default;

void VThumbnailGraph::Draw(cairo_t* context)
{
    const auto span = GetVisibleSpan(*provider, *axes);
    if (!span)
        return;
    const std::uint64_t count = provider->GetCount();
    // The elements are kept between drawings because they hold the decoded pictures and the mouse
    // state, which a rebuild discards. Creating them for points out of view is cheap, as each
    // decodes at its own first drawing.
    if (thumbnails.size() != count)
    {
        thumbnails.clear();
        for (std::uint64_t i = 0; i < count; ++i)
            thumbnails.push_back(std::make_shared<VThumbnailElement>(provider, axes, i, lineColour, clipSides));
    }
    std::vector<VThumbnailElement*> visible;
    for (std::uint64_t i = span->first; i <= span->last && i < thumbnails.size(); ++i)
        visible.push_back(thumbnails[i].get());
    // Higher orders are painted first, so the hovered thumbnail at -1 comes last and lies on top:
    // orders 0, -1, 0 are drawn as points 0, 2, 1. The stable sort keeps equal ones in point
    // order.
    std::stable_sort(visible.begin(), visible.end(),
                     [](const VThumbnailElement* a, const VThumbnailElement* b)
                     { return a->GetDrawOrder() > b->GetDrawOrder(); });
    for (VThumbnailElement* thumbnail : visible)
        thumbnail->Render(context);
}

bool VThumbnailGraph::HitTest(double x, double y) const
{
    return std::any_of(thumbnails.begin(), thumbnails.end(),
                       [x, y](const auto& thumbnail) { return thumbnail->HitTest(x, y); });
}

bool VThumbnailGraph::ProcessEvent(VEvent& event)
{
    if (!IsActive())
        return false;
    bool changed = false;
    for (const auto& thumbnail : thumbnails)
        changed = thumbnail->ProcessEvent(event) || changed;
    return changed;
}

std::int32_t VThumbnailGraph::GetDrawOrder() const
{
    std::int32_t least = 0;
    // One hovered thumbnail gives the whole graph -1; with none, or with no thumbnails, it stays
    // 0.
    for (const auto& thumbnail : thumbnails)
        least = std::min(least, thumbnail->GetDrawOrder());
    return least;
}
