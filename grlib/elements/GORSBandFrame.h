#pragma once

// The frame of the bands of the printed ride graph sheets: clipped to the chosen sides of the axes' area, the
// state set once, the visible points visited in order, one restore at the end whether or not any point was visible.
// Internal to the bands.

#include <cairo.h>
#include <cstdint>
#include <functional>

class VAxes;
class VDataProvider;

void DrawVisiblePoints(cairo_t* context, const VDataProvider& provider, const VAxes& axes, int clipSides,
                       const std::function<void(std::uint64_t index)>& visit, const std::function<void()>& setUp);
