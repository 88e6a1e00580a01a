// The frame's ride commands on the main window as the program builds it, over a suite database on the real server
// and a data folder of two test-kit rides: storing rides into the database and the lists showing their registration,
// a registration that went away, deleting a file after its question, and a report form over a selected ride, signed.

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include <wx/fileconf.h>
#include <wx/richmsgdlg.h>
#include <wx/statusbr.h>

#include "admin/mainframe/VAdminApp.h"
#include "admin/mainframe/VAdminDatabase.h"
#include "admin/mainframe/VAdminMainFrame.h"
#include "admin/mainframe/VAdminMaintenanceCommands.h"
#include "admin/mainframe/tests/VAdminFrameFixture.h"
#include "baselib/folders/VDirectory.h"
#include "baselib/folders/tests/FileBytes.h"
#include "baselib/folders/tests/SmallFileSystem.h"
#include "baselib/folders/tests/TempFolder.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/platform/tests/VTestHttpServer.h"
#include "calclib/aprinfo/tests/AprinfoDbFixture.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/options/VBuildReportOptions.h"
#include "calclib/options/VExportOptions.h"
#include "calclib/reports/ReportDocument.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBField.h"
#include "uilib/common/tests/WxTestApp.h"
#include "uilib/database/VEditBaseDialog.h"
#include "uilib/lists/VFileListCtrl.h"
#include "uilib/lists/VListModel.h"
#include "uilib/lists/VMenuAction.h"
#include "uilib/lists/VStationListCtrl.h"
#include "uilib/lists/VTrailListCtrl.h"
#include "uilib/lists/VUpdateListEvent.h"

namespace fs = std::filesystem;

namespace
{
// The boxes shown, for a failure's message.
std::string Describe(const std::vector<VShownDialog>& boxes)
{
    std::string text;
    for (const VShownDialog& box : boxes)
        text += "[" + box.title.utf8_string() + ": " + box.message.utf8_string() + "] ";
    return text;
}

std::set<std::wstring> RideNames(const VListTrails& rides)
{
    std::set<std::wstring> names;
    for (const auto& ride : rides.GetItems())
        names.insert(ride->File.GetName());
    return names;
}

bool Registered(const VListFiles& files, const std::wstring& name)
{
    for (const auto& file : files.GetItems())
        if (file->GetName() == name)
            return file->IsInBase;
    ADD_FAILURE() << "not listed: " << WStringToString(name);
    return false;
}
} // namespace

class FrameRides : public VAdminFrameFixture
{
protected:
    void SetUp() override
    {
        VAdminFrameFixture::SetUp();
        Exec("DELETE FROM msr_trail");
        for (const char* name : {"ride-1.c4f", "ride-2.c4f"})
        {
            testkit::VSyntheticRide ride;
            ride.directionCode = 12345;
            ride.wayText = "1";
            ride.Write(rides.Path() / name);
        }
    }

    // The frame as the application makes it, connected to the suite database with the test account (the program's
    // own account is not one of the test server's); its database list then read as the command "Обновление списка
    // поездок в базе" reads it.
    VAdminMainFrame& Open()
    {
        VAdminFrameFixture::Open();
        if (!frame->GetConnection().Get()->IsConnected())
        {
            Connect(*frame->GetConnection().Get());
            SendCommand(*frame, VAdminMainFrame::IdUpdateTrailListInBase);
        }
        return *frame;
    }

    std::int64_t Count(const std::string& sql)
    {
        VIBDataHandlerParameter rows;
        VIBTransaction transaction;
        db.StartTransaction(transaction);
        db.ExecuteQuery(transaction, sql.c_str(), rows);
        db.Commit(transaction);
        return rows.GetField(0, 0).GetInt();
    }

    // An export template of the user's export folder that lists the rides and the sections it was given and is
    // posted to the web service on the port.
    static void WriteExportTemplate(const std::string& name, const std::string& outFile, unsigned short port)
    {
        const fs::path folder = platform::ToPath(VDirectory::Instance().GetExportDir().GetFullName());
        fs::create_directories(folder);
        std::ofstream(folder / (name + ".xml"))
            << "<root><report name=\"" << name << "\" group=\"ЕКАСУИ\" short_name=\"" << name
            << "\" filter=\"export\" out_file=\"" << outFile << "\" http_address=\"http://127.0.0.1:" << port
            << "/service\"><part>%PART_NUMBER%</part>"
               "<query sql=\"select t.filename from msr_trail t where t.id in (%SQL_TRAILS%) order by t.filename\">"
               "<ride>%FILENAME%</ride></query>"
               "<query sql=\"select s.start_km, s.end_km from (%SQL_WAY_SECTIONS%) s\">"
               "<section from=\"%START_KM%\" to=\"%END_KM%\"/></query></report></root>";
    }

