// The result pages and notifications of a whole ride of the test kit: the main acceptance ride re-decoded as the
// admin program runs it writes its result pages beside its output, the notification writer of the on-board
// program is fed with the oversteps the run found, and every page parses with libxml2's HTML parser without a
// complaint and holds one row for each overstep, kilometre and notification it lists.

#include <gtest/gtest.h>

#include <libxml/HTMLparser.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "baselib/strlib/Strings.h"
#include "calclib/aprinfo/tests/VAprinfoHtmlParse.h"
#include "calclib/correction/tests/AcceptanceRides.h"
#include "calclib/correction/tests/RideAcceptanceFixture.h"
#include "calclib/overstep/VBasicOverstep.h"
#include "calclib/reports/VNotificationWriter.h"
#include "calclib/reports/VRideResultPages.h"
#include "calclib/situation/VSituation.h"

namespace fs = std::filesystem;
using namespace rideacceptance;

namespace
{
std::string Bytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    StripUtf8Bom(bytes);
    return bytes;
}

// The parsed page: its rows of data cells and its cell texts.
class VParsedPage
{
public:
    explicit VParsedPage(const std::string& bytes)
        : document(htmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), "page.html", "UTF-8",
                                  HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING),
                   &xmlFreeDoc)
    {
        if (document)
            Walk(xmlDocGetRootElement(document.get()), true);
    }

    // The rows outside the table heads, each as the texts of its cells.
    std::vector<std::vector<std::wstring>> rows;

private:
    void Walk(xmlNode* node, bool data)
    {
        for (; node != nullptr; node = node->next)
        {
            if (node->type != XML_ELEMENT_NODE)
                continue;
            const std::string name = reinterpret_cast<const char*>(node->name);
            if (name == "tr")
            {
                std::vector<std::wstring> cells;
                for (xmlNode* cell = node->children; cell != nullptr; cell = cell->next)
                    if (cell->type == XML_ELEMENT_NODE &&
                        (xmlStrEqual(cell->name, BAD_CAST "td") || xmlStrEqual(cell->name, BAD_CAST "th")))
                    {
                        xmlChar* text = xmlNodeGetContent(cell);
                        cells.push_back(Utf8ToWString(reinterpret_cast<const char*>(text)));
                        xmlFree(text);
                    }
                if (data)
                    rows.push_back(cells);
                continue;
            }
            Walk(node->children, data && name != "thead");
        }
    }

    std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> document;
};

// The one file of the folder whose name ends so.
fs::path FileEnding(const fs::path& folder, const std::wstring& ending)
{
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        if (StringToWString(entry.path().filename().string()).ends_with(ending))
            return entry.path();
    return {};
}

std::wstring PageOfGroup(int group)
{
    switch (group)
    {
    case OVERSTEP_GROUP_MAIN:
        return L"_ovr_geometry.html";
    case OVERSTEP_GROUP_EXPRESS_GAUGE:
    case OVERSTEP_GROUP_EXPRESS_OTHER:
        return L"_ovr_express.html";
    case OVERSTEP_GROUP_EXTRA:
        return L"_ovr_extra.html";
    default:
        return L"_ovr_service.html";
    }
}

class RideResultPagesAcceptance : public RideAcceptanceFixture
{
};
} // namespace

