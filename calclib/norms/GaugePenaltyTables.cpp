// The penalty-point tables of gauge narrowings and widenings. Gauge widths and nominal gauges in mm, speeds in
// km/h, lengths and radii in m.

#include "calclib/norms/PenaltyLines.h"

namespace
{

constexpr zel::interval<double> Any = AnyPenaltyRange;
// The lines of 1520 mm at 141-200 km/h depend on the radius and restrict the length to [0; DBL_MAX).
constexpr zel::interval<double> From0{0, DBL_MAX, true, false};
constexpr zel::interval<double> Over3000{3000, DBL_MAX, false, false};
constexpr zel::interval<double> UpTo3000{0, 3000, false, true};

// A narrowing line starts at a width of 0 mm with 100 points and ends at its upper end: a gauge that wide is no
// narrowing to score.
// clang-format off
constexpr VPenaltyLine NarrowLines[] = {
    // gauge  speed        length  radius  width bands, lower bound: points                                                                  upper end
    {1520,    {201, 250},  Any,    Any,    {{{0, 100}, {1514, 18}, {1515, 2}, {1516, 1}}},                                                      1517},
    {1520,    {161, 200},  Any,    Any,    {{{0, 100}, {1512, 24}, {1513, 18}, {1514, 2}, {1515, 1}}},                                          1516},
    {1520,    {141, 160},  Any,    Any,    {{{0, 100}, {1512, 18}, {1513, 2}, {1514, 1}}},                                                      1515},
    {1520,    {0, 140},    Any,    Any,    {{{0, 100}, {1512, 18}, {1513, 1}}},                                                                 1514},
    {1524,    {121, 140},  Any,    Any,    {{{0, 100}, {1512, 24}, {1513, 18}, {1514, 2}, {1515, 1}}},                                          1516},
    {1524,    {101, 120},  Any,    Any,    {{{0, 100}, {1512, 18}, {1513, 5}, {1514, 1}}},                                                      1515},
    {1524,    {0, 100},    Any,    Any,    {{{0, 100}, {1512, 18}, {1513, 1}}},                                                                 1514},
    {1530,    {26, 140},   Any,    Any,    {{{0, 100}, {1515, 24}, {1516, 5}, {1517, 3}, {1518, 2}, {1519, 1}}},                                1520},
    {1530,    {0, 25},     Any,    Any,    {{{0, 100}, {1512, 32}, {1513, 18}, {1514, 5}, {1515, 3}, {1516, 2}, {1518, 1}}},                    1520},
    {1535,    {61, 140},   Any,    Any,    {{{0, 100}, {1517, 24}, {1518, 18}, {1519, 5}, {1520, 3}, {1521, 2}, {1522, 1}}},                    1523},
    {1535,    {26, 60},    Any,    Any,    {{{0, 100}, {1517, 24}, {1518, 18}, {1519, 2}, {1520, 1}}},                                          1521},
    {1535,    {0, 25},     Any,    Any,    {{{0, 100}, {1512, 32}, {1514, 24}, {1515, 18}, {1516, 5}, {1517, 3}, {1518, 2}, {1519, 1}}},        1521},
    {1540,    {26, 120},   Any,    Any,    {{{0, 100}, {1520, 32}, {1521, 18}, {1522, 2}, {1523, 1}}},                                          1524},
    // The instruction data hold a second run for 1540 mm at 26-120 km/h. Kept as they are: the run above covers
    // every width below 1524 mm, so by the first-match rule this one never decides a result.
    {1540,    {26, 120},   Any,    Any,    {{{0, 100}, {1512, 32}, {1514, 24}, {1516, 18}, {1518, 5}, {1520, 2}, {1522, 1}}},                   1524},
};

constexpr VPenaltyLine NarrowBySleepersLines[] = {
    // gauge  speed        length  radius  width bands, lower bound: points                                                                  upper end
    {1520,    {161, 200},  Any,    Any,    {{{0, 100}, {1512, 18}, {1513, 5}, {1514, 1}}},                                                      1515},
    {1520,    {0, 160},    Any,    Any,    {{{0, 100}, {1510, 24}, {1511, 18}, {1512, 5}, {1513, 1}}},                                          1514},
};

constexpr VPenaltyLine WidenLines[] = {
    // gauge  speed        length  radius    width bands, lower bound: points
    {1520,    {201, 250},  Any,    Any,      {{{1527, 1}, {1528, 2}, {1529, 3}, {1530, 5}, {1531, 10}, {1532, 18}, {1533, 24}, {1534, 32}, {1535, 100}}}},
    {1520,    {161, 200},  From0,  Over3000, {{{1528, 1}, {1529, 2}, {1531, 3}, {1532, 5}, {1533, 18}, {1534, 24}, {1535, 100}}}},
    {1520,    {161, 200},  From0,  UpTo3000, {{{1530, 1}, {1532, 2}, {1533, 3}, {1534, 5}, {1535, 18}, {1536, 24}, {1537, 100}}}},
    {1520,    {141, 160},  From0,  Over3000, {{{1529, 1}, {1531, 2}, {1532, 3}, {1533, 5}, {1534, 18}, {1535, 24}, {1536, 32}, {1537, 100}}}},
    {1520,    {141, 160},  From0,  UpTo3000, {{{1531, 1}, {1533, 2}, {1535, 3}, {1536, 5}, {1537, 18}, {1538, 24}, {1539, 100}}}},
    {1520,    {121, 140},  Any,    Any,      {{{1535, 1}, {1536, 2}, {1537, 18}, {1538, 24}, {1540, 32}, {1541, 100}}}},
    {1520,    {101, 120},  Any,    Any,      {{{1537, 1}, {1538, 2}, {1539, 5}, {1540, 18}, {1541, 24}, {1542, 32}, {1543, 100}}}},
    {1520,    {61, 100},   Any,    Any,      {{{1539, 1}, {1540, 2}, {1541, 5}, {1542, 18}, {1543, 24}, {1544, 32}, {1545, 100}}}},
    {1520,    {26, 60},    Any,    Any,      {{{1539, 1}, {1541, 2}, {1542, 3}, {1543, 5}, {1544, 18}, {1545, 24}, {1546, 32}, {1547, 100}}}},
    {1520,    {0, 25},     Any,    Any,      {{{1539, 1}, {1542, 2}, {1544, 3}, {1546, 5}, {1547, 18}, {1548, 24}, {1549, 100}}}},
    {1524,    {121, 140},  Any,    Any,      {{{1535, 1}, {1537, 2}, {1538, 5}, {1539, 18}, {1540, 24}, {1541, 100}}}},
    {1524,    {101, 120},  Any,    Any,      {{{1537, 1}, {1538, 2}, {1539, 5}, {1540, 18}, {1541, 24}, {1542, 32}, {1543, 100}}}},
    {1524,    {61, 100},   Any,    Any,      {{{1539, 1}, {1540, 2}, {1541, 5}, {1542, 18}, {1543, 24}, {1544, 32}, {1545, 100}}}},
    {1524,    {26, 60},    Any,    Any,      {{{1539, 1}, {1541, 2}, {1542, 5}, {1543, 18}, {1545, 24}, {1546, 32}, {1547, 100}}}},
    {1524,    {0, 25},     Any,    Any,      {{{1539, 1}, {1542, 2}, {1544, 3}, {1546, 5}, {1547, 18}, {1548, 24}, {1549, 100}}}},
    {1530,    {121, 140},  Any,    Any,      {{{1541, 1}, {1542, 32}, {1543, 100}}}},
    {1530,    {26, 120},   Any,    Any,      {{{1543, 1}, {1544, 2}, {1545, 18}, {1546, 24}, {1547, 100}}}},
    {1530,    {0, 25},     Any,    Any,      {{{1545, 1}, {1546, 2}, {1547, 18}, {1548, 24}, {1549, 100}}}},
    {1535,    {121, 140},  Any,    Any,      {{{1545, 18}, {1546, 24}, {1547, 100}}}},
    {1535,    {61, 120},   Any,    Any,      {{{1545, 1}, {1546, 24}, {1547, 100}}}},
    {1535,    {0, 60},     Any,    Any,      {{{1546, 1}, {1547, 18}, {1548, 24}, {1549, 100}}}},
    {1540,    {61, 140},   Any,    Any,      {{{1547, 100}}}},
    {1540,    {0, 60},     Any,    Any,      {{{1548, 1}, {1549, 100}}}},
};
// clang-format on

} // namespace

VPenaltyTable BuildWidenTable()
{
    return PenaltyTableFromLines(WidenLines);
}

VPenaltyTable BuildNarrowTable()
{
    return PenaltyTableFromLines(NarrowLines);
}

VPenaltyTable BuildNarrowTableBySleepers()
{
    return PenaltyTableFromLines(NarrowBySleepersLines);
}
