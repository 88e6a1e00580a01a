/*
 * Checks how a repair project's elementary curves become the plan and level curves of a passport.
 * Each test fills the curve list by hand, runs the conversion and looks at the two output vectors
 * and the message. The message matters on success too, because a curve can be left out with a
 * warning while the conversion still returns true.
 */
#include "calclib/aprinfo/VRepairProject.h"

#include "calclib/aprinfo/records/VAprinfoCurves.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// An elementary curve whose circular part runs from a1 to a2 (absolute metres) with the given transitions.
VRepairCurve Elementary(double a1, double a2, std::int32_t first, std::int32_t second, float radius, std::int32_t side)
{
    VRepairCurve curve;
    // The way coordinates are given as metres of km 1, taken to start at absolute 1000, and reach
    // outwards by the transitions: a1 1060 with a first transition of 60 starts at metre 0.
    curve.start = VWayCoord(1, static_cast<float>(a1 - first - 1000));
    curve.end = VWayCoord(1, static_cast<float>(a2 + second - 1000));
    curve.firstTransition = first;
    curve.secondTransition = second;
    curve.radius = radius;
    curve.side = side;
    // Side carries the sign: radius 800 gives 62.5 on side 1 and -62.5 on side -1.
    curve.curvature = 50000 / radius * static_cast<float>(side);
    curve.elevation = 40.0f * static_cast<float>(side);
    curve.widthNorm = 1520;
    curve.firstTransitionEnd = a1;
    curve.secondTransitionStart = a2;
    return curve;
}

std::vector<std::pair<double, float>> Labels(const VAprinfoBaseCurve& curve)
{
    std::vector<std::pair<double, float>> labels;
    for (const auto& label : curve.label)
        labels.emplace_back(label.coord, label.value);
    return labels;
}
} // namespace

TEST(RepairProjectCurves, OneElementaryCurveGivesOnePlanAndOneLevelCurve)
{
    VRepairProject project(1);
    project.curves = {Elementary(1060, 1460, 60, 80, 800, 1)};
    std::vector<VAprinfoPlanCurve> plan;
    std::vector<VAprinfoLevelCurve> level;
    ASSERT_TRUE(project.BuildPassportCurves(plan, level));
    ASSERT_EQ(plan.size(), 1u);
    EXPECT_DOUBLE_EQ(plan[0].base, 1000);
    EXPECT_DOUBLE_EQ(plan[0].end, 1540);
    EXPECT_EQ(plan[0].orientation, 1);
    EXPECT_EQ(plan[0].id, -1);
    EXPECT_EQ(Labels(plan[0]),
              (std::vector<std::pair<double, float>>{{1000, 0}, {1060, 62.5f}, {1460, 62.5f}, {1540, 0}}));
    ASSERT_EQ(plan[0].radius.size(), 1u);
    EXPECT_DOUBLE_EQ(plan[0].radius[0].radius, 800);
    ASSERT_EQ(level.size(), 1u);
    EXPECT_EQ(Labels(level[0]), (std::vector<std::pair<double, float>>{{1000, 0}, {1060, 40}, {1460, 40}, {1540, 0}}));
    EXPECT_EQ(project.message, L"");
}

TEST(RepairProjectCurves, ARunOfElementaryCurvesIsOneCurveWithSeveralRadii)
{
    VRepairProject project(1);
    // A second transition of 0 means that the next curve carries on. The first circular part ends
    // at 1300 and the next one's transition starts there (1330 - 30), so the run breaks at 1000,
    // 1060, 1300, 1330, 1500 and 1550: six labels.
    project.curves = {Elementary(1060, 1300, 60, 0, 800, 1), Elementary(1330, 1500, 30, 50, 600, 1)};
    std::vector<VAprinfoPlanCurve> plan;
    std::vector<VAprinfoLevelCurve> level;
    ASSERT_TRUE(project.BuildPassportCurves(plan, level));
    ASSERT_EQ(plan.size(), 1u);
    EXPECT_EQ(plan[0].label.size(), 6u);
    EXPECT_EQ(plan[0].radius.size(), 2u);
    EXPECT_DOUBLE_EQ(plan[0].end, 1550);
}

TEST(RepairProjectCurves, SkippedAndUnfinishedCurvesAreWarnedOrDropped)
{
    VRepairProject project(1);
    project.curves = {Elementary(1060, 1460, 0, 80, 800, 1), Elementary(2060, 2460, 60, 80, 800, -1),
                      Elementary(3060, 3460, 60, 0, 800, 1)};
    std::vector<VAprinfoPlanCurve> plan;
    std::vector<VAprinfoLevelCurve> level;
    ASSERT_TRUE(project.BuildPassportCurves(plan, level));
    // The first has no first transition, the last is never closed.
    ASSERT_EQ(plan.size(), 1u);
    EXPECT_EQ(plan[0].orientation, -1);
    EXPECT_NE(project.message.find(L": длина первой переходной кривой не может быть 0\n"), std::wstring::npos);
}

TEST(RepairProjectCurves, ACurveWithoutASideFailsTheWholeConversion)
{
    VRepairProject project(1);
    project.curves = {Elementary(1060, 1460, 60, 80, 800, 1), Elementary(2060, 2460, 60, 80, 800, 0)};
    // Both vectors start with three elements to show that a failure empties them; the first curve,
    // complete in itself, is not handed out either.
    std::vector<VAprinfoPlanCurve> plan(3);
    std::vector<VAprinfoLevelCurve> level(3);
    EXPECT_FALSE(project.BuildPassportCurves(plan, level));
    EXPECT_TRUE(plan.empty());
    EXPECT_TRUE(level.empty());
    EXPECT_EQ(project.message, L"Старые паспортные данные - недостаточно данных для построения нулевой линии");
}
