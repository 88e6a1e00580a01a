/*
 * Builds curves from short lists of plan and level marks, acts on them and compares the marks,
 * values or flags that come out. The marks pass through validity checks, edits with undo,
 * normalisation, interpolation by frame, storage in a tag tree, and copying. Tests that make a
 * curve first install default detect options or set an instruction option, because construction
 * reads it for the instruction code. Frame lookups also need a coordinate array that is marked as
 * loaded. One test writes a synthetic ride to disk and opens it, since the rounding there works
 * from a data set.
 */
#include "baselib/platform/WidePaths.h"
#include "calclib/situation/VCurve.h"

#include <gtest/gtest.h>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/tagtree/VTagTree.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/params/VAbsCoordData.h"
#include "calclib/situation/tests/SituationTestSupport.h"

namespace
{

// Marks go in one by one through the curve's own methods, so they end up sorted by index and a
// repeated index is dropped. Lists that are malformed on purpose are therefore given to CheckMarks
// directly in MarkValidity.
VCurve MakeCurve(const std::vector<VCurveMark>& plan, const std::vector<VCurveMark>& level)
{
    VCurve curve;
    for (const VCurveMark& mark : plan)
        curve.AddPlanMark(mark.index, mark.value);
    for (const VCurveMark& mark : level)
        curve.AddLevelMark(mark.index, mark.value);
    return curve;
}

// Drops the indexes, so that a test can compare the values with a plain list.
std::vector<double> Values(const VCurveMarks& marks)
{
    std::vector<double> values;
    for (const VCurveMark& mark : marks)
        values.push_back(mark.value);
    return values;
}

// Coordinates 0, 10, 20, ... m.
void FillCoordinates(VAbsCoordData& coords, std::uint64_t count)
{
    coords.Create(count, 0, 0.0);
    for (std::uint64_t i = 0; i < count; ++i)
        coords.GetItem(i) = 10.0 * static_cast<double>(i);
    // Set by hand because the lookups answer 0 for coordinates that are not loaded, as
    // ValuesByFrame shows.
    coords.loaded = true;
}

// One list of marks, whether a change of sign is to be checked, and the expected verdict.
struct MarkCase
{
    VCurveMarks marks;
    bool checkSigns;
    bool valid;
};

} // namespace

TEST(Curve, MarkValidity)
{
    // The lists of three and five marks fail although their indexes rise, so it is the count that
    // fails them. The third list of four fails on the repeated index 20. Going from 12 to -3 fails
    // only with the sign check on, and a 0 next to 12 is no change of sign.
    const std::vector<MarkCase> cases{
        {{}, true, true},
        {{{1, 0}, {2, 5}, {3, 0}}, false, false},
        {{{1, 0}, {2, 5}, {3, 5}, {4, 0}, {5, 0}}, false, false},
        {{{10, 0}, {20, 5}, {20, 5}, {30, 0}}, false, false},
        {{{10, 0}, {20, 12}, {30, -3}, {40, 0}}, true, false},
        {{{10, 0}, {20, 12}, {30, -3}, {40, 0}}, false, true},
        {{{10, 0}, {20, 12}, {30, 0}, {40, 0}}, true, true},
    };
    for (const MarkCase& c : cases)
        EXPECT_EQ(c.valid, VCurve::CheckMarks(c.marks, c.checkSigns)) << c.marks.size();
}

TEST(Curve, EmptyCurveIsValidButNotConsistent)
{
    InstallDefaultDetectOptions();
    const VCurve curve;
    VAbsCoordData coords;
    FillCoordinates(coords, 10);
    EXPECT_TRUE(curve.CheckPlanMarks(true));
    EXPECT_TRUE(curve.CheckLevelMarks(true));
    EXPECT_FALSE(curve.CheckMarksConsistent(true));
    // The coordinates are loaded, so these answers come from the lack of marks: zero curvature
    // reads as a radius of 50000.
    EXPECT_DOUBLE_EQ(50000, curve.GetRadiusAt(3, coords));
    EXPECT_DOUBLE_EQ(0, curve.GetLevelAt(3, coords));
}

