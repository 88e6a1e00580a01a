/*
 * Checks how a curve's plan and level marks are fitted to a measured ride, by running curve,
 * solver and placement code against one synthetic curve whose geometry is known. The fixture
 * writes a generated ride to a temporary folder, opens it as a data set and overwrites three
 * derived series with passport values, so expected frames and values follow from the passport.
 * Tests build curves with MakeCurve, pass them to the code together with the shared ride object,
 * and read the marks back. That ride sees the fixture's curve, side track and line mark lists, so
 * what a test appends or makes active changes the limits it reports. Some tests replace the course
 * series halfway, which affects the calls after that point.
 */
#include "baselib/platform/WidePaths.h"
#include "calclib/situation/VCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <stdexcept>

#include "baselib/folders/tests/TempFolder.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/situation/VCurveList.h"
#include "calclib/situation/VCurveMarkSolver.h"
#include "calclib/situation/VCurveRide.h"
#include "calclib/situation/VLineMarkList.h"
#include "calclib/situation/VSidewayList.h"
#include "calclib/situation/tests/SituationTestSupport.h"

namespace
{

// The developer options keep their defaults: the config folder lies in an empty home for the whole run.
class EmptyHome : public ::testing::Environment
{
public:
    // Googletest sets up global environments before the first test starts, so HOME is already
    // replaced when a fixture is first built. The final 1 overwrites a HOME that is already set.
    void SetUp() override { setenv("HOME", home.Path().c_str(), 1); }

private:
    // The folder is a member, not a local of SetUp, so it lives as long as the environment and
    // HOME keeps naming an existing folder while the tests run.
    TempFolder home;
};
// The variable exists for its initialiser, which registers the environment before main runs the
// tests. Googletest takes ownership of the pointer, so nothing here deletes it.
const auto* const emptyHome = ::testing::AddGlobalTestEnvironment(new EmptyHome);

// A ride of 2 km at 1 m a frame with one right curve of R 800: transitions 600-660 m and 960-1020 m, the
// circle between them at 90 mm. The derived series the fitting reads (COURSE, CURV_FROM_KURS,
// WEIGHTED_LEVEL) are filled from the passport, as the data set computes them from a clean measurement.
class CurveFitting : public ::testing::Test
{
protected:
    // The order matters: the passport has to be complete before Write, and the data set has to be
    // open before Fill, which takes the frame count from it. Tests that need another course call
    // Fill again in their body.
    void SetUp() override
    {
        InstallDefaultDetectOptions();
        synthetic.ClearPassport();
        synthetic.SetKilometres(1, {1000, 1000});
        synthetic.SetStep(1.0);
        testkit::VSyntheticCurve curve;
        // Just the start is set. The rest of the geometry comes from the defaults of
        // VSyntheticCurve, and the frames 600, 660, 960 and 1020 expected in the tests depend on
        // them.
        curve.start = 600;
        synthetic.AddCurve(curve);
        synthetic.AddSpeed({0, 2000, 120, 80});
        const auto path = folder.Path() / testkit::RideFileName;
        synthetic.Write(path);
        // A fatal failure in SetUp makes googletest skip the test body, so no test runs on a data
        // set that did not open.
        ASSERT_TRUE(dataSet.Open(platform::ToWide(path), VFileOpenMode::Read)) << dataSet.GetLastError();
        ASSERT_TRUE(dataSet.Load(PRM_ABS_COORD));
        Fill(PRM_COURSE, [&](std::uint64_t i) { return synthetic.Value(PRM_KURS, i); });
        Fill(PRM_CURV_FROM_KURS, [&](std::uint64_t i) { return synthetic.PassportCurvature(synthetic.GetCoord(i)); });
        Fill(PRM_WEIGHTED_LEVEL, [&](std::uint64_t i) { return synthetic.PassportLevel(synthetic.GetCoord(i)); });
    }

    // Replaces a whole series with one value per frame. Create has to come first, as it gives the
    // series the length that the loop writes to. Values are narrowed to float, one reason why
    // results derived from them are compared with a tolerance.
    void Fill(std::int32_t code, const std::function<double(std::uint64_t)>& value)
    {
        VParameter& parameter = dataSet.GetParameter(code);
        const std::uint64_t count = dataSet.GetFrameCount();
        parameter.Create(count, 1, 0.0f);
        for (std::uint64_t i = 0; i < count; ++i)
            parameter.GetItem(i) = static_cast<float>(value(i));
        dataSet.MarkChanged(code);
    }

    // Either list may be empty, which gives a curve with plan marks or level marks alone. The
    // tests that count undo snapshots rely on marks added here leaving none behind.
    static VCurve MakeCurve(const VCurveMarks& plan, const VCurveMarks& level)
    {
        VCurve curve;
        for (const VCurveMark& m : plan)
            curve.AddPlanMark(m.index, m.value);
        for (const VCurveMark& m : level)
            curve.AddLevelMark(m.index, m.value);
        return curve;
    }

