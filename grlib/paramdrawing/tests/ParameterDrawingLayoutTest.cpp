// The layout of a parameter drawing within its margins, the y scales its axes take from the description, and a
// drawing that has no axes to page by.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "baselib/folders/tests/TemporaryScratch.h"
#include "baselib/platform/WidePaths.h"
#include "grlib/drawing/VArea.h"
#include "grlib/drawing/VAxes.h"
#include "grlib/drawing/VLayer.h"
#include "grlib/elements/VFrameElements.h"
#include "grlib/paramdrawing/VParameterDrawing.h"
#include "grlib/providers/VVectorData.h"

namespace
{
// A drawing of 40 device units a centimetre read from a description of the given root attributes and areas.
std::unique_ptr<VParameterDrawing> DescribedDrawing(const std::string& root, const std::string& areas)
{
    // The description goes through a real file because LoadDescription takes a path. The file can
    // be removed right after loading, since the areas are then read from the drawing's own
    // description.
    const auto path = TemporaryScratchPath("pdl-", ".xml");
    std::ofstream(path) << "<graphics name=\"Г\" " << root << ">" << areas << "</graphics>";
    auto drawing = std::make_unique<VParameterDrawing>();
    drawing->LoadDescription(platform::ToWide(path));
    std::filesystem::remove(path);
    // 101.6 units an inch divided by 2.54 cm gives 40 units a centimetre, or 4 a millimetre; a
    // margin of 20 mm becomes 80 units.
    drawing->SetResolution(101.6, 101.6);
    drawing->CreateLayers();
    // One area with one set of axes for each entry, in the order of the description. The tests
    // rely on that order when they take GetAxes()[0] as the upper area.
    for (const auto& area : drawing->GetDescription().areas)
        drawing->CreateAxes(drawing->AddArea(area), area.axes);
    return drawing;
}

// Axes whose one provider spans y from -3 to 7.
std::shared_ptr<VAxes> AxesOverData(VParameterDrawing& drawing)
{
    // The area and axes descriptions keep their defaults apart from the area's name, so the y
    // range can come only from the two points: -3 to 7, with the middle at 2.
    auto axes = drawing.CreateAxes(drawing.AddArea(VAreaDescription(L"Уровень")), VAxesDescription());
    auto points = std::make_shared<VVectorData>();
    points->AddPoint(0, -3, 0);
    points->AddPoint(10, 7, 0);
    axes->AddDataProvider(points);
    return axes;
}
} // namespace

TEST(ParameterDrawingLayout, AreasStackWithinTheMarginsAndTheStripsFillTheTopAndBottomMargins)
{
    // Margins 20 mm left, 10 mm top, 5 mm right, 15 mm bottom: 80, 40, 20 and 60 device units.
    auto drawing = DescribedDrawing("left_margin=\"20\" top_margin=\"10\" right_margin=\"5\" bottom_margin=\"15\"",
                                    "<area name=\"А\" rel_pos=\"0\" rel_size=\"25\"/>"
                                    "<area name=\"Б\" rel_pos=\"25\" rel_size=\"75\"/>");
    drawing->CreatePageStrips();
    // The areas share 500 - 80 - 20 = 400 units of width and 500 - 40 - 60 = 400 of height. 25 %
    // of the height is 100 and 75 % is 300, so the lower area starts at 40 + 100 = 140 and ends at
    // 440, where the bottom strip begins.
    drawing->SetSize(500, 500);
    struct Case
    {
        const char* what;
        std::shared_ptr<VArea> area;
        double x, y, width, height;
    };
    const std::vector<Case> cases = {
        {"upper area", drawing->GetAxes()[0]->GetArea(), 80, 40, 400, 100},
        {"lower area", drawing->GetAxes()[1]->GetArea(), 80, 140, 400, 300},
        {"top strip", drawing->GetTopStrip(), 80, 0, 400, 40},
        {"bottom strip", drawing->GetBottomStrip(), 80, 440, 400, 60},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.area->GetX(), c.x);
        EXPECT_EQ(c.area->GetY(), c.y);
        EXPECT_EQ(c.area->GetWidth(), c.width);
        EXPECT_EQ(c.area->GetHeight(), c.height);
    }
    // A new size places everything again.
    drawing->SetSize(900, 500);
    // 900 - 80 - 20 = 800; the strips follow the same side margins as the areas.
    EXPECT_EQ(drawing->GetAxes()[1]->GetArea()->GetWidth(), 800);
    EXPECT_EQ(drawing->GetBottomStrip()->GetWidth(), 800);
}

