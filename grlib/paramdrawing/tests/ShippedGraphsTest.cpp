// The graph descriptions that ship with the programs, read as a program reads them: from the graphics folder beside
// this test program, where the build copies them as it does beside the workstation. Each opens over a main-way and
// over a station ride of the test kit, and every graph of it is built and draws on the picture.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "baselib/folders/VDirectory.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "grlib/drawing/VLayer.h"
#include "grlib/drawing/tests/PictureFiles.h"
#include "grlib/paramdrawing/tests/GeometryDrawingChecks.h"
#include "grlib/paramdrawing/tests/ParameterDrawingFixture.h"

namespace fs = std::filesystem;

namespace
{
constexpr int WIDTH = 1000;
constexpr int HEIGHT = 600;

// The description files beside the program, in name order.
std::vector<fs::path> ShippedDescriptions()
{
    const fs::path folder = platform::ToPath(VDirectory::Instance().GetProgramGraphicsDir().GetFullName());
    std::vector<fs::path> files;
    if (fs::is_directory(folder))
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            if (entry.path().extension() == ".xml")
                files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

// The kinds of ride a filter text names, separated by ";" or ",".
std::set<std::wstring> FilterKinds(const std::wstring& filter)
{
    std::set<std::wstring> kinds;
    std::size_t start = 0;
    for (std::size_t end; (end = filter.find_first_of(L";,", start)) != std::wstring::npos; start = end + 1)
        kinds.insert(filter.substr(start, end - start));
    kinds.insert(filter.substr(start));
    return kinds;
}

// The marked test ride with a gradient of 2 per mille for its first half and -3 after, from which the profile is
// built, and a bump on each channel that the test kit leaves at 0 (a series of zeros counts as not measured); a
// station ride when the kind says so.
fs::path WriteGradientRide(const fs::path& path, bool station)
{
    testkit::VSyntheticRide ride = geometrydrawing::Ride();
    for (const std::int32_t code :
         {PRM_PIT_LEFT, PRM_PIT_RIGHT, PRM_RICH_LEFT, PRM_RICH_RIGHT, PRM_WEAR_LEFT, PRM_WEAR_RIGHT})
        ride.AddDefect({code, 1500, 40, 8});
    if (station)
        ride.SetStationRide(1001, L"Южная Сортировочная", L"Парк А");
    fs::create_directories(path.parent_path());
    std::wstring error;
    EXPECT_TRUE(geometrydrawing::WriteMarkedRide(ride, path, error)) << WStringToUtf8(error);
    VDataSet data;
    EXPECT_TRUE(data.Open(platform::ToWide(path), VFileOpenMode::ReadWrite) && data.Load(PRM_ABS_COORD))
        << WStringToUtf8(data.GetLastError());
    VParameter& gradient = data.GetParameter(PRM_GRADIENT);
    const VAbsCoordData& coords = data.GetAbsCoord();
    gradient.Create(coords.GetCount(), 1, 0.0f);
    for (std::uint64_t i = 0; i < coords.GetCount(); ++i)
        gradient.GetItem(i) = coords.GetItem(i) < ride.GetLength() / 2 ? 2.0f : -3.0f;
    gradient.ResetCaches();
    gradient.loaded = true;
    data.MarkChanged(PRM_GRADIENT);
    EXPECT_TRUE(data.Save(std::wstring())) << WStringToUtf8(data.GetLastError());
    return path;
}

// The pixels that the element alone inks on a white picture of the drawing's size.
int InkOf(VElement& element)
{
    VCairoSurface surface;
    StoreSurface(surface, cairo_image_surface_create(CAIRO_FORMAT_RGB24, WIDTH, HEIGHT));
    VCairoContext context(cairo_create(surface.get()));
    cairo_set_source_rgb(context.get(), 1, 1, 1);
    cairo_paint(context.get());
    element.Render(context.get());
    cairo_surface_flush(surface.get());
    return CountInk(surface.get(), 0, 0, WIDTH - 1, HEIGHT - 1);
}

class ShippedGraphs : public ParameterDrawingFixture
{
};
} // namespace

TEST_F(ShippedGraphs, TheProgramFolderHoldsTheStandardGraphsForMainWayAndStationRides)
{
    std::set<std::wstring> names;
    for (const fs::path& file : ShippedDescriptions())
    {
        VParameterDrawing drawing;
        drawing.LoadDescription(platform::ToWide(file));
        SCOPED_TRACE(file.string());
        EXPECT_TRUE(names.insert(drawing.GetName()).second) << "a name used twice";
        EXPECT_FALSE(drawing.GetDescription().areas.empty());
        const std::set<std::wstring> kinds = FilterKinds(drawing.GetFilter());
        EXPECT_TRUE(kinds.contains(L"main") && kinds.contains(L"station"));
    }
    EXPECT_EQ(names, (std::set<std::wstring>{L"Геометрия", L"Зазоры", L"Износ", L"План и кривые", L"Профиль"}));
}

TEST_F(ShippedGraphs, EveryGraphOfEachDescriptionIsBuiltAndDrawsOverMainWayAndStationRides)
{
    const std::vector<fs::path> descriptions = ShippedDescriptions();
    ASSERT_FALSE(descriptions.empty());
    for (const bool station : {false, true})
    {
        const fs::path ride =
            WriteGradientRide(folder.Path() / (station ? "станция" : "перегон") / testkit::RideFileName, station);
        for (const fs::path& file : descriptions)
        {
            SCOPED_TRACE((station ? "station ride, " : "main-way ride, ") + file.filename().string());
            VLogCapture log;
            VParameterDrawing drawing;
            drawing.LoadDescription(platform::ToWide(file));
            drawing.SetSelectItemDialog(dialog);
            drawing.Build(Files({ride}), db, VWayDescriptor{});
            for (const std::string& error : log.Texts(LogLevelError))
                ADD_FAILURE() << error;

            // One ride: every graph entry gives one element.
            std::size_t entries = 0;
            for (const VAreaDescription& area : drawing.GetDescription().areas)
                entries += area.axes.graphs.size();
            const std::shared_ptr<VLayer> graphs = drawing.GetLayer(L"Graph");
            ASSERT_EQ(graphs->GetElementCount(), entries);

            drawing.SetResolution(96, 96);
            drawing.SetSize(WIDTH, HEIGHT);
            drawing.AutoScaleY();
            drawing.RenderImage();
            for (std::size_t i = 0; i < graphs->GetElementCount(); ++i)
                EXPECT_GT(InkOf(*graphs->GetElement(i)), 50) << "element " << i << " draws nothing";
        }
    }
}
