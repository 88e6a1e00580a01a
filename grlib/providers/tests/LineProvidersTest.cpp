// Horizontal lines and bands across an area: their x follows the axes, their y a constant or an option.

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "calclib/options/VCalcOptions.h"
#include "grlib/drawing/VArea.h"
#include "grlib/drawing/VAxes.h"
#include "grlib/drawing/VDrawingDevice.h"
#include "grlib/providers/VYLineData.h"

namespace
{
// An area 1000 device units wide at 100 units per cm, 10 m per cm from x 500: the area shows 500 to 600 m.
class LineProviders : public testing::Test
{
protected:
    void SetUp() override
    {
        auto area = std::make_shared<VArea>();
        area->SetSize(1000, 400);
        auto device = std::make_shared<VDrawingDevice>();
        device->unitsPerCmX = device->unitsPerCmY = 100.0;
        axes = std::make_shared<VAxes>(area, device);
        axes->SetAvailableScalesX(VScaleList(L"10"));
        axes->SetOriginX(500);
        // The options are one shared instance for the whole process, so the old value has to be
        // read before it is overwritten.
        saved = VCalcOptions::Instance().GetVar(kKey).GetValue();
        VCalcOptions::Instance().GetVar(kKey).SetValue(L"8");
    }
    // TearDown also runs after a failed assertion in the test body, so a changed option does not
    // leak into other tests.
    void TearDown() override { VCalcOptions::Instance().GetVar(kKey).SetValue(saved); }

    // Being static, the key can be used in lambdas that do not capture this.
    static constexpr const wchar_t* kKey = L"MAX_PLAN_OFFSET";
    std::shared_ptr<VAxes> axes;
    std::wstring saved;
};

// Compares just the beginning of the message; a missing exception is reported as a failure too.
void ExpectRuntimeError(const std::function<void()>& make, const std::string& text)
{
    try
    {
        make();
        ADD_FAILURE() << "no error";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_EQ(0u, std::string(error.what()).find(text)) << error.what();
    }
}
} // namespace

TEST_F(LineProviders, ConstantLineSpansTheAreaAtItsValue)
{
    // These two checks guard the fixture itself: if the axes did not show 500 to 600 m, the
    // figures below would mean nothing.
    ASSERT_DOUBLE_EQ(500, axes->GetMinX());
    ASSERT_DOUBLE_EQ(600, axes->GetMaxX());
    VYConstantData line(axes, 25, L"норма");
    ASSERT_EQ(2u, line.GetCount());
    EXPECT_DOUBLE_EQ(500, line.GetX(0));
    EXPECT_DOUBLE_EQ(600, line.GetX(1));
    for (std::uint64_t i : {0u, 1u})
    {
        EXPECT_EQ(25, line.GetY(i));
        EXPECT_EQ(L"норма", line.GetLabel(i));
        EXPECT_EQ(L"норма", line.GetShortLabel(i));
        // A line is two points without extent, whereas a band is one point whose extents give its
        // width and height.
        EXPECT_EQ(0, line.GetSizeX(i));
    }
    EXPECT_EQ(25, line.GetMinY());
    EXPECT_EQ(25, line.GetMaxY());
    EXPECT_DOUBLE_EQ(500, line.GetMinX());
    EXPECT_DOUBLE_EQ(600, line.GetMaxX());
    EXPECT_EQ(PROVIDER_NO_VALUE, line.GetYAt(550));
    EXPECT_THROW(line.GetY(2), std::out_of_range);

    // Scrolling the area moves the line with it.
    axes->SetOriginX(700);
    // The width of 100 m stays, so the line now ends at 700 + 100 = 800. The ends are read from
    // the axes at each call.
    EXPECT_DOUBLE_EQ(700, line.GetX(0));
    EXPECT_DOUBLE_EQ(800, line.GetMaxX());
}

