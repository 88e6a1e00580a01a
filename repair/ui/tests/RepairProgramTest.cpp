// The program itself, started on the test display as scripts/run starts it, on a computer without a database, by a
// user whom the running server's lock folder is closed to: its first start makes the embedded first-run database and
// opens it, and SIGTERM ends it as its exit command does.

#include <gtest/gtest.h>

#include "uilib/common/tests/FirstRunProgram.h"

TEST(RepairProgram, TheFirstRunOpensTheEmbeddedFirstRunDatabaseAndASignalEndsItCleanly)
{
    const VFirstRun run = RunForTheFirstTime(REPAIR_PROGRAM, "repair");
    ExpectOpenedAndEndedOnSignal(run);
    EXPECT_NE(run.log.find("Начало работы (Оценка ремонтов: "), std::string::npos) << run.log;
}
