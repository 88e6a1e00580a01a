// Ride data files: opening (the block scan), reading a compressed parameter block, and replacing a block in
// front of a long tail.

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <string>

#include "c4flib/VDataBlock.h"
#include "c4flib/VMainFile.h"

namespace
{
constexpr std::uint64_t Frames = 1 << 20; // one value per frame, as in a long ride

std::filesystem::path BenchFile(const char* name)
{
    return std::filesystem::temp_directory_path() / name;
}

void WriteDoubles(VBaseDataFile& file, std::int32_t dataType, VBlockCompression compression)
{
    VDataBlock block;
    block.Create(dataType, VElementType::Double, Frames * 8, Frames, 8, 1, VBlockLayout::Records, compression);
    std::mt19937 random(dataType);
    std::uint8_t* data = block.GetWritableData();
    double value = 0;
    for (std::uint64_t i = 0; i < Frames; ++i)
    {
        value += 0.25 + (random() % 100) * 1e-4;
        std::memcpy(data + 8 * i, &value, 8);
    }
    block.Write(file);
}

// A ride of 40 parameter blocks of 8 MiB uncompressed each.
std::filesystem::path MakeRide()
{
    const std::filesystem::path path = BenchFile("tg-bench-ride.c4f");
    VBaseDataFile file;
    file.Open(path.wstring(), VFileOpenMode::Create);
    for (std::int32_t type = 20; type < 60; ++type)
        WriteDoubles(file, type, type % 2 ? VBlockCompression::Zstd : VBlockCompression::Plain);
    return path;
}

void BM_OpenRideFile(benchmark::State& state)
{
    const std::filesystem::path path = MakeRide();
    for (auto _ : state)
    {
        VBaseDataFile file;
        file.Open(path.wstring(), VFileOpenMode::Read);
        benchmark::DoNotOptimize(file.GetBlockCount());
    }
    std::filesystem::remove(path);
}
BENCHMARK(BM_OpenRideFile)->Unit(benchmark::kMillisecond);

void BM_ReadCompressedBlock(benchmark::State& state)
{
    const std::filesystem::path path = MakeRide();
    VBaseDataFile file;
    file.Open(path.wstring(), VFileOpenMode::Read);
    for (auto _ : state)
    {
        VDataBlock block;
        block.LoadByType(file, 21, VPayloadUse::Copy);
        benchmark::DoNotOptimize(block.GetData());
    }
    state.SetBytesProcessed(state.iterations() * Frames * 8);
    file.Close();
    std::filesystem::remove(path);
}
BENCHMARK(BM_ReadCompressedBlock)->Unit(benchmark::kMillisecond);

void BM_ReplaceFirstBlock(benchmark::State& state)
{
    const std::filesystem::path path = MakeRide();
    VBaseDataFile file;
    file.Open(path.wstring(), VFileOpenMode::ReadWrite);
    std::int32_t type = 20;
    for (auto _ : state)
    {
        // The block replaced is always the first one, so the whole tail moves.
        WriteDoubles(file, type, VBlockCompression::Plain);
        type = static_cast<std::int32_t>(file.GetEntry(0)->copy.GetDataType());
    }
    file.Close();
    std::filesystem::remove(path);
}
BENCHMARK(BM_ReplaceFirstBlock)->Unit(benchmark::kMillisecond)->Iterations(5);
} // namespace
