// The main window as the program builds it, opening the database its descriptions name on the real server: the
// caption, the road the toolbar keeps, the rides of the described folder, and the prompts of an old structure and
// an overdue backup at the opening, answered through their dialogs.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include <boost/format.hpp>

#include "admin/mainframe/VAdminApp.h"
#include "admin/mainframe/VAdminMainFrame.h"
#include "admin/mainframe/VFileListCtrl.h"
#include "baselib/folders/VDirectory.h"
#include "baselib/folders/tests/TempFolder.h"
#include "baselib/strlib/Strings.h"
#include "baselib/version/ProgramVersion.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "dblib/dblib/VIBDatabase.h"
#include "uilib/database/VEditBaseDialog.h"
#include "uilib/database/tests/VSuiteDatabase.h"

namespace fs = std::filesystem;

namespace
{
fs::path ConfigFile(const char* name)
{
    return fs::path(WStringToString(VDirectory::Instance().GetConfigDir().GetFullName())) / name;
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

class FrameDatabase : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The settings and log folders of this process alone.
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
        const VSuiteDatabase& suite = VSuiteDatabase::Instance();
        SetApplicationDbAccount({suite.Settings().user, suite.Settings().password});
        suite.Run({"delete from adm_road", "insert into adm_road (code, name) values ('17', 'Московская')",
                   "insert into adm_road (code, name) values ('1', 'Октябрьская')", "delete from srv_backup",
                   "update srv_version set last_check = current_date"});
        for (const char* name : {"ride-1.c4f", "ride-2.c4f"})
        {
            testkit::VSyntheticRide ride;
            ride.SetStep(1.0);
            ride.Write(rides.Path() / name);
        }
        fs::create_directories(ConfigFile(""));
        std::ofstream(ConfigFile(".databases"))
            << "Database=Тестовая;" << suite.Settings().server << ";" << suite.Path() << ";"
            << rides.Path().string() << ";7;30\n";
    }
    void TearDown() override
    {
        Close();
        VSuiteDatabase::Instance().Run({"update srv_version set version = 1395 where version = 1394"});
    }

    // Builds the main window with the road remembered in ".admin"; the boxes and dialogs shown meanwhile.
    std::vector<VShownDialog> Open(const std::string& road, std::vector<VModalDialogRecorder::Answer> answers = {})
    {
        std::ofstream(ConfigFile(".admin"), std::ios::trunc) << "SelectedRoad=" << road << "\n";
        VModalDialogRecorder boxes(AnswerInTurn(std::move(answers)));
        frame.reset(CreateAdminMainFrame());
        frame->Show();
        PumpEvents();
        return boxes.GetDialogs();
    }
    void Close()
    {
        VModalDialogRecorder boxes(wxID_CANCEL);
        frame.reset();
    }

    static TempFolder* home;
    TempFolder rides;
    std::unique_ptr<VAdminMainFrame> frame;
};

TempFolder* FrameDatabase::home = nullptr;
} // namespace

TEST_F(FrameDatabase, OpensTheDescribedDatabaseWithItsCaptionTheRoadItHoldsAndTheRidesOfItsFolder)
{
    struct Case
    {
        std::string remembered;
        std::string kept;
    };
    for (const Case& c : std::vector<Case>{{"Октябрьская", "Октябрьская"}, {"Северная", "Все дороги"}})
    {
        SCOPED_TRACE(c.remembered);
        EXPECT_TRUE(Open(c.remembered).empty());
        EXPECT_EQ(frame->GetTitle().ToStdWstring(), L"Ворнек " + GetProgramVersionAndDate() + L" [Тестовая]");
        EXPECT_TRUE(frame->GetDatabase()->IsConnected());
        EXPECT_EQ(frame->GetFileList()->GetAll().GetCount(), 2u);
        Close();
        EXPECT_EQ(ReadKeys(ConfigFile(".admin"))["SelectedRoad"], c.kept);
    }
}

TEST_F(FrameDatabase, AnOldStructureAndAnOverdueBackupArePromptedAtTheOpeningAndTheWindowWorksOn)
{
    VSuiteDatabase::Instance().Run({"update srv_version set version = 1394 where version = 1395",
                                    "insert into srv_backup (time_backup) values (current_date - 30)"});
    const auto shown = Open("Московская", {Drive([](wxDialog* dialog) { Click(dialog, wxID_NO); }), Reply(wxID_OK),
                                           Reply(wxID_NO)});
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].title, wxString(L"Требуется обновление базы данных"));
    EXPECT_EQ(shown[1].message, wxString(L"Вы используете устаревшую версию базы данных."));
    EXPECT_EQ(shown[2].title, wxString(L"Рекомендуется резервное копирование"));
    EXPECT_TRUE(shown[2].message.StartsWith(L"Выполнить резервное копирование?\nВремя с последнего резервного"));
    EXPECT_TRUE(frame->GetDatabase()->IsConnected());
    EXPECT_EQ(frame->GetFileList()->GetAll().GetCount(), 2u);
    Close();
    EXPECT_EQ(ReadKeys(ConfigFile(".admin"))["SelectedRoad"], "Московская");
}