    // The export options of this run (after the frame has read the option files): the documents into the folder,
    // no preview before the upload.
    static void UseExportFolder(const TempFolder& output)
    {
        VExportOptions& options = VExportOptions::Instance();
        options.SetDefaults();
        options.GetVar(L"SAVE_MODE").SetValue(L"В произвольную папку");
        options.GetVar(L"SAVE_FOLDER").SetValue(output.Wide());
        options.GetVar(L"UPLOAD_PREVIEW").SetValue(L"Нет");
    }
};

// "Занесение или обновление поездки в БД" over both files: the data-kind choice, the rides written, the database
// list holding them and the file list marking them registered; then a ride that left the database loses both.
TEST_F(FrameRides, StoredRidesAreRegisteredInBothLists)
{
    VAdminMainFrame& window = Open();
    ASSERT_EQ(window.GetFileList()->GetItemCount(), 2);
    EXPECT_FALSE(Registered(window.GetFileList()->GetAll(), L"ride-1.c4f"));
    SelectRides(*window.GetFileList(), {L"ride-1.c4f", L"ride-2.c4f"});

    VModalDialogRecorder boxes(wxID_OK);
    SendCommand(window, VAdminMainFrame::IdStoreOrUpdateTrail);
    ASSERT_EQ(boxes.GetDialogs().size(), 1u) << "only the data-kind choice: " << Describe(boxes.GetDialogs());
    EXPECT_EQ(boxes.GetDialogs()[0].title, wxString::FromUTF8("Выберите данные для занесения/обновления"));
    EXPECT_EQ(Count("select count(*) from msr_trail where filename in ('ride-1.c4f', 'ride-2.c4f')"), 2);
    EXPECT_EQ(RideNames(window.GetTrailList()->GetAll()), (std::set<std::wstring>{L"ride-1.c4f", L"ride-2.c4f"}));
    EXPECT_TRUE(Registered(window.GetFileList()->GetAll(), L"ride-1.c4f"));
    EXPECT_TRUE(Registered(window.GetListModel()->GetMainFiles(), L"ride-2.c4f")) << "the model shares the items";
    EXPECT_EQ(window.GetTrailList()->GetItemCount(), 2);
    const double megabytes =
        static_cast<double>(fs::file_size(rides.Path() / "ride-1.c4f") + fs::file_size(rides.Path() / "ride-2.c4f")) /
        1048576;
    char sizes[32];
    std::snprintf(sizes, sizeof sizes, "%.2f", megabytes);
    EXPECT_EQ(window.GetStatusBar()->GetStatusText(0).utf8_string(), std::string("Всего: ") + sizes + " МБ в 2 файлах");
    EXPECT_EQ(window.GetStatusBar()->GetStatusText(1).utf8_string(),
              std::string("В списке: ") + sizes + " МБ в 2 файлах");
    EXPECT_EQ(window.GetStatusBar()->GetStatusText(2).utf8_string(), "В базе: 2 проезда");

    Exec("DELETE FROM msr_trail WHERE filename = 'ride-2.c4f'");
    window.GetLists().CheckRegistration(window.GetLists().GetSelectedFilePaths());
    EXPECT_EQ(RideNames(window.GetTrailList()->GetAll()), (std::set<std::wstring>{L"ride-1.c4f"}));
    EXPECT_TRUE(Registered(window.GetFileList()->GetAll(), L"ride-1.c4f"));
    EXPECT_FALSE(Registered(window.GetFileList()->GetAll(), L"ride-2.c4f"));
}

// The information commands: the selected ride file in its dialog, a ride of the database list in its dialog, an
// identifier of no information command answered with its number.
TEST_F(FrameRides, InformationCommandsByIdentifier)
{
    Exec("INSERT INTO msr_trail (adm_way_id, filename) VALUES (1, 'ride-1.c4f')");
    VAdminMainFrame& window = Open();
    SelectRides(*window.GetFileList(), {L"ride-2.c4f"});
    SelectRides(*window.GetTrailList(), {L"ride-1.c4f"});
    window.GetLists().UpdateSelection();
    VModalDialogRecorder boxes(wxID_CANCEL);
    CommandsOf<VAdminMaintenanceCommands>(window).ShowInfo(VAdminMainFrame::MainWays, VAdminMainFrame::IdFileList);
    ASSERT_EQ(boxes.GetDialogs().size(), 1u) << Describe(boxes.GetDialogs());
    EXPECT_NE(boxes.GetDialogs()[0].title.Find("ride-2.c4f"), wxNOT_FOUND) << Describe(boxes.GetDialogs());
    CommandsOf<VAdminMaintenanceCommands>(window).ShowInfo(VAdminMainFrame::MainWays, VAdminMainFrame::IdShowTrailInfo);
    CommandsOf<VAdminMaintenanceCommands>(window).ShowInfo(VAdminMainFrame::MainWays, 77);
    // The dialog of the ride (it tells itself that this bare row has no results) and the number.
    const std::vector<VShownDialog>& shown = boxes.GetDialogs();
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(),
                            [](const VShownDialog& box)
                            { return box.title == wxString::FromUTF8("Информация о проезде: ride-1.c4f"); }))
        << Describe(shown);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().message, "Unbound id=77");
}

