// The x extent, the pages and the multi-page outputs of a parameter drawing over a ride of the test kit: a page is
// 1000 m (an area of 400 device units at 40 units a centimetre and 100 m a centimetre), the ride 10 300 m long.

#include <gtest/gtest.h>

#include <cairo.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/WidePaths.h"
#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "dblib/dblib/tests/VIBTestDatabase.h"
#include "grlib/drawing/CairoHelpers.h"
#include "grlib/drawing/VArea.h"
#include "grlib/drawing/VAxes.h"
#include "grlib/drawing/VLayer.h"
#include "grlib/elements/VFrameElements.h"
#include "grlib/elements/VStickGraph.h"
#include "grlib/paramdrawing/VParameterDrawing.h"
#include "grlib/providers/VVectorData.h"

namespace
{
// Drawing colours are 0xRRGGBBAA, while the pixels read back are compared as 0xRRGGBB: this red
// shows up as 0xff0000.
constexpr VColour RED = 0xff0000ff;
constexpr VColour WHITE = 0xffffffff;
// Where the red stick stands.
constexpr double STICK_X = 2500;

// Each test gets its drawing from MakeDrawing and then looks at the result, either as pixels of a
// cairo surface or through an outside PDF tool started by Run. The ride, the description and the
// outputs all lie in the temporary folder; the database comes from DbTest.
class ParameterDrawingPages : public DbTest
{
protected:
    // One area over the whole 400 × 200 drawing, a white background and a red stick at 2500 m.
    std::unique_ptr<VParameterDrawing> MakeDrawing(const std::vector<double>& kilometres,
                                                   const std::string& extra = "")
    {
        testkit::VSyntheticRide ride;
        // The first kilometre is number 100, and each list entry is the length of one kilometre in
        // metres. Their sum is the ride's length and so decides the extent and the page count.
        ride.SetKilometres(100, kilometres);
        const auto file = folder.Path() / testkit::RideFileName;
        ride.Write(file);
        const auto description = folder.Path() / "graph.xml";
        // The extra text lands among the attributes of the root element, so a test can add
        // settings such as abscoord_margins. The left and top margins are zero so that a column of
        // the area is also a column of the picture.
        std::ofstream(description) << "<graphics name=\"Г\" aprinfo_source=\"1\" left_margin=\"0\" top_margin=\"0\" "
                                   << extra << "><area name=\"А\"/></graphics>";
        auto drawing = std::make_unique<VParameterDrawing>();
        drawing->LoadDescription(platform::ToWide(description));
        drawing->LoadDataSets({VFileName(platform::ToWide(file))}, db, VWayDescriptor{});
        // 101.6 units an inch are 40 units a centimetre, on which the positions and widths
        // expected below are based.
        drawing->SetResolution(101.6, 101.6);
        drawing->CreateLayers();
        drawing->CreatePageStrips();
        drawing->GetLayer(L"Background")->AddElement(std::make_shared<VBackgroundElement>(WHITE));
        const auto& entry = drawing->GetDescription().areas.front();
        auto axes = drawing->CreateAxes(drawing->AddArea(entry), entry.axes);
        auto stick = std::make_shared<VVectorData>();
        // The value 1000 makes the stick tall enough to cross row 20, where the tests look for
        // red.
        stick->AddPoint(STICK_X, 1000, 0);
        drawing->GetLayer(L"Graph")->AddElement(
            std::make_shared<VStickGraph>(stick, axes, RED, RED, 1.0, 15, false));
        // The page length follows from the area's width and the x scale: 400 units / 40 = 10 cm,
        // times 100 m = 1000 m. The origin then goes to the start of the extent, which is the
        // first page.
        drawing->SetSize(400, 200);
        drawing->SetScaleXAll(100);
        drawing->SetOriginXAll(drawing->GetMinX());
        return drawing;
    }
    // The colour of one pixel as 0xRRGGBB. Rows are found by the stride, which cairo may make
    // longer than the width needs, and the mask removes the top byte, which is undefined in an
    // RGB24 surface.
    static std::uint32_t Pixel(cairo_surface_t* surface, int x, int y)
    {
        cairo_surface_flush(surface);
        const unsigned char* row = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
        return reinterpret_cast<const std::uint32_t*>(row)[x] & 0xffffff;
    }
    // The columns of row y that are red.
    static std::vector<int> RedColumns(cairo_surface_t* surface, int y)
    {
        std::vector<int> columns;
        // Only pure red counts, so columns blended with the white background at the stick's edges
        // are left out.
        for (int x = 0; x < cairo_image_surface_get_width(surface); ++x)
            if (Pixel(surface, x, y) == 0xff0000)
                columns.push_back(x);
        return columns;
    }
    // Runs a shell command, expects exit status 0 and returns what it wrote to both output
    // streams. Only the output path is quoted here, so callers quote their own paths. Every call
    // overwrites out.txt.
    std::string Run(const std::string& command)
    {
        const auto out = folder.Path() / "out.txt";
        EXPECT_EQ(std::system((command + " > '" + out.string() + "' 2>&1").c_str()), 0) << command;
        std::stringstream text;
        text << std::ifstream(out).rdbuf();
        return text.str();
    }

