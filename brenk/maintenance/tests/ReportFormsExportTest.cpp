// "Экспорт в XML" and "Отчетные формы" over a small passport in the suite's database on the real server, on the test
// display: the chosen templates are built into a documents folder with a Cyrillic name, the exports as XML and not
// opened, the report forms with the whole-database parameters in the options' file format and opened by the
// options' command (a test command that marks the file) or shown in viewers of their own. A failing template is
// shown, its transaction does not stay open and the next one is built; a cancel ends the command without a box.

#include "brenk/maintenance/ReportFormsExport.h"

#include "baselib/folders/VDirectory.h"
#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/WidePaths.h"
#include "calclib/options/VBuildReportOptions.h"
#include "dblib/dblib/VIBDatabase.h"
#include "uilib/database/VQueryResultsDialog.h"
#include "uilib/database/tests/VSuiteDatabase.h"
#include "uilib/reports/VReportView.h"

#include <gtest/gtest.h>

#include <wx/frame.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
std::string ReadAll(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A template of the group with its order and filter and the body of its report element.
std::string Template(const std::string& name, const std::string& group, int order, const std::string& filter,
                     const std::string& outFile, const std::string& body, const std::string& extra = "")
{
    return "<root><report name=\"" + name + "\" group=\"" + group + "\" order=\"" + std::to_string(order) +
           "\" filter=\"" + filter + "\" out_file=\"" + outFile + "\"" + extra + ">" + body + "</report></root>";
}

// The way of the passport with its distance range, as the documents show it.
const std::string WayQuery = "<query sql=\"select w.code as code from adm_way w inner join adm_direction d on d.id = "
                             "w.adm_direction_id where d.code = 'Д''Э-1'\"><way>%CODE%</way></query>";
const std::string FailingQuery = "<query sql=\"select nothing from no_such_table\"><x>%NOTHING%</x></query>";

std::vector<std::string> Titles(const VModalDialogRecorder& boxes)
{
    std::vector<std::string> titles;
    for (const VShownDialog& box : boxes.GetDialogs())
        titles.push_back(box.title.ToStdString(wxConvUTF8));
    return titles;
}
} // namespace

class ReportFormsExport : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        home = new TempFolder;
        setenv("HOME", home->Path().c_str(), 1);
    }
    static void TearDownTestSuite()
    {
        delete home;
        home = nullptr;
    }

    void SetUp() override
    {
        EnsureWxStarted();
        RemovePassport();
        VSuiteDatabase::Instance().Run(
            {"insert into adm_direction (code, name, start_date) values ('Д''Э-1', 'Выгрузочное', '1970-01-01')",
             "insert into adm_way (adm_direction_id, code, start_date) select id, 'Э1', '1970-01-01' from "
             "adm_direction where code = 'Д''Э-1'",
             "insert into tpl_dist_section_period (adm_way_id, start_date, end_date) select w.id, '1970-01-01', "
             "'9999-12-31' from adm_way w where w.code = 'Э1'",
             "insert into tpl_dist_section (tpl_dist_section_period_id, start_km, start_m, end_km, end_m) select p.id, "
             "3, 0, 6, 250 from tpl_dist_section_period p inner join adm_way w on w.id = p.adm_way_id where w.code = "
             "'Э1'"});
        for (const VFileName* folder :
             {&VDirectory::Instance().GetExportDir(), &VDirectory::Instance().GetTemplateDir()})
        {
            fs::remove_all(platform::ToPath(folder->GetFullName()));
            fs::create_directories(platform::ToPath(folder->GetFullName()));
        }
        fs::create_directories(documents);
        VBuildReportOptions& options = VBuildReportOptions::Instance();
        options.SetDefaults();
        options.GetVar(L"SAVE_MODE").SetValue(L"В произвольную папку");
        options.GetVar(L"SAVE_FOLDER").SetValue(platform::ToWide(documents));
        options.GetVar(L"REPORT_FILE_FORMAT").SetValue(L"HTML");
        options.GetVar(L"OPEN_MODE").SetValue(L"Произвольная команда");
        options.GetVar(L"OPEN_COMMAND").SetValue(L"touch \"%f.opened\"");
        database = VSuiteDatabase::Instance().Connect();
        database->StartTransaction(shared);
        frame = new wxFrame(nullptr, wxID_ANY, L"Редактор БД");
        frame->Show();
        PumpEvents();
    }

    void TearDown() override
    {
        DestroyMadeWindow(frame);
        if (database)
            database->Rollback(shared);
        RemovePassport();
    }

    static void RemovePassport()
    {
        VSuiteDatabase::Instance().Run({"delete from adm_direction where code = 'Д''Э-1'"});
    }

    static void Write(const VFileName& folder, const std::string& file, const std::string& text)
    {
        std::ofstream(platform::ToPath(folder.GetFullName()) / file) << text;
    }

    // The selection dialog checks the templates of the session and confirms, as many times as there are sessions;
    // then it is closed. Every other dialog gets the answer.
    static VModalDialogRecorder::Answer Choosing(std::vector<std::wstring> sessions, int otherAnswer = wxID_OK)
    {
        auto left = std::make_shared<std::vector<std::wstring>>(std::move(sessions));
        return [left, otherAnswer](wxDialog* shown)
        {
            auto* chooser = dynamic_cast<VReportSelectDialog*>(shown);
            if (chooser == nullptr)
                return otherAnswer;
            if (left->empty())
                return int(wxID_CANCEL);
            chooser->SelectReport(left->front());
            left->erase(left->begin());
            return int(wxID_OK);
        };
    }

    std::vector<VReportView*> Viewers() const
    {
        std::vector<VReportView*> viewers;
        for (wxWindow* child : frame->GetChildren())
            if (auto* viewer = dynamic_cast<VReportView*>(child); viewer != nullptr && !wxPendingDelete.Member(viewer))
                viewers.push_back(viewer);
        return viewers;
    }

    static inline TempFolder* home = nullptr;
    TempFolder folder;
    const fs::path documents = folder.Path() / "документы редактора";
    boost::shared_ptr<VIBDatabase> database;
    VIBTransaction shared;
    wxFrame* frame = nullptr;
};

