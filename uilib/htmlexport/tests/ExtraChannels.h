#pragma once

// Channels the test kit does not write (accelerations, axle-box accelerations, rail-surface irregularities), put
// into a written ride file through the data set's own save, each as a function of the absolute coordinate.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>

using VChannelShape = std::function<float(double coord)>;

void WriteExtraChannels(const std::filesystem::path& ride, const std::map<std::int32_t, VChannelShape>& channels);

// value over [from, to] m, else normal.
VChannelShape Step(float normal, float value, double from, double to);
// The values at the listed coordinates (each one frame), 0 elsewhere.
VChannelShape Spikes(std::map<double, double> spikes);
// The axle-box accelerations of each rail, given in g, along the X axis only (the reduced value is the axes'
// norm), as the six channels of the axes in m/s².
std::map<std::int32_t, VChannelShape> AxleBoxChannels(const VChannelShape& leftG, const VChannelShape& rightG);
