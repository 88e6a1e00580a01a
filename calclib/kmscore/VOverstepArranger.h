#pragma once

// Holds the oversteps of an aggregator and releases them in the order of travel once the ride has moved 150 m past
// them. VOverstepArrangerImpl<std::greater<>> serves a ride of rising coordinates (the smallest coordinate leaves
// first), VOverstepArrangerImpl<std::less<>> one of falling coordinates.

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "baselib/dataflow/VDataProcessor.h"
#include "calclib/detectors/VHeldOversteps.h"
#include "calclib/overstep/VBasicOverstep.h"
#include "calclib/overstep/VOverstepGroupDetector.h"

// The two sides of an arranger: oversteps in and out, and the coordinate the ride has reached; its held span is
// that of the coordinates of the oversteps it holds.
class VOverstepArranger : public VDataProcessor<VBasicOverstepPtr, VBasicOverstepPtr>,
                          public VDataIn<double>,
                          public VHeldOversteps
{
public:
    using VDataIn<VBasicOverstepPtr>::Put;
    using VDataIn<double>::Put;
};

template <typename Order> class VOverstepArrangerImpl : public VOverstepArranger
{
public:
    // An overstep leaves once the current coordinate lies farther than this from it, m.
    static constexpr double RELEASE_DISTANCE = 150;

    VOverstepArrangerImpl() = default;
    VOverstepArrangerImpl(const VOverstepArrangerImpl&) = delete;
    VOverstepArrangerImpl& operator=(const VOverstepArrangerImpl&) = delete;
    ~VOverstepArrangerImpl() override
    {
        if (!heap.empty())
            LogUnprocessedOversteps(L"VOverstepArrangerImpl");
    }

    void Put(const VBasicOverstepPtr& overstep) override
    {
        if (!overstep)
            NULL_POINTER_ERROR;
        heap.push_back(Entry{overstep, arrivals++});
        std::push_heap(heap.begin(), heap.end(), Later);
    }
    // The coordinate the ride has reached, m.
    void Put(const double& coordinate) override { current = coordinate; }

    bool HasData() override
    {
        return !heap.empty() && std::fabs(heap.front().overstep->GetCoord() - current) > RELEASE_DISTANCE;
    }
    bool IsEmpty() override { return heap.empty(); }
    VBasicOverstepPtr& Front() override
    {
        if (heap.empty())
            OUT_OF_BOUNDS_ERROR;
        return heap.front().overstep;
    }
    void Pop() override
    {
        if (heap.empty())
            OUT_OF_BOUNDS_ERROR;
        std::pop_heap(heap.begin(), heap.end(), Later);
        heap.pop_back();
    }
    zel::interval<double> HeldSpan() const override
    {
        zel::interval<double> span(1, 0);
        for (const Entry& entry : heap)
            span.Extend(entry.overstep->GetCoord());
        return span;
    }
    // At the end of data the owner drains until IsEmpty.
    void Flush() override {}
    void Clear() override {}

private:
    struct Entry
    {
        VBasicOverstepPtr overstep;
        // Oversteps of one coordinate leave in arrival order.
        unsigned long long arrival = 0;
    };

    // The heap's top is the entry no other one comes before.
    static bool Later(const Entry& a, const Entry& b)
    {
        const double x = a.overstep->GetCoord();
        const double y = b.overstep->GetCoord();
        if (x != y)
            return Order()(x, y);
        return a.arrival > b.arrival;
    }

    std::vector<Entry> heap;
    double current = 0;
    unsigned long long arrivals = 0;
};

using VOverstepArrangerRising = VOverstepArrangerImpl<std::greater<>>;
using VOverstepArrangerFalling = VOverstepArrangerImpl<std::less<>>;
