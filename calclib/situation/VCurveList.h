#pragma once

// The curves of one kind of a ride (the ride's own marking, CURVE_MARKS, block type 15; or the model curves,
// MODEL_CURVES, block type 154) in their order along the ride, with the curve the user is editing (the active
// curve). The list reads itself from its ride-file block in either of its stored forms, always writes the tag
// form, copies curves from another list and answers per-frame questions for the derived series.

#include <cstdint>
#include <string>
#include <vector>

#include "calclib/params/VIndexList.h"
#include "calclib/situation/VCurve.h"

class VAprinfo;
class VBaseDataFile;
class VDataBlock;
class VParameter;
class VTagTree;

namespace VCurveBlock
{
constexpr std::int32_t MARKS = 15;
constexpr std::int32_t MODEL = 154;
} // namespace VCurveBlock

class VCurveList : public VIndexList<VCurve>
{
public:
    static constexpr std::uint64_t NO_CURVE = BAD_INDEX;

    VCurveList() = default;

    // Active curve.
    std::uint64_t GetActiveIndex() const { return activeIndex; }
    // Refused while the active curve's plan or level marks are broken (invalid with sign check).
    void SetActiveCurve(std::uint64_t i);
    void ReleaseActiveCurve();
    void DeleteActive();
    const VCurve& GetWorkingCurve() const { return workingCurve; }

    // Contents.
    void Clear();
    // Later curves move up by assignment; the active position is not touched.
    void Erase(std::uint64_t i);
    void Backup() { backup = records; }
    void RestoreBackup() { records = backup; }
    void Append(const VCurve& curve) { records.push_back(curve); }
    // In the order of VCurve::IsBefore; curves of equal position keep their order.
    void SortByPosition();

    // Position of the curve whose marks hold the index between their first and last (a curve without marks
    // holds every index); NO_CURVE when none.
    std::uint64_t FindByPlanMarks(std::uint64_t index) const;
    std::uint64_t FindByLevelMarks(std::uint64_t index) const;
    // Some curve other than the active one holds the index by its plan marks.
    bool IsInOtherCurve(std::uint64_t index) const;
    // The values that the marks of the curve holding the index give there; 0 when none does.
    double GetLevelAt(std::uint64_t index, const VAbsCoordData& coordinates) const;
    double GetCurvatureAt(std::uint64_t index, const VAbsCoordData& coordinates) const;
    double GetRadiusAt(std::uint64_t index, const VAbsCoordData& coordinates) const;
    // Integer sum of the plan values of the curve holding the index: the side of the curve.
    std::int64_t GetMarkSumAt(std::uint64_t index) const;

    // Fills the list from a read block of its type. A curve of broken marks is left out with a line in the
    // status text and the result false; the other curves are kept and the list counts as loaded. A tag tree
    // that cannot be read, or records that run past the payload, fail the load: the list stays empty and not
    // loaded, so a later Save does not remove the stored block.
    bool LoadFromMarks(const VDataBlock& block, const VAbsCoordData& coordinates);
    // The curves as stored, without checks.
    void LoadFromTags(const VTagTree& tree);
    // Writes the tag form as the block of the type (15 or 154); an empty list removes that block. An active
    // curve is released first, or dropped when its marks are not consistent.
    bool Save(VBaseDataFile& file, std::int32_t blockType);
    // The curves of another list whose marks all lie within this ride, moved to this ride's frames by their
    // coordinates, as new curves with the source's model record and flag.
    void CopyFrom(const VCurveList& source, const VAbsCoordData& sourceCoordinates,
                  const VAbsCoordData& targetCoordinates);

private:
    bool ReadRecordForm(const VDataBlock& block, const VAbsCoordData& coordinates);

    std::uint64_t activeIndex = NO_CURVE;
    VCurve workingCurve;
    std::vector<VCurve> backup;
    mutable std::uint64_t planCacheIndex = NO_CURVE;
    mutable std::uint64_t levelCacheIndex = NO_CURVE;
};

// LEVEL minus the level of the marking at every frame (DIFF_LEVEL, DIFF_LEVEL_MODEL). False, nothing written,
// when the coordinate or the level is not loaded or their lengths differ.
bool ComputeDiffLevel(VParameter& result, const VCurveList& curves, const VParameter& level,
                      const VAbsCoordData& coordinates);
// Recomputes the frames of the curve at the position only (every frame for a position beyond the list);
// computes the whole series when it is not loaded yet.
bool UpdateDiffLevel(VParameter& result, const VCurveList& curves, const VParameter& level,
                     const VAbsCoordData& coordinates, std::uint64_t position);
// The level zero line of the marking (LEVEL_ZLINE): inside curves the level marks, outside them the
// straight-track level norms of the passport (0 without one). aprinfo may be null. False when the
// coordinate is not loaded.
bool ComputeLevelZeroLine(VParameter& result, const VCurveList& curves, const VAbsCoordData& coordinates,
                          const VAprinfo* aprinfo);