// The chosen export templates are written as XML although the report format is HTML, one of them into its own
// folder inside the documents folder; the failing one is shown and the next built; the dialog comes back after the
// export and the second export writes again. Nothing is opened and no transaction stays open.
TEST_F(ReportFormsExport, TheChosenExportsAreWrittenAsXmlUntilTheDialogIsClosed)
{
    const VFileName& exports = VDirectory::Instance().GetExportDir();
    Write(exports, "авария.xml", Template("Авария", "Выгрузки", 1, "", "авария.xml", FailingQuery));
    Write(exports, "пути.xml", Template("Пути", "Выгрузки", 2, "", "пути.xml", WayQuery));
    Write(exports, "своя.xml",
          Template("Своя папка", "Выгрузки", 3, "", "своя.xml", WayQuery, " out_folder=\"выгрузка пути\""));
    fs::create_directories(documents / "выгрузка пути");
    const std::size_t transactions = database->GetOpenTransactionCount();

    VModalDialogRecorder boxes(Choosing({L"Авария;Выгрузки;Пути;Выгрузки;Своя папка;Выгрузки;", L"Пути;Выгрузки;"}));
    ExportThroughTemplates(frame, database);
    EXPECT_EQ(Titles(boxes), (std::vector<std::string>{"Экспорт", "Ошибка", "Экспорт", "Экспорт"}));
    EXPECT_NE(boxes.GetDialogs()[1].message.Find("NO_SUCH_TABLE"), wxNOT_FOUND) << boxes.GetDialogs()[1].message;
    EXPECT_FALSE(fs::exists(documents / "авария.xml"));
    EXPECT_NE(ReadAll(documents / "пути.xml").find("<way>Э1</way>"), std::string::npos);
    EXPECT_NE(ReadAll(documents / "выгрузка пути" / "своя.xml").find("<way>Э1</way>"), std::string::npos);
    EXPECT_FALSE(fs::exists(documents / "пути.html"));
    PumpEvents();
    EXPECT_FALSE(fs::exists(documents / "пути.xml.opened"));
    EXPECT_EQ(database->GetOpenTransactionCount(), transactions);
}

