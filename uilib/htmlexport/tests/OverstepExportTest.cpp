// The overstep table of an evaluated ride: one row per stored record, one table body per kilometre, texts of the
// file escaped; and the failures that the statements of this family share.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>

#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "baselib/types/VWayCoord.h"
#include "calclib/overstep/KmInstruction.h"
#include "calclib/overstep/VOverstepCorrectionList.h"
#include "uilib/htmlexport/AprinfoExport.h"
#include "uilib/htmlexport/KmScoreExport.h"
#include "uilib/htmlexport/OverstepExport.h"
#include "uilib/htmlexport/VAdminReport.h"
#include "uilib/htmlexport/tests/RideStatementTest.h"

namespace fs = std::filesystem;

namespace
{
using VOverstepExportTest = VRideStatementTest;

// Counts matches that do not overlap, because the search goes on behind the whole match: "aa"
// occurs once in "aaa". The part must not be empty, or the position would never advance and the
// loop would not end.
std::size_t CountOf(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

using VExporter = std::function<std::wstring(const VFileName&, const VFileName&)>;

// One exporter brought to a common signature, so that a single loop can check the failures all of
// them share.
struct VExporterCase
{
    const char* name;
    // Takes the ride first and the output second, and returns the error message or an empty text.
    VExporter run;
    std::wstring saveError; // empty: "Не удалось сохранить файл: " and the path
};

// The lambdas hide where the exporters differ, such as the leading 0 of ExportAprinfoHtml, and
// pass null as the last argument. All four leave saveError empty and so expect the common message;
// a new exporter with a text of its own would fill it in.
std::vector<VExporterCase> FamilyCases()
{
    return {
        {"aprinfo", [](const VFileName& r, const VFileName& o) { return ExportAprinfoHtml(0, r, o, nullptr); }, L""},
        {"oversteps", [](const VFileName& r, const VFileName& o) { return ExportOverstepsHtml(r, o, nullptr); }, L""},
        {"pu32", [](const VFileName& r, const VFileName& o) { return ExportPu32Html(r, o, nullptr); }, L""},
        {"estimate", [](const VFileName& r, const VFileName& o) { return ExportKmEstimateXml(r, o, nullptr); }, L""},
    };
}
} // namespace

TEST_F(VOverstepExportTest, EveryStoredOverstepIsARowAndEachChangeOfKilometreOpensABody)
{
    WriteEvaluatedRide(ridePath, ride);
    std::vector<VOverstepAnalysisPtr> records;
    std::int32_t instruction = 0;
    {
        // The inner scope closes the data set before the exporter opens the same file. The record
        // pointers and the instruction are copied out, as they are compared with the page
        // afterwards.
        VDataSet data;
        ASSERT_TRUE(data.Open(platform::ToWide(ridePath), VFileOpenMode::Read));
        ASSERT_TRUE(data.Load(PRM_OVRS3));
        records = data.GetOverstepCorrectionList().GetEntries();
        instruction = data.GetOverstepCorrectionList().GetInstruction();
    }
    ASSERT_GE(records.size(), 3u);
    // Counts changes between neighbours, not distinct kilometres: 102, 102, 107 gives 2 bodies,
    // but 102, 107, 102 would give 3. Starting at 1 is right only for a non-empty list, which the
    // assertion above ensures.
    std::size_t bodies = 1;
    for (std::size_t i = 1; i < records.size(); ++i)
        if (records[i]->GetWayCoord().km != records[i - 1]->GetWayCoord().km)
            ++bodies;

    ASSERT_EQ(WStringToUtf8(ExportOverstepsHtml(Ride(), Report("ovrsteps.html"), nullptr)), "");
    const std::string page = ReadReport("ovrsteps.html");
    EXPECT_TRUE(HtmlPageErrors(page).empty());
    EXPECT_NE(page.find("<h3>" + ridePath.string() + "<br>Отступления</h3>\n"), std::string::npos);
    EXPECT_NE(page.find("<strong>Инструкция:</strong> " + WStringToUtf8(GetInstructionName(instruction)) + "</p>\n\n"),
              std::string::npos);
    EXPECT_EQ(CountOf(page, "<tbody>"), bodies);
    // Guards the comparison above: with all records on one kilometre, a page that never opens a
    // second body would pass it.
    EXPECT_GE(bodies, 2u);

    const auto rows = HtmlTableRows(page);
    ASSERT_EQ(rows.size(), records.size() + 1);
    // The points column exists under this instruction alone and makes the difference between 23
    // and 22 columns.
    const bool withPoints = instruction == INSTRUCTION_436;
    EXPECT_EQ(rows[0].size(), withPoints ? 23u : 22u);
    for (std::size_t i = 0; i < records.size(); ++i)
    {
        SCOPED_TRACE(i);
        const VOverstepAnalysis& record = *records[i];
        // Row 0 is the head, so record i stands in row i + 1, in stored order.
        const auto& cells = rows[i + 1];
        ASSERT_EQ(cells.size(), rows[0].size());
        EXPECT_EQ(cells[0], WStringToUtf8(KmPosText(record.GetWayCoord())));
        EXPECT_EQ(cells[3], WStringToUtf8(record.GetTypeText()));
        if (record.GetTypeCode() == 1)
        {
            // Values of this type are shown as whole numbers; lround rounds halves away from zero,
            // so 7.5 becomes 8.
            EXPECT_EQ(cells[4], std::to_string(static_cast<long long>(std::lround(record.GetValue()))));
        }
        // A record of degree 0 is left out, as its cell does not have to show the number.
        if (record.GetDegree() != 0)
        {
            EXPECT_EQ(cells[9], std::to_string(record.GetDegree()));
        }
        // Taken from the end of the row, because the optional points column would shift an index
        // counted from the front.
        const std::string& position = cells[cells.size() - 2];
        EXPECT_EQ(position.rfind("Абс: ", 0), 0u);
        // Compares two conditions, so it works both ways: the ДПП part must be there for a
        // non-zero value and must be absent for 0.
        EXPECT_EQ(position.find("ДПП: " + std::to_string(record.GetDpp())) != std::string::npos, record.GetDpp() != 0);
        // The test kit's ride runs near 56° N, 37.5° E.
        if (record.GetDpp() != 0)
        {
            EXPECT_NE(position.find("Шир: 5"), std::string::npos);
            EXPECT_NE(position.find("Долг: 37."), std::string::npos);
        }
        EXPECT_NE(cells.back().find("Хэш: " + std::to_string(record.GetHash())), std::string::npos);
    }
}

// The statement as its menu command writes it, by its report kind: the place, the time and the positions of an
// overstep each keep to one line.
TEST_F(VOverstepExportTest, ThePlaceTimeAndPositionsOfAnOverstepKeepToOneLine)
{
    WriteEvaluatedRide(ridePath, ride);
    std::string firstCells;
    std::size_t rows = 0;
    {
        VDataSet data;
        ASSERT_TRUE(data.Open(platform::ToWide(ridePath), VFileOpenMode::Read));
        ASSERT_TRUE(data.Load(PRM_OVRS3));
        // This reference points into the data set, so the expected cells are built as strings
        // before the scope ends.
        const VOverstepAnalysis& first = *data.GetOverstepCorrectionList().GetEntries().front();
        // Place and time are joined into one text, which also proves that the two cells stand next
        // to each other.
        firstCells = "<td class=left><nobr>" + WStringToUtf8(KmPosText(first.GetWayCoord())) +
                     "</nobr></td><td class=left><nobr>" + WStringToUtf8(first.GetTimeText()) + "</nobr></td>";
        rows = data.GetOverstepCorrectionList().GetEntries().size();
    }

    ASSERT_EQ(WStringToUtf8(VAdminReport(1003, Ride(), nullptr).Build(Report("ovrsteps.html").GetFullName())), "");
    const std::string page = ReadReport("ovrsteps.html");
    EXPECT_EQ(HtmlPageErrors(page), std::vector<std::string>{});
    EXPECT_NE(page.find(firstCells), std::string::npos);
    EXPECT_EQ(CountOf(page, "<td><nobr>Абс: "), rows);
    EXPECT_EQ(CountOf(page, "<td><nobr><br>Хэш: "), rows);
    // Four per overstep: place, time, positions and hash. Three records give 12, so an extra or a
    // lost nobr in any row shows up here.
    EXPECT_EQ(CountOf(page, "</nobr></td>"), 4 * rows);
    // The lines are kept together by nobr elements; the page must not use the CSS property for it.
    EXPECT_EQ(page.find("white-space"), std::string::npos);
}

TEST_F(VOverstepExportTest, TextsOfTheFileAreEscapedAndAnExclusionByHandIsMarked)
{
    WriteEvaluatedRide(ridePath, ride);
    EditOversteps(
        [](VOverstepCorrectionList& list)
        {
            // Both texts contain markup characters, and the reason has quotes as well, so an
            // unescaped one would either break the page or show up as a real tag.
            list.GetEntries()[0]->SetComment(L"<b>стр.&</b>");
            list.GetEntries()[0]->Exclude(L"Ошибка \"ПМО\" <x>");
        });
    ASSERT_EQ(WStringToUtf8(ExportOverstepsHtml(Ride(), Report("ovrsteps.html"), nullptr)), "");
    const std::string page = ReadReport("ovrsteps.html");
    EXPECT_TRUE(HtmlPageErrors(page).empty());
    EXPECT_NE(page.find("<td class=\"left\">&lt;b&gt;стр.&amp;&lt;/b&gt;</td>"), std::string::npos);
    // The reason is escaped, but the line break in front of the by-hand mark is the exporter's own
    // markup and has to stay a tag.
    EXPECT_NE(page.find("<td class=\"left\">Ошибка &quot;ПМО&quot; &lt;x&gt;<br>[вручную]</td>"), std::string::npos);
    // Looks over the whole page, so the comment must not appear raw in any other place either.
    EXPECT_EQ(page.find("<b>стр."), std::string::npos);
}

TEST_F(VOverstepExportTest, AnOverstepOfAKilometreLeftOutOfTheEvaluationIsExcludedByTheProgramNotByHand)
{
    WriteEvaluatedRide(ridePath, ride);
    // The same Exclude call as for an exclusion by hand; the reason text is the sole difference,
    // and it decides whether the mark is added.
    EditOversteps([](VOverstepCorrectionList& list) { list.GetEntries()[0]->Exclude(KM_EXCLUDED_REASON); });
    ASSERT_EQ(WStringToUtf8(ExportOverstepsHtml(Ride(), Report("ovrsteps.html"), nullptr)), "");
    const std::string page = ReadReport("ovrsteps.html");
    EXPECT_NE(page.find("<td class=\"left\">Км исключен из оценки</td>"), std::string::npos);
    EXPECT_EQ(page.find("[вручную]"), std::string::npos);
}

TEST_F(VOverstepExportTest, AnOverstepOnASideTrackExitIsExcludedByTheProgramNotByHand)
{
    WriteEvaluatedRide(ridePath, ride);
    // A stretch of 40 m on km 107, around the widening there. No record is edited: the reason
    // shown must come from the stored exits.
    WriteSidewayExits({{7480, 7520}});
    ASSERT_EQ(WStringToUtf8(ExportOverstepsHtml(Ride(), Report("ovrsteps.html"), nullptr)), "");
    const std::string page = ReadReport("ovrsteps.html");
    EXPECT_TRUE(HtmlPageErrors(page).empty());
    EXPECT_NE(page.find("<td class=\"left\">Съезд на боковой путь</td>"), std::string::npos);
    // A by-hand mark would follow the reason after a line break, so the text with that break must
    // not occur.
    EXPECT_EQ(page.find("Съезд на боковой путь<br>"), std::string::npos);
}

TEST_F(VOverstepExportTest, TheValueAndNormCellsFollowTheTypeOfTheOverstep)
{
    struct Case
    {
        std::uint32_t type;
        double value;
        double norm;
        const char* cells; // the value and norm cells, then the radius cell's opening
    };
    // Traced: 1234.5 divided by 100 is 12.345; 7.6 is rounded to 8, and its norm of 3 is dropped
    // although the record has one; a value of 0 for type 3 becomes a blank cell.
    const std::vector<Case> cases{
        {3, 0, 1.5, "<td>&nbsp;</td><td>1.50</td><td>"},       // no value; a norm of two decimals
        {79, 1234.5, 2000, "<td>12.345</td><td>2000</td><td>"}, // hundredths
        {25, 7.6, 3, "<td>8</td><td>&nbsp;</td><td>"},          // a type without a norm
    };
    WriteEvaluatedRide(ridePath, ride);
    EditOversteps(
        [&](VOverstepCorrectionList& list)
        {
            // Each case overwrites the record of the same index, so the ride needs at least as
            // many records as there are cases.
            ASSERT_GE(list.GetEntries().size(), cases.size());
            for (std::size_t i = 0; i < cases.size(); ++i)
            {
                list.GetEntries()[i]->SetType(cases[i].type);
                list.GetEntries()[i]->SetValue(cases[i].value);
                list.GetEntries()[i]->SetNorma(cases[i].norm);
            }
        });
    ASSERT_EQ(WStringToUtf8(ExportOverstepsHtml(Ride(), Report("ovrsteps.html"), nullptr)), "");
    const std::string page = ReadReport("ovrsteps.html");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        // The value and norm cells are searched as one text, so they must be neighbours in this
        // order.
        EXPECT_NE(page.find(c.cells), std::string::npos);
    }
}

