/*
 * Feeds hand-written points to the drawing code through the ordered provider interface, so a test
 * knows exactly what data lies behind the pixels it reads back. The provider keeps its own list
 * and caches nothing: each getter reads the list again, so a change to the public vector shows at
 * the next call. The axes helper sets both scales first and then both origins on new axes over the
 * caller's area and device.
 */
#pragma once

// A point list that the element and graph tests fill by hand, and axes over an area for them.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "grlib/drawing/VAxes.h"
#include "grlib/providers/VXOrderedDataProvider.h"

struct VTestPoint
{
    // Every argument has a default, so {0, 1} is a point at x = 0, y = 1 with zero flags and sizes
    // and empty labels.
    VTestPoint(double x = 0, double y = 0, std::uint64_t flags = 0, std::wstring label = {}, double sizeX = 0,
               double sizeY = 0, std::wstring shortLabel = {})
        : x(x), y(y), flags(flags), label(std::move(label)), sizeX(sizeX), sizeY(sizeY),
          shortLabel(std::move(shortLabel))
    {
    }

    double x = 0;
    double y = 0;
    std::uint64_t flags = 0;
    std::wstring label;
    double sizeX = 0;
    double sizeY = 0;
    std::wstring shortLabel;
};

// Points in the order given: ascending x for the ordered search.
class VTestPoints : public VXOrderedDataProvider
{
public:
    explicit VTestPoints(std::vector<VTestPoint> points = {}) : points(std::move(points)) {}
    VTestPoints(std::wstring name, std::vector<VTestPoint> points) : points(std::move(points)) { SetName(name); }

    std::uint64_t GetCount() const override { return points.size(); }
    // at() throws std::out_of_range once i reaches GetCount(), and the getters below do the same.
    double GetX(std::uint64_t i) const override { return points.at(i).x; }
    double GetY(std::uint64_t i) const override { return points.at(i).y; }
    double GetSizeX(std::uint64_t i) const override { return points.at(i).sizeX; }
    double GetSizeY(std::uint64_t i) const override { return points.at(i).sizeY; }
    std::uint64_t GetFlags(std::uint64_t i) const override { return points.at(i).flags; }
    std::wstring GetLabel(std::uint64_t i) const override { return points.at(i).label; }
    std::wstring GetShortLabel(std::uint64_t i) const override { return points.at(i).shortLabel; }
    double GetMinY() const override
    {
        // Starting from the first y and not from 0 keeps all-positive lists right: 3 and 5 give 3.
        // An empty list gives 0.
        double value = points.empty() ? 0 : points.front().y;
        for (const auto& p : points)
            value = std::min(value, p.y);
        return value;
    }
    double GetMaxY() const override
    {
        // The same start keeps all-negative lists right: -5 and -3 give -3, not 0.
        double value = points.empty() ? 0 : points.front().y;
        for (const auto& p : points)
            value = std::max(value, p.y);
        return value;
    }

    std::vector<VTestPoint> points;
};

// Axes whose x origin lies at the area's left edge and y origin in the middle of its height.
inline std::shared_ptr<VAxes> MakeTestAxes(const std::shared_ptr<VArea>& area,
                                           const std::shared_ptr<VDrawingDevice>& device, double scaleX, double scaleY,
                                           double originX = 0, double originY = 0)
{
    auto axes = std::make_shared<VAxes>(area, device);
    axes->SelectScaleX(scaleX);
    axes->SelectScaleY(scaleY);
    axes->SetOriginX(originX);
    axes->SetOriginY(originY);
    return axes;
}
