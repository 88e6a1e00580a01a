#include "calclib/params/VCompactFrames.h"

#include <array>
#include <cstring>
#include <iterator>
#include <memory>
#include <optional>
#include <utility>

namespace
{
// A record is compared and restored word by word over its bytes: every member but the two that the change holds
// whole (wayMarkers, placeTexts) is a plain value, so that a member added later is kept without being listed. The
// sizes fail the build when a member is added, so that it is checked to be plain.
static_assert(sizeof(VDecodedFrame) == 3000 && sizeof(VKespParameter) == 4096,
              "a member of the frame record is not yet checked to be kept by VCompactFrames");

using VWord = std::uint64_t;
constexpr std::size_t WORD = sizeof(VWord);
constexpr std::size_t WORDS = sizeof(VKespParameter) / WORD;
static_assert(sizeof(VKespParameter) % WORD == 0);
// The members held whole begin and end on whole words, so that no word holds part of one and part of a value.
static_assert(alignof(std::map<std::int32_t, std::int32_t>) % WORD == 0 &&
              sizeof(std::map<std::int32_t, std::int32_t>) % WORD == 0);
static_assert(alignof(std::shared_ptr<const std::wstring>) % WORD == 0 &&
              sizeof(std::shared_ptr<const std::wstring>) % WORD == 0);

// The number of a word in the record, as a change stores it.
using VWordNumber = std::uint16_t;
static_assert(WORDS <= 0xFFFF);

// The runs of words that hold plain values: every word but those of the members held whole, in the record's order.
struct VPlainWords
{
    struct VRun
    {
        std::size_t first;
        std::size_t end;
    };
    std::array<VRun, 3> runs{};
    std::size_t count = 0;
};

const VPlainWords& PlainWords()
{
    static const VPlainWords plain = []
    {
        const auto record = std::make_unique<VKespParameter>();
        const auto* base = reinterpret_cast<const std::byte*>(record.get());
        const auto wordOf = [&](const void* member)
        { return static_cast<std::size_t>(reinterpret_cast<const std::byte*>(member) - base) / WORD; };
        std::array<VPlainWords::VRun, 2> whole = {
            VPlainWords::VRun{wordOf(&record->wayMarkers), wordOf(&record->wayMarkers + 1)},
            VPlainWords::VRun{wordOf(&record->placeTexts), wordOf(&record->placeTexts + 1)}};
        if (whole[1].first < whole[0].first)
            std::swap(whole[0], whole[1]);
        VPlainWords result;
        std::size_t next = 0;
        for (const VPlainWords::VRun& member : whole)
        {
            if (member.first > next)
                result.runs[result.count++] = {next, member.first};
            next = member.end;
        }
        if (next < WORDS)
            result.runs[result.count++] = {next, WORDS};
        return result;
    }();
    return plain;
}

// The words of a record compared at once: those of a block that all stayed as they were are passed over together.
constexpr std::size_t BLOCK_WORDS = 4;

// Whether the words [number, number + BLOCK_WORDS) of the two records hold the same bits.
bool SameBlock(const std::byte* a, const std::byte* b, std::size_t number)
{
    VWord differ = 0;
    for (std::size_t k = 0; k < BLOCK_WORDS; ++k)
    {
        VWord x = 0;
        VWord y = 0;
        std::memcpy(&x, a + (number + k) * WORD, WORD);
        std::memcpy(&y, b + (number + k) * WORD, WORD);
        differ |= x ^ y;
    }
    return differ == 0;
}
} // namespace

void VCompactFrames::PushBack(const VKespParameter& frame)
{
    if (count == 0)
    {
        oldest = frame;
        newest = frame;
    }
    else
        Follow(newest, frame);
    ++count;
}

void VCompactFrames::PopFront()
{
    if (count == 0)
        return;
    if (count == 1)
    {
        Clear();
        return;
    }
    // The members held whole are moved out of the values dropped with the record: nothing is allocated, so nothing
    // fails between the oldest record's change and the change's going.
    auto number = numbers.cbegin();
    auto value = bits.cbegin();
    auto marker = std::make_move_iterator(markers.begin());
    auto place = std::make_move_iterator(places.begin());
    Apply(changes.front(), number, value, marker, place, oldest);
    numbers.erase(numbers.cbegin(), number);
    bits.erase(bits.cbegin(), value);
    markers.erase(markers.begin(), marker.base());
    places.erase(places.begin(), place.base());
    changes.pop_front();
    --count;
}

