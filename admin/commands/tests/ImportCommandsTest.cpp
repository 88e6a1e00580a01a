// The import commands of the main window, as the program builds it, over a suite database on the real server and a
// data folder of test-kit rides: a trolley ride imported through its dialog into a listed ride file, a bad trolley
// file shown as an error with no ride left behind, and the accelerations refused without exactly one selected ride.

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include <wx/filedlg.h>
#include <wx/filepicker.h>

#include "admin/commands/AdminCommands.h"
#include "admin/dialogs/VImportCartTrailDialog.h"
#include "admin/dialogs/VImportStationTrailDialog.h"
#include "admin/mainframe/VAdminApp.h"
#include "admin/mainframe/VAdminMainFrame.h"
#include "admin/mainframe/tests/VAdminFrameFixture.h"
#include "baselib/folders/VDirectory.h"
#include "baselib/folders/tests/FileBytes.h"
#include "baselib/folders/tests/TempFolder.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/aprinfo/tests/AprinfoDbFixture.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/VStationRideImport.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "uilib/common/tests/DialogDriving.h"
#include "uilib/common/tests/WxTestApp.h"
#include "uilib/database/VEditBaseDialog.h"
#include "uilib/lists/VFileListCtrl.h"
#include "uilib/lists/VListModel.h"
#include "uilib/program/VProgramTermination.h"
#include "uilib/program/tests/VRequestedEnd.h"

#include <wx/combobox.h>
#include <wx/weakref.h>

namespace fs = std::filesystem;

namespace
{
void RunCommand(VAdminMainFrame& frame, int id)
{
    RunCommandHandler(frame, id);
}

// The file dialog answered by the path (cancelled when empty), other boxes by OK.
VModalDialogRecorder::Answer Choosing(const fs::path& path)
{
    // The path is captured by value because the returned callback outlives this call and callers
    // pass temporaries, as in Choosing({}). A reference would dangle by the time a dialog opens.
    return [path](wxDialog* shown)
    {
        auto* chooser = dynamic_cast<wxFileDialog*>(shown);
        if (chooser == nullptr)
            return int(wxID_OK);
        if (path.empty())
            return int(wxID_CANCEL);
        chooser->SetPath(wxString(platform::ToWide(path)));
        return int(wxID_OK);
    };
}

// Looks at the folder itself without descending, and compares the extension exactly, so other
// files beside the rides do not count. The set makes the result independent of the order in which
// the directory is listed.
std::set<std::string> Files(const fs::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".c4f")
            names.insert(entry.path().filename().string());
    return names;
}
} // namespace

// Every test starts from two ride files of equal content in the data folder. What a test feeds to
// a command lies in a second folder, so an input file can never be mistaken for a ride that the
// command made.
class ImportCommands : public VAdminFrameFixture
{
protected:
    void SetUp() override
    {
        VAdminFrameFixture::SetUp();
        RegisterAdminCommands();
        closeAnswer = wxID_NO;
        testkit::VSyntheticRide ride;
        ride.directionCode = 12345;
        ride.SetStep(1);
        // Kilometres 2, 3 and 4 of 1000 m each, with a frame every metre. One object writes both
        // files, which therefore differ in name only.
        ride.SetKilometres(2, std::vector<double>(3, 1000.0));
        // Written here, before a test calls Open(), so the window finds both rides in its list and
        // SelectRides can pick them by name.
        for (const char* name : {"ride-1.c4f", "ride-2.c4f"})
            ride.Write(rides.Path() / name);
    }

    // The trolley command with its dialog answered by the trolley file; the dialogs shown.
    std::vector<VShownDialog> ImportTrolley(VAdminMainFrame& window)
    {
        // The recorder has to exist before the command runs, since the command shows its dialogs
        // from within RunCommand and waits for their answers.
        VModalDialogRecorder boxes(
            [this](wxDialog* shown)
            {
                // Only the import dialog gets the file. An error box that follows falls through to
                // the same OK, so it cannot block the test and still appears in the returned list.
                if (auto* dialog = dynamic_cast<VImportCartTrailDialog*>(shown))
                    dialog->GetFilePicker()->SetPath(wxString(platform::ToWide(trolleyFile)));
                return int(wxID_OK);
            });
        RunCommand(window, VAdminMainFrame::IdLoadTrolleyRide);
        // Returned by value, so the list stays valid once the recorder is gone at the end of this
        // function.
        return boxes.GetDialogs();
    }

    TempFolder inputs;
    // Must stay declared after the folder: members are initialised in the order of declaration,
    // and this path is built from it. No file exists here until a test writes one.
    fs::path trolleyFile = inputs.Path() / "trolley.csv";
};