    // Members are destroyed in reverse order, so the data set opened on a file in this folder goes
    // before the folder does.
    TempFolder folder;
    testkit::VSyntheticRide synthetic;
    VDataSet dataSet;
    VCurveList curves;
    VSidewayList sideways;
    VLineMarkList lineMarks;
    // Has to stay below the four members it is built from, since members are initialised in
    // declaration order. It refers to them and does not copy them: curves appended or activated
    // later in a test show up in its answers.
    VCurveRide ride{dataSet, curves, sideways, lineMarks};
};

// Drops the mark values, so that positions can be compared exactly where values are rounded or
// checked separately.
std::vector<std::uint64_t> Frames(const VCurveMarks& marks)
{
    std::vector<std::uint64_t> frames;
    for (const VCurveMark& m : marks)
        frames.push_back(m.index);
    return frames;
}

// The size check stops the loop from indexing past the shorter list. A failed ASSERT returns from
// this function alone, and the calling test goes on.
void ExpectFramesNear(const VCurveMarks& marks, const std::vector<double>& expected, double tolerance)
{
    ASSERT_EQ(expected.size(), marks.size());
    for (std::size_t i = 0; i < marks.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_NEAR(expected[i], static_cast<double>(marks[i].index), tolerance);
    }
}

// Mark values of a plan are curvatures as 50000 / R, so R 800 is 62.5. The marks of 60 used in
// many tests stand for about R 833, slightly off the ride's curve.
const double R800 = 50000.0 / 800;

} // namespace

TEST_F(CurveFitting, PlanValuesAreScaledToTheCourseChange)
{
    // Marks 0, 100, 100, 0 at 0, 50, 150, 200 m turn by 0.3 rad by their values; the course turns by 0.15.
    Fill(PRM_COURSE, [](std::uint64_t i) { return i <= 200 ? 0.15 * static_cast<double>(i) / 200 : 0.15; });
    // The turn is the area under the marks divided by 50000: 2500 + 10000 + 2500 = 15000 gives 0.3
    // rad. The course turns by half of that, so the factor is 0.5 and 100 becomes 50.
    VCurve curve = MakeCurve({{0, 0}, {50, 100}, {150, 100}, {200, 0}}, {});
    curve.FitPlanMarksToCourse(ride);
    EXPECT_NEAR(50, curve.GetPlanMarks()[1].value, 1e-4);
    EXPECT_NEAR(50, curve.GetPlanMarks()[2].value, 1e-4);
    EXPECT_EQ(0, curve.GetPlanMarks()[3].value);

    // No course change: nothing changes. No marks: the range error.
    Fill(PRM_COURSE, [](std::uint64_t) { return 0.5; });
    VCurve flat = MakeCurve({{0, 0}, {50, 100}, {150, 100}, {200, 0}}, {});
    flat.FitPlanMarksToCourse(ride);
    EXPECT_EQ(100, flat.GetPlanMarks()[1].value);
    VCurve empty;
    EXPECT_THROW(empty.FitPlanMarksToCourse(ride), std::out_of_range);
}

TEST_F(CurveFitting, LevelMarksAlignWithThePlanOnlyWhenTheResultIsConsistent)
{
    // The level marks below start 10 frames outside or inside these plan marks, so an alignment
    // shows in the frames alone.
    const VCurveMarks plan{{600, 0}, {660, 60}, {960, 60}, {1020, 0}};
    VCurve curve = MakeCurve(plan, {{590, 0}, {670, 90}, {950, 90}, {1030, 0}});
    EXPECT_TRUE(curve.AlignLevelMarks(ride, true));
    EXPECT_EQ(Frames(plan), Frames(curve.GetLevelMarks()));
    EXPECT_EQ(1u, curve.GetLevelUndoDepth());

    // Without all, a curve of four marks only validates.
    VCurve four = MakeCurve(plan, {{590, 0}, {670, 90}, {950, 90}, {1030, 0}});
    // True here means that the marks were found consistent, not that they were moved: the first
    // level mark is still at 590.
    EXPECT_TRUE(four.AlignLevelMarks(ride, false));
    EXPECT_EQ(590u, four.GetLevelMarks()[0].index);

    // A level of the other side fails: marks and undo snapshots as before. A level of 0 passes.
    const VCurveMarks wrong{{590, 0}, {670, -10}, {950, -10}, {1030, 0}};
    VCurve failing = MakeCurve(plan, wrong);
    // The plan is positive and the level negative, so the aligned result is inconsistent. Both the
    // marks and the undo depth have to be rolled back, otherwise a later undo would step back to a
    // change that never took effect.
    EXPECT_FALSE(failing.AlignLevelMarks(ride, true));
    EXPECT_EQ(wrong, failing.GetLevelMarks());
    EXPECT_EQ(0u, failing.GetLevelUndoDepth());
    VCurve zero = MakeCurve(plan, {{590, 0}, {670, 0}, {950, 0}, {1030, 0}});
    EXPECT_TRUE(zero.AlignLevelMarks(ride, true));
}