void VCompactFrames::Clear()
{
    // Each queue gives back all its blocks but one, and allocates nothing: dropping the last record never fails.
    changes.clear();
    numbers.clear();
    bits.clear();
    markers.clear();
    places.clear();
    count = 0;
}

void VCompactFrames::ForEach(const std::function<void(const VKespParameter&)>& visit) const
{
    if (count == 0)
        return;
    VKespParameter frame = oldest;
    visit(frame);
    auto number = numbers.cbegin();
    auto value = bits.cbegin();
    auto marker = markers.cbegin();
    auto place = places.cbegin();
    for (const VChange& change : changes)
    {
        Apply(change, number, value, marker, place, frame);
        visit(frame);
    }
}

void VCompactFrames::Follow(VKespParameter& record, const VKespParameter& next)
{
    // Whatever may fail to allocate comes before the record changes, and what was added of the change goes again on
    // a failure: a record is kept whole or not at all.
    const std::size_t queued[] = {numbers.size(), bits.size(), markers.size(), places.size()};
    VChange change;
    std::optional<VMarkers> newMarkers;
    try
    {
        if (next.wayMarkers != record.wayMarkers)
        {
            newMarkers = next.wayMarkers;
            markers.push_back(next.wayMarkers);
            change.markers = true;
        }
        if (next.placeTexts != record.placeTexts)
        {
            places.push_back(next.placeTexts);
            change.places = true;
        }
        QueueChangedWords(record, next, change);
        changes.push_back(change);
    }
    catch (...)
    {
        numbers.resize(queued[0]);
        bits.resize(queued[1]);
        markers.resize(queued[2]);
        places.resize(queued[3]);
        throw;
    }
    if (newMarkers)
        record.wayMarkers.swap(*newMarkers);
    if (change.places)
        record.placeTexts = next.placeTexts;
    auto* to = reinterpret_cast<std::byte*>(&record);
    for (std::size_t i = queued[0]; i < numbers.size(); ++i)
        std::memcpy(to + static_cast<std::size_t>(numbers[i]) * WORD, &bits[i], WORD);
}

void VCompactFrames::QueueChangedWords(const VKespParameter& record, const VKespParameter& next, VChange& change)
{
    const auto* to = reinterpret_cast<const std::byte*>(&record);
    const auto* from = reinterpret_cast<const std::byte*>(&next);
    const auto word = [&](std::size_t n)
    {
        // Bit for bit: a value that compares equal but is written otherwise (-0, a NaN) is kept too.
        VWord is = 0;
        std::memcpy(&is, from + n * WORD, WORD);
        if (std::memcmp(to + n * WORD, &is, WORD) == 0)
            return;
        numbers.push_back(static_cast<VWordNumber>(n));
        bits.push_back(is);
        ++change.words;
    };
    const VPlainWords& plain = PlainWords();
    for (std::size_t run = 0; run < plain.count; ++run)
    {
        std::size_t n = plain.runs[run].first;
        const std::size_t end = plain.runs[run].end;
        for (; n + BLOCK_WORDS <= end; n += BLOCK_WORDS)
            if (!SameBlock(to, from, n))
                for (std::size_t k = 0; k < BLOCK_WORDS; ++k)
                    word(n + k);
        for (; n < end; ++n)
            word(n);
    }
}

template <class Numbers, class Bits, class Markers, class Places>
void VCompactFrames::Apply(const VChange& change, Numbers& number, Bits& value, Markers& marker, Places& place,
                           VKespParameter& frame)
{
    if (change.markers)
        frame.wayMarkers = *marker++;
    if (change.places)
        frame.placeTexts = *place++;
    auto* bytes = reinterpret_cast<std::byte*>(&frame);
    for (std::uint16_t i = 0; i < change.words; ++i, ++number, ++value)
        std::memcpy(bytes + static_cast<std::size_t>(*number) * WORD, &*value, WORD);
}
