// The statements of the rail-surface irregularities on test-kit rides whose PPR irregularity channels are written
// through the data set: the impulse oversteps of the 1.0 m base in the stream's plain number format, and the
// kilometre characteristics of the three wave classes.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "baselib/folders/VFileName.h"
#include "baselib/folders/tests/TempFolder.h"
#include "baselib/strlib/Strings.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/options/VDetectOptions.h"
#include "dblib/dblib/VIBDatabase.h"
#include "uilib/common/tests/WxTestApp.h"
#include "uilib/htmlexport/ImpulseExport.h"
#include "uilib/htmlexport/VAdminReport.h"
#include "uilib/htmlexport/tests/ExtraChannels.h"
#include "uilib/htmlexport/tests/HtmlExportTestSupport.h"

namespace fs = std::filesystem;

namespace
{
class ImpulseExportTest : public VStatementTest
{
protected:
    // The PPR irregularities are the default source of the impulse oversteps and the wave statistics.
    void SetUp() override
    {
        VStatementTest::SetUp();
        ride.Write(ridePath);
    }

    // The six PPR irregularity channels at 0.5 mm, the long waves of each rail with their own shape.
    void WriteIrregularities(const VChannelShape& longLeft, const VChannelShape& longRight)
    {
        std::map<std::int32_t, VChannelShape> channels;
        for (std::int32_t code : {PRM_NER_SHORT_LEFT, PRM_NER_SHORT_RIGHT, PRM_NER_MID_LEFT, PRM_NER_MID_RIGHT})
            channels[code] = Step(0.5f, 0.5f, 0, 0);
        channels[PRM_NER_LONG_LEFT] = longLeft;
        channels[PRM_NER_LONG_RIGHT] = longRight;
        WriteExtraChannels(ridePath, channels);
    }

    std::string Export(std::wstring (*exporter)(const VFileName&, const VFileName&,
                                                const boost::shared_ptr<VIBDatabase>&))
    {
        EXPECT_EQ(exporter(Ride(), Report("page.html"), nullptr), L"");
        const std::string page = ReadSavedPage(folder.Path() / "page.html");
        EXPECT_TRUE(HtmlPageErrors(page).empty());
        return page;
    }
};
} // namespace