// "Обновление поездки в базе" for a registered ride whose file is not in the data folder: nothing is written, the
// error box names the ride and the log offer is declined.
TEST_F(FrameRides, ARideWithoutItsFileIsReportedAndSkipped)
{
    Exec("INSERT INTO msr_trail (adm_way_id, filename) VALUES (1, 'elsewhere.c4f')");
    VAdminMainFrame& window = Open();
    SelectRides(*window.GetTrailList(), {L"elsewhere.c4f"});

    VModalDialogRecorder boxes([](wxDialog*) { return int(wxID_NO); });
    SendCommand(window, VAdminMainFrame::IdUpdateTrailInBase);
    ASSERT_EQ(boxes.GetDialogs().size(), 1u) << "the data-kind choice answered No ends the command";

    VModalDialogRecorder confirmed([](wxDialog* shown)
                                   { return dynamic_cast<wxMessageDialogBase*>(shown) ? int(wxID_NO) : int(wxID_OK); });
    SendCommand(window, VAdminMainFrame::IdUpdateTrailInBase);
    ASSERT_EQ(confirmed.GetDialogs().size(), 3u);
    EXPECT_EQ(confirmed.GetDialogs()[1].title, wxString::FromUTF8("Операция завершена с ошибками"));
    EXPECT_EQ(confirmed.GetDialogs()[1].message,
              wxString::FromUTF8("elsewhere.c4f: Файл отсутствует в папке, операция пропущена\n"));
    EXPECT_EQ(confirmed.GetDialogs()[2].message,
              wxString::FromUTF8("Операция завершена с ошибками. Сохранить журнал?"));
}

// A context action's update event over a ride registered meanwhile and a new file: the new file is listed, and the
// database list and the file list's mark follow the database; a file the event does not name is left alone.
TEST_F(FrameRides, AnUpdateEventBringsTheNamedRidesUpToDate)
{
    VAdminMainFrame& window = Open();
    testkit::VSyntheticRide added;
    added.directionCode = 12345;
    added.Write(rides.Path() / "ride-3.c4f");
    Exec("INSERT INTO msr_trail (adm_way_id, filename) VALUES (1, 'ride-1.c4f')");
    Exec("INSERT INTO msr_trail (adm_way_id, filename) VALUES (1, 'ride-2.c4f')");
    const std::vector<VFileName> files = {VFileName(StringToWString((rides.Path() / "ride-1.c4f").string())),
                                          VFileName(StringToWString((rides.Path() / "ride-3.c4f").string()))};
    VUpdateListEvent event(files, {DatabaseRideList, FolderFileList});
    window.GetEventHandler()->ProcessEvent(event);

    EXPECT_EQ(window.GetListModel()->GetMainFiles().GetCount(), 3u);
    EXPECT_EQ(window.GetFileList()->GetItemCount(), 3);
    ASSERT_EQ(RideNames(window.GetTrailList()->GetAll()), (std::set<std::wstring>{L"ride-1.c4f"}));
    EXPECT_EQ(window.GetTrailList()->GetAll().GetItems()[0]->File.GetFullName(),
              StringToWString((rides.Path() / "ride-1.c4f").string()));
    EXPECT_TRUE(Registered(window.GetFileList()->GetAll(), L"ride-1.c4f"));
    EXPECT_FALSE(Registered(window.GetFileList()->GetAll(), L"ride-3.c4f"));
    EXPECT_FALSE(Registered(window.GetFileList()->GetAll(), L"ride-2.c4f")) << "not named by the event";

    Exec("DELETE FROM msr_trail WHERE filename = 'ride-1.c4f'");
    VUpdateListEvent gone(files, {DatabaseRideList});
    window.GetEventHandler()->ProcessEvent(gone);
    EXPECT_TRUE(RideNames(window.GetTrailList()->GetAll()).empty());
    EXPECT_FALSE(Registered(window.GetFileList()->GetAll(), L"ride-1.c4f"));
}

