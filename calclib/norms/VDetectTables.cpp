/*
 * Turns the literal penalty lines into flat rows, holds the finished tables in one shared instance
 * and looks points up in them. PenaltyTableFromLines makes one row per value band, and
 * FindPenaltyPoints scans such rows in order and takes the first that fits. Row order therefore
 * decides the result wherever rows overlap.
 */
#include "calclib/norms/VDetectTables.h"

#include "calclib/norms/PenaltyLines.h"

#include <boost/interprocess/sync/scoped_lock.hpp>
#include <boost/interprocess/sync/spin/mutex.hpp>

// The nominal gauge 0 becomes [0, 0], so a lookup in such a table must pass 0; passing 1520 would
// match no row.
VPenaltyRow::VPenaltyRow(std::int32_t points, VPenaltyInterval speed, zel::interval<double> value,
                         zel::interval<double> length, zel::interval<double> radius)
    : VPenaltyRow(points, 0, speed, value, length, radius)
{
}

VPenaltyRow::VPenaltyRow(std::int32_t points, std::int32_t nominalGauge, VPenaltyInterval speed,
                         zel::interval<double> value, zel::interval<double> length, zel::interval<double> radius)
    : points(points), nominalGauge(nominalGauge, nominalGauge, true, true), speed(speed), value(value), length(length),
      radius(radius)
{
}

VDetectTables::VDetectTables()
    : widen(BuildWidenTable()), narrow(BuildNarrowTable()), narrowBySleepers(BuildNarrowTableBySleepers()),
      distortion(BuildDistortionTable()), shortDistortion(BuildShortDistortionTable()), pit(BuildPitTable()),
      level(BuildLevelTable()), rich(BuildRichTable())
{
}

const VDetectTables& GetNormTables()
{
    // The same kind of lock of its own that guards the first use of the suite's other process-wide objects.
    static boost::interprocess::ipcdetail::spin_mutex creationLock;
    // Held while the instance is built and released on return; later reads need no lock because
    // the object is const.
    boost::interprocess::scoped_lock<boost::interprocess::ipcdetail::spin_mutex> guard(creationLock);
    static const VDetectTables instance;
    return instance;
}

std::int32_t FindPenaltyPoints(const VPenaltyTable& table, std::int32_t nominalGauge, std::int32_t speed, double value,
                               double length, double radius)
{
    for (const VPenaltyRow& row : table)
        if (row.nominalGauge.contains(nominalGauge) && row.speed.contains(speed) && row.value.contains(value) &&
            row.length.contains(length) && row.radius.contains(radius))
            return row.points;
    return 0;
}

VPenaltyTable PenaltyTableFromLines(std::span<const VPenaltyLine> lines)
{
    VPenaltyTable table;
    for (const VPenaltyLine& line : lines)
        for (std::size_t i = 0; i < line.bands.size() && line.bands[i].points != 0; ++i)
        {
            // A band is the last when the array is full or the next entry has 0 points; the size
            // test comes first so that the next entry is not read past the end.
            const bool last = i + 1 == line.bands.size() || line.bands[i + 1].points == 0;
            // Bands starting at 10 and 12 give [10; 12) and [12; upperEnd), so a value of exactly
            // 12 belongs to the second alone.
            const double upper = last ? line.upperEnd : line.bands[i + 1].lower;
            table.emplace_back(line.bands[i].points, line.nominalGauge, line.speed,
                               zel::interval<double>(line.bands[i].lower, upper, true, false), line.length,
                               line.radius);
        }
    return table;
}
