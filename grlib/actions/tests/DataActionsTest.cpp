// The generic actions on providers and active objects, on a point list and on a ride's parameter.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/WidePaths.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "grlib/actions/VDataActions.h"
#include "grlib/providers/VParameterData.h"
#include "grlib/providers/VXOrderedDataProvider.h"

namespace
{
// Points that can be deleted and flagged; counts the questions about single points.
class VEditablePoints : public VXOrderedDataProvider
{
public:
    // Each point gets its index as x, so a test can tell from the x values which point was
    // deleted.
    explicit VEditablePoints(std::size_t count)
    {
        for (std::size_t i = 0; i < count; ++i)
            points.push_back({static_cast<double>(i), 0});
    }
    std::uint64_t GetCount() const override { return points.size(); }
    double GetX(std::uint64_t i) const override { return points.at(i).x; }
    double GetY(std::uint64_t) const override { return 0; }
    std::uint64_t GetFlags(std::uint64_t i) const override
    {
        ++pointQuestions;
        // at() throws std::out_of_range, so an action that asks about a missing point fails its
        // test instead of reading past the vector.
        return points.at(i).flags;
    }
    bool IsEditable(std::uint64_t i) const override
    {
        ++pointQuestions;
        return i != locked;
    }
    void SetFlags(std::uint64_t i, std::uint64_t flags) override { points.at(i).flags = flags; }
    // The points after i move down by one, so index i then names the next point, or nothing if i
    // was the last.
    void DeletePoint(std::uint64_t i) override { points.erase(points.begin() + static_cast<std::ptrdiff_t>(i)); }
    bool DeleteAll() override
    {
        points.clear();
        return true;
    }
    // Reads no data; the counter shows how often an action reached the provider.
    void Load() override { ++loads; }

    struct Point
    {
        double x;
        std::uint64_t flags;
    };
    std::vector<Point> points;
    // The one index IsEditable refuses. With PROVIDER_NO_INDEX the points of these tests can all
    // be edited.
    std::uint64_t locked = PROVIDER_NO_INDEX;
    // Mutable because the const GetFlags and IsEditable count their own calls here.
    mutable int pointQuestions = 0;
    int loads = 0;
};
} // namespace

TEST(DataActions, ActivateAndDeactivateAreNeverEnabledTogether)
{
    auto provider = std::make_shared<VEditablePoints>(3);
    VActivateAction on(provider, L"Включить");
    VDeactivateAction off(provider, L"Выключить");
    // Each round runs whichever action is enabled, so two rounds should switch the state once each
    // way and end with an active provider. The cast to VAction& gives both arms of the conditional
    // one type.
    for (int step = 0; step < 2; ++step)
    {
        SCOPED_TRACE(step);
        EXPECT_NE(on.IsEnabled(), off.IsEnabled());
        (on.IsEnabled() ? static_cast<VAction&>(on) : off).Execute();
        EXPECT_NE(on.IsEnabled(), off.IsEnabled());
    }
    EXPECT_TRUE(provider->IsActive());
}

TEST(DataActions, PointActionsNeedACurrentPointAndDoNotAskAboutAMissingOne)
{
    auto provider = std::make_shared<VEditablePoints>(3);
    VDeleteDataItemAction remove(provider, L"Удалить");
    VSetActiveFlagsAction flag(provider, 1, L"Отметить");
    EXPECT_FALSE(remove.IsEnabled());
    EXPECT_FALSE(flag.IsEnabled());
    // No current point is set yet, so both actions have to answer before they reach GetFlags or
    // IsEditable; either call would raise the counter.
    EXPECT_EQ(provider->pointQuestions, 0);

    struct Case
    {
        const char* what;
        // An index into three points, so 3 is the first value past the end.
        std::uint64_t current;
        std::uint64_t locked;
        bool active;
        bool removable;
    };
    const std::vector<Case> cases = {
        {"current point past the end", 3, PROVIDER_NO_INDEX, true, false},
        {"point that may not be edited", 1, 1, true, false},
        {"inactive provider", 1, PROVIDER_NO_INDEX, false, false},
        {"editable current point", 1, PROVIDER_NO_INDEX, true, true},
    };
    // The cases share one provider and their order matters: the last one leaves point 1 current,
    // unlocked and the provider active, and the Execute after the loop relies on that.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        provider->SetCurrent(c.current);
        provider->locked = c.locked;
        provider->SetActive(c.active);
        EXPECT_EQ(remove.IsEnabled(), c.removable);
    }
    remove.Execute();
    ASSERT_EQ(provider->points.size(), 2u);
    // Deleting index 1 from x values 0, 1, 2 leaves 0, 2, so index 1 now holds 2.
    EXPECT_EQ(provider->points[1].x, 2.0);

    // The current index 1 is still valid with two points left, and the point that moved there has
    // flags 0, which differ from the action's 1.
    EXPECT_TRUE(flag.IsEnabled());
    flag.Execute();
    EXPECT_EQ(provider->points[1].flags, 1u);
    EXPECT_FALSE(flag.IsEnabled()) << "the point has the action's flags already";
}

