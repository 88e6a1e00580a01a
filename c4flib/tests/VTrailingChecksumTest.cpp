#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <random>
#include <thread>
#include <vector>

#include <poll.h>
#include <sys/wait.h>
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

namespace
{
volatile std::sig_atomic_t terminationAsked = 0;

void AskTermination(int)
{
    terminationAsked = 1;
}

// The child's work until SIGTERM: sum after sum of a long block, each given up as soon as the end is asked for, as a
// program's read stops; one byte on the pipe once a few sums went through and the helper is in its stride. Then the child ends as a program does, its
// kept helpers joined at exit.
[[noreturn]] void SumUntilTerminated(int ready)
{
    std::signal(SIGTERM, AskTermination);
    std::vector<std::uint8_t> buffer(8 << 20);
    std::minstd_rand random(1);
    for (std::uint32_t round = 0; terminationAsked == 0; ++round)
    {
        VTrailingChecksum sum(buffer.data(), buffer.size(), {});
        for (std::size_t filled = 0; filled < buffer.size() && terminationAsked == 0; filled += 65536)
        {
            // At about the pace of a decompression.
            for (std::size_t at = filled; at < filled + 65536; ++at)
                buffer[at] = static_cast<std::uint8_t>(random());
            sum.Filled(filled + 65536);
            if (round == 3 && filled == 0)
                static_cast<void>(::write(ready, "r", 1));
        }
        if (terminationAsked == 0)
            static_cast<void>(sum.Result());
    }
    std::exit(0);
}
} // namespace

// SIGTERM while helpers sum: the program ends within seconds, its helpers joined, nothing left waiting.
TEST(TrailingChecksum, SigtermWhileTheHelperSumsEndsTheProgramWithinSeconds)
{
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    const pid_t child = ::fork();
    if (child == 0)
    {
        ::close(pipeEnds[0]);
        SumUntilTerminated(pipeEnds[1]);
    }
    ::close(pipeEnds[1]);
    pollfd ready{pipeEnds[0], POLLIN, 0};
    ASSERT_EQ(::poll(&ready, 1, 30000), 1) << "the child never began to sum";
    ::close(pipeEnds[0]);
    // Into the middle of a sum.
    ::poll(nullptr, 0, 2);
    ASSERT_EQ(::kill(child, SIGTERM), 0);
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    int status = 0;
    pid_t ended = 0;
    while ((ended = ::waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < limit)
        ::poll(nullptr, 0, 10);
    if (ended == 0)
    {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        FAIL() << "the child still ran 5 s after SIGTERM";
    }
    ASSERT_EQ(ended, child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
