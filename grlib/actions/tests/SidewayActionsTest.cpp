// Sideway sections declared from the selection on a synthetic ride, saved with the ride, and taken back into the
// selection by a click.

#include <gtest/gtest.h>

#include <memory>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/WidePaths.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/situation/VSidewayList.h"
#include "grlib/actions/VSidewayActions.h"
#include "grlib/drawing/VEvent.h"
#include "grlib/providers/VSelectionInfo.h"
#include "grlib/providers/VSidewayData.h"

using testkit::VSyntheticRide;

namespace
{
// Each test writes its own ride into its own temporary folder. Members are destroyed in reverse
// order of declaration, so the selection, the provider and the data set are released before the
// folder.
class SidewayActions : public testing::Test
{
protected:
    void SetUp() override
    {
        path = folder.Path() / testkit::RideFileName;
        ride.Write(path);
        Open();
    }

    void Open()
    {
        // Open() also serves to reopen the ride in mid-test: the provider goes first, then the
        // data set, so the new data set reads what was saved in the file and not what was left in
        // memory.
        sideways.reset();
        data.reset();
        data = std::make_shared<VDataSet>();
        // An ASSERT leaves only this helper, but a fatal failure during SetUp makes GoogleTest
        // skip the test body.
        ASSERT_TRUE(data->Open(platform::ToWide(path), VFileOpenMode::ReadWrite));
        ASSERT_TRUE(data->Load(PRM_ABS_COORD));
        sideways = std::make_shared<VSidewayData>(data);
    }

    void Select(double from, double to)
    {
        selection->SetStart(from, 0);
        selection->SetEnd(to, 0);
    }

    TempFolder folder;
    VSyntheticRide ride;
    std::filesystem::path path;
    std::shared_ptr<VDataSet> data;
    std::shared_ptr<VSidewayData> sideways;
    std::shared_ptr<VSelectionInfo> selection = std::make_shared<VSelectionInfo>();
};
} // namespace

TEST_F(SidewayActions, TheSelectionBecomesASectionOfItsKindAndIsSaved)
{
    {
        // The inner block destroys both actions before Open() replaces the provider they were
        // given.
        VSelectionToSideway exit(sideways, selection, SIDEWAY_EXIT, L"Объявить участок съездом на боковой путь");
        Select(4100, 4099.5);
        EXPECT_FALSE(exit.IsEnabled()) << "shorter than a metre";
        // The selection runs backwards, from 4100 to 4000. The checks after reopening expect a
        // start of 4000 and a size of 100, so the order of the ends must not matter.
        Select(4100, 4000);
        ASSERT_TRUE(exit.IsEnabled());
        exit.Execute();
        EXPECT_FALSE(selection->SpanAtLeastOne()) << "the selection is cleared";
        ASSERT_TRUE(data->IsChanged(PRM_SIDEWAYS));

        // A section that meets the exit is refused and the selection stays.
        VSelectionToSideway half(sideways, selection, SIDEWAY_CURVE_HALF, L"Объявить участок неполной кривой");
        // 4050 to 4200 overlaps the exit at 4000 to 4100 by 50 m.
        Select(4050, 4200);
        EXPECT_THROW(half.Execute(), std::runtime_error);
        EXPECT_EQ(selection->GetStartX(), 4050);
        ASSERT_TRUE(data->Save(std::wstring())) << data->GetLastError();
    }
    Open();
    // The save came after the refused declaration, so a count of one also shows that nothing of
    // the refused section reached the file.
    ASSERT_EQ(sideways->GetCount(), 1u);
    EXPECT_EQ(data->GetSidewayList().GetItem(0).kind, SIDEWAY_EXIT);
    EXPECT_NEAR(sideways->GetX(0), 4000, ride.GetStep());
    // Each end may be off by one step of the ride, so the size, a difference of two ends, may be
    // off by two.
    EXPECT_NEAR(sideways->GetSizeX(0), 100, 2 * ride.GetStep());
}

TEST_F(SidewayActions, AClickOnASectionTakesItBackIntoTheSelection)
{
    Select(4000, 4100);
    VSelectionToSideway(sideways, selection, SIDEWAY_EXIT, L"").Execute();
    auto back = std::make_shared<VSidewayToSelection>(sideways, selection, L"Изменить границы участка");
    // The event's position plays no part here: the same click at (0, 0) fails now and succeeds
    // once the provider has a current section.
    VMouseEvent click(EVENT_MOUSE_LEFT_DOWN, 0, 0);
    EXPECT_FALSE(back->ProcessEvent(click)) << "no current section";
    sideways->SetCurrent(0);
    sideways->SetActive(true);
    VMouseEvent release(EVENT_MOUSE_LEFT_UP, 0, 0);
    // The release is tried before the click because a successful click removes the section and
    // would leave nothing to test.
    EXPECT_FALSE(back->ProcessEvent(release));
    ASSERT_TRUE(back->ProcessEvent(click));
    EXPECT_NEAR(selection->GetStartX(), 4000, ride.GetStep());
    EXPECT_NEAR(selection->GetEndX(), 4100, 2 * ride.GetStep());
    // Taking a section back moves it rather than copies it: its bounds go to the selection, the
    // section is gone and no index stays current, which disables the action.
    EXPECT_EQ(sideways->GetCount(), 0u);
    EXPECT_EQ(sideways->GetCurrent(), PROVIDER_NO_INDEX);
    EXPECT_FALSE(back->IsEnabled());
    // A missing provider only disables this action, while the declaring action refuses a missing
    // selection in its constructor.
    EXPECT_FALSE(VSidewayToSelection(nullptr, selection, L"").IsEnabled());
    EXPECT_THROW(VSelectionToSideway(sideways, nullptr, SIDEWAY_EXIT, L""), std::runtime_error);
}
