// The a-priori data, the PU-32 sheet and the kilometre estimate of rides over the test passport of the suite's
// database (way 1 of direction 12345 "Москва - Петушки" from km 1 to km 12 m 500, distance ПЧ-21 of road 17 with
// ПЧУ 2, ПД 5 and ПДБ 7 over all of it): the passport of the database, not the copy in the ride file, is what
// the statements show.

#include <gtest/gtest.h>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <boost/make_shared.hpp>

#include "baselib/folders/VFileName.h"
#include "baselib/folders/tests/TempFolder.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/platform/WidePaths.h"
#include "calclib/aprinfo/tests/AprinfoDbFixture.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "uilib/common/tests/WxTestApp.h"
#include "uilib/htmlexport/AprinfoExport.h"
#include "uilib/htmlexport/KmScoreExport.h"
#include "uilib/htmlexport/tests/HtmlExportTestSupport.h"

namespace
{
// Exports the a-priori page, the PU-32 sheet and the kilometre estimate of one synthetic ride with
// a database attached, and checks whose names and codes they carry. Each test writes its ride into
// the temp folder, passes its path with the connected database to an exporter, then reads the
// saved page or XML back from the same folder. Changes to the database have to come before the
// export that should show them. HTML is checked as text and table rows, XML through libxml2 with
// the two helper functions below the fixture.
class VOvrsStatementsDbTest : public AprinfoDb
{
protected:
    void SetUp() override
    {
        // This override hides the base fixture's SetUp, so its preparation runs only through this
        // explicit call.
        AprinfoDb::SetUp();
        EnsureWxStarted();
        database = boost::make_shared<VIBDatabase>();
        Connect(*database);
    }

    // 4 km over way 1 of direction 12345 on 2024-03-01, from km 1; the file's own passport names another
    // direction.
    std::filesystem::path WriteMainRide()
    {
        testkit::VSyntheticRide ride;
        ride.ClearPassport();
        // Four kilometres of 1000 m each, km 1 to 4, lie wholly inside the database's distance,
        // which runs to km 12 m 500.
        ride.SetKilometres(1, std::vector<double>(4, 1000));
        ride.SetStep(1);
        // Code and way agree with the database while the name on the next line does not, so the
        // name found on a page tells which passport was read.
        ride.directionCode = 12345;
        ride.directionName = L"Файловое направление";
        ride.wayText = "1";
        ride.rideDate = VDateTime(2024, 3, 1, 10, 0, 0, 0);
        const std::filesystem::path path = folder.Path() / "main.c4f";
        WriteEvaluatedRide(path, ride);
        return path;
    }

    // Only builds a path in the temp folder; the exporter creates the file, and the tests read it
    // back by the same name.
    VFileName Report(const std::string& name) const { return VFileName(platform::ToWide(folder.Path() / name)); }

    TempFolder folder;
    boost::shared_ptr<VIBDatabase> database;
};

// An absent attribute gives "<missing>", which a comparison can tell from one that is present but
// empty.
std::string Attribute(xmlNode* node, const char* name)
{
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    const std::string text = value ? reinterpret_cast<const char*>(value) : "<missing>";
    // xmlGetProp returns an allocated copy that the caller owns; the text has already been copied
    // into the string by now.
    xmlFree(value);
    return text;
}

// Searches depth first in document order and doesn't test the starting node itself. A null node or
// no match gives nullptr, so the caller has to check the result before reading attributes.
xmlNode* FirstDescendant(xmlNode* node, const char* name)
{
    for (xmlNode* child = node ? node->children : nullptr; child; child = child->next)
    {
        // Text between tags and comments are nodes as well; only elements are compared and
        // descended into.
        if (child->type != XML_ELEMENT_NODE)
            continue;
        if (std::string(reinterpret_cast<const char*>(child->name)) == name)
            return child;
        if (xmlNode* found = FirstDescendant(child, name))
            return found;
    }
    return nullptr;
}
} // namespace

