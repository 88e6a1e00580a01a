#pragma once

// The points that the consumers of a processing chain take from its frame records. Each extraction reads one
// value of a VKespParameter frame and gives a VPoint with the frame's coordinate, its common attributes and
// the frame time chosen by DATE_TIME_SOURCE. Which channel is read, and whether it is read at all, follows
// the options of the detection option set as they stand at each call; a switched-off channel gives a corrupt
// point (value 0, -1 for gaps), so consumers treat it like a failed one.
//
// Side: -1 the left rail, +1 the right rail, 0 neither or both. The option lookups throw when the detection
// option set is not initialised; the lookups of the track situation throw when it is not.

#include <array>
#include <cstdint>
#include <string>

#include "calclib/params/VKespParameter.h"
#include "calclib/signal/VPoint.h"

class VZeroLine;

// The common fields of every point: coordinate, side-track flag, DPP, PPR codes, GPS position and the frame
// time by DATE_TIME_SOURCE; value 0, not corrupt.
VPoint ExtractFramePointBase(const VKespParameter& frame);
// Base time + (GPS time - first GPS time of the ride), the difference taken over a week wrap, in whole seconds.
std::uint32_t GpsDerivedTime(std::uint32_t baseTime, double gpsTime, double firstGpsTime);

// The rail-side extractors.
struct VLevelExtractor
{
    std::int32_t side = 0;
    VPoint Extract(const VKespParameter& frame) const;
    // Whether the point of Extract is corrupt, without the point's other fields.
    bool IsCorrupt(const VKespParameter& frame) const;
};

struct VPitExtractor
{
    std::int32_t side = 0;
    VPoint Extract(const VKespParameter& frame) const;
    // Whether the point of Extract is corrupt, without the point's other fields.
    bool IsCorrupt(const VKespParameter& frame) const;
};

struct VRichExtractor
{
    std::int32_t side = 0;
    VPoint Extract(const VKespParameter& frame) const;
    // Whether the point of Extract is corrupt, without the point's other fields.
    bool IsCorrupt(const VKespParameter& frame) const;
};

struct VWidthExtractor
{
    std::int32_t side = 0;
    VPoint Extract(const VKespParameter& frame) const;
    // Whether the point of Extract is corrupt, without the point's other fields.
    bool IsCorrupt(const VKespParameter& frame) const;
};

// Curvature from mean set 1, falling back on the rich means.
struct VCurvExtractor
{
    std::int32_t side = 0;
    VPoint Extract(const VKespParameter& frame) const;
};

struct VWearExtractor
{
    std::int32_t side = 0;
    // The line whose side the wear of side 0 follows where the curvature channel is off: the situation's own plan
    // zero line when null, else a copy of it that a reader on another thread than the chain's took.
    const VZeroLine* plan = nullptr;
    VPoint Extract(const VKespParameter& frame) const;
    // The profile meter's wear, as ExtractExtraGraphPoint gives it.
    VPoint ExtractPpr(const VKespParameter& frame) const;
};

struct VZazorExtractor
{
    std::int32_t side = 0;
    VPoint Extract(const VKespParameter& frame) const;
};

// The extractor of a free extraction: only its side counts.
struct VSideExtractor
{
    std::int32_t side = 0;
};

// Gauge channels.
VPoint ExtractWidthStdPoint(const VSideExtractor& extractor, const VKespParameter& frame);
VPoint ExtractWidthFrontPoint(const VSideExtractor& extractor, const VKespParameter& frame);
VPoint ExtractWidthBackPoint(const VSideExtractor& extractor, const VKespParameter& frame);
VPoint ExtractWidthPprPoint(const VSideExtractor& extractor, const VKespParameter& frame);
VPoint ExtractWidthMinPoint(const VSideExtractor& extractor, const VKespParameter& frame);
// Spread of the 5 m gauge means; corrupt with fewer than three channels.
VPoint ExtractDiffWidthPoint(const VSideExtractor& extractor, const VKespParameter& frame);
// Text of the gauge source for the sheet headers.
std::wstring GetWidthSourceText(double orientation);