TEST(ParameterDrawingLayout, TheYScaleComesFromTheScaleOrFromTheRangeOfTheAxesEntry)
{
    struct Case
    {
        const char* what;
        std::wstring method, minY, maxY, scaleY;
        double expectedMin, expectedMax; // the fixed range; NaN when the scale mode leaves it unset
        double expectedScale;            // the scale mode's selected scale
    };
    // NaN marks a row of the scale mode. It never equals itself, so the loop has to ask std::isnan
    // instead of comparing.
    const double none = std::nan("");
    // Only the exact word "Масштаб" selects the scale mode; the lower-case word and an empty
    // method both give the range mode. Each bound is resolved by itself: "auto" or an empty bound
    // takes the data's end, so "auto" with "5" gives -3 to 5.
    const std::vector<Case> cases = {
        {"range of the data", L"Предельные значения", L"auto", L"", L"1", -3, 7, none},
        {"lower bound auto, upper given", L"Предельные значения", L"auto", L"5", L"1", -3, 5, none},
        {"both given with a decimal comma", L"", L"-1,5", L"2,5", L"1", -1.5, 2.5, none},
        {"lower-case method is the range mode", L"масштаб", L"-2", L"4", L"1", -2, 4, none},
        {"scale mode", L"Масштаб", L"-2", L"4", L"0,3", none, none, 0.3},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        VParameterDrawing drawing;
        drawing.CreateLayers();
        auto axes = AxesOverData(drawing);
        VAxesDescription entry;
        entry.scale_method = c.method;
        entry.min_y = c.minY;
        entry.max_y = c.maxY;
        entry.scale_y = c.scaleY;
        entry.avail_scale_y = L"0.1/1/0.1";
        // A start value that neither mode produces, which shows who moved the zero line: the scale
        // mode sets it to 50 at once, while the range mode leaves 80 in place.
        axes->SetZeroPositionY(80);
        drawing.ApplyScaleY(entry, axes);
        if (std::isnan(c.expectedMin))
        {
            EXPECT_NEAR(axes->GetScaleY(), c.expectedScale, 1e-9);
            EXPECT_EQ(axes->GetOriginY(), 2) << "the middle of the data";
            EXPECT_EQ(axes->GetZeroPositionY(), 50);
            EXPECT_FALSE(axes->HasYRange());
            continue;
        }
        ASSERT_TRUE(axes->HasYRange());
        EXPECT_EQ(axes->GetZeroPositionY(), 80) << "the range mode moves nothing until AutoScaleY";
        // AutoScaleY fits the range to the area's height. This drawing is never given a size, so
        // the area gets one by hand first.
        axes->GetArea()->SetSize(100, 100);
        drawing.AutoScaleY();
        // The range fits the area: its ends lie within the area's height, its middle on the zero line.
        EXPECT_EQ(axes->GetOriginY(), (c.expectedMin + c.expectedMax) / 2);
        // Device y grows downwards, so the upper bound has to stay at or below the top edge, 0,
        // and the lower bound at or above the bottom edge, 100. For -1.5 to 2.5 the origin is 0.5.
        EXPECT_GE(axes->YToDevice(c.expectedMax), 0);
        EXPECT_LE(axes->YToDevice(c.expectedMin), 100);
    }
}

