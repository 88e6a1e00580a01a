// The failures of the tape, side-track, statistics, profile and PPR statements: each with its message, and no
// page left behind.

#include <functional>

#include "admin/htmlexport/PprExport.h"
#include "admin/htmlexport/ProfileExport.h"
#include "admin/htmlexport/SidewayExport.h"
#include "admin/htmlexport/StatisticsExport.h"
#include "admin/htmlexport/TapeImageExport.h"
#include "admin/htmlexport/tests/StatsExportFixture.h"
#include "baselib/strlib/Strings.h"
#include "c4flib/paramdesc/parameters.h"

namespace
{
using VExporter = std::function<std::wstring(const VFileName&, const VFileName&)>;

struct VExporterCase
{
    const char* name;
    VExporter run;
};

const std::vector<VExporterCase> Exporters = {
    {"tape images", [](const VFileName& r, const VFileName& p) { return ExportTapeImagesHtml(r, p, nullptr); }},
    {"side tracks", [](const VFileName& r, const VFileName& p) { return ExportSidewaysHtml(r, p, nullptr); }},
    {"km statistics",
     [](const VFileName& r, const VFileName& p) { return ExportKmStatisticsHtml(KM_STATISTICS, r, p, nullptr); }},
    {"picket statistics",
     [](const VFileName& r, const VFileName& p) { return ExportKmStatisticsHtml(PICKET_STATISTICS, r, p, nullptr); }},
    {"profile elements",
     [](const VFileName& r, const VFileName& p) { return ExportProfileElementsOnRailTypesHtml(r, p, nullptr); }},
    {"slope changes",
     [](const VFileName& r, const VFileName& p) { return ExportSlopeOnRailTypesHtml(r, p, nullptr); }},
    {"PPR statistics",
     [](const VFileName& r, const VFileName& p) { return ExportPprStatisticsHtml(r, p, nullptr); }},
    {"PPR graphs", [](const VFileName& r, const VFileName& p) { return ExportPprGraphsHtml(r, p, nullptr); }},
};

const VExporter& ExporterOf(const std::string& name)
{
    for (const VExporterCase& exporter : Exporters)
        if (name == exporter.name)
            return exporter.run;
    throw std::invalid_argument(name);
}
} // namespace

TEST_F(VStatsExportTest, EveryStatementOfAMissingRideNamesItsPathAndWritesNoPage)
{
    for (const VExporterCase& exporter : Exporters)
    {
        SCOPED_TRACE(exporter.name);
        EXPECT_EQ(WStringToUtf8(exporter.run(Ride(), Report("page.html"))),
                  WStringToUtf8(L"Не доступен локальный файл " + Ride().GetFullName()));
        EXPECT_FALSE(std::filesystem::exists(folder.Path() / "page.html"));
    }
}

TEST_F(VStatsExportTest, AStatementWithoutItsBlockEndsWithTheBlocksMessage)
{
    ride.Write(ridePath);
    struct VCase
    {
        const char* exporter;
        std::wstring message;
    };
    const std::vector<VCase> cases = {
        {"tape images", MakeNotLoadedText(PRM_TRACKMEASURE, L"Отсутствует блок данных в файле")},
        {"side tracks", L"Не загружены боковые пути"},
        {"PPR graphs", MakeNotLoadedText(PRM_PPR_GRAPH, L"Отсутствует блок данных в файле")},
    };
    for (const VCase& test : cases)
    {
        SCOPED_TRACE(test.exporter);
        EXPECT_EQ(WStringToUtf8(ExporterOf(test.exporter)(Ride(), Report("page.html"))),
                  WStringToUtf8(test.message));
        EXPECT_FALSE(std::filesystem::exists(folder.Path() / "page.html"));
    }
}

TEST_F(VStatsExportTest, APageThatCannotBeSavedNamesItsPath)
{
    ride.Write(ridePath);
    const VFileName report = Report("missing/stat_km.html");
    EXPECT_EQ(WStringToUtf8(ExporterOf("km statistics")(Ride(), report)),
              WStringToUtf8(L"Не удалось сохранить файл: " + report.GetFullName()));
}
