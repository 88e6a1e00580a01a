// The level marking actions on the curves of a synthetic ride: the elevations they give from the measured level
// and the speeds, the hand edits and what an edit that fails leaves.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/WidePaths.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/MarkedCurves.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/options/VDetectOptions.h"
#include "calclib/situation/VCurveList.h"
#include "grlib/actions/VCurveActions.h"
#include "grlib/actions/VLevelActions.h"

using testkit::VSyntheticCurve;
using testkit::VSyntheticRide;

namespace
{
class LevelActions : public testing::Test
{
protected:
    void SetUp() override
    {
        VDetectOptions::SetInitialized();
        VCalcOptions::SetInitialized();
        path = folder.Path() / testkit::RideFileName;
        // Comes before the additions, so that the passport holds just the speed and the curves
        // given here.
        ride.ClearPassport();
        ride.SetKilometres(100, {1000, 1000, 1000, 1000});
        ride.AddSpeed({0, 4000, 120, 80});
        // Curves whose measured elevation is 12, 7 and -7.5 mm, and one whose level ramps lie 20 m after the plan's.
        ride.AddCurve({.start = 300, .radius = 1200, .level = 12});
        ride.AddCurve({.start = 1300, .radius = 1500, .level = 7});
        ride.AddCurve({.start = 2300, .radius = 1400, .level = 7.5f, .orientation = -1});
        ride.AddCurve({.start = 3200, .radius = 800, .level = 90, .levelShift = 20});
        ride.Write(path);
        data = std::make_shared<VDataSet>();
        ASSERT_TRUE(data->Open(platform::ToWide(path), VFileOpenMode::ReadWrite));
        ASSERT_TRUE(data->Load(PRM_ABS_COORD));
        // The tests find the marked curves in both PRM_MODEL_CURVES and PRM_CURVE_MARKS. The setup
        // itself must not leave the model curves marked as changed, since a test below checks that
        // they are not.
        testkit::MarkPassportCurves(*data, ride, ride.GetCurves());
    }

    VCurveList& Models() const { return data->GetCurveList(PRM_MODEL_CURVES); }

    // Leaves out the first and the last mark, where the level is zero, so a curve of four marks
    // gives two values. Writing i + 1 < size() instead of subtracting from the unsigned size keeps
    // an empty curve from wrapping round.
    static std::vector<double> InnerLevels(const VCurve& curve)
    {
        std::vector<double> levels;
        for (std::size_t i = 1; i + 1 < curve.GetLevelMarks().size(); ++i)
            levels.push_back(curve.GetLevelMarks()[i].value);
        return levels;
    }

    TempFolder folder;
    VSyntheticRide ride;
    std::filesystem::path path;
    std::shared_ptr<VDataSet> data;
};
} // namespace

TEST_F(LevelActions, TheElevationCloseToTheMeasurementIsTheNearestOfTheTable)
{
    VCreateLevelAllCurvesAction fact(data, VLevelRule::Fact, L"Рассчитать возвышение для всех кривых: близкое к факту");
    ASSERT_TRUE(fact.IsEnabled());
    fact.Execute();
    struct Case
    {
        std::size_t curve;
        double level;
    };
    // 12 mm gives 15; 7 mm gives 0; -7.5 mm lies as near -15 as 0 and takes the lower.
    const std::vector<Case> cases = {{0, 15}, {1, 0}, {2, -15}, {3, 90}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.curve);
        // Both inner marks get the same value, as each curve has one circular part.
        EXPECT_EQ(InnerLevels(Models().GetItem(c.curve)), (std::vector<double>{c.level, c.level}));
    }
    EXPECT_TRUE(data->IsChanged(PRM_MODEL_CURVES));

    // An active curve switches the choice: the action for all curves goes off and the one for a
    // single curve comes on.
    Models().SetActiveCurve(0);
    EXPECT_FALSE(fact.IsEnabled()) << "a model curve is active";
    EXPECT_TRUE(VCreateLevelAction(data, VLevelRule::Fact, L"").IsEnabled());
}

TEST_F(LevelActions, AnElevationNoCurveCanTakeLeavesEveryCurveAsItWas)
{
    // No elevation keeps the unbalanced acceleration of 250 km/h within the norm on R 800.
    VSpeeds fast = Models().GetItem(3).GetSpeeds();
    fast.SetSpeed(0, 250);
    Models().GetItem(3).SetSpeeds(fast);
    std::vector<VCurveMarks> before;
    for (std::uint64_t i = 0; i < Models().GetCount(); ++i)
        before.push_back(Models().GetItem(i).GetLevelMarks());
    // The impossible curve is the last of the four. An action that stored each result as it went
    // would have changed the first three before failing, so the results have to be complete before
    // any is stored.
    VCreateLevelAllCurvesAction optimal(data, VLevelRule::Optimal, L"");
    EXPECT_THROW(optimal.Execute(), std::runtime_error);
    for (std::uint64_t i = 0; i < Models().GetCount(); ++i)
        EXPECT_EQ(Models().GetItem(i).GetLevelMarks(), before[i]) << i;
    EXPECT_FALSE(data->IsChanged(PRM_MODEL_CURVES));
}

