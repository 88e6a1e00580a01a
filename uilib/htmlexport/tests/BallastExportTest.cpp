// The ballast and sleeper statements on a test-kit ride over the test passport of a scratch database: the
// ballast channels and the sleepers are written through the data set's own save, the passport comes from the
// database only. Rows and cells against the records and oversteps the data set finds, and the failures.

#include "baselib/platform/WidePaths.h"
#include "calclib/aprinfo/tests/AprinfoDbFixture.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "baselib/folders/VFileName.h"
#include "baselib/folders/tests/TempFolder.h"
#include "baselib/strlib/Strings.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/VDataSetLists.h"
#include "calclib/dataset/VDataSetOversteps.h"
#include "calclib/dataset/VUgonList.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/signal/VOverstepList.h"
#include "uilib/common/tests/WxTestApp.h"
#include "uilib/htmlexport/BallastExport.h"
#include "uilib/htmlexport/VAdminReport.h"
#include "uilib/htmlexport/tests/HtmlExportTestSupport.h"

namespace fs = std::filesystem;

namespace
{
using VExporter = std::wstring (*)(const VFileName&, const VFileName&, const boost::shared_ptr<VIBDatabase>&);

// A float channel: its normal value, and a lower one over the stretches (m).
struct VChannel
{
    float normal = 0;
    float low = 0;
    std::vector<std::pair<double, double>> stretches;
};

class BallastExportTest : public AprinfoDb
{
protected:
    // A ride of the kit of 11 km on the test passport's direction 12345, way 1, which places the passport's
    // kilometre k at k × 1000 m (99 m more from kilometre 6 on: kilometre 5 is 1099 m long): wooden sleepers,
    // 120 km/h on kilometres 1 to 3 and 6 on, a right curve of R 500 on kilometre 10 (10199 to 10699 m).
    void SetUp() override
    {
        AprinfoDb::SetUp();
        EnsureWxStarted();
        VCalcOptions::Instance().SetDefaults();
        VCalcOptions::SetInitialized();
        ride.SetKilometres(2, std::vector<double>(11, 1000.0));
        ride.directionCode = 12345;
        ridePath = folder.Path() / testkit::RideFileName;
        ride.Write(ridePath);
        database = boost::make_shared<VIBDatabase>();
        Connect(*database);
    }

    VFileName Ride() const { return VFileName(platform::ToWide(ridePath)); }
    VFileName Report(const std::string& name) const { return VFileName(platform::ToWide(folder.Path() / name)); }

    void WriteChannels(const std::map<std::int32_t, VChannel>& channels)
    {
        VDataSet data;
        ASSERT_TRUE(data.Open(platform::ToWide(ridePath), VFileOpenMode::Read));
        const std::uint64_t n = data.GetFrameCount();
        for (const auto& [code, channel] : channels)
        {
            VParameter& series = data.GetParameter(code);
            series.Create(n, 0, 0.0f);
            for (std::uint64_t i = 0; i < n; ++i)
            {
                const double x = ride.GetCoord(i);
                series.GetItem(i) = channel.normal;
                for (const auto& [from, to] : channel.stretches)
                    if (x >= from && x <= to)
                        series.GetItem(i) = channel.low;
            }
            series.ResetCaches();
            data.MarkChanged(code);
        }
        ASSERT_TRUE(data.Save(L"")) << WStringToUtf8(data.GetLastError());
    }

    void WriteSleepers(const std::vector<double>& coords)
    {
        VDataSet data;
        ASSERT_TRUE(data.Open(platform::ToWide(ridePath), VFileOpenMode::Read));
        ASSERT_TRUE(data.Load(PRM_ABS_COORD));
        VUgonList& list = data.GetUgonList(PRM_SLEEPERS);
        for (double x : coords)
            list.Add({ride.GetFrame(x), 0.0f, false});
        list.loaded = true;
        data.MarkChanged(PRM_SLEEPERS);
        ASSERT_TRUE(data.Save(L"")) << WStringToUtf8(data.GetLastError());
    }

    // The page the exporter writes, checked for its form, and its table's rows.
    std::vector<std::vector<std::string>> Export(VExporter exporter, const std::string& title)
    {
        const std::wstring result = exporter(Ride(), Report("page.html"), database);
        EXPECT_EQ(result, L"") << WStringToUtf8(result);
        const std::string page = ReadSavedPage(folder.Path() / "page.html");
        EXPECT_TRUE(HtmlPageErrors(page).empty());
        EXPECT_NE(page.find("<h3>" + ridePath.string() + "<br>" + title + "</h3>\n"), std::string::npos);
        EXPECT_NE(page.find("<br>\n<strong>Границы файла:</strong> "), std::string::npos);
        EXPECT_NE(page.find(" м<br>\n</p>\n\n<table><thead>\n"), std::string::npos);
        EXPECT_NE(page.find("</tbody></table>\n</body>\n</html>\n"), std::string::npos);
        return HtmlTableRows(page);
    }

