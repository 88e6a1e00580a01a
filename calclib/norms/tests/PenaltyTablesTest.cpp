/*
 * Checks the penalty points of track measurements: the contents of the shared tables, the lookup
 * over them and the correction of points by length. WalkPenaltyTable takes its probes from the
 * rows themselves, while ExpectPoints compares the lookup with numbers written in the cases. Both
 * are needed: the walk proves that bands join and rows are reached, but a wrong points value in a
 * row passes it, so the written cases and the row counts pin the contents. The last tests tie the
 * tables to the length correction, which throws on base points it has no entry for.
 */
#include "calclib/norms/PenaltyLengthCorrection.h"
#include "calclib/norms/VDetectTables.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

namespace
{

// Ordered comparisons with NaN are false, so it lies in no band and the lookups score it 0, even
// where the band takes all ordinary numbers. The length correction instead gives the base points
// back unchanged.
const double NaN = std::nan("");

double InsideOf(const zel::interval<double>& interval)
{
    // A closed end belongs to the interval and so is a valid probe that also tests the edge:
    // [0;10) gives 0.
    if (interval.leftClosed)
        return interval.left;
    if (interval.rightClosed)
        return interval.right;
    // With both ends open a point strictly between them is needed: (20;40) gives 30. An interval
    // running to DBL_MAX has no useful middle, so (20;DBL_MAX) gives 21.
    return interval.right == DBL_MAX ? interval.left + 1 : (interval.left + interval.right) / 2;
}

// Walks every row of a penalty table: at its lowest value, at both ends of its speed band and inside its length
// and radius bands the lookup gives the row's points (rows from shadowedFrom on lie under earlier rows and are
// only checked to give the earlier rows' points); the bands of one line join, the value just below a line's first
// band and the upper end of its last band score 0.
void WalkPenaltyTable(const VPenaltyTable& table, std::size_t shadowedFrom = std::numeric_limits<std::size_t>::max())
{
    for (std::size_t i = 0; i < table.size(); ++i)
    {
        const VPenaltyRow& row = table[i];
        SCOPED_TRACE("row " + std::to_string(i));
        // The lower end stands for the whole gauge band. A row built for one gauge has equal ends,
        // and a row built without a gauge has 0 to 0, so its lookup must ask for gauge 0.
        const std::int32_t gauge = row.nominalGauge.left;
        const double length = InsideOf(row.length);
        const double radius = InsideOf(row.radius);
        // Gauge, length and radius stay fixed inside the row's own bands, so a probe can leave the
        // row through speed or value alone.
        const auto points = [&](std::int32_t speed, double value)
        { return FindPenaltyPoints(table, gauge, speed, value, length, radius); };
        const VPenaltyRow* const next = i + 1 < table.size() ? &table[i + 1] : nullptr;
        // A line is a run of rows that differ in value band and points alone, with rising lower
        // ends. The strict rise also splits a repeated run from the one before it: a row starting
        // again at 0 opens a new line.
        const bool sameLine = next && next->nominalGauge == row.nominalGauge && next->speed == row.speed &&
                              next->length == row.length && next->radius == row.radius &&
                              next->value.left > row.value.left;
        const bool firstOfLine =
            i == 0 || !(table[i - 1].nominalGauge == row.nominalGauge && table[i - 1].speed == row.speed &&
                        table[i - 1].length == row.length && table[i - 1].radius == row.radius &&
                        table[i - 1].value.left < row.value.left);
        // Value bands are half open, [left;right), so a value on a border belongs to the upper
        // band alone. In the 1540 mm narrowing rows 1523 scores 1 and 1524, the end of the last
        // band, scores 0.
        EXPECT_TRUE(row.value.leftClosed);
        EXPECT_FALSE(row.value.rightClosed);
        if (sameLine)
        {
            // Exact equality leaves neither a gap, where a value would score 0, nor an overlap,
            // where the earlier row would win.
            EXPECT_EQ(row.value.right, next->value.left);
        }
        else
        {
            EXPECT_EQ(0, points(row.speed.left, row.value.right));
        }
        if (firstOfLine)
        {
            // The nearest double below the band is probed, which leaves no room for a band that
            // starts slightly too early. For a line starting at 0 this is a tiny negative number.
            EXPECT_EQ(0, points(row.speed.left, std::nextafter(row.value.left, -DBL_MAX)));
        }
        // Shadowed rows have already passed the band checks above; their points are not compared,
        // because an earlier row answers first. In the narrowing table the second row for 1540 mm
        // from 1520 holds 2 points, yet the lookup gives 32.
        if (i >= shadowedFrom)
        {
            EXPECT_NE(0, points(row.speed.left, row.value.left));
            continue;
        }
        EXPECT_EQ(row.points, points(row.speed.left, row.value.left));
        EXPECT_EQ(row.points, points(row.speed.right, row.value.left));
        // The last double below the open upper end must still score this row's points. Together
        // with the two probes above, this exposes an earlier row with other points lying over one
        // of the probed places.
        EXPECT_EQ(row.points, points(row.speed.right, std::nextafter(row.value.right, -DBL_MAX)));
    }
}

// The braces in the cases follow this field order, with the expected points last: {1540, 26, 1519,
// 5, 0, 100} is gauge, speed, value, length, radius and 100 points.
struct PenaltyCase
{
    std::int32_t gauge;
    std::int32_t speed;
    double value;
    double length;
    double radius;
    std::int32_t points;
};

void ExpectPoints(const VPenaltyTable& table, std::initializer_list<PenaltyCase> cases)
{
    // EXPECT_EQ lets the loop go on after a mismatch, so one run reports all wrong cases; the
    // message names the inputs because the line number is the same for each.
    for (const PenaltyCase& c : cases)
        EXPECT_EQ(c.points, FindPenaltyPoints(table, c.gauge, c.speed, c.value, c.length, c.radius))
            << "gauge " << c.gauge << ", " << c.speed << " km/h, value " << c.value << ", length " << c.length
            << ", radius " << c.radius;
}

const VDetectTables& Tables()
{
    return VDetectTables::CheckInstance(GetNormTables());
}

} // namespace

