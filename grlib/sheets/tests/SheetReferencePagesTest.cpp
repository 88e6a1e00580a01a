// The first page of a kilometre document of each sheet, as a PDF reader shows it: the geometry, extra and extra
// 2230 sheets draw one kilometre of a synthetic ride with defects, write its document, pdftoppm turns the first
// page into a PNG at 30 dpi, and the picture must match the sheet's reference picture in tests/data within a
// tolerance, below the header line (which shows the time of drawing). TG_WRITE_REFERENCE_PAGES=1 writes the
// references instead, after a change of a sheet that was looked at and found right.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "baselib/platform/WidePaths.h"
#include "baselib/settings/DeveloperSettings.h"
#include "grlib/sheets/VKESPExtraGraph.h"
#include "grlib/sheets/VKESPExtraGraph2230.h"
#include "grlib/sheets/VKESPGeometryGraph.h"
#include "grlib/sheets/tests/ExtraSheetTestSupport.h"

namespace
{
namespace fs = std::filesystem;

// A pixel differs when one of its channels differs by more than this.
constexpr int CHANNEL_TOLERANCE = 64;
// The differing pixels a page may have: a few antialiased edges. A strip's graph without its 8 mm bump differs in
// some 50 to 90 pixels.
constexpr long PIXEL_TOLERANCE = 30;
// The header line stands in the top margin of 0.4 cm of the sheet: the rows above it at 30 dpi of a page whose
// points are the sheet's 300 dpi units.
constexpr int HEADER_ROWS = static_cast<int>(0.4 * 300 / 2.54 * 30 / 72) - 1;

struct VSheetKind
{
    const char* name;
    const wchar_t* savePolicy;
    std::function<std::unique_ptr<VKESPGraph>(const std::wstring& out)> make;
};

// Every PDF document the sheet wrote for its kilometre.
std::vector<fs::path> KmDocuments(const fs::path& out)
{
    std::vector<fs::path> documents;
    if (fs::exists(out / "Графики"))
        for (const auto& entry : fs::directory_iterator(out / "Графики"))
            documents.push_back(entry.path());
    return documents;
}

// The first page of the document at 125 dpi (1462 × 1034 pixels for A4) as pdftoppm writes it; empty when pdftoppm
// fails.
fs::path FirstPagePng(const fs::path& document, const fs::path& prefix)
{
    const std::string command =
        "pdftoppm -r 125 -f 1 -l 1 -singlefile -png '" + document.string() + "' '" + prefix.string() + "' 2>&1";
    if (std::system(command.c_str()) != 0)
        return {};
    return prefix.string() + ".png";
}

// Pixels of the two pictures below the header that differ in a channel by more than the tolerance; -1 when the
// sizes differ.
long DifferingPixels(cairo_surface_t* a, cairo_surface_t* b)
{
    const int width = cairo_image_surface_get_width(a);
    const int height = cairo_image_surface_get_height(a);
    if (width != cairo_image_surface_get_width(b) || height != cairo_image_surface_get_height(b))
        return -1;
    long differing = 0;
    for (int y = HEADER_ROWS; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const std::uint32_t p = PixelOf(a, x, y);
            const std::uint32_t q = PixelOf(b, x, y);
            for (int shift : {0, 8, 16})
                if (std::abs(static_cast<int>((p >> shift) & 0xFF) - static_cast<int>((q >> shift) & 0xFF)) >
                    CHANNEL_TOLERANCE)
                {
                    ++differing;
                    break;
                }
        }
    return differing;
}

class SheetReferencePages : public testing::Test
{
protected:
    void SetUp() override
    {
        InstallDefaultDetectOptions();
        VCalcOptions::SetInitialized();
        testkit::VSyntheticRide ride;
        ride.SetStep(1);
        // A bump of the left rail, a widening and cross level on the second kilometre; wear of the right rail.
        ride.AddDefect({PRM_PIT_LEFT, 1300, 10, 8});
        ride.AddDefect({PRM_WIDTH, 1500, 8, 14});
        ride.AddDefect({PRM_LEVEL, 1800, 10, 20});
        ride.AddChannel(PRM_PPR_IZN_INT_LEFT);
        ride.AddChannel(PRM_PPR_IZN_INT_RIGHT);
        ride.AddDefect({PRM_PPR_IZN_INT_RIGHT, 1700, 20, 10});
        ride.Write(folder.Path() / "reference.c4f");
        std::vector<std::int32_t> codes = ExtraSheetCodes();
        for (std::int32_t code : {PRM_LEVEL, PRM_CURV, PRM_PIT_LEFT, PRM_PIT_RIGHT, PRM_RICH_LEFT, PRM_RICH_RIGHT})
            codes.push_back(code);
        for (const VKESPKmDataPtr& km : RideKilometres(folder.Path() / "reference.c4f", 3000, {}, codes))
            if (km->km == 101)
                kilometre = km;
    }

    VScopedDetectOption gaugeSource{L"WIDTH_SOURCE", L"стандарт"};
    TempFolder folder;
    VKESPKmDataPtr kilometre;
};
} // namespace

TEST_F(SheetReferencePages, EachSheetsFirstPageMatchesItsReference)
{
    const std::vector<VSheetKind> kinds = {
        {"geometry", L"SAVE_POLICY_GEOMETRY",
         [](const std::wstring& out) { return std::make_unique<VKESPGeometryGraph>(out, L"", L"ride"); }},
        {"extra", L"SAVE_POLICY_EXTRA",
         [](const std::wstring& out) { return std::make_unique<VKESPExtraGraph>(out, L"", L"ride"); }},
        {"extra2230", L"SAVE_POLICY_EXTRA_2330",
         [](const std::wstring& out) { return std::make_unique<VKESPExtraGraph2230>(out, L"", L"ride"); }},
    };
    ASSERT_TRUE(kilometre);
    const bool write = std::getenv("TG_WRITE_REFERENCE_PAGES") != nullptr;
    for (const VSheetKind& kind : kinds)
    {
        SCOPED_TRACE(kind.name);
        const fs::path out = folder.Path() / kind.name;
        VScopedDetectOption save(kind.savePolicy, L"все");
        kind.make(platform::ToWide(out))->DrawKm(kilometre, VSituation::Instance());
        const std::vector<fs::path> documents = KmDocuments(out);
        ASSERT_EQ(documents.size(), 1u);
        const fs::path page = FirstPagePng(documents.front(), folder.Path() / kind.name);
        ASSERT_FALSE(page.empty()) << "pdftoppm did not read " << documents.front();
        const fs::path reference = fs::path(TG_SHEET_REFERENCES) / (std::string(kind.name) + ".png");
        if (write)
        {
            fs::copy_file(page, reference, fs::copy_options::overwrite_existing);
            continue;
        }
        const VCairoSurface shown = ReadPng(page);
        const VCairoSurface expected = ReadPng(reference);
        ASSERT_TRUE(shown && expected);
        const long differing = DifferingPixels(shown.get(), expected.get());
        ASSERT_GE(differing, 0) << "the page is not of the reference's size";
        EXPECT_LE(differing, PIXEL_TOLERANCE);
    }
}
