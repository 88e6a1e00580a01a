// The main of every benchmark: the code set of the suite's programs first (scratch folders and databases have Cyrillic
// names), then Google Benchmark's own start. An exception out of a benchmark ends the run with an error, the way a
// return does: the static objects still end (a scratch database held by one is dropped).

#include "baselib/platform/PlatformLocale.h"
#include "baselib/strlib/CurrentError.h"
#include "baselib/strlib/Strings.h"

#include <benchmark/benchmark.h>

#include <iostream>

int main(int argc, char** argv)
{
    platform::UseUtf8CodeSet();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    int code = 0;
    try
    {
        benchmark::RunSpecifiedBenchmarks();
    }
    catch (...)
    {
        std::cerr << WStringToString(CurrentExceptionText(VErrorText::FullText)) << std::endl;
        code = 1;
    }
    benchmark::Shutdown();
    return code;
}
