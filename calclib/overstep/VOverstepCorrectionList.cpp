/*
 * Keeps one vector of shared overstep records, filled from a ride-file block, from detection or
 * from another list, and turns operator corrections into extra versions of a record. Versions of
 * one overstep share a hash, and their number in row tells a measured record (negative) from a
 * current one (0). FindVersions does this grouping for normalising, correcting and undoing alike.
 * The current view is derived from entries, so code that changes the vector or a number in row has
 * to end in Sort or Reindex. While loaded is false, SaveToRide refuses to write.
 */
#include "calclib/overstep/VOverstepCorrectionList.h"

#include <algorithm>
#include <cmath>

#include "baselib/log/VProgramLog.h"
#include "baselib/tagtree/VTagTree.h"
#include "c4flib/VBaseDataFile.h"
#include "c4flib/VDataBlock.h"
#include "c4flib/VTagTreeBlock.h"
#include "calclib/overstep/KmInstruction.h"

namespace
{
// ApplyCorrection gives this reason to the corrected copy, and RemoveCorrection compares against
// it to recognise an exclusion made by a correction. A record carrying any other wording keeps its
// exclusion, so the text works as data and not just as a message.
const wchar_t* const CorrectionExclusionReason = L"Произведена коррекция";

const std::wstring& NotLoadedText()
{
    return GetBlockStatusText(VBlockStatus::NotLoaded);
}

// Compares kilometre first and metre only within the same kilometre, so the real length of a
// kilometre does not matter. For a range from km 11 m 900 to km 12 m 50, the point km 12 m 20 is
// inside: 12 > 11 passes the start, and 20 <= 50 passes the end. A range whose start lies after
// its end contains nothing.
bool InWaySection(const VWayCoord& x, const VWaySection& range)
{
    const bool fromStart = x.km > range.start.km || (x.km == range.start.km && x.m >= range.start.m);
    const bool toEnd = x.km < range.end.km || (x.km == range.end.km && x.m <= range.end.m);
    return fromStart && toEnd;
}

std::size_t CurrentVersions(const std::vector<VOverstepAnalysisPtr>& versions)
{
    return static_cast<std::size_t>(std::count_if(
        versions.begin(), versions.end(), [](const VOverstepAnalysisPtr& e) { return e->GetNumberInRow() == 0; }));
}

// Rounding decides, not distance: 999.6 and 1000.4 are the same place (1000), while 1000.4 and
// 1000.6 are not.
bool SamePlaceAndType(const VOverstepAnalysis& a, const VOverstepAnalysis& b)
{
    return std::round(a.GetExactCoord()) == std::round(b.GetExactCoord()) && a.GetKind() == b.GetKind();
}
} // namespace

bool VOverstepCorrectionList::LoadFromRide(VBaseDataFile& file, std::int32_t dataType, std::uint64_t frames)
{
    // The early return protects corrections made in memory from being overwritten by the file; a
    // fresh read needs Unload first.
    if (loaded)
        return true;
    status = NotLoadedText();
    // A list that is not loaded holds at most the records of an earlier read: the file's records replace them.
    entries.clear();
    current.clear();
    VDataBlock block;
    if (!block.LoadByType(file, dataType, VPayloadUse::InPlace))
    {
        status = block.GetStatusText();
        return false;
    }
    if (block.IsMultiRecord())
    {
        VTagTree tree;
        // A payload that does not parse gives what was read of it.
        VTagTreeBlock::Deserialize(tree, block);
        if (!Load(tree))
        {
            status = GetBlockStatusText(VBlockStatus::BadBlock);
            return false;
        }
    }
    else if (!LoadLegacy(block))
    {
        loaded = false;
        status = GetBlockStatusText(VBlockStatus::BadRecordVersion);
        return false;
    }
    // Numbers are settled before sorting because number in row is a sort key, and Sort then
    // rebuilds the current view from the final numbers.
    NormaliseVersions();
    Sort();
    frameCount = frames;
    status.clear();
    loaded = true;
    return true;
}

