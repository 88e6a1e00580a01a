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
#include <string>
#include <vector>

#include "calclib/params/VKespParameter.h"

class VCompactFrames
{
public:
    // Appends a copy of the record, as it is now.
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
    // What a record changed of the one before it: its members that hold pointers or nodes as they are, and the
    // words of its plain values that changed, each as its number in the record and its bytes.
    struct VChange
    {
        std::map<std::int32_t, std::int32_t> wayMarkers;
        std::array<std::shared_ptr<const std::wstring>, 3> placeTexts;
        std::vector<std::byte> values;
    };

    static VChange Difference(const VKespParameter& before, const VKespParameter& after);
    static void Apply(const VChange& change, VKespParameter& frame);

    VKespParameter oldest;
    VKespParameter newest;
    // The change of each record after the oldest from the one before it.
    std::deque<VChange> changes;
    std::size_t count = 0;
};
