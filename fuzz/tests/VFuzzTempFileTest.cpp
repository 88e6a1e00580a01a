// The fuzz targets' inputs are scratch of the suite's scratch folder: what a killed fuzzing run left goes with the
// first input of the next run, and a run sweeps once, not at every input.

#include "fuzz/VFuzzTempFile.h"

#include <signal.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "baselib/folders/tests/ProgramsAtOnce.h"
#include "baselib/folders/tests/TemporaryScratch.h"

namespace fs = std::filesystem;

namespace
{
constexpr std::uint8_t Input[] = {'c', '4', 'f', 0, 1, 2};

// A fuzzing run killed by SIGKILL while it held an input file and an input folder with a file in it; their paths.
std::vector<fs::path> InputsOfAKilledRun()
{
    int told[2];
    if (::pipe(told) != 0)
        return {};
    RunProgramsAtOnce(1,
                      [&](int)
                      {
                          const VFuzzTempFile file("ride.c4f", Input, sizeof Input);
                          const VFuzzTempFile folder("logs");
                          std::ofstream(folder.Path() / "журнал.log") << "строка";
                          const std::string paths = file.Path().string() + "\n" + folder.Path().string();
                          if (::write(told[1], paths.data(), paths.size()) != static_cast<ssize_t>(paths.size()))
                              return 1;
                          ::raise(SIGKILL);
                          return 2;
                      });
    ::close(told[1]);
    std::string paths(8192, '\0');
    const ssize_t length = ::read(told[0], paths.data(), paths.size());
    ::close(told[0]);
    if (length <= 0 || paths.find('\n') == std::string::npos)
        return {};
    paths.resize(static_cast<std::size_t>(length));
    return {paths.substr(0, paths.find('\n')), paths.substr(paths.find('\n') + 1)};
}
} // namespace

TEST(FuzzTempFile, AKilledRunsInputsGoWithTheNextRunsFirstInputAndARunSweepsOnce)
{
    const std::vector<fs::path> killed = InputsOfAKilledRun();
    ASSERT_EQ(killed.size(), 2u);
    for (const fs::path& path : killed)
        ASSERT_TRUE(fs::exists(path)) << path;
    ASSERT_TRUE(fs::exists(killed[1] / "журнал.log"));
    EXPECT_EQ(killed[0].parent_path(), ScratchFolder());

    // The next run, a process of its own: its first input clears the killed run's; a leftover that comes after it
    // stays through the run's further inputs, which sweep nothing.
    const fs::path later = killed[0].string() + "-позже";
    const std::vector<int> codes = RunProgramsAtOnce(1,
                                                     [&](int)
                                                     {
                                                         {
                                                             const VFuzzTempFile first("ride.c4f", Input, sizeof Input);
                                                             if (fs::exists(killed[0]) || fs::exists(killed[1]))
                                                                 return 3;
                                                         }
                                                         std::ofstream(later) << "позже";
                                                         for (int input = 0; input < 3; ++input)
                                                             const VFuzzTempFile next("ride.c4f", Input, sizeof Input);
                                                         return fs::exists(later) ? 0 : 4;
                                                     });
    EXPECT_EQ(codes, std::vector<int>{0});
    // This process's first input sweeps it.
    const VFuzzTempFile own("ride.c4f", Input, sizeof Input);
    EXPECT_FALSE(fs::exists(later));
    std::ifstream written(own.Path(), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(written), {}),
              std::string(reinterpret_cast<const char*>(Input), sizeof Input));
}