// Accepts the block only when its length is exactly the record count times the record size; an
// empty block gives an empty list. Comparing the count with the length divided by the size comes
// first, so that the multiplication after it cannot overflow on a corrupt count.
bool VOverstepCorrectionList::LoadLegacy(const VDataBlock& block)
{
    constexpr std::uint64_t size = VOverstepAnalysis::LEGACY_RECORD_SIZE;
    const std::uint64_t count = block.GetRecordCount();
    if (block.GetRecordSize() != size || count > block.GetDataLength() / size ||
        block.GetDataLength() != count * size || (count != 0 && block.GetData() == nullptr))
        return false;
    for (std::uint64_t i = 0; i < count; ++i)
    {
        auto record = boost::shared_ptr<VOverstepAnalysis>(new VOverstepAnalysis());
        record->FromRecord(block.GetData() + i * size);
        entries.push_back(record);
    }
    return true;
}

// Reduces each overstep to its measured record (-1) and its current version (0), whatever length
// of version chain was stored. Each record triggers a scan of the whole list through FindVersions,
// so the cost grows with the square of the record count.
void VOverstepCorrectionList::NormaliseVersions()
{
    // The groups are taken before any number changes: the numbers as stored decide which records belong together.
    std::vector<std::pair<std::size_t, std::size_t>> groups; // records of the overstep, current versions among them
    groups.reserve(entries.size());
    for (const VOverstepAnalysisPtr& entry : entries)
    {
        const std::vector<VOverstepAnalysisPtr> versions = FindVersions(*entry);
        groups.emplace_back(versions.size(), CurrentVersions(versions));
    }
    std::vector<VOverstepAnalysisPtr> kept;
    kept.reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i)
    {
        const VOverstepAnalysisPtr& entry = entries[i];
        const auto [c, currentCount] = groups[i];
        const std::int32_t number = entry->GetNumberInRow();
        // Example of a chain of four numbered -3, -2, -1 and 0, so c is 4 with one current
        // version: 0 stays, -3 equals 1 - 4 and becomes -1 as the measured record, and -2 and -1
        // fall through to the last branch and are dropped. A lone record becomes current whatever
        // its number was.
        if (c == 1)
            entry->SetNumberInRow(0);
        // Oversteps that neither coordinate nor type tell apart keep every record: the chain of versions below is
        // that of one overstep, and would drop a measured record of the other.
        else if (c == 2 || currentCount > 1)
            entry->SetNumberInRow(number < 0 ? -1 : 0);
        else if (number == 0)
        {
        }
        else if (number == 1 - static_cast<std::int32_t>(c))
            entry->SetNumberInRow(-1);
        else
            continue;
        kept.push_back(entry);
    }
    entries = std::move(kept);
}

bool VOverstepCorrectionList::SaveToRide(VBaseDataFile& file, std::int32_t dataType)
{
    if (!loaded)
    {
        status = NotLoadedText();
        return false;
    }
    // An empty list is stored as no block at all. A negative index means there was none to delete,
    // which also counts as success.
    if (entries.empty())
    {
        const std::int64_t index = file.FindBlock(static_cast<std::uint32_t>(dataType), 0);
        if (index >= 0)
            file.DeleteBlock(static_cast<std::size_t>(index));
        status.clear();
        return true;
    }
    VTagTree tree;
    Save(tree);
    if (!VTagTreeBlock::SaveToDataFile(tree, file, dataType))
    {
        status = GetBlockStatusText(VBlockStatus::WriteFailed);
        return false;
    }
    status.clear();
    return true;
}

// Appends to the records already held, so LoadFromRide empties the list beforehand. The numbers in
// row stay as stored here; LoadFromRide normalises and sorts them afterwards.
bool VOverstepCorrectionList::Load(const VTagTree& tree)
{
    status = NotLoadedText();
    loaded = false;
    const std::int64_t count = tree.GetRecordCount();
    // Every record written is entries of the tree: a count beyond its entries would make up records (and take
    // time and memory) that the block never had.
    if (count < 0 || static_cast<std::uint64_t>(count) > tree.GetSize())
        return false;
    for (std::int64_t i = 0; i < count; ++i)
    {
        auto record = boost::shared_ptr<VOverstepAnalysis>(new VOverstepAnalysis());
        record->Load(tree, static_cast<std::uint64_t>(i), std::wstring());
        entries.push_back(record);
    }
    Reindex();
    loaded = true;
    return true;
}

