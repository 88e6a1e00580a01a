// A new user's first start of the report program, on the path of scripts/run: in a fresh home the sample rides
// program makes the first-run database with the test passport and puts the evaluated sample rides into it; the main
// window then opens on it as the program opens it, sized before its panes are laid out: the ride list shows the two
// samples with room for several rows, and a left click selects the first.

#include <memory>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include <wx/app.h>

#include "baselib/platform/tests/FreshProcess.h"
#include "calclib/dataset/testkit/RecordingCarRide.h"
#include "dblib/dblib/VIBDatabase.h"
#include "report/ui/VReportApp.h"
#include "report/ui/VReportDatabase.h"
#include "report/ui/VReportMainFrame.h"
#include "report/ui/VReportSelectionLists.h"
#include "uilib/common/PaneLayout.h"
#include "uilib/common/tests/FirstRunProgram.h"
#include "uilib/common/tests/WxTestApp.h"
#include "uilib/lists/VTrailListCtrl.h"
#include "uilib/program/ProgramStart.h"

TEST(ReportFirstRun, TheWindowOpensOnTheFirstRunDatabaseListingTheSampleRidesAndAClickSelectsOne)
{
    // The home is the process's before the suite's folders are first asked for.
    InAFreshProcessAsStarted(
        [&]
        {
            const VFirstRunHome run = PrepareFirstRunHome(SAMPLE_RIDES_PROGRAM);
            ASSERT_TRUE(run.samplesWritten) << run.samplesOutput;
            EnsureWxStarted();
            VReportMainFrame* window = nullptr;
            {
                VModalDialogRecorder boxes(wxID_CANCEL);
                window = static_cast<VReportMainFrame*>(
                    OpenProgramMainWindow(*wxTheApp, [] { return CreateReportMainFrame(); }));
                PumpEvents();
                EXPECT_TRUE(boxes.GetDialogs().empty());
            }
            const std::unique_ptr<VReportMainFrame> frame(window);
            ASSERT_TRUE(frame->GetDatabase().IsConnected());
            EXPECT_NE(frame->GetTitle().utf8_string().find("[Локальная база данных]"), std::string::npos);
            VTrailListCtrl& rides = *frame->GetLists().GetTrailList();
            EXPECT_TRUE(rides.IsShownOnScreen());
            EXPECT_TRUE(ShowsRows(rides, MinimumListRows)) << rides.GetClientSize().GetHeight() << " px";
            // The rides of the database, the samples by their files.
            ASSERT_EQ(rides.GetItemCount(), 2);
            std::set<std::string> shown;
            for (long row = 0; row < rides.GetItemCount(); ++row)
                for (int column = 0; column < rides.GetColumnCount(); ++column)
                    shown.insert(rides.GetItemText(row, column).utf8_string());
            for (const testkit::VSampleRide& sample : testkit::SampleRides())
                EXPECT_TRUE(shown.contains(sample.fileName)) << sample.fileName;
            rides.SetItemState(-1, 0, wxLIST_STATE_SELECTED);
            ClickFirstRow(rides);
            PumpEvents();
            EXPECT_NE(rides.GetItemState(0, wxLIST_STATE_SELECTED), 0) << "a left click selects the first row";
            EXPECT_EQ(rides.GetSelectedItemCount(), 1);
        });
}
