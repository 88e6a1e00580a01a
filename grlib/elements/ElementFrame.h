#pragma once

// What the elements share around their drawing: the visible index span of a provider. Internal to the elements.

#include <cstdint>
#include <optional>

class VAxes;
class VDataProvider;

// Inclusive first..last of the points that the provider finds in the axes' window.
struct VIndexSpan
{
    std::uint64_t first = 0;
    std::uint64_t last = 0;
};

// Empty when the provider answers no visible points.
std::optional<VIndexSpan> GetVisibleSpan(const VDataProvider& provider, const VAxes& axes);