TEST(PenaltyTables, UsableWithoutAnySetup)
{
    // No detector and no other setup call: the first reader finds complete tables, and every later call the same.
    const VDetectTables& tables = Tables();
    // An unfilled table would score 0, as the lookup does when no row matches, so the 1 point for
    // 13 mm shows that the rows are there.
    EXPECT_EQ(1, FindPenaltyPoints(tables.GetPitTable(), 0, 100, 13, 5, 500));
    // Addresses are compared, so an equal copy would not pass: there must be one shared object.
    EXPECT_EQ(&tables, &GetNormTables());
}

// The walk can't notice a whole line that is lost or added, since the lines left still join; the
// exact counts do. A deliberate change to a table needs its count changed here too.
TEST(PenaltyTables, RowCounts)
{
    const VDetectTables& tables = Tables();
    EXPECT_EQ(133u, tables.GetWidenTable().size());
    // 66 rows and the second run of 7 rows for 1540 mm.
    EXPECT_EQ(73u, tables.GetNarrowTable().size());
    EXPECT_EQ(9u, tables.GetNarrowTableBySleepers().size());
    EXPECT_EQ(72u, tables.GetDistortionTable().size());
    EXPECT_EQ(9u, tables.GetShortDistortionTable().size());
    EXPECT_EQ(82u, tables.GetPitTable().size());
    EXPECT_EQ(73u, tables.GetLevelTable().size());
    EXPECT_EQ(202u, tables.GetRichTable().size());
}

TEST(PenaltyTables, EveryRowOfEveryTableIsReachedAndItsBandsJoin)
{
    const VDetectTables& tables = Tables();
    {
        SCOPED_TRACE("widen");
        WalkPenaltyTable(tables.GetWidenTable());
    }
    {
        SCOPED_TRACE("narrow");
        // Rows 66 to 72 are the second 1540 mm run, so from index 66 on the walk does not expect a
        // row's own points.
        WalkPenaltyTable(tables.GetNarrowTable(), 66);
    }
    {
        SCOPED_TRACE("narrow by sleepers");
        WalkPenaltyTable(tables.GetNarrowTableBySleepers());
    }
    {
        SCOPED_TRACE("distortion");
        WalkPenaltyTable(tables.GetDistortionTable());
    }
    {
        SCOPED_TRACE("short distortion");
        WalkPenaltyTable(tables.GetShortDistortionTable());
    }
    {
        SCOPED_TRACE("pit");
        WalkPenaltyTable(tables.GetPitTable());
    }
    {
        SCOPED_TRACE("level");
        WalkPenaltyTable(tables.GetLevelTable());
    }
    {
        SCOPED_TRACE("rich");
        WalkPenaltyTable(tables.GetRichTable());
    }
}

