// Where the curve statements take the passport of a ride from when the workstation is connected: the curve page
// of the main way by the ride's direction, way and date, the curve page of station ways by the ride's station
// way; a database that does not know the ride leaves the page to the copy stored in the ride file.

#include "baselib/platform/WidePaths.h"
#include "calclib/aprinfo/tests/AprinfoDbFixture.h"

#include <filesystem>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "baselib/folders/VFileName.h"
#include "baselib/folders/tests/TempFolder.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "calclib/options/VCalcOptions.h"
#include "uilib/common/tests/WxTestApp.h"
#include "uilib/htmlexport/CurveExport.h"
#include "uilib/htmlexport/tests/HtmlExportTestSupport.h"
#include "uilib/htmlexport/tests/MarkedCurveRide.h"

namespace
{
const std::wstring FallbackText = L"Будет использована априорная информация, сохраненная в файле";

class CurveExportDb : public AprinfoDb
{
protected:
    void SetUp() override
    {
        AprinfoDb::SetUp();
        EnsureWxStarted();
        VDetectOptions::Instance().GetVar(L"WIDTH_SOURCE").SetValue(L"стандарт");
        VCalcOptions::Instance().SetDefaults();
        VCalcOptions::SetInitialized();
        // Kilometres 2 to 10 of the test passport's direction 12345.
        ride.SetKilometres(2, std::vector<double>(9, 1000.0));
        ride.directionCode = 12345;
    }

    // The connection of the fixture, as the workstation hands its own to a statement.
    boost::shared_ptr<VIBDatabase> Database()
    {
        return boost::shared_ptr<VIBDatabase>(&db, [](VIBDatabase*) {});
    }

    TempFolder folder;
    testkit::VSyntheticRide ride;
};
} // namespace

TEST_F(CurveExportDb, TheStatementFindsThePassportByItsWayOrFallsBackToTheFileCopy)
{
    struct Case
    {
        const char* name;
        int selector;
        std::int32_t direction;
        bool station;
        std::string way;
        // The database knows station rides by their file name.
        std::string file;
        std::wstring reason;
    };
    const std::vector<Case> cases{
        {"main way of the database", 0, 12345, false, "1", "ride.c4f", L""},
        {"main way the database does not know", 0, 54321, false, "1", "ride.c4f",
         L"Направление/путь отсутствуют в базе"},
        {"station way of the database", 1, 0, true, "3", "ride.s4f", L""},
        {"station ride the database does not know", 1, 0, true, "3", "none.s4f", L"Отсутствует информация о поездке"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ride.directionCode = c.direction;
        ride.wayText = c.way;
        if (c.station)
            ride.SetStationRide(230000, L"Купавна", L"Парк А");
        const std::filesystem::path path = folder.Path() / c.file;
        WriteMarkedCurveRide(path, ride);
        const VFileName report(platform::ToWide(folder.Path() / "curves.html"));
        VLogCapture log;
        EXPECT_EQ(ExportCurvesHtml(c.selector, VFileName(platform::ToWide(path)), report, Database()), L"");
        if (c.reason.empty())
            EXPECT_FALSE(log.Has(LogLevelWarn, FallbackText));
        else
        {
            EXPECT_TRUE(log.Has(LogLevelError, c.reason));
            EXPECT_TRUE(log.Has(LogLevelWarn, FallbackText));
        }
        const std::string page = ReadSavedPage(folder.Path() / "curves.html");
        EXPECT_EQ(HtmlPageErrors(page), std::vector<std::string>{});
        // Both curves, each a curve row, a part row and the sub-rows of its two further train categories.
        EXPECT_EQ(HtmlTableRows(page).size(), 2u + 2 * 6);
    }
}
