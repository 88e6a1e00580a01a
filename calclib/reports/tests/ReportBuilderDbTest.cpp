// Report templates run against a suite database on the real server: the report of the suite's test template,
// signed and verified, and its HTML; values in the templates' SQL; the read-only queries; the row preview; BLOB
// columns and charts as pictures.

#include "calclib/aprinfo/tests/AprinfoDbFixture.h"
#include "calclib/aprinfo/tests/VAprinfoHtmlParse.h"

#include "baselib/digest/Base64.h"
#include "baselib/folders/tests/TempFolder.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "calclib/options/VBuildReportOptions.h"
#include "calclib/reports/VPreview.h"
#include "calclib/reports/VReportPictures.h"
#include "calclib/reports/VXMLReportBuilder.h"
#include "dblib/dblib/VIBDataHandler.h"

#include <boost/make_shared.hpp>

#include <filesystem>
#include <fstream>

namespace
{
// Builds reports from XML templates on the test server and checks the text, the files, the log and
// the database state they leave. SetUp lays down two directions with their ways beside the
// fixture's own and resets the shared report options. A test then writes its template to the
// temporary folder, or takes the suite's, loads it into a builder and builds through the fixture's
// connection. ChosenRows takes the place of the preview window: it records what the builder shows
// and answers with flags set beforehand.
class ReportDb : public AprinfoDb
{
protected:
    void SetUp() override
    {
        AprinfoDb::SetUp();
        // Matching on id lets every test repeat this on rows left by an earlier one. The doubled
        // quote is SQL's form of one apostrophe, so the stored name is Москва - О'Хара, and a
        // query that pastes it in unquoted breaks.
        Exec("UPDATE OR INSERT INTO adm_direction (id, code, name) VALUES (901, '23456', 'Москва - О''Хара') "
             "MATCHING (id)");
        // A way refers to its direction by adm_direction_id, so the direction is written first.
        Exec("UPDATE OR INSERT INTO adm_way (id, adm_direction_id, code) VALUES (901, 901, '2') MATCHING (id)");
        // A direction whose name does not begin with Москва: the suite's report must leave it out,
        // while the preview test uses it as a third row.
        Exec("UPDATE OR INSERT INTO adm_direction (id, code, name) VALUES (902, '34567', 'Тверь - Бологое') "
             "MATCHING (id)");
        Exec("UPDATE OR INSERT INTO adm_way (id, adm_direction_id, code) VALUES (902, 902, '1') MATCHING (id)");
        // The options are one object for the whole program, and tests here change the file and
        // picture formats. Without the reset a test would depend on the one run before it.
        VBuildReportOptions::Instance().SetDefaults();
    }

    // The fixture's connection, shared with a builder for the test.
    boost::shared_ptr<VIBDatabase> Database() { return boost::shared_ptr<VIBDatabase>(&db, [](VIBDatabase*) {}); }

    std::wstring Folder() const { return StringToWString(folder.Path().string()); }

    std::wstring Write(const std::string& name, const std::string& text) const
    {
        return StringToWString(folder.Write(name, text).string());
    }

    // Binary mode keeps the bytes as written, which signature and picture checks need. A file that
    // does not open reads as an empty string.
    static std::string Read(const std::wstring& path)
    {
        std::ifstream file(WStringToString(path), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    }

    // The search resumes one character after the last match, so overlapping matches count too:
    // "aa" is found twice in "aaa".
    static size_t Count(const std::string& text, const std::string& part)
    {
        size_t count = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++count;
        return count;
    }

    // A template whose query lists direction codes.
    static std::string CodesTemplate(const std::string& where, const std::string& attributes = "")
    {
        // The condition goes into a double-quoted XML attribute as it stands, so it may hold
        // single quotes but no double quote, ampersand or less-than sign. The code element is
        // repeated for each row, which lets tests count rows by its opening tag; the sort by code
        // fixes which row a preview flag belongs to.
        return "<root><report>" + attributes +
               "<query sql=\"select d.code from adm_direction d where " + where +
               " order by d.code\" preview=\"CODE=Код\"><code>%CODE%</code></query></report></root>";
    }

    TempFolder folder;
};

class ChosenRows : public VPreview
{
public:
    explicit ChosenRows(std::vector<bool> rows, bool confirm = true) : rows(std::move(rows)), confirm(confirm) {}
    // Returning false means the user cancelled, and the build then ends with VUserException.
    bool ShowPreview(const std::wstring& shownTitle, const VIBDataHandlerParameter& result,
                     const std::wstring& shownColumns) override
    {
        title = shownTitle;
        columns = shownColumns;
        count = result.GetRowCount();
        return confirm;
    }
    // One flag for each row of the result, in the order of the query; false drops the row.
    std::vector<bool> GetSelectedRows() const override { return rows; }

