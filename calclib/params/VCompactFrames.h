#pragma once

// A run of consecutive frame records kept in a fraction of their size: the oldest whole, every later one as the
// values that changed from the record before it. Consecutive records of a ride differ in a few dozen channels and
// counters, the other slots (unfitted channels, codes, norms) stay as they were, so a record kept costs what changed
// in it. Every record comes back bit for bit as it was given, in the order given.

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "calclib/params/VKespParameter.h"

class VCompactFrames
{
public:
    // Appends a copy of the record, as it is now; one that cannot be allocated is not kept, and what was kept stays.
    void PushBack(const VKespParameter& frame);
    // Forgets the oldest record; nothing when empty.
    void PopFront();
    void Clear();

    bool Empty() const { return count == 0; }
    std::size_t Size() const { return count; }
    // The oldest and the newest record; only when not empty.
    const VKespParameter& Front() const { return oldest; }
    const VKespParameter& Back() const { return newest; }
    // Gives each record from the oldest to the newest; the record given is valid only during the call.
    void ForEach(const std::function<void(const VKespParameter&)>& visit) const;

private:
    // What a record changed of the one before it: how many words of its plain values changed, each kept in order as
    // its number in the record and its bits, and whether its members that hold pointers or nodes differ from those
    // before, kept in order as they are.
    struct VChange
    {
        std::uint16_t words = 0;
        bool markers = false;
        bool places = false;
    };
    using VMarkers = std::map<std::int32_t, std::int32_t>;
    using VPlaces = std::array<std::shared_ptr<const std::wstring>, 3>;

    // Keeps the change from the record to the next one, which the record becomes; on a failure to allocate, neither
    // the record nor the changes kept change.
    void Follow(VKespParameter& record, const VKespParameter& next);
    // Queues the plain words that differ between the two records, counted in the change.
    void QueueChangedWords(const VKespParameter& record, const VKespParameter& next, VChange& change);
    // Applies the change that the iterators' values begin with to the frame and moves them past it.
    template <class Numbers, class Bits, class Markers, class Places>
    static void Apply(const VChange& change, Numbers& number, Bits& value, Markers& marker, Places& place,
                      VKespParameter& frame);

    VKespParameter oldest;
    VKespParameter newest;
    // The change of each record after the oldest from the one before it, whose values lie, in their order, in the
    // queues below: all records' values together, read from the front in one pass as the records are dropped.
    std::deque<VChange> changes;
    std::deque<std::uint16_t> numbers;
    std::deque<std::uint64_t> bits;
    std::deque<VMarkers> markers;
    std::deque<VPlaces> places;
    std::size_t count = 0;
};
