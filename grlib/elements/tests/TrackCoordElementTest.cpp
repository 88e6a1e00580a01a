/*
 * Checks the text that VTrackCoordElement writes beside the mouse pointer by comparing it, pixel
 * for pixel, with a picture drawn directly through cairo. The fixture writes a synthetic ride to a
 * temporary folder and opens it as the data set the element reads. Parameters a test needs beyond
 * those must be in place before it calls Render. Expected has to repeat the image size, font and
 * offsets exactly, as no differing pixel is accepted.
 */
#include <gtest/gtest.h>

#include <boost/format.hpp>
#include <string>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/geometry/Geodesy.h"
#include "baselib/platform/WidePaths.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "grlib/drawing/VEvent.h"
#include "grlib/elements/ElementFonts.h"
#include "grlib/elements/VTrackElements.h"
#include "grlib/elements/tests/ElementTestProviders.h"
#include "grlib/elements/tests/VTestCanvas.h"
#include "grlib/providers/VMousePositionData.h"

namespace
{
class TrackCoordElement : public testing::Test
{
protected:
    void SetUp() override
    {
        // With a step of 1 the frame index equals the distance in metres, so the pointer at 2500.3
        // m falls on frame 2500.
        ride.SetStep(1.0);
        const auto path = folder.Path() / testkit::RideFileName;
        ride.Write(path);
        ASSERT_TRUE(dataSet->Open(platform::ToWide(path), VFileOpenMode::Read)) << dataSet->GetLastError();
        for (std::int32_t code : {PRM_ABS_COORD, PRM_DPP})
            ASSERT_TRUE(dataSet->Load(code)) << dataSet->GetLastError();
        ride.FillAprinfo(dataSet->GetAprinfo());
    }

    // The pointer 3 units right of the area's middle stands over 2500.3 m.
    std::unique_ptr<VTestCanvas> Render()
    {
        auto mouse = std::make_shared<VMousePositionData>();
        // 603 units into the area are 6.03 cm, at 10 m per cm 60.3 m, which added to 2440 gives
        // 2500.3.
        VMouseEvent motion(EVENT_MOUSE_MOTION, 100 + 603, 40);
        mouse->ProcessEvent(motion);
        VTrackCoordElement element(axes, mouse, dataSet);
        auto image = std::make_unique<VTestCanvas>(1400, 120);
        element.Render(image->Context());
        return image;
    }

    std::unique_ptr<VTestCanvas> Expected(const std::wstring& left, const std::wstring& right)
    {
        return DrawReference(1400, 120,
                             [&](cairo_t* context)
                             {
                                 SetFont(context, GetFontArial(), 25);
                                 cairo_text_extents_t extents;
                                 TextExtents(context, left, &extents);
                                 // The width is that of the ink, so the space that ends the
                                 // counters does not push their digits further left.
                                 cairo_move_to(context, 100 + 603 - 10 - extents.width, 10 + 100 - 10);
                                 ShowText(context, left);
                                 cairo_move_to(context, 100 + 603 + 10, 10 + 100 - 10);
                                 ShowText(context, right);
                             });
    }

    TempFolder folder;
    testkit::VSyntheticRide ride;
    std::shared_ptr<VDataSet> dataSet = std::make_shared<VDataSet>();
    std::shared_ptr<VAxes> axes = MakeTestAxes(MakeTestArea(100, 10, 1200, 100), MakeTestDevice(), 10, 1, 2440);
};
} // namespace

TEST_F(TrackCoordElement, ShowsTheWayCoordinateAloneWithoutTheOdometersAndPosition)
{
    const auto image = Render();
    // SetUp has loaded PRM_DPP, yet the left text is expected empty: that counter alone does not
    // bring it up.
    EXPECT_EQ(image->CountDifferences(*Expected(L"", L"102 км 500 м")), 0);
}

TEST_F(TrackCoordElement, ShowsTheOdometersLeftAndThePositionRightOfThePointer)
{
    VUlongParameter& ppr = dataSet->GetUlongParameter(PRM_PPR_DPP);
    ppr.Create(dataSet->GetFrameCount(), 0, 0);
    // The other frames stay 0, so 777 appears only if the element reads this very frame.
    ppr.GetItem(2500) = 777;
    ppr.loaded = true;
    for (std::int32_t code : {PRM_LATITUDE, PRM_LONGITUDE})
        ASSERT_TRUE(dataSet->Load(code)) << dataSet->GetLastError();

    const auto dpp = dataSet->GetUlongParameter(PRM_DPP).GetItem(2500);
    const std::wstring counters = L"ДПП: " + std::to_wstring(dpp) + L" ДПП ППР: 777 ";
    const std::wstring position = L"102 км 500 м " + LatitudeText(dataSet->GetParameter(PRM_LATITUDE).GetItem(2500)) +
                                  L" : " + LongitudeText(dataSet->GetParameter(PRM_LONGITUDE).GetItem(2500));
    const auto image = Render();
    EXPECT_EQ(image->CountDifferences(*Expected(counters, position)), 0);
    // Two images that both lacked the left text would also be equal, so its ink is checked
    // separately.
    EXPECT_FALSE(image->Ink(100, 10, 699, 109).Empty());
}
