// The passport of the statistics and profile statements from a connected database that does not know the ride's
// way: the PPR statistics, which need the database's passport, end with the loader's text; the others take the
// passport stored in the ride file.

#include <clocale>
#include <memory>

#include <boost/make_shared.hpp>

#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "baselib/time/VDateTime.h"
#include "c4flib/paramdesc/parameters.h"
#include "dblib/dblib/VIBService.h"
#include "dblib/dblib/tests/VIBTestDatabase.h"
#include "uilib/htmlexport/tests/StatsExportFixture.h"

namespace
{
// Runs exporters against a scratch database that is built once for the suite and handed to each of
// them as a live connection. An exception while building it does not leave the suite setup: its
// text is kept, and SetUp compares that text with the empty string before it touches the database.
// A failed build therefore shows its reason as a test failure instead of a null pointer being
// dereferenced. The test first asks the passport loader itself for its message, then expects that
// message from the one exporter that cannot do without the database.
class VStatsExportDbTest : public VStatsExportTest
{
protected:
    // A suite database without a passport, made once for the suite.
    static void SetUpTestSuite()
    {
        std::setlocale(LC_CTYPE, "C.UTF-8");
        try
        {
            const auto settings = VTestDbSettings::FromEnvironment();
            SetServiceAdminAccount({settings.user, settings.password});
            Suite() = std::make_unique<VScratchDatabase>(
                "stats-export", VScratchCharset::Utf8,
                std::vector<std::string>{TG_SQL_DIR "/create.sql", TG_SQL_DIR "/insert.sql"});
        }
        catch (const std::exception& error)
        {
            Failure() = error.what();
        }
    }
    // Releases the scratch database once the last test has run, rather than leaving it to the
    // destruction of statics at program exit.
    static void TearDownTestSuite() { Suite().reset(); }

    void SetUp() override
    {
        // Set again for each test, because TearDown puts the locale back to "C" after the one
        // before.
        ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
        // A fatal failure here makes GoogleTest skip the test body, so neither the connection
        // below nor the exporters run without a database.
        ASSERT_EQ(Failure(), "");
        VStatsExportTest::SetUp();
        const auto settings = VTestDbSettings::FromEnvironment();
        database = boost::make_shared<VIBDatabase>();
        database->Connect(settings.server.c_str(), Suite()->Path().c_str(), settings.user.c_str(),
                          settings.password.c_str(), VConnectLogging::Quiet);
    }
    void TearDown() override { std::setlocale(LC_CTYPE, "C"); }

    static std::unique_ptr<VScratchDatabase>& Suite()
    {
        static std::unique_ptr<VScratchDatabase> suite;
        return suite;
    }
    static std::string& Failure()
    {
        static std::string failure;
        return failure;
    }

    boost::shared_ptr<VIBDatabase> database;
};
} // namespace

TEST_F(VStatsExportDbTest, OnlyThePprStatisticsNeedThePassportOfTheDatabase)
{
    ride.AddChannel(PRM_PPR_WIDTH);
    ride.Write(ridePath);
    VDataSet data;
    ASSERT_TRUE(data.Open(platform::ToWide(ridePath), VFileOpenMode::Read));
    // The load is expected to fail; it is made only to obtain the loader's own wording, so the
    // test does not repeat that text.
    ASSERT_FALSE(data.LoadAprinfoFromDB(*database, VDateTime()));
    const std::wstring loaderText = data.GetAprinfo().message;
    // An empty text would turn the first case below into one that expects success.
    ASSERT_FALSE(loaderText.empty());

    struct VCase
    {
        const char* exporter;
        std::wstring result;
    };
    const std::vector<VCase> cases = {
        {"PPR statistics", loaderText},
        {"km statistics", L""},
        {"picket statistics", L""},
    };
    for (const VCase& test : cases)
    {
        SCOPED_TRACE(test.exporter);
        EXPECT_EQ(WStringToUtf8(ExporterOf(test.exporter)(Ride(), Report("page.html"), database)),
                  WStringToUtf8(test.result));
        // An empty expected result stands for success, so the page must exist exactly when no
        // message is expected.
        EXPECT_EQ(std::filesystem::exists(folder.Path() / "page.html"), test.result.empty());
        // The cases share one file name: a page left by the km statistics would satisfy the check
        // for the picket statistics. Removing a file that is not there is no error, as after the
        // PPR case.
        std::filesystem::remove(folder.Path() / "page.html");
    }
}
