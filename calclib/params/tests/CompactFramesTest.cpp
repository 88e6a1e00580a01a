// A run of frame records kept compact gives every record back bit for bit, whatever changed from one to the next.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <limits>
#include <map>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "c4flib/paramdesc/parameters.h"
#include "calclib/params/VCompactFrames.h"

namespace
{
// Records of which each changes other members of the one before: channels, counters, values equal but written
// otherwise (-0 after 0, a NaN), the members held whole and values that change back.
std::vector<VKespParameter> Records()
{
    std::vector<VKespParameter> records;
    VKespParameter frame;
    const auto texts = std::make_shared<const std::wstring>(L"перегон");
    for (int i = 0; i < 40; ++i)
    {
        frame.absCoord = 1000.0 + 0.25 * i;
        frame.pointNumber = i;
        VConstValueChecker& level = frame.Slot(PRM_LEVEL);
        level.Check(static_cast<float>(i % 7), i % 11 == 0, 3);
        frame.Slot(PRM_PPR_ZAZOR_LEFT).value = i % 3 == 0 ? 0.0f : -0.0f;
        frame.means[2].level.value = i % 5 == 0 ? std::numeric_limits<float>::quiet_NaN() : static_cast<float>(i);
        frame.gps[1].value = 55.0 + i * 1e-6;
        frame.markFlags[13] = i % 4 == 1;
        frame.opMark.flags[2] = i % 6 == 2;
        if (i % 9 == 4)
            frame.wayMarkers[i] = -i;
        else
            frame.wayMarkers.clear();
        frame.placeTexts[1] = i % 2 == 0 ? texts : nullptr;
        frame.wayCoord = VWayCoord(12 + i / 20, static_cast<float>(i % 20) * 0.25f);
        frame.valid = static_cast<std::uint8_t>(i % 2);
        records.push_back(frame);
    }
    return records;
}

void ExpectSame(const VKespParameter& expected, const VKespParameter& kept)
{
    EXPECT_EQ(expected.absCoord, kept.absCoord);
    EXPECT_EQ(expected.pointNumber, kept.pointNumber);
    const VConstValueChecker& level = expected.Slot(PRM_LEVEL);
    const VConstValueChecker& keptLevel = kept.Slot(PRM_LEVEL);
    EXPECT_EQ(level.value, keptLevel.value);
    EXPECT_EQ(level.prevValue, keptLevel.prevValue);
    EXPECT_EQ(level.repeatCount, keptLevel.repeatCount);
    EXPECT_EQ(level.corrupt, keptLevel.corrupt);
    EXPECT_EQ(level.inCorrupt, keptLevel.inCorrupt);
    EXPECT_EQ(level.paramCode, keptLevel.paramCode);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(expected.Slot(PRM_PPR_ZAZOR_LEFT).value),
              std::bit_cast<std::uint32_t>(kept.Slot(PRM_PPR_ZAZOR_LEFT).value));
    EXPECT_EQ(std::bit_cast<std::uint32_t>(expected.means[2].level.value),
              std::bit_cast<std::uint32_t>(kept.means[2].level.value));
    EXPECT_EQ(expected.gps[1].value, kept.gps[1].value);
    EXPECT_EQ(expected.markFlags, kept.markFlags);
    EXPECT_EQ(expected.opMark.flags, kept.opMark.flags);
    EXPECT_EQ(expected.wayMarkers, kept.wayMarkers);
    EXPECT_EQ(expected.placeTexts, kept.placeTexts);
    EXPECT_EQ(expected.wayCoord.km, kept.wayCoord.km);
    EXPECT_EQ(expected.wayCoord.m, kept.wayCoord.m);
    EXPECT_EQ(expected.valid, kept.valid);
}
} // namespace

TEST(CompactFrames, GivesEveryRecordBackAsItWasAfterTheOldestWereDropped)
{
    const std::vector<VKespParameter> records = Records();
    VCompactFrames frames;
    for (const VKespParameter& record : records)
        frames.PushBack(record);
    for (int i = 0; i < 13; ++i)
        frames.PopFront();
    ASSERT_EQ(frames.Size(), records.size() - 13);
    ExpectSame(records[13], frames.Front());
    ExpectSame(records.back(), frames.Back());
    std::size_t next = 13;
    frames.ForEach(
        [&](const VKespParameter& kept)
        {
            SCOPED_TRACE(next);
            ASSERT_LT(next, records.size());
            ExpectSame(records[next++], kept);
        });
    EXPECT_EQ(next, records.size());
}

