// The curve statements on test-kit rides whose curve lists follow the passport curves: the walk over the curves
// (head, option lines, skipped curves, failures) and the tables of curves, model curves, junctions and straights.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "baselib/folders/VFileName.h"
#include "baselib/folders/tests/TempFolder.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/settings/DeveloperSettings.h"
#include "baselib/strlib/Strings.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/options/VDetectOptions.h"
#include "calclib/options/tests/DefaultOptions.h"
#include "calclib/situation/VCurveList.h"
#include "calclib/situation/VLineMarkList.h"
#include "uilib/common/tests/WxTestApp.h"
#include "uilib/htmlexport/CurveExport.h"
#include "uilib/htmlexport/tests/HtmlExportTestSupport.h"
#include "uilib/htmlexport/tests/MarkedCurveRide.h"

namespace fs = std::filesystem;

namespace
{
using VRows = std::vector<std::vector<std::string>>;

// The developer option for one test; the file's value (none in the test's settings folder) comes back after it.
class VExperimentalAnp
{
public:
    explicit VExperimentalAnp(double value) : saved(EXPERIMENTAL_ANP::Instance().GetValue())
    {
        EXPERIMENTAL_ANP::Mutable().SetValue(value);
    }
    ~VExperimentalAnp() { EXPERIMENTAL_ANP::Mutable().SetValue(saved); }

private:
    double saved;
};

class CurveExportTest : public testing::Test
{
protected:
    void SetUp() override
    {
        EnsureWxStarted();
        UseDefaultOptions();
        // The test kit records the standard gauge channel only.
        VDetectOptions::Instance().GetVar(L"WIDTH_SOURCE").SetValue(L"стандарт");
        ridePath = folder.Path() / testkit::RideFileName;
    }

    void WriteMarkedRide(const std::function<void(VDataSet&)>& edit = {})
    {
        WriteMarkedCurveRide(ridePath, ride, edit);
    }

    VFileName Ride() const { return VFileName(platform::ToWide(ridePath)); }
    VFileName Report(const std::string& name) const { return VFileName(platform::ToWide(folder.Path() / name)); }

    // The saved page of the selector, after a check that the export succeeded and that the page parses.
    std::string ExportPage(int selector, const std::string& name)
    {
        const std::wstring result = ExportCurvesHtml(selector, Ride(), Report(name), nullptr);
        EXPECT_EQ(result, L"") << WStringToUtf8(result);
        const std::string page = ReadSavedPage(folder.Path() / name);
        EXPECT_EQ(HtmlPageErrors(page), std::vector<std::string>{});
        return page;
    }

    static bool Contains(const std::string& page, const std::string& text)
    {
        return page.find(text) != std::string::npos;
    }

    TempFolder folder;
    fs::path ridePath;
    testkit::VSyntheticRide ride;
};
} // namespace