TEST_F(ImportCommands, ATrolleyRideBecomesAListedRideFileOfTheDataFolder)
{
    {
        // The stream lives in a block of its own, so it is flushed and closed before the command
        // reads the file.
        std::ofstream out(trolleyFile);
        out << "header\n";
        // One hundred records whose first column grows by 0.5: 10 for i = 0, 10.5 for i = 1, up to
        // 59.5 for i = 99.
        for (int i = 0; i < 100; ++i)
            out << 10 + i * 0.5 << " 0 5 Piket 1520 0 0.5 0 0 0 0 0 55.7 37.6 150 0 0 0\n";
    }
    VAdminMainFrame& window = Open();
    const std::vector<VShownDialog> shown = ImportTrolley(window);
    ASSERT_EQ(shown.size(), 1u) << "the import dialog alone: no error box";
    EXPECT_EQ(shown[0].title, wxString::FromUTF8("Загрузка проезда тележки"));

    const std::set<std::string> files = Files(rides.Path());
    // The two rides of SetUp and exactly one new file. A second file left by the import would fail
    // here.
    ASSERT_EQ(files.size(), 3u);
    std::wstring created;
    // rfind from position 0 can match at the start only, so this is a prefix test. The remainder
    // of the name is left open, and the full name is kept for the lookup in the list.
    for (const std::string& name : files)
        if (name.rfind("Тележка_12345_1_", 0) == 0)
            created = Utf8ToWString(name);
    ASSERT_FALSE(created.empty());
    EXPECT_GE(window.GetListModel()->GetMainFiles().FindByName(created), 0) << "the folder was read again";
}

TEST_F(ImportCommands, ABadTrolleyFileIsShownAsAnErrorAndLeavesNoRide)
{
    std::ofstream(trolleyFile) << "header\nno record here\n";
    VAdminMainFrame& window = Open();
    const std::vector<VShownDialog> shown = ImportTrolley(window);
    // The import dialog comes first and the error box second. The count is asserted, not merely
    // expected, because the next lines index the second entry.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].title, wxString::FromUTF8("Ошибка"));
    EXPECT_NE(shown[1].message.utf8_string().find("Файл не содержит записей проезда тележки"), std::string::npos)
        << shown[1].message.utf8_string();
    EXPECT_EQ(Files(rides.Path()), (std::set<std::string>{"ride-1.c4f", "ride-2.c4f"}));
}

TEST_F(ImportCommands, AccelerationsAskForExactlyOneSelectedRide)
{
    const fs::path csv = inputs.Path() / "axiom.csv";
    // A well-formed record of eleven fields, so that the selection is the only thing left for the
    // command to refuse.
    std::ofstream(csv) << "header\n0,0,2,100,1,2,3,4,5,6,40\n";
    const std::string before = ReadFileBytes(rides.Path() / "ride-1.c4f");
    VAdminMainFrame& window = Open();
    SelectRides(*window.GetFileList(), {L"ride-1.c4f", L"ride-2.c4f"});
    VModalDialogRecorder boxes(
        [&](wxDialog* shown)
        {
            if (auto* chooser = dynamic_cast<wxFileDialog*>(shown))
                chooser->SetPath(wxString(platform::ToWide(csv)));
            return int(wxID_OK);
        });
    RunCommand(window, VAdminMainFrame::IdLoadAccelerations);
    // The file chooser comes before the refusal: the command asks for its file first and checks
    // the selection afterwards.
    ASSERT_EQ(boxes.GetDialogs().size(), 2u);
    EXPECT_EQ(boxes.GetDialogs()[0].title, wxString::FromUTF8("Выберите файл CSV"));
    EXPECT_EQ(boxes.GetDialogs()[1].message, wxString::FromUTF8("Необходимо выделить один файл"));
    EXPECT_EQ(ReadFileBytes(rides.Path() / "ride-1.c4f"), before);
}

