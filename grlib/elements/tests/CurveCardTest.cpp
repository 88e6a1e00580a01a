// The card of a curve of a test-kit ride with its passport curves marked: the PNG and SVG pictures with their
// graphs, the lower graph that SHOW_PLAN_OFFSET switches to the plan deviations, and the picture renderer of the
// ride-result writer.

#include <gtest/gtest.h>

#include <cairo.h>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/VException.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/MarkedCurves.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/options/VDetectOptions.h"
#include "calclib/options/tests/DefaultOptions.h"
#include "calclib/situation/VCurve.h"
#include "calclib/situation/VCurveList.h"
#include "grlib/elements/CurveCardRenderer.h"
#include "grlib/elements/VCurveCard.h"

namespace
{
// The colours the graphs draw in, 0xRRGGBB.
constexpr std::uint32_t NavyPixel = 0x000080;
constexpr std::uint32_t OlivePixel = 0x808000;
constexpr std::uint32_t RedPixel = 0xff0000;

// A decoded PNG.
class VPngImage
{
public:
    explicit VPngImage(const std::string& bytes) : bytes(bytes)
    {
        surface = cairo_image_surface_create_from_png_stream(&VPngImage::Read, this);
    }
    ~VPngImage() { cairo_surface_destroy(surface); }
    VPngImage(const VPngImage&) = delete;
    VPngImage& operator=(const VPngImage&) = delete;

    bool IsValid() const { return cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS; }
    int Width() const { return cairo_image_surface_get_width(surface); }
    int Height() const { return cairo_image_surface_get_height(surface); }
    std::uint32_t Pixel(int x, int y) const
    {
        const unsigned char* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        return *reinterpret_cast<const std::uint32_t*>(data + y * stride + x * 4) & 0xFFFFFF;
    }
    // Pixels of the rows [y0, y1) within 40 of the colour in each channel, so that the antialiased edges of a
    // line count.
    int Count(std::uint32_t colour, int y0, int y1) const
    {
        const auto near = [](std::uint32_t a, std::uint32_t b)
        {
            for (int shift : {0, 8, 16})
                if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 40)
                    return false;
            return true;
        };
        int count = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < Width(); ++x)
                count += near(Pixel(x, y), colour) ? 1 : 0;
        return count;
    }

private:
    static cairo_status_t Read(void* closure, unsigned char* data, unsigned int length)
    {
        auto* self = static_cast<VPngImage*>(closure);
        if (self->offset + length > self->bytes.size())
            return CAIRO_STATUS_READ_ERROR;
        std::copy_n(self->bytes.data() + self->offset, length, data);
        self->offset += length;
        return CAIRO_STATUS_SUCCESS;
    }

    std::string bytes;
    std::size_t offset = 0;
    cairo_surface_t* surface = nullptr;
};

class CurveCard : public testing::Test
{
protected:
    void SetUp() override
    {
        setenv("HOME", folder.Path().c_str(), 1);
        UseDefaultOptions();
        ride.SetStep(1.0);
        // Working-face wear of the rails along the first curve.
        for (const std::int32_t code : {std::int32_t{PRM_PPR_IZN_INT_LEFT}, std::int32_t{PRM_PPR_IZN_INT_RIGHT}})
        {
            ride.AddChannel(code);
            ride.AddDefect({code, 2210, 400, 8});
        }
        const std::filesystem::path path = folder.Path() / testkit::RideFileName;
        ride.Write(path);
        ASSERT_TRUE(dataSet->Open(platform::ToWide(path), VFileOpenMode::Read))
            << WStringToString(dataSet->GetLastError());
        ASSERT_TRUE(dataSet->Load(PRM_ABS_COORD));
        // The passport curves marked as curves and as model curves.
        testkit::MarkPassportCurves(*dataSet, ride, ride.GetCurves());
    }
    void TearDown() override { VCalcOptions::Instance().SetDefaults(); }

    static void SetOption(const wchar_t* key, const wchar_t* value)
    {
        ASSERT_TRUE(VCalcOptions::Instance().GetVar(key).SetValue(value));
    }

    std::string RenderPng(std::int32_t code, bool wear, std::uint64_t index = 0)
    {
        VCurveCard card(dataSet, code, wear, index);
        card.Draw(800, 600);
        std::ostringstream stream;
        card.RenderPNG(stream);
        return stream.str();
    }

    std::string RenderSvg(std::int32_t code, bool wear, std::uint64_t index = 0)
    {
        VCurveCard card(dataSet, code, wear, index);
        card.Draw(800, 600);
        std::ostringstream stream;
        card.RenderSVG(stream);
        return stream.str();
    }

    TempFolder folder;
    testkit::VSyntheticRide ride;
    std::shared_ptr<VDataSet> dataSet = std::make_shared<VDataSet>();
};

