#include "dblib/dblib/VIBBlobData.h"

#include "baselib/strlib/VException.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace
{
// Hands out a stored value in segments of at most `segment` bytes, then the end of the BLOB; fails once
// `failAfter` segments were given, when set.
class VStoredBlob
{
public:
    VStoredBlob(std::string bytes, size_t segment, int failAfter = -1)
        : bytes(std::move(bytes)), segment(segment), failAfter(failAfter)
    {
    }

    VBlobSegmentReader Reader()
    {
        return [this](unsigned short& read, unsigned short size, char* buffer) -> ISC_STATUS
        {
            read = 0;
            if (failAfter >= 0 && calls++ == failAfter)
                return isc_bad_segstr_handle;
            if (offset == bytes.size())
                return isc_segstr_eof;
            const size_t count = std::min({segment, static_cast<size_t>(size), bytes.size() - offset});
            std::memcpy(buffer, bytes.data() + offset, count);
            offset += count;
            read = static_cast<unsigned short>(count);
            return 0;
        };
    }

private:
    std::string bytes;
    size_t segment;
    int failAfter;
    int calls = 0;
    size_t offset = 0;
};
} // namespace

TEST(BlobSegments, ReadingStopsAtTheLimitAndAtTheEnd)
{
    const std::string value = "0123456789";
    for (const std::uint64_t limit : {std::uint64_t{0}, std::uint64_t{6}, std::uint64_t{10}, std::uint64_t{1000}})
    {
        SCOPED_TRACE(limit);
        VStoredBlob blob(value, 4);
        std::string read;
        EXPECT_EQ(ReadBlobSegments(blob.Reader(), 4, limit,
                                   [&read](const char* bytes, size_t count) { read.append(bytes, count); }),
                  0);
        EXPECT_EQ(read, value.substr(0, std::min<std::uint64_t>(limit, value.size())));
    }
}

TEST(BlobSegments, ASegmentThatCannotBeReadIsReturned)
{
    VStoredBlob blob("0123456789", 4, 2);
    std::string read;
    EXPECT_EQ(ReadBlobSegments(blob.Reader(), 4, 1000,
                               [&read](const char* bytes, size_t count) { read.append(bytes, count); }),
              isc_bad_segstr_handle);
    EXPECT_EQ(read, "01234567");
}

TEST(BlobSegments, ABlobIsReadWholeOrNotAtAll)
{
    struct Case
    {
        std::uint64_t announced;
        bool whole;
        std::string expected;
    };
    // Ten stored bytes; the reading trusts the announced length but never a shorter delivery.
    const Case cases[] = {
        {10, true, "0123456789"}, {6, true, "012345"}, {0, true, ""}, {11, false, ""}, {4096, false, ""}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.announced);
        VStoredBlob blob("0123456789", 4);
        const unsigned char old[] = {'o', 'l', 'd'};
        VIBBlobData data(old, sizeof(old));
        if (c.whole)
        {
            EXPECT_EQ(ReadAnnouncedBlob(blob.Reader(), 4, c.announced, data), 0);
            ASSERT_EQ(data.length, c.announced);
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(data.data.get()), data.length), c.expected);
        }
        else
        {
            EXPECT_THROW(ReadAnnouncedBlob(blob.Reader(), 4, c.announced, data), VSimpleException);
            ASSERT_EQ(data.length, 3u);
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(data.data.get()), data.length), "old");
        }
    }
}

TEST(BlobSegments, ASegmentThatCannotBeReadLeavesTheBufferAsItWas)
{
    VStoredBlob blob("0123456789", 4, 1);
    VIBBlobData data;
    EXPECT_EQ(ReadAnnouncedBlob(blob.Reader(), 4, 10, data), isc_bad_segstr_handle);
    EXPECT_EQ(data.length, 0u);
    EXPECT_EQ(data.data, nullptr);
}
