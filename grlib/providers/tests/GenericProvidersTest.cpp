// Point lists filled by their creator, the mouse position, the text providers and the records of a drawing.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/WidePaths.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/situation/VCurveList.h"
#include "grlib/drawing/VEvent.h"
#include "grlib/providers/VCorrelationInfo.h"
#include "grlib/providers/VCurvesInfo.h"
#include "grlib/providers/VDequeData.h"
#include "grlib/providers/VFrameRange.h"
#include "grlib/providers/VGraphInfo.h"
#include "grlib/providers/VMousePositionData.h"
#include "grlib/providers/VTextProvider.h"
#include "grlib/providers/VVectorData.h"

using testkit::VSyntheticRide;

namespace
{
// An empty fixture that carries the list type. Each typed test is compiled once for VDequeData and
// once for VVectorData, so it can use just what both of them offer.
template <class List> class PointList : public testing::Test
{
};
using PointLists = testing::Types<VDequeData, VVectorData>;
} // namespace

// The suite has to be tied to its types before the first TYPED_TEST that uses it.
TYPED_TEST_SUITE(PointList, PointLists);

TYPED_TEST(PointList, KeepsPointsInOrderAndWidensTheYExtremes)
{
    TypeParam list;
    EXPECT_EQ(0u, list.GetCount());
    EXPECT_EQ(0, list.GetMinX());
    EXPECT_EQ(0, list.GetMaxX());
    // With no points the extremes are inverted, so the first point added replaces both.
    EXPECT_EQ(PROVIDER_NO_VALUE, list.GetMinY());
    EXPECT_EQ(-PROVIDER_NO_VALUE, list.GetMaxY());

    // The x values 0, 10, 4 are out of order on purpose: a list that sorted its points or searched
    // for the largest x would fail the checks below.
    list.AddPoint(0, 5, 0);
    list.AddPoint(10, -3, 0);
    list.AddPoint(4, 2, std::uint8_t{1});
    EXPECT_EQ(3u, list.GetCount());
    EXPECT_EQ(-3, list.GetMinY());
    EXPECT_EQ(5, list.GetMaxY());
    // The first and the last point, not the smallest and the largest x.
    EXPECT_EQ(0, list.GetMinX());
    EXPECT_EQ(4, list.GetMaxX());
    EXPECT_EQ(10, list.GetX(1));
    EXPECT_EQ(-3, list.GetY(1));
    EXPECT_EQ(1u, list.GetFlags(2));
    EXPECT_THROW(list.GetX(3), std::out_of_range);
    EXPECT_THROW(list.GetFlags(3), std::out_of_range);

    // A new page starts empty with the extremes of the pages before it.
    list.Clear();
    EXPECT_EQ(0u, list.GetCount());
    EXPECT_EQ(-3, list.GetMinY());
    EXPECT_EQ(5, list.GetMaxY());
    // The long form takes x, extent in x, y, extent in y, label and flags, so 1 is the x and 3 is
    // the y.
    list.AddPoint(1, 2, 3, 4, L"a", 7);
    EXPECT_EQ(1, list.GetX(0));
    EXPECT_EQ(3, list.GetY(0));
    EXPECT_EQ(7u, list.GetFlags(0));
    // The new y of 3 lies within -3 to 5, so the extremes kept through Clear do not move.
    EXPECT_EQ(-3, list.GetMinY());
}

TEST(DequeData, FullRecordsKeepExtentsAndLabels)
{
    VDequeData list;
    list.AddPoint(100, 25, -1.5, 3, L"км 5", 0);
    // The short form takes x, y and flags, and leaves the extents at 0 and the label empty.
    list.AddPoint(200, 0, 0);
    EXPECT_EQ(25, list.GetSizeX(0));
    EXPECT_EQ(3, list.GetSizeY(0));
    EXPECT_EQ(L"км 5", list.GetLabel(0));
    EXPECT_EQ(0, list.GetSizeX(1));
    EXPECT_EQ(L"", list.GetLabel(1));
    EXPECT_THROW(list.GetLabel(2), std::out_of_range);
    EXPECT_THROW(list.GetSizeY(2), std::out_of_range);
}

