#pragma once

// The fixture of the road through the commands of the main window: a frame over a suite database on the real
// server and a data folder of two test-kit rides, and the helpers that drive its commands and read their results.

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/evtloop.h>
#include <wx/filepicker.h>
#include <wx/msgdlg.h>
#include <wx/radiobox.h>
#include <wx/richmsgdlg.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include "admin/commands/AdminCommands.h"
#include "admin/commands/VAdminGraphCommands.h"
#include "admin/dialogs/VRedetectForm.h"
#include "admin/mainframe/VAdminApp.h"
#include "admin/mainframe/VAdminCommandRegistry.h"
#include "admin/mainframe/VAdminDatabase.h"
#include "admin/mainframe/VAdminMainFrame.h"
#include "admin/mainframe/tests/VAdminFrameFixture.h"
#include "baselib/folders/VDirectory.h"
#include "baselib/folders/tests/TempFolder.h"
#include "baselib/folders/tests/VOpenedDocuments.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/settings/DeveloperSettings.h"
#include "baselib/strlib/Strings.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/aprinfo/tests/AprinfoDbFixture.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/MarkedCurves.h"
#include "calclib/dataset/testkit/RideFileBlocks.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/dbwriter/CurvePictureRenderer.h"
#include "calclib/options/VDetectOptions.h"
#include "calclib/options/VOptionSet.h"
#include "dblib/dblib/VIBField.h"
#include "dblib/dblib/tests/VIBTestDatabase.h"
#include "grlib/elements/CurveCardRenderer.h"
#include "grlib/paramdrawing/VParameterDrawing.h"
#include "uilib/common/VProgressWindow.h"
#include "uilib/common/tests/DialogDriving.h"
#include "uilib/common/tests/WxTestApp.h"
#include "uilib/database/VEditBaseDialog.h"
#include "uilib/dialogs/VDataExportDialog.h"
#include "uilib/dialogs/VGraphSelectDialog.h"
#include "uilib/dialogs/VSaveTableDialog.h"
#include "uilib/drawing/VDrawingFrame.h"
#include "uilib/lists/VFileListCtrl.h"
#include "uilib/lists/VListModel.h"
#include "uilib/lists/VStationListCtrl.h"
#include "uilib/lists/VTrailListCtrl.h"
#include "uilib/program/VProgramTermination.h"
#include "uilib/trees/VDirectionTree.h"

namespace fs = std::filesystem;

// The command as the user's choice of its menu item runs it: the event of the item reaches the handler that the
// menus bound for its id, which the frame registered for the command.
inline void RunCommand(VAdminMainFrame& frame, int id)
{
    EXPECT_NE(frame.GetCommands().Find(id), nullptr) << "the command registered for the item " << id;
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(&frame);
    EXPECT_TRUE(frame.ProcessWindowEvent(event)) << "no shown menu item binds the command " << id;
}

inline const VFileDescription& Listed(const VListFiles& files, const std::wstring& name)
{
    const std::int64_t found = files.FindByName(name);
    EXPECT_GE(found, 0) << WStringToString(name);
    return *files.GetItems().at(static_cast<size_t>(found));
}

inline std::set<std::wstring> RideNames(const VListTrails& rides)
{
    std::set<std::wstring> names;
    for (const auto& ride : rides.GetItems())
        names.insert(ride->File.GetName());
    return names;
}

// The titles and texts of the boxes shown, for a failure message.
inline std::string Describe(const std::vector<VShownDialog>& dialogs)
{
    std::string text;
    for (const VShownDialog& shown : dialogs)
        text += shown.title.utf8_string() + ": " + shown.message.utf8_string() + "\n";
    return text;
}

// Whether a line of the level begins so.
inline bool HasLineStarting(const VLogCapture& log, int level, const std::string& start)
{
    for (const std::string& text : log.Texts(level))
        if (text.starts_with(start))
            return true;
    return false;
}

