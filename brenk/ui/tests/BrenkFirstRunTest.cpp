// A new user's first start of the database editor, on the path of scripts/run: in a fresh home the sample rides
// program makes the first-run database with the test passport; the main window then opens on it as the program
// opens it, sized before its panes are laid out: the tables of the main ways show their rows, the tables above with
// room for several rows. The menu command that recomputes the index statistics works on it as on a server's database.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <wx/app.h>

#include "baselib/platform/tests/FreshProcess.h"
#include "brenk/pages/VTablePages.h"
#include "brenk/ui/VBrenkApp.h"
#include "brenk/ui/VBrenkLists.h"
#include "brenk/ui/VBrenkMainFrame.h"
#include "brenk/ui/VBrenkSession.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBTransaction.h"
#include "uilib/common/PaneLayout.h"
#include "uilib/common/tests/FirstRunProgram.h"
#include "uilib/common/tests/WxTestApp.h"
#include "uilib/dbgrid/VDBGrid.h"
#include "uilib/program/ProgramStart.h"

namespace
{
// The main window opened as the program opens it in a fresh home, where the sample rides program made the first-run
// database with the test passport; the boxes that its start showed, each cancelled.
void OpenOnTheFirstRunDatabase(std::unique_ptr<VBrenkMainFrame>& frame, std::vector<VShownDialog>& shown)
{
    const VFirstRunHome run = PrepareFirstRunHome(SAMPLE_RIDES_PROGRAM);
    ASSERT_TRUE(run.samplesWritten) << run.samplesOutput;
    EnsureWxStarted();
    {
        VModalDialogRecorder boxes(wxID_CANCEL);
        frame.reset(
            static_cast<VBrenkMainFrame*>(OpenProgramMainWindow(*wxTheApp, [] { return CreateBrenkMainFrame(); })));
        PumpEvents();
        shown = boxes.GetDialogs();
    }
    ASSERT_TRUE(frame->GetSession().GetDatabase()->IsConnected());
}
} // namespace

TEST(BrenkFirstRun, TheTablesOfTheFirstRunDatabaseShowTheirRowsInSizedPanes)
{
    InAFreshProcessAsStarted(
        [&]
        {
            std::unique_ptr<VBrenkMainFrame> frame;
            std::vector<VShownDialog> shown;
            ASSERT_NO_FATAL_FAILURE(OpenOnTheFirstRunDatabase(frame, shown));
            EXPECT_TRUE(shown.empty());
            EXPECT_NE(frame->GetTitle().utf8_string().find("[Локальная база данных]"), std::string::npos);

            VTablePages& pages = frame->GetLists().GetPages();
            EXPECT_EQ(pages.Grid(L"Направления")->GetNumberRows(), 1) << "the direction of the test passport";
            EXPECT_EQ(pages.Grid(L"Главные пути")->GetNumberRows(), 1) << "its way";
            for (const wchar_t* name : {L"Дороги", L"НОД", L"Дистанции", L"ПЧУ", L"ПД", L"ПДБ"})
            {
                const VDBGrid& grid = *pages.Grid(name);
                EXPECT_GE(grid.GetSize().GetHeight(), (MinimumListRows + 1) * grid.GetDefaultRowSize())
                    << wxString(name) << ": " << grid.GetSize().GetHeight() << " px";
            }
        });
}

TEST(BrenkFirstRun, TheIndexStatisticsOfTheFirstRunDatabaseEndWithTheNoticesAndAFreshSharedTransaction)
{
    InAFreshProcessAsStarted(
        [&]
        {
            std::unique_ptr<VBrenkMainFrame> frame;
            std::vector<VShownDialog> shown;
            ASSERT_NO_FATAL_FAILURE(OpenOnTheFirstRunDatabase(frame, shown));
            ASSERT_TRUE(frame->GetSession().GetDatabase()->GetServer().empty());

            VModalDialogRecorder boxes(wxID_OK);
            wxCommandEvent command(wxEVT_MENU, VBrenkMainFrame::IdUpdateIndexStatistics);
            command.SetEventObject(frame.get());
            frame->ProcessWindowEvent(command);
            ASSERT_EQ(boxes.GetDialogs().size(), 2u) << boxes.GetDialogs().back().message;
            EXPECT_EQ(boxes.GetDialogs()[0].message.utf8_string(), "Операция может занять продолжительное время.");
            EXPECT_EQ(boxes.GetDialogs()[1].message.utf8_string(), "Обновление статистики индексов завершено.");
            EXPECT_TRUE(frame->GetSession().GetDatabase()->IsConnected());
            EXPECT_NE(frame->GetSession().GetTransaction()->handle, 0u);
        });
}