TEST(ParameterDrawingLayout, ADrawingWithoutAxesHasNoPagesAndRefusesTheMultiPageOutputs)
{
    VParameterDrawing drawing;
    drawing.CreateLayers();
    // With no axes to ask, these getters answer zero instead of failing; only the multi-page
    // outputs raise an error.
    EXPECT_EQ(drawing.GetPageLength(), 0);
    EXPECT_EQ(drawing.GetPageCount(), 0u);
    EXPECT_EQ(drawing.GetXOrigin(), 0);
    const auto path = TemporaryScratchPath("pdl-", ".pdf");
    for (int kind : {SAVE_SVG, SAVE_PDF})
    {
        SCOPED_TRACE(kind);
        // The refusal has to come before the file is opened, or an empty file would be left at the
        // path.
        EXPECT_THROW(drawing.SavePages(path.string(), kind), std::runtime_error);
        EXPECT_FALSE(std::filesystem::exists(path));
        EXPECT_FALSE(drawing.GetLayer(L"Dynamic")->IsVisible());
    }
    // The loop above ran with the cursor layer hidden; this repeats the refusal with it shown, so
    // that a layer simply left hidden would be noticed.
    drawing.GetLayer(L"Dynamic")->SetVisible(true);
    EXPECT_THROW(drawing.SavePages(path.string(), SAVE_PDF), std::runtime_error);
    EXPECT_TRUE(drawing.GetLayer(L"Dynamic")->IsVisible()) << "the cursor layer gets its visibility back";
    drawing.SavePages(path.string(), SAVE_PNG); // other kinds do nothing
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(ParameterDrawingLayout, TheStandardXScalesAreThoseOfTheGraphAxes)
{
    VParameterDrawing drawing;
    drawing.CreateLayers();
    auto axes = AxesOverData(drawing);
    drawing.SetScaleXAll(100);
    EXPECT_EQ(axes->GetScaleX(), 100);
    // The scale counts metres a centimetre, so decreasing it raises the number: 100 becomes 110.
    // The two increases go back through 100 to 95, which shows that the list steps by 5 below 100.
    axes->DecreaseScaleX();
    EXPECT_EQ(axes->GetScaleX(), 110) << "the standard list steps 100, 110, 120 ...";
    axes->IncreaseScaleX();
    axes->IncreaseScaleX();
    EXPECT_EQ(axes->GetScaleX(), 95);
    drawing.SetOriginXAll(1234);
    EXPECT_EQ(drawing.GetXOrigin(), 1234);
}

TEST(ParameterDrawingLayout, TheSavedViewLeavesOutTheCursorLayerAndGivesItBackItsVisibility)
{
    VParameterDrawing drawing;
    drawing.CreateLayers();
    drawing.GetLayer(L"Background")->AddElement(std::make_shared<VBackgroundElement>(0xffffffff));
    // The cursor layer painted red all over: any red in the file would be the cursor's.
    drawing.GetLayer(L"Dynamic")->AddElement(std::make_shared<VBackgroundElement>(0xff0000ff));
    drawing.GetLayer(L"Dynamic")->SetVisible(true);
    drawing.SetSize(40, 30);
    const auto path = TemporaryScratchPath("pdl-", ".png");
    drawing.Save(path.string(), SAVE_PNG);
    EXPECT_TRUE(drawing.GetLayer(L"Dynamic")->IsVisible());
    VCairoSurface image(cairo_image_surface_create_from_png(path.c_str()));
    ASSERT_EQ(cairo_surface_status(image.get()), CAIRO_STATUS_SUCCESS);
    // Cairo requires a flush before the pixel memory of a surface is read directly.
    cairo_surface_flush(image.get());
    const auto* pixel = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(image.get()));
    // The pixel at column 20, row 15, the middle of the 40 × 30 picture. The stride is in bytes,
    // hence the division by 4: 15 * 160 / 4 + 20 = 620. The mask drops the top byte, which is not
    // part of the colour.
    EXPECT_EQ(pixel[15 * cairo_image_surface_get_stride(image.get()) / 4 + 20] & 0xffffff, 0xffffffu);
    std::filesystem::remove(path);
}
