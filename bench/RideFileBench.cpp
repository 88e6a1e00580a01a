// Ride data files at the size of a long ride: 60 parameter blocks of 2 million frames each (about 500 km
// at a 0.25 m step), zstd-compressed as the writers store them. Measures writing the ride, opening it (the
// block scan), reading every block, and next to them the raw rates of ZSTD_compress (level 3),
// ZSTD_decompress, the block CRC-32 (libdeflate's, against zlib's crc32_z in the same run and a byte-at-a-time
// table) and memchr over the same bytes; and the time to save a changed block in front of a long tail against the
// size of the file.
//
// Rates are bytes per second: uncompressed parameter bytes for writes, reads, zstd and the CRC, file bytes
// for the scan and memchr.

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <zlib.h>
#include <zstd.h>

#include "PairedShares.h"
#include "ProcessCpuTime.h"
#include "baselib/folders/tests/TemporaryScratch.h"
#include "baselib/platform/VHugePageAllocator.h"
#include "baselib/platform/WidePaths.h"
#include "c4flib/BlockCrc32.h"
#include "c4flib/VDataBlock.h"
#include "c4flib/VMainFile.h"
#include "c4flib/VMappedFile.h"
#include "c4flib/tests/RideFileOracle.h"

namespace
{
constexpr std::uint64_t Frames = 2'000'000;
constexpr std::int32_t BlockCount = 60;
constexpr std::int32_t FirstType = 20;
constexpr std::uint64_t BlockBytes = Frames * sizeof(float);

// A measured channel: a slow wave over the ride with sensor noise, one f32 per frame.
std::vector<std::uint8_t> Channel(std::int32_t dataType)
{
    std::vector<std::uint8_t> bytes(BlockBytes);
    std::mt19937 random(static_cast<std::uint32_t>(dataType));
    std::normal_distribution<float> noise(0.0f, 0.3f);
    for (std::uint64_t i = 0; i < Frames; ++i)
    {
        const float value =
            1520.0f + 4.0f * std::sin(static_cast<float>(i) * 1e-3f * static_cast<float>(dataType)) + noise(random);
        std::memcpy(bytes.data() + 4 * i, &value, 4);
    }
    return bytes;
}

// The uncompressed channels, made once.
const std::vector<std::vector<std::uint8_t>>& Channels()
{
    static const std::vector<std::vector<std::uint8_t>> channels = []
    {
        std::vector<std::vector<std::uint8_t>> all;
        for (std::int32_t i = 0; i < BlockCount; ++i)
            all.push_back(Channel(FirstType + i));
        return all;
    }();
    return channels;
}

// A ride file of this process named "<stem>.<process id>.c4f".
std::filesystem::path BenchFile(const std::string& stem)
{
    return TemporaryScratchPath(stem + ".", ".c4f");
}

bool WriteChannel(VBaseDataFile& file, std::int32_t dataType, const std::vector<std::uint8_t>& bytes)
{
    VDataBlock block;
    if (!block.Create(dataType, VElementType::Float, bytes.size(), bytes.size() / 4, 4, 1, VBlockLayout::Records,
                      VBlockCompression::Zstd))
        return false;
    std::uint64_t position = 0;
    return block.WriteBytes(bytes.data(), bytes.size(), position) && block.Write(file);
}

// Writes the first count channels as a new file.
void WriteRide(const std::filesystem::path& path, std::int32_t count)
{
    VBaseDataFile file;
    file.Open(platform::ToWide(path), VFileOpenMode::Create);
    for (std::int32_t i = 0; i < count; ++i)
        WriteChannel(file, FirstType + i, Channels()[static_cast<std::size_t>(i)]);
}

// The whole ride, written once for the benchmarks that read it and removed at exit.
struct VBenchRide
{
    VBenchRide() : path(BenchFile("tg-bench-ride")) { WriteRide(path, BlockCount); }
    ~VBenchRide()
    {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }
    std::filesystem::path path;
};

const std::filesystem::path& Ride()
{
    static const VBenchRide ride;
    return ride.path;
}

std::uint64_t AllChannelBytes()
{
    return static_cast<std::uint64_t>(BlockCount) * BlockBytes;
}

void BM_WriteRide(benchmark::State& state)
{
    Channels();
    const std::filesystem::path path = BenchFile("tg-bench-write");
    for (auto _ : state)
        WriteRide(path, BlockCount);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * AllChannelBytes()));
    state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
    std::filesystem::remove(path);
}
BENCHMARK(BM_WriteRide)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_OpenRideScan(benchmark::State& state)
{
    const std::uint64_t size = std::filesystem::file_size(Ride());
    for (auto _ : state)
    {
        VBaseDataFile file;
        file.Open(platform::ToWide(Ride()), VFileOpenMode::Read);
        benchmark::DoNotOptimize(file.GetBlockCount());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}
BENCHMARK(BM_OpenRideScan)->Unit(benchmark::kMillisecond);

// The stored payloads of the ride, as zstd frames in memory.
const std::vector<std::string>& StoredFrames()
{
    static const std::vector<std::string> frames = []
    {
        std::vector<std::string> all;
        for (const oracle::Block& block : oracle::Blocks(oracle::ReadFile(Ride())))
            all.push_back(block.payload);
        return all;
    }();
    return frames;
}

// ZSTD_decompress alone over every frame into one warm buffer that each frame overwrites, in seconds.
double DecompressEveryFrameInto(const std::vector<std::string>& frames, std::uint8_t* target)
{
    const auto start = std::chrono::steady_clock::now();
    for (const std::string& frame : frames)
        benchmark::DoNotOptimize(ZSTD_decompress(target, BlockBytes, frame.data(), frame.size()));
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// ZSTD_decompress over every frame, each into a buffer of its own as a read hands its block's values out, taken the
// fastest way the process has to memory of megabytes (a mapping in huge pages, zeroed by the kernel as it is first
// written) and given back after it, as the read gives back its block; in seconds.
double DecompressEveryFrameIntoItsOwnBuffer(const std::vector<std::string>& frames)
{
    platform::VHugePageAllocator<std::uint8_t> allocator;
    const auto start = std::chrono::steady_clock::now();
    for (const std::string& frame : frames)
    {
        std::uint8_t* target = allocator.allocate(BlockBytes);
        benchmark::DoNotOptimize(ZSTD_decompress(target, BlockBytes, frame.data(), frame.size()));
        allocator.deallocate(target, BlockBytes);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The frames' places in the ride file: the offset of each payload and its length.
const std::vector<std::pair<std::uint64_t, std::size_t>>& StoredFramePlaces()
{
    static const std::vector<std::pair<std::uint64_t, std::size_t>> places = []
    {
        std::vector<std::pair<std::uint64_t, std::size_t>> all;
        for (const oracle::Block& block : oracle::Blocks(oracle::ReadFile(Ride())))
            all.emplace_back(block.offset + block.headerLength, block.storedLength);
        return all;
    }();
    return places;
}

// ZSTD_decompress over every frame straight from the file, each through a view of its own mapped before it and
// unmapped after it, each into a buffer of its own as above: the least a read of a block from the file does, in
// seconds.
double DecompressEveryFrameFromTheFile(VMappedFile& file)
{
    platform::VHugePageAllocator<std::uint8_t> allocator;
    const auto start = std::chrono::steady_clock::now();
    for (const auto& [offset, length] : StoredFramePlaces())
    {
        const std::uint64_t viewStart = file.AlignDown(offset);
        std::uint8_t* view = file.MapView(viewStart, static_cast<std::size_t>(offset - viewStart) + length);
        std::uint8_t* target = allocator.allocate(BlockBytes);
        if (view)
            benchmark::DoNotOptimize(ZSTD_decompress(target, BlockBytes, view + (offset - viewStart), length));
        allocator.deallocate(target, BlockBytes);
        file.UnmapView(view);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Reading every block (mapping, zstd, CRC) into a buffer of its own, as a caller gets a block's values to keep.
// Its reference from the same run, between the timed reads, is ZSTD_decompress over the same frames to the same
// result, each into a buffer of its own: zstd_MBps is that rate and of_zstd the read rate as a share of it. Beside
// it, zstd_warm_MBps and of_zstd_warm measure the read against ZSTD_decompress into one warm buffer that every
// frame overwrites: the bound of decompression alone, which no buffer a caller keeps reaches. of_zstd_file_median,
// _min and _max are the read against ZSTD_decompress of the same frames straight from views of the file, each mapped
// and unmapped around it, in the same pairs (DecompressEveryFrameFromTheFile): what the read adds to the least that
// reading a block from the file costs, its page faults on the file's pages and their unmapping included, which the
// frames in memory above do not pay. cpu_of_zstd is the
// reference's processor time over the read's, the helper threads' included: the share that a machine busy with other
// programs leaves as it is. Each of the 9 iterations is a pair, the read then its reference: of_zstd_median and
// cpu_of_zstd_median, with their _min and _max, are the shares over the pairs (VPairedRuns).
void BM_ReadEveryBlock(benchmark::State& state)
{
    // The frames are read from the file before the clock: the reference times the decompression alone.
    const std::vector<std::string>& frames = StoredFrames();
    VBaseDataFile file;
    file.Open(platform::ToWide(Ride()), VFileOpenMode::Read);
    std::unique_ptr<std::uint8_t[]> warm(new std::uint8_t[BlockBytes]);
    double warmSeconds = 0;
    VMappedFile mapped;
    mapped.Open(platform::ToWide(Ride()), VFileOpenMode::Read);
    StoredFramePlaces();
    VPairedRuns runs;
    VPairedShares fileShares;
    for (auto _ : state)
    {
        const double startCpu = ProcessCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        for (std::int32_t i = 0; i < BlockCount; ++i)
        {
            VDataBlock block;
            if (!block.LoadByType(file, FirstType + i, VPayloadUse::Copy))
                state.SkipWithError("a block could not be read");
            benchmark::DoNotOptimize(block.GetData());
            file.UnmapAll();
        }
        const double read = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double readUsed = ProcessCpuSeconds() - startCpu;
        state.PauseTiming();
        const double zstdStartCpu = ProcessCpuSeconds();
        const double zstd = DecompressEveryFrameIntoItsOwnBuffer(frames);
        const double zstdUsed = ProcessCpuSeconds() - zstdStartCpu;
        warmSeconds += DecompressEveryFrameInto(frames, warm.get());
        fileShares.Add(DecompressEveryFrameFromTheFile(mapped), read);
        state.ResumeTiming();
        runs.Add(zstd, read, zstdUsed, readUsed);
    }
    const double megabytes = static_cast<double>(state.iterations() * AllChannelBytes()) / 1e6;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * AllChannelBytes()));
    state.counters["read_MBps"] = megabytes / runs.MeasuredSeconds();
    state.counters["zstd_MBps"] = megabytes / runs.ReferenceSeconds();
    runs.Report(state, "of_zstd");
    state.counters["zstd_warm_MBps"] = megabytes / warmSeconds;
    state.counters["of_zstd_warm"] = warmSeconds / runs.MeasuredSeconds();
    fileShares.Report(state, "of_zstd_file");
}
BENCHMARK(BM_ReadEveryBlock)->Unit(benchmark::kMillisecond)->Iterations(9);

void BM_RawZstdDecompress(benchmark::State& state)
{
    const std::vector<std::string>& frames = StoredFrames();
    std::unique_ptr<std::uint8_t[]> target(new std::uint8_t[BlockBytes]);
    for (auto _ : state)
        for (const std::string& frame : frames)
            benchmark::DoNotOptimize(ZSTD_decompress(target.get(), BlockBytes, frame.data(), frame.size()));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * AllChannelBytes()));
}
BENCHMARK(BM_RawZstdDecompress)->Unit(benchmark::kMillisecond);

void BM_RawZstdCompress(benchmark::State& state)
{
    const std::size_t bound = ZSTD_compressBound(BlockBytes);
    std::unique_ptr<std::uint8_t[]> target(new std::uint8_t[bound]);
    for (auto _ : state)
        for (const std::vector<std::uint8_t>& channel : Channels())
            benchmark::DoNotOptimize(ZSTD_compress(target.get(), bound, channel.data(), channel.size(), 3));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * AllChannelBytes()));
}
BENCHMARK(BM_RawZstdCompress)->Unit(benchmark::kMillisecond)->Iterations(2);

