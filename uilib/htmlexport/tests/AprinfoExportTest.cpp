// The a-priori statement of both ways, from the passport copy of the ride file when there is no database.

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/strlib/Strings.h"
#include "dblib/dblib/VIBDatabase.h"
#include "uilib/htmlexport/AprinfoExport.h"
#include "uilib/htmlexport/tests/RideStatementTest.h"

namespace
{
using VAprinfoExportTest = VRideStatementTest;
} // namespace

// Each way runs twice, with a null pointer and with a connection that was never opened. In all
// four cases the export must return an empty text, warn that the stored copy is used and still
// write a full page.
TEST_F(VAprinfoExportTest, BothWaysWriteThePassportPageOfTheFileCopyWithoutARideHeading)
{
    ride.Write(ridePath);
    struct Case
    {
        int selector;
        boost::shared_ptr<VIBDatabase> database; // none, or a connection that is not open
    };
    const std::vector<Case> cases{{APRINFO_EXPORT_MAIN_WAY, nullptr},
                                  {APRINFO_EXPORT_STATION_WAY, nullptr},
                                  {APRINFO_EXPORT_MAIN_WAY, boost::make_shared<VIBDatabase>()},
                                  {APRINFO_EXPORT_STATION_WAY, boost::make_shared<VIBDatabase>()}};
    for (std::size_t i = 0; i < cases.size(); ++i)
    {
        const Case& c = cases[i];
        SCOPED_TRACE(i);
        // A new capture for each case, so the warning must come from this case's own export. The
        // page name carries the index for the same reason: a page written by an earlier case can't
        // pass for this one.
        VLogCapture log;
        const std::string name = "aprinfo" + std::to_string(i) + ".html";
        EXPECT_EQ(WStringToUtf8(ExportAprinfoHtml(c.selector, Ride(), Report(name), c.database)), "");
        EXPECT_TRUE(log.Has(LogLevelWarn, L"Будет использована априорная информация, сохраненная в файле"));
        const std::string page = ReadReport(name);
        EXPECT_TRUE(HtmlPageErrors(page).empty());
        EXPECT_NE(page.find("<title>Информация об априорных данных</title>"), std::string::npos);
        EXPECT_NE(page.find("<h3>Информация об априорных данных</h3>"), std::string::npos);
        // The kilometres of the test kit's passport.
        EXPECT_NE(page.find(">109<"), std::string::npos);
        // The ride's path must not appear anywhere on the page, not only in the heading.
        EXPECT_EQ(page.find(ridePath.string()), std::string::npos);
        // The closing tags with their line ends are 16 characters, so nothing may follow them.
        EXPECT_EQ(page.substr(page.size() - 16), "</body>\n</html>\n");
    }
}
