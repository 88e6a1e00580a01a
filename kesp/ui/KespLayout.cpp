/*
 * Chooses the layout and the warning in two separate steps from the same two width limits, which
 * must therefore be changed together with the figures in the texts.
 */
#include "kesp/ui/KespLayout.h"

namespace
{
constexpr int CompactBelowWidth = 1280;
constexpr int ExtendedFromWidth = 1920;
} // namespace

VKespLayoutChoice ChooseKespLayout(bool compactMode, bool expandedMode, int displayWidth)
{
    VKespLayoutChoice choice{VKespLayout::Standard, {}};
    if (!compactMode && displayWidth < CompactBelowWidth)
        choice.warning = L"Ширина экрана менее 1280 точек. Принудительно включено компактное отображение.";
    else if (expandedMode && displayWidth < ExtendedFromWidth)
        choice.warning = L"Ширина экрана менее 1920 точек. Расширенное отображение заменено стандартным.";

    // Without either setting, 1279 gives compact and 1280 standard; with expandedMode, 1919 gives
    // standard and 1920 extended.
    if (compactMode || displayWidth < CompactBelowWidth)
        choice.layout = VKespLayout::Compact;
    else if (expandedMode && displayWidth >= ExtendedFromWidth)
        choice.layout = VKespLayout::Extended;
    return choice;
}