TEST_F(VOverstepExportTest, OnlyTheInstruction436HasThePointsColumn)
{
    WriteEvaluatedRide(ridePath, ride);
    // The oversteps stored again as an evaluation under ЦП-617 stores them.
    VDetectOptions::Instance().GetVar(L"INSTRUCTION").SetValue(L"ЦП-617");
    EditOversteps(
        [](VOverstepCorrectionList& list)
        {
            // The pointers are copied first, because assigning a new list below discards the
            // entries they come from.
            const std::vector<VBasicOverstepPtr> detected(list.GetEntries().begin(), list.GetEntries().end());
            list = VOverstepCorrectionList();
            list.AddDetected(detected);
        });
    // Restored after the file is saved and before the export. The page can then name ЦП-617 only
    // if the exporter reads the instruction stored with the oversteps, not the current option;
    // later tests also get the defaults back.
    VDetectOptions::Instance().SetDefaults();
    ASSERT_EQ(WStringToUtf8(ExportOverstepsHtml(Ride(), Report("ovrsteps.html"), nullptr)), "");
    const std::string page = ReadReport("ovrsteps.html");
    EXPECT_TRUE(HtmlPageErrors(page).empty());
    EXPECT_NE(page.find("<strong>Инструкция:</strong> ЦП-617</p>"), std::string::npos);
    EXPECT_EQ(page.find("<th>баллы</th>"), std::string::npos);
    // Includes the head row, so the column is missing from head and body alike.
    for (const auto& row : HtmlTableRows(page))
        EXPECT_EQ(row.size(), 22u);
}

