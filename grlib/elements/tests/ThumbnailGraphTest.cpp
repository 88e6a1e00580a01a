// The under-car pictures of a test-kit ride: the photo provider over the stored pictures, and the thumbnails
// that show them, put the hovered one on top and enlarge it on a click.

#include <gtest/gtest.h>

#include <iterator>
#include <stdexcept>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "grlib/drawing/VEvent.h"
#include "grlib/elements/VThumbnailElement.h"
#include "grlib/elements/VThumbnailGraph.h"
#include "grlib/elements/tests/ElementTestProviders.h"
#include "grlib/elements/tests/VTestCanvas.h"
#include "grlib/providers/VPhotoData.h"

using testkit::VSyntheticRide;

namespace
{
constexpr VColour RULER_GREEN = 0x00fa00ff;

// A PNG of one colour, 20 × 20 pixels.
std::vector<std::uint8_t> SolidPng(VColour colour)
{
    VCairoSurface surface;
    StoreSurface(surface, cairo_image_surface_create(CAIRO_FORMAT_RGB24, 20, 20));
    VCairoContext context;
    AttachContext(context, cairo_create(surface.get()));
    SetSourceColour(context.get(), colour);
    cairo_paint(context.get());
    std::vector<std::uint8_t> bytes;
    cairo_surface_write_to_png_stream(
        surface.get(),
        [](void* closure, const unsigned char* data, unsigned int length)
        {
            auto& out = *static_cast<std::vector<std::uint8_t>*>(closure);
            out.insert(out.end(), data, data + length);
            return CAIRO_STATUS_SUCCESS;
        },
        &bytes);
    return bytes;
}

struct StoredPicture
{
    double at; // m
    std::int32_t camera;
    std::vector<std::uint8_t> data;
};

class ThumbnailGraph : public testing::Test
{
protected:
    // Stores the pictures in the ride file and opens it again, as a ride with pictures is read.
    std::shared_ptr<VDataSet> RideWith(const std::vector<StoredPicture>& pictures)
    {
        const auto path = folder.Path() / testkit::RideFileName;
        ride.Write(path);
        {
            VDataSet writer;
            EXPECT_TRUE(writer.Open(platform::ToWide(path), VFileOpenMode::ReadWrite)) << writer.GetLastError();
            VPictureList& list = writer.GetPictureList(PRM_PICTURES);
            for (const StoredPicture& stored : pictures)
            {
                VPicture picture;
                picture.index = static_cast<std::int32_t>(ride.GetFrame(stored.at));
                picture.type = stored.camera;
                picture.data = stored.data;
                picture.comment = L"image/png";
                list.Add(picture);
            }
            writer.MarkChanged(PRM_PICTURES);
            EXPECT_TRUE(writer.Save(L"")) << writer.GetLastError();
        }
        auto dataSet = std::make_shared<VDataSet>();
        EXPECT_TRUE(dataSet->Open(platform::ToWide(path), VFileOpenMode::Read)) << dataSet->GetLastError();
        return dataSet;
    }

    static VMouseEvent At(std::uint32_t kind, double areaX, double areaY)
    {
        return VMouseEvent(kind, VGraphTestCanvas::AREA_X + areaX, VGraphTestCanvas::AREA_Y + areaY);
    }

    TempFolder folder;
    VSyntheticRide ride;
    VGraphTestCanvas canvas;
};
} // namespace

