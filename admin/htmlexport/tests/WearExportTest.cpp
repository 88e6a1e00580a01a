// The wear statements on test-kit rides: their failures and texts, the saved pages and CSV table, their rows
// against the ride's known values.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "admin/htmlexport/ControlSectionExport.h"
#include "admin/htmlexport/PressedSectionExport.h"
#include "admin/htmlexport/WearExport.h"
#include "admin/htmlexport/tests/HtmlExportTestSupport.h"
#include "baselib/folders/VFileName.h"
#include "baselib/folders/tests/TempFolder.h"
#include "baselib/strlib/Strings.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/options/VDetectOptions.h"
#include "uilib/common/tests/WxTestApp.h"

namespace fs = std::filesystem;

namespace
{
using VExporter = std::function<std::wstring(const VFileName&, const VFileName&)>;

struct VExporterCase
{
    std::string name;
    VExporter run;
};

const std::vector<VExporterCase>& Exporters()
{
    static const std::vector<VExporterCase> exporters{
        {"control sections", [](const VFileName& r, const VFileName& p) { return ExportControlSectionsHtml(r, p, {}); }},
        {"continuous wear", [](const VFileName& r, const VFileName& p) { return ExportContinuousWearHtml(r, p, {}); }},
        {"PR/NPK", [](const VFileName& r, const VFileName& p) { return ExportPrNpkHtml(r, p, {}); }},
        {"pressed sections", [](const VFileName& r, const VFileName& p) { return ExportPressedSectionsHtml(r, p, {}); }},
    };
    return exporters;
}

class WearExportTest : public testing::Test
{
protected:
    void SetUp() override
    {
        EnsureWxStarted();
        VDetectOptions::Instance().SetDefaults();
        VDetectOptions::SetInitialized();
        VCalcOptions::Instance().SetDefaults();
        VCalcOptions::SetInitialized();
        ridePath = folder.Path() / "ride.c4f";
    }

    VFileName Ride() const { return VFileName(ridePath.wstring()); }
    VFileName Report(const std::string& name) const { return VFileName((folder.Path() / name).wstring()); }
    std::string Page(const std::string& name) const { return ReadSavedPage(folder.Path() / name); }

    TempFolder folder;
    fs::path ridePath;
    testkit::VSyntheticRide ride;
};
} // namespace

TEST_F(WearExportTest, AMissingRideIsNamedByEveryStatementAndNoPageIsWritten)
{
    for (const VExporterCase& exporter : Exporters())
    {
        SCOPED_TRACE(exporter.name);
        EXPECT_EQ(exporter.run(Ride(), Report("page.html")), L"Не доступен локальный файл " + Ride().GetFullName());
    }
    // The stock-rail wear names no path.
    for (const int selector : {1, 2})
        EXPECT_EQ(ExportStockRailWearHtml(selector, Ride(), Report("page.html"), {}), L"Не доступен локальный файл");
    EXPECT_FALSE(fs::exists(folder.Path() / "page.html"));
}
