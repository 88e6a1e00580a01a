#pragma once

// The oversteps of a ride's current decoding as the ride file keeps them (OVRS3), with the operator's manual
// corrections. A correction never edits the measured record: the first correction of an overstep marks the
// measured record superseded (number in row -1) and puts a corrected copy beside it as the current version
// (number in row 0); removing the correction drops the copy and brings the measured record back. Records are
// shared: another list after CopyRange, or a dialog, may hold the same record.

#include <cstdint>
#include <string>
#include <vector>

#include "baselib/types/VWayCoord.h"
#include "calclib/overstep/VOverstepAnalysis.h"

class VBaseDataFile;
class VDataBlock;
class VTagTree;

class VOverstepCorrectionList
{
public:
    // The ride-file block of the list.
    static constexpr std::int32_t BLOCK_TYPE = 210;

    // The first block of the data type: a tag tree, or an array of fixed records of older files. True at once,
    // reading nothing, when the list is loaded. A record found again under its hash keeps only its current
    // version and its measured record; the list is sorted.
    bool LoadFromRide(VBaseDataFile& file, std::int32_t dataType, std::uint64_t frameCount);
    // Writes every record, measured ones included, as a tag-tree block replacing the old one; an empty list
    // deletes the block. False for a list that was never loaded and when the block cannot be written.
    bool SaveToRide(VBaseDataFile& file, std::int32_t dataType);
    // The list from and into a tag tree: "recCount" and each record under its index. Save clears the tree.
    // Load is false, the list not loaded and unchanged, when "recCount" is negative or counts more records
    // than the tree has entries.
    bool Load(const VTagTree& tree);
    void Save(VTagTree& tree) const;

    // One record for each detected overstep, in order, then sorted; the list is loaded.
    void AddDetected(const std::vector<VBasicOverstepPtr>& oversteps);
    // The records of the other list whose way coordinate lies in the range, ends included, shared, then sorted;
    // nothing without a range. The list is loaded. Always true.
    bool CopyRange(const VOverstepCorrectionList& other, const VWaySection* range);
    // Appends one record, no sort.
    void Add(const VOverstepAnalysisPtr& record);
    // By the coordinate rounded to the metre, then number in row, then hash, then type code and exact coordinate.
    void Sort();
    // Rebuilds the current view.
    void Reindex();

    // The records of the hash, in list order.
    std::vector<VOverstepAnalysisPtr> FindByHash(std::uint64_t hash) const;
    std::size_t CountByHash(std::uint64_t hash) const;
    // The records of the overstep that the record stands for, in list order: those with its hash; when the hash
    // has more than one current version (distinct oversteps with equal descriptions), only those at its
    // coordinate (to the metre) with its type code.
    std::vector<VOverstepAnalysisPtr> FindVersions(const VOverstepAnalysis& overstep) const;
    // Corrects the overstep that the record stands for (FindVersions): kinds 1, 4 and 5 exclude the current
    // version (made on the first correction) and store the kind; kind 0 removes the correction. The error text,
    // empty on success; message gets the correction's text.
    std::wstring ApplyCorrection(const VOverstepAnalysis& overstep, std::int32_t kind, std::int32_t reason,
                                 std::int32_t point, std::wstring& message);
    // Drops the corrected version and resets the measured record, whose own exclusion stays; a record alone
    // loses only the exclusion that a correction made. message untouched when the overstep has no record.
    void RemoveCorrection(const VOverstepAnalysis& overstep, std::wstring& message);
    // The instruction of the first record that carries one; else a warning in the program log and the option.
    std::int32_t GetInstruction() const;

    // Not loaded, status reset; the records stay until the next read from the file replaces them.
    void Unload();

    bool IsLoaded() const { return loaded; }
    const std::wstring& GetStatus() const { return status; }
    std::uint64_t GetFrameCount() const { return frameCount; }
    // Every record in list order, measured records behind a correction included.
    const std::vector<VOverstepAnalysisPtr>& GetEntries() const { return entries; }
    // The records whose number in row is 0, in list order.
    const std::vector<VOverstepAnalysisPtr>& GetCurrent() const { return current; }
    std::size_t GetCount() const { return entries.size(); }
    // Counts the changes made through the list since it was made: additions, corrections and their removal,
    // including those that change a record in place, so that an editor can tell that the list changed.
    std::uint64_t GetChangeCount() const { return changes; }

private:
    bool LoadLegacy(const VDataBlock& block);
    void NormaliseVersions();
    void Finish();

    bool loaded = false;
    std::wstring status;
    std::uint64_t frameCount = 0;
    std::vector<VOverstepAnalysisPtr> entries;
    std::vector<VOverstepAnalysisPtr> current;
    std::uint64_t changes = 0;
};
