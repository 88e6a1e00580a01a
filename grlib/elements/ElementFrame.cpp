#include "grlib/elements/ElementFrame.h"

#include "grlib/drawing/VAxes.h"
#include "grlib/providers/VDataProvider.h"

std::optional<VIndexSpan> GetVisibleSpan(const VDataProvider& provider, const VAxes& axes)
{
    if (provider.GetCount() == 0)
        return std::nullopt;
    const auto range = provider.GetVisibleRange(axes.GetMinX(), axes.GetMaxY(), axes.GetMaxX(), axes.GetMinY());
    if (range.empty())
        return std::nullopt;
    return VIndexSpan{range.front(), range.back()};
}
