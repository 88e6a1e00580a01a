// The build of report forms over each kind of selection, on the test display over the suite database of the real
// server: the templates of a Cyrillic folder get the parameters of the selection afresh for every build, their
// documents are written into the documents folder and opened by the report options' command (the path one
// argument); a failing template is shown, its transaction rolled back, and the next one is built.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <wx/frame.h>

#include "baselib/folders/VDirectory.h"
#include "baselib/platform/WidePaths.h"
#include "calclib/options/VBuildReportOptions.h"
#include "calclib/reports/VXMLReportBuilder.h"
#include "dblib/dblib/VIBDatabase.h"
#include "report/ui/ReportBuilding.h"
#include "uilib/common/tests/WxTestApp.h"
#include "uilib/lists/tests/RepairTestData.h"
#include "uilib/reports/ReportSelectionParameters.h"
#include "uilib/trees/VReportTemplateTree.h"

namespace fs = std::filesystem;

namespace
{
// The selection as the document shows it, and the number of way sections and rides of its queries; a chart.
const char* const SelectionTemplate =
    "<root><report name=\"Выборка\" group=\"Проверка\" out_file=\"выборка.xml\">"
    "<sel part=\"[%PART_NUMBER%]\" desc=\"%WAY_SECTIONS_DESCRIPTION%\" from=\"%START_DATE%\" to=\"%END_DATE%\" "
    "repair=\"%REPAIR_ID%\" st=\"%st_name%\" park=\"%park_name%\" way=\"%way_name%\"/>"
    "<query sql=\"select count(*) as n from (%SQL_WAY_SECTIONS%)\"><sections>%N%</sections></query>"
    "<query sql=\"select count(*) as n from (%SQL_TRAILS%)\"><trails>%N%</trails></query>"
    "<chart width=\"200\" height=\"100\"><graph sql=\"select 1 as x, 2 as y from rdb$database union all "
    "select 2, 3 from rdb$database\" type=\"line\"/><img src=\"%chart%\"/></chart>"
    "</report></root>";
// The station ride as the document shows it, and what the main ways would give.
const char* const StationTemplate =
    "<root><report name=\"Станция\" group=\"Проверка\" out_file=\"станция.xml\">"
    "<sel part=\"[%PART_NUMBER%]\" desc=\"%WAY_SECTIONS_DESCRIPTION%\" from=\"%START_DATE%\" "
    "repair=\"%REPAIR_ID%\" st=\"%st_name%\" park=\"%park_name%\" way=\"%way_name%\"/></report></root>";
// The template itself can be loaded and listed like the others. It fails because its query names a
// table that does not exist.
const char* const FailingTemplate = "<root><report name=\"Авария\" group=\"Проверка\" out_file=\"авария.xml\">"
                                    "<query sql=\"select nothing from no_such_table\"><x>%NOTHING%</x></query>"
                                    "</report></root>";

std::string ReadAll(const fs::path& file)
{
    // Binary mode keeps the bytes as written, so the UTF-8 literals of the tests can be searched
    // in them. A missing file gives an empty string, and the searches then fail with a normal test
    // message.
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Rides, period and repair are left at their defaults, and a test sets those its case needs.
VReportSelection MainWays(VSelectionPage page, const std::wstring& sectionsSql, const std::wstring& description = L"")
{
    VReportSelection selection;
    selection.mode = VReportMode::MainWays;
    selection.page = page;
    selection.sectionsSql = sectionsSql;
    selection.sectionsDescription = description;
    return selection;
}

// Carries no station ride, so as it stands it is a selection to be refused. A test that wants a
// document adds the ride.
VReportSelection Station()
{
    VReportSelection selection;
    selection.mode = VReportMode::StationWays;
    return selection;
}

// Text for failure messages, so that an unexpected box shows its title and message in the test
// output.
std::string Describe(const std::vector<VShownDialog>& boxes)
{
    std::string text;
    for (const VShownDialog& box : boxes)
        text += "[" + box.title.ToStdString(wxConvUTF8) + ": " + box.message.ToStdString(wxConvUTF8) + "] ";
    return text;
}
} // namespace

// Adds to the RepairDb fixture a template folder, a documents folder, report options and a window
// with the template tree, made afresh for each test. Only the home folder is shared by the whole
// suite.
class ReportBuilding : public RepairDb
{
protected:
    static void SetUpTestSuite()
    {
        home = new TempFolder;
        // HOME is redirected before the base class sets itself up, so what looks it up from then
        // on gets the temporary folder and not the user's own.
        setenv("HOME", home->Path().c_str(), 1);
        RepairDb::SetUpTestSuite();
    }
    static void TearDownTestSuite()
    {
        // The reverse of the set-up order: the home folder is deleted only when the base class has
        // finished.
        RepairDb::TearDownTestSuite();
        delete home;
        home = nullptr;
    }

