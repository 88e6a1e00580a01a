// The key set that the threads checking a package's files fill together.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "baselib/threads/tests/VTestThread.h"
#include "brenk/passport/VPackageKeys.h"

namespace
{
using VKey = VPackageKeys::VKey;

VKey Way(int way)
{
    return {L"1000", L"путь " + std::to_wstring(way)};
}

// The first and last rows of each run of each key.
std::vector<std::vector<std::pair<std::int64_t, std::int64_t>>>
Pairs(const std::vector<std::vector<VPackageKeys::VRowRun>>& runs)
{
    std::vector<std::vector<std::pair<std::int64_t, std::int64_t>>> pairs;
    for (const auto& key : runs)
    {
        pairs.emplace_back();
        for (const VPackageKeys::VRowRun& run : key)
            pairs.back().emplace_back(run.first, run.last);
    }
    return pairs;
}
} // namespace

TEST(PackageKeys, ABrokenFileAmongGoodOnesTakesItsOwnKeysAlongAndLeavesTheSharedOnes)
{
    // Five files noted at once, each on a thread of its own, from a seed: runs of rows of one way, ways drawn from a
    // pool, so that files share ways and name ways of their own. The third file breaks off and is dropped.
    for (unsigned seed = 1; seed <= 20; ++seed)
    {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        constexpr int Files = 5;
        constexpr int Broken = 2;
        std::vector<std::vector<int>> rows(Files);
        for (std::vector<int>& file : rows)
            for (int run = 0; run < 200; ++run)
                file.insert(file.end(), 1 + random() % 4, static_cast<int>(random() % 60));
        VPackageKeys keys;
        std::vector<VPackageKeys::VFileKeys> files;
        for (int file = 0; file < Files; ++file)
            files.emplace_back(file);
        {
            std::vector<VTestThread> threads;
            for (int file = 0; file < Files; ++file)
                threads.emplace_back(
                    [&, file]
                    {
                        for (int way : rows[file])
                            keys.Note(files[file], Way(way));
                    });
        }
        // The ways in the order of their first rows along the files taken, each once, with the runs of their rows
        // along the files taken, and those of every file.
        std::vector<VKey> expected;
        std::vector<std::vector<std::pair<std::int64_t, std::int64_t>>> expectedRuns;
        std::int64_t before = 0;
        std::vector<int> named(60, 0);
        for (int file = 0; file < Files; ++file)
        {
            std::vector<bool> inFile(60, false);
            for (int way : rows[file])
                inFile[way] = true;
            for (int way = 0; way < 60; ++way)
                named[way] += inFile[way] && file != Broken ? 1 : 0;
            if (file == Broken)
                continue;
            for (std::size_t row = 0; row < rows[file].size(); ++row)
            {
                const VKey way = Way(rows[file][row]);
                auto at = std::find(expected.begin(), expected.end(), way);
                const std::int64_t place = before + static_cast<std::int64_t>(row);
                if (at == expected.end())
                {
                    expected.push_back(way);
                    expectedRuns.emplace_back();
                    at = std::prev(expected.end());
                }
                auto& runs = expectedRuns[static_cast<std::size_t>(at - expected.begin())];
                if (row > 0 && rows[file][row - 1] == rows[file][row])
                    runs.back().second = place;
                else
                    runs.emplace_back(place, place);
            }
            before += static_cast<std::int64_t>(rows[file].size());
        }
        keys.Drop(files[Broken]);
        EXPECT_EQ(files[Broken].Size(), 0u);
        // The broken file's own ways are gone, those that good files name too are kept.
        EXPECT_EQ(keys.Size(), expected.size());
        std::vector<VPackageKeys::VFileKeys*> taken;
        for (int file = 0; file < Files; ++file)
            if (file != Broken)
                taken.push_back(&files[file]);
        std::vector<std::vector<VPackageKeys::VRowRun>> runs;
        EXPECT_EQ(keys.Take(taken, &runs), expected);
        EXPECT_EQ(Pairs(runs), expectedRuns);
        EXPECT_EQ(keys.Size(), 0u);
    }
}

TEST(PackageKeys, AFileThatNamesAKeyAgainNotesItOnceAndADropMatchesEveryNoting)
{
    VPackageKeys keys;
    VPackageKeys::VFileKeys first(0);
    VPackageKeys::VFileKeys second(1);
    // Two files that name one way in turns, as files checked at once do.
    for (int turn = 0; turn < 3; ++turn)
    {
        keys.Note(first, Way(1));
        keys.Note(second, Way(1));
        keys.Note(second, Way(2));
    }
    keys.Note(first, Way(1));
    keys.Note(first, Way(3));
    EXPECT_EQ(keys.Size(), 3u);
    keys.Drop(second);
    // Way 2 only the dropped file named; way 1 the kept one names too, however the turns went, its rows one run of
    // the kept file's.
    EXPECT_EQ(keys.Size(), 2u);
    std::vector<std::vector<VPackageKeys::VRowRun>> runs;
    EXPECT_EQ(keys.Take({&first}, &runs), (std::vector<VKey>{Way(1), Way(3)}));
    EXPECT_EQ(Pairs(runs), (std::vector<std::vector<std::pair<std::int64_t, std::int64_t>>>{{{0, 3}}, {{4, 4}}}));
}