TEST(DataActions, DeleteAllIsOfferedOnlyWithPointsAndAsksFirst)
{
    auto provider = std::make_shared<VEditablePoints>(0);
    VDeleteAllAction action(provider, L"Удалить все");
    EXPECT_FALSE(action.IsEnabled());
    // The point goes straight into the vector, past the action, which therefore has to look at the
    // provider again on each IsEnabled.
    provider->points.push_back({5, 0});
    EXPECT_TRUE(action.IsEnabled());
    EXPECT_TRUE(action.NeedsConfirmation());
    EXPECT_EQ(action.GetConfirmationText(), L"Данные будут удалены. Продолжить?");
    // Execute gets no answer and still deletes, so putting the question to the user is left to the
    // code that runs the action.
    action.Execute();
    EXPECT_TRUE(provider->points.empty());

    VRefreshDataAction refresh(provider, L"Обновить отображение объектов");
    refresh.Execute();
    EXPECT_EQ(provider->loads, 1);
}

// The check belongs to the constructors, so a missing target shows where the action is made and
// not at its first Execute.
TEST(DataActions, EveryActionRefusesAMissingTarget)
{
    EXPECT_THROW(VActivateAction(nullptr, L""), std::runtime_error);
    EXPECT_THROW(VDeactivateAction(nullptr, L""), std::runtime_error);
    EXPECT_THROW(VRefreshDataAction(nullptr, L""), std::runtime_error);
    EXPECT_THROW(VDeleteDataItemAction(nullptr, L""), std::runtime_error);
    EXPECT_THROW(VDeleteAllAction(nullptr, L""), std::runtime_error);
    try
    {
        VSetActiveFlagsAction(nullptr, 1, L"");
        FAIL();
    }
    catch (const std::runtime_error& error)
    {
        // rfind with position 0 can match only at the start, so this tests the prefix and leaves
        // the rest of the message free.
        EXPECT_EQ(std::string(error.what()).rfind("Null pointer ", 0), 0u) << error.what();
    }
}

// Compares the flags of all frames read from the file before and after the edit, so a mark changed
// on a neighbouring frame would show as well.
TEST(DataActions, MarkingAFrameCorruptAndBackLeavesTheSavedRideAsItWas)
{
    TempFolder folder;
    testkit::VSyntheticRide ride;
    ride.SetKilometres(100, {1000, 1000});
    // A stretch that is corrupt from the start makes sure the round trip also keeps marks it did
    // not set.
    ride.AddCorrupt({PRM_WIDTH, 300, 310});
    const auto path = folder.Path() / testkit::RideFileName;
    ride.Write(path);

    // Opens the file anew on each call, so the result is what was saved and not what an earlier
    // data set holds in memory.
    auto read = [&]
    {
        VDataSet dataSet;
        EXPECT_TRUE(dataSet.Open(platform::ToWide(path), VFileOpenMode::Read));
        EXPECT_TRUE(dataSet.Load(PRM_CORRUPT));
        std::vector<std::uint64_t> flags;
        // The provider takes a shared_ptr but the data set lives on the stack, hence the deleter
        // that does nothing. The provider is declared later and so is destroyed first.
        VParameterData points(std::shared_ptr<VDataSet>(&dataSet, [](VDataSet*) {}), PRM_WIDTH);
        for (std::uint64_t i = 0; i < points.GetCount(); ++i)
            flags.push_back(points.GetFlags(i));
        return flags;
    };
    const auto before = read();
    const std::uint64_t frame = ride.GetFrame(500);
    ASSERT_EQ(before.at(frame), 0u);
    ASSERT_EQ(before.at(ride.GetFrame(305)), 1u);

    {
        // The block ends the life of the writing data set and its provider before read() opens the
        // file again.
        auto dataSet = std::make_shared<VDataSet>();
        ASSERT_TRUE(dataSet->Open(platform::ToWide(path), VFileOpenMode::ReadWrite));
        auto points = std::make_shared<VParameterData>(dataSet, PRM_WIDTH);
        points->SetCurrent(frame);
        // Each action is enabled only while the frame's flags differ from its own value: at flags
        // 0 the action with 1 is on and the one with 0 is off, and after Execute they swap.
        VSetActiveFlagsAction corrupt(points, 1, L"Отметить как сбой");
        VSetActiveFlagsAction restore(points, 0, L"Снять отметку сбоя");
        ASSERT_TRUE(corrupt.IsEnabled());
        EXPECT_FALSE(restore.IsEnabled());
        corrupt.Execute();
        EXPECT_EQ(points->GetFlags(frame), 1u);
        ASSERT_TRUE(restore.IsEnabled());
        restore.Execute();
        // The flags are back at their old value, yet the parameter still counts as changed: the
        // mark records that an edit took place, not a difference from the file.
        EXPECT_TRUE(dataSet->IsChanged(PRM_CORRUPT));
        ASSERT_TRUE(dataSet->Save(std::wstring())) << dataSet->GetLastError();
    }
    EXPECT_EQ(read(), before);
}