TEST_F(ImpulseExportTest, ImpulsesAreListedLeftRailFirstInThePlainNumberFormat)
{
    // The long waves above the 2 mm threshold of 120 km/h.
    struct Case
    {
        const char* name;
        VChannelShape left;
        VChannelShape right;
        // Way coordinate (its beginning), value and rail of each row.
        std::vector<std::vector<std::string>> rows;
    };
    const VChannelShape plain = Step(0.5f, 0.5f, 0, 0);
    const std::vector<Case> cases{
        {"right rail only", plain, Step(0.5f, 2.5f, 1500, 1503), {{"101 км 50", "2.5", "правая"}}},
        {"both rails",
         Step(0.5f, 3.0f, 3000, 3002),
         Step(0.5f, 2.5f, 1500, 1503),
         {{"103 км ", "3", "левая"}, {"101 км 50", "2.5", "правая"}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ride.Write(ridePath);
        WriteIrregularities(c.left, c.right);
        const std::string page = Export(ExportImpulseIrregularitiesHtml);
        EXPECT_NE(page.find("<title>Импульсные неровности</title>"), std::string::npos);
        // The paragraph is left to the table.
        EXPECT_NE(page.find("100 км 0 м - 110 км 0 м\n<table><thead><tr><th>Координата</th>"), std::string::npos);
        EXPECT_NE(page.find("</tbody></table>\n</body>"), std::string::npos);
        const auto rows = HtmlTableRows(page);
        ASSERT_EQ(rows.size(), c.rows.size() + 1);
        EXPECT_EQ(rows[0], (std::vector<std::string>{"Координата", "Величина (мм)", "Порог (мм)", "Длина (м)", "Нить",
                                                     "Комментарий"}));
        for (std::size_t i = 0; i < c.rows.size(); ++i)
        {
            SCOPED_TRACE(i);
            const std::vector<std::string>& row = rows[i + 1];
            ASSERT_EQ(row.size(), 6u);
            EXPECT_EQ(row[0].rfind(c.rows[i][0], 0), 0u) << row[0];
            EXPECT_EQ(row[1], c.rows[i][1]);
            EXPECT_EQ(row[2], "2");
            EXPECT_EQ(row[4], c.rows[i][2]);
            EXPECT_EQ(row[5], "");
        }
    }
}

TEST_F(ImpulseExportTest, WithoutImpulsesTheTableIsEmptyWithoutItsHead)
{
    // The irregularities everywhere below the thresholds.
    WriteIrregularities(Step(0.5f, 0.5f, 0, 0), Step(0.5f, 0.5f, 0, 0));
    const std::string page = Export(ExportImpulseIrregularitiesHtml);
    EXPECT_NE(page.find("<table></table>\n"), std::string::npos);
    EXPECT_EQ(HtmlTableRows(page).size(), 0u);
}

// The statements as their menu commands write them, by their report kinds: a ride whose irregularity channels
// are not there at all has no lists to show, which is the data set's error and no page (an empty page would say
// the rails are smooth).
TEST_F(ImpulseExportTest, ARideWithoutTheIrregularityChannelsIsAFailureAndNoPage)
{
    for (const std::int32_t kind : {1048, 1049})
    {
        SCOPED_TRACE(kind);
        const fs::path output = folder.Path() / "page.html";
        const std::wstring result = VAdminReport(kind, Ride(), nullptr).Build(platform::ToWide(output));
        EXPECT_EQ(result.rfind(L"Не загружен параметр: ", 0), 0u) << WStringToUtf8(result);
        EXPECT_FALSE(fs::exists(output));
    }
}

TEST_F(ImpulseExportTest, EachKilometreGetsItsWaveClassesAndTheIndexOfEachRail)
{
    WriteIrregularities(Step(0.5f, 0.5f, 0, 0), Step(0.5f, 0.5f, 0, 0));
    const std::string page = Export(ExportRailJaggyKmHtml);
    EXPECT_NE(page.find("<title>Покилометровые характеристики неровностей на поверхности катания</title>"),
              std::string::npos);
    const auto rows = HtmlTableRows(page);
    // Three rows of the head, then the ten kilometres of the ride.
    ASSERT_EQ(rows.size(), 13u);
    EXPECT_EQ(rows[0].front(), "Км");
    EXPECT_EQ(rows[2].back(), "Левая нить");
    const std::vector<std::string>& first = rows[3];
    ASSERT_EQ(first.size(), 21u);
    EXPECT_EQ(first[0], "100");
    // 0.5 mm lies inside the norm bands of the long and medium waves at 120 km/h, not inside that of the short
    // ones: a class without data reads 0.00.
    EXPECT_EQ(first[1], "0.50");
    EXPECT_EQ(first[2], "0.00");
    EXPECT_EQ(first[3], "0.50");
    EXPECT_EQ(first[5], "0.50");
    EXPECT_EQ(first[7], "0.50");
    EXPECT_EQ(first[13], "0.00");
    EXPECT_EQ(first[14], "0.00");
    EXPECT_EQ(first[18].find('.'), std::string::npos) << first[18];
    EXPECT_NE(first[19].find('.'), std::string::npos);
    EXPECT_EQ(rows[12][0], "109");
}

TEST_F(ImpulseExportTest, TheIndexHeadSpansTwoColumnsAndTwoRows)
{
    WriteIrregularities(Step(0.5f, 0.5f, 0, 0), Step(0.5f, 0.5f, 0, 0));
    ASSERT_EQ(VAdminReport(1049, Ride(), nullptr).Build(platform::ToWide(folder.Path() / "page.html")), L"");
    const std::string page = ReadSavedPage(folder.Path() / "page.html");
    EXPECT_EQ(HtmlPageErrors(page), std::vector<std::string>{});
    EXPECT_NE(page.find("<th colspan=6>Короткие волны</th><th colspan=2 rowspan=2>Индекс</th></tr>"),
              std::string::npos);
}
