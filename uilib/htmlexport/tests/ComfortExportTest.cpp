// The comfort statements on a test-kit ride whose curves and acceleration channels are written through the data
// set's own save: a row for each transition curve with its comfort index, a row for each comfort overstep, the
// car's speed over the stretch, and the failures. Without a database the passport of the ride file is used.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "baselib/folders/VFileName.h"
#include "baselib/folders/tests/TempFolder.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "baselib/types/VSpeeds.h"
#include "baselib/types/VWayCoord.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/VDataSetOversteps.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/options/VDetectOptions.h"
#include "calclib/signal/VOverstepList.h"
#include "calclib/situation/VCurve.h"
#include "calclib/situation/VCurveList.h"
#include "uilib/common/tests/WxTestApp.h"
#include "uilib/htmlexport/ComfortExport.h"
#include "uilib/htmlexport/tests/HtmlExportTestSupport.h"

namespace fs = std::filesystem;

namespace
{
using VRow = std::vector<std::string>;

// The column heads both statements share. The expected rows below keep this order: place, length,
// value, the car's speed, the set speed.
const VRow Header{"координата", "длина (м)", "величина", "скорость вагона (км/ч)", "установленная скорость (км/ч)"};

// Tests add blocks to the ride file with WriteRide, then Export runs a statement over that file
// and leaves its text in page. The file at ridePath is what connects the steps, since each step
// opens it anew.
class ComfortExportTest : public VStatementTest
{
protected:
    void SetUp() override
    {
        VStatementTest::SetUp();
        // The file must exist before Reopen or an exporter opens it. As written here it has
        // neither curves nor acceleration channels, which the failure cases rely on.
        ride.Write(ridePath);
    }

    // A new data set on each call, so what a test reads comes from the saved file and not from
    // memory. The function returns a value, so a failed open is recorded with EXPECT and the data
    // set is still returned.
    std::unique_ptr<VDataSet> Reopen()
    {
        auto data = std::make_unique<VDataSet>();
        EXPECT_TRUE(data->Open(platform::ToWide(ridePath), VFileOpenMode::Read)) << WStringToUtf8(data->GetLastError());
        return data;
    }

    // Float channels the kit does not record, each a constant with another value over [from, to] m; and curves,
    // each of plan and level marks at the coordinates.
    void WriteRide(const std::map<std::int32_t, std::function<float(double)>>& channels,
                   const std::vector<std::vector<double>>& curves)
    {
        auto data = Reopen();
        const std::uint64_t n = data->GetFrameCount();
        for (const auto& [code, value] : channels)
        {
            VParameter& series = data->GetParameter(code);
            // One item for each frame of the ride, because the loop below fills the series by
            // frame index.
            series.Create(n, 0, 0.0f);
            for (std::uint64_t i = 0; i < n; ++i)
                series.GetItem(i) = value(ride.GetCoord(i));
            series.ResetCaches();
            data->MarkChanged(code);
        }
        for (const std::vector<double>& marks : curves)
        {
            VCurve curve;
            for (std::size_t k = 0; k < marks.size(); ++k)
            {
                // The first and last marks are zero and those between have the full value. Marks
                // 2000, 2060, 2360, 2420 give 0, 62.5, 62.5, 0: a transition, a circular part, a
                // transition. With two marks, such as 6300 and 6400, both are ends and stay zero.
                const bool inner = k > 0 && k + 1 < marks.size();
                curve.AddPlanMark(ride.GetFrame(marks[k]), inner ? 62.5 : 0.0);
                curve.AddLevelMark(ride.GetFrame(marks[k]), inner ? 90.0 : 0.0);
            }
            data->GetCurveList(PRM_CURVE_MARKS).Append(curve);
        }
        if (!curves.empty())
        {
            // The list was filled by hand and not read from the file, so its loaded flag is set
            // here. Without curves the list is left untouched.
            data->GetCurveList(PRM_CURVE_MARKS).loaded = true;
            data->MarkChanged(PRM_CURVE_MARKS);
        }
        ASSERT_TRUE(data->Save(L"")) << WStringToUtf8(data->GetLastError());
    }