TEST_F(CurveFitting, MarksMoveWithinMinimumLengthsAndTheFreeStretch)
{
    curves.Append(MakeCurve({{600, 0}, {660, 60}, {960, 60}, {1020, 0}}, {{600, 0}, {660, 90}, {960, 90}, {1020, 0}}));
    curves.Append(MakeCurve({{1500, 0}, {1550, 20}, {1700, 20}, {1750, 0}}, {}));
    const VCurve& first = curves.GetItem(0);
    // Mark 2 stays 5 m (the default MIN_LENGTH_CIRC) from mark 1, mark 1 5 m from mark 0.
    EXPECT_EQ(665u, first.GetPlanMarkLeftLimit(ride, 2));
    EXPECT_EQ(605u, first.GetPlanMarkLeftLimit(ride, 1));
    // The same 5 m apply to the right: mark 2 stands at 960, so mark 1 may go up to 955.
    EXPECT_EQ(955u, first.GetPlanMarkRightLimit(ride, 1));
    // The first mark of the first curve reaches frame 0; the last one of the active curve stops at the next.
    EXPECT_EQ(0u, first.GetPlanMarkLeftLimit(ride, 0));
    curves.SetActiveCurve(0);
    EXPECT_EQ(0u, first.GetFreePlanRangeStart(ride));
    // The stretch ends on the next curve's first mark itself, while the limit of a mark stops one
    // frame before it, at 1499.
    EXPECT_EQ(1500u, first.GetFreePlanRangeEnd(ride));
    EXPECT_EQ(1499u, first.GetPlanMarkRightLimit(ride, 3));
    curves.SetActiveCurve(1);
    // The stretch belongs to the active curve, not to the object the call is made on. With the
    // second curve active, the first curve returns its own last mark, 1020, as the start.
    EXPECT_EQ(1020u, first.GetFreePlanRangeStart(ride));
    EXPECT_EQ(synthetic.GetFrameCount() - 1, first.GetFreePlanRangeEnd(ride));
    EXPECT_EQ(1021u, curves.GetItem(1).GetPlanMarkLeftLimit(ride, 0));
    // A mark on the last frame keeps it.
    VCurve atEnd = MakeCurve({{1800, 0}, {1850, 5}, {1900, 5}, {2000, 0}}, {});
    EXPECT_EQ(2000u, atEnd.GetPlanMarkRightLimit(ride, 3));
}

TEST_F(CurveFitting, TheMarkSolverTakesFramesThenOneCurvaturePerCircularPart)
{
    VCurve three = MakeCurve({{600, 0}, {660, 60}, {960, 0}}, {});
    try
    {
        VCurveMarkSolver solver(three, ride, {});
        // FAIL returns from the test and does not throw, so the handler below cannot swallow it.
        FAIL() << "no error";
    }
    catch (const std::runtime_error& error)
    {
        // The message is matched as a substring, so text added around it does not break the test.
        EXPECT_NE(std::string::npos,
                  std::string(error.what()).find("Оптимизация невозможна. Меток на кривой меньше 4-х"));
    }

    VCurve four = MakeCurve({{600, 0}, {660, 60}, {960, 60}, {1020, 0}}, {});
    // With one circular part the parameters are the four frames alone. The six marks below have
    // two parts, 350-450 at 60 and 600-960 at 30, so two curvatures join the six frames and make
    // 8.
    EXPECT_EQ(4u, VCurveMarkSolver(four, ride, {}).ParameterCount());
    VCurve six = MakeCurve({{300, 0}, {350, 60}, {450, 60}, {600, 30}, {960, 30}, {1020, 0}}, {});
    EXPECT_EQ(8u, VCurveMarkSolver(six, ride, {}).ParameterCount());
}