// "Удалить файлы": the question names the count and lists the path; No keeps the file and the setting, Yes with the
// recycle bin unticked removes the file for good, the lists lose it and the choice is kept for the next time.
TEST_F(FrameRides, DeletingAFileAsksFirst)
{
    VAdminMainFrame& window = Open();
    SelectRides(*window.GetFileList(), {L"ride-2.c4f"});
    const fs::path doomed = rides.Path() / "ride-2.c4f";

    wxString message, details;
    bool recycled = false;
    VModalDialogRecorder declined(
        [&](wxDialog* shown)
        {
            auto* question = dynamic_cast<wxRichMessageDialog*>(shown);
            EXPECT_NE(question, nullptr);
            if (question == nullptr)
                return int(wxID_OK);
            message = question->GetMessage();
            details = question->GetDetailedText();
            recycled = question->IsCheckBoxChecked();
            return int(wxID_NO);
        });
    SendCommand(window, VAdminMainFrame::IdDeleteFiles);
    ASSERT_EQ(declined.GetDialogs().size(), 1u);
    EXPECT_EQ(declined.GetDialogs()[0].title, wxString::FromUTF8("Удаление файлов"));
    EXPECT_EQ(message, wxString::FromUTF8("Удалить 1 файл?"));
    EXPECT_EQ(details, wxString(doomed.string() + "\n"));
    EXPECT_TRUE(recycled) << "the recycle bin is the default";
    EXPECT_TRUE(fs::exists(doomed));
    EXPECT_EQ(window.GetFileList()->GetItemCount(), 2);

    VModalDialogRecorder confirmed(
        [](wxDialog* shown)
        {
            auto* question = dynamic_cast<wxRichMessageDialog*>(shown);
            question->ShowCheckBox(question->GetCheckBoxText(), false);
            return int(wxID_YES);
        });
    SendCommand(window, VAdminMainFrame::IdDeleteFiles);
    EXPECT_FALSE(fs::exists(doomed));
    EXPECT_TRUE(fs::exists(rides.Path() / "ride-1.c4f"));
    EXPECT_EQ(window.GetFileList()->GetItemCount(), 1);
    EXPECT_EQ(window.GetListModel()->GetMainFiles().GetCount(), 1u);
    Close();
    EXPECT_EQ(ReadKeys(ConfigFile(".admin")).at("delete_to_recycle_bin"), "0");
}

