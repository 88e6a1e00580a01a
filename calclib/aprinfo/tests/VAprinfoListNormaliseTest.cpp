/*
 * Checks the operations that turn a loose list of ranges into one that covers a span without holes
 * or overlaps. List builds the list from plain pairs, the operation changes it in place, and
 * RangesOf gives pairs back for comparison. The four operations differ in whether a hole is
 * stretched over, filled with a record or also reported as text. They treat an empty list
 * differently too, so each test includes one.
 */
#include "AprinfoTestRecords.h"
#include "calclib/aprinfo/VAprinfo.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace
{
using Ranges = std::vector<std::pair<double, double>>;

template <class T> VAprinfoParameter<T> List(const Ranges& ranges, std::int32_t value = 0)
{
    VAprinfoParameter<T> list;
    for (const auto& [base, end] : ranges)
    {
        T record;
        record.base = base;
        record.end = end;
        // Discarded at compile time for other record types, so they need no value member that
        // accepts an integer.
        if constexpr (std::is_same_v<T, VAprinfoIndexRecord>)
            record.value = value;
        list.Add(record);
    }
    return list;
}

template <class T> Ranges RangesOf(const VAprinfoParameter<T>& list)
{
    Ranges ranges;
    for (const T& record : list.GetRecords())
        ranges.emplace_back(record.base, record.end);
    return ranges;
}

// Kilometres 10 to 12 are 1000 m each from coordinate 0, so 1150 is kilometre 11, metre 150.
VAprinfo RisingKms()
{
    VAprinfo aprinfo;
    for (std::int32_t i = 0; i < 3; ++i)
    {
        VAprinfoKmRecord km;
        km.km = 10 + i;
        km.base = 1000.0 * i;
        km.end = 1000.0 * (i + 1);
        km.len = 1000;
        aprinfo.kmList.Add(km);
    }
    aprinfo.absCoordBase = 0;
    aprinfo.absCoordEnd = 3000;
    return aprinfo;
}
} // namespace

TEST(AprinfoListNormalise, FillGapsClosesSmallHolesAndFillsTheOthersWithTheDefault)
{
    struct Case
    {
        const char* name;
        Ranges input;
        Ranges expected;
        std::size_t defaults;
    };
    // Holes under 2 m close by moving an edge: the second record's 501.5 becomes 500, and the
    // outer edges move to the limits. From exactly 2 m a default record is inserted. In an overlap
    // the earlier record keeps its end, so the later one begins at 600.
    const std::vector<Case> cases{
        {"small holes at both ends and between", {{1, 500}, {501.5, 998.5}}, {{0, 500}, {500, 1000}}, 0},
        {"a 3 m hole at the end", {{1, 500}, {501.5, 997}}, {{0, 500}, {500, 997}, {997, 1000}}, 1},
        {"a hole of exactly 2 m", {{0, 500}, {502, 1000}}, {{0, 500}, {500, 502}, {502, 1000}}, 1},
        {"an overlap", {{0, 600}, {500, 1000}}, {{0, 600}, {600, 1000}}, 0},
        {"unsorted with a leading hole", {{500, 1000}, {100, 400}}, {{0, 100}, {100, 400}, {400, 500}, {500, 1000}}, 2},
        {"empty", {}, {}, 0},
    };
    // Input records have value 1, so counting sevens counts the inserted ones.
    VAprinfoIndexRecord defaultRecord = Index(0, 0, 7);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto list = List<VAprinfoIndexRecord>(c.input, 1);
        // FillGaps must leave this flag as it was, even when it inserts default records.
        list.SetDefault(c.input.empty());
        list.FillGaps(0, 1000, defaultRecord);
        EXPECT_EQ(RangesOf(list), c.expected);
        std::size_t defaults = 0;
        for (const auto& record : list.GetRecords())
            defaults += record.value == 7;
        EXPECT_EQ(defaults, c.defaults);
        EXPECT_EQ(list.IsDefault(), c.input.empty());
    }
}

TEST(AprinfoListNormalise, MakeContiguousChainsTheSortedRecordsOverTheRange)
{
    auto one = List<VAprinfoDistRecord>({{300, 400}});
    one.MakeContiguous(0, 1000);
    EXPECT_EQ(RangesOf(one), (Ranges{{0, 1000}}));

    // After sorting, a record begins where the previous one ended: 250 moves up to 300 and 600
    // back to 500. Nothing is inserted.
    auto several = List<VAprinfoDistRecord>({{600, 700}, {100, 300}, {250, 500}});
    several.MakeContiguous(0, 1000);
    EXPECT_EQ(RangesOf(several), (Ranges{{0, 300}, {300, 500}, {500, 1000}}));

    auto empty = List<VAprinfoDistRecord>({});
    empty.MakeContiguous(0, 1000);
    EXPECT_EQ(empty.GetCount(), 0u);
}