TEST_F(LevelActions, RaisingAndLoweringChangeTheInnerMarksUnlessTheyWouldTurnAgainstTheirNeighbours)
{
    VCurveList& curves = data->GetCurveList(PRM_CURVE_MARKS);
    // The actions work on the active curve of the list they are given, here the marked curves and
    // not the model ones.
    curves.SetActiveCurve(3);
    VCurve& curve = curves.GetItem(3);
    // A copy, because curve is a reference and shows each later edit.
    const VCurveMarks marks = curve.GetLevelMarks();
    VChangeLevelAction up(data, 5, L"Увеличить уровень (Ctrl+Up)", PRM_CURVE_MARKS);
    VChangeLevelAction down(data, -5, L"Уменьшить уровень (Ctrl+Down)", PRM_CURVE_MARKS);
    ASSERT_TRUE(up.IsEnabled());
    up.Execute();
    // The level starts at 90 on both inner marks and 5 is added to each, while the ends stay at
    // zero.
    EXPECT_EQ(InnerLevels(curve), (std::vector<double>{95, 95}));
    EXPECT_EQ(curve.GetLevelMarks().front().value, 0);
    EXPECT_EQ(curve.GetLevelMarks().back().value, 0);
    EXPECT_TRUE(data->IsChanged(PRM_CURVE_MARKS));
    VRestoreMarks undo(data, L"", PRM_CURVE_MARKS);
    ASSERT_TRUE(undo.IsEnabled());
    undo.Execute();
    EXPECT_EQ(curve.GetLevelMarks(), marks);

    // Two circular parts at 3 and 10 mm: lowering would put -2 beside 5.
    curve.SetLevelMark(1, {marks[1].index, 3});
    curve.SetLevelMark(2, {marks[2].index, 10});
    const VCurveMarks twoParts = curve.GetLevelMarks();
    // Read after both SetLevelMark calls, so only the Execute below can alter it.
    const std::size_t depth = curve.GetLevelUndoDepth();
    down.Execute();
    EXPECT_EQ(curve.GetLevelMarks(), twoParts);
    EXPECT_EQ(curve.GetLevelUndoDepth(), depth) << "the change taken back leaves no undo step";
    // One part at 3 mm goes to -2: the zero ends do not count as opposite.
    curve.SetLevelMark(2, {marks[2].index, 3});
    down.Execute();
    EXPECT_EQ(InnerLevels(curve), (std::vector<double>{-2, -2}));
}

TEST_F(LevelActions, LevelMarksMoveOntoThePlanMarks)
{
    VCurveList& curves = data->GetCurveList(PRM_CURVE_MARKS);
    curves.SetActiveCurve(3);
    const VCurve& curve = curves.GetItem(3);
    const VCurveMarks level = curve.GetLevelMarks();
    // The test needs marks that start apart, which the level shift of 20 m provides; otherwise the
    // move below would prove nothing.
    ASSERT_NE(level.front().index, curve.GetPlanMarks().front().index);

    // The second argument chooses between the inner marks and all of them. Inner is narrower here
    // than in InnerLevels: two marks at each end are left out, not one, so nothing remains of
    // four.
    VFixLevelCoordinates inner(data, false, L"Приравнять координаты внутренних меток на уровне к меткам на кривизне",
                               PRM_CURVE_MARKS);
    ASSERT_TRUE(inner.IsEnabled());
    inner.Execute();
    EXPECT_EQ(curve.GetLevelMarks(), level) << "a curve of four marks has no inner marks to move";

    VFixLevelCoordinates all(data, true, L"", PRM_CURVE_MARKS);
    all.Execute();
    // Checked before the loop, which indexes both lists with the same i.
    ASSERT_EQ(curve.GetLevelMarks().size(), curve.GetPlanMarks().size());
    for (std::size_t i = 0; i < curve.GetPlanMarks().size(); ++i)
    {
        EXPECT_EQ(curve.GetLevelMarks()[i].index, curve.GetPlanMarks()[i].index) << i;
        // Only the position is taken from the plan mark; the value stays with the level mark.
        EXPECT_EQ(curve.GetLevelMarks()[i].value, level[i].value) << i;
    }
    EXPECT_TRUE(data->IsChanged(PRM_CURVE_MARKS));

    VEqualizeLevel equalize(data, L"Установить постоянное значение уровня на всей кривой", PRM_CURVE_MARKS);
    ASSERT_TRUE(equalize.IsEnabled());
    equalize.Execute();
    // Both inner marks were 90 already, so a constant level over the curve has to be 90 as well.
    EXPECT_EQ(InnerLevels(curve), (std::vector<double>{90, 90}));
}
