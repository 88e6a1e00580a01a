#include "BenchRun.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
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

constexpr std::string_view ScratchPrefix = "tg-bench-";

// Removes the scratch folders of runs that ended without removing them (killed, or ended by a signal): those whose
// process is gone. A folder of a live process, or of one this user may not signal, stays.
void RemoveScratchOfEndedRuns(const std::filesystem::path& temporary)
{
    std::error_code error;
    for (std::filesystem::directory_iterator it(temporary, error), end; !error && it != end; it.increment(error))
    {
        const std::string name = it->path().filename().string();
        const std::string_view digits = std::string_view(name).substr(std::min(name.size(), ScratchPrefix.size()));
        if (!name.starts_with(ScratchPrefix) || digits.empty() || digits.size() > 9 ||
            digits.find_first_not_of("0123456789") != std::string_view::npos)
            continue;
        const pid_t pid = static_cast<pid_t>(std::stol(std::string(digits)));
        if (pid != getpid() && kill(pid, 0) != 0 && errno == ESRCH)
        {
            std::error_code removal;
            std::filesystem::remove_all(it->path(), removal);
        }
    }
}

// The display that --benchmark_format chooses (the last one given; console when none is), null for a format the
// benchmarks do not write (the deprecated csv): a display given to the run replaces the one Google Benchmark would
// make of the option.
std::unique_ptr<benchmark::BenchmarkReporter> ChosenDisplay(int argc, char** argv)
{
    std::string_view format = "console";
    for (int i = 1; i < argc; ++i)
        if (std::string_view argument = argv[i]; argument.starts_with("--benchmark_format="))
            format = argument.substr(argument.find('=') + 1);
    using Console = benchmark::ConsoleReporter;
    if (format == "console")
        return std::make_unique<Console>(isatty(STDOUT_FILENO) ? Console::OO_Defaults : Console::OO_Tabular);
    if (format == "json")
        return std::make_unique<benchmark::JSONReporter>();
    std::cerr << "bench: the format " << format << " is not written; console or json" << std::endl;
    return nullptr;
}

// The chosen display, noting whether a benchmark reported an error.
class VErrorNotingReporter : public benchmark::BenchmarkReporter
{
public:
    explicit VErrorNotingReporter(std::unique_ptr<benchmark::BenchmarkReporter> display) : display(std::move(display))
    {
    }

    bool ReportContext(const Context& context) override { return display->ReportContext(context); }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            failed = failed || run.error_occurred;
        display->ReportRuns(runs);
    }

    void Finalize() override { display->Finalize(); }

    bool Failed() const { return failed; }

private:
    std::unique_ptr<benchmark::BenchmarkReporter> display;
    bool failed = false;
};
} // namespace

const std::filesystem::path& BenchScratchFolder()
{
    if (!Scratch())
    {
        const std::filesystem::path temporary = std::filesystem::temp_directory_path();
        RemoveScratchOfEndedRuns(temporary);
        std::filesystem::path folder = temporary / (std::string(ScratchPrefix) + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        Scratch() = std::move(folder);
    }
    return *Scratch();
}

int RunBenchmarks(int argc, char** argv)
{
    // Read before Google Benchmark takes its options out of the arguments.
    std::unique_ptr<benchmark::BenchmarkReporter> display = ChosenDisplay(argc, argv);
    if (!display)
        return 1;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    int code = 0;
    {
        const VScratchRemoval removal;
        VErrorNotingReporter reporter(std::move(display));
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
