// The report templates that ship with the programs, read as a program reads them: from the template and xsl folders
// beside this test program, where the build copies them as it does beside the workstation. A ride of the test kit
// with two oversteps and its curves marked is entered into a suite database on the real server by the ride writer;
// each template is built over it as the workstation's report command builds it, and its XML, its HTML and the
// HTML of its stylesheet in the xsl folder are read back.

#include "calclib/aprinfo/tests/AprinfoDbFixture.h"
#include "calclib/aprinfo/tests/VAprinfoHtmlParse.h"

#include "baselib/folders/VDirectory.h"
#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/WidePaths.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/options/VBuildReportOptions.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/reports/ReportDocument.h"
#include "calclib/reports/VXMLReportBuilder.h"
#include "calclib/reports/tests/ShippedTemplatesRide.h"
#include "dblib/dblib/VIBDataHandler.h"

#include <libxml/tree.h>

#include <filesystem>
#include <fstream>
#include <map>

namespace fs = std::filesystem;

namespace
{
// The elements of one name in a built document, each as its attributes.
using VRows = std::vector<std::map<std::string, std::string>>;

VRows Rows(const std::string& document, const char* element)
{
    VRows rows;
    const VXmlDocument parsed = ReadXmlText(document);
    EXPECT_TRUE(parsed) << document;
    if (!parsed)
        return rows;
    const auto walk = [&](auto& self, xmlNode* node) -> void
    {
        for (; node != nullptr; node = node->next)
        {
            if (node->type == XML_ELEMENT_NODE && xmlStrcmp(node->name, BAD_CAST element) == 0)
            {
                std::map<std::string, std::string>& row = rows.emplace_back();
                for (xmlAttr* attribute = node->properties; attribute != nullptr; attribute = attribute->next)
                {
                    xmlChar* text = xmlNodeGetContent(attribute->children);
                    row[reinterpret_cast<const char*>(attribute->name)] = text ? reinterpret_cast<char*>(text) : "";
                    xmlFree(text);
                }
            }
            self(self, node->children);
        }
    };
    walk(walk, xmlDocGetRootElement(parsed.get()));
    return rows;
}

std::string ReadFile(const std::wstring& path)
{
    std::ifstream file(platform::ToPath(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::size_t Count(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

class ShippedTemplates : public AprinfoDb
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(AprinfoDb::SetUp());
        VCalcOptions::Instance().SetDefaults();
        VCalcOptions::SetInitialized();
        VBuildReportOptions::Instance().SetDefaults();
    }

    // The fixture's connection, shared with the writer and the builder.
    boost::shared_ptr<VIBDatabase> Database()
    {
        return boost::shared_ptr<VIBDatabase>(&db, [](VIBDatabase*) {});
    }

    // The ride of the test kit entered by the ride writer; its id in msr_trail.
    std::int64_t EnterRide()
    {
        EXPECT_EQ(EnterShippedTemplatesRide(Database(), folder.Path() / testkit::RideFileName), L"");
        return Number("select id from msr_trail");
    }

    std::int64_t Number(const std::string& sql)
    {
        VIBTransaction transaction;
        db.StartTransaction(transaction);
        VIBDataHandlerParameter result;
        db.ExecuteQuery(transaction, sql.c_str(), result);
        db.Commit(transaction);
        return result.GetRowCount() == 1 ? result.GetField(0, 0).GetInt() : -1;
    }

    // A shipped template with the rides the workstation's report command gives it.
    static void Prepare(VXMLReportBuilder& report, const std::string& name, std::int64_t trail)
    {
        report.LoadTemplate(VDirectory::Instance().GetProgramTemplateDir().GetFullName() + L"/" +
                            StringToWString(name) + L".xml");
        report.SetSqlFragment(L"SQL_TRAILS",
                              L"select t.id from msr_trail t where t.id in (" + std::to_wstring(trail) + L")");
    }

    TempFolder folder;
};
} // namespace

TEST_F(ShippedTemplates, EachFormBuildsOverTheRideItsXmlItsHtmlAndItsPreviewShowTheRows)
{
    const std::int64_t trail = EnterRide();
    ASSERT_GT(trail, 0);
    struct Case
    {
        std::string name;
        std::wstring title;
        const char* row;
        std::size_t rows;
        // Rows of the built document by their index, each with "attribute=value" texts it must carry.
        std::vector<std::pair<std::size_t, std::vector<std::string>>> expected;
    };
    const Case cases[] = {
        {"oversteps",
         L"Ведомость отступлений",
         "overstep",
         2,
         {{0, {"km=1", "m=500", "type=Суж", "value=1512.0", "degree=2", "speeds=120/80"}},
          {1, {"km=5", "m=500", "type=Уш", "value=1548.0", "degree=3", "speeds=120/80"}}}},
        // The kilometres of the test passport: 1 to 4 of 1000 m, 5 of 1099 m, from 1000 m on.
        {"kmscores",
         L"Оценка километров",
         "km",
         static_cast<std::size_t>(Number("select count(*) from msr_count_oversteps")),
         {{0, {"km=1", "length=1000", "degree2=1", "degree3=0", "mark=Отл."}},
          {4, {"km=5", "length=1099", "degree2=0", "degree3=1"}},
          {5, {"km=6", "degree2=0", "degree3=0", "mark=Отл."}}}},
        // The ride's curves begin at 2000 m and 6300 m.
        {"curves",
         L"Ведомость кривых",
         "curve",
         2,
         {{0, {"number=1", "side=правая", "start_km=2", "start_m=0", "length=420", "radius=800"}},
          {1, {"number=2", "side=левая", "start_km=6", "start_m=201", "length=410", "radius=600"}}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        VXMLReportBuilder report(true);
        Prepare(report, c.name, trail);
        EXPECT_EQ(report.GetName(), c.title);
        VBuildReportOptions::Instance().GetVar(L"REPORT_FILE_FORMAT").SetValue(L"XML");
        const std::wstring xmlPath = report.BuildReportFile(folder.Wide(), L"", Database(), nullptr, 1);
        const std::string xml = ReadFile(xmlPath);
        EXPECT_TRUE(VerifyDocumentFile(xmlPath));
        const VRows rides = Rows(xml, "ride");
        ASSERT_EQ(rides.size(), 1u) << xml;
        EXPECT_EQ(rides[0].at("file"), testkit::RideFileName);
        EXPECT_EQ(rides[0].at("direction"), "12345 Москва - Петушки");
        const VRows rows = Rows(xml, c.row);
        ASSERT_EQ(rows.size(), c.rows) << xml;
        for (const auto& [index, pairs] : c.expected)
            for (const std::string& pair : pairs)
            {
                const std::size_t equals = pair.find('=');
                EXPECT_EQ(rows.at(index).at(pair.substr(0, equals)), pair.substr(equals + 1)) << xml;
            }

        VBuildReportOptions::Instance().GetVar(L"REPORT_FILE_FORMAT").SetValue(L"HTML");
        Prepare(report, c.name, trail);
        const std::string html = ReadFile(report.BuildReportFile(folder.Wide(), L"", Database(), nullptr, 1));
        for (const std::string& error : HtmlParseErrors(html))
            ADD_FAILURE() << error;
        EXPECT_EQ(Count(html, "<tr>"), rows.size() + 1) << html;
        EXPECT_NE(html.find("border-collapse: collapse"), std::string::npos);
        // The stylesheet of the xsl folder shows the document as its own stylesheet does.
        EXPECT_EQ(report.PreviewHtml(xml), html);
    }
}