TEST_F(CurveFitting, RejectedCandidatesPutTheMarksBackWithoutACostEvaluation)
{
    curves.Append(MakeCurve({{100, 0}, {150, 20}, {250, 20}, {300, 0}}, {}));
    VCurve curve = MakeCurve({{600, 0}, {660, 60}, {960, 60}, {1020, 0}}, {});
    // The solver works on this curve directly: parameters it accepts are written to the curve's
    // plan marks. The curve itself is not in the list, so the lower bound comes from the curve at
    // 100-300: 300 + 1.
    VCurveMarkSolver solver(curve, ride, {});
    // The free stretch starts after the other curve and ends at the ride's last frame.
    EXPECT_EQ(301, solver.GetLowerBound());
    EXPECT_EQ(2000, solver.GetUpperBound());
    const VCurveMarks start = curve.GetPlanMarks();
    const double cost = solver.GetCost();
    const std::size_t evaluations = solver.GetEvaluationCount();
    for (const std::vector<double>& candidate : std::vector<std::vector<double>>{
             {290, 660, 960, 1020}, // before the free stretch
             {600, 960, 960, 1020}, // frames not strictly increasing
         })
    {
        // A rejected candidate is not an error. The call returns normally and leaves marks and
        // cost at the last accepted state, so a search can go on from there.
        solver.SetParameters(candidate);
        EXPECT_EQ(start, curve.GetPlanMarks());
        EXPECT_EQ(cost, solver.GetCost());
    }
    EXPECT_EQ(evaluations, solver.GetEvaluationCount());
    // A vector seen before takes its cost from the cache.
    solver.SetParameters({605, 660, 960, 1020});
    const std::size_t afterMove = solver.GetEvaluationCount();
    // The starting positions were already costed before the first move, so returning to them adds
    // no evaluation either. The counter is read after the first move to 605 for that reason.
    solver.SetParameters({600, 660, 960, 1020});
    solver.SetParameters({605, 660, 960, 1020});
    EXPECT_EQ(afterMove, solver.GetEvaluationCount());
    // A vector of the wrong length throws, unlike a candidate of the right length with
    // inadmissible frames.
    EXPECT_THROW(solver.SetParameters({1, 2}), std::runtime_error);
}

TEST_F(CurveFitting, OptimisationMovesDisplacedMarksTowardsTheCurveInOneUndoStep)
{
    const std::vector<double> truth{600, 660, 960, 1020};
    // Sum of the distances of the four plan marks from their true frames. The start positions are
    // off by 10 each, which gives 40.
    const auto error = [&](const VCurve& c)
    {
        double sum = 0;
        for (std::size_t i = 0; i < 4; ++i)
            sum += std::fabs(static_cast<double>(c.GetPlanMarks()[i].index) - truth[i]);
        return sum;
    };
    VCurve curve = MakeCurve({{590, 0}, {670, 50}, {950, 50}, {1030, 0}}, {});
    const VCurveMarks before = curve.GetPlanMarks();
    // The cost is taken on a copy, because a solver may write to the marks of the curve it is
    // given and the optimisation has to start from untouched ones.
    VCurve copy = curve;
    const double startCost = VCurveMarkSolver(copy, ride, {}).GetCost();
    VCurve reference = MakeCurve({{600, 0}, {660, 60}, {960, 60}, {1020, 0}}, {});
    EXPECT_LT(VCurveMarkSolver(reference, ride, {}).GetCost(), 0.05);

    curve.Optimize(ride);
    VCurve result = curve;
    // The bound is relative to the start cost, so the test asks for a clear improvement and not
    // for a particular optimum.
    EXPECT_LT(VCurveMarkSolver(result, ride, {}).GetCost(), startCost / 2);
    EXPECT_LT(error(curve), 30.0); // from 40
    // Three percent of 62.5 is about 1.9, so the starting value 50 would fail.
    EXPECT_NEAR(R800, curve.GetPlanMarks()[1].value, 0.03 * R800);
    // One snapshot for the whole search: undo gives the marks as they were.
    EXPECT_EQ(1u, curve.GetPlanUndoDepth());
    curve.RestoreMarks();
    EXPECT_EQ(before, curve.GetPlanMarks());
}

TEST_F(CurveFitting, TargetRadiiAddTheirDistanceToTheCost)
{
    VCurve curve = MakeCurve({{600, 0}, {660, 60}, {960, 60}, {1020, 0}}, {});
    // The marks say 60, about R 833, which against a target of 700 would add 13.3. The expected 10
    // holds because the cost is formed with the ride's R 800, not with the value the marks came
    // with.
    const double plain = VCurveMarkSolver(curve, ride, {}).GetCost();
    // R 800 against a target of 700: 100 m / 10.
    EXPECT_NEAR(plain + 10, VCurveMarkSolver(curve, ride, {700}).GetCost(), 1e-4);
    // Targets beyond the circular parts are ignored.
    EXPECT_NEAR(plain, VCurveMarkSolver(curve, ride, {800, 300}).GetCost(), 1e-4);
    // Marks already on the curve and at the target radius stay.
    curve.OptimizeForRadii(ride, {800});
    EXPECT_EQ((std::vector<std::uint64_t>{600, 660, 960, 1020}), Frames(curve.GetPlanMarks()));
}

