/*
 * Renders small drawings to screen images, files, streams and PDF pages, then reads the results
 * back to check size, pixels and errors. Most tests start from one drawing with a single square
 * and send it through a different output. Failures are provoked with an element that breaks the
 * cairo context, unwritable paths, a full disk and a stream already in error. The thrown text must
 * then name the cause or the file, and earlier content must survive. File tests share a scratch
 * folder, so each uses file names of its own.
 */
#include <gtest/gtest.h>

#include <cairo-pdf.h>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "baselib/folders/tests/FileBytes.h"
#include "baselib/folders/tests/SmallFileSystem.h"
#include "baselib/folders/tests/TemporaryScratch.h"
#include "baselib/strlib/Strings.h"
#include "grlib/drawing/VDrawing.h"
#include "grlib/drawing/tests/DrawingTestElements.h"

namespace
{
// A drawing with one red 10 x 10 square at the corner.
std::unique_ptr<VDrawing> SquareDrawing(double width, double height)
{
    // No element or layer is needed beyond this one; the size is set last and decides the image or
    // page size, while the square stays 10 x 10.
    auto drawing = std::make_unique<VDrawing>();
    drawing->AddLayer(L"main");
    drawing->GetLayer(L"main")->AddElement(std::make_shared<VTestRectangle>(L"r", nullptr, 0, 0xFF0000FF));
    drawing->SetSize(width, height);
    return drawing;
}

// Draws with a negative dash length, which cairo refuses. The error sticks to the context, so it
// can still be found when drawing is over.
class FailingElement : public VElement
{
public:
    void Draw(cairo_t* context) override
    {
        const double negative = -1;
        cairo_set_dash(context, &negative, 1, 0);
    }
};

std::filesystem::path Scratch(const std::string& name)
{
    // The folder is created on each call; create_directories accepts one that exists already.
    const auto folder = TemporaryScratchPath("tg-drawing-output-");
    std::filesystem::create_directories(folder);
    return folder / name;
}
} // namespace

TEST(DrawingOutput, ScreenImageHoldsTheRgbPixelsAndClearsTheRedrawFlag)
{
    auto drawing = SquareDrawing(20.4, 15);
    ASSERT_TRUE(drawing->NeedsRedraw());
    // 20.4 rounds to 20 pixels across. Rendering also clears the redraw flag that a new drawing
    // starts with.
    const VImageBuffer image = drawing->RenderImage();
    EXPECT_FALSE(drawing->NeedsRedraw());
    ASSERT_EQ(image.GetWidth(), 20);
    ASSERT_EQ(image.GetHeight(), 15);
    const unsigned char* pixel = image.GetData();
    EXPECT_EQ(pixel[0], 255);
    EXPECT_EQ(pixel[1], 0);
    EXPECT_EQ(pixel[2], 0);
    // Pixels are three bytes with no padding between rows, so row 14, column 19 starts at (14 * 20
    // + 19) * 3 = 897, the last pixel of 900 bytes. The square does not reach it, so it stays
    // black.
    const unsigned char* outside = image.GetData() + (14 * 20 + 19) * 3;
    EXPECT_EQ(outside[0], 0);

    // A copy comes first because image is const; the move then has to leave its source with no
    // data and width 0, not merely share the buffer.
    VImageBuffer moved = VImageBuffer(image);
    VImageBuffer target = std::move(moved);
    EXPECT_FALSE(moved.HasData());
    EXPECT_EQ(moved.GetWidth(), 0);
    EXPECT_TRUE(target.HasData());
}

TEST(DrawingOutput, EmptyDrawingGivesAnEmptyImage)
{
    // No size was ever set, so the result is an image without data rather than an error.
    VDrawing drawing;
    const VImageBuffer image = drawing.RenderImage();
    EXPECT_FALSE(image.HasData());
    EXPECT_EQ(image.GetWidth(), 0);
}

TEST(DrawingOutput, FailedDrawingKeepsTheRedrawFlagAndReportsCairosText)
{
    auto drawing = SquareDrawing(10, 10);
    drawing->GetLayer(L"main")->AddElement(std::make_shared<FailingElement>());
    try
    {
        drawing->RenderImage();
        FAIL();
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_NE(std::string(error.what()).find(cairo_status_to_string(CAIRO_STATUS_INVALID_DASH)), std::string::npos)
            << error.what();
    }
    // The flag may be cleared only after a successful render; otherwise a failed frame would never
    // be drawn again.
    EXPECT_TRUE(drawing->NeedsRedraw());
}