TEST(CompactFrames, EmptiedByDroppingItsLastRecordTakesANewFirstWhole)
{
    const std::vector<VKespParameter> records = Records();
    VCompactFrames frames;
    frames.PushBack(records[3]);
    frames.PopFront();
    EXPECT_TRUE(frames.Empty());
    frames.PushBack(records[20]);
    frames.PushBack(records[21]);
    std::vector<std::int64_t> given;
    frames.ForEach([&](const VKespParameter& kept) { given.push_back(kept.pointNumber); });
    EXPECT_EQ(given, (std::vector<std::int64_t>{20, 21}));
    ExpectSame(records[20], frames.Front());
    ExpectSame(records[21], frames.Back());
}

// Every member of a slot's checker, the GPS slots of double values and the one-byte flags, each changed at random
// from a seed in a few records of a long run, come back bit for bit while the oldest are dropped.
TEST(CompactFrames, GivesBackEveryMemberOfTheSlotsChangedAtRandom)
{
    const std::int32_t codes[] = {PRM_LEVEL, PRM_WIDTH, PRM_PIT_LEFT, PRM_RICH_RIGHT, PRM_PPR_ZAZOR_LEFT};
    std::mt19937 random(119);
    const auto chance = [&](int percent) { return std::uniform_int_distribution<int>(0, 99)(random) < percent; };
    std::vector<VKespParameter> records;
    VKespParameter frame;
    for (int i = 0; i < 300; ++i)
    {
        for (const std::int32_t code : codes)
        {
            VConstValueChecker& slot = frame.Slot(code);
            if (chance(30))
                slot.value = std::uniform_real_distribution<float>(-50, 50)(random);
            if (chance(20))
                slot.prevValue = std::uniform_real_distribution<float>(-50, 50)(random);
            if (chance(20))
                slot.repeatCount = random();
            if (chance(10))
                slot.paramCode = static_cast<std::int32_t>(random() % 1000);
            if (chance(15))
                slot.inCorrupt = !slot.inCorrupt;
            if (chance(15))
                slot.corrupt = !slot.corrupt;
        }
        if (chance(25))
            frame.GpsSlot(PRM_GPS_LATITUDE).value = std::uniform_real_distribution<double>(40, 70)(random);
        if (chance(10))
            frame.markFlags[random() % frame.markFlags.size()] ^= true;
        records.push_back(frame);
    }
    VCompactFrames frames;
    std::size_t first = 0;
    const auto expectKept = [&]
    {
        std::size_t next = first;
        frames.ForEach(
            [&](const VKespParameter& kept)
            {
                const VKespParameter& expected = records[next++];
                for (const std::int32_t code : codes)
                {
                    SCOPED_TRACE(testing::Message() << "record " << next - 1 << ", code " << code);
                    const VConstValueChecker& a = expected.Slot(code);
                    const VConstValueChecker& b = kept.Slot(code);
                    EXPECT_EQ(std::bit_cast<std::uint32_t>(a.value), std::bit_cast<std::uint32_t>(b.value));
                    EXPECT_EQ(std::bit_cast<std::uint32_t>(a.prevValue), std::bit_cast<std::uint32_t>(b.prevValue));
                    EXPECT_EQ(a.repeatCount, b.repeatCount);
                    EXPECT_EQ(a.paramCode, b.paramCode);
                    EXPECT_EQ(a.inCorrupt, b.inCorrupt);
                    EXPECT_EQ(a.corrupt, b.corrupt);
                }
                EXPECT_EQ(expected.GpsSlot(PRM_GPS_LATITUDE).value, kept.GpsSlot(PRM_GPS_LATITUDE).value);
                EXPECT_EQ(expected.markFlags, kept.markFlags);
            });
        EXPECT_EQ(next, records.size());
    };
    for (const VKespParameter& record : records)
        frames.PushBack(record);
    expectKept();
    for (; first < 250; ++first)
        frames.PopFront();
    ExpectSame(records[first], frames.Front());
    expectKept();
}

