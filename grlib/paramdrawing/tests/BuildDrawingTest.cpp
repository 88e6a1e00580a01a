// A drawing built from a graph description over ride files of the test kit and a scratch database on the real
// server: what the build makes, how it survives entries that fail, and what the built drawing shows on a picture,
// in a PNG file and in a PDF that a PDF reader opens.

#include <gtest/gtest.h>

#include <boost/format.hpp>
#include <cairo-pdf.h>

#include <cstdlib>
#include <sstream>

#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/platform/WidePaths.h"
#include "grlib/drawing/VLayer.h"
#include "grlib/drawing/tests/PictureFiles.h"
#include "grlib/paramdrawing/tests/GeometryDrawingChecks.h"
#include "grlib/paramdrawing/tests/ParameterDrawingFixture.h"
#include "grlib/providers/VSelectionInfo.h"

namespace
{
const wchar_t* const LAYERS[] = {L"Background", L"PageNumbers", L"GridLines", L"Frames", L"Legend",
                                 L"Graph",      L"Active",      L"Dynamic",   L"Selecting"};

class BuildDrawing : public ParameterDrawingFixture
{
protected:
    std::unique_ptr<VParameterDrawing> Built(const std::string& xml, const std::vector<std::filesystem::path>& rides)
    {
        auto drawing = MakeDrawingOf(xml);
        drawing->Build(Files(rides), db, VWayDescriptor{});
        return drawing;
    }
    // The drawing's picture as the window shows it at 96 dpi.
    static VImageBuffer Render(VParameterDrawing& drawing, int width = 1000, int height = 600)
    {
        drawing.SetResolution(96, 96);
        drawing.SetSize(width, height);
        drawing.AutoScaleY();
        return drawing.RenderImage();
    }
    // The suite's geometry description over the ride file.
    std::unique_ptr<VParameterDrawing> Geometry(const std::filesystem::path& ride)
    {
        auto drawing = std::make_unique<VParameterDrawing>();
        drawing->LoadDescription(platform::ToWide(geometrydrawing::DESCRIPTION));
        drawing->SetSelectItemDialog(dialog);
        drawing->Build(Files({ride}), db, VWayDescriptor{});
        return drawing;
    }
    static std::size_t Elements(const VParameterDrawing& drawing, const wchar_t* layer)
    {
        return drawing.GetLayer(layer)->GetElementCount();
    }
};

// One area with one axes holding the graph and tool lines given.
std::string OneArea(const std::string& entries)
{
    return "<graphics name=\"Проба\" aprinfo_source=\"1\" scale_x=\"100\"><area name=\"Ширина\"><axes "
           "show_x_lines=\"0\" show_x_coord=\"0\" show_y_lines=\"0\" show_locator=\"0\">" +
           entries + "</axes></area></graphics>";
}

// The words of a text, as separated by blanks and line ends.
std::vector<std::string> Words(const std::string& text)
{
    std::istringstream in(text);
    return {std::istream_iterator<std::string>(in), std::istream_iterator<std::string>()};
}

std::string GraphEntry(const std::string& type, const std::string& dataType)
{
    return "<static_graph name=\"Ширина\" type=\"" + type + "\" data_type=\"" + dataType + "\"/>";
}
} // namespace

TEST_F(BuildDrawing, ADescriptionWithoutAreasGivesTheLayersTheCommandsAndTheHeaderWithoutAxes)
{
    const auto drawing = Built("<graphics name=\"Пусто\" aprinfo_source=\"1\"/>", {WriteRide("a.c4f", 10)});
    for (const wchar_t* layer : LAYERS)
        EXPECT_NO_THROW(drawing->GetLayer(layer)) << WStringToUtf8(layer);
    EXPECT_TRUE(drawing->GetAxes().empty());
    EXPECT_EQ(Elements(*drawing, L"Background"), 1u);
    EXPECT_EQ(Elements(*drawing, L"PageNumbers"), 1u);
    EXPECT_EQ(Elements(*drawing, L"GridLines"), 2u) << "the header and the ride list";
    EXPECT_EQ(Elements(*drawing, L"Graph"), 0u);
    ASSERT_EQ(drawing->GetDataSets().size(), 1u);
    ASSERT_TRUE(drawing->GetSelection());
    EXPECT_FALSE(drawing->GetSelection()->IsActive());
    // Save and cursor, then the x scale and the two x zooms.
    EXPECT_EQ(drawing->GetToolActionCount(), 5u);
}

