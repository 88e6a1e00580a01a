#pragma once

// The GORS import tests' situation: a database of the suite's schema on the real server per test, a
// connection to it with the road "1" of the generated packages, a Cyrillic package folder and the import
// context over both.

#include "brenk/gors/package/VGorsImportContext.h"
#include "brenk/gors/package/VGorsImportRun.h"
#include "brenk/passport/tests/PassportDbTest.h"
#include "brenk/testkit/PassportTestData.h"
#include "dblib/dblib/tests/VIBTestDatabase.h"

#include <memory>
#include <string>
#include <vector>

class GorsDbTest : public VPassportDbTest
{
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;
    // The test's database of the kind (OpenTestDatabase; SetUp opens the server's) and the context over it.
    void SetUpOfKind(VDatabaseKind kind);

    // The toolkit started and the application account made the test server's, as a run of the driver needs them: the
    // index statistics that it renews after the kilometres connect again with that account.
    static void PrepareDriverRuns();
    // The audit rows of the context's import: "kind|code|description".
    std::vector<std::string> Audit();
    // The importer run as the driver runs it, on a worker thread of its own; its progress afterwards.
    const VImportCounter& Run(const VGorsImporter& importer);
    // A direction and a way inserted, and entered into the context's tables.
    void AddWay(int directionId, const std::string& directionCode, int type, int wayId, const std::string& wayCode);
    // Road 2 added; way 11 runs through road 1's distance up to km 5 and through road 2's from there to km 20.
    void SplitWay11BetweenRoads1And2();

    VGorsImportContext context;
    std::unique_ptr<VImportCounter> progress;
};