// zlib's crc32_z alone over every channel, in seconds: the common implementation of the same sum.
double ZlibCrc32OfEveryChannel()
{
    const auto start = std::chrono::steady_clock::now();
    for (const std::vector<std::uint8_t>& channel : Channels())
        benchmark::DoNotOptimize(crc32_z(0, channel.data(), channel.size()));
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The block checksum (libdeflate's CRC-32) with, as its reference from the same run, zlib's crc32_z over the same
// bytes between the timed sums: zlib_MBps is that rate and of_zlib the checksum's rate over it.
void BM_RawBlockCrc32(benchmark::State& state)
{
    double zlibSeconds = 0;
    double crcSeconds = 0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        for (const std::vector<std::uint8_t>& channel : Channels())
            benchmark::DoNotOptimize(ComputeBlockCrc32(channel.data(), channel.size()));
        crcSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        zlibSeconds += ZlibCrc32OfEveryChannel();
        state.ResumeTiming();
    }
    const double megabytes = static_cast<double>(state.iterations() * AllChannelBytes()) / 1e6;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * AllChannelBytes()));
    state.counters["crc_MBps"] = megabytes / crcSeconds;
    state.counters["zlib_MBps"] = megabytes / zlibSeconds;
    state.counters["of_zlib"] = zlibSeconds / crcSeconds;
}
BENCHMARK(BM_RawBlockCrc32)->Unit(benchmark::kMillisecond);