void VOverstepCorrectionList::Save(VTagTree& tree) const
{
    tree.Clear();
    tree.SetRecordCount(static_cast<std::int64_t>(entries.size()));
    // The list index and an empty prefix are the same pair that Load passes, so a record is read
    // back from where it was written.
    for (std::size_t i = 0; i < entries.size(); ++i)
        entries[i]->Save(tree, i, std::wstring());
}

// Common ending of the bulk additions. The list becomes loaded, and so can be saved, only after it
// has been sorted and its current view rebuilt.
void VOverstepCorrectionList::Finish()
{
    ++changes;
    Sort();
    loaded = true;
    status.clear();
}

// Adds to what the list holds without clearing it. The list counts as not loaded until Finish, so
// an exception on the way leaves one that SaveToRide will not write.
void VOverstepCorrectionList::AddDetected(const std::vector<VBasicOverstepPtr>& oversteps)
{
    status = NotLoadedText();
    loaded = false;
    for (const VBasicOverstepPtr& overstep : oversteps)
        entries.push_back(boost::shared_ptr<VOverstepAnalysis>(new VOverstepAnalysis(overstep)));
    Finish();
}

bool VOverstepCorrectionList::CopyRange(const VOverstepCorrectionList& other, const VWaySection* range)
{
    status = NotLoadedText();
    loaded = false;
    if (range != nullptr)
        for (const VOverstepAnalysisPtr& entry : other.entries)
            if (InWaySection(entry->GetWayCoord(), *range))
                entries.push_back(entry);
    Finish();
    return true;
}

// Leaves loaded as it was, so adding to a list that is not loaded does not make it savable.
void VOverstepCorrectionList::Add(const VOverstepAnalysisPtr& record)
{
    entries.push_back(record);
    ++changes;
    Reindex();
}

void VOverstepCorrectionList::Sort()
{
    // Within one metre a lower number in row comes first, which puts a measured record (-1) ahead
    // of its current version (0); ApplyCorrection relies on this when it takes the last version
    // found. The remaining keys give records that tie so far a repeatable order, since std::sort
    // does not preserve the original one.
    std::sort(entries.begin(), entries.end(),
              [](const VOverstepAnalysisPtr& a, const VOverstepAnalysisPtr& b)
              {
                  const double x = std::round(a->GetExactCoord());
                  const double y = std::round(b->GetExactCoord());
                  if (x != y)
                      return x < y;
                  if (a->GetNumberInRow() != b->GetNumberInRow())
                      return a->GetNumberInRow() < b->GetNumberInRow();
                  if (a->GetHash() != b->GetHash())
                      return a->GetHash() < b->GetHash();
                  if (a->GetKind() != b->GetKind())
                      return a->GetKind() < b->GetKind();
                  return a->GetExactCoord() < b->GetExactCoord();
              });
    Reindex();
}

void VOverstepCorrectionList::Reindex()
{
    current.clear();
    for (const VOverstepAnalysisPtr& entry : entries)
        if (entry->GetNumberInRow() == 0)
            current.push_back(entry);
}

std::vector<VOverstepAnalysisPtr> VOverstepCorrectionList::FindByHash(std::uint64_t hash) const
{
    std::vector<VOverstepAnalysisPtr> found;
    for (const VOverstepAnalysisPtr& entry : entries)
        if (entry->GetHash() == hash)
            found.push_back(entry);
    return found;
}

std::size_t VOverstepCorrectionList::CountByHash(std::uint64_t hash) const
{
    return static_cast<std::size_t>(std::count_if(
        entries.begin(), entries.end(), [hash](const VOverstepAnalysisPtr& e) { return e->GetHash() == hash; }));
}

// The hash alone is enough while it has at most one current version. With two or more, place and
// type separate the oversteps, and measured records are filtered by the same test.
std::vector<VOverstepAnalysisPtr> VOverstepCorrectionList::FindVersions(const VOverstepAnalysis& overstep) const
{
    std::vector<VOverstepAnalysisPtr> found = FindByHash(overstep.GetHash());
    if (CurrentVersions(found) <= 1)
        return found;
    std::erase_if(found, [&](const VOverstepAnalysisPtr& e) { return !SamePlaceAndType(*e, overstep); });
    return found;
}

