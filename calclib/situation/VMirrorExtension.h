#pragma once

// Mirror extension of the frame records of a curve cut off by the start or the end of a ride: the records are
// reflected about the first (or the last) one, so that the zero lines of the curve can be fitted as if the
// curve were whole. A record type R is copyable and has a double member absCoord (m along the ride).

#include <cstddef>
#include <deque>
#include <memory>

// A new record, a copy of the record reflected about the pivot's coordinate.
template <class R> std::shared_ptr<R> MirrorFrameRecord(const R& record, const R& pivot)
{
    auto mirrored = std::make_shared<R>(record);
    mirrored->absCoord = 2 * pivot.absCoord - record.absCoord;
    return mirrored;
}

// Appends the reflections of r(n-1), r(n-2), ..., r1 about r(n-1); r0 is not reflected.
template <class R> void MirrorExtendBack(std::deque<std::shared_ptr<R>>& records)
{
    if (records.empty())
        return;
    const std::size_t count = records.size();
    const std::shared_ptr<R> pivot = records.back();
    for (std::size_t i = count - 1; i >= 1; --i)
        records.push_back(MirrorFrameRecord(*records[i], *pivot));
}

// Puts the reflections of r0, r1, ..., r(n-1) about r0 in front: the deque then starts with the reflection of
// r(n-1), and the reflection of r0 lies just before r0.
template <class R> void MirrorExtendFront(std::deque<std::shared_ptr<R>>& records)
{
    if (records.empty())
        return;
    const std::size_t count = records.size();
    const std::shared_ptr<R> pivot = records.front();
    // Each push goes before the reflections already made, so the reflection of r(i) lands at the front while the
    // originals shift back by one; r(i) is then found at index 2i.
    for (std::size_t i = 0; i < count; ++i)
        records.push_front(MirrorFrameRecord(*records[2 * i], *pivot));
}
