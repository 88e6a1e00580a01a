#pragma once

// Level weights: how far the cross level at a frame belongs to a detected curve of a side (-1 or +1), from 1
// inside such a curve falling towards 0 the less of the frame's neighbourhood (50 m each way) lies in it. The
// zero-line creator and the graph sheets scale the level by them. The weight of side -1 is written to the
// record's levelWeightLeft, of side +1 to levelWeightRight, of any other side to levelWeight.
//
// VLevelWeightCalculator weights one side, VLevelWeightCalculatorPair runs one of them for each side side by side;
// VLevelWeightCalculatorExperiment weights both by the share of curve frames of the side in the neighbourhood times
// LEVEL_WEIGHT_SCALE; VLevelWeightCalculatorExperiment2 weights both by the distance, in frames, to the nearest
// curve frames of the side behind and ahead.

#include <cstdint>
#include <deque>

#include "baselib/dataflow/VDataProcessor.h"
#include "calclib/params/VKespParameter.h"

// The record's weight of the side.
float& LevelWeight(VKespParameter& record, std::int32_t side);
// Twice LEVEL_WEIGHT_BASE, the base limited to 1 to 1000 m.
double LevelWeightWindow();

// A record goes on as soon as it is weighted, once the ride is 50 m past it; of the weighted records the stage
// keeps only the curve marks of the 50 m behind the record it weights next.
class VLevelWeightCalculator : public VQueuedDataProcessor<VKespParameterPtr, VKespParameterPtr>
{
public:
    explicit VLevelWeightCalculator(std::int32_t side);

    void Put(const VKespParameterPtr& record) override;
    void Flush() override;

private:
    struct VBehind
    {
        double coord;
        bool inCurve; // the record lies in a curve of the side
    };

    // Weights the oldest unweighted record and sends it on; its mark joins those behind.
    void WeightNext();
    // Forgets the marks more than 50 m behind the coordinate.
    void ForgetBehind(double centre);
    void PopBehind();

    std::int32_t side;
    double window;
    // The records not weighted yet, oldest first.
    std::deque<VKespParameterPtr> pending;
    // The marks of the weighted records still within the neighbourhood, oldest first.
    std::deque<VBehind> behind;
    // How many of the pending records and of the marks behind lie in a curve of the side.
    std::size_t pendingInCurve = 0;
    std::size_t behindInCurve = 0;
};

// The weights of side -1 and of side +1, each by its own VLevelWeightCalculator. Both get every record as it comes,
// and the record goes on once both have weighted it: 50 m after it came, where the side +1 calculator behind the
// side -1 one would hold it another 50 m. Each weight is the one the two give in series.
class VLevelWeightCalculatorPair : public VQueuedDataProcessor<VKespParameterPtr, VKespParameterPtr>
{
public:
    void Put(const VKespParameterPtr& record) override;
    void Flush() override;

private:
    // Sends on the records both calculators have weighted, the oldest first.
    void Release();

    VLevelWeightCalculator minus{-1};
    VLevelWeightCalculator plus{1};
    // The records not yet weighted by both, oldest first.
    std::deque<VKespParameterPtr> pending;
    // How many of the pending records each calculator has weighted.
    std::size_t minusWeighted = 0;
    std::size_t plusWeighted = 0;
};

// The newest weighted record waits for the next one or the end of data.
class VLevelWeightCalculatorExperiment : public VDataProcessor<VKespParameterPtr, VKespParameterPtr>
{
public:
    explicit VLevelWeightCalculatorExperiment(std::int32_t side);

    void Put(const VKespParameterPtr& record) final { Take(VKespParameterPtr(record)); }
    void Take(VKespParameterPtr&& record) override;
    bool HasData() override { return output.size() > 1; }
    bool IsEmpty() override { return output.empty(); }
    VKespParameterPtr& Front() override;
    void Pop() override;
    void Flush() override;
    void Clear() override {}

private:
    struct VRunningSum
    {
        double sum = 0;
        double compensation = 0;
        void Add(double v);
        double Total() const { return sum + compensation; }
    };

    void AddFlags(const VKespParameter& record, bool atFront);
    void AdvanceCentre();

    std::int32_t side;
    double window;
    double scale;
    std::deque<VKespParameterPtr> pending;
    std::deque<double> behindCoords;
    std::deque<VKespParameterPtr> output;
    std::deque<double> minusFlags;
    VRunningSum minusSum;
    std::deque<double> plusFlags;
    VRunningSum plusSum;
};

class VLevelWeightCalculatorExperiment2 : public VDataProcessor<VKespParameterPtr, VKespParameterPtr>
{
public:
    VLevelWeightCalculatorExperiment2();

    void Put(const VKespParameterPtr& record) override;
    bool HasData() override { return output.size() > 1; }
    bool IsEmpty() override { return output.empty(); }
    VKespParameterPtr& Front() override;
    void Pop() override;
    void Flush() override;
    void Clear() override {}

private:
    void StepCentre();
    float Weight(std::int32_t s) const;

    std::int32_t side = 0;
    double window;
    std::deque<VKespParameterPtr> pending;
    std::deque<VKespParameterPtr> behind;
    std::deque<VKespParameterPtr> output;
};
