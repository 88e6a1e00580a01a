#pragma once

// Profile marks (PROF_MARKS): the points of the longitudinal profile between which the slopes run, set by
// hand, by the automatic marking or from the design heights of a repair project.

#include <cstdint>

#include "calclib/params/VIndexList.h"
#include "calclib/params/VParameter.h"

class VAprinfo;
class VIBDatabase;
struct VIBTransaction;

struct VProfileMark
{
    std::uint64_t index = 0; // ride point the mark sits on
    double x = 0;            // absolute coordinate, m
    double height = 0;       // profile height, cm
    bool curveStart = false; // a vertical curve runs from this mark to the next
};

namespace VProfileMarkForm
{
// The block as written: user-defined elements of record version 2, 64 bytes a mark.
constexpr std::uint32_t RecordVersion = 2;
constexpr std::uint64_t RecordSize = 64;
// The older form: way coordinate and double height, 16 bytes a mark, record version 0 or 1.
constexpr std::uint64_t OldRecordSize = 16;
constexpr std::int32_t StraightKind = 1;
constexpr std::int32_t CurveKind = 2;
} // namespace VProfileMarkForm

class VProfileMarkList : public VIndexList<VProfileMark>
{
public:
    // Reads the block of the data type. The older form takes x from its way coordinate through the passport
    // kilometres and the nearest ride point (clamped) as index. A mark kind other than 1 or 2 fails with
    // "Некорректная запись в файле" and leaves the list not loaded; a block of any other form reads no marks.
    bool Load(VBaseDataFile& file, std::int32_t dataType, const VAbsCoordData& coords, const VAprinfo& aprinfo);
    // Writes the marks in the 64-byte form, replacing the block of the type; no marks removes it. False when
    // the coordinates are not loaded.
    bool Save(VBaseDataFile& file, std::int32_t dataType, const VAbsCoordData& coords);
    // Marks of another ride whose point lies within this ride, each on this ride's nearest point.
    bool CopyFrom(const VProfileMarkList& source, const VAbsCoordData& sourceCoords, const VAbsCoordData& coords);

    // The design profile marks of a repair project, in ascending coordinate; index is 0 (the design has no
    // ride points). Database errors pass through.
    void LoadRepairDesign(VIBDatabase& database, VIBTransaction& transaction, std::int64_t projectId);
    // The same marks on the measured ride: each on the point nearest its coordinate (marks beyond the ride are
    // left out) with the measured profile height there.
    void LoadRepairMeasured(VIBDatabase& database, VIBTransaction& transaction, std::int64_t projectId,
                            const VAbsCoordData& coords, const VParameter& profile);
};

// The height stored for a mark dragged on the profile graph: the profile height when DROP_MARKS_ON_PROFILE is
// "Да", else the proposed height kept within 20 cm of the profile.
double GetProfileHeightForMark(double profileHeight, double proposedHeight);