TEST(PenaltyTables, SecondRunOf1540NarrowingRowsIsKeptAndDecidesNothing)
{
    const VPenaltyTable& table = Tables().GetNarrowTable();
    // Pairs of a row's lower value and its points; the table must hold them in this order from
    // index 66.
    const std::int32_t secondRun[][2] = {{0, 100}, {1512, 32}, {1514, 24}, {1516, 18}, {1518, 5}, {1520, 2}, {1522, 1}};
    for (std::size_t i = 0; i < std::size(secondRun); ++i)
    {
        const VPenaltyRow& row = table[66 + i];
        EXPECT_EQ(VPenaltyInterval(1540, 1540), row.nominalGauge);
        EXPECT_EQ(VPenaltyInterval(26, 120), row.speed);
        EXPECT_EQ(secondRun[i][0], row.value.left);
        EXPECT_EQ(secondRun[i][1], row.points);
    }
    EXPECT_EQ(1524, table[72].value.right);
    // At 1519 the second run would give 5 and at 1520 it would give 2, but the first run gives 100
    // and 32. The last three cases leave the bands by value (1524) and by speed (25 and 121,
    // either side of 26 to 120).
    ExpectPoints(table, {{1540, 26, 1519, 5, 0, 100},
                         {1540, 26, 1520, 5, 0, 32},
                         {1540, 120, 1523, 5, 0, 1},
                         {1540, 60, 1524, 5, 0, 0},
                         {1540, 25, 1519, 5, 0, 0},
                         {1540, 121, 1519, 5, 0, 0}});
}

TEST(PenaltyTables, GeneralRules)
{
    // Both rows cover 0 to 10, so the order of insertion decides there: value 5 scores 5 from the
    // first row, and 15, past its end, scores 7 from the second. Reordering rows of a table can
    // therefore change points.
    VPenaltyTable overlapping;
    overlapping.emplace_back(5, VPenaltyInterval(0, 100), zel::interval<double>(0, 10, true, false),
                             zel::interval<double>(-DBL_MAX, DBL_MAX), zel::interval<double>(-DBL_MAX, DBL_MAX));
    overlapping.emplace_back(7, VPenaltyInterval(0, 100), zel::interval<double>(0, 20, true, false),
                             zel::interval<double>(-DBL_MAX, DBL_MAX), zel::interval<double>(-DBL_MAX, DBL_MAX));
    EXPECT_EQ(5, FindPenaltyPoints(overlapping, 0, 50, 5, 1, 1));
    EXPECT_EQ(7, FindPenaltyPoints(overlapping, 0, 50, 15, 1, 1));
    // A row built without a gauge is for gauge 0 and not for every gauge, so 1520 finds nothing.
    EXPECT_EQ(0, FindPenaltyPoints(overlapping, 1520, 50, 5, 1, 1));
    EXPECT_EQ(0, FindPenaltyPoints(VPenaltyTable(), 0, 50, 5, 1, 1));

    const VPenaltyRow withGauge(3, 1524, VPenaltyInterval(0, 10), zel::interval<double>(1, 2), {}, {});
    EXPECT_EQ(VPenaltyInterval(1524, 1524), withGauge.nominalGauge);
    const VPenaltyRow withoutGauge(3, VPenaltyInterval(0, 10), zel::interval<double>(1, 2), {}, {});
    EXPECT_EQ(VPenaltyInterval(0, 0), withoutGauge.nominalGauge);

    // Copies replace table by table.
    VDetectTables copy;
    // Assigned over a default-built object, so the rows must come from the assignment itself; the
    // shared tables are read again afterwards and must still be filled.
    copy = Tables();
    EXPECT_EQ(Tables().GetRichTable().size(), copy.GetRichTable().size());
    EXPECT_EQ(Tables().GetWidenTable().back().points, copy.GetWidenTable().back().points);
}

