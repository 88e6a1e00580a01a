// The program itself, started on the test display as scripts/run starts it, on a computer without a database:
// its first start makes the embedded first-run database and opens it.

#include <gtest/gtest.h>

#include "uilib/common/tests/FirstRunProgram.h"

TEST(BrenkProgram, TheFirstRunOpensTheEmbeddedFirstRunDatabase)
{
    const VFirstRun run = RunForTheFirstTime(BRENK_PROGRAM, "brenk");
    EXPECT_FALSE(run.ended) << "the program ended by itself: " << run.status << "\n" << run.log;
    EXPECT_TRUE(run.titled) << run.log;
    EXPECT_NE(run.log.find("Начало работы (Редактор БД: "), std::string::npos) << run.log;
    EXPECT_EQ(run.log.find("[  1|error]"), std::string::npos) << run.log;
    EXPECT_TRUE(run.databaseMade);
}
