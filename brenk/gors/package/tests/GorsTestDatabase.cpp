#include "brenk/gors/package/tests/GorsTestDatabase.h"

#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"

#include <thread>

void GorsDbTest::SetUpTestSuite()
{
    MakeProgramDatabase("gors");
}

void GorsDbTest::TearDownTestSuite()
{
    DropProgramDatabase();
}

void GorsDbTest::SetUp()
{
    OpenTestDatabase("пакет ГОРС");
    context.database = database;
    context.folder = platform::ToWide(folder);
    context.importNumber = -1;
}

void GorsDbTest::TearDown()
{
    CloseTestDatabase();
}

std::vector<std::string> GorsDbTest::Audit()
{
    return Rows("select type_bug, code_bug, description from srv_report where import_num = " +
                std::to_string(context.importNumber) + " order by id");
}

const VImportCounter& GorsDbTest::Run(const VGorsImporter& importer)
{
    progress = std::make_unique<VImportCounter>();
    std::thread worker([this, &importer] { RunGorsImporter(context, *progress, importer); });
    worker.join();
    return *progress;
}

void GorsDbTest::AddWay(int directionId, const std::string& directionCode, int type, int wayId,
                        const std::string& wayCode)
{
    InsertWay(directionId, directionCode, type, wayId, wayCode);
    context.directionTypes[Utf8ToWString(directionCode)] = type;
    context.ways[Utf8ToWString(directionCode) + L" - " + Utf8ToWString(wayCode)] = wayId;
}
