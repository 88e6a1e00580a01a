#pragma once

// One rail side of a joint: the gap the ride measured there with the frame's odometer count, coordinate,
// rail temperature and way coordinate, and what is known of the joint's kind, joint bar and fastening. The
// rail lists build their rail ends from these records, and the joint evaluation holds one per rail.

#include <cstdint>

#include "baselib/types/VWayCoord.h"
#include "calclib/params/VTemplateParameter.h"
#include "calclib/signal/VZazor.h"

class VAbsCoordData;
class VAprinfo;
class VParameter;

class VJointSide
{
public:
    // An absent side: gap -1, nothing known.
    VJointSide();
    // Copies the gap and the four given values. When the gap's frame lies within the coordinates, reads the
    // odometer count, the coordinate and the rail temperature there (the temperature flag telling whether the
    // temperature parameter is loaded), the way coordinate, and marks the joint insulating when the passport
    // holds an insulating joint within JOINT_DETECTION_RANGE of the coordinate.
    VJointSide(const VZazor& gap, bool faulty, const VTemplateParameter<std::uint32_t>& dppCounts,
               const VAbsCoordData& coords, const VAprinfo& aprinfo, const VParameter& temperatures,
               std::int32_t jointKind, std::int32_t jointBarKind, std::int32_t fasteningKind);

    // The odometer count, coordinate, way coordinate and frame index of the other side; the temperature of this
    // side's rail at that frame when the frame lies within the parameter. Gap value, fault and temperature flags
    // stay.
    void CopyPositionFrom(const VJointSide& other, const VParameter& temperatures);

    // The side has a gap when its value is not negative.
    bool HasGap() const { return gap.GetValue() >= 0; }
    // The gap rounded to whole millimetres.
    double GetRoundedGap() const;

    VZazor gap{0, -1, 0};
    bool faulty = false;
    std::uint32_t dpp = 0;
    double coord = 0;
    bool hasTemperature = false;
    double temperature = 0;
    VWayCoord wayCoord;
    // 0 bolted, 1 insulating, 2 welded, -1 not known.
    std::int32_t jointKind = -1;
    // 1 six-hole, 2 four-hole, -1 not known.
    std::int32_t jointBarKind = -1;
    std::int32_t fasteningKind = -1;
    // -1 when no step was taken.
    float verticalStep = -1;
    float horizontalStep = -1;
};

// The temperature rounded to whole degrees, halves up.
double GetMarkTemperature(const VJointSide& side);
bool HasMarkTemperature(const VJointSide& side);
