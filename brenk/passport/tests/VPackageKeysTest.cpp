// The key set that the threads checking a package's files fill together.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <random>
#include <string>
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
        // The ways in the order of their first rows along the files taken, each once, with the places of their last
        // rows along the files taken, and those of every file.
        std::vector<VKey> expected;
        std::vector<std::int64_t> expectedLastRows;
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
                if (at == expected.end())
                {
                    expected.push_back(way);
                    expectedLastRows.push_back(0);
                    at = std::prev(expected.end());
                }
                expectedLastRows[static_cast<std::size_t>(at - expected.begin())] =
                    before + static_cast<std::int64_t>(row);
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
        std::vector<std::int64_t> lastRows;
        EXPECT_EQ(keys.Take(taken, &lastRows), expected);
        EXPECT_EQ(lastRows, expectedLastRows);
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
    // Way 2 only the dropped file named; way 1 the kept one names too, however the turns went, its last row the
    // kept file's last noting of it.
    EXPECT_EQ(keys.Size(), 2u);
    std::vector<std::int64_t> lastRows;
    EXPECT_EQ(keys.Take({&first}, &lastRows), (std::vector<VKey>{Way(1), Way(3)}));
    EXPECT_EQ(lastRows, (std::vector<std::int64_t>{3, 4}));
}
