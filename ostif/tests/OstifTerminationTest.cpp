// The log manager's end on SIGTERM during a search: the search sees the request as its cancel and stops, the main
// window stays until the search has returned and is closed back in the event loop.

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/evtloop.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include "baselib/folders/VDirectory.h"
#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/WidePaths.h"
#include "ostif/VOstifApp.h"
#include "ostif/VOstifFrame.h"
#include "ostif/tests/LogFolderFixture.h"
#include "uilib/common/tests/WxTestApp.h"
#include "uilib/program/VProgramTermination.h"
#include "uilib/program/tests/VRequestedEnd.h"
#include "uilib/common/tests/VProgressShowDelay.h"

#include <chrono>

namespace
{
// Enough records for many progress steps of the search, each a hit.
constexpr std::size_t RecordCount = 60000;

// The profile of this process, set before the first use of the folder layout, with one log of RecordCount hits. The
// layout keeps the folders of its first use, so one profile serves every run of the test in the process.
struct Profile
{
    Profile()
    {
        ::setenv("HOME", home.Path().c_str(), 1);
        std::vector<LogMessage> records;
        for (std::size_t i = 0; i < RecordCount; ++i)
            records.push_back({L"Найден кот " + std::to_wstring(i), LogLevelInfo, VDateTime(2024, 3, 1, 8, 0, 0, 0)});
        WriteProgramLog(home.Path() / "Vornek3" / "log" / "admin[20240301.080000.1].log", records);
    }
    TempFolder home;
};

const Profile& TheProfile()
{
    static const Profile profile;
    return profile;
}
} // namespace

TEST(OstifTermination, ASignalDuringASearchStopsItAndTheWindowClosesOnceItHasReturned)
{
    // The test looks at the progress window, or runs its step in the events the shown window lets run.
    const VProgressShowDelay shownAtOnce(std::chrono::milliseconds::zero());
    EnsureWxStarted();
    const Profile& profile = TheProfile();
    ASSERT_EQ(VDirectory::Instance().GetLogDir().GetFullName(),
              platform::ToWide(profile.home.Path() / "Vornek3" / "log"));
    VOstifFrame* frame = static_cast<VOstifFrame*>(CreateOstifFrame());
    wxTheApp->SetTopWindow(frame);
    frame->Show();
    // As the program takes the signals, with its close of the top window.
    VRequestedEnd end;
    VProgramTermination::Instance().Take({});
    VProgramTermination::Instance().WindowBuilt();

    wxGUIEventLoop loop;
    const wxWeakRef<wxFrame> window(frame);
    bool returned = false;
    bool stayed = false;
    std::size_t hits = 0;
    frame->Bind(wxEVT_DESTROY,
                [&](wxWindowDestroyEvent& event)
                {
                    event.Skip();
                    if (event.GetEventObject() == frame)
                        loop.ScheduleExit();
                });
    // A limit for a program that never ends.
    wxTimer limit;
    limit.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { loop.ScheduleExit(); });
    limit.StartOnce(60000);
    wxTheApp->CallAfter(
        [&]
        {
            // The signal comes inside the search's first progress step.
            wxTheApp->CallAfter([&end] { end.Signal(); });
            frame->GetSearchPanel()->GetSearchText()->ChangeValue(wxString::FromUTF8("кот"));
            wxCommandEvent search(wxEVT_BUTTON, VOstifFrame::ID_SEARCH_BUTTON);
            search.SetEventObject(frame->GetSearchPanel()->GetSearchButton());
            frame->GetSearchPanel()->GetSearchButton()->HandleWindowEvent(search);
            returned = true;
            stayed = window != nullptr && !window->IsBeingDeleted();
            if (stayed)
                hits = frame->GetLogData().GetSearchResults().size();
        });
    loop.Run();

    EXPECT_TRUE(VProgramTermination::Instance().IsRequested());
    EXPECT_TRUE(returned);
    EXPECT_TRUE(stayed) << "the main window went while the search ran";
    EXPECT_GT(hits, 0u);
    EXPECT_LT(hits, RecordCount) << "the search went on to its end";
    EXPECT_EQ(window, nullptr) << "the main window is still there";
}
