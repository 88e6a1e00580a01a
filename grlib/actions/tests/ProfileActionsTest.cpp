// The profile marking actions on a synthetic ride whose profile rises and then falls: the marks they give, saved
// to the ride file and read back, and the marking of straight lines cleared.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/WidePaths.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/profile/VProfileMarkList.h"
#include "calclib/situation/VLineMarkList.h"
#include "grlib/actions/VProfileActions.h"
#include "grlib/actions/tests/TestUi.h"
#include "grlib/providers/VSlopeData.h"

using testkit::VSyntheticRide;

namespace
{
// The tests share one way of getting a data set: Open attaches to the ride file and fills the
// profile in memory, so a second Open after a save gives the same profile and only the marks
// depend on what the file holds.
class ProfileActions : public testing::Test
{
protected:
    void SetUp() override
    {
        // Done before any data set or action exists. The call is static, so its effect is not tied
        // to one fixture object.
        VCalcOptions::SetInitialized();
        path = folder.Path() / testkit::RideFileName;
        ride.Write(path);
        data = Open(VFileOpenMode::ReadWrite);
    }

    // The profile (cm) rises by 0.5 cm a metre up to 4000 m and falls as much after.
    std::shared_ptr<VDataSet> Open(VFileOpenMode mode) const
    {
        auto opened = std::make_shared<VDataSet>();
        EXPECT_TRUE(opened->Open(platform::ToWide(path), mode)) << opened->GetLastError();
        EXPECT_TRUE(opened->Load(PRM_ABS_COORD));
        VParameter& profile = opened->GetParameter(PRM_PROFILE);
        profile.Create(ride.GetFrameCount(), 0, 0.0f);
        // At 3000 m this gives 0.5 * (4000 - 1000) = 1500, at 4000 m the peak of 2000, and at 5000
        // m 1500 again. Beyond 8000 m the values turn negative.
        for (std::uint64_t i = 0; i < ride.GetFrameCount(); ++i)
            profile.GetItem(i) = static_cast<float>(0.5 * (4000 - std::fabs(ride.GetCoord(i) - 4000)));
        // Set before Load is called, so that the data set finds the channel already filled and
        // marked as loaded.
        profile.loaded = true;
        EXPECT_TRUE(opened->Load(PRM_PROFILE));
        return opened;
    }

    TempFolder folder;
    VSyntheticRide ride;
    std::filesystem::path path;
    std::shared_ptr<VDataSet> data;
};
} // namespace

TEST_F(ProfileActions, TheAutomaticMarkingFindsTheBreakOfTheProfileAndIsSaved)
{
    auto progress = std::make_shared<VRecordingProgressDialog>();
    VAutomarkProfileAction automark(data, progress);
    EXPECT_EQ(automark.GetName(), L"Автоматическая разметка профиля");
    EXPECT_EQ(automark.GetConfirmationText(), L"Существующие метки будут удалены. Продолжить?");
    VOptimizeProfileAction optimize(data, nullptr);
    EXPECT_FALSE(optimize.IsEnabled()) << "no marks yet";
    automark.Execute();
    EXPECT_EQ(progress->titles, std::vector<std::wstring>{L"Автоматическая разметка профиля"});
    // The recorder counts dialogs still open, so 0 means that the action closed the one it had
    // opened.
    EXPECT_EQ(progress->open, 0);

    const VProfileMarkList& marks = data->GetProfileMarkList();
    // Three is also the least number of marks with which the optimising action becomes enabled.
    ASSERT_GE(marks.GetCount(), 3u);
    bool atBreak = false;
    // One mark within 30 m of the turn is enough; the marking need not hit 4000 m exactly.
    for (const VProfileMark& mark : marks.GetRecords())
        atBreak = atBreak || std::fabs(mark.x - 4000) < 30;
    EXPECT_TRUE(atBreak) << "a mark where the profile turns";
    ASSERT_TRUE(optimize.IsEnabled());
    optimize.Execute();
    ASSERT_TRUE(data->IsChanged(PRM_PROF_MARKS));
    // A copy, since auto drops the reference: marks belongs to the data set and must not be used
    // after the reset below.
    const auto saved = marks.GetRecords();
    ASSERT_TRUE(data->Save(std::wstring())) << data->GetLastError();
    data.reset();

    auto read = Open(VFileOpenMode::Read);
    // Open does not load the marks, so what is compared here can only come from the saved file.
    ASSERT_TRUE(read->Load(PRM_PROF_MARKS)) << read->GetLastError();
    const auto& back = read->GetProfileMarkList().GetRecords();
    // Has to stop the test on a difference, because the loop indexes both lists by the size of
    // one.
    ASSERT_EQ(back.size(), saved.size());
    for (std::size_t i = 0; i < saved.size(); ++i)
    {
        EXPECT_EQ(back[i].index, saved[i].index) << i;
        EXPECT_NEAR(back[i].height, saved[i].height, 1e-3) << i;
    }
}

