// The report builder's chart step on the real server: a template's chart element read, drawn from its queries by
// the database chart and turned into the reference the document takes, as SVG or PNG by the report option.

#include <gtest/gtest.h>

#include <libxml/parser.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>

#include "baselib/digest/Base64.h"
#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/tests/VIBTestDatabase.h"
#include "calclib/reports/VReportPictures.h"
#include "grlib/elements/RenderReportChart.h"

namespace
{
// The column aliases x, y and size_x tell the chart what each value is for. The two graphs spell
// their types in different case, BARCHART and line, and both have to be accepted.
const char* const CHART = "<chart width=\"640\" height=\"480\" title=\"Баллы\" show_x_lines=\"1\">"
                          "<graph sql=\"select pos as x, val as y, 0.8 as size_x from report_points order by pos\" "
                          "type=\"BARCHART\" legend=\"Оценка\" color=\"0x000000FF\" fill_color=\"0xFF0000FF\"/>"
                          "<graph sql=\"select pos as x, val as y from report_points order by pos\" type=\"line\"/>"
                          "<img src=\"%chart%\"/></chart>";

class ReportChart : public DbTest
{
protected:
    // The three rows are the baseline for the test of refused statements, which expects a count of
    // 3 and a sum of 2 + 5 + 3 = 10 afterwards.
    void CreateTables() override
    {
        Run({"recreate table report_points (pos double precision, val double precision)",
             "insert into report_points values (0, 2)", "insert into report_points values (1, 5)",
             "insert into report_points values (2, 3)"});
    }
    void SetUp() override
    {
        DbTest::SetUp();
        // A fatal assertion in the base SetUp only leaves that function, so without this check the
        // code below would go on with a database that may not be open.
        if (HasFatalFailure())
            return;
        db->StartTransaction(*transaction);
        pictures.SetChartRenderer(&RenderReportChart);
    }
    void TearDown() override
    {
        // The handle is still 0 if SetUp returned early, and then there is nothing to roll back.
        // The rollback comes before the base TearDown because it needs the database.
        if (transaction->handle != 0)
            db->Rollback(*transaction);
        DbTest::TearDown();
    }

    VChartPicture Build(const std::string& xml, const std::wstring& format, const std::wstring& folder = L"")
    {
        // The parsed document owns the element passed to BuildChart, so it has to live until that
        // call returns; the pointer then frees it, also when the build throws. XML_PARSE_NONET
        // keeps the parser from fetching anything over the network.
        std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> document(
            xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "chart.xml", "UTF-8", XML_PARSE_NONET),
            &xmlFreeDoc);
        return pictures.BuildChart(*xmlDocGetRootElement(document.get()), ChartMimeType(format), folder, db,
                                   transaction);
    }

    std::shared_ptr<VIBTransaction> transaction = std::make_shared<VIBTransaction>();
    // GoogleTest makes a new fixture for each test, so the picture counter and the embed setting
    // don't carry over from one test to the next.
    VReportPictures pictures;
};

// Width and height of a PNG from its header chunk.
std::pair<unsigned, unsigned> PngSize(const std::string& bytes)
{
    // Four bytes are joined with the highest first: 00 00 02 80 gives 2 * 256 + 128 = 640. The
    // cast to unsigned char matters where char is signed, since 80 would otherwise be extended to
    // a negative number and spoil the upper bits.
    const auto word = [&](std::size_t at)
    {
        unsigned value = 0;
        for (std::size_t i = at; i < at + 4; ++i)
            value = value << 8 | static_cast<unsigned char>(bytes.at(i));
        return value;
    };
    // Before the width come the 8 byte signature and the header chunk's length and type, 4 bytes
    // each, so it starts at 16 and the height at 20. Data too short for them throws from at().
    return {word(16), word(20)};
}
} // namespace