    TempFolder folder;
    fs::path ridePath;
    testkit::VSyntheticRide ride;
    boost::shared_ptr<VIBDatabase> database;
};

using VRow = std::vector<std::string>;
} // namespace

TEST_F(BallastExportTest, SleepersAreListedWithTheirFillShouldersAndGap)
{
    WriteChannels({{PRM_BALLAST_ARM_LEFT, {450.5f, 0, {}}},
                   {PRM_BALLAST_ARM_RIGHT, {380.25f, 0, {}}},
                   {PRM_SLEEPER_BOX_DEPTH_LEFT, {230, 0, {}}},
                   {PRM_SLEEPER_BOX_DEPTH_RIGHT, {230, 0, {}}}});
    // Sleepers every 0.5 m; the first and the last bound the list, the others are its records.
    WriteSleepers({1011.75, 1012.25, 1012.75, 1013.25});

    const auto rows = Export(ExportSleepersBallastHtml, "Шпалы и балласт");
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0], (VRow{"Координата", "Процент заполнения шпальных ящиков", "Плечо балластной призмы",
                             "Зазор для неподбитых шпал"}));
    EXPECT_EQ(rows[1], (VRow{"км", "м", "см", "до шпалы", "после шпалы", "левая нить", "правая нить"}));
    // The crib fill (rail height 180 mm and wooden sleeper 30 mm) × 100 / the box depth of 230 mm, rounded; the
    // shoulders as measured; no gap without the channels it comes from.
    EXPECT_EQ(rows[2], (VRow{"1", "12", "25", "91", "91", "450.5", "380.25", "0"}));
    EXPECT_EQ(rows[3], (VRow{"1", "12", "75", "91", "91", "450.5", "380.25", "0"}));
}

// The statement as its menu command writes it, by its report kind: centimetres that round to a whole metre are the
// next metre.
TEST_F(BallastExportTest, CentimetresRoundingToAMetreCarryIntoTheMetres)
{
    // Frames 3 mm short of every quarter metre.
    ride.SetOrigin(0.747, 0);
    ride.Write(ridePath);
    WriteChannels({{PRM_BALLAST_ARM_LEFT, {450, 0, {}}},
                   {PRM_BALLAST_ARM_RIGHT, {450, 0, {}}},
                   {PRM_SLEEPER_BOX_DEPTH_LEFT, {230, 0, {}}},
                   {PRM_SLEEPER_BOX_DEPTH_RIGHT, {230, 0, {}}}});
    WriteSleepers({1012.497, 1012.997, 1013.497, 1013.997});
    ASSERT_EQ(VAdminReport(1034, Ride(), database).Build(Report("sleepers.html").GetFullName()), L"");
    const auto rows = HtmlTableRows(ReadSavedPage(folder.Path() / "sleepers.html"));
    ASSERT_EQ(rows.size(), 4u);
    // 12.997 m: 99.7 cm round to 100, which is 13 m 0 cm; 13.497 m is 13 m 50 cm.
    EXPECT_EQ(std::vector<std::string>(rows[2].begin(), rows[2].begin() + 3), (VRow{"1", "13", "0"}));
    EXPECT_EQ(std::vector<std::string>(rows[3].begin(), rows[3].begin() + 3), (VRow{"1", "13", "50"}));
}

TEST_F(BallastExportTest, ShoulderOverstepsOfBothSidesAreOneListByCoordinate)
{
    WriteChannels({{PRM_BALLAST_ARM_LEFT, {450, 300, {{500, 510}, {1500, 1510}, {10400, 10410}}}},
                   {PRM_BALLAST_ARM_RIGHT, {450, 350, {{1500, 1510}, {2500, 2520}}}}});
    const auto rows = Export(ExportBallastShoulderHtml, "Плечо балластной призмы");
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[0], (VRow{"Км", "М", "Скорость", "Шпалы", "Прямая/Кривая,R,м", "Наружный рельс",
                             "Мин. ширина плеча балластной призмы, мм", "Длина", "Сторона"}));
    // Before the passport's first kilometre: no permitted speed and no sleeper kind.
    EXPECT_EQ(rows[1], (VRow{"0", "504", "-1", "ЖБШ", "-", "-", "300", "10", "лев."}));
    // The two sides at one place come in either order.
    std::vector<VRow> first{rows[2], rows[3]};
    std::sort(first.begin(), first.end());
    EXPECT_EQ(first[0], (VRow{"1", "505", "120", "Дерево", "-", "-", "300", "10", "лев."}));
    EXPECT_EQ(first[1], (VRow{"1", "505", "120", "Дерево", "-", "-", "350", "10", "прав."}));
    EXPECT_EQ(rows[4], (VRow{"2", "510", "120", "Дерево", "-", "-", "350", "20", "прав."}));
    // On the passport curve of kilometre 10.
    EXPECT_EQ(rows[5], (VRow{"10", "306", "120", "Дерево", "500", "прав.", "300", "10", "лев."}));
}