TEST_F(BuildDrawing, ABuildStartsAnewAndEveryAxesGetsItsOwnConstantLines)
{
    const std::string xml = "<graphics name=\"Две\" aprinfo_source=\"1\"><area name=\"1\"><axes>" +
                            GraphEntry("GRID_LINE", "CONSTANT(0)") + GraphEntry("GRID_LINE", "CONSTANT(0)") +
                            "</axes></area><area name=\"2\" rel_pos=\"50\"><axes>" +
                            GraphEntry("GRID_LINE", "CONSTANT(0)") + "</axes></area></graphics>";
    const auto ride = WriteRide("a.c4f", 10);
    auto drawing = MakeDrawingOf(xml);
    drawing->Build(Files({ride}), db, VWayDescriptor{});
    EXPECT_EQ(Elements(*drawing, L"Graph"), 2u) << "one line per axes, the repeated entry gives none";
    drawing->Build(Files({ride}), db, VWayDescriptor{});
    EXPECT_EQ(drawing->GetAxes().size(), 2u);
    EXPECT_EQ(drawing->GetDataSets().size(), 1u);
    EXPECT_EQ(Elements(*drawing, L"Graph"), 2u);
}

TEST_F(BuildDrawing, AGraphOverThreeRidesDrawsEachRideInTheNextColourOfItsEntry)
{
    // Each ride has its own widening; the latest ride comes first and takes the first colour.
    const std::vector<std::pair<std::uint16_t, double>> rides = {{20, 300}, {10, 500}, {3, 700}};
    const VColour colours[] = {0xff0000ff, 0x0000ffff, 0x008000ff};
    std::vector<std::filesystem::path> paths;
    std::vector<testkit::VSyntheticRide> synthetic;
    for (const auto& [day, at] : rides)
    {
        testkit::VSyntheticRide ride;
        ride.SetKilometres(100, {1000});
        ride.rideDate = VDateTime(2025, 5, day, 9, 30, 0);
        ride.AddDefect({PRM_WIDTH, at, 8, 12});
        synthetic.push_back(ride);
        paths.push_back(WriteRide("ride" + std::to_string(day) + ".c4f", ride));
    }
    dialog->answer = 0;
    const auto drawing = Built(OneArea("<static_graph name=\"Ширина\" type=\"LINE\" data_type=\"PARAMETER(WIDTH)\" "
                                       "color=\"0xff0000ff;0x0000ffff;0x008000ff;0x000000ff\"/>"),
                               paths);
    EXPECT_EQ(Elements(*drawing, L"Graph"), 3u);
    VImageBuffer image = Render(*drawing);
    const geometrydrawing::VPicture picture{image.GetData(), 1000, 600};
    const VAxes& axes = *drawing->GetAxes().at(0);
    for (std::size_t i = 0; i < rides.size(); ++i)
    {
        SCOPED_TRACE(i);
        const double at = rides[i].second;
        const auto peak = geometrydrawing::OnPicture(axes, at, synthetic[i].Value(PRM_WIDTH, synthetic[i].GetFrame(at)));
        const std::uint32_t colour = colours[i] >> 8;
        const int top = picture.TopMost(peak.x, 2, 0, 599, [&](int x, int y) { return picture.At(x, y) == colour; });
        EXPECT_NEAR(top, peak.y, 2);
    }
}

TEST_F(BuildDrawing, AFailingGraphOrToolIsLoggedAndTheOthersAreStillBuilt)
{
    VLogCapture log;
    const auto drawing = Built(OneArea(GraphEntry("LINE", "PARAMETER(NO_SUCH)") + GraphEntry("line", "PARAMETER(WIDTH)") +
                                       GraphEntry("LINE", "PARAMETER(LEVEL)") +
                                       "<tool data_type=\"corrupt(WIDTH)\"/><tool data_type=\"CORRUPT(WIDTH, 1)\"/>"),
                               {WriteRide("a.c4f", 10)});
    EXPECT_EQ(Elements(*drawing, L"Graph"), 1u) << "only the level's line";
    const auto errors = log.Texts(LogLevelError);
    const auto logged = [&](const std::string& start) {
        return std::ranges::count_if(errors, [&](const std::string& text) { return text.rfind(start, 0) == 0; });
    };
    EXPECT_EQ(logged("Неверные параметры функции: PARAMETER(NO_SUCH) "), 1);
    EXPECT_EQ(logged("Тип графика не поддерживается: line "), 1);
    EXPECT_EQ(logged("Инструмент на поддерживается: corrupt "), 1);
    EXPECT_EQ(logged("Неверные параметры функции: CORRUPT(WIDTH, 1) "), 1);
}