TEST_F(CurveFitting, PlanMarksAreFittedToTheCurvatureFromTheCourse)
{
    // The marks start 30 m off and with too small a curvature, so the fit has to correct both
    // position and value.
    VCurve curve = MakeCurve({{570, 0}, {690, 40}, {930, 40}, {1050, 0}}, {});
    curve.FitPlanMarks(ride, true);
    ExpectFramesNear(curve.GetPlanMarks(), {600, 660, 960, 1020}, 5);
    EXPECT_NEAR(R800, curve.GetPlanMarks()[1].value, 0.03 * R800);

    // Without CURV_FROM_KURS nothing happens.
    dataSet.UnloadParameter(PRM_CURV_FROM_KURS);
    VCurve untouched = MakeCurve({{570, 0}, {690, 40}, {930, 40}, {1050, 0}}, {});
    untouched.FitPlanMarks(ride, false);
    EXPECT_EQ(570u, untouched.GetPlanMarks()[0].index);
}

TEST_F(CurveFitting, LevelMarksAreFittedToTheWeightedLevelAndRounded)
{
    VCurve curve = MakeCurve({{600, 0}, {660, 60}, {960, 60}, {1020, 0}}, {{580, 0}, {680, 70}, {940, 70}, {1040, 0}});
    curve.FitLevelMarks(ride);
    ASSERT_EQ(4u, curve.GetLevelMarks().size());
    // Compared exactly, unlike the frames, because the fitted elevation is rounded.
    EXPECT_EQ(90, curve.GetLevelMarks()[1].value);
    EXPECT_EQ(90, curve.GetLevelMarks()[2].value);
    ExpectFramesNear(curve.GetLevelMarks(), {600, 660, 960, 1020}, 5);

    // Level marks all 0 are not fitted, but still rounded to the measured level and matched in sign.
    VCurve zero = MakeCurve({{600, 0}, {660, 60}, {960, 60}, {1020, 0}}, {{580, 0}, {680, 0}, {940, 0}, {1040, 0}});
    zero.FitLevelMarks(ride);
    EXPECT_EQ((std::vector<std::uint64_t>{580, 680, 940, 1040}), Frames(zero.GetLevelMarks()));
    EXPECT_EQ(90, zero.GetLevelMarks()[1].value);
}

TEST_F(CurveFitting, MarkingFromTheSeriesFindsTheCurve)
{
    VCurve curve;
    // The curve starts without marks. The range 300-1400 leaves straight track on both sides of
    // the curve, and the tolerance of 15 m is wider than for a fit that starts from given marks.
    curve.MarkFromSeries(ride, 300, 1400, true);
    EXPECT_TRUE(curve.IsModel());
    ExpectFramesNear(curve.GetPlanMarks(), {600, 660, 960, 1020}, 15);
    EXPECT_EQ(curve.GetPlanMarks().size(), curve.GetLevelMarks().size());
    EXPECT_TRUE(curve.CheckPlanMarks(true));
}

TEST_F(CurveFitting, NormalizingThePlanAveragesCircularParts)
{
    // With a constant course there is no turn to scale to, so the averaging shows by itself: (50 +
    // 70) / 2 = 60 for both inner marks, while the outer 3 and -2 become 0.
    Fill(PRM_COURSE, [](std::uint64_t) { return 0.5; });
    VCurve curve = MakeCurve({{600, 3}, {660, 50}, {960, 70}, {1020, -2}}, {});
    curve.NormalizePlan(ride);
    EXPECT_EQ((std::vector<double>{0, 60, 60, 0}),
              (std::vector<double>{curve.GetPlanMarks()[0].value, curve.GetPlanMarks()[1].value,
                                   curve.GetPlanMarks()[2].value, curve.GetPlanMarks()[3].value}));
}

TEST_F(CurveFitting, NormalizingRefitsPlanAndLevelMarks)
{
    // The two ends of the circular part disagree, 40 against 70, and there are no level marks.
    // Normalize has to even out the first and create the second.
    VCurve rough = MakeCurve({{580, 0}, {680, 40}, {940, 70}, {1040, 0}}, {});
    rough.Normalize(ride);
    ExpectFramesNear(rough.GetPlanMarks(), {600, 660, 960, 1020}, 5);
    ASSERT_EQ(4u, rough.GetLevelMarks().size());
    EXPECT_EQ(90, rough.GetLevelMarks()[1].value);
    EXPECT_TRUE(rough.CheckMarksConsistent(true));
}