    void SetUp() override
    {
        RepairDb::SetUp();
        // wxWidgets must be running before the frame and the tree are created below.
        EnsureWxStarted();
        const fs::path templates = folder.Path() / "шаблоны отчётов";
        fs::create_directories(templates);
        // Each stream is a temporary that closes at the end of its statement, so the files are
        // complete when the tree loads them.
        std::ofstream(templates / "выборка.xml") << SelectionTemplate;
        std::ofstream(templates / "авария.xml") << FailingTemplate;
        std::ofstream(templates / "станция.xml") << StationTemplate;
        // The folder has to exist even if nothing is built, because fs::is_empty throws for a
        // missing path.
        fs::create_directories(documents);
        VBuildReportOptions& options = VBuildReportOptions::Instance();
        // The options are one instance for the whole process, so values left by an earlier test
        // are reset first.
        options.SetDefaults();
        options.GetVar(L"SAVE_MODE").SetValue(L"В произвольную папку");
        options.GetVar(L"SAVE_FOLDER").SetValue(platform::ToWide(documents));
        options.GetVar(L"REPORT_FILE_FORMAT").SetValue(L"XML");
        options.GetVar(L"OPEN_MODE").SetValue(L"Произвольная команда");
        // Instead of a viewer the command creates a marker file beside the document, named after
        // it with ".opened" added. The folder name contains a space, so the marker lands there
        // only if the whole path arrives as one argument.
        options.GetVar(L"OPEN_COMMAND").SetValue(L"touch \"%f.opened\"");
        window = new wxFrame(nullptr, wxID_ANY, L"Отчеты");
        tree = new VReportTemplateTree(window, wxID_ANY);
        tree->Load(wxString(platform::ToWide(templates)), wxString(), wxString(), false);
        window->Show();
        PumpEvents();
    }
    void TearDown() override
    {
        // The window goes before the base class takes its part down.
        DestroyMadeWindow(window);
        RepairDb::TearDown();
    }

    // The templates of the names, in that order.
    std::vector<boost::shared_ptr<VXMLReportBuilder>> Templates(const std::vector<std::wstring>& names)
    {
        std::vector<VReportTemplateTree::VTemplateName> checked;
        for (const std::wstring& name : names)
            checked.push_back({name, L"Проверка"});
        tree->CheckTemplates(checked, L"");
        std::vector<boost::shared_ptr<VXMLReportBuilder>> found = tree->GetCheckedTemplates();
        // The checked templates are put into the order of the given names: for Авария, Выборка the
        // positions 0 and 1 decide. The test with the failing template needs it to come first.
        std::sort(found.begin(), found.end(),
                  [&](const auto& a, const auto& b)
                  {
                      return std::find(names.begin(), names.end(), a->GetName()) <
                             std::find(names.begin(), names.end(), b->GetName());
                  });
        return found;
    }

    std::vector<VShownDialog> Build(const VReportSelection& selection, const std::vector<std::wstring>& names)
    {
        // The recorder answers modal boxes with wxID_OK while it lives, so it is made before the
        // build. Without it a message box would wait for a user.
        VModalDialogRecorder boxes(wxID_OK);
        BuildReports(window, shared, selection, Templates(names));
        return boxes.GetDialogs();
    }

