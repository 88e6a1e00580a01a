#pragma once

// The run of a benchmark program, shared by every benchmark: a run in which a benchmark reports an error (it could
// not measure: no X display, no database) ends non-zero, so that scripts/bench names it as failed, and what the
// benchmarks wrote goes with the run. The run has a home of its own (HOME and the XDG folders in the scratch folder),
// so that the program profile's working folders, settings and logs of whoever runs the benchmarks are never written.

#include <filesystem>

// The folder for what the benchmarks of this run write: made in the temporary folder when first asked for, removed
// with all it holds when RunBenchmarks ends. The folders that runs killed before their end left behind go when the
// next run makes its own.
const std::filesystem::path& BenchScratchFolder();

// Runs the benchmarks that the arguments select (Google Benchmark's own options, --benchmark_format console or json)
// in the scratch home, then gives the process its own home again;
// 0 when every one measured, 1 when one reported an error, an exception ended the run or an argument is unknown.
int RunBenchmarks(int argc, char** argv);
