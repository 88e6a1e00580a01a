// The main of every benchmark: the code set of the suite's programs first (scratch folders and databases have Cyrillic
// names), then Google Benchmark's own start.

#include "baselib/platform/PlatformLocale.h"

#include <benchmark/benchmark.h>

int main(int argc, char** argv)
{
    platform::UseUtf8CodeSet();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
