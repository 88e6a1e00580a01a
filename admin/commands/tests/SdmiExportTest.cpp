// "Экспорт в ЕКАСУИ СДМИ" on the main window as the program builds it, over a suite database on the real server and
// a data folder of test-kit rides: the parts chosen in the export dialog, the folder of the packets remembered,
// the packets of every ride read back with libzip, the progress over the rides and parts, and the closing message.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <wx/checkbox.h>
#include <wx/checklst.h>
#include <wx/dirdlg.h>
#include <wx/gauge.h>
#include <wx/stattext.h>
#include <zip.h>

#include "admin/commands/AdminCommands.h"
#include "admin/dialogs/VSDMI_ExportDialog.h"
#include "admin/mainframe/VAdminApp.h"
#include "admin/mainframe/VAdminCommandRegistry.h"
#include "admin/mainframe/VAdminMainFrame.h"
#include "admin/mainframe/tests/VAdminFrameFixture.h"
#include "baselib/digest/PacketPassword.h"
#include "baselib/folders/VDirectory.h"
#include "baselib/folders/tests/TempFolder.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "calclib/aprinfo/tests/AprinfoDbFixture.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/options/VDetectOptions.h"
#include "uilib/common/VProgressWindow.h"
#include "uilib/common/tests/WxTestApp.h"
#include "uilib/database/VEditBaseDialog.h"
#include "uilib/lists/VFileListCtrl.h"
#include "uilib/sdmi/tests/SdmiTestRide.h"
#include "uilib/common/tests/VProgressShowDelay.h"

#include <chrono>

namespace fs = std::filesystem;

namespace
{
// The command as the user's choice of its menu item runs it.
void RunExport(VAdminMainFrame& frame)
{
    EXPECT_NE(frame.GetCommands().Find(VAdminMainFrame::IdExportSdmi), nullptr);
    wxCommandEvent event(wxEVT_MENU, VAdminMainFrame::IdExportSdmi);
    event.SetEventObject(&frame);
    EXPECT_TRUE(frame.ProcessWindowEvent(event)) << "no shown menu item binds the command";
}

std::string Describe(const std::vector<VShownDialog>& dialogs)
{
    std::string text;
    for (const VShownDialog& shown : dialogs)
        text += shown.title.utf8_string() + ": " + shown.message.utf8_string() + "\n";
    return text;
}

// The open progress window, null when there is none.
VProgressWindow* FindProgress()
{
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* progress = dynamic_cast<VProgressWindow*>(window))
            return progress;
    return nullptr;
}

// The entries of a packet in the archive's order, and whether every one is encrypted.
struct VPacket
{
    std::vector<std::string> names;
    bool encrypted = true;
};

VPacket ReadPacket(const fs::path& path)
{
    VPacket packet;
    int error = 0;
    zip_t* zip = zip_open(path.string().c_str(), ZIP_RDONLY, &error);
    EXPECT_NE(zip, nullptr) << path;
    if (zip == nullptr)
        return packet;
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i)
    {
        zip_stat_t stat;
        zip_stat_index(zip, static_cast<zip_uint64_t>(i), 0, &stat);
        packet.names.push_back(stat.name);
        packet.encrypted = packet.encrypted && stat.encryption_method != ZIP_EM_NONE;
    }
    zip_discard(zip);
    return packet;
}

// The packets of the folder by the kind in their names ("_prof_"), each kind with the packets of that kind.
std::map<std::string, std::vector<fs::path>> PacketsByKind(const fs::path& folder)
{
    std::map<std::string, std::vector<fs::path>> packets;
    for (const auto& entry : fs::directory_iterator(folder))
        for (const char* kind : {"grk", "prof", "kaps", "ctr", "grkfpo", "ctrfpo", "gbrt", "ikar"})
            if (entry.path().filename().string().find(std::string("_") + kind + "_") != std::string::npos)
                packets[kind].push_back(entry.path());
    return packets;
}

// What the user does in the export dialog: ticks the parts (by their rows) and sets the encryption.
struct VExportChoice
{
    std::vector<unsigned> parts;
    bool encryption = false;
    // The folder the folder dialog gives; empty: the dialog is cancelled.
    fs::path folder;
};

