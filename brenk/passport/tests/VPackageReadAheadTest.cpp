// The packages read ahead of their importers: never more than a few waiting for their takers, read on as each is taken
// so that reading and importing overlap, a value wanted out of order still read, and the thread ended at once when
// the run ends, also on a read that failed.

#include "brenk/passport/VPackageReadAhead.h"

#include "baselib/time/tests/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <numeric>
#include <stdexcept>
#include <vector>

namespace
{
using VReadAhead = VPackageReadAhead<int, int>;
constexpr int Keys = 10;

// Counts the reads and the most values it saw read and not taken when a read began.
struct VReads
{
    std::atomic<int> reads{0};
    std::atomic<int> taken{0};
    std::atomic<int> mostAhead{0};
    int failing = -1;

    VReadAhead::VRead Reader()
    {
        return [this](const int& key, const std::stop_token&)
        {
            const int ahead = reads++ - taken;
            for (int most = mostAhead; ahead > most && !mostAhead.compare_exchange_weak(most, ahead);)
            {
            }
            if (key == failing)
                throw std::runtime_error("пакет повреждён");
            return key * 10;
        };
    }
};

std::vector<int> AllKeys()
{
    std::vector<int> keys(Keys);
    std::iota(keys.begin(), keys.end(), 0);
    return keys;
}
} // namespace

TEST(PackageReadAhead, ReadsAFewAheadOfTheTakerAndGoesOnAsEachIsTaken)
{
    VReads reads;
    VReadAhead ahead(AllKeys(), reads.Reader());
    ASSERT_TRUE(WaitFor([&] { return reads.reads == static_cast<int>(VReadAhead::Ahead); }));
    for (int key = 0; key < Keys; ++key)
    {
        EXPECT_EQ(ahead.Take(key), key * 10);
        ++reads.taken;
        // The next ones are read while the taker works on this one.
        const int due = std::min(Keys, key + 1 + static_cast<int>(VReadAhead::Ahead));
        EXPECT_TRUE(WaitFor([&] { return reads.reads >= due; })) << "after " << key;
    }
    EXPECT_EQ(reads.reads, Keys) << "each read once";
    EXPECT_LE(reads.mostAhead, static_cast<int>(VReadAhead::Ahead)) << "never more read ahead than the bound";
}

TEST(PackageReadAhead, AValueTakenOutOfOrderIsReadThoughTheOthersWait)
{
    VReads reads;
    VReadAhead ahead(AllKeys(), reads.Reader());
    ASSERT_TRUE(WaitFor([&] { return reads.reads == static_cast<int>(VReadAhead::Ahead); }));
    EXPECT_EQ(ahead.Take(7), 70);
    EXPECT_EQ(ahead.Take(0), 0);
    EXPECT_EQ(ahead.Take(42), 420) << "a key never read ahead is read by its taker";
}

// A value whose taker never comes (its file counted already, its step not run) keeps no place of the bound: the
// thread stays as far ahead of the last value taken as ever, and each taker finds its value read.
TEST(PackageReadAhead, AValueNobodyTakesHoldsBackNoRead)
{
    VReads reads;
    VReadAhead ahead(AllKeys(), reads.Reader());
    for (int key = 0; key < Keys; key += 2)
    {
        EXPECT_EQ(ahead.Take(key), key * 10);
        const int due = std::min(Keys, key + 1 + static_cast<int>(VReadAhead::Ahead));
        EXPECT_TRUE(WaitFor([&] { return reads.reads >= due; }, std::chrono::seconds(5))) << "after " << key;
    }
    EXPECT_EQ(reads.reads, Keys) << "each read once";
}

