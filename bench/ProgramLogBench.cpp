// Messages per second through the program log, which writes every message to its file at once; each message
// differs from the one before, since a repeated one is only counted.

#include "baselib/log/VProgramLog.h"
#include "baselib/platform/WidePaths.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace
{
VProgramLog& BenchLog()
{
    static VProgramLog log;
    static const bool opened = [] {
        const auto path = std::filesystem::temp_directory_path() / ("tg-bench-log-" + std::to_string(getpid()) + ".log");
        log.Open(platform::ToWide(path), LogLevelInfo);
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
