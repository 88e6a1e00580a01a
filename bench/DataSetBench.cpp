// The ride data set on a ride of 2 million frames (about 500 km at 0.25 m):
// - opening the ride (header, add-on texts, the speed for the car orientation, the a-priori block);
// - loading every measured channel of the ride through VDataSet::Load, one code after the other and in one
//   VDataSet::LoadAll, beside the raw block reads of the ride file layer for the same blocks (decompression and
//   checksum included), LoadAll's beside raw reads on as many threads as it unpacks on, from the same run: the data
//   set adds the copy into its series, the fault masks and the bookkeeping of the loaded codes, and should stay
//   within 20 % of the raw reads;
// - saving one changed channel, which rewrites one block and reopens the ride.
// The derived plan and level parameters and the kilometre statistics are not part of the data set yet.

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "PairedShares.h"
#include "ProcessCpuTime.h"
#include "baselib/folders/tests/TemporaryScratch.h"
#include "baselib/platform/WidePaths.h"
#include "c4flib/LittleEndian.h"
#include "c4flib/VDataBlock.h"
#include "c4flib/VMainFile.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"

namespace
{
constexpr std::uint64_t FRAME_COUNT = 2'000'000;
constexpr double STEP = 0.25;

// The stored float channels of the ride: the masked geometry channels and the unmasked accelerations.
const std::vector<std::int32_t>& Channels()
{
    static const std::vector<std::int32_t> codes{PRM_KURS,       PRM_GRADIENT, PRM_LEVEL,     PRM_CURV,
                                                 PRM_WIDTH,      PRM_PIT_LEFT, PRM_PIT_RIGHT, PRM_RICH_LEFT,
                                                 PRM_RICH_RIGHT, PRM_USK_VERT, PRM_USK_HOR,   PRM_SPEED};
    return codes;
}

template <class T>
void WriteSeries(VBaseDataFile& file, std::int32_t type, const std::vector<T>& values, std::int32_t elementType)
{
    VDataBlock block;
    block.Create(type, elementType, values.size() * sizeof(T), values.size(), sizeof(T), 1, VBlockLayout::Records,
                 VBlockCompression::Zstd);
    std::uint64_t position = 0;
    block.WriteBytes(values.data(), values.size() * sizeof(T), position);
    block.Write(file);
}

// The ride, written once for the whole run in a folder of its own, removed at the end.
class BenchRide
{
public:
    BenchRide()
    {
        folder = TemporaryScratchPath("tg-dataset-bench-", RandomScratchRest());
        std::filesystem::create_directories(folder);
        VMainFile file;
        file.Open(platform::ToWide(Path()), VFileOpenMode::Create);
        le::Store<std::uint32_t>(file.GetUserHeader() + VRideHeaderLayout::DirectionCode, 24601);
        std::vector<double> coords(FRAME_COUNT);
        for (std::uint64_t i = 0; i < FRAME_COUNT; ++i)
            coords[i] = 1000.0 + STEP * static_cast<double>(i);
        WriteSeries(file, GetParameterDataType(PRM_ABS_COORD), coords, VElementType::Double);
        VAprinfo aprinfo;
        aprinfo.isLoaded = true;
        aprinfo.WriteBlock(file, VAprinfo::BLOCK_TYPE_APRINFO);
        std::mt19937 generator(7);
        std::normal_distribution<float> noise(0, 2);
        std::vector<float> values(FRAME_COUNT);
        for (std::int32_t code : Channels())
        {
            float value = 0;
            for (float& v : values)
                v = value += 0.01f * noise(generator);
            WriteSeries(file, GetParameterDataType(code), values, VElementType::Float);
        }
        std::vector<std::uint32_t> faults(FRAME_COUNT, 0);
        for (std::uint64_t i = 0; i < FRAME_COUNT; i += 997)
            faults[i] = 1u << 2;
        WriteSeries(file, 13, faults, VElementType::UnsignedInt);
    }
    ~BenchRide()
    {
        std::error_code error;
        std::filesystem::remove_all(folder, error);
    }
    BenchRide(const BenchRide&) = delete;
    BenchRide& operator=(const BenchRide&) = delete;