TEST_F(ImportCommands, ABadAccelerationsFileIsShownAsAnErrorBeforeTheSelectionIsLookedAt)
{
    const fs::path csv = inputs.Path() / "axiom.csv";
    // The same record as in the test above but with its fifth field empty, which is what makes the
    // file unreadable.
    std::ofstream(csv) << "header\n0,0,2,100,,2,3,4,5,6,40\n";
    VAdminMainFrame& window = Open();
    // Nothing is selected, which would be refused too. Getting the read error instead shows that
    // the file is examined first.
    SelectRides(*window.GetFileList(), {});
    VModalDialogRecorder boxes(
        [&](wxDialog* shown)
        {
            if (auto* chooser = dynamic_cast<wxFileDialog*>(shown))
                chooser->SetPath(wxString(platform::ToWide(csv)));
            return int(wxID_OK);
        });
    RunCommand(window, VAdminMainFrame::IdLoadAccelerations);
    ASSERT_EQ(boxes.GetDialogs().size(), 2u);
    EXPECT_EQ(boxes.GetDialogs()[1].title, wxString::FromUTF8("Ошибка"));
    EXPECT_NE(boxes.GetDialogs()[1].message.utf8_string().find("Ошибка чтения файла ускорений"), std::string::npos)
        << boxes.GetDialogs()[1].message.utf8_string();
}

// A ride that fails is logged and the run goes on with the next; the box at the end counts and names it.
TEST_F(ImportCommands, TheRailsOfEachSelectedRideAreRebuiltAndARideThatFailsIsNamedAtTheEnd)
{
    // ride-1 and ride-3 have the gyro's angles (a straight level way); ride-2, between them, has none.
    fs::copy_file(rides.Path() / "ride-1.c4f", rides.Path() / "ride-3.c4f");
    for (const char* name : {"ride-1.c4f", "ride-3.c4f"})
    {
        // The ride is scoped to one pass of the loop, so it is saved and destroyed before the
        // window opens and the command reads the file.
        VDataSet ride;
        const std::wstring path = platform::ToWide(rides.Path() / name);
        ASSERT_TRUE(ride.Open(path, VFileOpenMode::ReadWrite));
        const std::uint64_t n = ride.GetFrameCount();
        for (std::int32_t code : {PRM_KREN, PRM_TANGAGE})
        {
            ride.GetParameter(code).Create(n, 0, 0.0f);
            ride.MarkChanged(code);
        }
        ASSERT_TRUE(ride.Save(path));
    }
    VAdminMainFrame& window = Open();
    SelectRides(*window.GetFileList(), {L"ride-1.c4f", L"ride-2.c4f", L"ride-3.c4f"});
    // The empty path cancels the file dialog and answers the error box with OK. Cancelling does
    // not end the command: it goes on without reference points, as the files checked below show.
    VModalDialogRecorder boxes(Choosing({}));
    VLogCapture log;
    RunCommand(window, VAdminMainFrame::IdCalcXyzFromTrolley);
    ASSERT_EQ(boxes.GetDialogs().size(), 2u) << "the reference-point file cancelled, then the error of ride-2";
    EXPECT_EQ(boxes.GetDialogs()[0].title, wxString::FromUTF8("Выберите файл с эталонными точками"));
    EXPECT_EQ(boxes.GetDialogs()[1].title, wxString::FromUTF8("Ошибка"));
    // The same text is expected in the box, after the line with the count, and in the log. Both
    // checks compare the beginning only, since the cause that follows the colon is not fixed here.
    const std::wstring failed =
        L"Расчет координат XYZ для файла " + platform::ToWide(rides.Path() / "ride-2.c4f") + L" завершен с ошибкой: ";
    EXPECT_TRUE(boxes.GetDialogs()[1].message.ToStdWstring().starts_with(
        L"Не удалось обработать файлов: 1 (ride-2.c4f)\n" + failed))
        << boxes.GetDialogs()[1].message.utf8_string();
    EXPECT_TRUE(log.HasStart(failed));
    EXPECT_TRUE(fs::exists(rides.Path() / "ride-1.csv"));
    EXPECT_FALSE(fs::exists(rides.Path() / "ride-2.csv"));
    // The ride after the failed one has its output, which proves that the run did not stop at
    // ride-2.
    EXPECT_TRUE(fs::exists(rides.Path() / "ride-3.csv"));
    EXPECT_FALSE(fs::exists(rides.Path() / "xy_left.csv"));
}

TEST_F(ImportCommands, PprCodesFromTheSelectedRideItselfAreRefusedInTheLog)
{
    VAdminMainFrame& window = Open();
    SelectRides(*window.GetFileList(), {L"ride-1.c4f"});
    const std::string before = ReadFileBytes(rides.Path() / "ride-1.c4f");
    VLogCapture log;
    // The chosen source is the very ride that is selected as the target.
    VModalDialogRecorder boxes(Choosing(rides.Path() / "ride-1.c4f"));
    RunCommand(window, VAdminMainFrame::IdLoadPprFileCodes);
    ASSERT_EQ(boxes.GetDialogs().size(), 1u) << "the file dialog alone: refusals go to the log";
    EXPECT_EQ(boxes.GetDialogs()[0].title, wxString::FromUTF8("Открыть"));
    EXPECT_TRUE(log.Has(LogLevelError, L"Источник и приемник совпадают"));
    EXPECT_EQ(ReadFileBytes(rides.Path() / "ride-1.c4f"), before);
}

