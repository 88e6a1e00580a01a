#pragma once

// Line marks: points inside the straights of a ride's plan where one straight line turns into another
// (LINE_MARKS, block type 22), and the straight lines derived from them and the plan elements (LINES), each
// numbered within its straight.
//
// Block form as written: element type user-defined, record size 64, version 2; a record is the low 32 bits
// of the marked point's index, the kind 3, and 56 zero bytes. Older files (version 0 or 1, record size at most
// 12) hold groups as many as the record count: a 44-byte group header with the entry count at byte 32, then
// 12-byte entries of km (bytes 4-7) and metre (bytes 8-11) of the mark's way coordinate.

#include <cstdint>
#include <span>
#include <vector>

#include "baselib/geometry/PlaneGeometry.h"
#include "calclib/params/VIndexList.h"

class VAbsCoordData;
class VAprinfo;
class VBaseDataFile;
class VCurveList;
class VDataBlock;
class VSidewayList;

struct VLineMark
{
    // Point of ABS_COORD.
    std::uint64_t index = 0;
};

class VLineMarkList : public VIndexList<VLineMark>
{
public:
    static constexpr std::int32_t BLOCK_TYPE = 22;

    VLineMarkList() = default;

    // Reads the first block of the type unless the list is loaded.
    bool Load(VBaseDataFile& file, std::int32_t blockType, const VAbsCoordData& coordinates, const VAprinfo& aprinfo);
    // Decodes a read block. A record of another kind than 3 fails the load; marks read before it stay.
    bool ReadBlock(const VDataBlock& block, const VAbsCoordData& coordinates, const VAprinfo& aprinfo);
    // Writes the marks in the version-2 form; a loaded empty list removes the block.
    bool Save(VBaseDataFile& file, std::int32_t blockType);
    // The marks of another ride whose coordinates lie within this one, moved to its nearest points.
    bool CopyFrom(const VLineMarkList& source, const VAbsCoordData& sourceCoordinates,
                  const VAbsCoordData& targetCoordinates);
    // The marks m with a < m < b, in list order.
    std::vector<std::uint64_t> GetMarksBetween(std::uint64_t a, std::uint64_t b) const;
    // Editors keep the marks ascending.
    void Insert(std::uint64_t index);
    // Removes mark i; std::out_of_range when i is not below the count.
    void Erase(std::uint64_t i);
};

struct VLine
{
    std::uint32_t startIndex = 0;
    std::uint32_t endIndex = 0;
    // 0 for the first piece of a straight, then 1, 2, ...
    std::int32_t subIndex = 0;
};

class VLineList : public VIndexList<VLine>
{
public:
    VLineList() = default;

    // The straight pieces between curves, side-track exits and line marks; the caller clears the list first.
    bool Build(const VCurveList& curves, const VLineMarkList& lineMarks, const VSidewayList& sideways,
               const VAprinfo& aprinfo, const VAbsCoordData& coordinates);
    // Direction of the piece on the plan (one point per ABS_COORD point), radians, in all four quadrants;
    // 0 when its ends coincide or lie outside the plan.
    static double GetDirection(const VLine& line, std::span<const VPlanePoint> plan);
    // Direction of piece b minus that of piece a when b directly follows a; 0 otherwise.
    double GetAngleBetween(std::span<const VPlanePoint> plan, std::uint64_t a, std::uint64_t b) const;
};
