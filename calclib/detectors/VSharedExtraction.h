#pragma once

// One extraction of a frame's point for the nodes of an aggregator that take the same point. An aggregator hands
// each frame to its nodes one after another and none of them changes it: the first node that asks extracts the
// point, the others take that point. The point is extracted anew once every node that holds a handle has taken
// it, or when a node that has taken it asks again, or for another frame, so that a frame put again is read as it
// is then. A frame is its record, known by the record's owner and not by its address alone: a record made where
// a gone one lay is another frame even for a node that never took the gone one's point (nodes of one factory fed
// by two callers). A record whose values are changed and put again to some nodes only is beyond it: an
// aggregator puts each frame to all its nodes. The handles of one extraction are used from one thread.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>

#include "calclib/params/VKespParameter.h"

template <typename Extract> class VSharedExtraction
{
    struct VState;

public:
    using Point = std::remove_cvref_t<std::invoke_result_t<const Extract&, const VKespParameter&>>;

    // What a factory keeps to hand out the handles of one extraction; it is no handle itself.
    class VSource
    {
    public:
        explicit VSource(Extract extract) : state(std::make_shared<VState>(std::move(extract))) {}
        VSharedExtraction Handle() const { return VSharedExtraction(state); }

    private:
        std::shared_ptr<VState> state;
    };

    VSharedExtraction(const VSharedExtraction& other) : VSharedExtraction(other.state) {}
    VSharedExtraction(VSharedExtraction&& other) noexcept : state(std::move(other.state)), round(other.round) {}
    VSharedExtraction& operator=(const VSharedExtraction&) = delete;
    VSharedExtraction& operator=(VSharedExtraction&&) = delete;
    ~VSharedExtraction()
    {
        if (state)
            --state->users;
    }

    const Point& operator()(const VKespParameterPtr& frame) const
    {
        VState& s = *state;
        if (!s.Holds(frame) || round == s.round || s.taken >= s.users)
        {
            s.frame.reset();
            s.address = nullptr;
            s.point = s.extract(*frame);
            s.frame = frame;
            s.address = frame.get();
            ++s.round;
            s.taken = 0;
        }
        round = s.round;
        ++s.taken;
        return s.point;
    }

private:
    struct VState
    {
        explicit VState(Extract extract) : extract(std::move(extract)) {}

        // Whether the frame is the one whose point is kept: the same address and the same owner. The owner is
        // kept alive by the weak reference, so no record made later has it.
        bool Holds(const VKespParameterPtr& other) const
        {
            return address == other.get() && !frame.owner_before(other) && !other.owner_before(frame);
        }

        Extract extract;
        // The frame whose point is kept; none before the first and after an extraction that threw.
        std::weak_ptr<const VKespParameter> frame;
        const VKespParameter* address = nullptr;
        // The extractions made so far, and the handles alive and those that have taken the kept point.
        std::uint64_t round = 0;
        std::size_t users = 0;
        std::size_t taken = 0;
        Point point{};
    };

    explicit VSharedExtraction(std::shared_ptr<VState> state) : state(std::move(state)) { ++this->state->users; }

    std::shared_ptr<VState> state;
    // The extraction whose point this handle took last; 0 before the first.
    mutable std::uint64_t round = 0;
};
