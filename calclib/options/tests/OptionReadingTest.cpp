// The option change count and the readings kept until it moves.

#include "calclib/options/VDetectOptions.h"
#include "calclib/options/VOptionReading.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <utility>

TEST(OptionChangeCount, MovesWithEveryWayAValueCanChange)
{
    const std::pair<const char*, std::function<void(VDetectOptions&)>> changes[] = {
        {"SetValue", [](VDetectOptions& o) { o.GetVar(L"USE_LEVEL").SetValue(L"Нет"); }},
        {"SetChoice", [](VDetectOptions& o) { o.GetVar(L"WIDTH_SOURCE").SetChoice(0); }},
        {"ResetToDefaults", [](VDetectOptions& o) { o.ResetToDefaults(); }},
        {"copy assignment", [](VDetectOptions& o) { o = VDetectOptions(); }},
        {"assignment of an empty set", [](VDetectOptions& o) { static_cast<VOptionSet&>(o) = VOptionSet(); }},
    };
    for (const auto& [name, change] : changes)
    {
        SCOPED_TRACE(name);
        // The set is built before the count is taken, so its construction cannot pass for the
        // change under test.
        VDetectOptions options;
        const std::uint64_t before = OptionChangeCount();
        change(options);
        EXPECT_NE(OptionChangeCount(), before);
    }
}

TEST(OptionReading, ReadsAgainOnlyAfterAChangeAndKeepsNothingFromAFailedRead)
{
    VDetectOptions options;
    int reads = 0;
    bool fail = false;
    const auto read = [&]
    {
        // Counted before the throw, so a failed attempt is included in the number of reads.
        ++reads;
        if (fail)
            throw std::runtime_error("unreadable");
        return options.GetVar(L"USE_LEVEL").IsYes();
    };
    VOptionReading<bool> reading;
    // The default is taken as found, and the later steps set its opposite, so the test holds
    // whichever value USE_LEVEL starts with.
    const bool initial = reading.Get(read);
    EXPECT_EQ(reading.Get(read), initial);
    EXPECT_EQ(reads, 1);

    options.GetVar(L"USE_LEVEL").SetValue(initial ? L"Нет" : L"Да");
    EXPECT_EQ(reading.Get(read), !initial);
    EXPECT_EQ(reads, 2);

    fail = true;
    options.GetVar(L"USE_LEVEL").SetValue(initial ? L"Да" : L"Нет");
    EXPECT_THROW(reading.Get(read), std::runtime_error);
    fail = false;
    // No option has changed since the failed read, yet the reader must run again: had the failure
    // marked the reading as current, this would return the older value, !initial. The four reads
    // are the first one, the one after the change, the failed one and this one.
    EXPECT_EQ(reading.Get(read), initial);
    EXPECT_EQ(reads, 4);
}
