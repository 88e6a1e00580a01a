#pragma once

// The EKASUI import tests' situation: a database of the suite's schema on the real server per test (or a first-run
// file of the embedded engine), a connection to it with the road "1", a Cyrillic package folder and the importers'
// context over both.

#include "brenk/ekasui/EkasuiImporters.h"
#include "brenk/ekasui/VEkasuiImportContext.h"
#include "brenk/passport/tests/PassportDbTest.h"
#include "brenk/testkit/PassportTestData.h"

#include <memory>
#include <string>
#include <vector>

class EkasuiDbTest : public VPassportDbTest
{
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;
    // The test's database of the kind (OpenTestDatabase; SetUp opens the server's), of today's scripts or those of the
    // folder (an earlier release's), and the context over it.
    void SetUpOfKind(VDatabaseKind kind, const std::string& scriptsFolder = {});

    // The audit rows of the context's import: "kind|code|km|m|rowstamp|description".
    std::vector<std::string> Audit();
    // The importer run as the driver runs it: on a joined worker thread that gets the go once it runs.
    void Run(const VEkasuiImporter& importer);
    // A direction of the kind and a way of it, the way entered into the context's way table.
    void AddWay(int directionId, const std::string& directionCode, int type, int wayId, const std::string& wayCode);
    // Road 2 (id 2) with its NOD and track distance 200, whose distance section holds way 2 from km 1 to km 100.
    void AddRoadTwoOverWayTwo();
    // The entity file of the package folder; a row without a ROWSTAMP is given one.
    void Write(const std::string& entity, const std::vector<VGorsRow>& rows,
               const std::string& versionDate = "2024-01-15T00:00:00");

    VEkasuiImportContext context;
    // The counter of the last importer that Run ran.
    std::unique_ptr<VImportCounter> progress;
};

// The EKASUI database tests on both kinds of database, the kind their parameter.
using EkasuiBothKindsDbTest = VBothKindsDbTest<EkasuiDbTest>;

// The query of the stored rows of a table under its periods: direction, way, then the columns, ordered by source id.
std::string PeriodRowsQuery(const std::string& table, const std::string& columns);

// A bolt slot (NAKL) of the way of direction 11000, of type 0, from the kilometre's start to its 500th metre, extra
// attributes after its type.
VGorsRow BoltSlotRow(const std::string& id, const std::string& way, int km, const VGorsRow& extra = {});