TEST_F(VOvrsStatementsDbTest, TheMainWayPageShowsThePassportOfTheDatabase)
{
    const VFileName ride(platform::ToWide(WriteMainRide()));
    // Capturing starts before the export, so a warning logged during it is seen.
    VLogCapture log;
    // Success is an empty string; comparing the text instead of testing for emptiness prints the
    // exporter's message when it fails.
    ASSERT_EQ(WStringToUtf8(ExportAprinfoHtml(APRINFO_EXPORT_MAIN_WAY, ride, Report("aprinfo.html"), database)), "");
    EXPECT_FALSE(log.Has(LogLevelWarn, L"Будет использована априорная информация, сохраненная в файле"));
    const std::string page = ReadSavedPage(folder.Path() / "aprinfo.html");
    EXPECT_TRUE(HtmlPageErrors(page).empty());
    EXPECT_NE(page.find("Москва - Петушки"), std::string::npos);
    // Finding the database's name is not enough: a page that also showed the file's own name would
    // pass the check above.
    EXPECT_EQ(page.find("Файловое направление"), std::string::npos);
}

TEST_F(VOvrsStatementsDbTest, TheSheetAndTheEstimateScoreByTheDistancesAndDivisionsOfTheDatabase)
{
    // The new name holds a tag-like part, an ampersand and quotes, which break an XML attribute
    // unless they are escaped.
    Exec("UPDATE adm_road SET name = 'Москов<ская> & \"Т\"' WHERE id = 1");
    const VFileName ride(platform::ToWide(WriteMainRide()));

    ASSERT_EQ(WStringToUtf8(ExportPu32Html(ride, Report("pu_32.html"), database)), "");
    const std::string page = ReadSavedPage(folder.Path() / "pu_32.html");
    EXPECT_TRUE(HtmlPageErrors(page).empty());
    const auto summary = HtmlTableRows(page, 0);
    ASSERT_EQ(summary.size(), 4u); // two head rows, ПЧ-21, Итого
    EXPECT_EQ(summary[2][0], "ПЧ-21");
    EXPECT_EQ(summary[3][0], "Итого");
    EXPECT_NE(page.find("<h4>Покилометровая оценка ПЧ-21</h4>"), std::string::npos);

    ASSERT_EQ(WStringToUtf8(ExportKmEstimateXml(ride, Report("pu_32.xml"), database)), "");
    const std::string text = ReadSavedPage(folder.Path() / "pu_32.xml");
    // Parsing checks the form as well: badly escaped text gives a null document. XML_PARSE_NONET
    // keeps the parser off the network.
    xmlDoc* doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), "pu_32.xml", nullptr, XML_PARSE_NONET);
    ASSERT_NE(doc, nullptr);
    xmlNode* root = xmlDocGetRootElement(doc);
    xmlNode* check = FirstDescendant(root, "proverka");
    xmlNode* km = FirstDescendant(root, "uch_km");
    xmlNode* division = FirstDescendant(root, "podr");
    // Stops the test here if an element was not found, before its attributes are read.
    ASSERT_TRUE(check && km && division);
    EXPECT_EQ(Attribute(check, "dor_cod"), "17");
    EXPECT_EQ(Attribute(check, "npch"), "21");
    // The parser has already resolved the entities, so the expected text is the plain name as
    // stored by the UPDATE.
    EXPECT_EQ(Attribute(check, "doroga"), "Москов<ская> & \"Т\"");
    EXPECT_EQ(Attribute(km, "napr"), "Москва - Петушки");
    EXPECT_EQ(Attribute(km, "pchu"), "2");
    // The codes 2, 5 and 7 differ, so two swapped attributes would show.
    EXPECT_EQ(Attribute(division, "meh"), "2");
    EXPECT_EQ(Attribute(division, "okol"), "5");
    EXPECT_EQ(Attribute(division, "rab"), "7");
    // The element pointers belong to the document, so it is freed after the last attribute is
    // read.
    xmlFreeDoc(doc);
}
