// The PU-32 sheet and the kilometre estimate of an evaluated ride whose passport has two track distances: the
// summary and kilometre tables per distance, the XML document read back by libxml2's XML parser.

#include <gtest/gtest.h>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <map>
#include <memory>

#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/strlib/Strings.h"
#include "calclib/options/VDetectOptions.h"
#include "uilib/htmlexport/KmScoreExport.h"
#include "uilib/htmlexport/OverstepExport.h"
#include "uilib/htmlexport/tests/RideStatementTest.h"

namespace
{
using VKmScoreExportTest = VRideStatementTest;

// Lets a unique_ptr own a libxml2 document, which has to go back through xmlFreeDoc and not
// delete. unique_ptr skips the deleter for a null pointer, so a failed parse needs no extra check
// here.
struct VXmlDocFree
{
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using VXmlDoc = std::unique_ptr<xmlDoc, VXmlDocFree>;

// Holds the messages of the latest parse. It sits at namespace scope because the handler is
// registered with a null context and so has no other place to write to; ParseXml empties it first
// and copies it out afterwards.
std::vector<std::string> xmlErrors;

// Called by libxml2 for every complaint while ParseXml has it registered. An error without a text
// is stored as "?", so that it still makes the list non-empty and fails the caller's check.
void CollectXmlError(void*, const xmlError* error)
{
    xmlErrors.push_back(error && error->message ? error->message : "?");
}

// The document, parsed strictly: no recovery, every complaint of the parser collected.
VXmlDoc ParseXml(const std::string& text, std::vector<std::string>& errors)
{
    // Without this, the complaints of an earlier parse in the same process would be reported again
    // for this document.
    xmlErrors.clear();
    // The handler is a setting of the library, not of one document, so it is installed just around
    // the parse. The cast covers libxml2 releases that differ in the constness of the error
    // parameter.
    xmlSetStructuredErrorFunc(nullptr, reinterpret_cast<xmlStructuredErrorFunc>(&CollectXmlError));
    // XML_PARSE_RECOVER is left out on purpose of strictness: malformed text then gives a null
    // document and not a repaired tree. XML_PARSE_NONET forbids network access. The file name
    // serves as the document's name in messages; nothing is read from disk.
    VXmlDoc doc(xmlReadMemory(text.data(), static_cast<int>(text.size()), "pu_32.xml", nullptr, XML_PARSE_NONET));
    // Back to the library's default handler, so that later libxml2 calls of the process do not add
    // to xmlErrors.
    xmlSetStructuredErrorFunc(nullptr, nullptr);
    errors = xmlErrors;
    // A null document always leaves at least one error. Callers rely on that: once they have
    // asserted that errors is empty, they pass the document on without a null check.
    if (!doc)
        errors.push_back("no document");
    return doc;
}

// Finds direct children only, in document order; deeper descendants need a further call per level,
// as the uch, uch_km, otstup loops do. The nodes still belong to the document, so the result must
// not outlive the VXmlDoc it came from.
std::vector<xmlNode*> Children(xmlNode* parent, const char* name)
{
    std::vector<xmlNode*> found;
    // A null parent gives an empty list. The check of the node type passes over the text nodes
    // that line breaks between elements produce.
    for (xmlNode* node = parent ? parent->children : nullptr; node; node = node->next)
        if (node->type == XML_ELEMENT_NODE && std::string(reinterpret_cast<const char*>(node->name)) == name)
            found.push_back(node);
    return found;
}

// Returns the value as the parser decoded it, with entities and character references resolved, so
// it compares directly with the text that was to be exported. An absent attribute gives
// "<missing>", which keeps it apart from one that is present but empty.
std::string Attribute(xmlNode* node, const char* name)
{
    // xmlGetProp allocates a copy that the caller must free, so the text goes into a std::string
    // before xmlFree releases it.
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    const std::string text = value ? reinterpret_cast<const char*>(value) : "<missing>";
    xmlFree(value);
    return text;
}

// The section count of the ride: one per km, as the two distances meet at a km's end.
int SectionCount(const testkit::VSyntheticRide& ride)
{
    return static_cast<int>(ride.GetKilometres().size());
}
} // namespace

TEST_F(VKmScoreExportTest, TheSheetHasASummaryRowPerDistanceTheTotalAndAKilometreTablePerDistance)
{
    WriteEvaluatedRide(ridePath, ride);
    WriteDistances();
    // An empty result means success; otherwise the exporter returns its error message, which the
    // assertion then prints as UTF-8.
    ASSERT_EQ(WStringToUtf8(ExportPu32Html(Ride(), Report("pu_32.html"), nullptr)), "");
    const std::string page = ReadReport("pu_32.html");
    EXPECT_TRUE(HtmlPageErrors(page).empty());
    EXPECT_NE(page.find("<br>Балловая оценка участка проезда (ПУ-32)</h3>"), std::string::npos);
    EXPECT_NE(page.find("<strong>Тип проезда:</strong> "), std::string::npos);
    // Table 0 is the summary, tables 1 and 2 belong to the two distances in summary order. The
    // count is asserted because the indexes below depend on it.
    ASSERT_EQ(HtmlTableCount(page), 3);

    const auto summary = HtmlTableRows(page, 0);
    ASSERT_EQ(summary.size(), 5u); // two head rows, ПЧ-12, ПЧ-7, Итого
    EXPECT_EQ(summary[2][0], "ПЧ-12");
    EXPECT_EQ(summary[3][0], "ПЧ-7");
    EXPECT_EQ(summary[4][0], "Итого");
    // Kilometres 100 to 104 are 5.1 km, the rest 5 km; the total is both.
    EXPECT_EQ(summary[2][1], "5.000");
    EXPECT_EQ(summary[3][1], "5.000");
    EXPECT_EQ(summary[4][1], "10.000");
    // Degree-4 widenings: the third lies on ПЧ-7, the total counts all.
    EXPECT_EQ(std::stoi(summary[4][7]), std::stoi(summary[2][7]) + std::stoi(summary[3][7]));

    EXPECT_NE(page.find("<h4>Покилометровая оценка ПЧ-12</h4>"), std::string::npos);
    EXPECT_NE(page.find("<h4>Покилометровая оценка ПЧ-7</h4>"), std::string::npos);
    const auto first = HtmlTableRows(page, 1);
    const auto second = HtmlTableRows(page, 2);
    // Two head rows and five kilometres: row 2 is the first kilometre, 100, and the last row of
    // the second table is 109, so the ten kilometres split as 100 to 104 and 105 to 109.
    ASSERT_EQ(first.size(), 2u + 5u);
    ASSERT_EQ(second.size(), 2u + 5u);
    EXPECT_EQ(first[2][0], "100");
    EXPECT_EQ(second.back()[0], "109");
}

TEST_F(VKmScoreExportTest, AKilometreOnASideTrackCountsInTheSummaryButHasNoRowAndItsOverstepsNoScore)
{
    WriteEvaluatedRide(ridePath, ride);
    WriteDistances();
    // All of km 102 with its two widenings.
    WriteSidewayExits({{2000, 3000}});
    ASSERT_EQ(WStringToUtf8(ExportPu32Html(Ride(), Report("pu_32.html"), nullptr)), "");
    const std::string page = ReadReport("pu_32.html");
    EXPECT_TRUE(HtmlPageErrors(page).empty());
    const auto summary = HtmlTableRows(page, 0);
    ASSERT_EQ(summary.size(), 5u);
    // The exit covers 2000 to 3000 m, one whole kilometre: the first distance falls from 5.000 to
    // 4.000 and the total from 10.000 to 9.000, while both distances keep their summary rows.
    EXPECT_EQ(summary[2][1], "4.000");
    EXPECT_EQ(summary[4][1], "9.000");
    const auto first = HtmlTableRows(page, 1);
    ASSERT_EQ(first.size(), 2u + 4u);
    // The row count shows that one kilometre is gone; this shows that it is 102. Head rows pass
    // through the loop too, which does no harm as their first cell is never a kilometre number.
    for (const auto& row : first)
        EXPECT_NE(row[0], "102");
}

TEST_F(VKmScoreExportTest, WithoutOverstepsTheSheetIsWrittenAndTheMissingBlockLogged)
{
    // Written without the evaluation that the other rides get, so the file has no overstep block.
    ride.Write(ridePath);
    WriteDistances();
    // The capture has to exist before the export runs, as the warning is logged during that call.
    VLogCapture log;
    ASSERT_EQ(WStringToUtf8(ExportPu32Html(Ride(), Report("pu_32.html"), nullptr)), "");
    EXPECT_TRUE(log.Has(LogLevelWarn, L"В файле отсутствуют отступления"));
    const std::string page = ReadReport("pu_32.html");
    EXPECT_TRUE(HtmlPageErrors(page).empty());
    EXPECT_EQ(HtmlTableRows(page, 0).back()[0], "Итого");
}

TEST_F(VKmScoreExportTest, AnEstimateWithoutScoredKilometresIsNotWritten)
{
    WriteEvaluatedRide(ridePath, ride);
    WriteDistances(false);
    // Unlike missing oversteps, which only cause a warning, an empty kilometre list ends the
    // estimate with an error, and no output file may be left behind.
    EXPECT_EQ(ExportKmEstimateXml(Ride(), Report("pu_32.xml"), nullptr), L"Список километров пуст");
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "pu_32.xml"));
}