// What the run showed: the modal dialogs, and at each of them the progress window's text, position and range
// (empty texts and zeros without a progress window).
struct VExportRun
{
    std::vector<VShownDialog> dialogs;
    std::vector<std::string> progressTexts;
    std::vector<int> progressValues;
    std::vector<int> progressRanges;
};

VExportRun Export(VAdminMainFrame& frame, const VExportChoice& choice)
{
    VExportRun run;
    VModalDialogRecorder boxes(
        [&](wxDialog* shown)
        {
            VProgressWindow* progress = FindProgress();
            run.progressTexts.push_back(progress ? progress->GetMessageLine(0)->GetLabel().utf8_string() : "");
            run.progressValues.push_back(progress ? progress->GetGauge(0)->GetValue() : 0);
            run.progressRanges.push_back(progress ? progress->GetGauge(0)->GetRange() : 0);
            if (auto* dialog = dynamic_cast<VSDMI_ExportDialog*>(shown))
            {
                for (const unsigned part : choice.parts)
                    dialog->GetParts()->Check(part, true);
                dialog->GetEncryptionBox()->SetValue(choice.encryption);
                return int(wxID_OK);
            }
            if (auto* chooser = dynamic_cast<wxDirDialog*>(shown))
            {
                if (choice.folder.empty())
                    return int(wxID_CANCEL);
                // The native dialog hands out only what the user accepted: the answer is set as that.
                chooser->wxDirDialogBase::SetPath(platform::ToWide(choice.folder));
                return int(wxID_OK);
            }
            return int(wxID_OK);
        });
    RunExport(frame);
    run.dialogs = boxes.GetDialogs();
    return run;
}

// The rows of the export dialog.
constexpr unsigned PartProfile = 1;
constexpr unsigned PartKaps = 2;
constexpr unsigned PartRideComfort = 7;
} // namespace

class SdmiExportCommand : public VAdminFrameFixture
{
protected:
    void SetUp() override
    {
        VAdminFrameFixture::SetUp();
        RegisterAdminCommands();
        closeAnswer = wxID_NO;
        // The words of the packet password, as the sender's settings give them.
        SetPacketPasswordWords(VPacketPasswordWords{"Отправка", "Sender", "Receiver", "Шифр", "Packet"});
    }
    void TearDown() override
    {
        Close();
        VDetectOptions::Instance().SetDefaults();
        VAdminFrameFixture::TearDown();
    }

    // A test-kit ride with its passport and track distance over kilometres 2 to 10 of the test passport's
    // direction, under the name in the data folder.
    void AddRide(const std::string& name, const std::function<void(VDataSet&)>& change = {})
    {
        SdmiTestRide ride;
        // Each ride an hour after the one before: their packets have names of their own.
        ride.ride.rideDate.hour = nextHour++;
        ride.ride.directionCode = 12345;
        ride.ride.wayText = "1";
        ride.ride.SetKilometres(2, std::vector<double>(9, 1000.0));
        ride.Write(change);
        fs::copy_file(platform::ToPath(ride.Path()), rides.Path() / name);
    }

    // A ride whose passport names no track distance: listed, but the export refuses it.
    void AddRideOutsideTheDirection(const std::string& name)
    {
        AddRide(name, [](VDataSet& data) { SetDistances(data, {}); });
    }

    VAdminMainFrame& Open()
    {
        VAdminFrameFixture::Open();
        // The gaps of Радиоавионика are missing from every test-kit ride: the KAPS part shows its boxes.
        VDetectOptions::Instance().GetVar(L"ZAZOR_SOURCE").SetValue(L"Радиоавионика");
        return *frame;
    }

    std::wstring StoredFolder() const
    {
        std::ifstream in(ConfigFile(".admin"));
        for (std::string line; std::getline(in, line);)
            if (line.starts_with("SDMI_ExportFolder="))
                return Utf8ToWString(line.substr(std::string("SDMI_ExportFolder=").size()));
        return L"";
    }

    TempFolder packets;
    std::uint16_t nextHour = 9;
};