TEST(Curve, ConstructionDefaultsFollowTheInstructionOption)
{
    // The option must be in place before the curve is made, because the code and the speeds are
    // taken at construction.
    VScopedDetectOption option(L"INSTRUCTION", L"ЦП-617");
    const VCurve curve;
    EXPECT_EQ(3, curve.GetInstruction());
    EXPECT_EQ(100, curve.GetSpeeds().GetSpeed(PassengerCategory).GetValue());
    EXPECT_EQ(80, curve.GetSpeeds().GetSpeed(FreightCategory).GetValue());
    EXPECT_EQ(60, curve.GetSpeeds().GetSpeed(AverageWeightCategory).GetValue());
    EXPECT_EQ(1, InstructionCode(L"ЦП-515"));
    EXPECT_EQ(2, InstructionCode(L"ЦДИ-436/р"));
    // A text that is no known instruction gives 0, not an error.
    EXPECT_EQ(0, InstructionCode(L"другая"));
}

TEST(Curve, AddMarkKeepsOrderAndTheFirstValueOfAnIndex)
{
    InstallDefaultDetectOptions();
    VCurve curve;
    // The marks arrive as 30, 10, 20 and must be stored as 10, 20, 30. The second mark at 20 is
    // ignored, so its 9 does not replace the 7.
    curve.AddPlanMark(30, 0);
    curve.AddPlanMark(10, 0);
    curve.AddPlanMark(20, 7);
    curve.AddPlanMark(20, 9);
    ASSERT_EQ(3u, curve.GetPlanMarks().size());
    EXPECT_EQ(10u, curve.GetPlanMarks()[0].index);
    EXPECT_EQ(20u, curve.GetPlanMarks()[1].index);
    EXPECT_DOUBLE_EQ(7, curve.GetPlanMarks()[1].value);
}

TEST(Curve, MarkSpansAreOneFewerThanThePlanMarks)
{
    InstallDefaultDetectOptions();
    VCurve curve;
    // With no marks the count has to stay 0; an unsigned size minus one would wrap round to a huge
    // number.
    EXPECT_EQ(0u, curve.GetMarkSpanCount());
    curve.AddPlanMark(10, 0);
    EXPECT_EQ(0u, curve.GetMarkSpanCount());
    for (std::uint64_t index : {20u, 30u, 40u})
        curve.AddPlanMark(index, 0);
    EXPECT_EQ(3u, curve.GetMarkSpanCount());
}

TEST(Curve, Consistency)
{
    InstallDefaultDetectOptions();
    const VCurveMarks plan{{0, 0}, {1, 5}, {2, 5}, {3, 0}};
    // Varies the level of the circular part under an unchanged plan of 5.
    const auto level = [](double v) { return VCurveMarks{{0, 0}, {1, v}, {2, v}, {3, 0}}; };
    // A level of 150 is still accepted and 160 is not. A level of -20 lies on the opposite side to
    // the plan's 5 and fails, while 0 has no side and passes.
    EXPECT_FALSE(MakeCurve(plan, level(160)).CheckMarksConsistent(true));
    EXPECT_TRUE(MakeCurve(plan, level(150)).CheckMarksConsistent(true));
    EXPECT_FALSE(MakeCurve(plan, level(-20)).CheckMarksConsistent(true));
    EXPECT_TRUE(MakeCurve(plan, level(0)).CheckMarksConsistent(true));
    // Different counts.
    EXPECT_FALSE(MakeCurve(plan, {{0, 0}, {1, 5}, {2, 5}, {3, 5}, {4, 5}, {5, 0}}).CheckMarksConsistent(true));
}