    std::filesystem::path Path() const { return folder / "ride.c4f"; }
    std::filesystem::path CopyPath() const { return folder / "copy.c4f"; }
    std::uint64_t ChannelBytes() const { return Channels().size() * FRAME_COUNT * sizeof(float) + FRAME_COUNT * 4; }

private:
    std::filesystem::path folder;
};

BenchRide& Ride()
{
    static BenchRide ride;
    return ride;
}

void BM_RawBlockReads(benchmark::State& state)
{
    BenchRide& ride = Ride();
    for (auto _ : state)
    {
        VBaseDataFile file;
        file.Open(platform::ToWide(ride.Path()), VFileOpenMode::Read);
        // The blocks that the loads below read after Open: the channels and the main fault flags.
        std::vector<std::int32_t> types{13};
        for (std::int32_t code : Channels())
            types.push_back(GetParameterDataType(code));
        for (std::int32_t type : types)
        {
            VDataBlock block;
            block.LoadByType(file, type, VPayloadUse::Copy);
            benchmark::DoNotOptimize(block.GetData());
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * ride.ChannelBytes()));
}
BENCHMARK(BM_RawBlockReads)->Unit(benchmark::kMillisecond);

// Every channel loaded into a data set opened afresh in each iteration; the opening is measured on its own below.
// The load gives false when a channel did not load.
template <typename Load> void MeasureDataSetLoad(benchmark::State& state, Load load)
{
    BenchRide& ride = Ride();
    for (auto _ : state)
    {
        state.PauseTiming();
        VDataSet dataSet;
        dataSet.Open(platform::ToWide(ride.Path()), VFileOpenMode::Read);
        state.ResumeTiming();
        if (!load(dataSet))
            state.SkipWithError("a channel did not load");
        benchmark::DoNotOptimize(dataSet.GetParameter(PRM_LEVEL).GetValues().data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * ride.ChannelBytes()));
}

void BM_DataSetLoadMeasured(benchmark::State& state)
{
    MeasureDataSetLoad(state,
                       [](VDataSet& dataSet)
                       {
                           bool loaded = true;
                           for (std::int32_t code : Channels())
                               loaded = dataSet.Load(code) && loaded;
                           return loaded;
                       });
}
BENCHMARK(BM_DataSetLoadMeasured)->Unit(benchmark::kMillisecond);

// The main fault flags, which the masked channels take their masks from.
constexpr std::int32_t FaultFlagsType = 13;

// The blocks that a LoadAll of the channels reads after Open: the channels Open has not loaded and the fault flags.
std::vector<std::int32_t> TypesLoadAllReads(const VDataSet& opened)
{
    std::vector<std::int32_t> types{FaultFlagsType};
    for (std::int32_t code : Channels())
        if (!opened.IsLoaded(code))
            types.push_back(static_cast<std::int32_t>(GetParameterDataType(code)));
    return types;
}

// The blocks of the types read raw from the open file, each into a buffer of its own, on as many threads as LoadAll
// unpacks on, in seconds: every block is mapped on this thread, as the file layer is one thread's, and the threads
// take the reads in turn; the buffers are given back and the blocks' views of the file unmapped before the clock
// stops, as a data set's series are and its file's views at its end (the load's clock stops after the data set is
// gone: a reference that left its views mapped would leave out a tenth of the work it compares).
double ReadRawOnThreads(VBaseDataFile& file, const std::vector<std::int32_t>& types)
{
    const auto start = std::chrono::steady_clock::now();
    std::vector<const VBlockEntry*> entries;
    for (std::int32_t type : types)
        entries.push_back(file.GetBlock(static_cast<std::size_t>(file.FindBlock(static_cast<std::uint32_t>(type), 0))));
    std::vector<std::unique_ptr<VDataBlock>> blocks(entries.size());
    std::atomic<std::size_t> next{0};
    const auto work = [&]
    {
        for (std::size_t i = next++; i < entries.size(); i = next++)
        {
            blocks[i] = std::make_unique<VDataBlock>();
            blocks[i]->Read(entries[i], VPayloadUse::Copy);
        }
    };
    {
        std::vector<std::jthread> helpers;
        for (std::size_t i = 1; i < VDataSet::ReadAheadThreads; ++i)
            helpers.emplace_back(work);
        work();
    }
    bool read = true;
    for (const auto& block : blocks)
        read = block->IsLoaded() && read;
    blocks.clear();
    file.UnmapAll();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return read ? seconds : -1;
}

// The same channels in one LoadAll, as a view that opens a ride asks for its channels: their blocks are unpacked
// on worker threads at once. Its reference from the same run, between the timed loads, reads the blocks it reads raw
// on as many threads (ReadRawOnThreads): raw_MBps is that rate and of_raw the load's rate as a share of it; cpu_of_raw
// is the raw reads' processor time over the load's, every thread of the process included. Each of the 31 iterations
// (a load lasts tens of milliseconds) is a pair, the load then its reference: of_raw_median and cpu_of_raw_median,
// with their _min and _max, are the shares over the pairs (VPairedRuns).
void BM_DataSetLoadAllMeasured(benchmark::State& state)
{
    BenchRide& ride = Ride();
    VBaseDataFile file;
    file.Open(platform::ToWide(ride.Path()), VFileOpenMode::Read);
    std::vector<std::int32_t> types;
    VPairedRuns runs;
    for (auto _ : state)
    {
        state.PauseTiming();
        auto dataSet = std::make_unique<VDataSet>();
        dataSet->Open(platform::ToWide(ride.Path()), VFileOpenMode::Read);
        if (types.empty())
            types = TypesLoadAllReads(*dataSet);
        state.ResumeTiming();
        const double startCpu = ProcessCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        if (!dataSet->LoadAll(Channels()))
            state.SkipWithError("a channel did not load");
        benchmark::DoNotOptimize(dataSet->GetParameter(PRM_LEVEL).GetValues().data());
        dataSet.reset();
        const double load = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double loadUsed = ProcessCpuSeconds() - startCpu;
        state.PauseTiming();
        const double rawStartCpu = ProcessCpuSeconds();
        const double raw = ReadRawOnThreads(file, types);
        const double rawUsed = ProcessCpuSeconds() - rawStartCpu;
        if (raw < 0)
            state.SkipWithError("a block did not read");
        state.ResumeTiming();
        runs.Add(raw, load, rawUsed, loadUsed);
    }
    const double megabytes = static_cast<double>(state.iterations() * ride.ChannelBytes()) / 1e6;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * ride.ChannelBytes()));
    state.counters["threads"] = static_cast<double>(VDataSet::ReadAheadThreads);
    state.counters["load_MBps"] = megabytes / runs.MeasuredSeconds();
    state.counters["raw_MBps"] = megabytes / runs.ReferenceSeconds();
    runs.Report(state, "of_raw");
}
BENCHMARK(BM_DataSetLoadAllMeasured)->Unit(benchmark::kMillisecond)->Iterations(31);