TEST_F(ReportChart, TheOptionsSvgGivesAnSvgPictureAndPngAPngPicture)
{
    const VChartPicture svg = Build(CHART, L"SVG");
    ASSERT_EQ(svg.reference.rfind(L"data:image/svg+xml;base64,", 0), 0u);
    // 26 is the length of the prefix checked just above, so only the Base64 text is decoded; for
    // PNG the prefix has 22 characters.
    EXPECT_EQ(Base64Decode(WStringToString(svg.reference.substr(26))), svg.bytes);
    EXPECT_EQ(svg.bytes.rfind("<?xml", 0), 0u);
    EXPECT_NE(svg.bytes.find("<svg"), std::string::npos);
    // The closing quote is left out so that a unit may follow the number.
    EXPECT_NE(svg.bytes.find("width=\"640"), std::string::npos);
    EXPECT_NE(svg.bytes.find("height=\"480"), std::string::npos);

    const VChartPicture png = Build(CHART, L"PNG");
    ASSERT_EQ(png.reference.rfind(L"data:image/png;base64,", 0), 0u);
    EXPECT_EQ(Base64Decode(WStringToString(png.reference.substr(22))), png.bytes);
    ASSERT_EQ(png.bytes.rfind("\x89PNG\r\n\x1a\n", 0), 0u);
    EXPECT_EQ(PngSize(png.bytes), std::make_pair(640u, 480u));
    // Without a size the chart is 800 by 600.
    EXPECT_EQ(PngSize(Build("<chart><graph sql=\"select pos as x, val as y from report_points\"/></chart>", L"PNG")
                          .bytes),
              std::make_pair(800u, 600u));
}

TEST_F(ReportChart, ChartsAsFilesLieInTheOutputFolderWithTheirTypesExtension)
{
    TempFolder folder;
    pictures.SetEmbed(false);
    const VChartPicture svg = Build(CHART, L"SVG", folder.Wide());
    const VChartPicture png = Build(CHART, L"PNG", folder.Wide());
    EXPECT_EQ(svg.reference, FileUrl(platform::ToWide(folder.Path() / "blob0.svg")));
    // The number counts pictures, not files of one type, so the PNG after blob0.svg is blob1.
    EXPECT_EQ(png.reference, FileUrl(platform::ToWide(folder.Path() / "blob1.png")));
    std::ifstream in(folder.Path() / "blob0.svg", std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), svg.bytes);
}

TEST_F(ReportChart, AnUnknownGraphTypeOrAFailingQueryEndsTheBuild)
{
    try
    {
        Build("<chart><graph sql=\"select pos as x, val as y from report_points\" type=\"PIE\"/></chart>", L"PNG");
        // ADD_FAILURE records the failure without throwing, so the handler below can't swallow it.
        ADD_FAILURE() << "an unknown type was drawn";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_EQ(std::string(error.what()).rfind(WStringToString(L"Тип графика PIE не поддерживается"), 0), 0u)
            << error.what();
    }
    EXPECT_ANY_THROW(Build("<chart><graph sql=\"select x, y from no_such_table\"/></chart>", L"SVG"));
    // Neither failed build used up a number.
    EXPECT_EQ(pictures.GetCounter(), 0u);
}

TEST_F(ReportChart, AChartStatementThatWouldChangeDataIsRefusedBeforeItRuns)
{
    // Whether a transaction may write is fixed when it starts, so the one from SetUp is ended
    // first. The same object is used again, which lets TearDown roll back the new one.
    db->Commit(*transaction);
    db->StartReadOnlyTransaction(*transaction);
    for (const char* sql : {"delete from report_points", "update report_points set val = 0"})
    {
        SCOPED_TRACE(sql);
        try
        {
            Build("<chart><graph sql=\"" + std::string(sql) + "\" type=\"LINE\"/></chart>", L"PNG");
            ADD_FAILURE() << "the statement was taken";
        }
        catch (const VException& error)
        {
            // The exact text shows that the statement check refused it; an error from the server
            // about the read-only transaction would also throw but read differently.
            EXPECT_EQ(error.what(), L"Разрешены только запросы на выборку данных (SELECT).");
        }
    }
    EXPECT_EQ(pictures.GetCounter(), 0u);
    VIBDataHandlerParameter rows;
    db->ExecuteQuery(*transaction, "select count(*), sum(val) from report_points", rows);
    // A delete that ran would leave 0 rows, and the update would keep 3 rows with a sum of 0, so
    // both values are needed.
    EXPECT_EQ(rows.GetField(0, 0).GetInt(), 3);
    EXPECT_EQ(rows.GetField(0, 1).GetDouble(), 10);
}
