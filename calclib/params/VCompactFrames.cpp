#include "calclib/params/VCompactFrames.h"

#include <array>
#include <cstring>
#include <memory>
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

VWord WordAt(const VKespParameter& record, std::size_t number)
{
    VWord word = 0;
    std::memcpy(&word, reinterpret_cast<const std::byte*>(&record) + number * WORD, WORD);
    return word;
}
} // namespace

void VCompactFrames::PushBack(const VKespParameter& frame)
{
    if (count == 0)
        oldest = frame;
    else
        changes.push_back(Difference(newest, frame));
    newest = frame;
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
    Apply(changes.front(), oldest);
    changes.pop_front();
    --count;
}

void VCompactFrames::Clear()
{
    changes.clear();
    changes.shrink_to_fit();
    count = 0;
}

void VCompactFrames::ForEach(const std::function<void(const VKespParameter&)>& visit) const
{
    if (count == 0)
        return;
    VKespParameter frame = oldest;
    visit(frame);
    for (const VChange& change : changes)
    {
        Apply(change, frame);
        visit(frame);
    }
}

VCompactFrames::VChange VCompactFrames::Difference(const VKespParameter& before, const VKespParameter& after)
{
    VChange change{after.wayMarkers, after.placeTexts, {}};
    // Gathered here first, so that the change keeps no spare capacity.
    std::array<std::byte, WORDS * (sizeof(VWordNumber) + WORD)> values;
    std::size_t used = 0;
    const VPlainWords& plain = PlainWords();
    for (std::size_t run = 0; run < plain.count; ++run)
        for (std::size_t number = plain.runs[run].first; number < plain.runs[run].end; ++number)
        {
            // Bit for bit: a value that compares equal but is written otherwise (-0, a NaN) is kept too.
            const VWord is = WordAt(after, number);
            if (is == WordAt(before, number))
                continue;
            const auto stored = static_cast<VWordNumber>(number);
            std::memcpy(values.data() + used, &stored, sizeof stored);
            std::memcpy(values.data() + used + sizeof stored, &is, WORD);
            used += sizeof stored + WORD;
        }
    change.values.assign(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(used));
    return change;
}

void VCompactFrames::Apply(const VChange& change, VKespParameter& frame)
{
    frame.wayMarkers = change.wayMarkers;
    frame.placeTexts = change.placeTexts;
    auto* bytes = reinterpret_cast<std::byte*>(&frame);
    for (const std::byte* next = change.values.data(); next != change.values.data() + change.values.size();
         next += sizeof(VWordNumber) + WORD)
    {
        VWordNumber number = 0;
        std::memcpy(&number, next, sizeof number);
        std::memcpy(bytes + static_cast<std::size_t>(number) * WORD, next + sizeof number, WORD);
    }
}