    TempFolder folder;
};

// Kilometre lengths for MakeDrawing: (10, 300) gives ten of 1000 m and one of 300 m, (0, 500) a
// single one of 500 m. A rest of 0 adds no entry, so no kilometre of zero length arises.
std::vector<double> Kilometres(int whole, double rest)
{
    std::vector<double> lengths(static_cast<std::size_t>(whole), 1000.0);
    if (rest > 0)
        lengths.push_back(rest);
    return lengths;
}
} // namespace

TEST_F(ParameterDrawingPages, ARideOf10300MetresGivesElevenPagesAndEachPageScrollsToItsStart)
{
    auto drawing = MakeDrawing(Kilometres(10, 300));
    // The extent adds 100 m at both ends of the ride: 0 to 10300 becomes -100 to 10400. These
    // 10500 m fill 10.5 pages, rounded up to 11.
    EXPECT_EQ(drawing->GetMinX(), -100);
    EXPECT_NEAR(drawing->GetMaxX(), 10400, 0.5);
    EXPECT_NEAR(drawing->GetPageLength(), 1000, 1e-9);
    EXPECT_EQ(drawing->GetPageCount(), 11u);

    // GoToPage counts from 0 and GetPageNumber from 1. Page index 10 starts at -100 + 10 * 1000 =
    // 9900.
    drawing->GoToPage(10);
    EXPECT_NEAR(drawing->GetXOrigin(), 9900, 1e-9);
    EXPECT_EQ(*drawing->GetPageNumber(), 11u);
    EXPECT_TRUE(drawing->NeedsRedraw());

    // Page 3 starts at 1900 m: the stick at 2500 m stands 600 m = 6 cm = 240 units into it.
    drawing->GoToPage(2);
    drawing->RenderImage();
    EXPECT_FALSE(drawing->NeedsRedraw());
    {
        VCairoSurface surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, 400, 200));
        VCairoContext context(cairo_create(surface.get()));
        drawing->Draw(context.get());
        const auto red = RedColumns(surface.get(), 20);
        ASSERT_FALSE(red.empty());
        // The stick is about 4 units wide around 240. The two bounds make the red reach the middle
        // from both sides without fixing the exact edge columns.
        EXPECT_LE(red.front(), 240);
        EXPECT_GE(red.back(), 239);
        EXPECT_LE(red.back() - red.front(), 5) << "one stick 1 mm wide";
    }
    // On page 2 it lies beyond the right edge.
    drawing->GoToPage(1);
    {
        VCairoSurface surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, 400, 200));
        VCairoContext context(cairo_create(surface.get()));
        // Drawn without a RenderImage call after the page change: Draw has to bring the image up
        // to date itself, and the redraw flag is found cleared below. This page covers 900 m to
        // 1900 m.
        drawing->Draw(context.get());
        EXPECT_TRUE(RedColumns(surface.get(), 20).empty());
    }

    // Outside the extent nothing moves and no redraw is needed.
    drawing->ScrollTo(10401);
    EXPECT_NEAR(drawing->GetXOrigin(), 900, 1e-9);
    EXPECT_FALSE(drawing->NeedsRedraw());
    drawing->ScrollTo(-101);
    EXPECT_NEAR(drawing->GetXOrigin(), 900, 1e-9);
    drawing->ScrollTo(-100);
    EXPECT_EQ(drawing->GetXOrigin(), -100);
    EXPECT_TRUE(drawing->NeedsRedraw());
}

