#pragma once

// The penalty-point tables of kilometre scoring by ЦДИ-436/р, for the six table-scored families (pit, rich,
// distortion, level, gauge narrowing and widening), and their one lookup.
//
// Every VDetectTables is complete from its construction: the process-wide instance is usable as soon as
// GetNormTables returns it, whoever asks first (a detector, a report, a database writer), with no setup call in
// between.

#include "baselib/types/VRange.h"

#include <cstdint>
#include <deque>

using VPenaltyInterval = zel::interval<std::int32_t>;

struct VPenaltyRow
{
    std::int32_t points = 0;
    VPenaltyInterval nominalGauge{0, 0, true, true}; // mm; [0, 0] in the tables without a nominal gauge
    VPenaltyInterval speed;                          // km/h
    zel::interval<double> value;                     // mm
    zel::interval<double> length;                    // m
    zel::interval<double> radius;                    // m

    VPenaltyRow() = default;
    // A row of a family without a nominal gauge: [0, 0].
    VPenaltyRow(std::int32_t points, VPenaltyInterval speed, zel::interval<double> value, zel::interval<double> length,
                zel::interval<double> radius);
    // A row for the one nominal gauge [g, g].
    VPenaltyRow(std::int32_t points, std::int32_t nominalGauge, VPenaltyInterval speed, zel::interval<double> value,
                zel::interval<double> length, zel::interval<double> radius);
};

// Rows in lookup order.
using VPenaltyTable = std::deque<VPenaltyRow>;

class VDetectTables
{
public:
    // Builds every table, in member order.
    VDetectTables();

    const VPenaltyTable& GetWidenTable() const { return widen; }
    const VPenaltyTable& GetNarrowTable() const { return narrow; }
    // Concrete sleepers on 1520 mm at up to 200 km/h.
    const VPenaltyTable& GetNarrowTableBySleepers() const { return narrowBySleepers; }
    const VPenaltyTable& GetDistortionTable() const { return distortion; }
    // Distortions shorter than 10 m at 61-120 km/h with a freight speed of 61-90 km/h.
    const VPenaltyTable& GetShortDistortionTable() const { return shortDistortion; }
    const VPenaltyTable& GetPitTable() const { return pit; }
    const VPenaltyTable& GetLevelTable() const { return level; }
    const VPenaltyTable& GetRichTable() const { return rich; }

    // The readers' checked access: the tables themselves, since every instance is complete once constructed.
    static const VDetectTables& CheckInstance(const VDetectTables& tables) { return tables; }

private:
    VPenaltyTable widen;
    VPenaltyTable narrow;
    VPenaltyTable narrowBySleepers;
    VPenaltyTable distortion;
    VPenaltyTable shortDistortion;
    VPenaltyTable pit;
    VPenaltyTable level;
    VPenaltyTable rich;
};

// The process-wide tables, built by the first call (exactly once, also when several threads ask at the same time;
// a build that fails is tried again by the next call) and constant afterwards, so they are read without a lock.
const VDetectTables& GetNormTables();

// The points of the first row whose five intervals hold the arguments; 0 when none does. The readers pass the
// greatest speed of the overstep's speed set (-1, unset, matches no row), its value, length and curve radius, and
// the nominal gauge with its fraction dropped (0 for the families without one). NaN passes no interval.
std::int32_t FindPenaltyPoints(const VPenaltyTable& table, std::int32_t nominalGauge, std::int32_t speed, double value,
                               double length, double radius);

// The builders of the tables, each from the literal lines of its instruction table.
VPenaltyTable BuildWidenTable();
VPenaltyTable BuildNarrowTable();
VPenaltyTable BuildNarrowTableBySleepers();
VPenaltyTable BuildDistortionTable();
VPenaltyTable BuildShortDistortionTable();
VPenaltyTable BuildPitTable();
VPenaltyTable BuildLevelTable();
VPenaltyTable BuildRichTable();