TEST(DrawingOutput, FilesFollowTheKindAndRoundTheRasterSize)
{
    auto drawing = SquareDrawing(100.5, 50);
    const auto png = Scratch("screen.png");
    const auto pdf = Scratch("screen.pdf");
    const auto svg = Scratch("screen.svg");
    // Files left by an earlier run would let the checks pass without anything being written.
    for (const auto& path : {png, pdf, svg})
        std::filesystem::remove(path);
    drawing->Save(png.string(), SAVE_PNG);
    drawing->Save(pdf.string(), SAVE_PDF);
    drawing->Save(svg.string(), SAVE_SVG);
    // Kinds 0 and 4 match no format: Save returns without an error and creates no file.
    drawing->Save(Scratch("none0").string(), 0);
    drawing->Save(Scratch("none4").string(), 4);
    EXPECT_FALSE(std::filesystem::exists(Scratch("none0")));
    EXPECT_FALSE(std::filesystem::exists(Scratch("none4")));

    VCairoSurface read(cairo_image_surface_create_from_png(png.c_str()));
    ASSERT_EQ(cairo_surface_status(read.get()), CAIRO_STATUS_SUCCESS);
    // 100.5 rounds up to 101 for PNG, and the SVG width below does the same, while the PDF page
    // keeps 100.5 points.
    EXPECT_EQ(cairo_image_surface_get_width(read.get()), 101);

    std::ifstream pdfFile(pdf, std::ios::binary);
    const std::string pdfText((std::istreambuf_iterator<char>(pdfFile)), {});
    EXPECT_EQ(pdfText.rfind("%PDF", 0), 0u);
    EXPECT_NE(pdfText.find("100.5 50"), std::string::npos) << "the page is W x H points";

    std::ifstream svgFile(svg);
    const std::string svgText((std::istreambuf_iterator<char>(svgFile)), {});
    // The closing quote is left out so that a unit may follow the number.
    EXPECT_NE(svgText.find("width=\"101"), std::string::npos);
}

TEST(DrawingOutput, SvgAndPdfFilesThatCannotBeWrittenAreErrorsNamingTheFile)
{
    auto drawing = SquareDrawing(30, 20);
    const std::string missing = Scratch("no-such-folder").string() + "/graph";
    // A folder that does not exist, and a file that opens and refuses every byte.
    const std::pair<std::string, std::string> cases[] = {
        {missing, "Не удалось записать файл: "},
        {"/dev/full", "Не удалось записать файл: "},
    };
    for (const auto& [path, message] : cases)
        for (const int kind : {SAVE_SVG, SAVE_PDF})
        {
            SCOPED_TRACE(path + " " + std::to_string(kind));
            try
            {
                drawing->Save(path, kind);
                // ADD_FAILURE lets the loop go on to the remaining kinds and paths; FAIL would
                // leave the test here.
                ADD_FAILURE() << "no error";
            }
            catch (const std::runtime_error& error)
            {
                EXPECT_EQ(std::string(error.what()).rfind(message, 0), 0u) << error.what();
            }
        }
}

// A drawing saved over an earlier file on a full disk, of every kind: an error naming the file and the full disk, the
// earlier file byte for byte.
TEST(DrawingOutput, ADrawingSavedOnAFullDiskLeavesTheEarlierFileWithTheReason)
{
    SmallFileSystem disk(512 << 10);
    // Where the small file system cannot be mounted, the test is skipped with the reason instead
    // of failing.
    if (!disk.Mounted())
        GTEST_SKIP() << disk.SkipReason();
    auto drawing = SquareDrawing(300, 200);
    const std::string earlier(4096, 'e');
    for (const int kind : {SAVE_SVG, SAVE_PDF, SAVE_PNG})
    {
        SCOPED_TRACE(kind);
        const std::filesystem::path file = disk.Path() / ("график " + std::to_string(kind));
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the disk is filled.
        std::ofstream(file, std::ios::binary) << earlier;
        disk.Fill();
        try
        {
            drawing->Save(file.string(), kind);
            ADD_FAILURE() << "no error";
        }
        catch (const std::runtime_error& error)
        {
            EXPECT_NE(std::string(error.what()).find(file.string()), std::string::npos) << error.what();
            EXPECT_NE(std::string(error.what()).find(std::strerror(ENOSPC)), std::string::npos) << error.what();
        }
        // Space has to be freed on each round, also after a failure, or the next kind could not
        // write its earlier file.
        disk.Unfill();
        EXPECT_EQ(ReadFileBytes(file), earlier);
    }
}

TEST(DrawingOutput, StreamsCarryPngAndSvgAndAFailedStreamReportsTheWriteError)
{
    auto drawing = SquareDrawing(30, 20);
    std::ostringstream png;
    drawing->RenderPNG(png);
    // A PNG begins with a byte that is not a letter, followed by the letters PNG, hence the offset
    // of 1.
    EXPECT_EQ(png.str().substr(1, 3), "PNG");
    std::ostringstream svg;
    drawing->RenderSVG(svg);
    EXPECT_NE(svg.str().find("<svg"), std::string::npos);

    std::ostringstream failed;
    // With badbit set every write fails at once, which cairo must learn through its callback and
    // report as a write error.
    failed.setstate(std::ios::badbit);
    try
    {
        drawing->RenderPNG(failed);
        FAIL();
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_NE(std::string(error.what()).find(cairo_status_to_string(CAIRO_STATUS_WRITE_ERROR)), std::string::npos);
    }
}

