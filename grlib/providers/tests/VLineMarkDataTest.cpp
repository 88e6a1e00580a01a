// The line-mark provider: the marks on the straights of a ride as points, and the graph's edits of them.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "baselib/platform/WidePaths.h"
#include "grlib/providers/VLineMarkData.h"
#include "grlib/providers/tests/MarkedRideFixture.h"

namespace
{
// Adds one line mark at 5000, on the straight between the two curves, to the marked ride, and
// loads the plan elements so that tests can watch them follow each edit.
class LineMarkData : public MarkedRide
{
protected:
    void SetUp() override
    {
        MarkedRide::SetUp();
        // Goes straight into the list, past the provider, so the parameter does not count as
        // changed; later checks of IsChanged rely on that.
        dataSet->GetLineMarkList().Insert(5000);
        ASSERT_TRUE(dataSet->Load(PRM_PLAN_ELEM_LIST)) << dataSet->GetLastError();
    }
    std::vector<std::uint64_t> Marks()
    {
        std::vector<std::uint64_t> frames;
        for (const VLineMark& mark : dataSet->GetLineMarkList().GetRecords())
            frames.push_back(mark.index);
        return frames;
    }
    static void Insert(VLineMarkData& provider, double x) { provider.InsertPoint(0, x, 0, 0, 0, L"", 0); }
};

TEST_F(LineMarkData, PointsAreTheMarksWithTheParameterValue)
{
    EXPECT_THROW(VLineMarkData(nullptr, PRM_CURV, false), std::runtime_error);
    VLineMarkData provider(dataSet, PRM_CURV, false);
    EXPECT_TRUE(dataSet->IsLoaded(PRM_CURV));
    ASSERT_EQ(provider.GetCount(), 1u);
    EXPECT_DOUBLE_EQ(provider.GetX(0), 5000);
    // The height of a mark is the value of the provider's parameter at the mark's frame; the
    // constructor has loaded that parameter itself.
    EXPECT_EQ(provider.GetY(0), dataSet->GetParameter(PRM_CURV).GetItem(5000));
    EXPECT_EQ(provider.GetFlags(0), 0u);
    EXPECT_THROW(provider.GetX(1), std::out_of_range);
    // The x extremes span the whole ride, not just the marks.
    EXPECT_DOUBLE_EQ(provider.GetMinX(), 0);
    EXPECT_DOUBLE_EQ(provider.GetMaxX(), static_cast<double>(LastFrame()));
}

TEST_F(LineMarkData, MarksGoOnlyWhereALineMarkMayLie)
{
    VLineMarkData provider(dataSet, PRM_CURV, false);
    Insert(provider, 2200); // inside a curve
    EXPECT_EQ(Marks(), (std::vector<std::uint64_t>{5000}));
    EXPECT_FALSE(dataSet->IsChanged(PRM_LINE_MARKS));
    // An active curve blocks inserting as well as moving. 4000 is free track and is accepted
    // further down, so only the state can be the reason for the refusal.
    Curves().SetActiveCurve(0);
    Insert(provider, 4000); // while a curve is being marked
    provider.MovePoint(0, 4000, 0);
    EXPECT_EQ(Marks(), (std::vector<std::uint64_t>{5000}));
    Curves().ReleaseActiveCurve();
    provider.SetActive(false);
    Insert(provider, 4000);
    EXPECT_EQ(Marks(), (std::vector<std::uint64_t>{5000}));

    provider.SetActive(true);
    // The position becomes a whole frame: 4000.4 is stored as 4000.
    Insert(provider, 4000.4);
    EXPECT_EQ(Marks(), (std::vector<std::uint64_t>{4000, 5000}));
    EXPECT_TRUE(dataSet->IsChanged(PRM_LINE_MARKS));
    // The straight between the curves is split at the new mark.
    EXPECT_TRUE(ElementEndsAt(4000));
}

TEST_F(LineMarkData, MoveAndDeleteKeepTheListAscending)
{
    VLineMarkData provider(dataSet, PRM_CURV, false);
    Insert(provider, 4000);
    // The mark passes its neighbour at 5000 and the list is put in order again, so the moved mark
    // is now point 1. An index held from before a move may therefore name another mark.
    provider.MovePoint(0, 5500, 0);
    EXPECT_EQ(Marks(), (std::vector<std::uint64_t>{5000, 5500}));
    EXPECT_TRUE(ElementEndsAt(5500));
    EXPECT_FALSE(ElementEndsAt(4000));
    provider.MovePoint(1, 6500, 0); // into a curve
    EXPECT_EQ(Marks(), (std::vector<std::uint64_t>{5000, 5500}));
    // Clamped to the ride's end.
    provider.MovePoint(1, 1e9, 0);
    EXPECT_EQ(Marks(), (std::vector<std::uint64_t>{5000, LastFrame()}));

    provider.DeletePoint(0);
    // One mark is left, so index 1 is past the end in the last check.
    EXPECT_EQ(Marks(), (std::vector<std::uint64_t>{LastFrame()}));
    EXPECT_FALSE(ElementEndsAt(5000));
    EXPECT_THROW(provider.DeletePoint(1), std::out_of_range);
}

TEST_F(LineMarkData, DeleteAllIsWrittenBySave)
{
    // A line mark stored in the ride file.
    dataSet->MarkChanged(PRM_LINE_MARKS);
    // The insert in SetUp left the changed flag unset, hence the explicit marking before this
    // save. The mark has to be in the file first, or the reread at the end would prove nothing
    // about the deletion.
    ASSERT_TRUE(dataSet->Save(L"")) << dataSet->GetLastError();

    VLineMarkData provider(dataSet, PRM_CURV, true);
    provider.SetActive(false);
    // An inactive provider refuses, reports it by returning false, and leaves the mark in place.
    EXPECT_FALSE(provider.DeleteAll());
    EXPECT_EQ(provider.GetCount(), 1u);
    provider.SetActive(true);
    EXPECT_TRUE(provider.DeleteAll());
    EXPECT_EQ(provider.GetCount(), 0u);
    EXPECT_TRUE(dataSet->IsChanged(PRM_LINE_MARKS));
    // The model plan elements are rebuilt without the mark, and it is not read back from the file.
    ASSERT_TRUE(dataSet->Load(PRM_MODEL_PLAN_ELEM_LIST));
    EXPECT_FALSE(ElementEndsAt(5000, PRM_MODEL_PLAN_ELEM_LIST));
    EXPECT_EQ(provider.GetCount(), 0u);

    ASSERT_TRUE(dataSet->Save(L"")) << dataSet->GetLastError();
    VDataSet reread;
    ASSERT_TRUE(reread.Open(platform::ToWide(path), VFileOpenMode::Read));
    ASSERT_TRUE(reread.Load(PRM_ABS_COORD));
    reread.Load(PRM_LINE_MARKS);
    // An empty list after reopening shows that the save removed the stored mark and did not merely
    // skip an empty list.
    EXPECT_EQ(reread.GetLineMarkList().GetCount(), 0u);
}
} // namespace
