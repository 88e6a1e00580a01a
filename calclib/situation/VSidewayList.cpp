/*
 * Keeps the marked stretches of a ride as ranges of point indexes, moves them to and from the ride
 * file and answers how they meet a point or a range. Load and CopyFrom start from Reset and set
 * the loaded flag, which Save requires. The queries scan the entries in list order but differ in
 * the kinds they count and in whether an entry's ends belong to it, so one cannot stand in for
 * another.
 */
#include "calclib/situation/VSidewayList.h"

#include "c4flib/LittleEndian.h"
#include "c4flib/VBaseDataFile.h"
#include "c4flib/VDataBlock.h"
#include "calclib/params/VAbsCoordData.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace
{

constexpr std::uint32_t RECORD_VERSION = 1;

} // namespace

// Load does not filter by kind, so a value outside the enum can come from a file and ends in the
// default text.
std::wstring SidewayKindText(std::int32_t kind)
{
    switch (kind)
    {
    case SIDEWAY_EXIT:
        return L"Боковой путь";
    case SIDEWAY_CURVE_HALF:
        return L"Половина кривой";
    case SIDEWAY_UNMARKED:
        return L"Боковой путь или неразмеченная кривая";
    case SIDEWAY_WAY:
        return L"Путь";
    default:
        return L"Неопределено";
    }
}

std::wstring SidewayShortKindText(std::int32_t kind)
{
    switch (kind)
    {
    case SIDEWAY_EXIT:
        return L"Съезд";
    case SIDEWAY_CURVE_HALF:
        return L"Крив.";
    case SIDEWAY_UNMARKED:
        return L"?";
    case SIDEWAY_WAY:
        return L"Путь";
    default:
        return L"";
    }
}

// Entries with equal starts keep their relative order. The order matters to callers, as FindEntry
// returns the first match and Save writes the records in list order.
void VSidewayList::SortByStart()
{
    std::stable_sort(entries.begin(), entries.end(),
                     [](const VSideway& a, const VSideway& b) { return a.start < b.start; });
}

// Checked first because erasing at or past the end of a vector is undefined. Later entries move
// down by one, so positions found earlier no longer hold.
void VSidewayList::Erase(std::uint64_t i)
{
    if (i >= entries.size())
        throw std::out_of_range("sideway index out of range");
    entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
}

std::size_t VSidewayList::RemoveKind(std::int32_t kind)
{
    return std::erase_if(entries, [kind](const VSideway& entry) { return entry.kind == kind; });
}

// Load runs this before reading, so entries put in with Add before a first Load are dropped too.
void VSidewayList::Reset()
{
    entries.clear();
    loaded = false;
    pointCount = 0;
    message = GetBlockStatusText(VBlockStatus::NotLoaded);
}

bool VSidewayList::Load(VBaseDataFile& file, std::int32_t dataType, std::uint64_t points)
{
    if (loaded)
        return true;
    Reset();
    VDataBlock block;
    if (!block.LoadByType(file, dataType, VPayloadUse::InPlace))
    {
        message = block.GetStatusText();
        return false;
    }
    // The bound by division is tested before the product, so count * RECORD_SIZE cannot wrap. 36
    // bytes admit exactly 3 records; 35 bytes pass the bound with a count of 2 but fail the
    // equality.
    const std::uint64_t count = block.GetRecordCount();
    // The count comes from the file: it must describe exactly the bytes that are there.
    const bool fits = block.GetRecordSize() == RECORD_SIZE && count <= block.GetDataLength() / RECORD_SIZE &&
                      block.GetDataLength() == count * RECORD_SIZE && (count == 0 || block.GetData() != nullptr);
    if (fits)
    {
        const std::uint8_t* bytes = block.GetData();
        for (std::uint64_t i = 0; i < count; ++i)
        {
            const std::uint8_t* record = bytes + RECORD_SIZE * i;
            const VSideway entry{le::U32(record), le::U32(record + 4), static_cast<std::int32_t>(le::U32(record + 8))};
            // With 1000 points an entry 990-999 is kept, while 990-1000 and the one-point 5-5 are
            // skipped without failing the load.
            if (entry.start < points && entry.end < points && entry.start < entry.end)
                entries.push_back(entry);
        }
    }
    // The entries are copies by now, so the block is let go before its mapping is dropped. This
    // runs ahead of the misfit return, so a rejected block is unmapped as well.
    block.Clear();
    file.UnmapBlockByType(static_cast<std::uint32_t>(dataType));
    if (!fits)
    {
        message = GetBlockStatusText(VBlockStatus::BadRecordVersion);
        return false;
    }
    pointCount = points;
    loaded = true;
    message.clear();
    return true;
}