namespace
{
// Every checked value of a record's channel arrays, the window means and the values beside the members held whole.
std::vector<VConstValueChecker*> CheckedValues(VKespParameter& frame)
{
    std::vector<VConstValueChecker*> values;
    const auto add = [&](auto& array)
    {
        for (VConstValueChecker& value : array)
            values.push_back(&value);
    };
    add(frame.geometry);
    add(frame.shortIrregularities);
    add(frame.pprVerticalWear);
    add(frame.ppr.slots);
    add(frame.axleBox);
    add(frame.extra);
    add(frame.extraLast);
    add(frame.pprImpulse);
    for (VKespMeanSet& set : frame.means)
        for (VConstValueChecker* value : {&set.curv, &set.richLeft, &set.richRight, &set.level})
            values.push_back(value);
    for (VConstValueChecker* value : {&frame.extraFirst, &frame.pprEquivCon, &frame.meanWidth, &frame.profile,
                                      &frame.evalPprIznRight, &frame.jaggyPlan, &frame.jaggyAccelerationVertical})
        values.push_back(value);
    return values;
}

// The checked values' bits and corrupt flags, the plain values beside the members held whole and those members.
void ExpectSameBits(VKespParameter expected, VKespParameter kept)
{
    const std::vector<VConstValueChecker*> a = CheckedValues(expected);
    const std::vector<VConstValueChecker*> b = CheckedValues(kept);
    for (std::size_t v = 0; v < a.size(); ++v)
    {
        ASSERT_EQ(std::bit_cast<std::uint32_t>(a[v]->value), std::bit_cast<std::uint32_t>(b[v]->value)) << v;
        ASSERT_EQ(a[v]->corrupt, b[v]->corrupt) << v;
    }
    ASSERT_EQ(expected.pointNumber, kept.pointNumber);
    ASSERT_EQ(expected.valid, kept.valid);
    ASSERT_EQ(expected.speedDirection, kept.speedDirection);
    ASSERT_EQ(std::bit_cast<std::uint32_t>(expected.straightWidthNorm),
              std::bit_cast<std::uint32_t>(kept.straightWidthNorm));
    ASSERT_EQ(expected.wayMarkers, kept.wayMarkers);
    ASSERT_EQ(expected.placeTexts, kept.placeTexts);
}

// Every record kept comes back, oldest first, as the records expected.
void ExpectKept(const VCompactFrames& frames, const std::deque<VKespParameter>& expected)
{
    ASSERT_EQ(frames.Size(), expected.size());
    if (expected.empty())
        return;
    ExpectSameBits(expected.front(), frames.Front());
    ExpectSameBits(expected.back(), frames.Back());
    std::size_t next = 0;
    frames.ForEach(
        [&](const VKespParameter& given)
        {
            ASSERT_LT(next, expected.size());
            ExpectSameBits(expected[next++], given);
        });
    ASSERT_EQ(next, expected.size());
}

// The allocations of this thread that succeed before one fails; none fails while it is negative.
thread_local long allocationsBeforeFailure = -1;

// The allocations of this thread fail after the given number of them while it lives.
class VFailingAllocations
{
public:
    explicit VFailingAllocations(long succeeding) { allocationsBeforeFailure = succeeding; }
    ~VFailingAllocations() { allocationsBeforeFailure = -1; }
    VFailingAllocations(const VFailingAllocations&) = delete;
    VFailingAllocations& operator=(const VFailingAllocations&) = delete;
};
} // namespace

void* operator new(std::size_t size)
{
    if (allocationsBeforeFailure == 0)
        throw std::bad_alloc();
    if (allocationsBeforeFailure > 0)
        --allocationsBeforeFailure;
    if (void* block = std::malloc(size == 0 ? 1 : size))
        return block;
    throw std::bad_alloc();
}

void operator delete(void* block) noexcept
{
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept
{
    std::free(block);
}

// Every other form of the plain allocation goes the same way, so that no block is taken by one allocator and given
// back to another (the address checker's own forms included).
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return operator new(size);
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}

void* operator new[](std::size_t size)
{
    return operator new(size);
}

void* operator new[](std::size_t size, const std::nothrow_t& nothrow) noexcept
{
    return operator new(size, nothrow);
}

void operator delete(void* block, const std::nothrow_t&) noexcept
{
    std::free(block);
}

void operator delete[](void* block) noexcept
{
    std::free(block);
}

void operator delete[](void* block, std::size_t) noexcept
{
    std::free(block);
}

void operator delete[](void* block, const std::nothrow_t&) noexcept
{
    std::free(block);
}