TEST(DrawingOutput, PngOfASurfaceHoldsThePixelsOfCairosOwnPng)
{
    // Opaque, translucent and clear areas: a translucent pixel is stored with its colour no longer premultiplied.
    for (const cairo_format_t format : {CAIRO_FORMAT_RGB24, CAIRO_FORMAT_ARGB32})
    {
        SCOPED_TRACE(format);
        VCairoSurface surface(cairo_image_surface_create(format, 61, 37));
        VCairoContext context(cairo_create(surface.get()));
        cairo_set_source_rgba(context.get(), 0.9, 0.3, 0.1, 1);
        cairo_rectangle(context.get(), 2, 2, 30, 20);
        cairo_fill(context.get());
        cairo_set_source_rgba(context.get(), 0.2, 0.6, 0.95, 0.37);
        // 6.3 is slightly more than two pi, so the circle closes. It overlaps both rectangles and
        // mixes translucent colour over opaque and clear ground.
        cairo_arc(context.get(), 35, 20, 15, 0, 6.3);
        cairo_fill(context.get());
        // At an opacity of 0.02 a pixel holds about 5 of 255 levels, so dividing the colour back
        // out magnifies any difference in rounding.
        cairo_set_source_rgba(context.get(), 0.5, 0.1, 0.7, 0.02);
        cairo_rectangle(context.get(), 40, 0, 21, 10);
        cairo_fill(context.get());

        std::ostringstream ours;
        ASSERT_EQ(WriteSurfacePNG(surface.get(), ours), CAIRO_STATUS_SUCCESS);
        std::ostringstream cairos;
        ASSERT_EQ(cairo_surface_write_to_png_stream(surface.get(), WriteStreamCallback, &cairos), CAIRO_STATUS_SUCCESS);
        // Both files are decoded before comparing, because equal pixels may be compressed into
        // different bytes.
        std::istringstream oursIn(ours.str());
        std::istringstream cairosIn(cairos.str());
        VCairoSurface read(cairo_image_surface_create_from_png_stream(ReadStreamCallback, &oursIn));
        VCairoSurface expected(cairo_image_surface_create_from_png_stream(ReadStreamCallback, &cairosIn));
        ASSERT_EQ(cairo_surface_status(read.get()), CAIRO_STATUS_SUCCESS);
        ASSERT_EQ(cairo_image_surface_get_format(read.get()), cairo_image_surface_get_format(expected.get()));
        ASSERT_EQ(cairo_image_surface_get_width(read.get()), 61);
        ASSERT_EQ(cairo_image_surface_get_height(read.get()), 37);
        const int stride = cairo_image_surface_get_stride(read.get());
        // Equal format and width give equal strides, 61 * 4 = 244 bytes, so one stride serves both
        // buffers and 244 * 37 bytes are compared.
        const std::string a(reinterpret_cast<const char*>(cairo_image_surface_get_data(read.get())), stride * 37);
        const std::string b(reinterpret_cast<const char*>(cairo_image_surface_get_data(expected.get())), stride * 37);
        EXPECT_EQ(a, b);
    }
}

TEST(DrawingOutput, MultiPagePdfFromRecordedPages)
{
    const auto path = Scratch("pages.pdf");
    {
        // The inner scope matters: the PDF is complete only when the output is destroyed, and the
        // file is read right after.
        VPdfOutput output = CreatePDFSurface(CharsToWString(path.c_str()), 200, 100);
        SetPDFMetadata(output, CAIRO_PDF_METADATA_TITLE, L"Ведомость");
        for (int page = 0; page < 2; ++page)
        {
            // Each page is drawn to a recording first and played into the PDF by FinishPage, which
            // also ends the page.
            VRecordingPage recorded(200, 100);
            VTestRectangle(L"p", nullptr).Render(recorded.GetContext());
            FinishPage(output, recorded.GetSurface());
        }
    }
    std::ifstream file(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)), {});
    EXPECT_NE(text.find("/Count 2"), std::string::npos);

    const auto image = Scratch("page.png");
    VImageOutput output(CharsToWString(image.c_str()), 40.4, 30.6);
    output.WritePNG();
    VCairoSurface read(cairo_image_surface_create_from_png(image.c_str()));
    // The raster size goes to the nearest whole pixel, 40.4 down to 40 and 30.6 up to 31.
    EXPECT_EQ(cairo_image_surface_get_width(read.get()), 40);
    EXPECT_EQ(cairo_image_surface_get_height(read.get()), 31);
}

TEST(DrawingOutput, ReadStreamCallbackLoadsAPngFromAStream)
{
    auto drawing = SquareDrawing(12, 8);
    std::ostringstream png;
    drawing->RenderPNG(png);
    std::istringstream in(png.str());
    VCairoSurface read(cairo_image_surface_create_from_png_stream(ReadStreamCallback, &in));
    ASSERT_EQ(cairo_surface_status(read.get()), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(read.get()), 12);
    std::istringstream empty;
    VCairoSurface failed(cairo_image_surface_create_from_png_stream(ReadStreamCallback, &empty));
    // A stream that runs out before cairo has its bytes must end in an error status, not in an
    // empty picture.
    EXPECT_NE(cairo_surface_status(failed.get()), CAIRO_STATUS_SUCCESS);
}
