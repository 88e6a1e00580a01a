#pragma once

// The three aggregators of a ride's chain with the detectors of the ride's situation, driven as the chain owner
// drives them: every frame into each, what each releases taken after every frame, and at the end of data their
// Clear, Flush and all they still hold.

#include <array>
#include <functional>

#include "calclib/detectors/VChainDetectorFactory.h"
#include "calclib/detectors/VGeometryOverstepDetector.h"
#include "calclib/situation/VSituation.h"

class VAggregatorRun
{
public:
    using VSink = std::function<void(const VBasicOverstepPtr&)>;

    // On the process-wide situation; the options are read now.
    explicit VAggregatorRun(VSink sink)
        : lookups(VSituation::Instance()), factory(lookups), geometry(factory), extra(factory), service(factory),
          sink(std::move(sink))
    {
    }

    void Put(const VKespParameterPtr& frame)
    {
        for (auto* aggregator : Aggregators())
        {
            aggregator->Put(frame);
            Take(*aggregator, false);
        }
    }

    void Finish()
    {
        for (auto* aggregator : Aggregators())
        {
            aggregator->Clear();
            aggregator->Flush();
            Take(*aggregator, true);
        }
    }

private:
    std::array<VDataProcessor<VKespParameterPtr, VBasicOverstepPtr>*, 3> Aggregators()
    {
        return {&geometry, &extra, &service};
    }

    void Take(VDataOut<VBasicOverstepPtr>& node, bool all)
    {
        while (all ? !node.IsEmpty() : node.HasData())
        {
            sink(node.Front());
            node.Pop();
        }
    }

    VRideDetectorSituation lookups;
    VChainDetectorFactory factory;
    VGeometryOverstepDetector geometry;
    VExtraOverstepDetector extra;
    VServiceOverstepDetector service;
    VSink sink;
};
