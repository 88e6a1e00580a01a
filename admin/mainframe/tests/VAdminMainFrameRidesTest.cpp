// The frame's ride commands on the main window as the program builds it, over a suite database on the real server
// and a data folder of two test-kit rides: storing rides into the database and the lists showing their registration,
// a registration that went away, deleting a file after its question, and a report form over a selected ride, signed.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include <wx/fileconf.h>
#include <wx/richmsgdlg.h>

#include "admin/mainframe/VAdminApp.h"
#include "admin/mainframe/VAdminMainFrame.h"
#include "admin/mainframe/VFileListCtrl.h"
#include "admin/mainframe/VListModel.h"
#include "admin/mainframe/VTrailListCtrl.h"
#include "baselib/folders/VDirectory.h"
#include "baselib/folders/tests/TempFolder.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "calclib/aprinfo/tests/AprinfoDbFixture.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/options/VBuildReportOptions.h"
#include "calclib/reports/ReportDocument.h"
#include "uilib/common/tests/WxTestApp.h"
#include "uilib/database/VEditBaseDialog.h"

namespace fs = std::filesystem;

namespace
{
fs::path ConfigFile(const char* name)
{
    return fs::path(VDirectory::Instance().GetConfigDir().GetFullName()) / name;
}

std::map<std::string, std::string> ReadKeys(const fs::path& file)
{
    std::map<std::string, std::string> keys;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        if (const auto equals = line.find('='); equals != std::string::npos)
            keys[line.substr(0, equals)] = line.substr(equals + 1);
    return keys;
}

void SendCommand(VAdminMainFrame& frame, int id)
{
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(&frame);
    frame.ProcessWindowEvent(event);
}

// Selects the rows of the list that show the named rides, and only those, as the user's clicks do.
template <typename List> void SelectRides(List& list, const std::vector<std::wstring>& names)
{
    list.SetItemState(-1, 0, wxLIST_STATE_SELECTED);
    for (const std::wstring& name : names)
    {
        bool found = false;
        for (size_t row = 0; row < list.GetShown().GetCount(); ++row)
        {
            const auto& item = list.GetShown().GetItems()[row];
            if constexpr (std::is_same_v<List, VTrailListCtrl>)
                found = item->File.GetName() == name;
            else
                found = item->GetName() == name;
            if (found)
            {
                list.SetItemState(static_cast<long>(row), wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
                break;
            }
        }
        ASSERT_TRUE(found) << WStringToString(name);
    }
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

class FrameRides : public AprinfoDb
{
protected:
    static void SetUpTestSuite()
    {
        // The settings and log folders of this process alone.
        home = new TempFolder;
        setenv("HOME", home->Path().c_str(), 1);
        AprinfoDb::SetUpTestSuite();
    }
    static void TearDownTestSuite()
    {
        AprinfoDb::TearDownTestSuite();
        delete home;
        home = nullptr;
    }

    void SetUp() override
    {
        AprinfoDb::SetUp();
        EnsureWxStarted();
        Exec("DELETE FROM msr_trail");
        const auto settings = VTestDbSettings::FromEnvironment();
        SetApplicationDbAccount({settings.user, settings.password});
        for (const char* name : {"ride-1.c4f", "ride-2.c4f"})
        {
            testkit::VSyntheticRide ride;
            ride.directionCode = 12345;
            ride.wayText = "1";
            ride.Write(rides.Path() / name);
        }
        fs::create_directories(ConfigFile("").parent_path());
        fs::remove(ConfigFile(".admin"));
        fs::remove(fs::path(rides.Path()) / "_cache_magistrals.tmp");
        std::ofstream(ConfigFile(".databases"))
            << "Database=Тестовая;" << settings.server << ";" << SuitePath() << ";" << rides.Path().string()
            << ";2147483647;2147483647\n";
    }
    void TearDown() override
    {
        frame.reset();
        AprinfoDb::TearDown();
    }

    VAdminMainFrame& Open()
    {
        VModalDialogRecorder boxes(wxID_CANCEL);
        frame.reset(CreateAdminMainFrame());
        frame->Show();
        PumpEvents();
        return *frame;
    }

    void Close()
    {
        VModalDialogRecorder boxes(wxID_CANCEL);
        frame.reset();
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

    static TempFolder* home;
    TempFolder rides;
    std::unique_ptr<VAdminMainFrame> frame;
};

TempFolder* FrameRides::home = nullptr;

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
    ASSERT_EQ(boxes.GetDialogs().size(), 1u) << "only the data-kind choice; no error box";
    EXPECT_EQ(boxes.GetDialogs()[0].title, wxString::FromUTF8("Выберите данные для занесения/обновления"));
    EXPECT_EQ(Count("select count(*) from msr_trail where filename in ('ride-1.c4f', 'ride-2.c4f')"), 2);
    EXPECT_EQ(RideNames(window.GetTrailList()->GetAll()), (std::set<std::wstring>{L"ride-1.c4f", L"ride-2.c4f"}));
    EXPECT_TRUE(Registered(window.GetFileList()->GetAll(), L"ride-1.c4f"));
    EXPECT_TRUE(Registered(window.GetListModel()->GetMainFiles(), L"ride-2.c4f")) << "the model shares the items";
    EXPECT_EQ(window.GetTrailList()->GetItemCount(), 2);

    Exec("DELETE FROM msr_trail WHERE filename = 'ride-2.c4f'");
    window.CheckRegistration(window.GetSelectedFilePaths());
    EXPECT_EQ(RideNames(window.GetTrailList()->GetAll()), (std::set<std::wstring>{L"ride-1.c4f"}));
    EXPECT_TRUE(Registered(window.GetFileList()->GetAll(), L"ride-1.c4f"));
    EXPECT_FALSE(Registered(window.GetFileList()->GetAll(), L"ride-2.c4f"));
}

// "Обновление поездки в базе" for a registered ride whose file is not in the data folder: nothing is written, the
// error box names the ride and the log offer is declined.
TEST_F(FrameRides, ARideWithoutItsFileIsReportedAndSkipped)
{
    Exec("INSERT INTO msr_trail (adm_way_id, filename) VALUES (1, 'elsewhere.c4f')");
    VAdminMainFrame& window = Open();
    SendCommand(window, VAdminMainFrame::IdUpdateTrailListInBase);
    window.RefreshLists();
    SelectRides(*window.GetTrailList(), {L"elsewhere.c4f"});

    VModalDialogRecorder boxes([](wxDialog*) { return int(wxID_NO); });
    SendCommand(window, VAdminMainFrame::IdUpdateTrailInBase);
    ASSERT_EQ(boxes.GetDialogs().size(), 1u) << "the data-kind choice answered No ends the command";

    VModalDialogRecorder confirmed(
        [](wxDialog* shown) { return dynamic_cast<wxMessageDialogBase*>(shown) ? int(wxID_NO) : int(wxID_OK); });
    SendCommand(window, VAdminMainFrame::IdUpdateTrailInBase);
    ASSERT_EQ(confirmed.GetDialogs().size(), 3u);
    EXPECT_EQ(confirmed.GetDialogs()[1].title, wxString::FromUTF8("Операция завершена с ошибками"));
    EXPECT_EQ(confirmed.GetDialogs()[1].message,
              wxString::FromUTF8("elsewhere.c4f: Файл отсутствует в папке, операция пропущена\n"));
    EXPECT_EQ(confirmed.GetDialogs()[2].message,
              wxString::FromUTF8("Операция завершена с ошибками. Сохранить журнал?"));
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
    EXPECT_EQ(message, wxString::FromUTF8("Удалить 1 файлов?"));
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
    const fs::path templates = VDirectory::Instance().GetTemplateDir().GetFullName();
    fs::create_directories(templates);
    fs::copy_file(TG_REPORT_TEMPLATE_DIR "/ways.xml", templates / "ways.xml", fs::copy_options::overwrite_existing);
    std::ofstream(templates / "rides.xml")
        << "<root><report name=\"Поездки\" group=\"Справочники\" short_name=\"rides\" filter=\"main\" "
           "out_file=\"rides.xml\"><query sql=\"select t.filename from msr_trail t where t.id in (%SQL_TRAILS%) "
           "order by t.filename\"><ride>%FILENAME%</ride></query></report></root>";
    std::ofstream(ConfigFile(".admin")) << "CheckedTemplates=Пути направлений;Справочники;Поездки;Справочники;\n";
    TempFolder output;
    VBuildReportOptions& options = VBuildReportOptions::Instance();
    options.SetDefaults();
    options.GetVar(L"SAVE_MODE").SetValue(L"В произвольную папку");
    options.GetVar(L"SAVE_FOLDER").SetValue(output.Wide());
    options.GetVar(L"REPORT_FILE_FORMAT").SetValue(L"XML");
    options.GetVar(L"OPEN_MODE").SetValue(L"Произвольная команда");
    options.GetVar(L"OPEN_COMMAND").SetValue(L"touch \"%f.opened\"");

    VAdminMainFrame& window = Open();
    SendCommand(window, VAdminMainFrame::IdUpdateTrailListInBase);
    SelectRides(*window.GetTrailList(), {L"ride-1.c4f"});
    VModalDialogRecorder boxes(wxID_OK);
    SendCommand(window, VAdminMainFrame::IdReportForms);
    ASSERT_EQ(boxes.GetDialogs().size(), 1u) << "the report choice alone: no error box";
    EXPECT_EQ(boxes.GetDialogs()[0].title, wxString::FromUTF8("Отчеты"));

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
    for (int i = 0; i < 100 && !fs::exists(output.Path() / "rides.xml.opened"); ++i)
        PumpEvents(), usleep(50000);
    EXPECT_TRUE(fs::exists(output.Path() / "rides.xml.opened"));
    Close();
    EXPECT_EQ(ReadKeys(ConfigFile(".admin")).at("CheckedTemplates"),
              "Пути направлений;Справочники;Поездки;Справочники;");
}
