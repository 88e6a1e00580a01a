#pragma once

// The insert floor of this server (bench/GorsInsertFloorBench.cpp): the seconds that so many category rows of ten
// ways take through the suite's statement batch, committed every 10,000 rows, in a scratch database of their own;
// throws std::runtime_error when the rows were not all written.

#include <cstdint>

double CategoryInsertFloorSeconds(std::int64_t rows);