TEST_F(VKmScoreExportTest, TheEstimateParsesAsXmlWithItsElementsAndKeepsEveryTextAsWritten)
{
    WriteEvaluatedRide(ridePath, ride);
    WriteDistances();
    // Has every kind of character that XML treats specially, plus a line break. A parser turns a
    // raw line break in an attribute into a space, so the comparison of fio_chief below holds only
    // if the exporter writes it as a character reference.
    const std::wstring chief = L"Иванов <И.И.> & \"сын\"\nсмена 2";
    VDetectOptions::Instance().GetVar(L"CHIEF").SetValue(chief);
    const std::wstring result = ExportKmEstimateXml(Ride(), Report("pu_32.xml"), nullptr);
    // The options are one shared instance for the process. CHIEF is cleared before the result is
    // asserted, because a failing ASSERT leaves the test at once and would pass the value on to
    // later tests.
    VDetectOptions::Instance().GetVar(L"CHIEF").SetValue(L"");
    ASSERT_EQ(WStringToUtf8(result), "");

    const std::string text = ReadReport("pu_32.xml");
    // rfind with position 0 matches at the very start of the text or not at all, so nothing may
    // stand before the XML declaration.
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\"?>\n<export xmlns:xsi=", 0), 0u);
    std::vector<std::string> errors;
    const VXmlDoc doc = ParseXml(text, errors);
    ASSERT_TRUE(errors.empty()) << errors.front();
    xmlNode* root = xmlDocGetRootElement(doc.get());
    ASSERT_STREQ(reinterpret_cast<const char*>(root->name), "export");

    const auto checks = Children(root, "proverka");
    const auto sections = Children(root, "uch");
    // One proverka and one uch per distance. The sizes are asserted first, since elements 0 and 1
    // are then used directly.
    ASSERT_EQ(checks.size(), 2u);
    ASSERT_EQ(sections.size(), 2u);
    EXPECT_EQ(Attribute(checks[0], "npch"), "12");
    EXPECT_EQ(Attribute(checks[1], "npch"), "7");
    EXPECT_EQ(Attribute(checks[0], "doroga"), "Окт<ябрьская> & \"Северная\"");
    EXPECT_EQ(Attribute(checks[0], "fio_chief"), WStringToUtf8(chief));
    EXPECT_EQ(Attribute(checks[0], "date_prov"), "2025-05-14T09:30:00");
    EXPECT_EQ(Attribute(checks[0], "god"), "2025");
    EXPECT_EQ(Attribute(checks[0], "dolg_chief"), "54");
    // The kilometres are spread over the two sections, so just their sum is compared with the
    // ride; a kilometre dropped or written under both distances would change it.
    EXPECT_EQ(Children(sections[0], "uch_km").size() + Children(sections[1], "uch_km").size(),
              static_cast<std::size_t>(SectionCount(ride)));

    // The widenings on km 102 and 107; the passport gives no Сапсан speeds, so none is lower either.
    std::map<std::string, int> widenings;
    for (xmlNode* section : sections)
        for (xmlNode* km : Children(section, "uch_km"))
            for (xmlNode* overstep : Children(km, "otstup"))
            {
                // The two speeds are checked for oversteps of all types, hence before the filter
                // below that keeps the widenings alone.
                EXPECT_EQ(Attribute(overstep, "speed_ust_sapsan"), "998");
                EXPECT_EQ(Attribute(overstep, "speed_ogr_sapsan"), "998");
                if (Attribute(overstep, "cod_otstup") != "Уш")
                    continue;
                // operator[] starts a new kilometre at 0, so the map ends up with the number of
                // widenings per kilometre number.
                ++widenings[Attribute(km, "num_km")];
                EXPECT_EQ(Attribute(overstep, "speed_ust_pass"), Attribute(km, "num_km") == "102" ? "120" : "100");
            }
    EXPECT_EQ(widenings["102"], 2);
    EXPECT_EQ(widenings["107"], 1);

    const auto scores = Children(root, "ball_km");
    // Scores are not split by distance: a single ball_km element holds the kilometres of the
    // entire ride, in contrast to the two uch sections above.
    ASSERT_EQ(scores.size(), 1u);
    EXPECT_EQ(Children(scores[0], "km").size(), static_cast<std::size_t>(SectionCount(ride)));
    const auto divisions = Children(root, "ball_podr");
    ASSERT_EQ(divisions.size(), 1u);
    const auto podr = Children(divisions[0], "podr");
    ASSERT_EQ(podr.size(), 1u);
    EXPECT_EQ(Attribute(podr[0], "meh"), "2");
    EXPECT_EQ(Attribute(podr[0], "okol"), "3");
    EXPECT_EQ(Attribute(podr[0], "rab"), "4");
}

