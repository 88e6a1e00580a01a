// Messages per second through the program log, which writes every message to its file at once; each message
// differs from the one before, since a repeated one is only counted.

#include "BenchRun.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/platform/WidePaths.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <string>

namespace
{
VProgramLog& BenchLog()
{
    static VProgramLog log;
    static const bool opened = [] {
        log.Open(platform::ToWide(BenchScratchFolder() / "program.log"), LogLevelInfo);
        return true;
    }();
    (void)opened;
    return log;
}

void ProgramLogWrite(benchmark::State& state)
{
    VProgramLog& log = BenchLog();
    static std::atomic<int> km{0};
    for (auto _ : state)
        log.Write(VLogRecord(L"Обработка километра " + std::to_wstring(++km) + L", отступлений: 4", LogLevelInfo));
    state.SetItemsProcessed(state.iterations());
}
}

BENCHMARK(ProgramLogWrite)->Threads(1)->UseRealTime();
BENCHMARK(ProgramLogWrite)->Threads(8)->UseRealTime();