TEST(VectorData, ShowsNoExtentsOrLabels)
{
    VVectorData list;
    list.Reserve(10);
    // The same record that VDequeData gives back in full: this list accepts the long form but
    // drops the extents and the label.
    list.AddPoint(100, 25, -1.5, 3, L"км 5", 0);
    EXPECT_EQ(0, list.GetSizeX(0));
    EXPECT_EQ(0, list.GetSizeY(0));
    EXPECT_EQ(L"", list.GetLabel(0));
    EXPECT_EQ(-1.5, list.GetMinY());
}

TEST(MousePositionData, FollowsMotionEventsOnly)
{
    VMousePositionData mouse;
    // There is one point from the start, at 0 until the first motion, so a reader need not handle
    // an empty provider.
    EXPECT_EQ(1u, mouse.GetCount());
    EXPECT_EQ(0, mouse.GetX(0));

    VMouseEvent motion(EVENT_MOUSE_MOTION, 120.5, 33);
    // The return value tells whether the event was used: true for a motion, false for the buttons
    // and the key below.
    EXPECT_TRUE(mouse.ProcessEvent(motion));
    EXPECT_EQ(120.5, mouse.GetX(0));
    EXPECT_EQ(33, mouse.GetY(0));
    EXPECT_EQ(120.5, mouse.GetMinX());
    EXPECT_EQ(120.5, mouse.GetMaxX());
    EXPECT_EQ(33, mouse.GetMinY());
    EXPECT_EQ(33, mouse.GetMaxY());

    for (std::uint32_t kind : {EVENT_MOUSE_LEFT_DOWN, EVENT_MOUSE_LEFT_UP, EVENT_MOUSE_RIGHT_DOWN})
    {
        // The buttons are pressed at 5, 6, away from the last motion, so an event wrongly taken
        // over would show in the final position checks.
        VMouseEvent button(kind, 5, 6);
        EXPECT_FALSE(mouse.ProcessEvent(button)) << kind;
    }
    VKeyEvent key(EVENT_KEY_DOWN, VKeyCombination{});
    EXPECT_FALSE(mouse.ProcessEvent(key));
    EXPECT_EQ(120.5, mouse.GetX(0));
    EXPECT_EQ(33, mouse.GetY(0));
}

TEST(UserTextProvider, GivesTheLinesAddedUntilCleared)
{
    VUserTextProvider text;
    EXPECT_EQ(0u, text.GetLineCount());
    text.AddLine(L"первая");
    text.AddLine(L"вторая");
    ASSERT_EQ(2u, text.GetLineCount());
    EXPECT_EQ(L"вторая", text.GetLine(1));
    EXPECT_THROW(text.GetLine(2), std::out_of_range);
    text.Clear();
    EXPECT_EQ(0u, text.GetLineCount());
}

TEST(FrameRange, StartsAtTheFirstFrameAndKeepsWithinTheRide)
{
    // Both bounds belong to the range: 99 is accepted and 100 is not.
    VFrameRange frames(0, 99);
    EXPECT_EQ(0u, frames.GetPosition());
    frames.SetPosition(99);
    EXPECT_EQ(99u, frames.GetPosition());
    // The calls beyond a bound are made while standing on that bound, so these checks hold whether
    // the position is clamped or simply left as it was.
    frames.SetPosition(100);
    EXPECT_EQ(99u, frames.GetPosition());
    VFrameRange later(10, 20);
    EXPECT_EQ(10u, later.GetPosition());
    later.SetPosition(9);
    EXPECT_EQ(10u, later.GetPosition());
}

namespace
{
// A 2 km ride written to a temporary folder, opened as often as a test asks.
class RideFiles : public testing::Test
{
protected:
    void SetUp() override
    {
        ride.ClearPassport();
        ride.SetKilometres(10, {1000, 1000});
        // The curve takes 60 + 400 + 60 = 520 m, from 300 to 820 m, and its circle lies between
        // 360 and 760 m.
        ride.AddCurve({.start = 300, .transitionIn = 60, .circle = 400, .transitionOut = 60});
    }

    std::shared_ptr<VDataSet> Open(const std::string& name)
    {
        const std::filesystem::path path = folder.Path() / name;
        // The file is written at the first call for a name. Another name gives a second file of
        // the same ride, which is why two opened rides start out with equal values.
        if (!std::filesystem::exists(path))
            ride.Write(path);
        auto dataSet = std::make_shared<VDataSet>();
        // ASSERT macros need a function returning void, so a failure is recorded here and the data
        // set is returned all the same.
        EXPECT_TRUE(dataSet->Open(platform::ToWide(path), VFileOpenMode::Read)) << dataSet->GetLastError();
        EXPECT_TRUE(dataSet->Load(PRM_ABS_COORD));
        return dataSet;
    }

