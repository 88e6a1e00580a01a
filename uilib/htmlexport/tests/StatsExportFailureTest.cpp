// The failures of the tape, side-track, statistics, profile and PPR statements: each with its message, and no
// page left behind.

#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "c4flib/paramdesc/parameters.h"
#include "uilib/htmlexport/tests/StatsExportFixture.h"

// Checks exporters, run with a null database, at three points of failure: the ride file does not
// exist, the ride lacks the block a statement is made from, and the folder of the report does not
// exist. An exporter reports failure through the text it returns, so each test compares that text.
// The first test goes through the whole Exporters table and so covers an entry added there later;
// the others pick theirs by name through ExporterOf, which throws for an unknown name.
TEST_F(VStatsExportTest, EveryStatementOfAMissingRideNamesItsPathAndWritesNoPage)
{
    for (const VExporterCase& exporter : Exporters)
    {
        SCOPED_TRACE(exporter.name);
        EXPECT_EQ(WStringToUtf8(exporter.run(Ride(), Report("page.html"), nullptr)),
                  WStringToUtf8(L"Не доступен локальный файл " + Ride().GetFullName()));
        EXPECT_FALSE(std::filesystem::exists(folder.Path() / "page.html"));
    }
}

TEST_F(VStatsExportTest, AStatementWithoutItsBlockEndsWithTheBlocksMessage)
{
    ride.Write(ridePath);
    // The kit writes no gradient, the source of the profile and of its slope changes.
    VDataSet data;
    ASSERT_TRUE(data.Open(platform::ToWide(ridePath), VFileOpenMode::Read));
    // Besides proving that the block is absent, this failed load leaves its reason in
    // GetLastError, which the profile case appends to its expected message. It must therefore come
    // before the table of cases is built.
    ASSERT_FALSE(data.Load(PRM_JAGGY_PROFILE));
    struct VCase
    {
        const char* exporter;
        std::wstring message;
    };
    const std::vector<VCase> cases = {
        {"tape images", MakeNotLoadedText(PRM_TRACKMEASURE, L"Отсутствует блок данных в файле")},
        {"side tracks", L"Не загружены боковые пути"},
        {"PPR graphs", MakeNotLoadedText(PRM_PPR_GRAPH, L"Отсутствует блок данных в файле")},
        {"profile elements", L"Не удалось загрузить профиль: " + data.GetLastError()},
        {"slope changes", L"Не удалось загрузить отвод уклона"},
    };
    for (const VCase& test : cases)
    {
        SCOPED_TRACE(test.exporter);
        EXPECT_EQ(WStringToUtf8(ExporterOf(test.exporter)(Ride(), Report("page.html"), nullptr)),
                  WStringToUtf8(test.message));
        EXPECT_FALSE(std::filesystem::exists(folder.Path() / "page.html"));
    }
}

TEST_F(VStatsExportTest, APageThatCannotBeSavedNamesItsPath)
{
    ride.Write(ridePath);
    // Nothing creates the "missing" folder, so the ride is read normally and only the save can
    // fail.
    const VFileName report = Report("missing/stat_km.html");
    EXPECT_EQ(WStringToUtf8(ExporterOf("km statistics")(Ride(), report, nullptr)),
              WStringToUtf8(MissingFolderSaveError(report)));
}
