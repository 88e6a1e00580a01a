#pragma once

// The repair of the samples: repair project 1 of the test passport (the finished repair of km 8 to 9) fitted to the
// two sample rides, so that the first one is the ride before the repair and the second one the ride after it, with
// every mark the evaluation of a repair reads from the ride after.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

class VDataSet;

namespace testkit
{

// Gives the ride a float series of the value at each frame, as if read from its file, marked to be saved with it.
void SetSeries(VDataSet& ride, std::int32_t code, float value);

// The statements that move the works of the project between the two sample rides (20.05.2025 to 30.05.2025) and
// let it reach over the curve of km 10 up to m 900, its speeds and level norm with it; the works are those of
// ПМС 12, so that the project is complete for its dialog.
std::vector<std::string> SampleRepairStatements();

// Gives the ride file what a ride after the repair has once the workstation worked on it: the gradient and so the
// profile with its marks, and the irregularities of profile and plan. The calculation options must be set. False
// with the data set's error text when the file cannot be read or written.
bool MarkRideAfterRepair(const std::filesystem::path& ride, std::wstring& error);

} // namespace testkit