    // The page the exporter writes without a database, checked for its form, and its table's rows.
    VRow::size_type Export(std::wstring (*exporter)(const VFileName&, const VFileName&,
                                                    const boost::shared_ptr<VIBDatabase>&),
                           const std::string& title, std::vector<VRow>& rows)
    {
        // The capture must start before the exporter runs. With a null database the export has to
        // succeed and yet log at least one error.
        VLogCapture log;
        const std::wstring result = exporter(Ride(), Report("page.html"), nullptr);
        EXPECT_EQ(result, L"") << WStringToUtf8(result);
        // The database's failure is only logged.
        EXPECT_FALSE(log.Texts(LogLevelError).empty());
        page = ReadSavedPage(folder.Path() / "page.html");
        EXPECT_TRUE(HtmlPageErrors(page).empty());
        EXPECT_NE(page.find("<h3>" + ridePath.string() + "<br>" + title + "</h3>\n"), std::string::npos);
        EXPECT_NE(page.find("<br>\n<strong>Границы файла:</strong> 100 км 0 м - "), std::string::npos);
        EXPECT_NE(page.find(" м</p>\n\n<table><thead><tr><th>координата</th><th>длина (м)</th><th>величина</th>\n"
                            "<th>скорость вагона (км/ч)</th>"),
                  std::string::npos);
        rows = HtmlTableRows(page);
        // The count includes the heading row. Callers that index the rows assert it first, as the
        // checks in here are EXPECTs and don't stop the test.
        return rows.size();
    }

    // The text of the last exported page, kept for checks that the table rows can't express; each
    // Export replaces it.
    std::string page;
};

std::string Text(const VSpeeds& speeds)
{
    // Expected set speeds go through the same ToText, so the tests fix the speed values and not
    // their notation.
    return WStringToUtf8(speeds.ToText());
}
} // namespace

// Three transitions are expected below the heading: two of the first curve and one of the second.
// The circular part from 2060 to 2360 m gives no row. Kilometre 106 starts at 6100 m, as kilometre
// 104 has 100 m extra, so the mark at 6300 m reads 106 км 200 м.
TEST_F(ComfortExportTest, EveryTransitionCurveIsARowWithItsComfortIndex)
{
    // A steady lateral acceleration of 0.5 m/s² without roll: (0.2854 × 0.5 − 0.111) × 100 = 3.17 on every
    // element; no filter by value.
    WriteRide({{PRM_USK_HOR, [](double) { return 0.5f; }}, {PRM_KREN, [](double) { return 0.0f; }}},
              {{2000, 2060, 2360, 2420}, {6300, 6400}});
    std::vector<VRow> rows;
    ASSERT_EQ(Export(ExportCurveComfortHtml, "Превышения порога показателя комфорта при прохождении кривых", rows), 4u);
    EXPECT_EQ(rows[0], Header);
    // The kit's car runs at 0.9 of the passenger speed: 108 km/h before 5000 m, 90 after.
    EXPECT_EQ(rows[1], (VRow{"102 км 0 м", "60", "3.17", "108", Text(VSpeeds(120, 80))}));
    EXPECT_EQ(rows[2], (VRow{"102 км 360 м", "60", "3.17", "108", Text(VSpeeds(120, 80))}));
    // Kilometre 104 is 1100 m long.
    EXPECT_EQ(rows[3], (VRow{"106 км 200 м", "100", "3.17", "90", Text(VSpeeds(100, 70))}));
    EXPECT_NE(page.find("</tr>\n\n\n</tbody></table>\n"), std::string::npos);
}