TEST_F(ParameterDrawingPages, ThePdfHoldsEveryPageAndAReaderShowsEachPageAtItsPlace)
{
    auto drawing = MakeDrawing(Kilometres(10, 300));
    drawing->GetLayer(L"Dynamic")->SetVisible(true);
    // Not the start of a page, so a view left on a page by the output would differ from it.
    drawing->SetOriginXAll(4321);
    const auto pdf = folder.Path() / "страницы.pdf";
    drawing->SavePages(pdf.string(), SAVE_PDF);

    const std::string info = Run("pdfinfo '" + pdf.string() + "'");
    // The spaces are part of the match, as pdfinfo aligns its values in a column.
    EXPECT_NE(info.find("Pages:           11"), std::string::npos) << info;
    EXPECT_NE(info.find("Page size:       400 x 200 pts"), std::string::npos) << info;
    // Page 3 at 72 dpi: a point is a pixel, and the stick stands at 240 as on the screen.
    Run("pdftoppm -f 3 -l 3 -r 72 -png '" + pdf.string() + "' '" + (folder.Path() / "page").string() + "'");
    // pdftoppm pads the page number to the digits of the page count, so page 3 of 11 is written as
    // 03.
    const auto png = folder.Path() / "page-03.png";
    ASSERT_TRUE(std::filesystem::exists(png));
    VCairoSurface page(cairo_image_surface_create_from_png(png.c_str()));
    ASSERT_EQ(cairo_surface_status(page.get()), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(page.get()), 400);
    const auto red = [&]
    {
        std::vector<int> columns;
        for (int x = 0; x < 400; ++x)
        {
            const std::uint32_t p = Pixel(page.get(), x, 20);
            // Looser than RedColumns, because another renderer smooths the stick's edges in its
            // own way; the middle of the columns is compared for the same reason.
            if ((p >> 16) > 200 && ((p >> 8) & 0xff) < 80 && (p & 0xff) < 80)
                columns.push_back(x);
        }
        return columns;
    }();
    ASSERT_FALSE(red.empty());
    EXPECT_NEAR((red.front() + red.back()) / 2.0, 240, 2);
    EXPECT_EQ(Pixel(page.get(), 100, 20), 0xffffffu);

    // The view comes back; the page number stays at the last page written.
    EXPECT_EQ(drawing->GetXOrigin(), 4321);
    EXPECT_EQ(*drawing->GetPageNumber(), 11u);
    EXPECT_TRUE(drawing->GetLayer(L"Dynamic")->IsVisible());
    EXPECT_FALSE(drawing->GetLayer(L"PageNumbers")->IsVisible());
}

TEST_F(ParameterDrawingPages, TheWholeSvgIsAsWideAsThePagesSideBySideAndTheViewComesBack)
{
    struct Case
    {
        const char* what;
        std::vector<double> kilometres;
        int width; // 400 units a 1000 m over the extent
    };
    // The 100 m at both ends count as well: 10500 m * 400 / 1000 = 4200 units, and 500 + 200 = 700
    // m give 280.
    const std::vector<Case> cases = {
        {"ten and a third pages", Kilometres(10, 300), 4200},
        {"shorter than a page: narrower than the window", Kilometres(0, 500), 280},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto drawing = MakeDrawing(c.kilometres);
        drawing->SetOriginXAll(300);
        const auto svg = folder.Path() / "весь.svg";
        drawing->SavePages(svg.string(), SAVE_SVG);
        std::stringstream text;
        text << std::ifstream(svg).rdbuf();
        std::smatch match;
        // The match holds iterators into the searched text, so the text needs a named string that
        // outlives it.
        const std::string content = text.str();
        // The unit after the number is optional, as cairo may write the width with or without
        // "pt".
        ASSERT_TRUE(std::regex_search(content, match, std::regex("<svg[^>]*width=\"([0-9.]+)(pt)?\"")));
        EXPECT_NEAR(std::stod(match[1]), c.width, 0.5);
        EXPECT_EQ(drawing->GetWidth(), 400);
        EXPECT_EQ(drawing->GetAxes()[0]->GetArea()->GetWidth(), 400) << "arranged again at the window's size";
        EXPECT_EQ(drawing->GetXOrigin(), 300);
    }
}