TEST_F(CurveFitting, LevelSignsFollowThePlan)
{
    VCurve curve = MakeCurve({{600, 0}, {660, 60}, {960, 60}, {1020, 0}}, {{600, 0}, {660, -20}, {960, 30}, {1020, 0}});
    curve.MatchLevelSigns(ride);
    // An elevation against the side of the plan becomes 0 and is not mirrored to 20. One on the
    // plan's side is kept.
    EXPECT_EQ(0, curve.GetLevelMarks()[1].value);
    EXPECT_EQ(30, curve.GetLevelMarks()[2].value);
    // Different counts: nothing.
    VCurve other = MakeCurve({{600, 0}, {660, 60}, {960, 60}, {1020, 0}}, {{600, 0}, {660, -20}});
    other.MatchLevelSigns(ride);
    // With four plan marks and two level marks there is no pairing to compare signs by, so even
    // the wrong sign stays.
    EXPECT_EQ(-20, other.GetLevelMarks()[1].value);
}

TEST_F(CurveFitting, LevelMarksAreRebuiltFromThePlan)
{
    VCurve curve = MakeCurve({{600, 0}, {660, 60}, {960, 60}, {1020, 0}}, {});
    curve.RebuildLevelMarks(ride);
    EXPECT_EQ((std::vector<std::uint64_t>{600, 660, 960, 1020}), Frames(curve.GetLevelMarks()));
    // The measured value is taken unrounded here, hence the tolerance in place of an exact
    // comparison.
    EXPECT_NEAR(90, curve.GetLevelMarks()[1].value, 1e-3);
    // A plan of the other side takes no measured level.
    VCurve left = MakeCurve({{600, 0}, {660, -60}, {960, -60}, {1020, 0}}, {});
    left.RebuildLevelMarks(ride);
    // The ride measures +90 mm while the plan is negative, so the level mark gets 0 rather than a
    // value of the wrong side.
    EXPECT_EQ(0, left.GetLevelMarks()[1].value);
}

TEST_F(CurveFitting, TwoMarksBecomeACurveOfOneCircularPart)
{
    VCurve curve = MakeCurve({{600, 10}, {1020, 10}}, {});
    // The inner marks are placed 20 m inside the outer ones: 600 + 20 = 620 and 1020 - 20 = 1000.
    // The outer values of 10 are cleared.
    curve.MarkAsBRC(ride);
    ASSERT_EQ(4u, curve.GetPlanMarks().size());
    EXPECT_EQ((std::vector<std::uint64_t>{600, 620, 1000, 1020}), Frames(curve.GetPlanMarks()));
    EXPECT_EQ(0, curve.GetPlanMarks()[0].value);
    EXPECT_GT(curve.GetPlanMarks()[1].value, 0);
    EXPECT_EQ(Frames(curve.GetPlanMarks()), Frames(curve.GetLevelMarks()));
    for (const VCurveMark& mark : curve.GetLevelMarks())
        EXPECT_EQ(0, mark.value);
    // Marks 20 m from the ride's end find no frame: only the values are cleared.
    VCurve edge = MakeCurve({{1985, 10}, {1999, 10}}, {});
    // 1985 + 20 = 2005 lies beyond the last frame, 2000, so no inner marks are added and the count
    // stays 2.
    edge.MarkAsBRC(ride);
    EXPECT_EQ(2u, edge.GetPlanMarks().size());
}

TEST_F(CurveFitting, MeasuredElevationIsPutOnThePlanFramesAndRounded)
{
    // The old level marks are wrong in place by 10 m and in value by 40 mm. Neither may survive.
    VCurve curve = MakeCurve({{600, 0}, {660, 60}, {960, 60}, {1020, 0}}, {{590, 0}, {670, 50}, {950, 50}, {1030, 0}});
    curve.SetFactLevel(ride);
    EXPECT_EQ((std::vector<std::uint64_t>{600, 660, 960, 1020}), Frames(curve.GetLevelMarks()));
    EXPECT_EQ(90, curve.GetLevelMarks()[1].value);
    EXPECT_EQ(90, curve.GetLevelMarks()[2].value);
}

TEST_F(CurveFitting, RationalElevationIsTheAdmissibleTableValueNearestTheMeasuredOne)
{
    VCurve curve = MakeCurve({{600, 0}, {660, 60}, {960, 60}, {1020, 0}}, {{600, 0}, {660, 40}, {960, 40}, {1020, 0}});
    curve.FindRationalLevel(ride);
    // At 100 and 60 km/h the measured 90 mm is admissible on R 800.
    EXPECT_EQ(90, curve.GetLevelMarks()[1].value);
    EXPECT_EQ(90, curve.GetLevelMarks()[2].value);

    // A left curve takes the elevation with its sign.
    Fill(PRM_COURSE, [&](std::uint64_t i) { return 1.0 - synthetic.Value(PRM_KURS, i); });
    VCurve left =
        MakeCurve({{600, 0}, {660, -60}, {960, -60}, {1020, 0}}, {{600, 0}, {660, -40}, {960, -40}, {1020, 0}});
    VSpeeds slow;
    slow.SetSpeed(PassengerCategory, 60);
    slow.SetSpeed(AverageWeightCategory, 40);
    left.SetSpeeds(slow);
    left.FindRationalLevel(ride);
    // Just the sign is checked. At these low speeds an elevation of 0 is accepted as well.
    EXPECT_LE(left.GetLevelMarks()[1].value, 0);
}

