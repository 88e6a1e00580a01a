#pragma once

// Shared helpers of the norm tests: the instruction in force, speed sets and the walk over a degree table.

#include "calclib/norms/DegreeNormModel.h"
#include "calclib/options/VDetectOptions.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

// Sets the instruction of the process-wide detection options for one test and restores the default afterwards.
class VScopedInstruction
{
public:
    explicit VScopedInstruction(const wchar_t* instruction)
    {
        VDetectOptions::SetInitialized();
        VDetectOptions::Instance().GetVar(L"INSTRUCTION").SetValue(instruction);
    }
    ~VScopedInstruction() { VDetectOptions::Instance().GetVar(L"INSTRUCTION").ResetToDefault(); }
    VScopedInstruction(const VScopedInstruction&) = delete;
    VScopedInstruction& operator=(const VScopedInstruction&) = delete;
};

inline const wchar_t* const Instruction436 = L"ЦДИ-436/р";
inline const wchar_t* const Instruction617 = L"ЦП-617";

// A passenger speed and, when set, a freight speed; the greatest speed is the higher of the two.
inline VSpeeds Speeds(std::int32_t passenger, std::int32_t freight = -1)
{
    return VSpeeds(VSpeed(passenger), VSpeed(freight));
}

// A value inside the interval: its upper end when closed, else its lower end when closed, else its middle.
inline double InsideOf(const VNormInterval& interval)
{
    if (interval.rightClosed)
        return interval.right;
    if (interval.leftClosed)
        return interval.left;
    return (interval.left + interval.right) / 2;
}

// Walks every row of a degree table:
// - at both edges of its greatest-speed band (freight speed unset) the lookup of its degree returns this very row,
//   so no earlier row shadows it; a speed just outside the band returns another row, except above the highest
//   band, which the lookups read as that band unless the table ends there (aboveHighestIsHighest false);
// - consecutive rows of one line (same key) join: each degree begins where the previous one ends, the upper end
//   of the earlier one closed and the lower end of the later one open, and the last degree of a line runs to
//   DBL_MAX;
// - through the lookup, the upper end of each row's interval has the row's degree and the next value above it the
//   next row's degree (an interval that holds nothing, as (3;3], only joins).
template <class Row, std::size_t N, class Find, class Value, class Key>
void WalkDegreeTable(const std::array<Row, N>& rows, Find find, Value value, Key key, bool aboveHighestIsHighest = true)
{
    std::int32_t highest = 0;
    for (const Row& row : rows)
        highest = std::max(highest, row.maxSpeedBand.upper.GetValue());
    for (std::size_t i = 0; i < rows.size(); ++i)
    {
        const Row& row = rows[i];
        SCOPED_TRACE("row " + std::to_string(i));
        const std::int32_t lower = row.maxSpeedBand.lower.GetValue();
        const std::int32_t upper = row.maxSpeedBand.upper.GetValue();
        EXPECT_EQ(&value(row), &find(row.degree, Speeds(lower), row));
        EXPECT_EQ(&value(row), &find(row.degree, Speeds(upper), row));
        if (lower > 0)
        {
            EXPECT_NE(&value(row), &find(row.degree, Speeds(lower - 1), row));
        }
        if (upper < highest || !aboveHighestIsHighest)
        {
            EXPECT_NE(&value(row), &find(row.degree, Speeds(upper + 1), row));
        }
        else
        {
            EXPECT_EQ(&value(row), &find(row.degree, Speeds(upper + 1), row));
        }

        const VNormInterval& interval = value(row);
        const bool lastOfLine = i + 1 == rows.size() || !(key(rows[i + 1]) == key(row));
        if (lastOfLine)
        {
            EXPECT_EQ(DBL_MAX, interval.right);
            EXPECT_TRUE(interval.rightClosed);
            continue;
        }
        const Row& next = rows[i + 1];
        EXPECT_GT(next.degree, row.degree);
        EXPECT_EQ(interval.right, value(next).left);
        EXPECT_TRUE(interval.rightClosed);
        EXPECT_FALSE(value(next).leftClosed);
        if (interval.empty())
            continue;
        const VSpeeds speeds = Speeds(upper);
        EXPECT_TRUE(find(row.degree, speeds, row).contains(interval.right));
        EXPECT_TRUE(find(next.degree, speeds, next).contains(std::nextafter(interval.right, DBL_MAX)));
        EXPECT_FALSE(find(row.degree, speeds, row).contains(std::nextafter(interval.right, DBL_MAX)));
    }
}