TEST_F(ProfileActions, OptimisingNeedsMoreThanTwoMarksAndHeightsFollowTheProfile)
{
    VProfileMarkList& marks = data->GetProfileMarkList();
    marks.loaded = true;
    VOptimizeProfileAction optimize(data, nullptr);
    VAdjustProfileMarkHeight adjust(data, L"Привязать высоты меток к профилю");
    EXPECT_FALSE(adjust.IsEnabled());
    // The height of 7 matches the profile at neither point, so a mark the action skipped would be
    // noticed.
    for (double x : {0.0, 4000.0})
        marks.Add({ride.GetFrame(x), x, 7, false});
    EXPECT_FALSE(optimize.IsEnabled()) << "two marks";
    ASSERT_TRUE(adjust.IsEnabled());
    adjust.Execute();
    // The profile at 4000 m is 0.5 * 4000 = 2000, which replaces the 7. Two marks are enough for
    // this action, though not for optimising.
    EXPECT_DOUBLE_EQ(marks.GetItem(1).height, 2000);
    EXPECT_TRUE(data->IsChanged(PRM_PROF_MARKS));
    marks.Add({ride.GetFrame(9000), 9000, 0, false});
    EXPECT_TRUE(optimize.IsEnabled()) << "three marks";
}

TEST_F(ProfileActions, DeletingTheStraightLinesEmptiesTheirMarking)
{
    VLineMarkList& lines = data->GetLineMarkList();
    lines.loaded = true;
    VDeleteAllLinesAction remove(data, L"Удалить разметку прямых", PRM_CURVE_MARKS);
    EXPECT_FALSE(remove.IsEnabled());
    lines.Insert(ride.GetFrame(4000));
    ASSERT_TRUE(remove.IsEnabled());
    EXPECT_EQ(remove.GetConfirmationText(), L"Разметка прямых будет удалена. Продолжить?");
    remove.Execute();
    EXPECT_EQ(data->GetLineMarkList().GetCount(), 0u);
    // The list emptied and the code marked as changed are those of the straight lines, although
    // the action was built with PRM_CURVE_MARKS.
    EXPECT_TRUE(data->IsChanged(PRM_LINE_MARKS));
    EXPECT_FALSE(remove.IsEnabled());
}

TEST_F(ProfileActions, TheSlopeKindActionsSwitchTheGraphToTheirKind)
{
    // All three actions work on this one object, which holds the kind shown. Executing one
    // therefore changes which of the others are enabled.
    auto slopes = std::make_shared<VSlopeData>(data, PRM_PROFILE_SLOPE_ELEMENT);
    VSetSlopeType elements(slopes, PRM_PROFILE_SLOPE_ELEMENT, L"Показать уклоны на элементах");
    VSetSlopeType kilometres(slopes, PRM_PROFILE_SLOPE_KM, L"Показать уклоны на километрах");
    VSetSlopeType pickets(slopes, PRM_PROFILE_SLOPE_PK, L"Показать уклоны на пикетах");
    EXPECT_FALSE(elements.IsEnabled()) << "the kind shown";
    ASSERT_TRUE(pickets.IsEnabled());
    pickets.Execute();
    EXPECT_EQ(slopes->GetType(), PRM_PROFILE_SLOPE_PK);
    EXPECT_FALSE(pickets.IsEnabled());
    EXPECT_TRUE(elements.IsEnabled());
    EXPECT_TRUE(kilometres.IsEnabled());
    // Item 2 is read next, so at least three points are needed. The spacing is taken between
    // points 1 and 2, which leaves the first point out of it.
    ASSERT_GT(slopes->GetCount(), 2u);
    EXPECT_DOUBLE_EQ(slopes->GetX(2) - slopes->GetX(1), 100) << "a slope a picket";
    kilometres.Execute();
    ASSERT_GT(slopes->GetCount(), 2u);
    EXPECT_DOUBLE_EQ(slopes->GetX(2) - slopes->GetX(1), 1000) << "a slope a kilometre";
    EXPECT_THROW(VSetSlopeType(nullptr, PRM_PROFILE_SLOPE_KM, L""), std::runtime_error);
}