TEST_F(BallastExportTest, CribFillOverstepsAreListedWithTheirFillRadiusAndSleepers)
{
    WriteChannels({{PRM_SLEEPER_BOX_DEPTH_LEFT, {230, 600, {{1500, 1510}, {10400, 10404}}}},
                   {PRM_SLEEPER_BOX_DEPTH_RIGHT, {230, 600, {{1500, 1510}, {10400, 10404}}}}});
    const auto rows = Export(ExportCribFillHtml, "Глубина заполнения шпальных ящиков");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], (VRow{"Км", "М", "ШЯ, %", "Прямая/Кривая, R, м", "Длина", "Тип шпал"}));
    // The fill: (rail height 180 mm and wooden sleeper 30 mm) × 100 / the box depth of 600 mm, rounded.
    EXPECT_EQ(rows[1], (VRow{"1", "505", "35", "-", "10", "Дерево"}));
    EXPECT_EQ(rows[2], (VRow{"10", "303", "35", "500", "4", "Дерево"}));
}

TEST_F(BallastExportTest, ARideWithoutRecordsGivesTheHeadAndAnEmptyBody)
{
    WriteChannels({{PRM_BALLAST_ARM_LEFT, {450, 0, {}}},
                   {PRM_BALLAST_ARM_RIGHT, {450, 0, {}}},
                   {PRM_SLEEPER_BOX_DEPTH_LEFT, {230, 0, {}}},
                   {PRM_SLEEPER_BOX_DEPTH_RIGHT, {230, 0, {}}}});
    WriteSleepers({1000.0, 1001.0});
    const struct
    {
        VExporter exporter;
        std::string title;
        std::size_t headRows;
    } cases[]{{ExportSleepersBallastHtml, "Шпалы и балласт", 2},
              {ExportBallastShoulderHtml, "Плечо балластной призмы", 1},
              {ExportCribFillHtml, "Глубина заполнения шпальных ящиков", 1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(Export(c.exporter, c.title).size(), c.headRows);
    }
}

TEST_F(BallastExportTest, FailuresAreTheMessagesOfTheirSteps)
{
    // The messages the data set itself gives.
    std::wstring noPassport;
    std::wstring noShoulder;
    std::wstring noSleepers;
    {
        VDataSet data;
        ASSERT_TRUE(data.Open(platform::ToWide(ridePath), VFileOpenMode::Read));
        VIBDatabase closed;
        ASSERT_FALSE(data.LoadAprinfoFromDB(closed, VDateTime()));
        noPassport = data.GetAprinfo().message;
        ASSERT_TRUE(data.LoadAprinfoFromDB(db, VDateTime()));
        ASSERT_FALSE(data.Load(PRM_BALLAST_ARM_LEFT_OVERSTEPS));
        noShoulder = data.GetLastError();
        ASSERT_FALSE(data.Load(PRM_SLEEPER_LIST));
        noSleepers = data.GetLastError();
    }
    ASSERT_FALSE(noPassport.empty());
    const VFileName absent(platform::ToWide(folder.Path() / "absent.c4f"));
    const VFileName unwritable = Report("missing/page.html");
    const struct
    {
        std::string name;
        VExporter exporter;
        VFileName ride;
        VFileName report;
        bool withDatabase;
        std::wstring expected;
    } cases[]{
        {"missing ride", ExportCribFillHtml, absent, Report("a.html"), true,
         L"Не доступен локальный файл " + absent.GetFullName()},
        {"no database", ExportSleepersBallastHtml, Ride(), Report("a.html"), false, noPassport},
        {"no shoulder channel", ExportBallastShoulderHtml, Ride(), Report("a.html"), true, noShoulder},
        {"no sleepers", ExportSleepersBallastHtml, Ride(), Report("a.html"), true, noSleepers},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.exporter(c.ride, c.report, c.withDatabase ? database : nullptr), c.expected);
        EXPECT_FALSE(fs::exists(folder.Path() / "a.html"));
    }

    WriteChannels({{PRM_BALLAST_ARM_LEFT, {450, 0, {}}}, {PRM_BALLAST_ARM_RIGHT, {450, 0, {}}}});
    EXPECT_EQ(ExportBallastShoulderHtml(Ride(), unwritable, database), MissingFolderSaveError(unwritable));
}