TEST_F(VOverstepExportTest, ARideWithoutOverstepsFailsTheTableButNotTheScores)
{
    ride.Write(ridePath);
    // The table has nothing to show without the block and fails with the very text that the score
    // exports merely log as a warning.
    EXPECT_EQ(ExportOverstepsHtml(Ride(), Report("ovrsteps.html"), nullptr), L"В файле отсутствуют отступления");
    EXPECT_FALSE(fs::exists(folder.Path() / "ovrsteps.html"));
}

TEST_F(VOverstepExportTest, EveryStatementOfTheFamilyNamesAMissingRideAndAnOutputItCannotWrite)
{
    WriteEvaluatedRide(ridePath, ride);
    // The estimate stops early when it has no scored kilometres; with the distances stored it gets
    // as far as saving, where the second failure is expected.
    WriteDistances();
    const VFileName missing(platform::ToWide(folder.Path() / "none.c4f"));
    // The folder is never created, so the output file cannot be opened for writing.
    const VFileName unwritable(platform::ToWide(folder.Path() / "no-folder" / "out.html"));
    for (const VExporterCase& c : FamilyCases())
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.run(missing, Report("out.html")), L"Не доступен локальный файл " + missing.GetFullName());
        // All cases share this output name, so a page left by one exporter would also fail the
        // cases after it.
        EXPECT_FALSE(fs::exists(folder.Path() / "out.html"));
        const std::wstring expected = c.saveError.empty() ? MissingFolderSaveError(unwritable) : c.saveError;
        EXPECT_EQ(c.run(Ride(), unwritable), expected);
    }
}
