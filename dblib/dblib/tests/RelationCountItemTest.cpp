// The record counts by relation as the engine gives them: four bytes a count, eight past what four hold, with
// nothing in the value that tells the two apart but the ascending ids.

#include <gtest/gtest.h>

#include "baselib/strlib/VException.h"
#include "dblib/dblib/RelationCountItem.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace
{
// The value as the engine writes it: each id in two bytes, each count in the fewest of four or eight bytes.
std::string Encoded(const std::vector<std::pair<std::int32_t, std::int64_t>>& counts)
{
    std::string value;
    const auto put = [&](std::uint64_t number, int bytes)
    {
        for (int byte = 0; byte < bytes; ++byte)
            value += static_cast<char>((number >> (8 * byte)) & 0xff);
    };
    for (const auto& [relation, count] : counts)
    {
        put(static_cast<std::uint64_t>(relation), 2);
        put(static_cast<std::uint64_t>(count), count > 0x7fffffff ? 8 : 4);
    }
    return value;
}
} // namespace

TEST(RelationCountItem, EveryCountIsReadWhetherInFourBytesOrInEight)
{
    const std::vector<std::vector<std::pair<std::int32_t, std::int64_t>>> cases = {
        {},
        {{128, 1}},
        {{0, 3}, {128, 70000}, {300, 0x7fffffff}},
        // Past four bytes: first, between others, last, and two of them together.
        {{128, 0x80000000LL}, {129, 5}},
        {{6, 2}, {140, 5000000000LL}, {141, 12}, {142, 1}},
        {{140, 17}, {141, 0x123456789ALL}},
        {{140, 0x100000000LL}, {141, 0x7fffffffffffLL}, {200, 9}},
        // Counts whose two high bytes look like an id: the four-byte reading still fits, and it is the one.
        {{128, 0x01000001}, {129, 0x02000002}, {130, 0x03000003}},
    };
    for (const auto& counts : cases)
    {
        const std::string value = Encoded(counts);
        const std::map<std::int32_t, std::int64_t> expected(counts.begin(), counts.end());
        EXPECT_EQ(ReadRelationCounts(value.data(), value.size()), expected) << value.size() << " bytes";
    }
}

TEST(RelationCountItem, AValueThatNoReadingFitsIsRefusedNotReadPastItsEnd)
{
    // Cut within an id or a count: every length but those of whole entries (6, and 10 read as one count of eight).
    const std::string whole = Encoded({{128, 5}, {129, 6}});
    for (const std::size_t length : {1, 2, 3, 5, 7, 8, 9, 11})
        EXPECT_THROW(ReadRelationCounts(whole.data(), length), VSimpleException) << length << " bytes";
    // Ids that do not ascend, and a count of none, which the engine never writes.
    for (const std::string& value : {Encoded({{129, 5}, {128, 6}}), std::string("\x80\0\0\0\0\0", 6)})
        EXPECT_THROW(ReadRelationCounts(value.data(), value.size()), VSimpleException);
}