TEST(PenaltyTables, Distortion)
{
    const VDetectTables& tables = Tables();
    // Speed and length edges are inclusive above: 16 mm scores 22 at 120 km/h but 55 at 121, and a
    // length of 20 scores while 20.01 does not. Length 0, the unset speed -1 and speed 251 score
    // 0, which is the absence of a row and not a good result.
    ExpectPoints(tables.GetDistortionTable(), {{0, 130, 9.9, 12, 0, 0},
                                               {0, 130, 10, 12, 0, 1},
                                               {0, 130, 16.5, 12, 0, 55},
                                               {0, 130, 17, 12, 0, 100},
                                               {0, 130, 40, 12, 0, 100},
                                               {0, 30, 23, 5, 0, 4},
                                               {0, 30, 24.9, 5, 0, 4},
                                               {0, 30, 25, 5, 0, 6},
                                               {0, 30, 31, 5, 0, 100},
                                               {0, 120, 16, 10, 0, 22},
                                               {0, 121, 16, 10, 0, 55},
                                               {0, 130, 12, 20, 0, 6},
                                               {0, 130, 12, 20.01, 0, 0},
                                               {0, 130, 12, 0, 0, 0},
                                               {0, 100, 15, 10, 0, 19},
                                               {0, 251, 15, 10, 0, 0},
                                               {0, -1, 15, 10, 0, 0},
                                               {0, 130, 12, 12, NaN, 0}});
    // The short table takes over below length 10: at 100 km/h and 15 mm it gives 22 for 9.99 and 0
    // for 10, where the table above gives 19. Each length thus scores in one of the two.
    ExpectPoints(tables.GetShortDistortionTable(), {{0, 100, 15, 9.99, 0, 22},
                                                    {0, 100, 15, 10, 0, 0},
                                                    {0, 121, 15, 5, 0, 0},
                                                    {0, 61, 19, 5, 0, 100},
                                                    {0, 251, 15, 5, 0, 0},
                                                    {0, -1, 15, 5, 0, 0}});
}

TEST(PenaltyTables, PitAndLevel)
{
    const VDetectTables& tables = Tables();
    // Length and radius don't limit pits, so even -5 scores 7, but they are still compared, so a
    // NaN in either gives 0. An infinite value lies past the end of the last band and also scores
    // 0.
    ExpectPoints(tables.GetPitTable(), {{0, 180, 12, 1, 0, 2},
                                        {0, 180, 17, 1, 0, 30},
                                        {0, 180, 18, 1, 0, 60},
                                        {0, 100, 20, -5, -5, 7},
                                        {0, 100, 20, 0, 0, 7},
                                        {0, 100, 20, NaN, 0, 0},
                                        {0, 100, 20, 1, NaN, 0},
                                        {0, 251, 20, 1, 0, 0},
                                        {0, -1, 20, 1, 0, 0},
                                        {0, 100, INFINITY, 1, 0, 0}});
    ExpectPoints(tables.GetLevelTable(), {{0, 150, 16, 1, 0, 20},
                                          {0, 200, 16, 1, 0, 20},
                                          {0, 201, 16, 1, 0, 50},
                                          {0, 15, 20, 1, 0, 1},
                                          {0, 16, 20, 1, 0, 2},
                                          {0, 251, 20, 1, 0, 0},
                                          {0, -1, 20, 1, 0, 0}});
}