// Any few of all the checked values changed at random from a seed in each record, with the members held whole and
// the plain values beside them, come back bit for bit while the oldest are dropped.
TEST(CompactFrames, GivesBackAnyOfTheRecordsValuesChangedAtRandom)
{
    std::mt19937 random(7);
    const auto below = [&](std::uint32_t n) { return static_cast<std::uint32_t>(random() % n); };
    const auto texts = std::make_shared<const std::wstring>(L"станция");
    std::vector<VKespParameter> records;
    VKespParameter frame;
    for (int i = 0; i < 400; ++i)
    {
        std::vector<VConstValueChecker*> values = CheckedValues(frame);
        for (std::uint32_t k = below(12); k > 0; --k)
        {
            VConstValueChecker& value = *values[below(static_cast<std::uint32_t>(values.size()))];
            switch (below(5))
            {
            case 0:
                value.value = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
                break;
            case 1:
                value.prevValue = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
                break;
            case 2:
                value.repeatCount = random();
                break;
            case 3:
                value.corrupt = !value.corrupt;
                break;
            default:
                value.inCorrupt = !value.inCorrupt;
            }
        }
        if (below(10) == 0)
            frame.straightWidthNorm = static_cast<float>(1510 + below(20));
        if (below(8) == 0)
            frame.wayMarkers[static_cast<std::int32_t>(below(4))] = i;
        if (below(8) == 0)
            frame.wayMarkers.clear();
        if (below(6) == 0)
            frame.placeTexts[below(3)] = below(2) == 0 ? texts : nullptr;
        records.push_back(frame);
    }
    VCompactFrames frames;
    for (const VKespParameter& record : records)
        frames.PushBack(record);
    for (int i = 0; i < 150; ++i)
        frames.PopFront();
    std::size_t next = 150;
    frames.ForEach(
        [&](const VKespParameter& kept)
        {
            SCOPED_TRACE(next);
            VKespParameter expected = records[next++];
            VKespParameter given = kept;
            const std::vector<VConstValueChecker*> a = CheckedValues(expected);
            const std::vector<VConstValueChecker*> b = CheckedValues(given);
            for (std::size_t v = 0; v < a.size(); ++v)
            {
                EXPECT_EQ(std::bit_cast<std::uint32_t>(a[v]->value), std::bit_cast<std::uint32_t>(b[v]->value)) << v;
                EXPECT_EQ(std::bit_cast<std::uint32_t>(a[v]->prevValue), std::bit_cast<std::uint32_t>(b[v]->prevValue))
                    << v;
                EXPECT_EQ(a[v]->repeatCount, b[v]->repeatCount) << v;
                EXPECT_EQ(a[v]->corrupt, b[v]->corrupt) << v;
                EXPECT_EQ(a[v]->inCorrupt, b[v]->inCorrupt) << v;
            }
            EXPECT_EQ(expected.straightWidthNorm, given.straightWidthNorm);
            EXPECT_EQ(expected.wayMarkers, given.wayMarkers);
            EXPECT_EQ(expected.placeTexts, given.placeTexts);
        });
    EXPECT_EQ(next, records.size());
}