// The same channels again on an open data set: every reader returns at once.
void BM_DataSetReloadLoaded(benchmark::State& state)
{
    BenchRide& ride = Ride();
    VDataSet dataSet;
    dataSet.Open(platform::ToWide(ride.Path()), VFileOpenMode::Read);
    for (std::int32_t code : Channels())
        dataSet.Load(code);
    for (auto _ : state)
        for (std::int32_t code : Channels())
            benchmark::DoNotOptimize(dataSet.Load(code));
}
BENCHMARK(BM_DataSetReloadLoaded);

void BM_DataSetOpen(benchmark::State& state)
{
    BenchRide& ride = Ride();
    for (auto _ : state)
    {
        VDataSet dataSet;
        benchmark::DoNotOptimize(dataSet.Open(platform::ToWide(ride.Path()), VFileOpenMode::Read));
    }
}
BENCHMARK(BM_DataSetOpen)->Unit(benchmark::kMillisecond);

void BM_DataSetSaveOneChanged(benchmark::State& state)
{
    BenchRide& ride = Ride();
    for (auto _ : state)
    {
        state.PauseTiming();
        std::filesystem::copy_file(ride.Path(), ride.CopyPath(), std::filesystem::copy_options::overwrite_existing);
        auto dataSet = std::make_shared<VDataSet>();
        dataSet->Open(platform::ToWide(ride.CopyPath()), VFileOpenMode::Read);
        dataSet->Load(PRM_LEVEL);
        dataSet->GetParameter(PRM_LEVEL).AddToValues(1.0f);
        dataSet->MarkChanged(PRM_LEVEL);
        state.ResumeTiming();
        if (!dataSet->Save(L""))
            state.SkipWithError("the save failed");
    }
}
BENCHMARK(BM_DataSetSaveOneChanged)->Unit(benchmark::kMillisecond);

// One save of the first n geometry channels, each changed: the cost of a save by the number of blocks it writes.
void BM_DataSetSaveManyChanged(benchmark::State& state)
{
    BenchRide& ride = Ride();
    const std::vector<std::int32_t> codes{PRM_LEVEL,     PRM_CURV,      PRM_WIDTH,      PRM_PIT_LEFT,
                                          PRM_PIT_RIGHT, PRM_RICH_LEFT, PRM_RICH_RIGHT, PRM_KURS};
    const auto count = static_cast<std::size_t>(state.range(0));
    for (auto _ : state)
    {
        state.PauseTiming();
        std::filesystem::copy_file(ride.Path(), ride.CopyPath(), std::filesystem::copy_options::overwrite_existing);
        auto dataSet = std::make_shared<VDataSet>();
        dataSet->Open(platform::ToWide(ride.CopyPath()), VFileOpenMode::Read);
        for (std::size_t i = 0; i < count; ++i)
        {
            dataSet->Load(codes[i]);
            dataSet->GetParameter(codes[i]).AddToValues(1.0f);
            dataSet->MarkChanged(codes[i]);
        }
        state.ResumeTiming();
        if (!dataSet->Save(L""))
            state.SkipWithError("the save failed");
    }
}
BENCHMARK(BM_DataSetSaveManyChanged)->Unit(benchmark::kMillisecond)->Arg(1)->Arg(4)->Arg(8);
} // namespace