// The program asked to end (a signal) once the measurement file is chosen: the import of the file into a station ride
// stops at its window's first look, no ride file is made, and the main window closes. The end is undone after the
// test, for the next test of the process.
TEST_F(ImportCommands, TheProgramsEndStopsTheImportOfAMeasurementFileAndLeavesNoStationRide)
{
    // Declared first, so it is destroyed last of the locals, after the recorder and the log
    // capture.
    const VRequestedEnd end;
    // Parents come before children, as each row refers to the one before it: station to road, park
    // to station, way to park. The deletes at the end run in the opposite order.
    for (const char* sql :
         {"insert into adm_road (id, code, name) values (901, '77', 'Тестовая')",
          "insert into adm_station (id, code, name, adm_road_id) values (901, '230100', 'Ключ', 901)",
          "insert into stw_park (id, adm_station_id, name) values (901, 901, 'Парк Б')",
          "insert into stw_way (id, stw_park_id, code) values (901, 901, '1')"})
        Exec(sql);
    const fs::path inm = inputs.Path() / "замер 1.inm";
    {
        std::ofstream out(inm, std::ios::binary);
        // Each frame is 512 bytes, with a coordinate as a double in the first eight and zeros
        // after it. The 200 frames run from 1000 to 1199, one apart, and make a file of 102400
        // bytes.
        std::string frame(512, '\0');
        for (int i = 0; i < 200; ++i)
        {
            const double coord = 1000.0 + i;
            std::memcpy(frame.data(), &coord, sizeof coord);
            out.write(frame.data(), static_cast<std::streamsize>(frame.size()));
        }
    }
    VProgramTermination& termination = VProgramTermination::Instance();
    VAdminMainFrame& window = Open();
    termination.WindowBuilt();
    // The window destroys itself when it closes, so the fixture gives up its ownership here to
    // avoid a second delete. The weak reference turns null at that moment; the plain reference
    // must not be used after the events are pumped.
    const wxWeakRef<VAdminMainFrame> watched(frame.release());
    VLogCapture log;
    // The callback is entered again while it runs: pressing the button in the station dialog opens
    // the file dialog, which is answered by the lower branch. Only then is the end requested and
    // the station dialog accepted, so the import starts with the request already pending.
    VModalDialogRecorder boxes(
        [&](wxDialog* shown)
        {
            if (auto* dialog = dynamic_cast<VImportStationTrailDialog*>(shown))
            {
                // The entry is the code and the name of the road inserted above, so the two must
                // be changed together.
                dialog_test::Choose(dialog->GetRoadBox(), "77 - Тестовая");
                dialog_test::Press(
                    static_cast<wxButton*>(dialog->FindWindow(VImportStationTrailDialog::ID_SELECT_FILE)));
                termination.Request();
                return int(wxID_OK);
            }
            auto* chooser = dynamic_cast<wxFileDialog*>(shown);
            if (chooser == nullptr)
                return int(wxID_OK);
            // A file dialog shown after the request is cancelled, so the measurement file is
            // handed out only before it.
            if (termination.IsRequested())
                return int(wxID_CANCEL);
            chooser->SetDirectory(wxString(platform::ToWide(inm.parent_path())));
            chooser->SetFilename(wxString(platform::ToWide(inm.filename())));
            return int(wxID_OK);
        });
    RunCommand(window, 58);
    EXPECT_TRUE(PumpEventsUntil([&] { return !watched; }, std::chrono::seconds(30))) << "the window is gone";
    EXPECT_TRUE(termination.IsRequested());
    std::size_t stopped = 0;
    // Each comparison adds 0 or 1, so the sum counts the warnings with exactly this text. One is
    // required: neither silence nor a repeated message passes.
    for (const std::string& text : log.Texts(LogLevelWarn))
        stopped += text == WStringToUtf8(StationRideImportStoppedText);
    EXPECT_EQ(stopped, 1u);
    for (const auto& entry : fs::directory_iterator(rides.Path()))
        EXPECT_NE(entry.path().extension(), ".s4f") << entry.path();
    // The checks above are all EXPECT, so a failed one still reaches this cleanup. An ASSERT
    // before it would return early and leave the rows in the database for later tests.
    for (const char* sql : {"delete from stw_way where id = 901", "delete from stw_park where id = 901",
                            "delete from adm_station where id = 901", "delete from adm_road where id = 901"})
        Exec(sql);
}