TEST_F(ThumbnailGraph, PhotoProviderTakesThePicturesOfItsCamera)
{
    const auto red = SolidPng(RED);
    const auto dataSet = RideWith({{100, 1, red}, {120, 2, SolidPng(GREEN)}, {150, 1, {1, 2, 0, 255}}});
    VPhotoData left(dataSet, 1);
    ASSERT_EQ(left.GetCount(), 2u);
    EXPECT_DOUBLE_EQ(left.GetX(0), 100);
    EXPECT_DOUBLE_EQ(left.GetX(1), 150);
    EXPECT_EQ(left.GetY(1), 0);
    std::stringstream stream = left.GetPictureStream(1);
    const std::string bytes{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
    EXPECT_EQ(bytes, std::string("\x01\x02\x00\xff", 4));
    EXPECT_THROW(left.GetPictureStream(2), std::out_of_range);

    VPhotoData none(dataSet, 3);
    EXPECT_EQ(none.GetCount(), 0u);
    EXPECT_EQ(none.GetMinX(), 0);
    EXPECT_EQ(none.GetMaxX(), 0);
    EXPECT_THROW(VPhotoData(nullptr, 1), std::runtime_error);
}

TEST_F(ThumbnailGraph, TheHoveredThumbnailLiesOnTop)
{
    // Two 10-unit squares at 100 and 104 m: they overlap between 99 and 105.
    const auto photos = std::make_shared<VPhotoData>(RideWith({{100, 1, SolidPng(RED)}, {104, 1, SolidPng(GREEN)}}), 1);
    VThumbnailGraph graph(photos, canvas.axes, BLUE, CLIP_AREA);
    graph.Render(canvas.Context());
    EXPECT_EQ(canvas.AreaPixel(97, 50), RED);
    EXPECT_EQ(canvas.AreaPixel(102, 50), GREEN); // the later one is drawn last
    EXPECT_EQ(canvas.AreaPixel(100, 44), BLUE);  // the outline at the square's top
    EXPECT_EQ(graph.GetDrawOrder(), 0);

    auto overFirst = At(EVENT_MOUSE_MOTION, 96, 50);
    EXPECT_TRUE(graph.ProcessEvent(overFirst));
    EXPECT_TRUE(graph.HitTest(overFirst.GetX(), overFirst.GetY()));
    EXPECT_EQ(graph.GetDrawOrder(), -1);
    canvas.Clear();
    graph.Render(canvas.Context());
    EXPECT_EQ(canvas.AreaPixel(102, 50), RED);
    EXPECT_EQ(canvas.AreaPixel(107, 50), GREEN);
}

TEST_F(ThumbnailGraph, AClickEnlargesThePictureUntilAClickElsewhere)
{
    const auto photos = std::make_shared<VPhotoData>(RideWith({{100, 1, SolidPng(RED)}}), 1);
    VThumbnailGraph graph(photos, canvas.axes, BLUE, CLIP_AREA);
    graph.Render(canvas.Context());
    const auto enlarged = [&]
    {
        // The natural 20 × 20 picture lies up and left of the thumbnail: (80, 30) to (100, 50).
        return canvas.AreaPixel(85, 35) == RED;
    };
    // Ruler green within one unit of a place of the area.
    const auto ruler = [&](int x, int y)
    {
        constexpr int ax = static_cast<int>(VGraphTestCanvas::AREA_X), ay = static_cast<int>(VGraphTestCanvas::AREA_Y);
        return !canvas.InkOf(RULER_GREEN, ax + x - 1, ay + y - 1, ax + x + 1, ay + y + 1).Empty();
    };

    auto over = At(EVENT_MOUSE_MOTION, 100, 50);
    auto press = At(EVENT_MOUSE_LEFT_DOWN, 100, 50);
    EXPECT_TRUE(graph.ProcessEvent(over));
    EXPECT_TRUE(graph.ProcessEvent(press));
    auto away = At(EVENT_MOUSE_MOTION, 150, 80);
    EXPECT_TRUE(graph.ProcessEvent(away));
    canvas.Clear();
    graph.Render(canvas.Context());
    EXPECT_TRUE(enlarged());
    // The ruler's scale 5 units left of the mouse, from 5 to 105 units above it.
    EXPECT_TRUE(ruler(145, 60));
    EXPECT_TRUE(ruler(142, 65)); // a tick, 15 units above
    EXPECT_FALSE(ruler(142, 60));

    auto further = At(EVENT_MOUSE_MOTION, 170, 90);
    graph.ProcessEvent(further);
    canvas.Clear();
    graph.Render(canvas.Context());
    EXPECT_TRUE(enlarged());
    EXPECT_TRUE(ruler(165, 70));
    EXPECT_FALSE(ruler(145, 60));

    // Releasing the button changes nothing; a click elsewhere shrinks the picture again.
    auto release = At(EVENT_MOUSE_LEFT_UP, 170, 90);
    EXPECT_FALSE(graph.ProcessEvent(release));
    auto elsewhere = At(EVENT_MOUSE_LEFT_DOWN, 170, 90);
    EXPECT_FALSE(graph.ProcessEvent(elsewhere));
    canvas.Clear();
    graph.Render(canvas.Context());
    EXPECT_FALSE(enlarged());
    EXPECT_EQ(canvas.AreaPixel(100, 50), RED);
    EXPECT_TRUE(canvas.AreaInk(RULER_GREEN).Empty());
}

TEST_F(ThumbnailGraph, OnlyAPhotoProviderCanBeDrawn)
{
    VThumbnailGraph graph(std::make_shared<VTestPoints>(std::vector<VTestPoint>{{100, 0}}), canvas.axes, BLUE,
                          CLIP_AREA);
    try
    {
        graph.Render(canvas.Context());
        FAIL() << "no error";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_EQ(std::string(error.what()).rfind("Несовместимы типы источника данных и графика ", 0), 0u)
            << error.what();
    }
    // Pictures outside the window are not looked at.
    VThumbnailGraph outside(std::make_shared<VTestPoints>(std::vector<VTestPoint>{{300, 0}}), canvas.axes, BLUE,
                            CLIP_AREA);
    EXPECT_NO_THROW(outside.Render(canvas.Context()));
}

TEST_F(ThumbnailGraph, APictureThatDoesNotDecodeIsACrossedSquareWithItsMessage)
{
    // A PNG cut short after its header fails in the decoding; one whose header asks for 50000 × 50000 pixels
    // is refused before it is decoded.
    const std::vector<std::uint8_t> red = SolidPng(RED);
    std::vector<std::uint8_t> huge = red;
    for (const std::size_t at : {16u, 20u})
    {
        huge[at] = 0;
        huge[at + 1] = 0;
        huge[at + 2] = 50000 >> 8;
        huge[at + 3] = 50000 & 0xff;
    }
    struct Case
    {
        std::vector<std::uint8_t> bytes;
        std::wstring error;
    };
    const Case cases[] = {
        {{1, 2, 0, 255}, L"Картинка не читается: "},
        {std::vector<std::uint8_t>(red.begin(), red.begin() + 40), L"Картинка не читается: "},
        {huge, L"Картинка слишком велика: 50000 × 50000 точек"},
    };
    constexpr int ax = static_cast<int>(VGraphTestCanvas::AREA_X), ay = static_cast<int>(VGraphTestCanvas::AREA_Y);
    // Outline ink near the square's (95, 45) to (105, 55) diagonal, a quarter along it.
    const auto onDiagonal = [&] { return !canvas.InkOf(BLUE, ax + 97, ay + 47, ax + 98, ay + 48).Empty(); };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(WStringToString(c.error));
        const auto photos = std::make_shared<VPhotoData>(RideWith({{100, 1, c.bytes}}), 1);
        VThumbnailElement thumbnail(photos, canvas.axes, 0, BLUE, CLIP_AREA);
        canvas.Clear();
        ASSERT_NO_THROW(thumbnail.Render(canvas.Context()));
        EXPECT_TRUE(thumbnail.GetPictureError().starts_with(c.error)) << WStringToString(thumbnail.GetPictureError());
        // The square's outline and its diagonals; the message to its right.
        EXPECT_EQ(canvas.AreaPixel(100, 44), BLUE);
        EXPECT_TRUE(onDiagonal());
        EXPECT_FALSE(canvas.InkOf(BLACK, ax + 108, ay + 35, ax + 200, ay + 60).Empty());

        // Enlarged, and drawn again, it stays the placeholder.
        auto over = At(EVENT_MOUSE_MOTION, 100, 50);
        auto press = At(EVENT_MOUSE_LEFT_DOWN, 100, 50);
        thumbnail.ProcessEvent(over);
        EXPECT_TRUE(thumbnail.ProcessEvent(press));
        canvas.Clear();
        ASSERT_NO_THROW(thumbnail.Render(canvas.Context()));
        EXPECT_TRUE(onDiagonal());
        EXPECT_TRUE(canvas.AreaInk(RED).Empty());
    }
}