TEST(Curve, ValuesByFrame)
{
    InstallDefaultDetectOptions();
    VAbsCoordData coords;
    FillCoordinates(coords, 20);
    const VCurve curve = MakeCurve({{2, 0}, {4, 20}, {8, 50}, {10, 0}}, {{2, 0}, {4, 40}, {8, 40}, {10, 0}});
    // Frame 0 lies before the first mark, at index 2, and so has no curvature.
    EXPECT_DOUBLE_EQ(0, curve.GetCurvatureAt(0, coords));
    // Values are interpolated by coordinate. Frame 3 at 30 m is halfway from 20 m to 40 m, so 0 to
    // 20 gives 10. Frame 5 at 50 m is a quarter of the way from 40 m to 80 m, so 20 + 30 / 4 =
    // 27.5.
    EXPECT_DOUBLE_EQ(10, curve.GetCurvatureAt(3, coords));
    EXPECT_DOUBLE_EQ(27.5, curve.GetCurvatureAt(5, coords));
    EXPECT_DOUBLE_EQ(20, curve.GetLevelAt(3, coords));
    EXPECT_DOUBLE_EQ(0, curve.GetLevelAt(15, coords));
    // Index past the coordinates.
    EXPECT_DOUBLE_EQ(0, curve.GetCurvatureAt(25, coords));
    // Between marks the one of greater curvature, no interpolation; at the ends the end value (a straight).
    EXPECT_DOUBLE_EQ(1000, curve.GetRadiusAt(5, coords));
    // The radius is 50000 divided by the curvature: 50000 / 50 = 1000 above, and 50000 / 20 = 2500
    // here.
    EXPECT_DOUBLE_EQ(2500, curve.GetRadiusAt(3, coords));
    // Past the last mark the curvature is 0, which gives the largest radius and no division by
    // zero.
    EXPECT_DOUBLE_EQ(50000, curve.GetRadiusAt(12, coords));
    // Two marks of one coordinate give their mean.
    VAbsCoordData flat;
    FillCoordinates(flat, 20);
    // Marks 2 and 4 now both lie at 20 m, so there is no length to interpolate over. The answer is
    // (10 + 20) / 2 = 15.
    flat.GetItem(4) = flat.GetItem(2);
    const VCurve same = MakeCurve({{2, 10}, {4, 20}, {8, 50}, {10, 0}}, {});
    EXPECT_DOUBLE_EQ(15, same.GetCurvatureAt(3, flat));
    // Coordinates not loaded.
    VAbsCoordData none;
    FillCoordinates(none, 20);
    // The coordinates themselves are filled in, so the flag alone turns the 27.5 found above into
    // 0.
    none.loaded = false;
    EXPECT_DOUBLE_EQ(0, curve.GetCurvatureAt(5, none));
}

TEST(Curve, ShiftLevelIsUndoneWhenItBreaksTheSigns)
{
    InstallDefaultDetectOptions();
    VCurve curve = MakeCurve({}, {{0, 0}, {1, 5}, {2, 5}, {3, 20}, {4, 20}, {5, 0}});
    // The shift would turn 5 into -5 and 20 into 10, which mixes signs, so the marks return to
    // what they were.
    curve.ShiftLevel(-10);
    EXPECT_EQ((std::vector<double>{0, 5, 5, 20, 20, 0}), Values(curve.GetLevelMarks()));
    // Both circles move by 10, while the end marks stay at 0.
    curve.ShiftLevel(10);
    EXPECT_EQ((std::vector<double>{0, 15, 15, 30, 30, 0}), Values(curve.GetLevelMarks()));
    // One snapshot per distinct state, and RestoreMarks walks back.
    EXPECT_EQ(1u, curve.GetLevelUndoDepth());
    curve.RestoreMarks();
    EXPECT_EQ((std::vector<double>{0, 5, 5, 20, 20, 0}), Values(curve.GetLevelMarks()));
}

TEST(Curve, RememberMarksSkipsInvalidAndRepeatedSnapshots)
{
    InstallDefaultDetectOptions();
    // The plan goes from 5 to -5 and is invalid, so no snapshot of it is kept. The level is valid
    // and is kept once, the second call finding the same state. Plan and level have separate undo
    // stacks.
    VCurve curve = MakeCurve({{0, 0}, {1, 5}, {2, -5}, {3, 0}}, {{0, 0}, {1, 5}, {2, 5}, {3, 0}});
    curve.RememberMarks();
    curve.RememberMarks();
    EXPECT_EQ(0u, curve.GetPlanUndoDepth());
    EXPECT_EQ(1u, curve.GetLevelUndoDepth());
}

