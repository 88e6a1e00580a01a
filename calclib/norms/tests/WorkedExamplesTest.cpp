// The worked examples of the instructions, one table across the degree norms, the penalty points and their length
// correction.

#include "calclib/norms/GeometryNorms.h"
#include "calclib/norms/PenaltyLengthCorrection.h"
#include "calclib/norms/VDetectTables.h"
#include "calclib/norms/tests/NormTestSupport.h"

#include <functional>
#include <string>

namespace
{

// The degree (1 to 4) whose pit interval holds the value, 0 for none.
VDegree PitDegree(const VSpeeds& speeds, double value)
{
    // Degrees are tried from 1 upwards and the first interval holding the value wins. At 250 km/h
    // 8 mm already lies in degree 1, while 7.9 mm lies in none and falls through to 0.
    for (VDegree degree = 1; degree <= 4; ++degree)
        if (FindPitNorm(degree, speeds, 1).contains(value))
            return degree;
    return 0;
}

// The table is chosen by a pointer to its getter, so the cases need no table object of their own.
// The default length 5 and radius 500 serve the pit, narrowing and widening cases; the rich cases
// give their own length, because it changes their points.
std::int32_t Points(const VPenaltyTable& (VDetectTables::*table)() const, std::int32_t gauge, std::int32_t speed,
                    double value, double length = 5, double radius = 500)
{
    const VDetectTables& tables = VDetectTables::CheckInstance(GetNormTables());
    // The brackets around tables.*table are required, since a call binds tighter than the .*
    // operator.
    return FindPenaltyPoints((tables.*table)(), gauge, speed, value, length, radius);
}

} // namespace

TEST(WorkedExamples, DegreesPointsAndCorrections)
{
    // Must stay alive until the loop at the end has run: the cases are evaluated there, and the
    // degree lookups should see this instruction. Its destructor puts the default back for the
    // tests that follow.
    VScopedInstruction instruction(Instruction436);
    struct Case
    {
        const char* what;
        // A stored call and not a value, so nothing is looked up while the array is built. The
        // 64-bit result lets degrees and points share one column.
        std::function<std::int64_t()> result;
        std::int64_t expected;
    };
    // Neighbouring cases sit on both sides of a border, and the border value belongs to the upper
    // band: pits at 100 km/h score 0 at 12.9 mm and 1 at 13. For narrowing the upper band is the
    // milder one, so 1511.9 mm scores 100 and 1512 scores 18.
    const Case cases[] = {
        {"pit degree at 250 km/h, 8 mm", [] { return PitDegree(Speeds(250), 8); }, 1},
        {"pit degree at 250 km/h, 7.9 mm", [] { return PitDegree(Speeds(250), 7.9); }, 0},
        {"pit points at 100 km/h, 12.9 mm", [] { return Points(&VDetectTables::GetPitTable, 0, 100, 12.9); }, 0},
        {"pit points at 100 km/h, 13 mm", [] { return Points(&VDetectTables::GetPitTable, 0, 100, 13); }, 1},
        {"pit points at 100 km/h, 18 mm", [] { return Points(&VDetectTables::GetPitTable, 0, 100, 18); }, 5},
        {"pit points at 100 km/h, 25.5 mm", [] { return Points(&VDetectTables::GetPitTable, 0, 100, 25.5); }, 60},
        {"pit points at 100 km/h, 26 mm", [] { return Points(&VDetectTables::GetPitTable, 0, 100, 26); }, 100},
        {"level correction of 18 at 30 m", [] { return AdjustLevelPenaltyByLength(30, 18); }, 18},
        {"level correction of 18 at 30.5 m", [] { return AdjustLevelPenaltyByLength(30.5, 18); }, 20},
        {"level correction of 18 at 100 m", [] { return AdjustLevelPenaltyByLength(100, 18); }, 28},
        {"level correction of 18 at 100.5 m", [] { return AdjustLevelPenaltyByLength(100.5, 18); }, 34},
        {"widening at 210 km/h, 1527 mm", [] { return Points(&VDetectTables::GetWidenTable, 1520, 210, 1527); }, 1},
        {"widening at 210 km/h, 1535 mm", [] { return Points(&VDetectTables::GetWidenTable, 1520, 210, 1535); }, 100},
        {"narrowing at 100 km/h, 1511.9 mm", [] { return Points(&VDetectTables::GetNarrowTable, 1520, 100, 1511.9); },
         100},
        {"narrowing at 100 km/h, 1512 mm", [] { return Points(&VDetectTables::GetNarrowTable, 1520, 100, 1512); }, 18},
        {"narrowing at 100 km/h, 1513 mm", [] { return Points(&VDetectTables::GetNarrowTable, 1520, 100, 1513); }, 1},
        {"narrowing at 100 km/h, 1514 mm", [] { return Points(&VDetectTables::GetNarrowTable, 1520, 100, 1514); }, 0},
        {"rich at 210 km/h, 15 m, 10.9 mm", [] { return Points(&VDetectTables::GetRichTable, 0, 210, 10.9, 15); }, 0},
        {"rich at 210 km/h, 15 m, 11 mm", [] { return Points(&VDetectTables::GetRichTable, 0, 210, 11, 15); }, 1},
        {"rich at 210 km/h, 15 m, 12 mm", [] { return Points(&VDetectTables::GetRichTable, 0, 210, 12, 15); }, 2},
        {"rich at 210 km/h, 15 m, 19 mm", [] { return Points(&VDetectTables::GetRichTable, 0, 210, 19, 15); }, 100},
        {"rich at 210 km/h, 20 m, 20 mm", [] { return Points(&VDetectTables::GetRichTable, 0, 210, 20, 20); }, 100},
        {"rich at 210 km/h, 20.5 m, 20 mm", [] { return Points(&VDetectTables::GetRichTable, 0, 210, 20, 20.5); }, 19},
        {"rich at 210 km/h, 40.5 m, 20 mm", [] { return Points(&VDetectTables::GetRichTable, 0, 210, 20, 40.5); }, 18},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, c.result()) << c.what;
}
