#pragma once

// The ride of the tests of the tape, side-track, statistics, profile and PPR statements: a test-kit ride in a temp
// folder, changed where a statement needs a block the kit does not write through the data set's own save, and the
// saved pages read back.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <vector>
#include <string>

#include "baselib/folders/VFileName.h"
#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/WidePaths.h"
#include "c4flib/VMappedFile.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/options/VDetectOptions.h"
#include "dblib/dblib/VIBDatabase.h"
#include "uilib/common/tests/WxTestApp.h"
#include "uilib/htmlexport/PprExport.h"
#include "uilib/htmlexport/ProfileExport.h"
#include "uilib/htmlexport/SidewayExport.h"
#include "uilib/htmlexport/StatisticsExport.h"
#include "uilib/htmlexport/TapeImageExport.h"
#include "uilib/htmlexport/tests/HtmlExportTestSupport.h"

class VStatsExportTest : public VStatementTest
{
protected:
    // The written ride opened for writing, changed and saved.
    void ChangeRide(const std::function<void(VDataSet&)>& change) const
    {
        VDataSet data;
        ASSERT_TRUE(data.Open(platform::ToWide(ridePath), VFileOpenMode::ReadWrite)) << data.GetLastError();
        change(data);
        ASSERT_TRUE(data.Save(L"")) << data.GetLastError();
    }

    // A series of the same value at every frame, to be saved with the ride.
    static void SetSeries(VDataSet& data, std::int32_t code, float value)
    {
        VParameter& series = data.GetParameter(code);
        series.Create(data.GetFrameCount(), 0, value);
        series.ResetCaches();
        data.MarkChanged(code);
    }

    // The saved page, which must parse without a complaint.
    std::string Page(const std::string& name) const
    {
        const std::string text = ReadSavedPage(folder.Path() / name);
        const std::vector<std::string> errors = HtmlPageErrors(text);
        EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
        return text;
    }

    static bool Contains(const std::string& text, const std::string& part)
    {
        return text.find(part) != std::string::npos;
    }

    static std::size_t Count(const std::string& text, const std::string& part)
    {
        std::size_t count = 0;
        for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++count;
        return count;
    }
};

// Every statement of these tests as the dispatcher calls it.
using VDatabasePtr = boost::shared_ptr<VIBDatabase>;
using VExporter = std::function<std::wstring(const VFileName&, const VFileName&, const VDatabasePtr&)>;

struct VExporterCase
{
    const char* name;
    VExporter run;
};

inline const std::vector<VExporterCase> Exporters = {
    {"tape images", ExportTapeImagesHtml},
    {"side tracks", ExportSidewaysHtml},
    {"km statistics",
     [](const VFileName& r, const VFileName& p, const VDatabasePtr& d) {
         return ExportKmStatisticsHtml(KM_STATISTICS, r, p, d);
     }},
    {"picket statistics",
     [](const VFileName& r, const VFileName& p, const VDatabasePtr& d) {
         return ExportKmStatisticsHtml(PICKET_STATISTICS, r, p, d);
     }},
    {"profile elements", ExportProfileElementsOnRailTypesHtml},
    {"slope changes", ExportSlopeOnRailTypesHtml},
    {"PPR statistics", ExportPprStatisticsHtml},
    {"PPR graphs", ExportPprGraphsHtml},
};

inline const VExporter& ExporterOf(const std::string& name)
{
    for (const VExporterCase& exporter : Exporters)
        if (name == exporter.name)
            return exporter.run;
    throw std::invalid_argument(name);
}