TEST_F(ComfortExportTest, EveryComfortOverstepIsARowWithTheCarsSpeed)
{
    // All three channels rise over the same 10 m, both ends included, and the data set must make a
    // single overstep of them. The stretch lies beyond 5000 m, where the car runs at 90 km/h.
    WriteRide({{PRM_USK_VERT, [](double x) { return x >= 7000 && x <= 7010 ? 3.0f : 0.0f; }},
               {PRM_USK_HOR, [](double x) { return x >= 7000 && x <= 7010 ? 4.0f : 0.0f; }},
               {PRM_USK_LINEAR, [](double x) { return x >= 7000 && x <= 7010 ? 12.0f : 0.0f; }}},
              {});
    VRow expected;
    {
        // The expected row is built from the record the data set finds; only the car's speed is a
        // fixed number. The block closes this data set before the exporter opens the file.
        auto data = Reopen();
        ASSERT_TRUE(data->Load(PRM_COMFORT_INDICATOR_DISCRETE_OVERSTEPS)) << WStringToUtf8(data->GetLastError());
        const VOverstepList& list = data->GetOversteps().Get(PRM_COMFORT_INDICATOR_DISCRETE_OVERSTEPS);
        ASSERT_EQ(list.GetCount(), 1u);
        const VBasicOverstep& o = *list.GetItem(0);
        char value[32];
        // Value and length are printed as rounded whole numbers: 12.6 would read 13.
        std::snprintf(value, sizeof value, "%.0f", o.GetValue());
        char length[32];
        std::snprintf(length, sizeof length, "%.0f", o.GetLength());
        expected = {WStringToUtf8(KmPosText(o.GetWayCoord())), length, value, "90", Text(o.GetSpeeds())};
    }
    std::vector<VRow> rows;
    ASSERT_EQ(
        Export(ExportComfortExceedancesHtml, "Превышения порога показателя комфорта при дискретных событиях", rows),
        2u);
    EXPECT_EQ(rows[0], Header);
    EXPECT_EQ(rows[1], expected);
    EXPECT_NE(page.find("</tr>\n\n</tbody></table>\n"), std::string::npos);
}

TEST_F(ComfortExportTest, ARideWithoutCurvesOrOverstepsGivesAnEmptyBody)
{
    // The channels are written as zeros and not left out: a ride without them ends with an error
    // text, as the failure cases show, while zeros give a page with only the heading row.
    WriteRide({{PRM_USK_VERT, [](double) { return 0.0f; }},
               {PRM_USK_HOR, [](double) { return 0.0f; }},
               {PRM_USK_LINEAR, [](double) { return 0.0f; }}},
              {});
    std::vector<VRow> rows;
    EXPECT_EQ(
        Export(ExportComfortExceedancesHtml, "Превышения порога показателя комфорта при дискретных событиях", rows),
        1u);
}

TEST_F(ComfortExportTest, FailuresAreTheMessagesOfTheirSteps)
{
    const VFileName absent(platform::ToWide(folder.Path() / "absent.c4f"));
    const struct
    {
        std::string name;
        std::wstring (*exporter)(const VFileName&, const VFileName&, const boost::shared_ptr<VIBDatabase>&);
        VFileName ride;
        std::wstring expected;
    } cases[]{
        {"missing ride", ExportCurveComfortHtml, absent, L"Не доступен локальный файл " + absent.GetFullName()},
        {"no curves", ExportCurveComfortHtml, Ride(), L"Не удалось загрузить кривые"},
        {"no oversteps", ExportComfortExceedancesHtml, Ride(),
         L"Не удалось загрузить превышения порога показателя комфорта при дискретных событиях"},
    };
    // Every case names the same report, and none may leave a page behind when a step fails.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.exporter(c.ride, Report("a.html"), nullptr), c.expected);
        EXPECT_FALSE(fs::exists(folder.Path() / "a.html"));
    }

    // With a curve in the file the export gets past the loading step that failed above and reaches
    // the save, which fails because the folder does not exist.
    WriteRide({}, {{2000, 2060}});
    const VFileName unwritable = Report("missing/page.html");
    EXPECT_EQ(ExportCurveComfortHtml(Ride(), unwritable, nullptr), MissingFolderSaveError(unwritable));
}

TEST_F(ComfortExportTest, TheCarsSpeedIsTheMeanBetweenTheNearestFrames)
{
    auto data = Reopen();
    // The coordinates and the speeds are both loaded before ActualSpeed is called on this data
    // set.
    ASSERT_TRUE(data->Load(PRM_ABS_COORD));
    ASSERT_TRUE(data->Load(PRM_SPEED));
    // 108 km/h over the first 100 m, 90 over the next 100: the mean of the frames.
    EXPECT_NEAR(ActualSpeed(*data, 4900, 5100), 99, 0.1);
    // The whole range lies where the car keeps one speed, so the mean is exact. In the range
    // across 5000 m, one frame more on either side shifts the mean slightly, hence the tolerance
    // there.
    EXPECT_DOUBLE_EQ(ActualSpeed(*data, 1000, 1100), 108);
    // Both ends clamp to the first frame: an empty range.
    EXPECT_DOUBLE_EQ(ActualSpeed(*data, -200, -100), 0);
}