bool VSidewayList::Save(VBaseDataFile& file, std::int32_t dataType)
{
    // Add does not set the flag, so entries added to a list that was neither loaded nor copied are
    // refused here and the stored block stays as it is.
    if (!loaded)
    {
        message = GetBlockStatusText(VBlockStatus::NotLoaded);
        return false;
    }
    if (entries.empty())
    {
        // If the old block stayed, its entries would come back with the next Load. Finding no
        // stored block counts as success.
        const std::int64_t stored = file.FindBlock(static_cast<std::uint32_t>(dataType), 0);
        if (stored >= 0)
            file.DeleteBlock(static_cast<std::size_t>(stored));
        message.clear();
        return true;
    }
    VDataBlock block;
    bool written = block.Create(dataType, VElementType::UserDefined, RECORD_SIZE * entries.size(), entries.size(),
                                RECORD_SIZE, RECORD_VERSION, VBlockLayout::Records, VBlockCompression::Plain);
    if (written)
    {
        std::uint8_t* bytes = block.GetWritableData();
        for (std::size_t i = 0; i < entries.size(); ++i)
        {
            // The offsets 0, 4 and 8 must match those Load reads; the 64-bit indexes are narrowed
            // to 32 bits.
            std::uint8_t* record = bytes + RECORD_SIZE * i;
            le::Store(record, static_cast<std::uint32_t>(entries[i].start));
            le::Store(record + 4, static_cast<std::uint32_t>(entries[i].end));
            le::Store(record + 8, static_cast<std::uint32_t>(entries[i].kind));
        }
        written = block.Write(file);
    }
    message = written ? std::wstring() : GetBlockStatusText(VBlockStatus::WriteFailed);
    return written;
}

// An entry with only one end in this ride is dropped whole, not clipped. The list counts as loaded
// even when nothing was kept, so a Save after that removes the stored block.
bool VSidewayList::CopyFrom(const VSidewayList& other, const VAbsCoordData& otherCoords, const VAbsCoordData& coords)
{
    // A copy first, so that a list copied onto itself still has its entries.
    const std::vector<VSideway> taken = other.entries;
    Reset();
    if (coords.GetCount() != 0)
    {
        for (VSideway entry : taken)
        {
            if (coords.MapIndex(entry.start, otherCoords) && coords.MapIndex(entry.end, otherCoords))
                entries.push_back(entry);
        }
    }
    loaded = true;
    message.clear();
    return true;
}

// With an exit 10-20 the points 10 and 20 both answer true; a curve half over the same points
// answers false.
bool VSidewayList::IsOnSideway(std::uint64_t i) const
{
    return std::any_of(entries.begin(), entries.end(),
                       [i](const VSideway& entry)
                       { return entry.kind == SIDEWAY_EXIT && entry.start <= i && i <= entry.end; });
}

// For an entry 10-20 the points 11 to 19 match, but 10 and 20 do not. Test the result against the
// maximum before using it as a position, since GetItem throws for it.
std::uint64_t VSidewayList::FindEntry(std::uint64_t i) const
{
    for (std::size_t n = 0; n < entries.size(); ++n)
    {
        if (entries[n].start < i && i < entries[n].end)
            return n;
    }
    return std::numeric_limits<std::uint64_t>::max();
}

bool VSidewayList::HasSidewayIn(std::uint64_t a, std::uint64_t b) const
{
    if (IsOnSideway(a) || IsOnSideway(b))
        return true;
    // Any kind counts here, but a partial overlap does not. For a curve half 10-30 the ranges 5-40
    // and 15-25 give true and 20-40 gives false; an exit 10-30 gives true for 20-40 through the
    // test of the ends above.
    return std::any_of(entries.begin(), entries.end(),
                       [a, b](const VSideway& entry)
                       {
                           const bool inside = entry.start >= a && entry.end <= b;
                           const bool holds = entry.start <= a && entry.end >= b;
                           return inside || holds;
                       });
}

double VSidewayList::GetCoveredFraction(std::uint64_t a, std::uint64_t b) const
{
    double covered = 0;
    for (const VSideway& entry : entries)
    {
        // Entries that only touch the range share no step with it and are skipped.
        if (a >= entry.end || entry.start >= b)
            continue;
        // One entry over the whole range settles the answer, whatever was summed before.
        if (entry.start <= a && entry.end >= b)
            return 1;
        // For the range 20-60, entries 10-30 and 25-50 add 10 and 25, giving 35 / 40 = 0.875.
        // Entries 20-50 and 30-60 add 30 each and give 1.5, so the result can exceed 1.
        const std::uint64_t from = std::max(entry.start, a);
        const std::uint64_t to = std::min(entry.end, b);
        covered += static_cast<double>(to - from);
    }
    // An empty range has no share to cover.
    if (b <= a)
        return 0;
    return covered / static_cast<double>(b - a);
}

std::vector<zel::interval<double>> VSidewayList::GetExitRanges(const VAbsCoordData& coords) const
{
    std::vector<zel::interval<double>> exits;
    for (const VSideway& entry : entries)
    {
        // Add accepts any indexes, so both ends are checked before the coordinates are read.
        if (entry.kind == SIDEWAY_EXIT && entry.start < coords.GetCount() && entry.end < coords.GetCount())
            exits.emplace_back(coords.GetItem(entry.start), coords.GetItem(entry.end));
    }
    return exits;
}