TEST_F(CurveFitting, RationalElevationThatCannotBeFoundChangesNothing)
{
    const VCurveMarks level{{600, 0}, {660, 40}, {960, 40}, {1020, 0}};
    VCurve curve = MakeCurve({{600, 0}, {660, 60}, {960, 60}, {1020, 0}}, level);
    VSpeeds fast;
    // On R 800 this speed gives 250² · 62.5 / 650000, about 6 m/s², and 100 mm of elevation takes
    // off only 0.61. That stays far above passenger norms such as the 0.7 on R 500.
    fast.SetSpeed(PassengerCategory, 250);
    fast.SetSpeed(AverageWeightCategory, 60);
    curve.SetSpeeds(fast);
    try
    {
        curve.FindRationalLevel(ride);
        FAIL() << "no error";
    }
    catch (const std::runtime_error& error)
    {
        // The error names the circular part by its marks: frames 660 and 960 lie in the first
        // kilometre. It is matched as a substring.
        EXPECT_NE(
            std::string::npos,
            std::string(error.what())
                .find("Невозможно подобрать рациональное возвышение. Кривая с координатами 1 км 660 м - 1 км 960 м"))
            << error.what();
    }
    // The search is all or nothing: after the error the marks are unchanged and no snapshot is
    // left for undo.
    EXPECT_EQ(level, curve.GetLevelMarks());
    EXPECT_EQ(0u, curve.GetLevelUndoDepth());

    // Level marks that do not pair with the plan marks are an error, not a range fault.
    VCurve unpaired = MakeCurve({{300, 0}, {350, 60}, {450, 60}, {600, 30}, {960, 30}, {1020, 0}}, level);
    // The type matters: std::out_of_range is not derived from std::runtime_error, so an indexing
    // fault would fail this check.
    EXPECT_THROW(unpaired.FindRationalLevel(ride), std::runtime_error);
    EXPECT_EQ(level, unpaired.GetLevelMarks());
}

TEST_F(CurveFitting, LoweringTheElevationIsUndoneWhenItBreaksTheMarks)
{
    VCurve curve = MakeCurve({}, {{600, 0}, {660, 30}, {960, 30}, {1020, 0}});
    curve.LowerLevel(10);
    // 30 - 10 = 20 on the circular part, while the outer marks stay at 0 and do not go negative.
    EXPECT_EQ(20, curve.GetLevelMarks()[1].value);
    EXPECT_EQ(0, curve.GetLevelMarks()[3].value);
    const VCurveMarks twoParts{{100, 0}, {200, 5}, {300, 5}, {400, 20}, {500, 20}, {600, 0}};
    VCurve broken = MakeCurve({}, twoParts);
    // The part at 5 mm cannot give up 10 mm, though the one at 20 mm could. The lowering is taken
    // back as a whole, so the second part is not lowered either.
    broken.LowerLevel(10);
    EXPECT_EQ(twoParts, broken.GetLevelMarks());
}

