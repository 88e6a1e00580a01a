// The shared run of the benchmark programs, over benchmarks of the test's own.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/folders/tests/TemporaryScratch.h"
#include "bench/BenchRun.h"

namespace fs = std::filesystem;

namespace
{
// The file the writing benchmark wrote last.
fs::path written;

// A benchmark that cannot measure, as one of windows without an X display.
void CannotMeasure(benchmark::State& state)
{
    state.SkipWithError("no X display (DISPLAY)");
    for (auto _ : state)
    {
    }
}
BENCHMARK(CannotMeasure);

// A benchmark that writes a file of a megabyte, as one that measures a ride file.
void WritesAFile(benchmark::State& state)
{
    written = BenchScratchFolder() / "ride.c4f";
    std::ofstream(written, std::ios::binary) << std::string(1 << 20, 'r');
    for (auto _ : state)
        benchmark::DoNotOptimize(fs::file_size(written));
}
BENCHMARK(WritesAFile);

// HOME and the XDG folders during the benchmark that notes them, and whether the home existed then.
std::vector<std::string> homes;
bool homeExisted = false;

void NotesTheHome(benchmark::State& state)
{
    homes.clear();
    for (const char* name :
         {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR"})
        homes.push_back(std::getenv(name) != nullptr ? std::getenv(name) : "");
    homeExisted = fs::is_directory(homes[0]);
    for (auto _ : state)
        benchmark::DoNotOptimize(homes.size());
}
BENCHMARK(NotesTheHome);

// The exit code of a run of the benchmarks whose names match the filter, with the further options.
int RunSelected(const std::string& filter, std::vector<std::string> options = {})
{
    options.insert(options.begin(), {"bench_run_tests", "--benchmark_filter=" + filter, "--benchmark_min_time=0.01"});
    std::vector<char*> argv;
    for (std::string& option : options)
        argv.push_back(option.data());
    argv.push_back(nullptr);
    return RunBenchmarks(static_cast<int>(argv.size()) - 1, argv.data());
}
} // namespace

// scripts/bench names a benchmark program as failed by its exit code.
TEST(RunBenchmarks, ARunInWhichABenchmarkReportsAnErrorEndsNonZero)
{
    EXPECT_EQ(RunSelected("^CannotMeasure$"), 1);
    EXPECT_EQ(RunSelected("^(CannotMeasure|WritesAFile)$"), 1);
    EXPECT_EQ(RunSelected("^WritesAFile$"), 0);
}

TEST(RunBenchmarks, WhatTheBenchmarksWroteGoesWithTheRun)
{
    written.clear();
    EXPECT_EQ(RunSelected("^WritesAFile$"), 0);
    ASSERT_FALSE(written.empty());
    EXPECT_FALSE(fs::exists(written));
    EXPECT_FALSE(fs::exists(written.parent_path()));
    EXPECT_EQ(written.parent_path().parent_path(), ScratchFolder());
}

// The program profile's folders of whoever runs the benchmarks are never written: the run's home is in its scratch
// folder, and goes with it; the process has its own home again after the run.
TEST(RunBenchmarks, TheBenchmarksRunInAHomeOfTheirOwnThatGoesWithTheRun)
{
    const char* own = std::getenv("HOME");
    const std::string before = own != nullptr ? own : "";
    EXPECT_EQ(RunSelected("^NotesTheHome$"), 0);
    ASSERT_EQ(homes.size(), 6u);
    EXPECT_TRUE(homeExisted);
    const fs::path home(homes[0]);
    EXPECT_NE(home, fs::path(before));
    EXPECT_EQ(home.parent_path().parent_path(), ScratchFolder());
    EXPECT_TRUE(home.parent_path().filename().string().starts_with("tg-bench-")) << home;
    for (std::size_t i = 1; i < homes.size(); ++i)
        EXPECT_EQ(fs::path(homes[i]).string().rfind(home.string() + "/", 0), 0u) << homes[i];
    EXPECT_FALSE(fs::exists(home));
    EXPECT_EQ(std::string(std::getenv("HOME") != nullptr ? std::getenv("HOME") : ""), before);
}

// The run's display is the one --benchmark_format chooses, and a benchmark's error still ends the run non-zero; a
// format that is not written ends the run before any benchmark, not with a display of another format.
TEST(RunBenchmarks, WritesTheFormatTheOptionChooses)
{
    struct Case
    {
        const char* format;
        const char* filter;
        int code;
        const char* written;
    };
    const Case cases[] = {
        {"json", "^WritesAFile$", 0, "\"name\": \"WritesAFile\","},
        {"json", "^CannotMeasure$", 1, "\"error_message\": \"no X display (DISPLAY)\""},
        {"console", "^WritesAFile$", 0, "WritesAFile "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.format + std::string(" ") + c.filter);
        ::testing::internal::CaptureStdout();
        const int code = RunSelected(c.filter, {std::string("--benchmark_format=") + c.format});
        const std::string output = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(code, c.code);
        EXPECT_NE(output.find(c.written), std::string::npos) << output;
    }
    written.clear();
    EXPECT_EQ(RunSelected("^WritesAFile$", {"--benchmark_format=csv"}), 1);
    EXPECT_TRUE(written.empty());
}

// A run killed before its end leaves its folder: the next run removes it, and leaves the folder of a live one.
TEST(RunBenchmarks, TheFolderOfARunKilledBeforeItsEndGoesWithTheNextRun)
{
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        _exit(0);
    ASSERT_EQ(waitpid(child, nullptr, 0), child);
    const fs::path killed = ScratchFolder() / ("tg-bench-" + std::to_string(child));
    const fs::path live = ScratchFolder() / ("tg-bench-" + std::to_string(getppid()));
    for (const fs::path& folder : {killed, live})
    {
        fs::create_directories(folder);
        std::ofstream(folder / "program.log") << "written before the end";
    }
    EXPECT_EQ(RunSelected("^WritesAFile$"), 0);
    EXPECT_FALSE(fs::exists(killed));
    EXPECT_TRUE(fs::exists(live / "program.log"));
    fs::remove_all(live);
}

// A run whose scratch folder cannot be had, its name in the temporary folder taken by a file, ends non-zero with the
// reason before any benchmark, the process's home as it was, rather than aborting.
TEST(RunBenchmarks, AScratchFolderThatCannotBeHadFailsTheRunWithItsReason)
{
    const char* given = std::getenv("TMPDIR");
    const std::string before = given != nullptr ? given : "";
    const TempFolder temporary;
    temporary.Write("tg-scratch-" + std::to_string(geteuid()), "файл");
    setenv("TMPDIR", temporary.Path().c_str(), 1);
    const char* home = std::getenv("HOME");
    const std::string ownHome = home != nullptr ? home : "";
    written.clear();
    ::testing::internal::CaptureStderr();
    const int code = RunSelected("^WritesAFile$");
    const std::string reason = ::testing::internal::GetCapturedStderr();
    if (before.empty())
        unsetenv("TMPDIR");
    else
        setenv("TMPDIR", before.c_str(), 1);
    EXPECT_EQ(code, 1);
    EXPECT_NE(reason.find("tg-scratch-"), std::string::npos) << reason;
    EXPECT_TRUE(written.empty());
    EXPECT_EQ(std::string(std::getenv("HOME") != nullptr ? std::getenv("HOME") : ""), ownHome);
}
