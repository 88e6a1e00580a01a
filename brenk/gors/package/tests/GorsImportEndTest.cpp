// The GORS driver when the program gets SIGTERM during a run, in a process of its own: the request stays for the
// rest of the process. The run ends before its next step, and its summary says so and names that step.

#include "brenk/gors/package/GorsImportDriver.h"
#include "brenk/gors/package/tests/GorsTestDatabase.h"

#include "baselib/strlib/Strings.h"
#include "uilib/common/tests/WxTestApp.h"
#include "uilib/database/VEditBaseDialog.h"
#include "uilib/program/VProgramTermination.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

TEST_F(GorsDbTest, ARunEndedBySigtermIsStoredAsEndedEarlyAndNamesTheStepItReached)
{
    EnsureWxStarted();
    const VTestDbSettings settings = VTestDbSettings::FromEnvironment();
    SetApplicationDbAccount({settings.user, settings.password});
    WriteGorsRows(folder, "UP", {{{"up_nom", "1000"}, {"type", "Направление"}, {"name", "Главное"}}});
    WriteGorsRows(folder, "WAY", {{{"up_nom", "1000"}, {"nom", "1"}}});
    // The signal as the system sends it, taken by the program's end; the main window's close is left to the test.
    VProgramTermination::Instance().Take([] {});
    ASSERT_EQ(kill(getpid(), SIGTERM), 0);
    const auto& importers = GorsImporters();
    {
        VModalDialogRecorder boxes;
        EXPECT_TRUE(RunGorsImport(nullptr, context, std::vector<bool>(importers.size(), true), [] { return true; }));
    }
    EXPECT_TRUE(VProgramTermination::Instance().IsRequested());
    const std::vector<std::string> summary =
        Rows("select description from srv_report where import_num = " + std::to_string(context.importNumber) +
             " and description starting with 'Импортировано:'");
    ASSERT_EQ(summary.size(), 1u);
    EXPECT_EQ(summary[0].find("Импорт выполнен за"), std::string::npos) << summary[0];
    const std::size_t named = summary[0].find("Импорт прерван на шаге «");
    ASSERT_NE(named, std::string::npos) << summary[0];
    EXPECT_NE(summary[0].find(": этот шаг и следующие не выполнены", named), std::string::npos) << summary[0];
    // The step named is the first that did not run: each before it wrote its count line.
    const std::string step =
        summary[0].substr(named + std::string("Импорт прерван на шаге «").size(),
                          summary[0].find("»", named) - named - std::string("Импорт прерван на шаге «").size());
    const auto reached =
        std::find_if(importers.begin(), importers.end(),
                     [&](const VGorsImporter* importer) { return WStringToUtf8(importer->title) == step; });
    ASSERT_NE(reached, importers.end()) << step;
    EXPECT_EQ(Rows("select count(*) from srv_report where import_num = " + std::to_string(context.importNumber) +
                   " and description starting with 'Импортировано ' and description not starting with "
                   "'Импортировано:'"),
              std::vector<std::string>{std::to_string(reached - importers.begin())});
}