    static inline TempFolder* home = nullptr;
    TempFolder folder;
    // Initialised from folder, so it has to be declared after it.
    const fs::path documents = folder.Path() / "мои документы";
    wxFrame* window = nullptr;
    VReportTemplateTree* tree = nullptr;
};

// Each kind of selection built with the same template one after the other: every build shows its own selection
// and nothing of the one before; the document is opened with its path as one argument.
TEST_F(ReportBuilding, EachSelectionKindGivesItsOwnParametersToEveryBuild)
{
    const std::int32_t repair = AddRepair({2024, 5, 10}, {2024, 5, 20}, 3, 0, 6, 0);
    // Two rides are registered and only the id of the first is kept. Cases without a ride choice
    // therefore expect 2 trails, and the one limited to this id expects 1.
    const std::int64_t first = RegisterRide(WriteRide("первая поездка.c4f", {2024, 3, 5, 9, 0, 0}));
    RegisterRide(WriteRide("вторая поездка.c4f", {2024, 3, 7, 9, 0, 0}));
    const std::wstring allWays = L"select id as adm_way_id from adm_way";

    struct Case
    {
        const char* name;
        VReportSelection selection;
        std::string sel;
        std::string sections;
        std::string trails;
    };
    VReportSelection directions = MainWays(VSelectionPage::Directions, allWays, L"12345 путь 1");
    // The condition is never true, so this case expects 0 sections while still finding its chosen
    // ride: the two counts come from separate queries.
    VReportSelection roads = MainWays(VSelectionPage::Roads, allWays + L" where 1 = 0", L"ПЧ-1");
    roads.rides = {first};
    // The last day is included: the period ends on 31 March and the document is expected to show
    // 2024-04-01, the day after.
    roads.period = std::make_pair(wxDateTime(1, wxDateTime::Mar, 2024), wxDateTime(31, wxDateTime::Mar, 2024));
    VReportSelection repairs = MainWays(VSelectionPage::Repairs,
                             L"select adm_way_id from repair_project where id = " + std::to_wstring(repair));
    repairs.repairId = repair;
    // The name holds both kinds of quotes. In the document the single ones stay as they are and
    // the double ones must become &quot;, since the text sits in a double-quoted attribute.
    VReportSelection routes = MainWays(VSelectionPage::Routes, allWays, L"Маршрут 'к' \"морю\"");
    VReportSelection station = Station();
    station.stationRide = VStationRideSelection{L"Сортировочная", L"Парк А", L"7"};
    // A placeholder still standing in the expected text marks a value that the selection does not
    // supply, as %REPAIR_ID% for directions. Without a period the dates are 1970-01-01 and
    // 9999-12-31. Each expected text is only a piece of the element, so it may stop before the
    // last attribute.
    const std::vector<Case> cases{
        {"directions", directions,
         "part=\"[]\" desc=\"12345 путь 1\" from=\"1970-01-01\" to=\"9999-12-31\" repair=\"%REPAIR_ID%\" "
         "st=\"%st_name%\" park=\"%park_name%\" way=\"%way_name%\"",
         "<sections>1</sections>", "<trails>2</trails>"},
        {"roads", roads,
         "part=\"[]\" desc=\"ПЧ-1\" from=\"2024-03-01\" to=\"2024-04-01\" repair=\"%REPAIR_ID%\"",
         "<sections>0</sections>", "<trails>1</trails>"},
        {"repairs", repairs,
         "part=\"[]\" desc=\"Ремонт - \" from=\"1970-01-01\" to=\"9999-12-31\" repair=\"" + std::to_string(repair) +
             "\"",
         "<sections>1</sections>", "<trails>2</trails>"},
        {"routes", routes, "desc=\"Маршрут 'к' &quot;морю&quot;\" from=\"1970-01-01\"", "<sections>1</sections>",
         "<trails>2</trails>"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Clears the document and the marker of the case before, which would otherwise satisfy the
        // checks below. The build has to create the folder again.
        fs::remove_all(documents);
        const std::vector<VShownDialog> boxes = Build(c.selection, {L"Выборка"});
        EXPECT_TRUE(boxes.empty()) << Describe(boxes);
        const fs::path document = documents / "выборка.xml";
        const std::string text = ReadAll(document);
        EXPECT_NE(text.find(c.sel), std::string::npos) << text;
        EXPECT_NE(text.find(c.sections), std::string::npos) << text;
        EXPECT_NE(text.find(c.trails), std::string::npos) << text;
        // The image is embedded in the document as a data URI, so its prefix is enough to show
        // that the chart was drawn.
        EXPECT_NE(text.find("data:image/"), std::string::npos) << "the chart";
        // The open command may finish after the build has returned, so the marker is waited for
        // while events are handled.
        EXPECT_TRUE(PumpEventsUntil([&] { return fs::exists(documents / "выборка.xml.opened"); }));
    }

    const std::vector<VShownDialog> boxes = Build(station, {L"Станция"});
    EXPECT_TRUE(boxes.empty()) << Describe(boxes);
    // Main-way builds came before this one, yet the part, description, date and repair
    // placeholders must remain unfilled: a station selection supplies only station, park and way.
    const std::string text = ReadAll(documents / "станция.xml");
    EXPECT_NE(text.find("part=\"[%PART_NUMBER%]\" desc=\"%WAY_SECTIONS_DESCRIPTION%\" from=\"%START_DATE%\" "
                        "repair=\"%REPAIR_ID%\" st=\"Сортировочная\" park=\"Парк А\" way=\"7\""),
              std::string::npos)
        << text;
}

// A selection that lacks its repair or its station ride is refused with its message and builds nothing; the build
// after it has none of the values of the refused one.
TEST_F(ReportBuilding, ARefusedSelectionBuildsNothingAndLeavesNoValueBehind)
{
    VReportSelection repairs = MainWays(VSelectionPage::Repairs, L"select id from adm_way", L"не то");
    VReportSelection station = Station();
    for (const auto& [selection, message] :
         {std::pair{repairs, "Должен быть выделен ремонт"}, std::pair{station, "Должен быть выделен проезд по станции"}})
    {
        // Two templates are asked for and exactly one box is expected: the refusal concerns the
        // selection as a whole and comes before a template is run. Otherwise Авария would add an
        // error box of its own.
        const std::vector<VShownDialog> boxes = Build(selection, {L"Выборка", L"Авария"});
        // An ASSERT, because the next lines read the first box and need it to exist.
        ASSERT_EQ(boxes.size(), 1u) << Describe(boxes);
        EXPECT_EQ(boxes[0].title, wxString::FromUTF8("Ошибка"));
        EXPECT_EQ(boxes[0].message, wxString::FromUTF8(message));
        EXPECT_TRUE(fs::is_empty(documents));
    }
    const std::vector<VShownDialog> boxes =
        Build(MainWays(VSelectionPage::Directions, L"select id from adm_way", L"после"), {L"Выборка"});
    EXPECT_TRUE(boxes.empty()) << Describe(boxes);
    // The description is the new one, and the repair placeholder is still unfilled although a
    // repairs selection was tried before.
    const std::string text = ReadAll(documents / "выборка.xml");
    EXPECT_NE(text.find("desc=\"после\" from=\"1970-01-01\" to=\"9999-12-31\" repair=\"%REPAIR_ID%\""),
              std::string::npos)
        << text;
}

// The failing template first: its error is shown, its transaction does not stay open, and the next one is built.
TEST_F(ReportBuilding, AFailingTemplateIsShownAndTheNextOneBuilt)
{
    const VReportSelection directions = MainWays(VSelectionPage::Directions, L"select id from adm_way",
                                      L"Все пути");
    const std::vector<VShownDialog> boxes = Build(directions, {L"Авария", L"Выборка"});
    // Only the failing template may show a box, so a single one also means that the second
    // template was built without an error.
    ASSERT_EQ(boxes.size(), 1u) << Describe(boxes);
    EXPECT_EQ(boxes[0].title, wxString::FromUTF8("Ошибка"));
    EXPECT_FALSE(fs::exists(documents / "авария.xml"));
    EXPECT_NE(ReadAll(documents / "выборка.xml").find("desc=\"Все пути\""), std::string::npos);
    // Counted after both builds, so it covers the transaction of the failed template and that of
    // the good one.
    EXPECT_EQ(shared->GetOpenTransactionCount(), 0u);
}

// The period bounds are those of every other program's report forms.
TEST_F(ReportBuilding, TheDatesWithoutALimitAreThoseOfTheOtherPrograms)
{
    const VReportParameters others = ReportFormParameters({}, L"", L"");
    // Looks a parameter up by name, so the comparison does not depend on the order in which they
    // are listed.
    const auto value = [&](const wchar_t* name)
    {
        return std::find_if(others.begin(), others.end(), [&](const VReportParameter& p) { return p.name == name; })
            ->value;
    };
    // An empty period is passed, so both functions answer their open-ended dates, which must equal
    // the values that the shared report form parameters give for no limits.
    EXPECT_EQ(StartDateParameter({}), value(L"START_DATE"));
    EXPECT_EQ(EndDateParameter({}), value(L"END_DATE"));
}