TEST_F(CurveCard, PngCardShowsTheCurveGraphsOnAWhitePage)
{
    const std::string png = RenderPng(PRM_CURVE_MARKS, true);
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    const VPngImage image(png);
    ASSERT_TRUE(image.IsValid());
    EXPECT_EQ(image.Width(), 800);
    EXPECT_EQ(image.Height(), 600);
    EXPECT_EQ(image.Pixel(2, 2), 0xFFFFFFu);
    // The smoothed curvature in the plan graph (the top quarter), the smoothed elevation in the next quarter and
    // the wear below the acceleration graph.
    EXPECT_GT(image.Count(NavyPixel, 0, 150), 700);
    EXPECT_GT(image.Count(NavyPixel, 150, 300), 700);
    EXPECT_GT(image.Count(OlivePixel, 420, 540), 300);
}

std::size_t Occurrences(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// Line colours as cairo writes them into SVG.
const std::string NavyStroke = "stroke:rgb(0%,0%,50.196078%)";
const std::string OliveStroke = "stroke:rgb(50.196078%,50.196078%,0%)";
const std::string RedStroke = "stroke:rgb(100%,0%,0%)";
} // namespace

TEST_F(CurveCard, SvgCardHasThePageSizeAndTheSmoothedSeries)
{
    const std::string svg = RenderSvg(PRM_CURVE_MARKS, true);
    EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
    EXPECT_NE(svg.find("<svg xmlns=\"http://www.w3.org/2000/svg\""), std::string::npos);
    EXPECT_NE(svg.find("viewBox=\"0 0 800 600\""), std::string::npos);
    EXPECT_NE(svg.find("</svg>"), std::string::npos);
    // The smoothed curvature and the smoothed elevation, the wear line.
    EXPECT_EQ(Occurrences(svg, NavyStroke), 2u);
    EXPECT_EQ(Occurrences(svg, OliveStroke), 1u);
}

TEST_F(CurveCard, ShowPlanOffsetSwitchesTheLowerGraphToThePlanDeviations)
{
    struct VCase
    {
        const wchar_t* showPlanOffset;
        std::int32_t code;
        bool wearAsked;
        bool wearShown;
    };
    for (const VCase& c : {VCase{L"Нет", PRM_CURVE_MARKS, true, true}, VCase{L"Да", PRM_CURVE_MARKS, true, false},
                           VCase{L"Нет", PRM_CURVE_MARKS, false, false}, VCase{L"Нет", PRM_MODEL_CURVES, false, false}})
    {
        SCOPED_TRACE(testing::Message() << WStringToString(c.showPlanOffset) << " " << c.code << " " << c.wearAsked);
        SetOption(L"SHOW_PLAN_OFFSET", c.showPlanOffset);
        EXPECT_EQ(VCurveCard(dataSet, c.code, c.wearAsked, 0).ShowsWear(), c.wearShown);
        const std::string svg = RenderSvg(c.code, c.wearAsked);
        // The deviations come with the red border of the MAX_PLAN_OFFSET band.
        EXPECT_EQ(svg.find(RedStroke) != std::string::npos, !c.wearShown);
        EXPECT_EQ(Occurrences(svg, OliveStroke), 1u);
    }
}

TEST_F(CurveCard, AnotherListCodeIsRefused)
{
    VCurveCard card(dataSet, PRM_CURV, true, 0);
    try
    {
        card.Draw(800, 600);
        FAIL() << "drawn";
    }
    catch (const VSimpleException& error)
    {
        EXPECT_EQ(error.what(), L"Некорректный код параметра");
        EXPECT_EQ(error.GetDetails(), L"(30)");
    }
}

TEST_F(CurveCard, RendererFollowsTheImageFormatOption)
{
    struct VCase
    {
        const wchar_t* format;
        std::string mimeType;
        std::string start;
    };
    for (const VCase& c : {VCase{L"SVG", "image/svg+xml", "<?xml"}, VCase{L"PNG", "image/png", "\x89PNG"}})
    {
        SetOption(L"CURVE_IMAGE_FORMAT", c.format);
        const VCurvePicture picture = RenderCurveCardPicture(dataSet, PRM_CURVE_MARKS, true, 0);
        EXPECT_EQ(picture.mimeType, c.mimeType);
        EXPECT_EQ(picture.bytes.rfind(c.start, 0), 0u) << c.mimeType;
    }
}

TEST_F(CurveCard, WithoutTheirOptionsThePlanAndElevationGraphsShowOnlyTheSmoothedSeries)
{
    // The measured series and the passport lines are drawn in green, the marks' sticks and zero lines in black.
    const std::string green = "stroke:rgb(0%,50.196078%,0%)";
    const std::string black = "stroke:rgb(0%,0%,0%)";
    const std::string full = RenderSvg(PRM_CURVE_MARKS, true);
    for (const wchar_t* key : {L"SHOW_CURV_AND_LEVEL", L"SHOW_MARKS", L"SHOW_PASSPORT_CURVES"})
        SetOption(key, L"Нет");
    const std::string plain = RenderSvg(PRM_CURVE_MARKS, true);
    EXPECT_EQ(Occurrences(full, green) - Occurrences(plain, green), 4u);
    // Per graph: the marks' line, their sticks (one path each) and the zero line.
    EXPECT_GE(Occurrences(full, black) - Occurrences(plain, black), 2u * 3u);
    EXPECT_EQ(Occurrences(plain, NavyStroke), 2u);
}