std::wstring VOverstepCorrectionList::ApplyCorrection(const VOverstepAnalysis& overstep, std::int32_t kind,
                                                      std::int32_t reason, std::int32_t point, std::wstring& message)
{
    // Refused before anything is looked up or changed, so the list and the message stay as they
    // were.
    if (kind == 2 || kind == 3)
        return L"Корректировка с коррекцией параметров отступления не поддерживается";
    const std::vector<VOverstepAnalysisPtr> found = FindVersions(overstep);
    if (found.empty())
        return L"Отступление не найдено";
    if (kind == 0)
    {
        RemoveCorrection(overstep, message);
        return L"";
    }
    VOverstepAnalysisPtr target;
    // A single version means no correction yet: the record becomes -1 and an excluded copy with
    // number 0 joins it. A later correction finds both and changes the existing copy, so repeated
    // corrections do not lengthen the chain.
    if (found.size() == 1)
    {
        found.front()->SetNumberInRow(-1);
        target = VOverstepAnalysis::CopyFrom(*found.front());
        target->SetNumberInRow(0);
        target->Exclude(CorrectionExclusionReason);
        entries.push_back(target);
        // Sorting places the copy behind its measured record and brings it into the current view
        // in place of that record.
        Sort();
    }
    else
        target = found.back();
    target->SetCorrection(kind, reason, point);
    ++changes;
    message = L"Произведена коррекция: " + target->GetCorrectionText();
    return L"";
}

void VOverstepCorrectionList::RemoveCorrection(const VOverstepAnalysis& overstep, std::wstring& message)
{
    const std::vector<VOverstepAnalysisPtr> versions = FindVersions(overstep);
    if (versions.empty())
        return;
    // The corrected version is the current one behind a measured record, the one ApplyCorrection corrects; without a
    // measured record every version stays and is reset.
    const bool measured = std::any_of(versions.begin(), versions.end(),
                                      [](const VOverstepAnalysisPtr& e) { return e->GetNumberInRow() < 0; });
    VOverstepAnalysisPtr corrected;
    // The last version that is not negative wins, matching the choice of the last version in
    // ApplyCorrection.
    if (measured)
        for (const VOverstepAnalysisPtr& version : versions)
            if (version->GetNumberInRow() >= 0)
                corrected = version;
    std::vector<VOverstepAnalysisPtr> kept;
    kept.reserve(entries.size());
    for (const VOverstepAnalysisPtr& entry : entries)
    {
        if (entry == corrected)
            continue;
        // Beside a measured record, further current versions stay untouched. With numbers -1, 0, 0
        // the last is dropped, the middle one is kept as it is, and the first is reset to 0.
        if (std::find(versions.begin(), versions.end(), entry) == versions.end() ||
            (measured && entry->GetNumberInRow() >= 0))
        {
            kept.push_back(entry);
            continue;
        }
        // Reached by the measured records or, when there are none, by every version of the
        // overstep.
        entry->SetCorrection(0, 0, 0);
        entry->SetNumberInRow(0);
        // An exclusion of its own (a side track, a joint) stays with the measured record; only the one that a
        // correction made goes.
        if (entry->GetExclusionReason() == CorrectionExclusionReason)
            entry->Include();
        entry->ClearEdited();
        message = L"Удалена коррекция: " + entry->GetDescription();
        kept.push_back(entry);
    }
    entries = std::move(kept);
    ++changes;
    Reindex();
}

// The first record in list order with an instruction inside the range decides for the whole list.
// An empty list falls through to the option and logs the warning on each call.
std::int32_t VOverstepCorrectionList::GetInstruction() const
{
    for (const VOverstepAnalysisPtr& entry : entries)
        if (entry->GetInstruction() >= INSTRUCTION_CP515 && entry->GetInstruction() <= INSTRUCTION_CP617)
            return entry->GetInstruction();
    VProgramLog::Instance().Write(
        VLogRecord(L"Отсутствует информация об инструкции по расшифровке - используется информация из настроек "
                   L"программы",
                   LogLevelWarn));
    return GetInstructionOption();
}

// Clearing the flag is what lets LoadFromRide read the file again; until then SaveToRide fails.
void VOverstepCorrectionList::Unload()
{
    loaded = false;
    status = NotLoadedText();
}
