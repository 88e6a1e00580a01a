#pragma once

// The frame records of a test-kit ride as the on-board chain receives them, and a driver that runs a chain stage over
// them the way the chain does: every record put, the output drained after each put, Flush at the end.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <vector>

#include "baselib/dataflow/VDataProcessor.h"
#include "baselib/folders/tests/TempFolder.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/params/VKespParameter.h"

class RideFrames
{
public:
    // Writes the ride as a ride file, opens it and loads the channels (ABS_COORD always).
    explicit RideFrames(const testkit::VSyntheticRide& ride, std::initializer_list<std::int32_t> codes = {});

    // A fresh record of the frame nearest the coordinate.
    VKespParameterPtr At(double coord);
    // Fresh records of every frame from the one nearest from to the one nearest to.
    std::vector<VKespParameterPtr> Range(double from, double to);

    const testkit::VSyntheticRide& Ride() const { return ride; }
    VDataSet& DataSet() { return dataSet; }

private:
    TempFolder folder;
    testkit::VSyntheticRide ride;
    VDataSet dataSet;
};

// What a stage gave out: the records in order, and how many had come out after each put.
struct StageRun
{
    std::vector<VKespParameterPtr> out;
    std::vector<std::size_t> outAfterPut;
};

StageRun Drive(VDataProcessor<VKespParameterPtr, VKespParameterPtr>& stage, const std::vector<VKespParameterPtr>& in);

// The loaded detection options at their defaults.
void ResetDetectOptions();

class VAprinfo;
// Installs the ride's a-priori data (its passport), with its passport way markers, as the process-wide track situation;
// the adjust step may add to the data first.
void InstallRideSituation(RideFrames& frames, const std::function<void(VAprinfo&)>& adjust = {});
