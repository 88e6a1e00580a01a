#pragma once

// What every degree-norm table shares: the interval forms its rows are written in, the all-zero row that a lookup
// returns when nothing matches, the choice between the ЦП-617 table and the main one, and the search over rows
// ordered by their greatest-speed bands.
//
// The tables are constexpr arrays of plain rows: they exist before any code runs, never change and are read from
// any thread without a lock. Every lookup returns a reference into a table or into its EmptyNormRow.

#include "baselib/types/VRange.h"
#include "baselib/types/VSpeeds.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cstdint>
#include <span>

// Degree of an overstep, 1 to 4 in the rows a lookup can reach.
using VDegree = std::int64_t;

using VNormInterval = zel::interval<double>;

// (0;0): holds no value, NaN included.
inline constexpr VNormInterval NoNormValues{0, 0, false, false};

// The interval forms of the tables; (a;b] reads "above a up to b".
constexpr VNormInterval ClosedNorm(double a, double b)
{
    return {a, b, true, true};
}
constexpr VNormInterval AboveUpToNorm(double a, double b)
{
    return {a, b, false, true};
}
// (a;DBL_MAX]: every value above a.
constexpr VNormInterval AboveNorm(double a)
{
    return {a, DBL_MAX, false, true};
}
// [a;DBL_MAX]: a and every value above it.
constexpr VNormInterval FromNorm(double a)
{
    return {a, DBL_MAX, true, true};
}

// A value interval for a band of greatest speeds, without degree or freight speed.
struct VBandNormRow
{
    VNormInterval value = NoNormValues;
    VSpeedBand maxSpeedBand;
};

// The record that a lookup returns when no row matches; every row kind's defaults are zero values and intervals
// that hold nothing, so reading its value interval tests false for every value.
template <class Row> inline constexpr Row EmptyNormRow{};

// True when the instruction in force is ЦП-617; read anew whenever an option has changed, so a reloaded option
// file takes effect at the next lookup. Passes on the option set's "not initialised" error.
bool IsCP617InForce();

// A table together with the highest speed its greatest-speed bands reach.
template <class Row> struct VNormTable
{
    std::span<const Row> rows;
    VSpeed highestSpeed;
};

template <class Row, std::size_t N> constexpr VNormTable<Row> MakeNormTable(const std::array<Row, N>& rows)
{
    std::int32_t highest = -1;
    for (const Row& row : rows)
        if (row.maxSpeedBand.upper.IsSet())
            highest = std::max(highest, row.maxSpeedBand.upper.GetValue());
    return {std::span<const Row>(rows), VSpeed(highest)};
}

// The partition step needs the greatest-speed bands in non-increasing order of their lower bounds.
template <class Row, std::size_t N> constexpr bool IsOrderedBySpeedBand(const std::array<Row, N>& rows)
{
    for (std::size_t i = 1; i < N; ++i)
        if (rows[i].maxSpeedBand.lower.GetValue() > rows[i - 1].maxSpeedBand.lower.GetValue())
            return false;
    return true;
}

// The greatest speed of the set as the greatest-speed bands of a table see it. A speed above every band of the
// table, or an unset one (an empty set, or a category without a speed), is read as the top of the highest band:
// the line is then judged by the strictest rows instead of by whichever freight band happens to match first, and
// its oversteps do not vanish for want of a band.
template <class Row> VSpeed BandedMaxSpeed(const VNormTable<Row>& table, const VSpeeds& speeds)
{
    const VSpeed max = speeds.GetMaxSpeed();
    return SpeedGreater(max, table.highestSpeed) || !max.IsSet() ? table.highestSpeed : max;
}

// The first row whose greatest-speed band does not start above the speed (binary search over rows ordered by
// non-increasing lower bound); the rows before it belong to higher bands and are not looked at.
template <class Row> typename std::span<const Row>::iterator FirstRowAtOrBelow(std::span<const Row> rows, VSpeed max)
{
    return std::partition_point(rows.begin(), rows.end(),
                                [max](const Row& row) { return SpeedGreater(row.maxSpeedBand.lower, max); });
}

// The row's speeds are those of the place: its greatest-speed band holds Vmax or its freight band holds Vfr.
template <class Row> bool RowHoldsSpeeds(const Row& row, VSpeed max, VSpeed freight)
{
    return row.maxSpeedBand.Contains(max) || row.freightBand.Contains(freight);
}
