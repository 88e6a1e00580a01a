// A new user's first start of the report program, on the path of scripts/run: in a fresh home the sample rides
// program makes the first-run database with the test passport; the main window then opens on it as the program
// opens it, sized before its panes are laid out: the ride list has room for several rows.

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include <wx/app.h>

#include "dblib/dblib/VIBDatabase.h"
#include "report/ui/VReportApp.h"
#include "report/ui/VReportMainFrame.h"
#include "uilib/common/PaneLayout.h"
#include "uilib/common/tests/FirstRunProgram.h"
#include "uilib/common/tests/WxTestApp.h"
#include "uilib/lists/VTrailListCtrl.h"
#include "uilib/program/ProgramStart.h"

TEST(ReportFirstRun, TheWindowOpensOnTheFirstRunDatabaseWithRoomForTheRides)
{
    const VFirstRunHome run = PrepareFirstRunHome(SAMPLE_RIDES_PROGRAM);
    ASSERT_TRUE(run.samplesWritten) << run.samplesOutput;
    EnsureWxStarted();
    VReportMainFrame* window = nullptr;
    {
        VModalDialogRecorder boxes(wxID_CANCEL);
        window =
            static_cast<VReportMainFrame*>(OpenProgramMainWindow(*wxTheApp, [] { return CreateReportMainFrame(); }));
        PumpEvents();
        EXPECT_TRUE(boxes.GetDialogs().empty());
    }
    const std::unique_ptr<VReportMainFrame> frame(window);
    ASSERT_TRUE(frame->GetDatabase()->IsConnected());
    EXPECT_NE(frame->GetTitle().utf8_string().find("[Локальная база данных]"), std::string::npos);
    const VTrailListCtrl& rides = *frame->GetTrailList();
    EXPECT_TRUE(rides.IsShownOnScreen());
    EXPECT_TRUE(ShowsRows(rides, MinimumListRows)) << rides.GetClientSize().GetHeight() << " px";
}