TEST_F(CurveFitting, SteppingOverAllowedPlanFramesMatchesFrameByFrame)
{
    curves.Append(MakeCurve({{200, 0}, {250, 5}, {300, 5}, {350, 0}}, {{200, 0}, {250, 5}, {300, 5}, {350, 0}}));
    curves.Append(MakeCurve({{600, 0}, {660, 60}, {960, 60}, {1020, 0}}, {{600, 0}, {660, 9}, {960, 9}, {1020, 0}}));
    curves.Append(
        MakeCurve({{1500, 0}, {1550, 5}, {1600, 5}, {1650, 0}}, {{1500, 0}, {1550, 5}, {1600, 5}, {1650, 0}}));
    sideways.Add({1200, 1300, SIDEWAY_EXIT});
    sideways.Add({100, 150, SIDEWAY_UNMARKED});
    lineMarks.Insert(1100);
    lineMarks.Insert(450);
    const std::uint64_t last = synthetic.GetFrameCount() - 1;
    // Plain reference for StepPlanRight: advance while the next frame is allowed. The starting
    // frame itself is not tested, so a start on a forbidden frame returns that frame or walks on
    // from it.
    const auto right = [&](std::uint64_t f, std::uint64_t ceiling)
    {
        while (f < ceiling && ride.IsPlanPointAllowed(f + 1))
            ++f;
        return f;
    };
    // Mirror of the walk to the right. Testing f > floor first keeps f - 1 from wrapping around at
    // frame 0.
    const auto left = [&](std::uint64_t f, std::uint64_t floor)
    {
        while (f > floor && ride.IsPlanPointAllowed(f - 1))
            --f;
        return f;
    };
    // The active curve decides which frames are allowed, so the comparison is repeated without one
    // and with each of the three.
    for (const std::uint64_t active : {VCurveList::NO_CURVE, std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{2}})
    {
        curves.ReleaseActiveCurve();
        if (active != VCurveList::NO_CURVE)
            curves.SetActiveCurve(active);
        for (const std::uint64_t f :
             {0u, 99u, 120u, 360u, 450u, 599u, 700u, 1020u, 1099u, 1150u, 1250u, 1499u, 1700u, 2000u})
        {
            SCOPED_TRACE(testing::Message() << "active " << active << " frame " << f);
            EXPECT_EQ(right(f, last), ride.StepPlanRight(f, last));
            EXPECT_EQ(left(f, 0), ride.StepPlanLeft(f, 0));
            // A near limit has to cut the walk short just as a forbidden frame does. Both limits
            // are clamped to the ride, as f + 30 could pass the last frame and f - 30 would wrap
            // around below 0.
            EXPECT_EQ(right(f, std::min(last, f + 30)), ride.StepPlanRight(f, std::min(last, f + 30)));
            EXPECT_EQ(left(f, f > 30 ? f - 30 : 0), ride.StepPlanLeft(f, f > 30 ? f - 30 : 0));
        }
    }
}

TEST_F(CurveFitting, PlacementRulesKeepMarksOffOtherCurvesSidewaysAndLineMarks)
{
    // The level marks lie 10 frames inside the plan marks at both ends, so frames 205 and 349 are
    // within the plan span but outside the level span. They tell the two rules apart.
    curves.Append(MakeCurve({{200, 0}, {250, 5}, {300, 5}, {350, 0}}, {{210, 0}, {250, 5}, {300, 5}, {340, 0}}));
    curves.Append(MakeCurve({{600, 0}, {660, 60}, {960, 60}, {1020, 0}}, {{600, 0}, {660, 9}, {960, 9}, {1020, 0}}));
    curves.Append(
        MakeCurve({{1500, 0}, {1550, 5}, {1600, 5}, {1650, 0}}, {{1500, 0}, {1550, 5}, {1600, 5}, {1650, 0}}));
    sideways.Add({1200, 1300, SIDEWAY_EXIT});
    sideways.Add({100, 150, SIDEWAY_UNMARKED});
    lineMarks.Insert(1100);
    struct Case
    {
        std::uint64_t frame;
        bool plan;
        bool level;
    };
    // No active curve: only other curves and side tracks count. A plan span holds a frame for plan marks, a
    // level span for level marks; an exit holds it for both, another kind of side track for level marks only.
    for (const Case& c : std::vector<Case>{{205, false, true},
                                           {500, true, true},
                                           {1250, false, false},
                                           {1200, true, true},
                                           {120, true, false},
                                           {1100, true, true}})
    {
        SCOPED_TRACE(c.frame);
        EXPECT_EQ(c.plan, ride.IsPlanPointAllowed(c.frame));
        EXPECT_EQ(c.level, ride.IsLevelPointAllowed(c.frame));
    }
    EXPECT_FALSE(ride.IsFreeOfCurves(205));
    // Side tracks do not count here: 1250 is inside the exit but outside every curve.
    EXPECT_TRUE(ride.IsFreeOfCurves(1250));
    // Going back from 600, the free run ends one frame after the first curve's last plan mark, 350
    // + 1. Frame 700 is inside a curve, so there is no run and the frame itself comes back.
    EXPECT_EQ(351u, ride.GetFreeRunStart(600));
    EXPECT_EQ(700u, ride.GetFreeRunStart(700));

    // The middle curve active: its own frames are allowed, its stretch ends at its neighbours' marks, and
    // its plan marks may not reach over the mark on the straight at 1100 m.
    curves.SetActiveCurve(1);
    // Frame 1400 is closed to plan marks although nothing stands on it, because the line mark at
    // 1100 lies between it and the active curve. Level marks may go there. Frame 1501 is already
    // inside the next curve's plan and level spans.
    for (const Case& c : std::vector<Case>{{700, true, true},
                                           {400, true, true},
                                           {349, false, true},
                                           {339, false, false},
                                           {1050, true, true},
                                           {1100, false, true},
                                           {1400, false, true},
                                           {1501, false, false}})
    {
        SCOPED_TRACE(c.frame);
        EXPECT_EQ(c.plan, ride.IsPlanPointAllowed(c.frame));
        EXPECT_EQ(c.level, ride.IsLevelPointAllowed(c.frame));
    }
}