// The same checksum a byte at a time through one 256-entry table: the reference for BM_RawBlockCrc32.
std::uint32_t BytewiseCrc32(const std::uint8_t* bytes, std::size_t length)
{
    static const std::array<std::uint32_t, 256> table = []
    {
        std::array<std::uint32_t, 256> all{};
        for (std::uint32_t i = 0; i < 256; ++i)
        {
            std::uint32_t value = i;
            for (int bit = 0; bit < 8; ++bit)
                value = (value & 1) ? (value >> 1) ^ 0xEDB88320u : value >> 1;
            all[i] = value;
        }
        return all;
    }();
    std::uint32_t crc = 0;
    for (std::size_t i = 0; i < length; ++i)
        crc = table[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
    return crc;
}

void BM_RawBytewiseCrc32(benchmark::State& state)
{
    for (auto _ : state)
        for (const std::vector<std::uint8_t>& channel : Channels())
            benchmark::DoNotOptimize(BytewiseCrc32(channel.data(), channel.size()));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * AllChannelBytes()));
}
BENCHMARK(BM_RawBytewiseCrc32)->Unit(benchmark::kMillisecond);

// A marker search through every byte of the file: each 'D' found is looked at and the search goes on.
void BM_RawMemchrOverTheFile(benchmark::State& state)
{
    const std::string bytes = oracle::ReadFile(Ride());
    for (auto _ : state)
    {
        std::size_t hits = 0;
        const char* at = bytes.data();
        const char* end = bytes.data() + bytes.size();
        while ((at = static_cast<const char*>(std::memchr(at, 'D', static_cast<std::size_t>(end - at)))) != nullptr)
        {
            ++hits;
            ++at;
        }
        benchmark::DoNotOptimize(hits);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_RawMemchrOverTheFile)->Unit(benchmark::kMillisecond);

// Saving a changed first block of a ride of n blocks: the new block goes to the end and the old one's
// range is cut out, so the whole tail moves down once.
void BM_SaveChangedBlock(benchmark::State& state)
{
    const std::int32_t count = static_cast<std::int32_t>(state.range(0));
    const std::filesystem::path path = BenchFile("tg-bench-save");
    WriteRide(path, count);
    VBaseDataFile file;
    file.Open(platform::ToWide(path), VFileOpenMode::ReadWrite);
    state.counters["file_MB"] = static_cast<double>(file.GetFileSize()) / 1e6;
    for (auto _ : state)
    {
        const std::int32_t type = static_cast<std::int32_t>(file.GetEntry(0)->copy.GetDataType());
        WriteChannel(file, type, Channels()[static_cast<std::size_t>(type - FirstType)]);
    }
    file.Close();
    std::filesystem::remove(path);
}
BENCHMARK(BM_SaveChangedBlock)->Unit(benchmark::kMillisecond)->Arg(5)->Arg(20)->Arg(60)->Iterations(3);
} // namespace
