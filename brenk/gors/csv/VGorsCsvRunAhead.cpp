// The files of a GORS CSV import walked ahead: read, parsed and made into rows while the server runs the inserts of
// the files before them, their periods and deletes after, and the import's messages told in the order of a run that
// walks every file first.

#include "brenk/gors/csv/VGorsCsvImport.h"

#include "baselib/log/VLogHold.h"
#include "baselib/log/VLogMute.h"
#include "baselib/progress/VProgressInterface.h"
#include "dblib/dblib/VIBField.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <utility>

std::size_t VGorsCsvRun::WalkedFirst(const std::vector<VCsvFile>& files)
{
    // The kinds up to the structures: the kilometres' lengths and the structures, which read them; then the files of
    // the last one's table kind, so that no unit of a file ahead is one of a file walked first.
    constexpr int kLastReadingKind = 3;
    const auto tableKind = [](int kind) { return kind == 2 ? 1 : kind; };
    auto walked = static_cast<std::size_t>(
        std::count_if(files.begin(), files.end(), [](const VCsvFile& file) { return file.kind <= kLastReadingKind; }));
    walked = std::min(std::max<std::size_t>(walked, 1), files.size());
    while (walked > 0 && walked < files.size() && tableKind(files[walked].kind) == tableKind(files[walked - 1].kind))
        ++walked;
    return walked;
}

std::map<PeriodKey, std::int64_t> VGorsCsvRun::UpdatePeriodsOf(const std::set<PeriodKey>& keys, bool stepping,
                                                               const std::vector<std::int64_t>& waysToCome)
{
    // The ways are taken in the order of their ids before the keys' periods are made in theirs: each key's messages
    // are held in its segment, so that the log tells them key by key. With no files ahead, a key's messages are
    // written as the next key begins: a kill or a long wait meanwhile finds those of the keys made in the log.
    std::optional<VLogHold> own;
    VLogHold& telling = hold ? *hold : own.emplace();
    auto next = keys.begin();
    return UpdatePeriods(
        database, transaction, keys, records,
        [&]
        {
            if (own)
                own->WriteBefore(PeriodSegment(*next));
            telling.Segment(PeriodSegment(*next));
            ++next;
            StopIfAsked();
            if (stepping)
                Step();
        },
        day,
        [&](const PeriodKey& key)
        {
            telling.Segment(PeriodSegment(key));
            StopIfAsked();
        },
        &waysRefused, waysToCome, &periodsMade);
}

void VGorsCsvRun::WalkAhead()
{
    VCsvFile& file = *ahead[aheadWalked++];
    const VLogHold::VPause telling;
    if (aheadWalked == 1)
        deletesAhead = deletes.size();
    WalkOne(file);
    GatherLookups();
    file.rows = {};
    for (VCsvFile* first : std::exchange(walkedFirst, {}))
        first->rows = {};
}

bool VGorsCsvRun::CatchUp()
{
    if (!hold || caughtUp)
        return false;
    while (aheadWalked < ahead.size())
    {
        StopIfAsked();
        WalkAhead();
    }
    refusals.resize(inserts.size());
    left.resize(units.size(), false);
    leftBeside.resize(units.size(), false);
    std::set<PeriodKey> made;
    std::set_difference(periods.begin(), periods.end(), periodsBefore.begin(), periodsBefore.end(),
                        std::inserter(made, made.end()));
    currentPeriods.merge(UpdatePeriodsOf(made, false));
    // Told in the order of a run that walks every file first: the look at the tables before the deletes, the lookups'
    // queries after them.
    hold->Segment(LookupsSegment());
    FindLookupsFrom(boundEnd);
    LeaveRefusedWays();
    hold->Segment(DeleteSegment({}));
    DropDeletesOfEmptyTables(deletesAhead);
    if (progress != nullptr)
        progress->SetRange(0, static_cast<unsigned>(deletes.size() + inserts.size()));
    caughtUp = true;
    const bool refused = RunDeletes(deletesAhead);
    return refused;
}

void VGorsCsvRun::RedoPeriodsAhead()
{
    // The periods whose id the rows were given are made again told: a failure now is the pass's own; the others
    // quietly, as what they told was told.
    std::set<PeriodKey> given;
    std::set<PeriodKey> others;
    for (const PeriodKey& key : periods)
        if (!periodsBefore.contains(key) && !periodsLost.contains(key))
            (currentPeriods.contains(key) ? given : others).insert(key);
    std::map<PeriodKey, std::int64_t> ids;
    if (!given.empty())
        ids = UpdatePeriodsOf(given, false);
    if (!others.empty())
    {
        const VLogMute told;
        ids.merge(UpdatePeriodsOf(others, false));
    }
    for (const auto& [key, id] : ids)
        if (const auto known = currentPeriods.find(key); known != currentPeriods.end())
            known->second = id;
        else
            currentPeriods.emplace(key, id);
    for (const PeriodKey& key : given)
        if (!ids.contains(key))
            periodsLost.insert(key);
    LeaveRefusedWays();
    // A row that names a period not made again would name the one taken back: its unit keeps what it holds. So
    // would a row not set up yet (a pass ended by a refused delete sets up none), whose lookup still names the period.
    bool leaving = false;
    const auto leave = [&](std::size_t unit)
    {
        leaving = leaving || !left[unit];
        left[unit] = true;
    };
    for (const VPeriodSlot& slot : periodSlots)
        if (VInsert& insert = inserts[slot.insert]; periodsLost.contains(slot.period->first))
            leave(insert.unit);
        else if (insert.text != nullptr)
            insert.values[slot.value] = MakeInt64Param(slot.period->second);
    for (std::size_t index = boundEnd; index < inserts.size(); ++index)
        for (const VLookedUpColumn& lookup : inserts[index].lookups)
            if (lookup.period && periodsLost.contains(*lookup.period))
                leave(inserts[index].unit);
    if (leaving)
        LeaveSharing();
}

std::string VGorsCsvRun::PeriodSegment(const PeriodKey& key)
{
    // Ordered as the keys are: the way's id shifted past the sign and written in as many digits for every way.
    const std::string way = std::to_string(static_cast<std::int64_t>(key.wayId) + (std::int64_t{1} << 31));
    return "1" + key.table + '\x01' + key.trainType + '\x01' + std::string(10 - way.size(), '0') + way;
}

std::string VGorsCsvRun::DeleteSegment(const std::string& text)
{
    return "2" + text;
}

std::string VGorsCsvRun::LookupsSegment()
{
    return "3";
}

std::string VGorsCsvRun::RowsSegment()
{
    return "4";
}