TEST_F(CurveExportTest, EachKindWritesItsTitleAndOnlyItsOptionLines)
{
    // The wear of the default source, the working face of the PPR profiles, and the outer-face wear that the test
    // kit does not record, written through the data set.
    ride.AddChannel(PRM_PPR_IZN_INT_LEFT);
    ride.AddChannel(PRM_PPR_IZN_INT_RIGHT);
    WriteMarkedRide(
        [this](VDataSet& data)
        {
            for (std::int32_t code : {PRM_PPR_IZN_EXT_LEFT, PRM_PPR_IZN_EXT_RIGHT})
            {
                data.GetParameter(code).Create(ride.GetFrameCount(), 1, 2.0f);
                data.MarkChanged(code);
            }
        });
    const std::string instruction = "<br><strong>Инструкция:</strong> ЦДИ-436/р\n";
    const std::string wearSource = "<br><strong>Источник износов:</strong> ППР по рабочей грани\n";
    const std::string estimate = "<br><strong>Оценка износов:</strong> ЦДИ-436/р\n";
    const std::string width = "<br><strong>Источник ШК:</strong> стандарт (ШК (стандарт))\n";
    const std::string threshold = "<br><strong>Порог износа нерабочей грани:</strong> 15 мм\n";
    struct Case
    {
        int selector;
        std::string title;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases{
        {0, "Кривые", {instruction, wearSource, width}},
        {1, "Кривые на станционных путях", {instruction, wearSource, width}},
        {2, "Попикетный износ на кривых", {wearSource, estimate, width}},
        {3, "Позвеньевой износ на кривых", {wearSource, width}},
        {4, "Участки ФПО на кривых", {instruction}},
        {5, "Распределение износа на кривых", {wearSource}},
        {6, "Участки износа, превышающие порог", {wearSource}},
        {7, "Участки износа нерабочей грани упорной нити, превышающие порог", {threshold}},
        {8, "Модельные кривые", {}},
        {9, "Сопряжение кривых", {}},
        {10, "Метки кривых", {}},
        {11, "Метки модельных кривых", {}},
        {12, "Прямые", {}},
        {13, "Участки износа с превышением порогов 5/12/15/20 мм", {wearSource}},
        {14, "Пикеты с ограничением скорости", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.selector);
        const std::string page = ExportPage(c.selector, "curves.html");
        EXPECT_TRUE(Contains(page, "<title>" + c.title + "</title>"));
        EXPECT_TRUE(Contains(page, "<br>" + c.title + "</h3>\n"));
        // The bounds line, the option lines in their order, then the end of the paragraph and the table.
        std::string head = "<p><strong>Дата поездки:</strong> 14.05.2025 09:30:00<br>\n"
                           "<strong>Границы файла:</strong> 100 км 0 м - 110 км 0 м\n";
        for (const std::string& line : c.lines)
            head += line;
        const std::size_t at = page.find(head);
        ASSERT_NE(at, std::string::npos) << page.substr(0, 2000);
        EXPECT_EQ(page.substr(at + head.size(), 14), "</p>\n\n<table>\n");
        EXPECT_EQ(HtmlTableCount(page), 1);
        EXPECT_EQ(page.substr(page.size() - 16), "</body>\n</html>\n");
    }
}

TEST_F(CurveExportTest, FailuresEndTheStatementWithTheirMessageAndWriteNoPage)
{
    struct Case
    {
        std::string name;
        std::function<void()> prepare;
        int selector;
        std::string report;
        std::function<std::wstring()> expected;
    };
    const std::vector<Case> cases{
        {"missing ride", [] {}, 0, "a.html", [this] { return L"Не доступен локальный файл " + Ride().GetFullName(); }},
        {"no curve marking", [this] { ride.Write(ridePath); }, 0, "b.html",
         [] { return std::wstring(L"Не удалось загрузить разметку кривых"); }},
        {"no model curves", [this] { ride.Write(ridePath); }, 8, "c.html",
         [] { return std::wstring(L"Не удалось загрузить разметку кривых"); }},
        {"unknown selector", [this] { WriteMarkedRide(); }, 15, "d.html",
         [] { return std::wstring(L"Ошибочный или неподдерживаемый тип отчета 15"); }},
        {"unwritable page", [this] { WriteMarkedRide(); }, 0, "missing/e.html",
         [this] { return MissingFolderSaveError(Report("missing/e.html")); }},
        // The ride records no outer-face wear: the data set says why the first of the two does not load.
        {"no outer-face wear", [this] { WriteMarkedRide(); }, 7, "f.html",
         [this]
         {
             VDataSet data;
             data.Open(platform::ToWide(ridePath), VFileOpenMode::Read);
             data.Load(PRM_ABS_COORD);
             EXPECT_FALSE(data.Load(PRM_PPR_IZN_EXT_LEFT));
             return data.GetLastError();
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        c.prepare();
        const std::wstring expected = c.expected();
        EXPECT_FALSE(expected.empty());
        EXPECT_EQ(WStringToUtf8(ExportCurvesHtml(c.selector, Ride(), Report(c.report), nullptr)),
                  WStringToUtf8(expected));
        EXPECT_FALSE(fs::exists(folder.Path() / c.report));
    }
}

TEST_F(CurveExportTest, TheCurveTableGivesEachCurveARowPerPartAndASubRowPerFurtherTrainCategory)
{
    WriteMarkedRide();
    const std::string page = ExportPage(0, "curves.html");
    const VRows rows = HtmlTableRows(page);
    // Two header rows; per curve (passenger, freight and weighted-average speeds, one circular part) the curve row,
    // two sub-rows, the part row and two sub-rows.
    ASSERT_EQ(rows.size(), 2u + 2 * 6);
    struct Case
    {
        std::size_t row;
        std::size_t cells;
        std::string first;
        std::string second;
    };
    const std::vector<Case> cases{
        {2, 84, "1(правая)", "102 км 0 м"}, {3, 14, "груз", ""}, {4, 14, "ср взв", ""},
        {5, 73, "R1", "102 км 60 м"},       {6, 14, "груз", ""}, {8, 84, "2(левая)", "106 км 200 м"},
        {11, 73, "R1", "106 км 280 м"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.row);
        ASSERT_EQ(rows[c.row].size(), c.cells);
        EXPECT_EQ(rows[c.row][0], c.first);
        if (!c.second.empty())
        {
            EXPECT_EQ(rows[c.row][1], c.second);
        }
    }
    // The curve row: the first category and its passport speed; the part row the radius of its circular part.
    EXPECT_EQ(rows[2][39], "пасс");
    EXPECT_EQ(rows[2][40], "120");
    EXPECT_EQ(rows[5][11], "800");
    // The tangents and the estimate span the curve's block, the other cells of the curve row its row span.
    EXPECT_TRUE(Contains(page, "<tr><th rowspan=3>1<br>(правая)</th><td rowspan=3>102 км 0 м</td>"));
    EXPECT_TRUE(Contains(page, "<td rowspan=6>"));
    EXPECT_TRUE(Contains(page, "<tr><th rowspan=3>R1</th><td rowspan=3>102 км 60 м</td>"));
    EXPECT_TRUE(Contains(page, "<td class=\"left\">груз</td><td class=\"selected\"><b>80</b></td>"));
    EXPECT_TRUE(Contains(page, "</tr></thead>\n\n<tbody><tr><th rowspan=3>1<br>"));
    // The middle of a transition keeps its kilometre and metre on one line.
    EXPECT_NE(rows[2][38].find(" @ "), std::string::npos) << rows[2][38];
    EXPECT_TRUE(Contains(page, " @ <nobr>102 км "));
    EXPECT_TRUE(Contains(page, " м</nobr> (L="));
}

TEST_F(CurveExportTest, ACurveWithoutSpeedsHasOneRowPerPartWithDashesForItsSpeedsAndEstimates)
{
    WriteMarkedRide([](VDataSet& data) { data.GetCurveList(PRM_CURVE_MARKS).GetItem(0).SetSpeeds(VSpeeds()); });
    const std::string page = ExportPage(0, "curves.html");
    const VRows rows = HtmlTableRows(page);
    // The first curve: its curve row and its part row, no sub-rows; the second as before.
    ASSERT_EQ(rows.size(), 2u + 2 + 6);
    const std::vector<std::string>& curveRow = rows[2];
    const std::vector<std::string>& partRow = rows[3];
    ASSERT_EQ(curveRow.size(), 84u);
    ASSERT_EQ(partRow.size(), 73u);
    EXPECT_EQ(std::vector<std::string>(curveRow.begin() + 39, curveRow.begin() + 53),
              std::vector<std::string>(14, "-"));
    EXPECT_EQ(std::vector<std::string>(partRow.begin() + 37, partRow.begin() + 51), std::vector<std::string>(14, "-"));
    // The press-out cells of the curve row are empty, its optimal elevation and acceleration blank; the part
    // row has no optimal values without a train category.
    EXPECT_EQ(curveRow[32], "");
    EXPECT_EQ(curveRow[33], "");
    EXPECT_EQ(curveRow[55], "\u00a0");
    EXPECT_EQ(curveRow[56], "\u00a0");
    EXPECT_EQ(partRow[53], "-");
    EXPECT_EQ(partRow[54], "-");
    // The estimate of unbalanced acceleration and the sum need a train category; the others do not.
    EXPECT_EQ(curveRow[79], "-");
    EXPECT_EQ(curveRow[80], "-");
    EXPECT_EQ(curveRow[83], "-");
    EXPECT_NE(curveRow[75], "-");
    EXPECT_TRUE(Contains(page, "<tr><th rowspan=1>1<br>(правая)</th>"));
    EXPECT_TRUE(Contains(page, "<td rowspan=2>"));
}

TEST_F(CurveExportTest, TheWearOfTheLoadedRailIsThatOfTheOuterRailOfEachCurve)
{
    // The right curve's loaded rail is the left one, the left curve's the right one.
    ride.AddChannel(PRM_PPR_IZN_INT_LEFT);
    ride.AddChannel(PRM_PPR_IZN_INT_RIGHT);
    ride.AddDefect({PRM_PPR_IZN_INT_LEFT, 2200, 40, 9.0f});
    ride.AddDefect({PRM_PPR_IZN_INT_RIGHT, 6500, 40, 12.0f});
    WriteMarkedRide();
    // The curve table: columns 62 and 72, the greatest wear of the loaded and of the unloaded rail of the curve.
    const VRows curves = HtmlTableRows(ExportPage(0, "curves.html"));
    ASSERT_EQ(curves.size(), 2u + 2 * 6);
    EXPECT_EQ(curves[2][62], "9");
    EXPECT_EQ(curves[2][72], "0");
    EXPECT_EQ(curves[8][62], "12");
    EXPECT_EQ(curves[8][72], "0");
    // The wear distribution, whose statement loads the wear before the first curve: the first row of each curve
    // gives the greatest wear of its loaded rail.
    std::vector<std::string> maxima;
    for (const std::vector<std::string>& row : HtmlTableRows(ExportPage(5, "curve_weardgr.html")))
        if (row.size() == 9 && (row[0] == "1" || row[0] == "2"))
            maxima.push_back(row[4]);
    EXPECT_EQ(maxima, (std::vector<std::string>{"9.00", "12.00"}));
}

TEST_F(CurveExportTest, TheExperimentalCriticalSpeedIsAColumnOfTheCurvePageOnlyWhenItsThresholdIsSet)
{
    WriteMarkedRide();
    struct Case
    {
        int selector;
        double threshold;
        bool shown;
    };
    const std::vector<Case> cases{{0, 0.5, true}, {0, 0, false}, {0, -1, false}, {1, 0.5, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.selector) + " " + std::to_string(c.threshold));
        VExperimentalAnp threshold(c.threshold);
        const std::string page = ExportPage(c.selector, "curves.html");
        EXPECT_EQ(Contains(page, "<th rowspan=2>V<sub>кр</sub> эксп</th>"), c.shown);
        EXPECT_EQ(Contains(page, "<br><strong>Экспериментальная Vкр расчитана для порога Анп:</strong> 0.500000\n"),
                  c.shown);
        const VRows rows = HtmlTableRows(page);
        ASSERT_GT(rows.size(), 5u);
        EXPECT_EQ(rows[2].size(), c.shown ? 85u : 84u);
        EXPECT_EQ(rows[3].size(), 14u);
        EXPECT_EQ(rows[5].size(), c.shown ? 74u : 73u);
    }
}

TEST_F(CurveExportTest, ACurveWhoseLevelMarksDisagreeWithItsPlanIsLoggedAndLeftOut)
{
    WriteMarkedRide(
        [](VDataSet& data)
        {
            VCurve& curve = data.GetCurveList(PRM_CURVE_MARKS).GetItem(0);
            const VCurveMark mark = curve.GetLevelMarks()[1];
            curve.SetLevelMark(1, {mark.index, -mark.value});
        });
    VLogCapture log;
    const std::string page = ExportPage(0, "curves.html");
    EXPECT_TRUE(log.Has(LogLevelError, L"Кривая №1 имеет неверный порядок меток"));
    EXPECT_TRUE(log.Has(LogLevelDebug, L"Загружено 2 кривых"));
    const VRows rows = HtmlTableRows(page);
    ASSERT_EQ(rows.size(), 2u + 6);
    EXPECT_EQ(rows[2][0], "2(левая)");
}

TEST_F(CurveExportTest, TheModelCurveTableHasACellPerPageCategoryInEachGroupAndTheEscapedComment)
{
    WriteMarkedRide(
        [](VDataSet& data)
        {
            // The first model curve gets a second circular part: its circle split by a short transition of the
            // same curvature. A status the table does not know reads as not evaluated.
            VCurve& first = data.GetCurveList(PRM_MODEL_CURVES).GetItem(0);
            VCurve split;
            const VCurveMarks plan = first.GetPlanMarks();
            const VCurveMarks level = first.GetLevelMarks();
            const std::uint64_t third = (plan[2].index - plan[1].index) / 3;
            for (const VCurveMark& mark : plan)
                split.AddPlanMark(mark.index, mark.value);
            for (const VCurveMark& mark : level)
                split.AddLevelMark(mark.index, mark.value);
            split.AddPlanMark(plan[1].index + third, plan[1].value);
            split.AddPlanMark(plan[1].index + 2 * third, plan[1].value);
            split.AddLevelMark(level[1].index + third, level[1].value);
            split.AddLevelMark(level[1].index + 2 * third, level[1].value);
            split.SetModel(true);
            first = split;
            first.SetStatus(7);
            first.SetComment(L"<b>сдвиг & подъёмка</b>");
            data.GetCurveList(PRM_MODEL_CURVES).GetItem(1).SetSpeeds(VSpeeds(VSpeed(100), VSpeed(70)));
        });
    const std::string page = ExportPage(8, "model_curves.html");
    const VRows rows = HtmlTableRows(page);
    // The page's categories: passenger, freight and weighted average; every row has its cells for all three.
    ASSERT_EQ(rows.size(), 2u + 3 + 2);
    EXPECT_EQ(rows[1].size(), 6u + 6 * 3 + 4);
    EXPECT_EQ(rows[1][6], "пасс");
    const std::vector<std::size_t> cells{20 + 6 * 3, 19 + 6 * 3, 19 + 6 * 3, 20 + 6 * 3, 19 + 6 * 3};
    const std::vector<std::string> first{"1(правая)", "R1", "R2", "2(левая)", "R1"};
    for (std::size_t r = 0; r < cells.size(); ++r)
    {
        SCOPED_TRACE(r);
        EXPECT_EQ(rows[r + 2].size(), cells[r]);
        EXPECT_EQ(rows[r + 2][0], first[r]);
    }
    EXPECT_EQ(rows[2].back(), "Не оценивалась [<b>сдвиг & подъёмка</b>]");
    EXPECT_EQ(rows[5].back(), "Не оценивалась");
    EXPECT_TRUE(Contains(page, "<td rowspan=3>Не оценивалась [&lt;b&gt;сдвиг &amp; подъёмка&lt;/b&gt;]</td></tr>\n"));
    EXPECT_TRUE(Contains(page, "<td rowspan=2>Не оценивалась</td></tr>\n"));
    EXPECT_EQ(rows[3][10], "800");
}

TEST_F(CurveExportTest, NeighbouringCurvesCloseEnoughGiveAJunctionRow)
{
    // A second right curve 10 m after the first one; the left curve far away forms no junction.
    ride.AddCurve({.start = 2430, .transitionIn = 40, .circle = 200, .transitionOut = 40, .radius = 1000});
    WriteMarkedRide();
    const std::string page = ExportPage(9, "curve_sopr.html");
    const VRows rows = HtmlTableRows(page);
    ASSERT_EQ(rows.size(), 2u + 1);
    ASSERT_EQ(rows[2].size(), 14u);
    EXPECT_EQ(rows[2][0], "102 км 0 м");
    EXPECT_EQ(rows[2][1], "102 км 420 м");
    EXPECT_EQ(rows[2][2], "правая");
    EXPECT_EQ(rows[2][3], "800");
    EXPECT_EQ(rows[2][4], "60");
    EXPECT_EQ(rows[2][6], "102 км 430 м");
    EXPECT_EQ(rows[2][9], "1000");
    EXPECT_EQ(rows[2][10], "40");
    EXPECT_EQ(rows[2][12], "10.0");
    EXPECT_NE(rows[2][13], "-");
    EXPECT_TRUE(Contains(page, "<tr><td class=\"left\">102 км 0 м</td>"));
}

TEST_F(CurveExportTest, TheStraightsBetweenTheModelCurvesAreRowsOfTheirOwnGroups)
{
    WriteMarkedRide();
    VLogCapture log;
    const std::string page = ExportPage(12, "lines.html");
    EXPECT_TRUE(log.Has(LogLevelWarn, L"Не загружена разметка прямых"));
    const VRows rows = HtmlTableRows(page);
    // Before the first curve, between the curves and after the second: three straights of one piece each.
    ASSERT_EQ(rows.size(), 2u + 3);
    for (std::size_t r = 2; r < rows.size(); ++r)
    {
        SCOPED_TRACE(r);
        ASSERT_EQ(rows[r].size(), 15u);
        EXPECT_EQ(rows[r][0], std::to_string(r - 1));
        EXPECT_EQ(rows[r][1], "0");
        // Latitude and longitude in degrees with six decimals, the height with two.
        EXPECT_TRUE(std::regex_match(rows[r][3], std::regex("5[0-9]\\.[0-9]{6}"))) << rows[r][3];
        EXPECT_TRUE(std::regex_match(rows[r][5], std::regex("-?[0-9]+\\.[0-9]{2}"))) << rows[r][5];
        EXPECT_EQ(rows[r][12], "\u00a0");
    }
    EXPECT_EQ(rows[3][2], "102 км 420 м");
    EXPECT_EQ(rows[3][6], "106 км 200 м");
    EXPECT_TRUE(Contains(page, "<!-- cur subIndex is 0; next is 0 -->\n<tr><th>1</th>"));
}

TEST_F(CurveExportTest, ALineMarkSplitsAStraightIntoAGroupWhoseFirstRowSpansTheGroupsDeviation)
{
    WriteMarkedRide(
        [this](VDataSet& data)
        {
            VLineMarkList& marks = data.GetLineMarkList();
            marks.Insert(ride.GetFrame(4000));
            marks.loaded = true;
            data.MarkChanged(PRM_LINE_MARKS);
        });
    VLogCapture log;
    const std::string page = ExportPage(12, "lines.html");
    EXPECT_FALSE(log.Has(LogLevelWarn, L"Не загружена разметка прямых"));
    const VRows rows = HtmlTableRows(page);
    ASSERT_EQ(rows.size(), 2u + 4);
    const std::vector<std::size_t> cells{15, 15, 14, 15};
    const std::vector<std::string> subIndexes{"0", "0", "1", "0"};
    for (std::size_t r = 0; r < cells.size(); ++r)
    {
        SCOPED_TRACE(r);
        EXPECT_EQ(rows[r + 2].size(), cells[r]);
        EXPECT_EQ(rows[r + 2][1], subIndexes[r]);
    }
    // The piece after the mark starts where the first one ends and turns against it.
    EXPECT_EQ(rows[3][6], "104 км 0 м");
    EXPECT_EQ(rows[4][2], "104 км 0 м");
    EXPECT_NE(rows[4][12], "\u00a0");
    EXPECT_TRUE(Contains(page, "<!-- cur subIndex is 0; next is 1 -->\n<tr><th>2</th>"));
    EXPECT_TRUE(Contains(page, "<!-- cur subIndex is 1; next is 0 -->\n<tr><th>3</th>"));
    // The group's deviation cell spans both of its rows; a new body follows the group's last row only.
    const std::size_t second = page.find("<tr><th>2</th>");
    const std::size_t third = page.find("<tr><th>3</th>");
    ASSERT_NE(third, std::string::npos);
    EXPECT_NE(page.substr(second, third - second).find(" rowspan=2>"), std::string::npos);
    EXPECT_EQ(page.substr(second, third - second).find("<tbody>"), std::string::npos);
    EXPECT_NE(page.substr(third, page.find("<tr><th>4</th>") - third).find("</tr><tbody>\n"), std::string::npos);
}
