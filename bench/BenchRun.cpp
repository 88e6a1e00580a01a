#include "BenchRun.h"

#include <unistd.h>

#include <iostream>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include <benchmark/benchmark.h>

#include "baselib/strlib/CurrentError.h"
#include "baselib/strlib/Strings.h"

namespace
{
std::optional<std::filesystem::path>& Scratch()
{
    static std::optional<std::filesystem::path> folder;
    return folder;
}

// Removes the scratch folder when the run ends, however it ends.
class VScratchRemoval
{
public:
    VScratchRemoval() = default;
    VScratchRemoval(const VScratchRemoval&) = delete;
    VScratchRemoval& operator=(const VScratchRemoval&) = delete;
    ~VScratchRemoval()
    {
        if (!Scratch())
            return;
        std::error_code error;
        std::filesystem::remove_all(*Scratch(), error);
        if (error)
            std::cerr << "bench: the scratch folder " << Scratch()->string() << " stays: " << error.message()
                      << std::endl;
        Scratch().reset();
    }
};

// The console report, noting whether a benchmark reported an error.
class VErrorNotingReporter : public benchmark::ConsoleReporter
{
public:
    VErrorNotingReporter() : benchmark::ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            failed = failed || run.error_occurred;
        benchmark::ConsoleReporter::ReportRuns(runs);
    }

    bool Failed() const { return failed; }

private:
    bool failed = false;
};
} // namespace

const std::filesystem::path& BenchScratchFolder()
{
    if (!Scratch())
    {
        std::filesystem::path folder =
            std::filesystem::temp_directory_path() / ("tg-bench-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        Scratch() = std::move(folder);
    }
    return *Scratch();
}

int RunBenchmarks(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    int code = 0;
    {
        const VScratchRemoval removal;
        VErrorNotingReporter reporter;
        try
        {
            benchmark::RunSpecifiedBenchmarks(&reporter);
            if (reporter.Failed())
                code = 1;
        }
        catch (...)
        {
            std::cerr << WStringToString(CurrentExceptionText(VErrorText::FullText)) << std::endl;
            code = 1;
        }
    }
    benchmark::Shutdown();
    return code;
}