TEST(PenaltyTables, Narrowing)
{
    const VDetectTables& tables = Tables();
    // Narrowing worsens downwards: at 210 km/h 1513.9 scores 100, 1514 scores 18 and 1517 nothing.
    // Nominal gauges are matched exactly, without going to the nearest one: 1522 has no rows and
    // scores 0.
    ExpectPoints(tables.GetNarrowTable(), {{1520, 210, 1513.9, 5, 0, 100},
                                           {1520, 210, 1514, 5, 0, 18},
                                           {1520, 210, 1516.5, 5, 0, 1},
                                           {1520, 210, 1517, 5, 0, 0},
                                           {1524, 120, 1513, 5, 0, 5},
                                           {1524, 121, 1513, 5, 0, 18},
                                           {1535, 25, 1514, 5, 0, 24},
                                           {1535, 26, 1514, 5, 0, 100},
                                           {1535, 61, 1522, 5, 0, 1},
                                           {1540, 26, 1519, 5, 0, 100},
                                           {1540, 26, 1523, 5, 0, 1},
                                           {1540, 25, 1523, 5, 0, 0},
                                           {1520, 150, 1514.5, 5, 0, 1},
                                           {1524, 150, 1514.5, 5, 0, 0},
                                           {1522, 100, 1513, 5, 0, 0}});
    ExpectPoints(tables.GetNarrowTableBySleepers(), {{1520, 160, 1510, 5, 0, 24},
                                                     {1520, 160, 1509.9, 5, 0, 100},
                                                     {1520, 161, 1510, 5, 0, 100},
                                                     {1520, 161, 1512, 5, 0, 18},
                                                     {1520, 201, 1510, 5, 0, 0},
                                                     {1524, 100, 1512, 5, 0, 0}});
}

TEST(PenaltyTables, Rich)
{
    const VDetectTables& tables = Tables();
    // Length picks the column, its upper end included: 20 mm at 210 km/h scores 100 at 20 m, 19
    // from 20.5 to 40 m and 18 at 40.5 m. Radius makes no difference from 0 to 50000, and lengths
    // of 0 and below score 0.
    ExpectPoints(
        tables.GetRichTable(),
        {{0, 210, 10.9, 15, 0, 0},  {0, 210, 11, 15, 0, 1},    {0, 210, 11.99, 15, 0, 1}, {0, 210, 12, 15, 0, 2},
         {0, 210, 19, 15, 0, 100},  {0, 210, 250, 15, 0, 100}, {0, 210, 20, 20, 0, 100},  {0, 210, 20, 20.5, 0, 19},
         {0, 210, 20, 40, 0, 19},   {0, 210, 20, 40.5, 0, 18}, {0, 210, 14, 30, 0, 1},    {0, 150, 30, 40, 0, 55},
         {0, 150, 30, 40.5, 0, 24}, {0, 130, 30, 40, 0, 26},   {0, 130, 30, 400, 0, 26},  {0, 250, 30, 10, 0, 100},
         {0, 251, 30, 10, 0, 0},    {0, 15, 31, 10, 0, 1},     {0, 16, 31, 10, 0, 3},     {0, -1, 31, 10, 0, 0},
         {1520, 150, 16, 10, 0, 0}, {0, 150, 16, 10, 0, 20},   {0, 150, 16, 10, 500, 20}, {0, 150, 16, 10, 50000, 20},
         {0, 150, 16, 10, NaN, 0},  {0, 150, NaN, 10, 0, 0},   {0, 150, 16, NaN, 0, 0},   {0, 150, 16, 0, 0, 0},
         {0, 150, 16, -3, 0, 0}});
}