TEST(AprinfoListNormalise, MergeByPriorityLetsTheStructureWinOverItsApproaches)
{
    // Value 1 takes the shared stretch from 200 to 300, which cuts value 2 down to 100 to 200.
    // Uncovered parts become records with value 0.
    VAprinfoParameter<VAprinfoIndexRecord> bridges;
    bridges.Add(Index(100, 300, 2));
    bridges.Add(Index(200, 400, 1));
    bridges.MergeByPriority(0, 1000);
    ASSERT_EQ(bridges.GetCount(), 4u);
    const std::vector<std::tuple<double, double, std::int32_t>> expected{
        {0, 100, 0}, {100, 200, 2}, {200, 400, 1}, {400, 1000, 0}};
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        const auto& record = bridges.GetItem(i);
        EXPECT_EQ(std::make_tuple(record.base, record.end, record.value), expected[i]) << i;
    }

    // An empty list gives one zero record over the range, whereas MakeContiguous leaves it empty.
    VAprinfoParameter<VAprinfoIndexRecord> none;
    none.MergeByPriority(0, 1000);
    ASSERT_EQ(none.GetCount(), 1u);
    EXPECT_EQ(std::make_tuple(none.GetItem(0).base, none.GetItem(0).end, none.GetItem(0).value),
              std::make_tuple(0.0, 1000.0, 0));

    // A structure that begins before the range keeps its part inside it.
    VAprinfoParameter<VAprinfoIndexRecord> early;
    early.Add(Index(-300, 200, 1));
    early.MergeByPriority(0, 1000);
    ASSERT_EQ(early.GetCount(), 2u);
    EXPECT_EQ(std::make_tuple(early.GetItem(0).base, early.GetItem(0).end, early.GetItem(0).value),
              std::make_tuple(0.0, 200.0, 1));
}

TEST(AprinfoListNormalise, FillSpeedGapsStretchesShortHolesAndReportsTheLongerOnes)
{
    const VAprinfo aprinfo = RisingKms();
    struct Case
    {
        const char* name;
        Ranges input;
        Ranges expected;
        std::wstring gaps;
    };
    // The record before a hole stretches over 50 m, but 150 m gets a record of its own. Reporting
    // has a separate limit: 1.5 m goes unmentioned, while 10 m is listed. The end 3000 reads 13:0
    // although the list stops at kilometre 12.
    const std::vector<Case> cases{
        {"a 50 m hole", {{0, 1000}, {1050, 3000}}, {{0, 1050}, {1050, 3000}}, L" 11:0-11:50"},
        {"a 150 m hole", {{0, 1000}, {1150, 3000}}, {{0, 1000}, {1000, 1150}, {1150, 3000}}, L" 11:0-11:150"},
        {"a 1.5 m hole", {{0, 1000}, {1001.5, 3000}}, {{0, 1001.5}, {1001.5, 3000}}, L""},
        {"holes at the ends", {{10, 2850}}, {{0, 2850}, {2850, 3000}}, L" 10:0-10:10 12:850-13:0"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto speeds = List<VAprinfoSpeedRecord>(c.input);
        std::wstring gaps = L"old";
        EXPECT_TRUE(speeds.FillSpeedGaps(0, 3000, &aprinfo, gaps));
        EXPECT_EQ(RangesOf(speeds), c.expected);
        EXPECT_EQ(gaps, c.gaps);
    }

    // Without a container there are no kilometres to name the hole by, yet its record is still
    // inserted.
    auto withoutContainer = List<VAprinfoSpeedRecord>({{0, 1000}, {1150, 3000}});
    std::wstring gaps;
    EXPECT_TRUE(withoutContainer.FillSpeedGaps(0, 3000, nullptr, gaps));
    EXPECT_EQ(gaps, L"");
    EXPECT_EQ(withoutContainer.GetCount(), 3u);

    // An empty list is what makes the call return false; reported gaps still return true.
    VAprinfoParameter<VAprinfoSpeedRecord> empty;
    EXPECT_FALSE(empty.FillSpeedGaps(0, 3000, &aprinfo, gaps));
    EXPECT_EQ(gaps, L" список пуст");
    EXPECT_EQ(empty.GetCount(), 0u);
}