    TempFolder folder;
    VSyntheticRide ride;
};
} // namespace

TEST_F(RideFiles, GraphInfoNumbersTheRidesAndFindsTheCurrentOne)
{
    const std::vector<std::shared_ptr<VDataSet>> rides = {Open("a.c4f"), Open("b.c4f"), Open("c.c4f")};
    const VGraphInfo info(L"Кривизна", rides, rides[1], L"10101", L"1", L"14.05.2025");
    const std::wstring date = rides[0]->GetRideDate().FormatDot(VTimeKind::Seconds);
    EXPECT_EQ(L"14.05.2025 09:30:00", date);
    // Each line has a leading space, the file name, the date with its time, and a number counted
    // from 1. The current index counts from 0, so index 1 is the line marked [2].
    EXPECT_EQ((std::vector<std::wstring>{L" a.c4f " + date + L" [1]", L" b.c4f " + date + L" [2]",
                                         L" c.c4f " + date + L" [3]"}),
              info.GetRideLines());
    EXPECT_EQ(1, info.GetCurrentIndex());
    EXPECT_EQ(L"Направление: 10101 путь: 1 [на 14.05.2025]", info.GetSubtitle());
    EXPECT_EQ(L"Кривизна. Направление: 10101 путь: 1 [на 14.05.2025]", info.GetTitle());
    EXPECT_EQ(L"Кривизна", info.GetName());

    const VGraphInfo none(L"x", rides, nullptr, L"", L"", L"");
    // Without a current ride the index is -1, which must not be used to pick a line.
    EXPECT_EQ(-1, none.GetCurrentIndex());
}

TEST_F(RideFiles, ParameterCorrelationNeedsAThousandFrames)
{
    const std::shared_ptr<VDataSet> dataSet = Open("a.c4f");
    // A series compared with itself gives exactly 1, which fixes the text and its four decimals.
    EXPECT_EQ(L"Корреляция: 1.0000", VParameterCorrelationInfo(dataSet, PRM_LEVEL, PRM_LEVEL).GetLine(0));
    VParameterCorrelationInfo levelToCurvature(dataSet, PRM_LEVEL, PRM_CURV);
    ASSERT_EQ(1u, levelToCurvature.GetLineCount());
    // The label "Корреляция: " is 12 characters long, so substr(12) leaves the number. Level and
    // curvature rise and fall over the same curve, hence the high value.
    EXPECT_GT(std::stod(levelToCurvature.GetLine(0).substr(12)), 0.9);
    EXPECT_THROW(levelToCurvature.GetLine(1), std::out_of_range);

    // 999 frames are too few for the windows at both ends.
    const std::shared_ptr<VDataSet> shortRide = Open("b.c4f");
    for (std::int32_t code : {PRM_LEVEL, PRM_CURV})
    {
        VParameter& series = shortRide->GetParameter(code);
        series.Create(999, 0, 0.0f);
        // Both series get the same varying values, which would correlate at 1 if they were
        // compared. The 0.0000 below can therefore come from the length alone.
        for (std::uint64_t i = 0; i < 999; ++i)
            series.GetItem(i) = static_cast<float>(i % 17);
    }
    EXPECT_EQ(L"Корреляция: 0.0000", VParameterCorrelationInfo(shortRide, PRM_LEVEL, PRM_CURV).GetLine(0));
}

TEST_F(RideFiles, RideCorrelationIsRecomputedWhenARideMoves)
{
    const std::shared_ptr<VDataSet> first = Open("a.c4f");
    const std::shared_ptr<VDataSet> second = Open("b.c4f");
    VCorrelationInfo info(first, second, PRM_LEVEL);
    EXPECT_EQ(1u, info.GetLineCount());
    EXPECT_EQ(L"Корреляция: 1.0000", info.GetLine(0));

    // New values alone are not seen: the text is kept while both rides cover the same coordinates.
    VParameter& level = second->GetParameter(PRM_LEVEL);
    for (std::uint64_t i = 0; i < level.GetCount(); ++i)
        level.GetItem(i) = -level.GetItem(i);
    // The series drops its own caches, so the unchanged text in the next check is one that info
    // has kept.
    level.ResetCaches();
    EXPECT_EQ(L"Корреляция: 1.0000", info.GetLine(0));
    // Moving the coordinates makes info compute again. A quarter of a metre hardly disturbs the
    // match, so the negated level now shows as a value near -1.
    second->ShiftCoordinates(0.25);
    EXPECT_LT(std::stod(info.GetLine(0).substr(12)), -0.9) << info.GetLine(0);
}