TEST(PenaltyTables, Widening)
{
    const VDetectTables& tables = Tables();
    // Radius matters here: 1530 mm at 180 km/h scores 0 at radius 0, 1 at 3000 and 2 at 3000.5.
    // Length is limited on some rows and not on others: -1 scores 0 at 180 km/h, yet 100 at 130.
    ExpectPoints(tables.GetWidenTable(),
                 {{1520, 210, 1526.9, 5, 0, 0},   {1520, 210, 1527, 5, 0, 1},      {1520, 210, 1535, 5, 0, 100},
                  {1520, 210, 1600, 5, 0, 100},   {1520, 180, 1530, 5, 3000, 1},   {1520, 180, 1530, 5, 3000.5, 2},
                  {1520, 180, 1530, 5, 50000, 2}, {1520, 180, 1530, 5, 0, 0},      {1520, 180, 1535, 0, 5000, 100},
                  {1520, 180, 1535, -1, 5000, 0}, {1520, 130, 1545, -1, 500, 100}, {1524, 150, 1545, 5, 500, 0},
                  {1524, 140, 1545, 5, 500, 100}, {1530, 150, 1545, 5, 500, 0},    {1522, 100, 1545, 5, 500, 0},
                  {1545, 100, 1560, 5, 500, 0},   {1530, 130, 1540.9, 5, 0, 0},    {1530, 130, 1541, 5, 0, 1},
                  {1530, 130, 1542, 5, 0, 32},    {1535, 130, 1544.9, 5, 0, 0},    {1535, 130, 1545, 5, 0, 18},
                  {1540, 100, 1546.9, 5, 0, 0},   {1540, 100, 1547, 5, 0, 100},    {1540, 60, 1548, 5, 0, 1},
                  {1520, 251, 1549, 5, 0, 0},     {1520, -1, 1549, 5, 0, 0},       {1520, 0, 1549, 5, 0, 100},
                  {1520, 100, NaN, 5, 0, 0},      {1520, 100, 1545, NaN, 0, 0},    {1520, 100, 1545, 5, NaN, 0}});
}

TEST(PenaltyLengthCorrection, ColumnsByLength)
{
    struct Case
    {
        // Both corrections share this signature, length first and base points second, so one table
        // of cases can drive them.
        std::int32_t (*adjust)(double, std::int32_t);
        double length;
        std::int32_t base;
        std::int32_t points;
    };
    // The upper end of a length column belongs to it: 18 level points stay 18 at 30 m and become
    // 20 at 30.5 m. A base of 0 stays 0, so a place without a penalty can't gain one from its
    // length.
    const Case cases[] = {
        {AdjustLevelPenaltyByLength, 30, 18, 18},   {AdjustLevelPenaltyByLength, 30.5, 18, 20},
        {AdjustLevelPenaltyByLength, 100, 18, 28},  {AdjustLevelPenaltyByLength, 100.5, 18, 34},
        {AdjustLevelPenaltyByLength, 45, 100, 120}, {AdjustLevelPenaltyByLength, 1000, 100, 150},
        {AdjustLevelPenaltyByLength, NaN, 50, 50},  {AdjustLevelPenaltyByLength, 10, 0, 0},
        {AdjustGaugePenaltyByLength, 4, 10, 10},    {AdjustGaugePenaltyByLength, 4.1, 10, 11},
        {AdjustGaugePenaltyByLength, 40, 10, 20},   {AdjustGaugePenaltyByLength, 41, 10, 22},
        {AdjustGaugePenaltyByLength, 13, 50, 60},   {AdjustGaugePenaltyByLength, NaN, 100, 100},
        {AdjustGaugePenaltyByLength, 10, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.points, c.adjust(c.length, c.base)) << c.base << " at " << c.length;
}

TEST(PenaltyLengthCorrection, BasePointsThatAreNoKeyAreAnError)
{
    for (std::int32_t points : {7, 5, -1, 101})
        EXPECT_THROW(AdjustLevelPenaltyByLength(10, points), std::runtime_error) << points;
    // 20 is a valid result, 10 gauge points at 40 m, but no valid base, so corrected points must
    // not be passed in a second time.
    for (std::int32_t points : {4, 6, 20, -1})
        EXPECT_THROW(AdjustGaugePenaltyByLength(10, points), std::runtime_error) << points;
}

// The error never reaches a real overstep: every points value the level and gauge tables give is a key.
TEST(PenaltyLengthCorrection, EveryPointsValueOfTheTablesIsAKey)
{
    const VDetectTables& tables = Tables();
    for (const VPenaltyRow& row : tables.GetLevelTable())
        EXPECT_NO_THROW(AdjustLevelPenaltyByLength(10, row.points)) << row.points;
    // The gauge correction serves all three gauge tables, so a new points value in any of them
    // needs an entry in the correction as well, or this test fails.
    for (const VPenaltyTable* table :
         {&tables.GetNarrowTable(), &tables.GetNarrowTableBySleepers(), &tables.GetWidenTable()})
        for (const VPenaltyRow& row : *table)
            EXPECT_NO_THROW(AdjustGaugePenaltyByLength(10, row.points)) << row.points;
}
