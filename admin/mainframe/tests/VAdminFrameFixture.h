#pragma once

// The workstation's main window as the program makes it, over the suite database of the real server and a data
// folder of rides that each test writes: the process has a home of its own, the database list names the suite
// database with the data folder, and no settings of an earlier test are left.

#include <cstdlib>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "admin/mainframe/VAdminApp.h"
#include "admin/mainframe/VAdminMainFrame.h"
#include "baselib/folders/tests/TempFolder.h"
#include "calclib/aprinfo/tests/AprinfoDbFixture.h"
#include "dblib/dblib/tests/VIBTestDatabase.h"
#include "uilib/common/tests/WxTestApp.h"
#include "uilib/database/VEditBaseDialog.h"
#include "uilib/lists/tests/AdminFrameDriving.h"

// The frame's command class of the kind; the test fails when the frame has none.
template <class Commands> Commands& CommandsOf(const VAdminMainFrame& frame)
{
    for (const auto& each : frame.GetCommandClasses())
        if (auto* found = dynamic_cast<Commands*>(each.get()))
            return *found;
    throw std::logic_error("the frame has no command class of the kind");
}

// The handler that the frame registered for the command run as the menu item's event runs it; the test fails when
// there is none.
inline void RunCommandHandler(VAdminMainFrame& frame, int id, int eventId = wxID_ANY)
{
    const VAdminCommandHandler* handler = frame.GetCommands().Find(id);
    ASSERT_NE(handler, nullptr) << "no handler registered for the command " << id;
    wxCommandEvent event(wxEVT_MENU, eventId);
    event.SetEventObject(&frame);
    (*handler)(event);
}

class VAdminFrameFixture : public AprinfoDb
{
protected:
    static void SetUpTestSuite()
    {
        // The settings, log and report folders of this process alone, before the folders are first asked for.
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
        const auto settings = VTestDbSettings::FromEnvironment();
        SetApplicationDbAccount({settings.user, settings.password});
        std::filesystem::create_directories(ConfigFile(""));
        std::filesystem::remove(ConfigFile(".admin"));
        WriteDatabaseList(1);
    }
    void TearDown() override
    {
        Close();
        AprinfoDb::TearDown();
    }

    // The database list with the entries, each the suite database with the data folder.
    void WriteDatabaseList(int entries) const
    {
        const auto settings = VTestDbSettings::FromEnvironment();
        std::string list;
        for (int i = 0; i < entries; ++i)
            list += "Database" + (i == 0 ? std::string() : std::to_string(i)) + "=Тестовая;" + settings.server + ";" +
                    SuitePath() + ";" + rides.Path().string() + ";2147483647;2147483647\n";
        WriteTestDescriptions(ConfigFile(".databases"), list);
    }

    // The frame as the application makes it; the boxes it shows meanwhile are answered and recorded.
    VAdminMainFrame& Open()
    {
        VModalDialogRecorder boxes(wxID_CANCEL);
        frame.reset(CreateAdminMainFrame());
        frame->Show();
        PumpEvents();
        shownBoxes = boxes.GetDialogs();
        return *frame;
    }
    // Ends the frame as the program does (the destructor writes the settings), its boxes answered by closeAnswer.
    void Close()
    {
        VModalDialogRecorder boxes(closeAnswer);
        frame.reset();
    }

    static inline TempFolder* home = nullptr;
    TempFolder rides;
    std::unique_ptr<VAdminMainFrame> frame;
    std::vector<VShownDialog> shownBoxes;
    int closeAnswer = wxID_CANCEL;
};
