#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <random>
#include <thread>
#include <vector>

#include <unistd.h>

#include "c4flib/BlockCrc32.h"
#include "c4flib/VTrailingChecksum.h"

namespace
{
// Fills the buffer from the start in pieces of random lengths from a seed, reporting each, as a decompression does;
// the trailing sum, or nothing when the owner gives up after the given number of pieces.
std::optional<std::uint32_t> FillAndSum(std::vector<std::uint8_t>& buffer, std::uint32_t seed, int givesUpAfter)
{
    std::mt19937 random(seed);
    VTrailingChecksum sum(buffer.data(), buffer.size(), {});
    std::size_t filled = 0;
    for (int piece = 0; filled < buffer.size(); ++piece)
    {
        if (piece == givesUpAfter)
            return std::nullopt;
        const std::size_t end = std::min(buffer.size(), filled + 1 + random() % 300000);
        for (; filled < end; ++filled)
            buffer[filled] = static_cast<std::uint8_t>(random());
        sum.Filled(end);
    }
    return sum.Result();
}
} // namespace

// Sums over one buffer after another on several threads at once, some given up half way, reuse the kept helpers:
// every whole one gives the checksum of its bytes.
TEST(TrailingChecksum, GivesTheBlockChecksumOnKeptHelpersOnSeveralThreads)
{
    const auto run = [](std::uint32_t first, std::vector<std::string>& wrong)
    {
        for (std::uint32_t seed = first; seed < first + 40; ++seed)
        {
            std::vector<std::uint8_t> buffer(1 + seed * 7919 % 3000000);
            const std::optional<std::uint32_t> sum = FillAndSum(buffer, seed, seed % 5 == 0 ? 2 : -1);
            if (sum && *sum != ComputeBlockCrc32(buffer.data(), buffer.size()))
                wrong.push_back(std::to_string(seed));
        }
    };
    std::vector<std::vector<std::string>> wrong(4);
    std::vector<std::thread> threads;
    for (std::uint32_t i = 0; i < wrong.size(); ++i)
        threads.emplace_back(run, 1000 * i, std::ref(wrong[i]));
    for (std::thread& thread : threads)
        thread.join();
    for (const auto& seeds : wrong)
        EXPECT_TRUE(seeds.empty()) << ::testing::PrintToString(seeds);
}

// A child forked from a process that kept helpers has none of their threads: its sums start helpers of its own
// and end, instead of waiting for threads that do not run there.
TEST(TrailingChecksum, AForkedChildSumsWithHelpersOfItsOwn)
{
    std::vector<std::uint8_t> buffer(2000000);
    ASSERT_TRUE(FillAndSum(buffer, 1, -1));
    const auto child = [&buffer]
    {
        alarm(60);
        for (std::uint32_t seed = 2; seed < 6; ++seed)
        {
            const std::optional<std::uint32_t> sum = FillAndSum(buffer, seed, -1);
            if (sum != ComputeBlockCrc32(buffer.data(), buffer.size()))
                std::_Exit(1);
        }
        std::_Exit(0);
    };
    EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "");
}