// "Отчетные формы" over the ride selected in the database list: the suite's template of the ways and a template of
// the selected rides, both remembered as checked, built into the chosen folder as signed XML and opened by the
// report options' command; the rides' template lists that ride alone.
TEST_F(FrameRides, AReportFormOverTheSelectedRideIsSignedAndOpened)
{
    Exec("INSERT INTO msr_trail (adm_way_id, filename) VALUES (1, 'ride-1.c4f')");
    Exec("INSERT INTO msr_trail (adm_way_id, filename) VALUES (1, 'ride-2.c4f')");
    const fs::path templates = platform::ToPath(VDirectory::Instance().GetTemplateDir().GetFullName());
    fs::create_directories(templates);
    fs::copy_file(TG_REPORT_TEMPLATE_DIR "/ways.xml", templates / "ways.xml", fs::copy_options::overwrite_existing);
    std::ofstream(templates / "rides.xml")
        << "<root><report name=\"Поездки\" group=\"Справочники\" short_name=\"rides\" filter=\"main\" "
           "out_file=\"rides.xml\"><query sql=\"select t.filename from msr_trail t where t.id in (%SQL_TRAILS%) "
           "order by t.filename\"><ride>%FILENAME%</ride></query></report></root>";
    std::ofstream(ConfigFile(".admin")) << "CheckedTemplates=Пути направлений;Справочники;Поездки;Справочники;\n";
    VAdminMainFrame& window = Open();
    // The frame has read the option files; these are the options of this run.
    TempFolder output;
    VBuildReportOptions& options = VBuildReportOptions::Instance();
    options.SetDefaults();
    options.GetVar(L"SAVE_MODE").SetValue(L"В произвольную папку");
    options.GetVar(L"SAVE_FOLDER").SetValue(output.Wide());
    options.GetVar(L"REPORT_FILE_FORMAT").SetValue(L"XML");
    options.GetVar(L"OPEN_MODE").SetValue(L"Произвольная команда");
    options.GetVar(L"OPEN_COMMAND").SetValue(L"touch \"%f.opened\"");

    SelectRides(*window.GetTrailList(), {L"ride-1.c4f"});
    VModalDialogRecorder boxes(wxID_OK);
    SendCommand(window, VAdminMainFrame::IdReportForms);
    // The ways template shows its rows for the user's choice; nothing else is shown.
    ASSERT_EQ(boxes.GetDialogs().size(), 2u) << Describe(boxes.GetDialogs());
    EXPECT_EQ(boxes.GetDialogs()[0].title, wxString::FromUTF8("Отчеты"));
    EXPECT_EQ(boxes.GetDialogs()[1].title, wxString::FromUTF8("Направления"));

    const fs::path ridesReport = output.Path() / "rides.xml";
    ASSERT_TRUE(fs::exists(ridesReport));
    std::ifstream in(ridesReport, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(text.find("<ride>ride-1.c4f</ride>"), std::string::npos) << text;
    EXPECT_EQ(text.find("ride-2.c4f"), std::string::npos) << text;
    VLogCapture log;
    EXPECT_TRUE(VerifyDocumentFile(StringToWString(ridesReport.string())));
    size_t ways = 0;
    for (const auto& entry : fs::directory_iterator(output.Path()))
    {
        const std::string name = entry.path().filename().string();
        if (name.rfind("ways_", 0) == 0 && entry.path().extension() == ".xml")
        {
            ++ways;
            EXPECT_TRUE(VerifyDocumentFile(StringToWString(entry.path().string())));
        }
    }
    EXPECT_EQ(ways, 1u);
    EXPECT_TRUE(PumpEventsUntil([&] { return fs::exists(output.Path() / "rides.xml.opened"); },
                                std::chrono::seconds(60)));
    Close();
    const std::string checked = ReadKeys(ConfigFile(".admin")).at("CheckedTemplates");
    EXPECT_NE(checked.find("Пути направлений;Справочники;"), std::string::npos) << checked;
    EXPECT_NE(checked.find("Поездки;Справочники;"), std::string::npos) << checked;
}

// A report form with a chart over the selected ride: the workstation draws it into the report, no error is shown.
TEST_F(FrameRides, AReportFormDrawsItsChart)
{
    Exec("INSERT INTO msr_trail (adm_way_id, filename) VALUES (1, 'ride-1.c4f')");
    const fs::path templates = platform::ToPath(VDirectory::Instance().GetTemplateDir().GetFullName());
    fs::create_directories(templates);
    std::ofstream(templates / "chart.xml")
        << "<root><report name=\"График\" group=\"Справочники\" short_name=\"chart\" filter=\"main\" "
           "out_file=\"chart.xml\"><chart width=\"200\" height=\"100\"><graph sql=\"select cast(t.id as double "
           "precision) as x, 1e0 as y from msr_trail t where t.id in (%SQL_TRAILS%)\"/><img src=\"%chart%\"/>"
           "</chart></report></root>";
    std::ofstream(ConfigFile(".admin")) << "CheckedTemplates=График;Справочники;\n";
    VAdminMainFrame& window = Open();
    TempFolder output;
    VBuildReportOptions& options = VBuildReportOptions::Instance();
    options.SetDefaults();
    options.GetVar(L"SAVE_MODE").SetValue(L"В произвольную папку");
    options.GetVar(L"SAVE_FOLDER").SetValue(output.Wide());
    options.GetVar(L"REPORT_FILE_FORMAT").SetValue(L"XML");
    options.GetVar(L"OPEN_MODE").SetValue(L"Произвольная команда");
    options.GetVar(L"OPEN_COMMAND").SetValue(L"true");

    SelectRides(*window.GetTrailList(), {L"ride-1.c4f"});
    VModalDialogRecorder boxes(wxID_OK);
    SendCommand(window, VAdminMainFrame::IdReportForms);
    ASSERT_EQ(boxes.GetDialogs().size(), 1u) << Describe(boxes.GetDialogs());
    std::ifstream in(output.Path() / "chart.xml", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(text.find("<img src=\"data:image/"), std::string::npos) << text;
    Close();
}

// "Экспорт в ЕКАСУИ" with the preview off and a web service that takes the file: the selection dialog is the only
// window between the building and the upload; the written document, of the selected ride and its way's extent
// today, is what the service received.
TEST_F(FrameRides, AnExportIsWrittenAndPostedWithoutAWindowInBetween)
{
    Exec("INSERT INTO msr_trail (adm_way_id, filename, start_abs, end_abs) VALUES (1, 'ride-1.c4f', 3500, 5500)");
    Exec("INSERT INTO msr_trail (adm_way_id, filename, start_abs, end_abs) VALUES (1, 'ride-2.c4f', 3500, 5500)");
    VTestHttpServer service(200, "<out>Принято</out>");
    WriteExportTemplate("Выгрузка", "export.xml", service.Port());
    std::ofstream(ConfigFile(".admin")) << "CheckedExports=Выгрузка;ЕКАСУИ;\n";
    VAdminMainFrame& window = Open();
    TempFolder output;
    UseExportFolder(output);
    SelectRides(*window.GetTrailList(), {L"ride-2.c4f"});

    VModalDialogRecorder boxes(wxID_OK);
    SendCommand(window, VAdminMainFrame::IdExportEkasui);
    ASSERT_EQ(boxes.GetDialogs().size(), 1u) << Describe(boxes.GetDialogs());
    EXPECT_EQ(boxes.GetDialogs()[0].title, wxString::FromUTF8("Экспорт"));
    std::ifstream in(output.Path() / "export.xml", std::ios::binary);
    const std::string document((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(document.find("<part></part>"), std::string::npos) << document;
    EXPECT_NE(document.find("<ride>ride-2.c4f</ride>"), std::string::npos) << document;
    EXPECT_EQ(document.find("ride-1.c4f"), std::string::npos) << document;
    EXPECT_NE(document.find("<section from=\"1\" to=\"12\"/>"), std::string::npos) << document;
    ASSERT_EQ(service.Requests().size(), 1u);
    EXPECT_EQ(service.Body(), document);

    // Into a folder on a full disk: the document written there before stays whole, the reason is shown and nothing
    // is posted.
    SmallFileSystem disk(256 << 10);
    if (!disk.Mounted())
        GTEST_SKIP() << disk.SkipReason();
    const fs::path before = disk.Path() / "export.xml";
    std::ofstream(before, std::ios::binary) << document;
    disk.Fill();
    VExportOptions::Instance().GetVar(L"SAVE_FOLDER").SetValue(platform::ToWide(disk.Path()));
    VModalDialogRecorder full(wxID_OK);
    SendCommand(window, VAdminMainFrame::IdExportEkasui);
    ASSERT_EQ(full.GetDialogs().size(), 2u) << Describe(full.GetDialogs());
    const std::string reason = full.GetDialogs()[1].message.utf8_string();
    EXPECT_NE(reason.find(before.string()), std::string::npos) << reason;
    EXPECT_NE(reason.find(std::strerror(ENOSPC)), std::string::npos) << reason;
    EXPECT_EQ(ReadFileBytes(before), document);
    EXPECT_EQ(service.Requests().size(), 1u);
}

// "Экспорт в ЕКАСУИ по километрам": one document per kilometre of the selected ride's range (3500 to 5500: km 3, 4
// and 5), numbered from 0, each posted; with two rides selected the database refuses the kilometre question, the
// error is shown and nothing is exported.
TEST_F(FrameRides, TheExportByKilometresGivesOneDocumentPerKilometre)
{
    Exec("INSERT INTO msr_trail (adm_way_id, filename, start_abs, end_abs) VALUES (1, 'ride-1.c4f', 3500, 5500)");
    Exec("INSERT INTO msr_trail (adm_way_id, filename, start_abs, end_abs) VALUES (1, 'ride-2.c4f', 3500, 5500)");
    VTestHttpServer service(200, "<out>Принято</out>");
    WriteExportTemplate("Километры", "km_%PART_NUMBER%.xml", service.Port());
    std::ofstream(ConfigFile(".admin")) << "CheckedExports=Километры;ЕКАСУИ;\n";
    VAdminMainFrame& window = Open();
    TempFolder output;
    UseExportFolder(output);
    SelectRides(*window.GetTrailList(), {L"ride-1.c4f"});

    {
        VModalDialogRecorder boxes(wxID_OK);
        SendCommand(window, VAdminMainFrame::IdExportEkasuiByKm);
        ASSERT_EQ(boxes.GetDialogs().size(), 1u) << Describe(boxes.GetDialogs());
    }
    ASSERT_EQ(service.Requests().size(), 3u);
    for (int part = 0; part < 3; ++part)
    {
        SCOPED_TRACE(part);
        std::ifstream in(output.Path() / ("km_" + std::to_string(part) + ".xml"), std::ios::binary);
        const std::string document((std::istreambuf_iterator<char>(in)), {});
        EXPECT_NE(document.find("<part>" + std::to_string(part) + "</part>"), std::string::npos) << document;
        EXPECT_NE(document.find("<section from=\"" + std::to_string(part + 3) + "\" to=\"" + std::to_string(part + 4) +
                                "\"/>"),
                  std::string::npos)
            << document;
        EXPECT_EQ(service.Requests()[static_cast<size_t>(part)].body, document);
    }

    SelectRides(*window.GetTrailList(), {L"ride-1.c4f", L"ride-2.c4f"});
    VModalDialogRecorder boxes(wxID_OK);
    SendCommand(window, VAdminMainFrame::IdExportEkasuiByKm);
    ASSERT_EQ(boxes.GetDialogs().size(), 2u) << Describe(boxes.GetDialogs());
    EXPECT_EQ(boxes.GetDialogs()[1].title, wxString::FromUTF8("Ошибка"));
    EXPECT_EQ(service.Requests().size(), 3u);
}

// "Обновление географических координат начала поездки" over a ride file and one that went away meanwhile: the missing
// one is told and skipped, the other takes its start from its GPS channels, logged and written into the file.
TEST_F(FrameRides, StartCoordinatesComeFromTheRidesOwnChannels)
{
    VAdminMainFrame& window = Open();
    SelectRides(*window.GetFileList(), {L"ride-1.c4f", L"ride-2.c4f"});
    const fs::path gone = rides.Path() / "ride-1.c4f";
    const fs::path kept = rides.Path() / "ride-2.c4f";
    fs::remove(gone);
    const auto before = fs::last_write_time(kept);
    std::ifstream original(kept, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(original)), {});

    VLogCapture log;
    VModalDialogRecorder boxes(wxID_OK);
    SendCommand(window, VAdminMainFrame::IdUpdateStartCoordinates);
    ASSERT_EQ(boxes.GetDialogs().size(), 1u) << Describe(boxes.GetDialogs());
    EXPECT_EQ(boxes.GetDialogs()[0].message.utf8_string(), "Не удалось открыть для чтения файл " + gone.string());
    EXPECT_TRUE(log.HasStart(L"ride-2.c4f: ")) << "the source of the start coordinates";
    std::ifstream saved(kept, std::ios::binary);
    EXPECT_NE(std::string((std::istreambuf_iterator<char>(saved)), {}), bytes);
    EXPECT_GE(fs::last_write_time(kept), before);
}

// The station layout: its registration check and the operator-mark counts of its rides (distinct marks bound to
// points with a height, and all bound marks), in both station lists; a ride that left STW_TRAIL leaves the station
// database list and loses its mark, and the main-way lists are not touched.
TEST_F(FrameRides, StationRidesAreCheckedAndCountedInTheStationLists)
{
    for (const char* name : {"st-1.s4f", "st-2.s4f"})
    {
        testkit::VSyntheticRide ride;
        ride.SetStationRide(230000, L"Купавна", L"Парк А");
        ride.Write(rides.Path() / name);
    }
    Exec("DELETE FROM stw_trail");
    Exec("DELETE FROM stw_point_to_object");
    Exec("INSERT INTO stw_trail (id, filename) VALUES (5001, 'st-1.s4f')");
    for (const char* mark : {"6001", "6002", "6003"})
        Exec(std::string("INSERT INTO stw_opmark (id, stw_trail_id) VALUES (") + mark + ", 5001)");
    Exec("INSERT INTO stw_point_to_object (id, stw_way_id, km, m, name, height) VALUES (201, 1, 1, 500, 'A', 10)");
    Exec("INSERT INTO stw_point_to_object (id, stw_way_id, km, m, name) VALUES (202, 1, 1, 600, 'B')");
    for (const char* link : {"6001, 201", "6001, 202", "6002, 202"})
        Exec(std::string("INSERT INTO stw_opmark_to_point (stw_opmark_id, stw_point_to_object_id) VALUES (") + link +
             ")");
    VAdminMainFrame& window = Open();
    const size_t mainRides = window.GetTrailList()->GetAll().GetCount();
    {
        VModalDialogRecorder boxes(wxID_CANCEL);
        SendCommand(window, VAdminMainFrame::IdStationWays);
    }
    ASSERT_EQ(window.GetLayoutKind(), VAdminMainFrame::StationWays);
    ASSERT_EQ(window.GetStationList()->GetItemCount(), 2);
    const std::vector<VFileName> files = {VFileName(StringToWString((rides.Path() / "st-1.s4f").string())),
                                          VFileName(StringToWString((rides.Path() / "st-2.s4f").string()))};
    VModalDialogRecorder boxes(wxID_OK);
    window.GetLists().CheckRegistration(files);
    window.GetLists().Refresh();
    EXPECT_TRUE(boxes.GetDialogs().empty()) << Describe(boxes.GetDialogs());

    const VListStations& stationFiles = window.GetStationList()->GetAll();
    const std::int64_t first = stationFiles.FindByName(L"st-1.s4f");
    ASSERT_GE(first, 0);
    EXPECT_TRUE(stationFiles.GetItems()[first]->IsInBase);
    EXPECT_EQ(stationFiles.GetItems()[first]->AttachToKnown, 1);
    EXPECT_EQ(stationFiles.GetItems()[first]->AttachCount, 2);
    EXPECT_FALSE(stationFiles.GetItems()[stationFiles.FindByName(L"st-2.s4f")]->IsInBase);
    const VListTrails& stationRides = window.GetStationTrailList()->GetAll();
    ASSERT_EQ(RideNames(stationRides), (std::set<std::wstring>{L"st-1.s4f"}));
    EXPECT_EQ(stationRides.GetItems()[0]->AttachToKnown, 1);
    EXPECT_EQ(stationRides.GetItems()[0]->AttachCount, 2);

    Exec("DELETE FROM stw_trail WHERE id = 5001");
    window.GetLists().CheckRegistration(files);
    EXPECT_TRUE(RideNames(window.GetStationTrailList()->GetAll()).empty());
    EXPECT_FALSE(stationFiles.GetItems()[stationFiles.FindByName(L"st-1.s4f")]->IsInBase);
    EXPECT_EQ(window.GetTrailList()->GetAll().GetCount(), mainRides);
    EXPECT_EQ(window.GetFileList()->GetAll().GetCount(), 2u);

    // Storing rides belongs to the main layout: here the command only redraws and refreshes.
    window.GetStationList()->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    SendCommand(window, VAdminMainFrame::IdStoreOrUpdateTrail);
    EXPECT_TRUE(boxes.GetDialogs().empty()) << Describe(boxes.GetDialogs());
    EXPECT_EQ(Count("select count(*) from stw_trail"), 0);
}

// The export's checks before the upload: the HTML of the template's stylesheet previewed, the upload going on only
// with "Продолжить"; a file above the size limit warned of and kept back.
TEST_F(FrameRides, AnExportIsUploadedOnlyAfterItsPreviewAndWithinItsSize)
{
    Exec("INSERT INTO msr_trail (adm_way_id, filename) VALUES (1, 'ride-1.c4f')");
    VTestHttpServer service(200, "<out>Принято</out>");
    const fs::path folder = platform::ToPath(VDirectory::Instance().GetExportDir().GetFullName());
    fs::create_directories(folder);
    std::ofstream(folder / "preview.xml")
        << "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\" "
           "xmlns:r=\"urn:vornek3:report\"><xsl:output method=\"html\" encoding=\"UTF-8\"/><r:data>"
           "<report name=\"Просмотр\" group=\"ЕКАСУИ\" filter=\"export\" out_file=\"preview.xml\" "
           "http_address=\"http://127.0.0.1:"
        << service.Port()
        << "/service\"><query sql=\"select t.filename from msr_trail t where t.id in (%SQL_TRAILS%)\">"
           "<ride>%FILENAME%</ride></query></report></r:data><xsl:template match=\"/\"><html><body>"
           "<p><xsl:value-of select=\"//report/ride\"/></p></body></html></xsl:template></xsl:stylesheet>";
    std::ofstream(ConfigFile(".admin")) << "CheckedExports=Просмотр;ЕКАСУИ;\n";
    VAdminMainFrame& window = Open();
    TempFolder output;
    SelectRides(*window.GetTrailList(), {L"ride-1.c4f"});

    struct Case
    {
        const char* name;
        const wchar_t* sizeLimit;
        int previewAnswer;
        std::vector<std::string> shown;
        size_t uploads;
    };
    const std::vector<Case> cases = {
        {"confirmed", L"30", wxID_OK, {"Экспорт", "Просмотр"}, 1},
        {"preview cancelled", L"30", wxID_CANCEL, {"Экспорт", "Просмотр"}, 0},
        {"too large", L"0", wxID_OK, {"Экспорт", "Внимание"}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        UseExportFolder(output);
        VExportOptions::Instance().GetVar(L"UPLOAD_PREVIEW").SetValue(L"Да");
        VExportOptions::Instance().GetVar(L"MAX_EXPORT_FILE_SIZE").SetValue(c.sizeLimit);
        const size_t before = service.Requests().size();
        VModalDialogRecorder boxes(
            [&](wxDialog* shown)
            { return shown->GetTitle() == wxString::FromUTF8("Просмотр") ? c.previewAnswer : int(wxID_OK); });
        SendCommand(window, VAdminMainFrame::IdExportEkasui);
        std::vector<std::string> titles;
        for (const VShownDialog& box : boxes.GetDialogs())
            titles.push_back(box.title.utf8_string());
        EXPECT_EQ(titles, c.shown) << Describe(boxes.GetDialogs());
        EXPECT_TRUE(fs::exists(output.Path() / "preview.xml"));
        EXPECT_EQ(service.Requests().size() - before, c.uploads);
    }
}
