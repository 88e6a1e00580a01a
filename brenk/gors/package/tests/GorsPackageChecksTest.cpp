// The packages of a GORS import read ahead of its steps: the small packages of the first steps (a road's directions
// and ways) hold no place of the read-ahead, so that the large package of a later step is read before any step takes
// its own. The check of a package notes apart the rows that its importer's own checks refuse.

#include "brenk/gors/package/GorsDirectionWayImport.h"
#include "brenk/gors/package/GorsKilometreImport.h"
#include "brenk/gors/package/GorsSectionAttributeImport.h"
#include "brenk/gors/package/GorsSpeedImport.h"
#include "brenk/gors/package/GorsStationImport.h"
#include "brenk/gors/package/GorsStructureImport.h"
#include "brenk/gors/package/VGorsImportContext.h"
#include "brenk/gors/package/VGorsPackageChecks.h"
#include "brenk/testkit/PassportTestData.h"

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/time/tests/WaitFor.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

// The categories of more rows than a light package has, their second file a pipe: the check of their package, which
// opens that file, comes while nothing is taken, behind the light directions and ways, and before the step of the
// categories or a step before it asks for a package.
TEST(GorsPackageChecks, ALargePackageIsReadBehindTheLightOnesBeforeAnyStepTakesOne)
{
    const TempFolder folder;
    WriteGorsRows(folder.Path(), "UP", {{{"up_nom", "100"}, {"type", "Направление"}, {"name", "Главное"}}});
    WriteGorsRows(folder.Path(), "WAY", {{{"up_nom", "100"}, {"nom", "1"}}});
    const std::size_t firstFileRows = 1001;
    const std::vector<VGorsRow> rows(firstFileRows + 1, VGorsRow{{"up_nom", "100"}, {"put_nom", "1"}, {"cat", "3"}});
    const auto files = WriteGorsRows(folder.Path(), "CAT", rows, {firstFileRows});
    ASSERT_EQ(files.size(), 2u);
    std::filesystem::remove(files[1]);
    ASSERT_EQ(::mkfifo(files[1].c_str(), 0600), 0) << std::strerror(errno);

    VGorsImportContext context;
    context.folder = folder.Wide();
    const VGorsPackageChecks checks(context,
                                    {&GorsDirectionImporter(), &GorsWayImporter(), &GorsWayCategoryImporter()});
    // A writer that does not wait is let into the pipe only once the check has opened it to read; closed at once, it
    // ends the file there, and the check goes on to its end.
    int pipe = -1;
    EXPECT_TRUE(WaitFor(
        [&]
        {
            pipe = ::open(files[1].c_str(), O_WRONLY | O_NONBLOCK);
            return pipe >= 0;
        }))
        << "the categories not read";
    if (pipe >= 0)
        ::close(pipe);
}

// Packages of one way whose middle row a check of its importer refuses, by its value alone: the check of the package
// notes that row's way apart, so that the runs of the way's rows, which the extent of a commit step counts as inserts,
// are the first row and the last one only.
TEST(GorsPackageChecks, ARowThatTheImportersChecksRefuseIsNotedApartFromItsWaysRuns)
{
    struct Case
    {
        const VGorsImporter& importer;
        const char* file;
        VGorsRow tried;
        // The values of the refused row in place of the tried row's.
        std::vector<std::pair<std::string, std::string>> refusals;
    };
    const VGorsRow range{{"begin_km", "1"}, {"begin_m", "0"}, {"end_km", "2"}, {"end_m", "100"}};
    const auto with = [](VGorsRow row, const VGorsRow& more)
    {
        row.insert(row.end(), more.begin(), more.end());
        return row;
    };
    const Case cases[] = {
        {GorsStationImporter(),
         "STANKM",
         {{"code", "77"}, {"km", "12"}, {"m", "500"}},
         {{"code", "x"}, {"km", ""}, {"m", "500,5"}}},
        {GorsKilometreImporter(),
         "KM",
         {{"km", "5"}, {"begin_m", "0"}, {"end_m", "1100"}},
         {{"km", "x"}, {"begin_m", "-"}, {"end_m", "1100.5"}}},
        {GorsSpeedImporter(), "VUS", with(range, {{"vpass", "80"}}), {{"begin_km", "x"}, {"end_m", "1,5"}}},
        {GorsStructureImporter(), "ISSOEXT", with(range, {{"type", "3"}}), {{"type", "9"}, {"end_km", "x"}}},
        {GorsLongRailsImporter(), "NAKL", with(range, {{"type", "2"}}), {{"begin_m", "x"}}},
    };
    for (const Case& test : cases)
        for (const auto& [attribute, value] : test.refusals)
        {
            SCOPED_TRACE(std::string(test.file) + " " + attribute + "=" + value);
            const TempFolder folder;
            VGorsRow refused = test.tried;
            for (auto& [name, text] : refused)
                if (name == attribute)
                    text = value;
            const auto way = [&with](const VGorsRow& values) {
                return with({{"up_nom", "100"}, {"put_nom", "1"}}, values);
            };
            WriteGorsRows(folder.Path(), test.file, {way(test.tried), way(refused), way(test.tried)});
            const VGorsCheckedPackage package = CheckGorsPackage(folder.Wide(), test.importer);
            ASSERT_TRUE(package.reader && package.reader->IsValid());
            EXPECT_EQ(package.reader->Keys(),
                      (std::vector<std::vector<std::wstring>>{{L"100", L"1"}, {L"100", L"1", L""}}));
            ASSERT_FALSE(package.reader->KeyRows().empty());
            std::vector<std::pair<std::int64_t, std::int64_t>> runs;
            for (const VPackageKeys::VRowRun& run : package.reader->KeyRows().front())
                runs.emplace_back(run.first, run.last);
            EXPECT_EQ(runs, (std::vector<std::pair<std::int64_t, std::int64_t>>{{0, 0}, {2, 2}}));
        }
}
