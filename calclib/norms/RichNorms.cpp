#include "calclib/norms/RichNorms.h"

namespace
{

constexpr VSpeedBand None = AbsentSpeedBand;

// Lengths "over a up to b", m.
constexpr VNormInterval UpTo20 = AboveUpToNorm(0, 20);
constexpr VNormInterval UpTo40 = AboveUpToNorm(20, 40);
constexpr VNormInterval UpTo60 = AboveUpToNorm(40, 60);

// One line of the instruction's table: count consecutive degrees from firstDegree with the bounds between them.
// Degree 1 runs from the first bound to the second, both included; every later degree from above its bound up to
// the next one included; the last degree from above its bound up to DBL_MAX.
struct VRichNormLine
{
    VSpeedBand maxSpeedBand;
    VSpeedBand freightBand;
    VNormInterval length;
    VDegree firstDegree;
    std::array<double, 4> bounds;
    std::size_t count;
};

template <std::size_t Rows, std::size_t Lines>
constexpr std::array<VRichNormRow, Rows> ToRows(const std::array<VRichNormLine, Lines>& lines)
{
    std::array<VRichNormRow, Rows> rows{};
    std::size_t next = 0;
    for (const VRichNormLine& line : lines)
        for (std::size_t i = 0; i < line.count; ++i)
        {
            const VDegree degree = line.firstDegree + static_cast<VDegree>(i);
            const double upper = i + 1 < line.count ? line.bounds[i + 1] : DBL_MAX;
            rows.at(next++) = VRichNormRow(degree, line.maxSpeedBand, line.freightBand, line.length,
                                           VNormInterval(line.bounds[i], upper, degree == 1, true));
        }
    if (next != Rows)
        throw "row count differs from the lines";
    return rows;
}

// clang-format off
constexpr std::array<VRichNormLine, 19> Lines436{{
    // greatest      freight  length   degrees   a    b    c    d
    {{201, 250},     None,    UpTo20,  1,        {9,  10,  14,  18},   4},
    {{201, 250},     None,    UpTo40,  1,        {11, 12,  18,  24},   4},
    {{201, 250},     None,    UpTo60,  1,        {12, 15,  19,  27},   4},
    {{161, 200},     None,    UpTo20,  1,        {9,  10,  15,  20},   4},
    {{161, 200},     None,    UpTo40,  1,        {12, 15,  20,  27},   4},
    {{161, 200},     None,    UpTo60,  1,        {15, 20,  23,  30},   4},
    {{141, 160},     None,    UpTo20,  1,        {9,  10,  15,  22},   4},
    {{141, 160},     None,    UpTo40,  1,        {12, 15,  23,  30},   4},
    {{141, 160},     None,    UpTo60,  1,        {15, 20,  25,  35},   4},
    {{121, 140},     None,    UpTo20,  1,        {10, 12,  15,  25},   4},
    {{121, 140},     None,    UpTo40,  1,        {16, 20,  25,  35},   4},
    {{61, 120},      None,    UpTo20,  1,        {10, 15,  25,  35},   4},
    {{61, 120},      None,    UpTo40,  1,        {16, 20,  35,  40},   4},
    {{41, 60},       None,    UpTo20,  1,        {18, 20,  35,  40},   4},
    {{41, 60},       None,    UpTo40,  1,        {25, 30,  40,  50},   4},
    {{16, 40},       None,    UpTo20,  1,        {18, 20,  40,  50},   4},
    {{16, 40},       None,    UpTo40,  1,        {25, 30,  50,  65},   4},
    {{0, 15},        None,    UpTo20,  3,        {50, 65},             2},
    {{0, 15},        None,    UpTo40,  3,        {65, 90},             2},
}};

constexpr std::array<VRichNormLine, 10> Lines617{{
    // greatest      freight      length   degrees   b    c    d
    {{121, 140},     {81, 90},    UpTo20,  2,        {10, 15,  25},   3},
    {{121, 140},     {81, 90},    UpTo40,  2,        {15, 25,  35},   3},
    {{61, 120},      {61, 80},    UpTo20,  2,        {10, 25,  35},   3},
    {{61, 120},      {61, 80},    UpTo40,  2,        {15, 35,  40},   3},
    {{41, 60},       {41, 60},    UpTo20,  2,        {15, 35,  40},   3},
    {{41, 60},       {41, 60},    UpTo40,  2,        {25, 40,  50},   3},
    {{16, 40},       {16, 40},    UpTo40,  2,        {30, 50,  65},   3},
    {{16, 40},       {16, 40},    UpTo20,  2,        {20, 40,  50},   3},
    {{0, 15},        {0, 15},     UpTo20,  2,        {25, 50,  65},   3},
    {{0, 15},        {0, 15},     UpTo40,  2,        {35, 65,  90},   3},
}};
// clang-format on

} // namespace

extern constexpr std::array<VRichNormRow, 30> RichNorms617 = ToRows<30>(Lines617);
extern constexpr std::array<VRichNormRow, 72> RichNorms436 = ToRows<72>(Lines436);

static_assert(IsOrderedBySpeedBand(RichNorms617));
static_assert(IsOrderedBySpeedBand(RichNorms436));

namespace
{

constexpr VNormTable<VRichNormRow> Table617 = MakeNormTable(RichNorms617);
constexpr VNormTable<VRichNormRow> Table436 = MakeNormTable(RichNorms436);

} // namespace

const VRichNormRow& FindRichNorm(VDegree degree, const VSpeeds& speeds, double length)
{
    // The freight bands of the main table are all absent, so testing them there changes nothing.
    const VNormTable<VRichNormRow>& table = IsCP617InForce() ? Table617 : Table436;
    const VSpeed max = BandedMaxSpeed(table, speeds);
    const VSpeed freight = speeds.GetSpeed(FreightCategory);
    for (auto row = FirstRowAtOrBelow(table.rows, max); row != table.rows.end(); ++row)
        if (row->degree == degree && RowHoldsSpeeds(*row, max, freight) && row->length.contains(length))
            return *row;
    return EmptyNormRow<VRichNormRow>;
}
