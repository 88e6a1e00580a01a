// The passport of the axle-box statement from a scratch suite database: the way positions of the peaks follow the
// database's kilometres (kilometre 5 is 1099 m long there), and a ride the database does not know is logged and
// takes the passport of its file.

#include "baselib/platform/WidePaths.h"
#include "calclib/aprinfo/tests/AprinfoDbFixture.h"

#include <filesystem>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "baselib/folders/VFileName.h"
#include "baselib/folders/tests/TempFolder.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "uilib/common/tests/WxTestApp.h"
#include "uilib/htmlexport/AccelerationExport.h"
#include "uilib/htmlexport/tests/ExtraChannels.h"
#include "uilib/htmlexport/tests/HtmlExportTestSupport.h"

namespace
{
class AccelerationExportDb : public AprinfoDb
{
protected:
    // A ride of the kit over kilometres 2 to 10 of the test passport's direction 12345, way 1, with one peak of
    // the left rail 6200 m from its start.
    void SetUp() override
    {
        AprinfoDb::SetUp();
        EnsureWxStarted();
        database = boost::make_shared<VIBDatabase>();
        Connect(*database);
        ride.SetStep(1.0);
        ride.SetKilometres(2, std::vector<double>(9, 1000.0));
        ride.directionCode = 12345;
        path = folder.Path() / testkit::RideFileName;
    }

    // The way position of the peak's row.
    std::string PeakPosition()
    {
        ride.Write(path);
        WriteExtraChannels(path, AxleBoxChannels(Spikes({{6200.0, 7.0}}), Step(0, 0, 0, 0)));
        const VFileName report(platform::ToWide(folder.Path() / "usk_buks.html"));
        EXPECT_EQ(ExportAxleBoxAccelerationsHtml(VFileName(platform::ToWide(path)), report, database), L"");
        const auto rows = HtmlTableRows(ReadSavedPage(folder.Path() / "usk_buks.html"), 0);
        EXPECT_EQ(rows.size(), 2u);
        return rows.size() == 2 ? rows[1][0] : "";
    }

    TempFolder folder;
    testkit::VSyntheticRide ride;
    std::filesystem::path path;
    boost::shared_ptr<VIBDatabase> database;
};
} // namespace

TEST_F(AccelerationExportDb, ThePeaksArePlacedByTheDatabasesKilometres)
{
    VLogCapture log;
    // The database's absolute coordinate is 1000 km + m, 99 m more after its long kilometre 5: 6200 m is its
    // kilometre 6 metre 101 (the ride file's own passport has it at kilometre 8 metre 200).
    EXPECT_EQ(PeakPosition(), "6 км 101 м");
    EXPECT_TRUE(log.Texts(LogLevelError).empty());
}

TEST_F(AccelerationExportDb, ARideTheDatabaseDoesNotKnowIsLoggedAndPlacedByItsFile)
{
    ride.directionCode = 10101;
    VLogCapture log;
    EXPECT_EQ(PeakPosition(), "8 км 200 м");
    EXPECT_FALSE(log.Texts(LogLevelError).empty());
}