TEST_F(VKmScoreExportTest, ADeletedOverstepIsShownCorrectedAndNeitherItNorItsMeasuredRecordIsScored)
{
    WriteEvaluatedRide(ridePath, ride);
    WriteDistances();
    EditOversteps(
        [](VOverstepCorrectionList& list)
        {
            // Looks for the one widening of km 107 and leaves after correcting it. Reaching the
            // end of the loop means nothing was corrected, and FAIL keeps the checks below from
            // passing on an unchanged ride.
            for (const VOverstepAnalysisPtr& record : list.GetEntries())
                if (record->GetTypeCode() == 1 && record->GetWayCoord().km == 107)
                {
                    std::wstring message;
                    ASSERT_EQ(WStringToUtf8(list.ApplyCorrection(*record, 1, 1, 0, message)), "");
                    return;
                }
            FAIL() << "no widening on km 107";
        });

    ASSERT_EQ(WStringToUtf8(ExportOverstepsHtml(Ride(), Report("ovrsteps.html"), nullptr)), "");
    const std::string table = ReadReport("ovrsteps.html");
    EXPECT_TRUE(HtmlPageErrors(table).empty());
    const std::size_t corrected = table.find("<tr class=selected>");
    ASSERT_NE(corrected, std::string::npos);
    // The search starts at the corrected row, so the word cannot be satisfied by anything earlier
    // on the page.
    EXPECT_NE(table.find("<td>Удаление</td>", corrected), std::string::npos);
    EXPECT_NE(table.find("Номер: -1"), std::string::npos);

    ASSERT_EQ(WStringToUtf8(ExportKmEstimateXml(Ride(), Report("pu_32.xml"), nullptr)), "");
    std::vector<std::string> errors;
    const VXmlDoc doc = ParseXml(ReadReport("pu_32.xml"), errors);
    ASSERT_TRUE(errors.empty()) << errors.front();
    std::map<std::string, int> widenings;
    for (xmlNode* section : Children(xmlDocGetRootElement(doc.get()), "uch"))
        for (xmlNode* km : Children(section, "uch_km"))
            for (xmlNode* overstep : Children(km, "otstup"))
                if (Attribute(overstep, "cod_otstup") == "Уш")
                    ++widenings[Attribute(km, "num_km")];
    EXPECT_EQ(widenings["102"], 2);
    // The uncorrected ride has 1 here. If either the measured record or its correction were
    // scored, the count would be above 0; a kilometre without a widening has no entry, and
    // operator[] then yields 0. Km 102 keeps its 2 as a control.
    EXPECT_EQ(widenings["107"], 0);
}