// The report forms meant for the database get the parameters of every main way over all dates, are written as
// HTML and opened by the options' command; the failing one is shown and the next one built; a repair form is not
// offered.
TEST_F(ReportFormsExport, TheReportFormsSelectEveryWayAndAreOpened)
{
    const VFileName& templates = VDirectory::Instance().GetTemplateDir();
    const std::string shown =
        "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\" "
        "xmlns:r=\"urn:vornek3:report\"><xsl:output method=\"html\" encoding=\"UTF-8\"/><r:data>" +
        std::string("<report name=\"База\" group=\"Формы\" order=\"2\" filter=\"main;database\" out_file=\"база.xml\">"
                    "<sel part=\"[%PART_NUMBER%]\" desc=\"%WAY_SECTIONS_DESCRIPTION%\" from=\"%START_DATE%\" "
                    "to=\"%END_DATE%\"/><query sql=\"%SQL_WAY_SECTIONS%\"><s way=\"%ADM_WAY_ID%\" "
                    "km=\"%START_KM%-%END_KM%\" abs=\"%START_ABS%-%END_ABS%\"/></query></report>") +
        "</r:data><xsl:template match=\"/\"><html><body><p><xsl:value-of select=\"//sel/@part\"/>|"
        "<xsl:value-of select=\"//sel/@desc\"/>|<xsl:value-of select=\"//sel/@from\"/>|"
        "<xsl:value-of select=\"//sel/@to\"/></p><xsl:for-each select=\"//s\"><i><xsl:value-of select=\"@km\"/>|"
        "<xsl:value-of select=\"@abs\"/></i></xsl:for-each></body></html></xsl:template></xsl:stylesheet>";
    Write(templates, "база.xml", shown);
    Write(templates, "авария.xml", Template("Авария", "Формы", 1, "database", "авария.xml", FailingQuery));
    Write(templates, "ремонт.xml", Template("Ремонт", "Формы", 3, "repair", "ремонт.xml", WayQuery));
    const std::size_t transactions = database->GetOpenTransactionCount();

    VModalDialogRecorder boxes(Choosing({L"Авария;Формы;База;Формы;Ремонт;Формы;"}));
    BuildDatabaseReportForms(frame, database);
    EXPECT_EQ(Titles(boxes), (std::vector<std::string>{"Отчеты", "Ошибка"}));
    const std::string page = ReadAll(documents / "база.html");
    EXPECT_NE(page.find("<p>[]|БД|1970-01-01|9999-12-31</p>"), std::string::npos) << page;
    EXPECT_NE(page.find("<i>3-6|3000-6250</i>"), std::string::npos) << page;
    EXPECT_TRUE(PumpEventsUntil([&] { return fs::exists(documents / "база.html.opened"); }));
    EXPECT_FALSE(fs::exists(documents / "авария.html"));
    EXPECT_FALSE(fs::exists(documents / "ремонт.html"));
    EXPECT_EQ(database->GetOpenTransactionCount(), transactions);
}

// With the built-in viewer every report form gets a viewer window of its own, also one whose template names an open
// command; a cancel in the row preview of the second form ends the command: the first stays built, the third is
// not, and no box tells of it.
TEST_F(ReportFormsExport, ViewersShowTheFormsAndACancelEndsTheCommand)
{
    const VFileName& templates = VDirectory::Instance().GetTemplateDir();
    Write(templates, "первая.xml", Template("Первая", "Формы", 1, "database", "первая.xml", WayQuery));
    Write(templates, "вторая.xml",
          Template("Вторая", "Формы", 2, "database", "вторая.xml", WayQuery, " open_command=\"touch %f.opened\""));
    const std::string previewed =
        "<query sql=\"select w.code as code from adm_way w where w.code = 'Э1'\" preview=\"CODE=Путь\" "
        "preview_title=\"Выбор путей\"><way>%CODE%</way></query>";
    Write(templates, "прерванная.xml", Template("Прерванная", "Формы", 3, "database", "прерванная.xml", previewed));
    Write(templates, "четвертая.xml", Template("Четвертая", "Формы", 4, "database", "четвертая.xml", WayQuery));
    VBuildReportOptions::Instance().GetVar(L"OPEN_MODE").SetValue(L"Встроенный просмотр");
    VBuildReportOptions::Instance().GetVar(L"REPORT_FILE_FORMAT").SetValue(L"XML");

    VModalDialogRecorder boxes(Choosing({L"Первая;Формы;Вторая;Формы;Прерванная;Формы;Четвертая;Формы;"}, wxID_CANCEL));
    BuildDatabaseReportForms(frame, database);
    EXPECT_EQ(Titles(boxes), (std::vector<std::string>{"Отчеты", "Выбор путей"}));
    EXPECT_NE(ReadAll(documents / "первая.xml").find("<way>Э1</way>"), std::string::npos);
    EXPECT_TRUE(fs::exists(documents / "вторая.xml"));
    EXPECT_FALSE(fs::exists(documents / "прерванная.xml"));
    EXPECT_FALSE(fs::exists(documents / "четвертая.xml"));
    std::set<std::string> viewers;
    for (const VReportView* viewer : Viewers())
        viewers.insert(viewer->GetTitle().ToStdString(wxConvUTF8));
    EXPECT_EQ(viewers, (std::set<std::string>{"Первая", "Вторая"}));
    EXPECT_EQ(Viewers().size(), 2u);
    PumpEvents();
    EXPECT_FALSE(fs::exists(documents / "вторая.xml.opened"));
}