inline std::string ReadAll(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// The file of the folder whose name ends so; empty when there is none.
inline fs::path FindEnding(const fs::path& folder, const std::string& ending)
{
    if (!fs::exists(folder))
        return {};
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().ends_with(ending))
            return entry.path();
    return {};
}

// Runs the save-table dialog in its own loop and presses "Сохранить" there, as the user does; other dialogs are
// answered by the answer given.
inline VModalDialogRecorder::Answer SavingTables(int otherAnswer = wxID_OK)
{
    return [otherAnswer](wxDialog* shown)
    {
        auto* table = dynamic_cast<VSaveTableDialog*>(shown);
        if (table == nullptr)
            return otherAnswer;
        table->CallAfter([table] { dialog_test::Press(table->GetSaveButton()); });
        return int(wxID_NONE);
    };
}

class RoadCommands : public VAdminFrameFixture
{
protected:
    void SetUp() override
    {
        VAdminFrameFixture::SetUp();
        RegisterAdminCommands();
        Exec("DELETE FROM msr_trail");
        closeAnswer = wxID_NO;
        ride.directionCode = 12345;
        ride.wayText = "1";
        // Over kilometres 2 to 10 of the test passport's direction 12345, way 1.
        ride.SetStep(1);
        ride.SetKilometres(2, std::vector<double>(9, 1000.0));
        // A gauge widening of 22 mm over 8 m: an overstep of the gauge.
        ride.AddDefect({PRM_WIDTH, 2600, 8, 22});
        for (const char* name : {"ride-1.c4f", "ride-2.c4f"})
            ride.Write(rides.Path() / name);
    }
    void TearDown() override
    {
        Close();
        VDetectOptions::Instance().SetDefaults();
        VAdminFrameFixture::TearDown();
    }

    VAdminMainFrame& Open()
    {
        VAdminFrameFixture::Open();
        // The test kit records the standard gauge channel only; the evaluation stores its results into the file.
        VDetectOptions::Instance().GetVar(L"WIDTH_SOURCE").SetValue(L"стандарт");
        VDetectOptions::Instance().GetVar(L"SAVE_POLICY_C4F").SetValue(L"Да");
        return *frame;
    }

    // "Оценка ГРК" over the selected rides against the a-priori data of the ride files, the save question answered.
    std::vector<VShownDialog> Redecode(VAdminMainFrame& window, int saveAnswer)
    {
        VModalDialogRecorder boxes(
            [saveAnswer](wxDialog* shown)
            {
                if (auto* form = dynamic_cast<VRedetectForm*>(shown))
                {
                    form->GetSourceBox()->SetSelection(VRedetectForm::RideFile);
                    return int(wxID_OK);
                }
                return saveAnswer;
            });
        RunCommand(window, VAdminMainFrame::IdRedecode);
        return boxes.GetDialogs();
    }

    // ride-1.c4f with its passport curves marked, as the admin program stores the marking.
    void MarkPassportCurvesOfTheFirstRide()
    {
        VDataSet data;
        ASSERT_TRUE(data.Open(platform::ToWide(rides.Path() / "ride-1.c4f"), VFileOpenMode::ReadWrite));
        ASSERT_TRUE(data.Load(PRM_ABS_COORD));
        testkit::MarkPassportCurves(data, ride, ride.GetCurves());
        data.MarkChanged(PRM_CURVE_MARKS);
        ASSERT_TRUE(data.Save(std::wstring())) << WStringToString(data.GetLastError());
    }

    std::int64_t Count(const std::string& sql) { return QueryInteger(db, sql); }

    static std::size_t StoredOversteps(const fs::path& file)
    {
        VDataSet data;
        EXPECT_TRUE(data.Open(platform::ToWide(file), VFileOpenMode::Read));
        if (!data.Load(PRM_OVRS3))
            return 0;
        return data.GetOverstepCorrectionList().GetEntries().size();
    }

    // The commands open what they write with the desktop: its recording stand-ins answer, so that a test run alone
    // starts no application, and no opener of one case tells its failure in a box of the next.
    const VOpenedDocuments desktop;
    testkit::VSyntheticRide ride;
};
