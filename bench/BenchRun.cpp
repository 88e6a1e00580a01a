#include "BenchRun.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#include "baselib/folders/tests/TemporaryScratch.h"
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

// HOME and the XDG folders in the scratch folder while it lives, as scripts/test gives the tests; then the ones the
// process had. A display of the user's session stays reachable through its authority file.
class VScratchHome
{
public:
    VScratchHome()
    {
        const std::filesystem::path home = BenchScratchFolder() / "home";
        const char* user = std::getenv("HOME");
        if (user != nullptr && std::getenv("XAUTHORITY") == nullptr &&
            std::filesystem::exists(std::filesystem::path(user) / ".Xauthority"))
            Set("XAUTHORITY", std::filesystem::path(user) / ".Xauthority");
        Set("HOME", home);
        const std::pair<const char*, const char*> folders[] = {{"XDG_CONFIG_HOME", ".config"},
                                                               {"XDG_DATA_HOME", ".local/share"},
                                                               {"XDG_CACHE_HOME", ".cache"},
                                                               {"XDG_STATE_HOME", ".local/state"},
                                                               {"XDG_RUNTIME_DIR", ".run"}};
        for (const auto& [name, folder] : folders)
        {
            std::filesystem::create_directories(home / folder);
            Set(name, home / folder);
        }
        // The runtime folder is the user's alone.
        std::filesystem::permissions(home / ".run", std::filesystem::perms::owner_all);
    }
    VScratchHome(const VScratchHome&) = delete;
    VScratchHome& operator=(const VScratchHome&) = delete;
    ~VScratchHome()
    {
        for (const auto& [name, value] : before)
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
    }

private:
    void Set(const char* name, const std::filesystem::path& value)
    {
        const char* old = std::getenv(name);
        before.emplace_back(name, old != nullptr ? std::optional<std::string>(old) : std::nullopt);
        setenv(name, value.c_str(), 1);
    }

    std::vector<std::pair<std::string, std::optional<std::string>>> before;
};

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
        // The folders of runs that ended without removing theirs (killed) go first.
        std::filesystem::path folder = TemporaryScratchPath("tg-bench-");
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
    // A scratch folder that cannot be had (a temporary folder full or read-only, its name taken by another user's) is
    // a failed run with its reason, as a benchmark's error is.
    try
    {
        const VScratchRemoval removal;
        const VScratchHome home;
        VErrorNotingReporter reporter(std::move(display));
        benchmark::RunSpecifiedBenchmarks(&reporter);
        if (reporter.Failed())
            code = 1;
    }
    catch (...)
    {
        std::cerr << WStringToString(CurrentExceptionText(VErrorText::FullText)) << std::endl;
        code = 1;
    }
    benchmark::Shutdown();
    return code;
}