TEST_F(LineProviders, OptionLineAndSymmetricBandFollowTheOption)
{
    VYOptionData line(axes, kKey);
    VSymmetricYRangeOptionData band(axes, kKey);
    EXPECT_EQ(8, line.GetY(0));
    EXPECT_EQ(8, line.GetY(1));
    EXPECT_EQ(8, line.GetMinY());
    EXPECT_EQ(L"", line.GetLabel(0));
    EXPECT_DOUBLE_EQ(600, line.GetX(1));

    ASSERT_EQ(1u, band.GetCount());
    EXPECT_DOUBLE_EQ(500, band.GetX(0));
    EXPECT_EQ(-8, band.GetY(0));
    EXPECT_DOUBLE_EQ(100, band.GetSizeX(0));
    // The option is the half height: 8 gives a band that starts at -8 and is 2 * 8 = 16 high, up
    // to 8.
    EXPECT_EQ(16, band.GetSizeY(0));
    EXPECT_EQ(-8, band.GetMinY());
    EXPECT_EQ(8, band.GetMaxY());
    EXPECT_DOUBLE_EQ(600, band.GetMaxX());

    VCalcOptions::Instance().GetVar(kKey).SetValue(L"2.5");
    EXPECT_EQ(2.5, line.GetMaxY());
    EXPECT_EQ(5, band.GetSizeY(0));
    // Text that is no number is accepted by SetValue here; the error comes when a provider reads
    // the value.
    VCalcOptions::Instance().GetVar(kKey).SetValue(L"много");
    EXPECT_THROW(line.GetY(0), std::runtime_error);
    EXPECT_THROW(band.GetMinY(), std::runtime_error);
}

TEST_F(LineProviders, RangeBandRunsFromTheFirstValueToTheSecond)
{
    VYRangeData band(axes, -2, 6);
    ASSERT_EQ(1u, band.GetCount());
    EXPECT_DOUBLE_EQ(500, band.GetX(0));
    EXPECT_EQ(-2, band.GetY(0));
    EXPECT_DOUBLE_EQ(100, band.GetSizeX(0));
    // The height is the second value less the first, 6 - (-2) = 8.
    EXPECT_EQ(8, band.GetSizeY(0));
    EXPECT_EQ(-2, band.GetMinY());
    EXPECT_EQ(6, band.GetMaxY());
    EXPECT_DOUBLE_EQ(500, band.GetMinX());
    EXPECT_DOUBLE_EQ(600, band.GetMaxX());
    // Both entries are index 0, the band's sole point, though none of the numbers asked for
    // reaches its start at 500 m.
    EXPECT_EQ((std::vector<std::uint64_t>{0, 0}), band.GetVisibleRange(0, 0, 1, 1));
    EXPECT_THROW(band.GetSizeX(1), std::out_of_range);
}

TEST_F(LineProviders, LinesWithoutTheirAxesLieAtZero)
{
    VYConstantData line(axes, 3, L"");
    VYRangeData band(axes, 1, 2);
    // The providers do not keep the axes alive. Once the last owner is gone, x and width fall back
    // to 0, while the y values, which are their own, stay.
    axes.reset();
    EXPECT_EQ(0, line.GetX(0));
    EXPECT_EQ(0, line.GetX(1));
    EXPECT_EQ(3, line.GetY(1));
    EXPECT_EQ(0, band.GetX(0));
    EXPECT_EQ(0, band.GetSizeX(0));
    EXPECT_EQ(1, band.GetSizeY(0));
}

TEST_F(LineProviders, RefuseMissingAxesAndUnknownOptions)
{
    ExpectRuntimeError([] { VYConstantData(nullptr, 1, L""); }, "Null pointer ");
    ExpectRuntimeError([] { VYRangeData(nullptr, 1, 2); }, "Null pointer ");
    ExpectRuntimeError([] { VYOptionData(nullptr, kKey); }, "Null pointer ");
    ExpectRuntimeError([] { VSymmetricYRangeOptionData(nullptr, kKey); }, "Null pointer ");
    // The option name is checked in the constructor, so a wrong one shows up before the first
    // reading.
    ExpectRuntimeError([this] { VYOptionData(axes, L"NO_SUCH_OPTION"); }, "Некорректный параметр: NO_SUCH_OPTION");
    ExpectRuntimeError([this] { VSymmetricYRangeOptionData(axes, L"NO_SUCH_OPTION"); },
                       "Некорректный параметр: NO_SUCH_OPTION");
}