TEST_F(ParameterDrawingPages, AWholeSvgBeyondCairosCoordinatesIsRefusedBeforeTheFileAndTheViewStays)
{
    // 10 500 m at a metre a centimetre is 420 000 units wide: written. At a centimetre a centimetre it would be
    // 42 million.
    auto drawing = MakeDrawing(Kilometres(10, 300));
    const auto svg = folder.Path() / "весь.svg";
    drawing->SetScaleXAll(1);
    drawing->SavePages(svg.string(), SAVE_SVG);
    EXPECT_TRUE(std::filesystem::exists(svg));
    // Removed so that the check for a file further down speaks of the second attempt alone.
    std::filesystem::remove(svg);

    // 10500 m / 0.01 = 1 050 000 cm, times 40 = 42 000 000 units. Cairo's fixed-point coordinates
    // end near 8.4 million, which the 420 000 units above stay well within.
    drawing->SetScaleXAll(0.01);
    drawing->SetOriginXAll(4321);
    try
    {
        drawing->SavePages(svg.string(), SAVE_SVG);
        // Without this line a call that raised nothing would skip the check of the message
        // unnoticed.
        ADD_FAILURE() << "no error";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_TRUE(std::string(error.what()).starts_with("График слишком длинный для одного файла SVG")) << error.what();
    }
    EXPECT_FALSE(std::filesystem::exists(svg));
    EXPECT_EQ(drawing->GetWidth(), 400);
    EXPECT_EQ(drawing->GetXOrigin(), 4321);
}

TEST_F(ParameterDrawingPages, ADrawingBoundByTheSectionTakesItsExtentFromThePassportNotFromTheRide)
{
    struct Case
    {
        const char* what;
        const char* margins;
        double minX, maxX;
    };
    const std::vector<Case> cases = {
        {"bounded by the measurements", "abscoord_margins=\"0\"", -100, 2100},
        {"bounded by the section", "abscoord_margins=\"1\"", -600, 5100},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto drawing = MakeDrawing(Kilometres(2, 0), c.margins);
        // A passport wider than the ride.
        drawing->GetAprinfo()->absCoordBase = -500;
        drawing->GetAprinfo()->absCoordEnd = 5000;
        EXPECT_NEAR(drawing->GetMinX(), c.minX, 0.5);
        EXPECT_NEAR(drawing->GetMaxX(), c.maxX, 0.5);
    }
}

TEST_F(ParameterDrawingPages, AFileThatCannotBeWrittenLeavesTheViewAsItWas)
{
    auto drawing = MakeDrawing(Kilometres(10, 300));
    drawing->GetLayer(L"Dynamic")->SetVisible(true);
    drawing->SetOriginXAll(4321);
    // The folder in between is never created, so opening the file fails for both kinds.
    const auto missing = folder.Path() / "нет" / "файла";
    for (int kind : {SAVE_SVG, SAVE_PDF})
    {
        SCOPED_TRACE(kind);
        EXPECT_THROW(drawing->SavePages(missing.string(), kind), std::runtime_error);
        // The whole SVG needs a wider drawing and the PDF pages move the origin, so size, origin
        // and layer visibility all have to be restored on the way out through an exception too.
        EXPECT_EQ(drawing->GetWidth(), 400);
        EXPECT_EQ(drawing->GetAxes()[0]->GetArea()->GetWidth(), 400);
        EXPECT_EQ(drawing->GetXOrigin(), 4321);
        EXPECT_TRUE(drawing->GetLayer(L"Dynamic")->IsVisible());
        EXPECT_FALSE(drawing->GetLayer(L"PageNumbers")->IsVisible());
    }
}