// Light values (the small packages of the first steps) hold no place of the bound: the thread reads past them to the
// Ahead values that are not light before any is taken, and the light ones after a take do not hold it back either;
// a light value taken, in its turn or out of order, makes no room for more: no read ever begins with more than Ahead
// heavy values past the furthest one taken.
TEST(PackageReadAhead, LightValuesHoldNoPlaceOfTheBound)
{
    // The values of the keys 0 to 3 and 6 are light.
    const auto light = [](const int& value) { return value < 40 || value == 60; };
    std::atomic<int> reads{0};
    std::atomic<int> furthestTaken{-1};
    std::atomic<int> mostHeavy{0};
    VReadAhead ahead(
        AllKeys(),
        [&](const int& key, const std::stop_token&)
        {
            // The heavy values begun (this one too) past the furthest one taken; those passed over hold no place.
            int heavy = 0;
            for (int before = furthestTaken + 1; before <= key; ++before)
                heavy += light(before * 10) ? 0 : 1;
            for (int most = mostHeavy; heavy > most && !mostHeavy.compare_exchange_weak(most, heavy);)
            {
            }
            ++reads;
            return key * 10;
        },
        light);
    const auto take = [&](int key)
    {
        furthestTaken = key;
        return ahead.Take(key);
    };
    const int firstHeavy = 4;
    ASSERT_TRUE(WaitFor([&] { return reads == firstHeavy + static_cast<int>(VReadAhead::Ahead); }));
    EXPECT_EQ(take(0), 0);
    EXPECT_EQ(take(4), 40);
    // 5 is read already; 6 is light, so 7 comes as the second heavy value past 4.
    EXPECT_TRUE(WaitFor([&] { return reads == 8; })) << reads;
    // Taken out of order, the light 6 makes room for 8 alone: 7 and 8 are the two heavy values past it.
    EXPECT_EQ(take(6), 60);
    EXPECT_TRUE(WaitFor([&] { return reads >= 9; })) << reads;
    EXPECT_EQ(take(9), 90);
    EXPECT_TRUE(WaitFor([&] { return reads == Keys; }));
    EXPECT_EQ(mostHeavy, static_cast<int>(VReadAhead::Ahead)) << "never more heavy values read ahead than the bound";
}

// The run ends (done, failed or stopped by the program's end) while the thread waits for room, or after a read that
// failed: the read-ahead ends without its values taken.
TEST(PackageReadAhead, TheThreadEndsAtTheRunsEndWhileItWaitsAndAfterAFailedRead)
{
    for (const int failing : {-1, 1})
    {
        SCOPED_TRACE(failing);
        VReads reads;
        reads.failing = failing;
        auto ahead = std::make_unique<VReadAhead>(AllKeys(), reads.Reader());
        ASSERT_TRUE(WaitFor([&] { return reads.reads == static_cast<int>(VReadAhead::Ahead); }));
        if (failing >= 0)
        {
            EXPECT_EQ(ahead->Take(0), 0);
            EXPECT_THROW(ahead->Take(failing), std::runtime_error);
        }
        ahead.reset();
        EXPECT_LE(reads.reads, static_cast<int>(VReadAhead::Ahead) + 2);
    }
}

// The run ends while the thread reads a package far too large to finish meanwhile: the read is given up at its next
// block, and the read-ahead ends at once instead of after the whole package.
TEST(PackageReadAhead, AReadUnderWayIsGivenUpAtItsNextBlockWhenTheRunEnds)
{
    std::atomic<long> blocks{0};
    std::atomic<bool> stopped{false};
    const auto endless = [&](const int& key, const std::stop_token& stop)
    {
        // A minute of blocks at least: more than any end of a run may wait for.
        const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (std::chrono::steady_clock::now() < until)
        {
            if (stop.stop_requested())
            {
                stopped = true;
                throw std::runtime_error("чтение прервано");
            }
            ++blocks;
        }
        return key;
    };
    auto ahead = std::make_unique<VReadAhead>(AllKeys(), endless);
    ASSERT_TRUE(WaitFor([&] { return blocks > 0; }));
    ahead.reset();
    EXPECT_TRUE(stopped);
}