TEST_F(RideFiles, RidesWhoseMeasuredStretchesDoNotMeetCorrelateAtZero)
{
    const std::shared_ptr<VDataSet> first = Open("a.c4f");
    const std::shared_ptr<VDataSet> second = Open("b.c4f");
    // The first ride measured the curve's level up to 700 m only, the second from 900 m on.
    ASSERT_TRUE(first->Load(PRM_LEVEL));
    ASSERT_TRUE(second->Load(PRM_LEVEL));
    VParameter& a = first->GetParameter(PRM_LEVEL);
    VParameter& b = second->GetParameter(PRM_LEVEL);
    for (std::uint64_t i = 0; i < a.GetCount(); ++i)
    {
        const double x = first->GetAbsCoord().GetItem(i);
        // 1 + i % 7 gives 1 to 7 and is not 0 anywhere, so zeros appear just outside the measured
        // stretch. Between 700 and 900 m both rides are zero, and they have no measured point in
        // common.
        a.GetItem(i) = x <= 700 ? static_cast<float>(1 + i % 7) : 0.0f;
        b.GetItem(i) = x >= 900 ? static_cast<float>(1 + i % 5) : 0.0f;
    }
    a.ResetCaches();
    b.ResetCaches();
    EXPECT_EQ(L"Корреляция: 0.0000", VCorrelationInfo(first, second, PRM_LEVEL).GetLine(0));
}

TEST_F(RideFiles, CurvesInfoTakesTheModelCurvesWhenTheyLoad)
{
    const std::shared_ptr<VDataSet> dataSet = Open("a.c4f");
    const VCurvesInfo marking(dataSet, false);
    EXPECT_FALSE(marking.IsModel());
    EXPECT_EQ(PRM_CURVE_MARKS, marking.GetListCode());
    // Comparing addresses proves that the provider hands out the data set's own list and not a
    // copy.
    EXPECT_EQ(&dataSet->GetCurveList(PRM_CURVE_MARKS), &marking.GetCurveList());
    const VCurvesInfo model(dataSet, true);
    EXPECT_EQ(&dataSet->GetCurveList(PRM_MODEL_CURVES), &model.GetCurveList());

    const VCurvesInfo chosen(dataSet);
    // The one-argument form decides by trying to load the model curves, so the result of Load is
    // the expected answer, whichever way it goes.
    EXPECT_EQ(dataSet->Load(PRM_MODEL_CURVES), chosen.IsModel());
    // A data set without a file loads no model curves.
    EXPECT_FALSE(VCurvesInfo(std::make_shared<VDataSet>()).IsModel());
}

TEST(GenericProviders, RefuseAMissingRide)
{
    const std::shared_ptr<VDataSet> ride = std::make_shared<VDataSet>();
    // A generic lambda, so that it takes the differently typed lambdas below without wrapping
    // them.
    const auto expectNullPointer = [](const auto& make)
    {
        try
        {
            make();
            ADD_FAILURE() << "no error";
        }
        catch (const std::runtime_error& error)
        {
            EXPECT_EQ(0u, std::string(error.what()).find("Null pointer ")) << error.what();
        }
    };
    // Each side of the pair is left out in turn, so a check of just one of them would not pass.
    expectNullPointer([&] { VCorrelationInfo(nullptr, ride, PRM_LEVEL); });
    expectNullPointer([&] { VCorrelationInfo(ride, nullptr, PRM_LEVEL); });
    expectNullPointer([] { VParameterCorrelationInfo(nullptr, PRM_LEVEL, PRM_CURV); });
    expectNullPointer([] { VCurvesInfo(nullptr); });
    expectNullPointer([] { VCurvesInfo(nullptr, true); });
}
