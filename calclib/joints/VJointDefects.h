#pragma once

// The defects of rail joints that an inspector enters by hand (JOINT_DEFECTS): one record of eleven counts per
// joint side, bound to the frame index and the side of the joint, stored as fixed 76-byte records of the ride
// file.

#include <cstdint>
#include <vector>

class VAbsCoordData;
class VBaseDataFile;

struct VJointDefects
{
    // Frame index of the joint side; -1 for a record bound to no joint.
    std::int64_t index = -1;
    // -1 left, 1 right; 0 unbound.
    std::int32_t side = 0;
    std::int32_t broken_bootstraps = 0;
    std::int32_t lost_bolts = 1;
    std::int32_t ballast_splash = 0;
    std::int32_t lost_bond = 0;
    std::int32_t lost_lining = 0;
    std::int32_t bad_joints = 0;
    std::int32_t rotated_joints = 0;
    std::int32_t insuff_excess_ballast = 1;
    std::int32_t snow_joint = 0;
    std::int32_t deformed_head = 0;
    std::int32_t diff_elasticity = 0;

    bool IsValid() const { return index != -1 && side != 0; }
};

class VJointDefectList
{
public:
    // The records of the first block 238; false without the block, and at a record of another tag (the records
    // read before it stay). True at once when loaded.
    bool Load(VBaseDataFile& file);
    // Block 238 of the records; false, nothing written, for an empty list.
    bool Save(VBaseDataFile& file) const;
    // The source records whose coordinate lies in [first, last) of the target coordinates, moved onto the target's
    // points. Always true.
    bool CopyFrom(const std::vector<VJointDefects>& source, const VAbsCoordData& sourceCoords,
                  const VAbsCoordData& coords);
    // No records, not loaded.
    void Reset();

    std::vector<VJointDefects> records;
    bool loaded = false;
};
