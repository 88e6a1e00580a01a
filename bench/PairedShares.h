#pragma once

// The share of a measured step in its reference's time, one for each interleaved pair of runs (the step, then its
// reference on the same input): their median and range, printed beside the share of the summed times, so that a pair
// that other programs on the machine disturbed widens the range instead of moving the figure.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

class VPairedShares
{
public:
    // The reference's time over the step's, in one pair.
    void Add(double referenceSeconds, double measuredSeconds)
    {
        if (measuredSeconds > 0)
            shares.push_back(referenceSeconds / measuredSeconds);
    }

    // Counters name_median, name_min and name_max; nothing before a pair.
    void Report(benchmark::State& state, const std::string& name) const
    {
        if (shares.empty())
            return;
        std::vector<double> sorted = shares;
        std::sort(sorted.begin(), sorted.end());
        const std::size_t middle = sorted.size() / 2;
        const double median =
            sorted.size() % 2 != 0 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
        state.counters[name + "_median"] = median;
        state.counters[name + "_min"] = sorted.front();
        state.counters[name + "_max"] = sorted.back();
    }

private:
    std::vector<double> shares;
};

// A measured step and its reference timed in interleaved pairs, on the wall clock and in the processor time of the
// process: the sums of both and the shares of each pair.
class VPairedRuns
{
public:
    void Add(double referenceSeconds, double measuredSeconds, double referenceCpu, double measuredCpu)
    {
        reference.Add(referenceSeconds, referenceCpu);
        measured.Add(measuredSeconds, measuredCpu);
        wall.Add(referenceSeconds, measuredSeconds);
        cpu.Add(referenceCpu, measuredCpu);
    }

    double ReferenceSeconds() const { return reference.seconds; }
    double MeasuredSeconds() const { return measured.seconds; }

    // Counters name and cpu_name, the reference's summed time over the step's, with the shares of the pairs beside
    // them (VPairedShares::Report).
    void Report(benchmark::State& state, const std::string& name) const
    {
        state.counters[name] = reference.seconds / measured.seconds;
        state.counters["cpu_" + name] = reference.cpu / measured.cpu;
        wall.Report(state, name);
        cpu.Report(state, "cpu_" + name);
    }

private:
    // The wall-clock and processor seconds of one side's runs.
    struct VSums
    {
        double seconds = 0;
        double cpu = 0;

        void Add(double wallSeconds, double cpuSeconds)
        {
            seconds += wallSeconds;
            cpu += cpuSeconds;
        }
    };

    VSums reference;
    VSums measured;
    VPairedShares wall;
    VPairedShares cpu;
};
