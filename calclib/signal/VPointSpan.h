#pragma once

// A read-only stretch of points that shares the storage it was taken from instead of copying it: the
// extremum finder hands each extremum its input buffer this way, and a wave keeps the stretch of that buffer
// around its ends. The points of a span never change; the storage lives as long as any span of it.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "calclib/signal/VPoint.h"

class VPointSpan
{
public:
    using const_iterator = const VPoint*;

    VPointSpan() = default;
    // A span of its own copy of the points.
    VPointSpan(const VPointSequence& points);
    explicit VPointSpan(std::vector<VPoint> points);
    // count points from data, kept alive by the owner.
    VPointSpan(std::shared_ptr<const void> owner, const VPoint* data, std::size_t count)
        : owner(std::move(owner)), data(data), count(count)
    {
    }

    const_iterator begin() const { return data; }
    const_iterator end() const { return data + count; }
    std::size_t size() const { return count; }
    bool empty() const { return count == 0; }
    // Need a non-empty span.
    const VPoint& front() const { return data[0]; }
    const VPoint& back() const { return data[count - 1]; }
    const VPoint& operator[](std::size_t i) const { return data[i]; }

    // The points from first to last (excluded) of this span, sharing its storage and the order of its
    // coordinates when that is known.
    VPointSpan Sub(const_iterator first, const_iterator last) const
    {
        VPointSpan sub(owner, first, static_cast<std::size_t>(last - first));
        sub.growable = growable;
        sub.order = order;
        return sub;
    }
    // The same when the caller knows the PointDequeCoordOrder of the points (1, -1 or 0).
    VPointSpan Sub(const_iterator first, const_iterator last, std::int32_t coordOrder) const
    {
        VPointSpan sub = Sub(first, last);
        sub.order = static_cast<std::int8_t>(coordOrder);
        return sub;
    }
    // The PointDequeCoordOrder of the points when the span's maker knew it.
    std::optional<std::int32_t> KnownOrder() const
    {
        return order == UNKNOWN_ORDER ? std::nullopt : std::optional<std::int32_t>(order);
    }

    // Building a span point by point: in place while the span alone holds storage of its own that it reaches
    // the end of, otherwise on a copy. The shared spans of others never change.
    void push_back(const VPoint& point);
    void clear() { *this = VPointSpan(); }

private:
    static constexpr std::int8_t UNKNOWN_ORDER = 2;

    std::shared_ptr<const void> owner;
    const VPoint* data = nullptr;
    std::size_t count = 0;
    // The storage when it is a vector of the span's own making.
    std::vector<VPoint>* growable = nullptr;
    std::int8_t order = UNKNOWN_ORDER;
};

// The operations of the same names over a point sequence.
const VPoint& PointDequeNearestPoint(const VPointSpan& points, double coordinate);
zel::interval<double> PointDequeRange(const VPointSpan& points);
bool PointDequeAllValid(const VPointSpan& points);

// Appends points to a span's storage; a span taken of the appended points stays valid while more are appended
// and after points are dropped from the front. Points are written once and never changed.
class VPointStore
{
public:
    std::size_t size() const { return store ? store->size - first : 0; }
    bool empty() const { return size() == 0; }
    const VPoint& operator[](std::size_t i) const { return store->points[first + i]; }
    const VPoint& front() const { return (*this)[0]; }
    const VPoint& back() const { return (*this)[size() - 1]; }

    void push_back(const VPoint& point);
    void pop_front() { ++first; }
    // The points held now.
    VPointSpan Span() const;

private:
    struct VBlock
    {
        std::unique_ptr<VPoint[]> points;
        std::size_t capacity = 0;
        std::size_t size = 0;
    };
    std::shared_ptr<VBlock> store;
    std::size_t first = 0;
};