TEST_F(BuildDrawing, TwoRidesAskForTheActiveRideOnceAndARefusalEndsTheBuild)
{
    const std::string xml = "<graphics name=\"Две\" aprinfo_source=\"1\"><area name=\"1\"><axes/></area>"
                            "<area name=\"2\"><axes/></area></graphics>";
    const auto older = WriteRide("a.c4f", 3);
    const auto newer = WriteRide("b.c4f", 10);
    dialog->answer = 1;
    auto drawing = MakeDrawingOf(xml);
    // The passport comes from the active ride's file: the choice is made while the rides load.
    drawing->Build(Files({older, newer}), db, VWayDescriptor{});
    EXPECT_EQ(dialog->captions.size(), 1u);

    dialog->answer = -1;
    auto refused = MakeDrawingOf(xml);
    EXPECT_THROW(refused->Build(Files({older, newer}), db, VWayDescriptor{}), VUserException);
}

TEST_F(BuildDrawing, TheSuitesGeometryDescriptionShowsTheWideningTheKilometrePostAndTheCurveMark)
{
    const auto ride = geometrydrawing::Ride();
    const auto path = folder.Path() / "ride.c4f";
    std::wstring error;
    ASSERT_TRUE(geometrydrawing::WriteMarkedRide(ride, path, error)) << WStringToUtf8(error);
    auto drawing = std::make_unique<VParameterDrawing>();
    drawing->LoadDescription(platform::ToWide(geometrydrawing::DESCRIPTION));
    drawing->SetSelectItemDialog(dialog);
    drawing->Build(Files({path}), db, VWayDescriptor{});
    ASSERT_EQ(drawing->GetAxes().size(), 3u);
    // Gauge and its norm line, curvature and the curve marking, cross level.
    EXPECT_EQ(Elements(*drawing, L"Graph"), 5u);

    VImageBuffer image = Render(*drawing);
    const geometrydrawing::VPicture picture{image.GetData(), 1000, 600};
    const auto marks = geometrydrawing::ExpectedMarks(*drawing, ride);
    EXPECT_EQ(geometrydrawing::CheckMarks(picture, marks), "");

    // The same picture in a PNG file, and the whole ride as pages of a PDF that a reader opens.
    const auto png = folder.Path() / "view.png";
    drawing->Save(png.string(), SAVE_PNG);
    const VCairoSurface saved = ReadPng(png);
    ASSERT_TRUE(saved);
    const VImageBuffer savedImage = VImageBuffer::FromSurface(saved.get());
    EXPECT_EQ(geometrydrawing::CheckMarks({savedImage.GetData(), 1000, 600}, marks), "") << "antialiased";
    const auto pdf = folder.Path() / "ride.pdf";
    drawing->SavePages(pdf.string(), SAVE_PDF);
    EXPECT_GT(PdfPageCount(pdf), 1);
    const std::string command = "pdftoppm -f 1 -singlefile -r 72 -png '" + pdf.string() + "' '" +
                                (folder.Path() / "page").string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const VCairoSurface page = ReadPng(folder.Path() / "page.png");
    ASSERT_TRUE(page) << "the first page as a picture";
    EXPECT_GT(CountInk(page.get(), 0, 0, cairo_image_surface_get_width(page.get()) - 1,
                       cairo_image_surface_get_height(page.get()) - 1),
              1000);
}

// The gauge area and the cross-level area show the coordinates: the number of every kilometre stands beside its
// line under the gauge area, and inside the bottom edge of the cross-level area, which ends at the picture's
// bottom edge where no text under it would show.
TEST_F(BuildDrawing, EveryAxesShowingTheCoordinatesLabelsItsKilometresDownToThePicturesBottomEdge)
{
    auto drawing = Geometry(WriteRide("ride.c4f", geometrydrawing::Ride()));
    VImageBuffer image = Render(*drawing);
    const geometrydrawing::VPicture picture{image.GetData(), 1000, 600};
    const auto ink = [&](int x, int y) { return picture.IsGreyInk(x, y); };
    // Kilometres 101 to 104 of the test passport begin at 1000, 2000, 3000 and 4000 m.
    const double starts[] = {1000, 2000, 3000, 4000};
    for (const std::size_t index : {0u, 2u})
    {
        const VAxes& axes = *drawing->GetAxes().at(index);
        const int bottom = static_cast<int>(axes.GetArea()->GetY() + axes.GetArea()->GetHeight());
        const bool lowest = bottom >= 600;
        EXPECT_EQ(lowest, index == 2u);
        for (const double start : starts)
        {
            SCOPED_TRACE(std::to_string(index) + " at " + std::to_string(start));
            const double line = geometrydrawing::OnPicture(axes, start, 0).x;
            // The number's box: from 3 px right of the line, 12 px high, under the edge or above it.
            const int top = lowest ? bottom - 14 : bottom + 2;
            EXPECT_GT(picture.Count(line + 16, top + 6, 6, ink), 10) << "no number right of the kilometre line";
        }
    }

    // A PDF reader finds each number twice, once under each of the two axes.
    const auto pdf = folder.Path() / "view.pdf";
    drawing->Save(pdf.string(), SAVE_PDF);
    const std::vector<std::string> words = Words(PdfText(pdf));
    for (const char* number : {"101", "102", "103", "104"})
        EXPECT_EQ(std::ranges::count(words, std::string(number)), 2) << number;
}