// Level.
VPoint ExtractLevelPoint(const VSideExtractor& extractor, const VKespParameter& frame);
VPoint ExtractLevelPointB(const VSideExtractor& extractor, const VKespParameter& frame);
VPoint ExtractLevelPointA(const VSideExtractor& extractor, const VKespParameter& frame);
VPoint ExtractLevelPointForGraph(const VSideExtractor& extractor, const VKespParameter& frame);
VPoint ExtractLevelPointForZeroLine(const VSideExtractor& extractor, const VKespParameter& frame);
VPoint ExtractLevelWeightPoint(const VSideExtractor& extractor, const VKespParameter& frame);
VPoint ExtractLevelZeroLineDeviationPoint(const VSideExtractor& extractor, const VKespParameter& frame);
VPoint ExtractLevelZeroLinePoint(const VSideExtractor& extractor, const VKespParameter& frame);
// The level zero line less the passport level line at the frame; never corrupt.
VPoint ExtractPassportLevelPoint(const VSideExtractor& extractor, const VKespParameter& frame);

// Curvature and rich.
VPoint ExtractCurvPoint(const VSideExtractor& extractor, const VKespParameter& frame);
VPoint ExtractCurvPointSet2(const VSideExtractor& extractor, const VKespParameter& frame);
VPoint ExtractCurvPointSet3(const VSideExtractor& extractor, const VKespParameter& frame);
VPoint ExtractExtraPoint(const VSideExtractor& extractor, const VKespParameter& frame);
VPoint ExtractCurvAsRichPoint(const VSideExtractor& extractor, const VKespParameter& frame);
VPoint ExtractRichOrCurvPoint(const VSideExtractor& extractor, const VKespParameter& frame);
VPoint ExtractMeanRichPoint(const VSideExtractor& extractor, const VKespParameter& frame);
VPoint ExtractRichZeroLineDeviationPoint(const VSideExtractor& extractor, const VKespParameter& frame);
// The curve sign only: the frame's when USE_CURV is on, else the passport curve's at the coordinate (0 outside
// the passport curves).
std::int32_t ExtractCurvPointDelayed(const VSideExtractor& extractor, const VKespParameter& frame);

// Course, PPR cant and inclination, wear, gaps and temperature, profile, jaggy values.
VPoint ExtractSwitchPoint(const VSideExtractor& extractor, const VKespParameter& frame);
VPoint ExtractCantingPoint(const VSideExtractor& extractor, const VKespParameter& frame);
VPoint ExtractNpkPoint(const VSideExtractor& extractor, const VKespParameter& frame);
// PPR total wear whatever WEAR_SOURCE says.
VPoint ExtractExtraGraphPoint(const VSideExtractor& extractor, const VKespParameter& frame);
VPoint ExtractTemperaturePoint(const VSideExtractor& extractor, const VKespParameter& frame);
VPoint ExtractProfilePoint(const VSideExtractor& extractor, const VKespParameter& frame);
VPoint ExtractJaggyPlanPoint(const VSideExtractor& extractor, const VKespParameter& frame);
VPoint ExtractJaggyProfilePoint(const VSideExtractor& extractor, const VKespParameter& frame);
VPoint ExtractJaggyAccelerationVerticalPoint(const VSideExtractor& extractor, const VKespParameter& frame);
VPoint ExtractJaggyAccelerationHorizontalPoint(const VSideExtractor& extractor, const VKespParameter& frame);
// Value 0; corrupt when a pit, the gauge, a rich or the level point is corrupt.
VPoint ExtractGeometryCorruptPoint(const VSideExtractor& extractor, const VKespParameter& frame);

// Several points of one frame on its common fields, taken once for all of them; each point is the one its own
// extraction gives.
// The gauge of VWidthExtractor, then the standard, PPR, front and back gauge channels.
std::array<VPoint, 5> ExtractGaugeChannelPoints(const VKespParameter& frame);
// The rail gap of VZazorExtractor and the rail temperature of the extractor's side.
std::array<VPoint, 2> ExtractRailGapPoints(const VSideExtractor& extractor, const VKespParameter& frame);
// The jaggy vertical acceleration, profile, horizontal acceleration and plan.
std::array<VPoint, 4> ExtractJaggyPoints(const VKespParameter& frame);