// Three rides of which the second lies outside the direction, with "Профиль" and "КАПС": the second ride's box, the
// others' packets of both parts (encrypted), the profile part of a ride before its KAPS part, two steps per ride, the
// folder remembered, the second ride's error line in the log, and the closing message that not all rides were
// exported, naming the one that failed.
TEST_F(SdmiExportCommand, RidesAreExportedPartByPartAndAFailedRideIsSkipped)
{
    // The test looks at the progress window, or runs its step in the events the shown window lets run.
    const VProgressShowDelay shownAtOnce(std::chrono::milliseconds::zero());
    AddRide("ride-1.c4f");
    AddRideOutsideTheDirection("ride-2.c4f");
    AddRide("ride-3.c4f");
    VAdminMainFrame& window = Open();
    SelectRides(*window.GetFileList(), {L"ride-1.c4f", L"ride-2.c4f", L"ride-3.c4f"});
    // The rides go in the order of the list's selection.
    window.GetLists().UpdateSelection();
    std::vector<std::string> expected;
    for (const VFileName& file : window.GetLists().GetSelectedFilePaths())
    {
        const std::string name = WStringToUtf8(file.GetName());
        if (name == "ride-2.c4f")
            expected.push_back(name);
        else
            for (const char* part : {": Профиль", ": КАПС"})
                expected.push_back(name + part);
    }
    VLogCapture log;
    const VExportRun run = Export(window, {{PartKaps, PartProfile}, true, packets.Path()});
    const std::vector<VShownDialog>& shown = run.dialogs;
    ASSERT_GE(shown.size(), 4u) << Describe(shown);
    EXPECT_EQ(shown[0].title.utf8_string(), "Экспорт в ЕКАСУИ СДМИ");
    EXPECT_EQ(shown[1].message.utf8_string(), "Выберите папку");
    EXPECT_EQ(StoredFolder(), platform::ToWide(packets.Path()));

    // The boxes in the order of the run, each with the progress text and position at that moment.
    std::vector<std::string> order;
    for (std::size_t i = 2; i + 1 < shown.size(); ++i)
    {
        SCOPED_TRACE(shown[i].message.utf8_string());
        EXPECT_EQ(run.progressRanges[i], 6) << "two parts for each of three rides";
        if (shown[i].message.utf8_string() == "Проезд за пределами направления")
        {
            EXPECT_EQ(shown[i].title.utf8_string(), "Ошибка");
            EXPECT_NE(shown[i].style & wxICON_ERROR, 0);
            EXPECT_EQ(run.progressValues[i], static_cast<int>(order.size())) << "two steps for each ride before it";
            order.push_back("ride-2.c4f");
        }
        else if (order.empty() || order.back() != run.progressTexts[i])
            order.push_back(run.progressTexts[i]);
    }
    EXPECT_EQ(order, expected);
    EXPECT_EQ(shown.back().title.utf8_string(), " ");
    EXPECT_EQ(shown.back().message.utf8_string(),
              "Экспорт выполнен, но не для всех файлов\nНе удалось обработать файлов: 1 (ride-2.c4f)");
    EXPECT_TRUE(log.HasStart(L"Экспорт файла " + platform::ToWide(rides.Path() / "ride-2.c4f") +
                             L" в ЕКАСУИ СДМИ не выполнен: Ошибка Проезд за пределами направления"))
        << testing::PrintToString(log.Texts(1));
    EXPECT_NE(shown.back().style & wxICON_WARNING, 0);
    EXPECT_EQ(FindProgress(), nullptr) << "the progress window is closed before the closing message";

    const auto kinds = PacketsByKind(packets.Path());
    ASSERT_EQ(kinds.size(), 2u);
    for (const char* kind : {"prof", "kaps"})
    {
        SCOPED_TRACE(kind);
        ASSERT_EQ(kinds.at(kind).size(), 2u) << "one packet per loaded ride";
        for (const fs::path& path : kinds.at(kind))
        {
            const VPacket packet = ReadPacket(path);
            ASSERT_FALSE(packet.names.empty());
            EXPECT_EQ(packet.names.back(), "info.xml");
            EXPECT_TRUE(packet.encrypted);
        }
    }
    const std::vector<std::string> profile = ReadPacket(kinds.at("prof")[0]).names;
    EXPECT_NE(std::find(profile.begin(), profile.end(), "LSroug.csv"), profile.end());

    // A folder dialog that is cancelled exports nothing, and the remembered folder stays.
    SelectRides(*window.GetFileList(), {L"ride-1.c4f"});
    const VExportRun again = Export(window, {{PartRideComfort}, false, {}});
    EXPECT_EQ(again.dialogs.size(), 2u) << Describe(again.dialogs);
    EXPECT_EQ(PacketsByKind(packets.Path()).count("ikar"), 0u);
    EXPECT_EQ(StoredFolder(), platform::ToWide(packets.Path()));
}

