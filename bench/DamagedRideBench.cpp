// Damaged ride files read one after another, as a batch of re-decoding meets them: each of the damaged copies of the
// small station ride (a CRC mismatch, a cut block, a cut header, a missing coordinate block) read block by block as
// the ride file's reader does (every block, then the corrupt-point masks), then opened as a data set with every
// parameter code loaded; 10,000 reads in all. The readers log every fault they meet, and the program log writes to
// its file; "rss_growth_kb" (resident memory after the reads less before them) should stay flat however many reads
// a batch makes (the reads are measured once the log holds as many records as it keeps), and "log_lines_per_read"
// says how much each read writes.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "LongRide.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/VException.h"
#include "c4flib/VDataBlock.h"
#include "c4flib/VDataSetBlocks.h"
#include "c4flib/VMainFile.h"
#include "c4flib/paramdesc/parameters.h"
#include "c4flib/tests/C4fFixtures.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/options/VDetectOptions.h"

namespace
{
namespace fs = std::filesystem;
using longride::Folder;
using longride::ResidentKilobytes;

constexpr int READS = 10000;

std::vector<fs::path> DamagedRides()
{
    const fs::path good = Folder() / "small.s4f";
    fixture::WriteSmallRide(good);
    std::ifstream in(good, std::ios::binary);
    const std::string ride{std::istreambuf_iterator<char>(in), {}};
    std::vector<fs::path> files;
    for (const auto& [name, bytes] :
         {std::pair{"crc mismatch", fixture::CrcMismatch(ride)}, std::pair{"cut block", fixture::CutLastBlock(ride)},
          std::pair{"truncated header", fixture::TruncatedHeader(ride)},
          std::pair{"no abs coord", fixture::NoAbsCoord(ride)}})
    {
        files.push_back(Folder() / (std::string("поврежден ") + name + ".s4f"));
        std::ofstream(files.back(), std::ios::binary) << bytes;
    }
    return files;
}

void ReadBlocks(const fs::path& path)
{
    VMainFile ride;
    try
    {
        ride.Open(platform::ToWide(path), VFileOpenMode::Read);
    }
    catch (const VException&)
    {
        return;
    }
    for (std::size_t i = 0; i < ride.GetBlockCount(); ++i)
    {
        try
        {
            VDataBlock block;
            block.Read(ride.GetBlock(i), VPayloadUse::Copy);
        }
        catch (const VException&)
        {
        }
    }
    try
    {
        VDataSetBlocks masks;
        masks.Load(ride);
    }
    catch (const VException&)
    {
    }
}

void ReadRide(const fs::path& path)
{
    ReadBlocks(path);
    VDataSet data;
    try
    {
        if (!data.Open(platform::ToWide(path), VFileOpenMode::Read))
            return;
        for (std::int32_t code = 1; code < PARAMETER_CODE_COUNT; ++code)
            data.Load(code);
    }
    catch (const VException&)
    {
    }
}

std::size_t LogLines(const fs::path& log)
{
    std::ifstream in(log, std::ios::binary);
    std::size_t lines = 0;
    for (std::string line; std::getline(in, line);)
        ++lines;
    return lines;
}

void BM_DamagedRides(benchmark::State& state)
{
    VCalcOptions::SetInitialized();
    VDetectOptions::SetInitialized();
    const fs::path log = Folder() / "журнал.log";
    VProgramLog::Instance().Open(platform::ToWide(log), LogLevelInfo);
    const std::vector<fs::path> files = DamagedRides();
    // The first reads make what every read shares (the option sets, the parameter tables) and fill the records the
    // log holds for its pane, which stay as many from then on.
    for (std::size_t i = 0; VProgramLog::Instance().GetVisibleRange().first == 0; ++i)
        ReadRide(files[i % files.size()]);
    double growth = 0;
    const std::size_t linesBefore = LogLines(log);
    for (auto _ : state)
    {
        const double before = ResidentKilobytes();
        for (int i = 0; i < READS; ++i)
            ReadRide(files[static_cast<std::size_t>(i) % files.size()]);
        growth = ResidentKilobytes() - before;
    }
    state.SetItemsProcessed(state.iterations() * READS);
    state.counters["rss_growth_kb"] = growth;
    state.counters["log_lines_per_read"] =
        static_cast<double>(LogLines(log) - linesBefore) / static_cast<double>(state.iterations() * READS);
}
BENCHMARK(BM_DamagedRides)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
} // namespace
