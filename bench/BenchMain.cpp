// The main of every benchmark: the code set of the suite's programs first (scratch folders and databases have Cyrillic
// names), then the shared run. An exception out of a benchmark ends the run with an error, the way a return does: the
// static objects still end (a scratch database held by one is dropped).

#include "BenchRun.h"
#include "baselib/platform/PlatformLocale.h"

int main(int argc, char** argv)
{
    platform::UseUtf8CodeSet();
    return RunBenchmarks(argc, argv);
}