TEST_F(RideResultPagesAcceptance, TheMainRidesPagesAndNotificationsParseAndListEveryFinding)
{
    SetCorrectCurves(ride);
    for (const testkit::VSyntheticDefect& defect : MainRideDefects)
        ride.AddDefect(defect);
    const VRun run = Redecode();
    ASSERT_TRUE(run.ok);
    const fs::path output(WStringToUtf8(run.outputFolder));

    // The oversteps of each page, in the order the run found them.
    std::map<std::wstring, std::vector<VBasicOverstepPtr>> byPage;
    for (const VBasicOverstepPtr& overstep : run.oversteps)
        byPage[PageOfGroup(overstep->GetGroup())].push_back(overstep);
    ASSERT_FALSE(byPage[L"_ovr_geometry.html"].empty());
    ASSERT_FALSE(byPage[L"_ovr_extra.html"].empty());

    for (const VRideResultPage& page : RIDE_RESULT_PAGES)
    {
        SCOPED_TRACE(WStringToUtf8(page.suffix));
        const fs::path path = FileEnding(output, page.suffix);
        const auto listed = byPage.find(page.suffix);
        if (path.empty())
        {
            // Only a page without findings is missing.
            EXPECT_TRUE(listed == byPage.end() && std::wstring(page.suffix).find(L"_ovr_") == 0);
            continue;
        }
        const std::string bytes = Bytes(path);
        EXPECT_EQ(HtmlParseErrors(bytes), std::vector<std::string>{});
        EXPECT_TRUE(bytes.ends_with("</tbody></table>\r\n</body>\r\n</html>\r\n\r\n"));
        const VParsedPage parsed(bytes);
        if (listed != byPage.end())
        {
            ASSERT_EQ(parsed.rows.size(), listed->second.size());
            for (std::size_t i = 0; i < parsed.rows.size(); ++i)
            {
                const VBasicOverstep& overstep = *listed->second[i];
                ASSERT_EQ(parsed.rows[i].size(), 11u);
                EXPECT_EQ(parsed.rows[i][0], KmPosText(overstep.GetWayCoord()));
                EXPECT_EQ(parsed.rows[i][2], overstep.GetTypeText());
                EXPECT_EQ(parsed.rows[i][3], overstep.GetValueText());
                EXPECT_EQ(parsed.rows[i][6], overstep.GetDegreeText());
            }
        }
        else if (page.suffix == std::wstring(L"_kmresult.html"))
        {
            ASSERT_EQ(parsed.rows.size(), run.kms.size());
            for (std::size_t i = 0; i < parsed.rows.size(); ++i)
                EXPECT_EQ(parsed.rows[i].at(0), std::to_wstring(run.kms[i]->km));
        }
        else
        {
            // The a-priori events: the direction, distance, stations, curves and bridge of the passport.
            EXPECT_GT(parsed.rows.size(), 5u);
            for (const std::vector<std::wstring>& row : parsed.rows)
                EXPECT_EQ(row.size(), 2u);
        }
    }

    // The notifications of the on-board program for the same oversteps: a form for each restricting geometry
    // overstep (the degree-4 widening and narrowing) and one list of the two restricting gaps.
    const VAprinfo& aprinfo = VSituation::Instance().GetAprinfo();
    {
        VNotificationWriter notifications(VDateTime(2025, 5, 14));
        notifications.SetSection(run.outputFolder, L"ride ", aprinfo);
        for (const VBasicOverstepPtr& overstep : run.oversteps)
            notifications.AddOverstep(overstep);
        EXPECT_EQ(notifications.GetGeometryCount(), 2u);
    }
    const fs::path sub = output / WStringToUtf8(L"Уведомления");
    std::vector<fs::path> forms;
    for (const fs::directory_entry& entry : fs::directory_iterator(sub))
        forms.push_back(entry.path());
    ASSERT_EQ(forms.size(), 4u);
    for (const fs::path& form : forms)
    {
        SCOPED_TRACE(form.filename().string());
        const std::string bytes = Bytes(form);
        EXPECT_EQ(HtmlParseErrors(bytes), std::vector<std::string>{});
        const VParsedPage parsed(bytes);
        const std::wstring name = StringToWString(form.filename().string());
        if (name.find(L" доп.пар #1 ") != std::wstring::npos)
        {
            ASSERT_EQ(parsed.rows.size(), 2u);
            EXPECT_EQ(parsed.rows[0].at(1), L"Заз.лв");
            EXPECT_EQ(parsed.rows[1].at(1), L"Заз.пр");
            EXPECT_EQ(parsed.rows[0].at(4), L"40/40");
            EXPECT_EQ(parsed.rows[1].at(4), L"0/0");
        }
        else
        {
            // The degree-4 widening at 103 km 500 m and narrowing at 105 km 500 m, in that order.
            EXPECT_TRUE(name == L"ride  #1 103 км 500 м Уш.html" || name == L"ride  #2 105 км 500 м Суж.html");
            EXPECT_EQ(parsed.rows.size(), 29u);
        }
    }
}