TEST(Curve, NormalizeLevel)
{
    InstallDefaultDetectOptions();
    VCurve curve = MakeCurve({}, {{0, 3}, {1, 4}, {2, 5}, {3, 6}, {4, 8}, {5, 2}});
    curve.NormalizeLevel();
    // The outer marks become 0 and the inner ones take the mean of their pair: (6 + 8) / 2 = 7.
    // The pair 4 and 5 has a mean of 4.5, which comes out as 0 for the level.
    EXPECT_EQ((std::vector<double>{0, 0, 0, 7, 7, 0}), Values(curve.GetLevelMarks()));
}

TEST(Curve, NormalizePlanMarksWithoutThreshold)
{
    InstallDefaultDetectOptions();
    VCurve curve = MakeCurve({{0, 3}, {1, 4}, {2, 5}, {3, 6}, {4, 8}, {5, 2}}, {});
    curve.NormalizePlanMarks();
    // The same input as for the level, but here the small mean of 4.5 is kept.
    EXPECT_EQ((std::vector<double>{0, 4.5, 4.5, 7, 7, 0}), Values(curve.GetPlanMarks()));
    // Three marks are not a curve: left as they are.
    VCurve odd = MakeCurve({{0, 3}, {1, 4}, {2, 5}}, {});
    odd.NormalizePlanMarks();
    EXPECT_EQ((std::vector<double>{3, 4, 5}), Values(odd.GetPlanMarks()));
}

TEST(Curve, LevelTable)
{
    // 7.5 is midway between 0 and 15 and goes to the smaller, while -12 is nearer to -15. Values
    // beyond 150 on either side are held at that limit.
    EXPECT_DOUBLE_EQ(0, RoundToLevelTable(7.5));
    EXPECT_DOUBLE_EQ(15, RoundToLevelTable(17.5));
    EXPECT_DOUBLE_EQ(-150, RoundToLevelTable(-160));
    EXPECT_DOUBLE_EQ(-15, RoundToLevelTable(-12));
    EXPECT_DOUBLE_EQ(150, RoundToLevelTable(400));
}

TEST(Curve, RoundLevelToTableFromTheMeasuredLevel)
{
    InstallDefaultDetectOptions();
    // Declared before the data set, so it is destroyed after it and the folder outlives the open
    // ride.
    TempFolder folder;
    testkit::VSyntheticRide ride;
    ride.ClearPassport();
    ride.SetKilometres(1, {1000});
    ride.SetStep(1.0);
    testkit::VSyntheticCurve synthetic;
    synthetic.start = 100;
    synthetic.level = 92.5f;
    ride.AddCurve(synthetic);
    const auto path = folder.Path() / testkit::RideFileName;
    ride.Write(path);
    VDataSet dataSet;
    ASSERT_TRUE(dataSet.Open(platform::ToWide(path), VFileOpenMode::Read)) << dataSet.GetLastError();

    // Circle from 160 m to 460 m at 1 m a frame.
    VCurve curve = MakeCurve({}, {{100, 0}, {200, 1}, {400, 1}, {520, 0}});
    // The 1 at the inner marks is replaced. Both marks lie well inside the circle, where the level
    // is 92.5, and that rounds to 90.
    curve.RoundLevelToTable(dataSet);
    EXPECT_EQ((std::vector<double>{0, 90, 90, 0}), Values(curve.GetLevelMarks()));
}

