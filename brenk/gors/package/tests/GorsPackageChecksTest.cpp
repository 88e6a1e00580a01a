// The packages of a GORS import read ahead of its steps: the small packages of the first steps (a road's directions
// and ways) hold no place of the read-ahead, so that the large package of a later step is read before any step takes
// its own.

#include "brenk/gors/package/GorsDirectionWayImport.h"
#include "brenk/gors/package/GorsSectionAttributeImport.h"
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
#include <cstring>
#include <filesystem>
#include <string>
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