// Nothing ticked: the message, and no folder dialog; a cancelled export dialog ends the command at once.
TEST_F(SdmiExportCommand, NothingTickedOrCancelled)
{
    AddRide("ride-1.c4f");
    VAdminMainFrame& window = Open();
    SelectRides(*window.GetFileList(), {L"ride-1.c4f"});
    const VExportRun run = Export(window, {{}, true, packets.Path()});
    ASSERT_EQ(run.dialogs.size(), 2u) << Describe(run.dialogs);
    EXPECT_EQ(run.dialogs[1].message.utf8_string(), "Необходимо выбрать типы экспортируемых данных.");
    EXPECT_TRUE(fs::is_empty(packets.Path()));
    EXPECT_EQ(StoredFolder(), L"");

    VModalDialogRecorder boxes(wxID_CANCEL);
    RunExport(window);
    EXPECT_EQ(boxes.GetDialogs().size(), 1u) << Describe(boxes.GetDialogs());
}

// Encryption ticked where no packet password words are configured: told once, before the folder is asked for, and
// nothing is exported; without encryption the packets are made.
TEST_F(SdmiExportCommand, AnEncryptedExportWithoutThePacketPasswordWordsIsRefusedBeforeAnyRide)
{
    SetPacketPasswordWords(std::nullopt);
    AddRide("ride-1.c4f");
    VAdminMainFrame& window = Open();
    SelectRides(*window.GetFileList(), {L"ride-1.c4f"});
    const VExportRun refused = Export(window, {{PartProfile}, true, packets.Path()});
    ASSERT_EQ(refused.dialogs.size(), 2u) << Describe(refused.dialogs);
    EXPECT_EQ(refused.dialogs[1].message, wxString(NoPacketPasswordWordsText));
    EXPECT_NE(refused.dialogs[1].style & wxICON_ERROR, 0);
    EXPECT_TRUE(fs::is_empty(packets.Path()));

    Export(window, {{PartProfile}, false, packets.Path()});
    const auto kinds = PacketsByKind(packets.Path());
    ASSERT_EQ(kinds.count("prof"), 1u);
    EXPECT_FALSE(ReadPacket(kinds.at("prof")[0]).encrypted);
}

// A folder where no packet can be created: the box for each ride, which still counts as exported.
TEST_F(SdmiExportCommand, PacketsThatCannotBeCreatedAreReportedPerRide)
{
    AddRide("ride-1.c4f");
    VAdminMainFrame& window = Open();
    SelectRides(*window.GetFileList(), {L"ride-1.c4f"});
    const fs::path gone = packets.Path() / "gone";
    const VExportRun run = Export(window, {{PartRideComfort}, false, gone});
    ASSERT_GE(run.dialogs.size(), 4u) << Describe(run.dialogs);
    const VShownDialog& failed = run.dialogs[run.dialogs.size() - 2];
    EXPECT_EQ(failed.message.ToStdWstring(), L"Экспорт файла " + platform::ToWide(rides.Path() / "ride-1.c4f") +
                                                 L" не выполнен: не удалось создать ZIP-файл!");
    EXPECT_EQ(run.dialogs.back().message.utf8_string(), "Экспорт завершен");
    EXPECT_NE(run.dialogs.back().style & wxICON_INFORMATION, 0);
    EXPECT_EQ(StoredFolder(), platform::ToWide(gone)) << "remembered though the export failed";
}
