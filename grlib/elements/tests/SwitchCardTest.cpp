// The switch card of a synthetic ride's switches, saved as PNG files and read back.

#include <gtest/gtest.h>

#include <cairo.h>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/WidePaths.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/options/VDetectOptions.h"
#include "calclib/options/tests/DefaultOptions.h"
#include "grlib/drawing/VDrawing.h"
#include "grlib/elements/VSwitchCard.h"

namespace
{
constexpr std::uint32_t NavyPixel = 0x000080;
constexpr std::uint32_t WhitePixel = 0xffffff;
const std::wstring CROSSING = L"Дв.перекр.";

// A PNG file read back.
class VPngFile
{
public:
    explicit VPngFile(const std::filesystem::path& path)
        : surface(cairo_image_surface_create_from_png(path.string().c_str()))
    {
    }
    ~VPngFile() { cairo_surface_destroy(surface); }
    VPngFile(const VPngFile&) = delete;
    VPngFile& operator=(const VPngFile&) = delete;

    bool IsValid() const { return cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS; }
    int Width() const { return cairo_image_surface_get_width(surface); }
    int Height() const { return cairo_image_surface_get_height(surface); }
    std::uint32_t Pixel(int x, int y) const
    {
        cairo_surface_flush(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        return *reinterpret_cast<const std::uint32_t*>(data + y * stride + x * 4) & 0xFFFFFF;
    }
    // Pixels of the rows [y0, y1) within 40 of navy in each channel, the antialiased edges included.
    int CountNavy(int y0, int y1) const
    {
        int count = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < Width(); ++x)
                count += IsNavy(Pixel(x, y));
        return count;
    }
    // The topmost row of the range that holds navy right of the legend (which writes the wear's name in navy at
    // the top left of the graph); -1 for none.
    int TopNavyRow(int y0, int y1) const
    {
        for (int y = y0; y < y1; ++y)
            for (int x = 150; x < Width(); ++x)
                if (IsNavy(Pixel(x, y)))
                    return y;
        return -1;
    }
    // Pixels that differ from the other image's in the columns [0, x1).
    int CountDifferences(const VPngFile& other, int x1 = 600) const
    {
        int count = 0;
        for (int y = 0; y < Height(); ++y)
            for (int x = 0; x < x1; ++x)
                count += Pixel(x, y) != other.Pixel(x, y);
        return count;
    }

private:
    static bool IsNavy(std::uint32_t pixel)
    {
        const int r = static_cast<int>(pixel >> 16), g = static_cast<int>((pixel >> 8) & 0xff),
                  b = static_cast<int>(pixel & 0xff);
        return r < 60 && g < 60 && std::abs(b - 0x80) < 60;
    }
    cairo_surface_t* surface;
};

class SwitchCard : public testing::Test
{
protected:
    void SetUp() override
    {
        UseDefaultOptions();
    }

    // A left switch at 2000 m and a right one at 3000 m, each with face wear of leftWear mm on the left rail and
    // rightWear mm on the right one over 20 m of its extent; the card of the switch saved as PNG.
    std::filesystem::path SaveCard(std::uint64_t index, float leftWear, float rightWear, const std::string& name)
    {
        testkit::VSyntheticRide ride;
        ride.ClearPassport();
        ride.SetKilometres(100, std::vector<double>(10, 1000));
        ride.AddSwitch({2000, -1, L"1", 1, CROSSING});
        ride.AddSwitch({3000, 1, L"2", -1, CROSSING});
        ride.AddChannel(PRM_PPR_IZN_INT_LEFT);
        ride.AddChannel(PRM_PPR_IZN_INT_RIGHT);
        for (const double at : {2020.0, 3015.0})
        {
            ride.AddDefect({PRM_PPR_IZN_INT_LEFT, at, 20, leftWear});
            ride.AddDefect({PRM_PPR_IZN_INT_RIGHT, at, 20, rightWear});
        }
        const std::filesystem::path ridePath = folder.Path() / (name + ".c4f");
        ride.Write(ridePath);
        auto dataSet = std::make_shared<VDataSet>();
        EXPECT_TRUE(dataSet->Open(platform::ToWide(ridePath), VFileOpenMode::Read)) << dataSet->GetLastError();
        EXPECT_TRUE(dataSet->Load(PRM_APRINFO)) << dataSet->GetLastError();
        EXPECT_TRUE(dataSet->Load(PRM_RAIL_SWITCHES)) << dataSet->GetLastError();
        VSwitchCard card(dataSet, index);
        card.Draw(600, 300);
        const std::filesystem::path png = folder.Path() / (name + ".png");
        card.Save(png.string(), 3);
        return png;
    }

    TempFolder folder;
};
} // namespace

TEST_F(SwitchCard, DrawsTheWearGraphAboveTheSwitchBandOnAWhitePage)
{
    const VPngFile card(SaveCard(0, 8, 0, "left"));
    ASSERT_TRUE(card.IsValid());
    EXPECT_EQ(card.Width(), 600);
    EXPECT_EQ(card.Height(), 300);
    // The 50-unit strip on the left holds only the wear axis numbers: its top corner stays white.
    EXPECT_EQ(card.Pixel(5, 5), WhitePixel);
    // The wear line in the upper 250 rows, the switch's symbol in the band below.
    EXPECT_GT(card.CountNavy(0, 250), 100);
    EXPECT_GT(card.CountNavy(252, 299), 10);
}

TEST_F(SwitchCard, ALeftSwitchShowsTheLeftRailsWearOnly)
{
    const VPngFile card(SaveCard(0, 8, 0, "left"));
    // The right rail's wear under a left switch changes nothing on its card.
    const VPngFile otherRail(SaveCard(0, 8, 15, "other-rail"));
    EXPECT_EQ(card.CountDifferences(otherRail), 0);
    // More wear of the left rail rises higher on the fixed wear axis.
    const VPngFile more(SaveCard(0, 16, 0, "more"));
    ASSERT_GT(card.TopNavyRow(0, 250), 0);
    EXPECT_LT(more.TopNavyRow(0, 250), card.TopNavyRow(0, 250) - 20);
    // The wear axis is the same whatever the wear: its numbers in the left strip do not move.
    EXPECT_EQ(card.CountDifferences(more, 50), 0);
}

TEST_F(SwitchCard, ARightSwitchShowsTheRightRailsWear)
{
    const VPngFile card(SaveCard(1, 0, 6, "right"));
    const VPngFile otherRail(SaveCard(1, 15, 6, "right-other-rail"));
    EXPECT_EQ(card.CountDifferences(otherRail), 0);
    const VPngFile more(SaveCard(1, 0, 12, "right-more"));
    ASSERT_GT(card.TopNavyRow(0, 250), 0);
    EXPECT_LT(more.TopNavyRow(0, 250), card.TopNavyRow(0, 250) - 20);
}

TEST_F(SwitchCard, AnIndexOutsideTheSwitchListIsARangeError)
{
    EXPECT_THROW(SaveCard(2, 8, 0, "missing"), std::out_of_range);
}