    // Open to the test, which keeps its own pointer to the preview and changes the flags between
    // two builds.
    std::vector<bool> rows;
    bool confirm;
    std::wstring title;
    std::wstring columns;
    size_t count = 0;
};
} // namespace

// The suite's template of the ways of the directions, run on the database: its XML is signed and verifies ("Ok!"),
// stops verifying when one attribute value changes ("Fail!"), and its HTML parses and holds the rows.
TEST_F(ReportDb, SuiteTemplateGivesASignedReportAndItsHtml)
{
    VXMLReportBuilder report(true);
    report.LoadTemplate(StringToWString(TG_REPORT_TEMPLATE_DIR "/ways.xml"));
    EXPECT_EQ(report.GetName(), L"Пути направлений");
    EXPECT_EQ(report.GetOrder(), 5);
    EXPECT_EQ(report.GetVersion(), L"2");
    // An ASSERT, because the next check asks for the parameter at index 1.
    ASSERT_EQ(report.GetParameterCount(), 2u);
    EXPECT_EQ(report.GetAvailableValues(1, Database()), (std::vector<std::wstring>{L"по коду", L"по названию"}));

    VBuildReportOptions::Instance().GetVar(L"REPORT_FILE_FORMAT").SetValue(L"XML");
    const std::wstring xmlPath = report.BuildReportFile(Folder(), L"", Database(), nullptr, 1);
    // Searching backwards from position 0 can match only at the start, so this tests a prefix.
    EXPECT_EQ(xmlPath.rfind(Folder() + L"/ways_", 0), 0u);
    const std::string xml = Read(xmlPath);
    EXPECT_NE(xml.find("<title>Пути направлений: Москва</title>"), std::string::npos) << xml;
    // Both rows are matched as one string, so their order counts: by code 12345 precedes 23456,
    // while by name О'Хара would come before Петушки.
    EXPECT_NE(xml.find("<row code=\"12345\" way=\"1\">Москва - Петушки</row>"
                       "<row code=\"23456\" way=\"2\">Москва - О'Хара</row>"),
              std::string::npos)
        << xml;
    EXPECT_EQ(xml.find("Тверь"), std::string::npos);

    VLogCapture log;
    EXPECT_TRUE(VerifyDocumentFile(xmlPath));
    std::string changed = xml;
    // The 7 is the length of way="2". Were the attribute missing, replace would throw instead of
    // leaving the text unchanged.
    changed.replace(changed.find("way=\"2\""), 7, "way=\"3\"");
    // The stream is a temporary, closed at the end of the statement, so the changed text is on
    // disk before it is verified.
    std::ofstream(WStringToString(xmlPath), std::ios::binary) << changed;
    EXPECT_FALSE(VerifyDocumentFile(xmlPath));
    EXPECT_TRUE(log.Has(LogLevelInfo, L"Ok!"));
    EXPECT_TRUE(log.Has(LogLevelError, L"Fail!"));

    report.SetParameterValueAt(1, L"по названию");
    VBuildReportOptions::Instance().GetVar(L"REPORT_FILE_FORMAT").SetValue(L"HTML");
    const std::wstring htmlPath = report.BuildReportFile(Folder(), L"", Database(), nullptr, 1);
    // The HTML must not take the path of the XML, or the checks below could read the wrong report.
    ASSERT_NE(htmlPath, xmlPath);
    const std::string html = Read(htmlPath);
    EXPECT_EQ(Count(html, "<td>Москва - "), 2u) << html;
    EXPECT_NE(html.find("<td>12345</td>\n<td>Москва - Петушки</td>\n<td>1</td>"), std::string::npos) << html;
    EXPECT_NE(html.find("border-collapse: collapse"), std::string::npos);
    for (const std::string& error : HtmlParseErrors(html))
        ADD_FAILURE() << error;
}

// A parameter's permitted values come from its query before its list; the query must give one column.
TEST_F(ReportDb, AvailableValuesComeFromTheQueryFirst)
{
    VXMLReportBuilder report(false);
    // A has both a list and a query, and only the query's codes may come back. B's query gives two
    // columns, which is the error case.
    report.LoadTemplate(Write("values.xml", R"(<root><report>
<parameter name="A" value="1" avail_list="x;y" avail_query="select code from adm_direction where id in (1, 901) order by code"/>
<parameter name="B" value="1" avail_query="select code, name from adm_direction"/>
</report></root>)"));
    EXPECT_EQ(report.GetAvailableValues(0, Database()), (std::vector<std::wstring>{L"12345", L"23456"}));
    try
    {
        report.GetAvailableValues(1, Database());
        ADD_FAILURE() << "no error";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_EQ(std::string(error.what()).rfind("Запрос должен возвращать одно значение", 0), 0u);
    }
    // The query that failed must have ended its transaction as well as the one that succeeded.
    EXPECT_EQ(db.GetOpenTransactionCount(), 0u);
}

// Values of the caller, of the parameters and of outer rows enter a query's SQL as literals, inside quotes or
// outside; only the program's own fragments enter as they stand.
TEST_F(ReportDb, ValuesInTheSqlAreLiterals)
{
    struct Case
    {
        const char* what;
        std::string where;
        std::wstring value;
        bool fragment;
        size_t rows;
    };
    // In '%%V%%' the outer percent signs are LIKE wildcards and the inner %V% is the placeholder,
    // so О'Х is searched for as '%О''Х%'. The injected values must stay one string that equals no
    // name or code, giving 0 rows; pasted in raw, 0 or 1=1 would match every direction. The
    // fragment is the opposite case: it is the whole condition and selects rows 1 and 901.
    const std::vector<Case> cases = {
        {"quoted name", "d.name = '%V%'", L"Москва - О'Хара", false, 1},
        {"bare name", "d.name = %V%", L"Москва - О'Хара", false, 1},
        {"pattern inside quotes", "d.name like '%%V%%'", L"О'Х", false, 1},
        {"injection inside quotes", "d.name = '%V%'", L"x' or '1'='1", false, 0},
        {"injection outside quotes", "d.code = %V%", L"0 or 1=1", false, 0},
        {"number outside quotes", "d.id = %V%", L"902", false, 1},
        {"fragment", "%V%", L"d.id in (1, 901)", true, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A new builder for each case, so that no value or fragment named V is left from the case
        // before.
        VXMLReportBuilder report(false);
        report.LoadTemplate(Write("codes.xml", CodesTemplate(c.where)));
        if (c.fragment)
            report.SetSqlFragment(L"V", c.value);
        else
            report.SetParameterValue(L"V", c.value);
        EXPECT_EQ(Count(report.BuildReport(Folder(), L"", Database(), nullptr), "<code>"), c.rows);
    }

    // A column value of an outer row in the SQL of the inner query.
    VXMLReportBuilder nested(false);
    // The outer row's name holds an apostrophe and %NAME% stands without quotes, so the inner
    // query finds 23456 only if the value is turned into a proper literal. Firebird folds unquoted
    // column names to upper case, hence NAME and CODE.
    nested.LoadTemplate(Write("nested.xml", R"(<root><report>
<query sql="select name from adm_direction where id = 901"><d><query sql="select code from adm_direction where name = %NAME%"><c>%CODE%</c></query></d></query>
</report></root>)"));
    EXPECT_NE(nested.BuildReport(Folder(), L"", Database(), nullptr).find("<d><c>23456</c></d>"), std::string::npos);
}

// An execute block with suspend returns rows like a select yet can update a table, so recognising
// a query by its having a result is not enough. The build must fail and row 1 must keep its name.
TEST_F(ReportDb, TemplateQueriesCannotChangeTheDatabase)
{
    VXMLReportBuilder report(false);
    report.LoadTemplate(Write("change.xml", R"(<root><report><query sql="execute block returns (n integer) as begin
  update adm_direction set name = 'Взлом' where id = 1; n = 1; suspend; end"><n>%N%</n></query></report></root>)"));
    EXPECT_THROW(report.BuildReport(Folder(), L"", Database(), nullptr), std::runtime_error);
    // A transaction of its own, started after the failed build, sees what was really committed.
    VIBTransaction transaction;
    db.StartTransaction(transaction);
    VIBDataHandlerParameter result;
    db.ExecuteQuery(transaction, "select name from adm_direction where id = 1", result);
    db.Commit(transaction);
    EXPECT_EQ(ReadText(result, 0, 0), L"Москва - Петушки");
    EXPECT_EQ(db.GetOpenTransactionCount(), 0u);
}

TEST_F(ReportDb, PreviewKeepsTheChosenRowsOrCancels)
{
    VXMLReportBuilder report(false);
    report.LoadTemplate(Write("preview.xml", CodesTemplate("d.id in (1, 901, 902)")));
    // The rows come as 12345, 23456, 34567, so these flags keep only 23456.
    auto chosen = boost::make_shared<ChosenRows>(std::vector<bool>{false, true, false});
    report.SetPreview(chosen);
    const std::string text = report.BuildReport(Folder(), L"", Database(), nullptr);
    EXPECT_EQ(chosen->count, 3u);
    EXPECT_EQ(chosen->title, L"Предварительный просмотр");
    EXPECT_EQ(chosen->columns, L"CODE=Код");
    EXPECT_EQ(Count(text, "<code>"), 1u);
    EXPECT_NE(text.find("<code>23456</code>"), std::string::npos);

    // Choosing no rows is not a cancel: the build succeeds and the report has no code elements.
    chosen->rows = {false, false, false};
    EXPECT_EQ(Count(report.BuildReport(Folder(), L"", Database(), nullptr), "<code>"), 0u);

    report.SetPreview(boost::make_shared<ChosenRows>(std::vector<bool>{}, false));
    EXPECT_THROW(report.BuildReport(Folder(), L"", Database(), nullptr), VUserException);

    // do_preview "Нет" switches the preview off for this and later builds.
    VXMLReportBuilder off(false);
    off.LoadTemplate(Write("off.xml", "<root><report><query sql=\"select 1 as one from rdb$database\" "
                                      "do_preview=\"Нет\" preview=\"ONE=Один\"><one>%ONE%</one></query>"
                                      "<query sql=\"select 2 as two from rdb$database\" preview=\"TWO=Два\">"
                                      "<two>%TWO%</two></query></report></root>"));
    // This preview would cancel any build that asked it, so a finished report proves it was not
    // asked, even for the second query, which has no do_preview of its own.
    off.SetPreview(boost::make_shared<ChosenRows>(std::vector<bool>{}, false));
    for (int build = 0; build < 2; ++build)
    {
        const std::string built = off.BuildReport(Folder(), L"", Database(), nullptr);
        EXPECT_NE(built.find("<one>1</one>"), std::string::npos);
        EXPECT_NE(built.find("<two>2</two>"), std::string::npos);
    }
}

// Pictures as files share one counter: two charts, then a BLOB column.
TEST_F(ReportDb, ChartsAndBlobsBecomePictureReferences)
{
    // The test itself replaces %EMBED% and %MIME% before loading; the other placeholders are left
    // to the builder. The chart placeholder is written in both cases, and the BAR graph has no sql
    // and must be dropped. The second chart gives no attributes, to show the defaults.
    const std::string charts = R"(<root><report><parameter name="embed_pictures" value="%EMBED%"/>
<chart width="320" height="200" title="Т" show_x_lines="1" show_y_coord="0">
  <graph sql="select 1, 2 from rdb$database" type="LINE" legend="Л" color="0xFF0000FF"/><graph type="BAR"/>
  <img src="%chart%"/></chart>
<chart><img src="%CHART%"/></chart>
<query sql="select cast('ABC' as blob sub_type binary) as pic%MIME% from rdb$database"><pic>%PIC%</pic></query>
</report></root>)";
    std::vector<VReportChart> seen;
    // Records what the builder read of each chart; the graph library's drawing has tests of its own.
    auto renderer = [&seen](const VReportChart& chart, const std::wstring& mimeType,
                            const boost::shared_ptr<VIBDatabase>&, const std::shared_ptr<VIBTransaction>& transaction)
    {
        // The renderer runs the graphs' queries, so it must be handed a transaction that is
        // already open.
        EXPECT_NE(transaction->handle, 0u);
        seen.push_back(chart);
        // The picture is just text naming its type, so the file or the Base64 shows which format
        // was asked for.
        return "picture " + WStringToString(mimeType);
    };

    VXMLReportBuilder files(false);
    std::string text = charts;
    text.replace(text.find("%EMBED%"), 7, "Нет");
    text.replace(text.find("%MIME%"), 6, "");
    files.LoadTemplate(Write("files.xml", text));
    files.SetChartRenderer(renderer);
    const std::string built = files.BuildReport(Folder(), L"", Database(), nullptr);
    const std::string base = WStringToUtf8(FileUrl(platform::ToWide(folder.Path())));
    // The counter runs on across kinds: the charts take 0 and 1, and the BLOB takes 2 though it
    // goes to a subfolder.
    EXPECT_NE(built.find("<img src=\"" + base + "/blob0.png\"/>"), std::string::npos) << built;
    EXPECT_NE(built.find("<img src=\"" + base + "/blob1.png\"/>"), std::string::npos) << built;
    EXPECT_NE(built.find("<pic>" + base + "/blob/blob2.blb</pic>"), std::string::npos) << built;
    EXPECT_EQ(built.find("<graph"), std::string::npos) << built;
    EXPECT_EQ(Read(StringToWString((folder.Path() / "blob/blob2.blb").string())), "ABC");
    EXPECT_EQ(Read(StringToWString((folder.Path() / "blob0.png").string())), "picture image/png");
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].width, 320u);
    EXPECT_EQ(seen[0].title, L"Т");
    // The three outcomes differ: "1" gives true, "0" gives false, and an attribute left out stays
    // without a value.
    EXPECT_EQ(seen[0].showXLines, std::optional<bool>(true));
    EXPECT_EQ(seen[0].showYCoord, std::optional<bool>(false));
    EXPECT_FALSE(seen[0].showXCoord.has_value());
    ASSERT_EQ(seen[0].graphs.size(), 1u);
    EXPECT_EQ(seen[0].graphs[0].type, L"LINE");
    EXPECT_EQ(seen[0].graphs[0].color, 0xFF0000FFu);
    // The template sets no fill colour, so this is the default, as is the width of 800 below.
    EXPECT_EQ(seen[0].graphs[0].fillColor, 0x00FF0050u);
    EXPECT_EQ(seen[1].width, 800u);

    // Embedded: "SVG" gives SVG, with or without the data prefix; a typed BLOB is bare Base64.
    VBuildReportOptions::Instance().GetVar(L"CHART_IMAGE_FORMAT").SetValue(L"SVG");
    // Starts again from the template with its placeholders, since the first copy has them filled
    // in.
    text = charts;
    text.replace(text.find("%EMBED%"), 7, "Да");
    text.replace(text.find("%MIME%"), 6, ", 'image/jpeg' as mime_type");
    VXMLReportBuilder embedded(false);
    embedded.LoadTemplate(Write("embedded.xml", text));
    embedded.SetChartRenderer(renderer);
    const std::string svg = Base64Encode("picture image/svg+xml");
    EXPECT_NE(embedded.BuildReport(Folder(), L"", Database(), nullptr)
                  .find("<img src=\"data:image/svg+xml;base64," + svg + "\"/>"),
              std::string::npos);
    // The same builder builds again, now with the chart's Base64 alone in src, without the data
    // prefix.
    embedded.SetBareChartData(true);
    const std::string bare = embedded.BuildReport(Folder(), L"", Database(), nullptr);
    EXPECT_NE(bare.find("<img src=\"" + svg + "\"/>"), std::string::npos) << bare;
    EXPECT_NE(bare.find("<pic>" + Base64Encode("ABC") + "</pic>"), std::string::npos) << bare;
}