TEST_F(VKmScoreExportTest, AnEstimateWithoutOverstepsScoresEveryKilometreAndTakesTheHeadersTime)
{
    ride.Write(ridePath);
    WriteDistances();
    VLogCapture log;
    ASSERT_EQ(WStringToUtf8(ExportKmEstimateXml(Ride(), Report("pu_32.xml"), nullptr)), "");
    EXPECT_TRUE(log.Has(LogLevelWarn, L"В файле отсутствуют отступления"));
    std::vector<std::string> errors;
    const VXmlDoc doc = ParseXml(ReadReport("pu_32.xml"), errors);
    ASSERT_TRUE(errors.empty()) << errors.front();
    xmlNode* root = xmlDocGetRootElement(doc.get());
    const auto checks = Children(root, "proverka");
    ASSERT_EQ(checks.size(), 2u);
    const std::string evaluated = Attribute(checks[0], "date_ozen");
    // With no evaluation stored there is no evaluation time of its own to take, and a zero date
    // must not get through. A full time such as 2025-05-14T09:30:00 has 19 characters.
    EXPECT_NE(evaluated.rfind("0000-", 0), 0u) << evaluated;
    EXPECT_EQ(evaluated.size(), 19u);
    // at(0) throws if the ball_km element is absent, which GoogleTest reports as a failure of this
    // test.
    for (xmlNode* km : Children(Children(root, "ball_km").at(0), "km"))
    {
        EXPECT_EQ(Attribute(km, "ozen"), "5");
        EXPECT_EQ(Attribute(km, "ball"), "0");
    }
}