// A window trimmed at a span that changes, as the recent frames of a ride are, over records generated from a seed:
// the same record again, one that differs only in the record's last word or in the word after the members held
// whole, channels set to NaNs of any payload, -0, +0 and denormals, way markers and place texts that change back and
// forth (texts equal but held apart), and the window emptied and begun again. After every record, every record kept
// comes back bit for bit, oldest first.
TEST(CompactFrames, AWindowTrimmedAtItsSpanGivesBackEveryRecordBitForBit)
{
    std::mt19937 random(2027);
    const auto below = [&](std::uint32_t n) { return static_cast<std::uint32_t>(random() % n); };
    const auto station = std::make_shared<const std::wstring>(L"станция");
    const auto sameText = std::make_shared<const std::wstring>(L"станция");
    const std::shared_ptr<const std::wstring> texts[] = {station, sameText, nullptr};
    const std::map<std::int32_t, std::int32_t> markers[] = {{}, {{1, 10}}, {{1, 10}, {3, -4}}};
    const auto oddFloat = [&]() -> float
    {
        switch (below(6))
        {
        case 0:
            return -0.0f;
        case 1:
            return 0.0f;
        case 2: // a quiet or signalling NaN of any payload and either sign
            return std::bit_cast<float>(0x7F800001u | (static_cast<std::uint32_t>(random()) & 0x807FFFFFu));
        case 3: // a denormal of either sign
            return std::bit_cast<float>(1u | (static_cast<std::uint32_t>(random()) & 0x807FFFFFu));
        default:
            return std::bit_cast<float>(static_cast<std::uint32_t>(random()));
        }
    };
    VCompactFrames frames;
    std::deque<VKespParameter> kept;
    VKespParameter frame;
    std::size_t span = 10;
    for (int i = 0; i < 1500; ++i)
    {
        switch (below(8))
        {
        case 0: // the same record again
            break;
        case 1: // only the last word of the record
            frame.valid = static_cast<std::uint8_t>(frame.valid ^ 1u);
            break;
        case 2: // only the first word after the members held whole
            frame.straightWidthNorm = oddFloat();
            break;
        case 3:
            frame.wayMarkers = markers[below(3)];
            break;
        case 4:
            frame.placeTexts[below(3)] = texts[below(3)];
            break;
        default:
        {
            std::vector<VConstValueChecker*> values = CheckedValues(frame);
            for (std::uint32_t k = 1 + below(6); k > 0; --k)
            {
                VConstValueChecker& value = *values[below(static_cast<std::uint32_t>(values.size()))];
                value.value = oddFloat();
                value.corrupt = below(2) == 0;
            }
            frame.pointNumber = i;
        }
        }
        if (below(50) == 0)
            span = 1 + below(40);
        if (below(300) == 0)
        {
            frames.Clear();
            kept.clear();
        }
        frames.PushBack(frame);
        kept.push_back(frame);
        for (; kept.size() > span; kept.pop_front())
            frames.PopFront();
        SCOPED_TRACE(testing::Message() << "after record " << i);
        ASSERT_EQ(frames.Size(), kept.size());
        ExpectSameBits(kept.front(), frames.Front());
        ExpectSameBits(kept.back(), frames.Back());
        std::size_t next = 0;
        frames.ForEach(
            [&](const VKespParameter& given)
            {
                ASSERT_LT(next, kept.size());
                ExpectSameBits(kept[next++], given);
            });
        ASSERT_EQ(next, kept.size());
        ASSERT_FALSE(HasFailure());
    }
}

// An allocation that fails at each point of keeping a record in turn, of a record that changes most words of the one
// before, its way markers and its place texts: the record is kept whole or not at all, and what was kept before it
// and the records after it come back as they were given. Dropping the oldest allocates nothing that could fail.
TEST(CompactFrames, ARecordThatCannotBeAllocatedIsKeptWholeOrNotAtAll)
{
    const auto texts = std::make_shared<const std::wstring>(L"перегон");
    std::vector<VKespParameter> records(4);
    for (std::size_t i = 1; i < records.size(); ++i)
    {
        VKespParameter& record = records[i];
        record = records[i - 1];
        record.pointNumber = static_cast<std::int64_t>(i);
        if (i == 2)
        {
            float value = 1;
            for (VConstValueChecker* checked : CheckedValues(record))
            {
                checked->value = value++;
                checked->corrupt = true;
            }
            for (std::int32_t k = 0; k < 8; ++k)
                record.wayMarkers[k] = -k;
            record.placeTexts[2] = texts;
        }
    }
    bool failed = true;
    for (long succeeding = 0; failed; ++succeeding)
    {
        SCOPED_TRACE(testing::Message() << "after " << succeeding << " allocations");
        VCompactFrames frames;
        std::deque<VKespParameter> kept(records.begin(), records.begin() + 2);
        for (const VKespParameter& record : kept)
            frames.PushBack(record);
        try
        {
            const VFailingAllocations failing(succeeding);
            frames.PushBack(records[2]);
            failed = false;
        }
        catch (const std::bad_alloc&)
        {
        }
        if (!failed)
            kept.push_back(records[2]);
        ExpectKept(frames, kept);
        frames.PushBack(records[3]);
        kept.push_back(records[3]);
        ExpectKept(frames, kept);
        while (!kept.empty())
        {
            {
                const VFailingAllocations failing(0);
                frames.PopFront();
            }
            kept.pop_front();
            ExpectKept(frames, kept);
        }
        ASSERT_FALSE(HasFailure());
    }
}