TEST(Curve, TagRoundTrip)
{
    VScopedDetectOption option(L"INSTRUCTION", L"ЦП-617");
    VCurve curve = MakeCurve({{10, 0}, {20, 12.5}, {30, 12.5}, {40, 0}}, {{11, 0}, {21, 40}, {31, 40}, {41, 0}});
    curve.SetStatus(CURVE_STATUS_NEEDS_ALIGNMENT);
    curve.SetComment(L"кривая у моста");
    curve.SetModel(true);
    VTagTree tree;
    // With an empty list name the keys begin with the record number, "0.planMark"; with a name
    // they begin "list.3.". Mark numbers count from 0, so mark 2 is the one at index 30.
    curve.Save(tree, 0, L"");
    EXPECT_EQ(30, tree.GetInt(L"0.planMark.2.index", -1));
    EXPECT_DOUBLE_EQ(12.5, tree.GetDouble(L"0.planMark.2.value", 0));
    curve.Save(tree, 3, L"list");
    EXPECT_EQ(4, tree.GetInt(L"list.3.levelMark.recCount", -1));

    // Changed before loading, so that a new curve would start with code 2 and the 3 expected below
    // can come only from the tree.
    VScopedDetectOption other(L"INSTRUCTION", L"ЦДИ-436/р");
    VCurve loaded;
    loaded.Load(tree, 3, L"list");
    EXPECT_EQ(curve.GetPlanMarks(), loaded.GetPlanMarks());
    EXPECT_EQ(curve.GetLevelMarks(), loaded.GetLevelMarks());
    EXPECT_EQ(CURVE_STATUS_NEEDS_ALIGNMENT, loaded.GetStatus());
    EXPECT_EQ(L"кривая у моста", loaded.GetComment());
    EXPECT_EQ(curve.GetSpeeds(), loaded.GetSpeeds());
    EXPECT_TRUE(loaded.IsModel());
    EXPECT_EQ(3, loaded.GetInstruction());

    // A record without the speed key: an empty set, not the construction defaults.
    VTagTree bare;
    bare.SetInt(L"0.planMark.recCount", 0);
    // Loads over a curve that already holds speeds and an instruction, to show that missing keys
    // clear the old values too.
    loaded.Load(bare, 0, L"");
    EXPECT_TRUE(loaded.GetSpeeds().IsEmpty());
    EXPECT_EQ(0, loaded.GetInstruction());
}

TEST(Curve, LoadBoundsAStoredMarkCountByTheTree)
{
    InstallDefaultDetectOptions();
    VTagTree tree;
    // A stored count cannot be believed: the tree holds a single key, so a loop or an allocation
    // of this size must not follow from it.
    tree.SetInt(L"0.planMark.recCount", 4'000'000'000'000LL);
    VCurve curve;
    curve.Load(tree, 0, L"");
    EXPECT_LE(curve.GetPlanMarks().size(), tree.GetSize());
}

TEST(Curve, CopyAndAssignment)
{
    VScopedDetectOption first(L"INSTRUCTION", L"ЦП-617");
    VCurve source = MakeCurve({{10, 0}, {20, 5}, {30, 5}, {40, 0}}, {{10, 0}, {20, 5}, {30, 5}, {40, 0}});
    source.RememberMarks();
    // An empty list still counts as a filled cache, so has_value would be true if it were copied.
    source.SetWearOverstepCache({});

    const VCurve copy(source);
    EXPECT_EQ(3, copy.GetInstruction());
    EXPECT_EQ(source.GetPlanMarks(), copy.GetPlanMarks());
    EXPECT_EQ(0u, copy.GetPlanUndoDepth());
    EXPECT_FALSE(copy.GetWearOverstepCache().has_value());
    EXPECT_TRUE(copy.GetPlanTraits().IsRich());

    VScopedDetectOption second(L"INSTRUCTION", L"ЦДИ-436/р");
    VCurve target;
    target.SetWearOverstepCache({});
    target = source;
    // Assignment takes the marks but not the instruction: the target was made under code 2 and
    // does not take over the source's 3.
    EXPECT_EQ(2, target.GetInstruction());
    EXPECT_EQ(source.GetLevelMarks(), target.GetLevelMarks());
    EXPECT_FALSE(target.GetWearOverstepCache().has_value());

    // An edit drops the cache too.
    source.AddPlanMark(50, 0);
    EXPECT_FALSE(source.GetWearOverstepCache().has_value());
}

TEST(Curve, Ordering)
{
    InstallDefaultDetectOptions();
    // The plan marks and the level marks order these two curves differently, which shows that the
    // plan decides: 10 comes before 20.
    const VCurve a = MakeCurve({{10, 0}}, {{50, 0}});
    const VCurve b = MakeCurve({{20, 0}}, {{5, 0}});
    const VCurve levelOnly = MakeCurve({}, {{1, 0}});
    EXPECT_TRUE(a.IsBefore(b));
    EXPECT_FALSE(b.IsBefore(a));
    // Without plan marks the curve is placed by its level mark at 1. A curve without any marks
    // does not come before another.
    EXPECT_TRUE(levelOnly.IsBefore(a));
    EXPECT_FALSE(VCurve().IsBefore(a));
}