// The test kit's gauge is 1520 mm all along a ride without defects: its own range of one value centres the axes
// on it, so that the line runs along the middle of the area instead of far outside it.
TEST_F(BuildDrawing, AConstantChannelDrawsItsLineAlongTheMiddleOfItsAxes)
{
    const auto drawing = Built(OneArea("<static_graph name=\"Ширина\" type=\"LINE\" data_type=\"PARAMETER(WIDTH)\" "
                                       "color=\"0xff0000ff\"/>"),
                               {WriteRide("a.c4f", 10)});
    VImageBuffer image = Render(*drawing);
    const geometrydrawing::VPicture picture{image.GetData(), 1000, 600};
    const VAxes& axes = *drawing->GetAxes().at(0);
    EXPECT_EQ(axes.GetOriginY(), 1520);
    EXPECT_GT(axes.GetScaleY(), 0.01) << "a range around the value, not the finest scale";
    const VArea& area = *axes.GetArea();
    const double middle = area.GetY() + area.GetHeight() / 2;
    // Over the ride's kilometre, from 100 m to 900 m, the red line crosses every column within a pixel of the
    // middle.
    for (double x = 100; x <= 900; x += 100)
    {
        SCOPED_TRACE(x);
        const auto at = geometrydrawing::OnPicture(axes, x, 1520);
        EXPECT_NEAR(at.y, middle, 1);
        const int row = picture.TopMost(at.x, 0, static_cast<int>(area.GetY()),
                                        static_cast<int>(area.GetY() + area.GetHeight()) - 1,
                                        [&](int px, int py) { return picture.IsReddish(px, py); });
        EXPECT_NEAR(row, middle, 1);
    }
}

// With the visor shown (the toolbar's "Показать/скрыть визир"), the mouse over the gauge area shows the way
// coordinate there and the gauge value, as a PDF reader reads the drawn picture.
TEST_F(BuildDrawing, TheVisorShowsTheWayCoordinateAndTheValueUnderTheMouse)
{
    auto drawing = Geometry(WriteRide("ride.c4f", geometrydrawing::Ride()));
    Render(*drawing);
    std::shared_ptr<VAction> visor;
    for (std::size_t i = 0; i < drawing->GetToolActionCount(); ++i)
        if (drawing->GetToolAction(i)->GetName() == L"Показать/скрыть визир")
            visor = drawing->GetToolAction(i);
    ASSERT_TRUE(visor);
    visor->Execute();
    ASSERT_TRUE(drawing->GetLayer(L"Dynamic")->IsVisible());
    // Over kilometre 102, away from the widening.
    const VAxes& gauge = *drawing->GetAxes().at(0);
    const auto at = geometrydrawing::OnPicture(gauge, 2300, 1525);
    VMouseEvent motion(EVENT_MOUSE_MOTION, at.x, at.y);
    EXPECT_TRUE(drawing->ProcessEvent(motion)) << "a motion repaints";

    const auto pdf = folder.Path() / "visor.pdf";
    {
        const VCairoSurface surface(cairo_pdf_surface_create(pdf.c_str(), 1000, 600));
        cairo_t* context = cairo_create(surface.get());
        drawing->Draw(context);
        cairo_destroy(context);
    }
    const std::string text = PdfText(pdf);
    // Kilometre 102 begins at 2000 m; the mouse stands where the pixel column of 2300 m lies.
    const double x = gauge.DeviceToX(at.x - gauge.GetArea()->GetX());
    EXPECT_NEAR(x, 2300, 10);
    const std::string coordinate = (boost::format("102 км %0.0f м") % (x - 2000)).str();
    EXPECT_NE(text.find(coordinate), std::string::npos) << coordinate << " in " << text;
    EXPECT_NE(text.find("1520.00"), std::string::npos) << text;
}
