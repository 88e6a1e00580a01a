// The packages of a GORS import read ahead of its steps: the small packages of the first steps (a road's directions
// and ways) hold no place of the read-ahead, so that the large package of a later step is read before any step takes
// its own.

#include "brenk/gors/package/GorsDirectionWayImport.h"
#include "brenk/gors/package/GorsSectionAttributeImport.h"
#include "brenk/gors/package/VGorsImportContext.h"
#include "brenk/gors/package/VGorsPackageChecks.h"
#include "brenk/testkit/PassportTestData.h"

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/time/tests/WaitFor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
// Whether a line of the log names the file.
bool Logged(const VLogCapture& log, const std::string& file)
{
    const std::vector<std::string> lines = log.Lines();
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.find(file) != std::string::npos; });
}
} // namespace

// The categories of more rows than a light package has, their second file missing: the check of their package, which
// logs that file, comes while nothing is taken, behind the light directions and ways, and before the step of the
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

    VLogCapture log;
    VGorsImportContext context;
    context.folder = folder.Wide();
    const VGorsPackageChecks checks(context,
                                    {&GorsDirectionImporter(), &GorsWayImporter(), &GorsWayCategoryImporter()});
    EXPECT_TRUE(WaitFor([&] { return Logged(log, files[1].filename().string()); })) << "the categories not read";
}
