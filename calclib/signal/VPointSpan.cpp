/*
 * Keeps points in contiguous shared blocks so that spans can be handed out without copying. A span
 * appends in place only while nobody else shares its vector, and otherwise moves to a copy of its
 * own. The store appends into blocks of fixed capacity, so pointers held by earlier spans stay
 * good.
 */
#include "calclib/signal/VPointSpan.h"

#include <algorithm>
#include <vector>

namespace
{
// The least size of a new block of the store, in points.
constexpr std::size_t MIN_BLOCK = 1024;
} // namespace

VPointSpan::VPointSpan(const VPointSequence& points) : VPointSpan(std::vector<VPoint>(points.begin(), points.end())) {}

VPointSpan::VPointSpan(std::vector<VPoint> points)
{
    if (points.empty())
        return;
    auto own = std::make_shared<std::vector<VPoint>>(std::move(points));
    // The raw pointers are taken before own is moved from, which leaves it null.
    data = own->data();
    count = own->size();
    growable = own.get();
    owner = std::move(own);
}

void VPointSpan::push_back(const VPoint& point)
{
    order = UNKNOWN_ORDER;
    if (growable != nullptr && owner.use_count() == 1 && data + count == growable->data() + growable->size())
    {
        const std::size_t offset = static_cast<std::size_t>(data - growable->data());
        growable->push_back(point);
        // Growth may have moved the vector's buffer, so data is rebuilt from the offset.
        data = growable->data() + offset;
        ++count;
        return;
    }
    std::vector<VPoint> copy(begin(), end());
    copy.push_back(point);
    *this = VPointSpan(std::move(copy));
}

void VPointStore::push_back(const VPoint& point)
{
    if (!store || store->size == store->capacity)
    {
        // A new block with room for four times the points held: the spans of the old one keep it alive.
        const std::size_t held = size();
        auto block = std::make_shared<VBlock>();
        // Holding 1000 points gives room for 4000, so 3000 more appends pass before the next copy.
        block->capacity = std::max(MIN_BLOCK, 4 * held);
        block->points = std::make_unique<VPoint[]>(block->capacity);
        for (std::size_t i = 0; i < held; ++i)
            block->points[i] = (*this)[i];
        block->size = held;
        store = std::move(block);
        first = 0;
    }
    // Writes past the end of every span already handed out, so their contents do not change.
    store->points[store->size++] = point;
}

VPointSpan VPointStore::Span() const
{
    if (empty())
        return VPointSpan();
    return VPointSpan(store, store->points.get() + first, size());
}
