/*
 * Fills the ride information panel, the measured values panel and the start point dialog with
 * known values and reads back the texts their boxes show. The ride panel's switches are driven by
 * hand-made events and judged by the program's settings and the shared side track flag. The
 * fixture starts the toolkit and a configuration in a temporary folder, then makes the frame that
 * the windows under test have as parent.
 */
#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/textctrl.h>

#include "baselib/folders/tests/TempFolder.h"
#include "calclib/reports/VRideInfoRecord.h"
#include "grlib/drawing/VScreenBox.h"
#include "kesp/acquisition/VKespConfig.h"
#include "kesp/chain/VKespLiveValues.h"
#include "kesp/acquisition/SideTrackFlag.h"
#include "kesp/ui/VKespParamInfoPanel.h"
#include "kesp/ui/VKespRideInfoPanel.h"
#include "kesp/ui/VKespStartPointConfirmDialog.h"
#include "uilib/common/tests/WxTestApp.h"

namespace
{
class InfoPanels : public testing::Test
{
protected:
    void SetUp() override
    {
        // The toolkit has to run before a window is made, and the configuration has to exist
        // before the panels, whose switches work on it.
        EnsureWxStarted();
        StartKespConfig(folder.Wide());
        frame = new wxFrame(nullptr, wxID_ANY, "panels");
    }
    // The frame takes its child panels with it, so the tests do not delete them.
    void TearDown() override { DestroyMadeWindow(frame); }

    // Outlives the frame: the fixture's members go after TearDown.
    TempFolder folder;
    wxFrame* frame = nullptr;
};

std::wstring Text(const VScreenBox* box, std::size_t index)
{
    return box->GetValueText(index);
}
} // namespace

TEST_F(InfoPanels, RideInfoShowsRoundedValuesAndMarksAnInexactCoordinate)
{
    auto* panel = new VKespRideInfoPanel(frame, 1);
    VKespLiveValues values;
    values.wayCoord = VWayCoord(123, 456.6f);
    values.speed = 12.34f;
    values.straightWidthNorm = 1520.4f;
    // Lies past the kinds 0 to 2 that have a name, so the norms box must say "не указано".
    values.sleeperKind = 3;
    VFramePassportFields passport;
    passport.orderSpeeds = VSpeeds(120, 80);
    passport.runInSpeeds = VSpeeds(60, 60);

    // coordCorrected still has its initial value, so both parts of the coordinate carry the
    // asterisk. The metres are rounded, 456.6 to 457, and the speed keeps one decimal, 12.34 to
    // 12.3.
    panel->ShowRideInfo(values, passport);
    EXPECT_EQ(Text(panel->GetCoordinateBox(), 0), L"123*");
    EXPECT_EQ(Text(panel->GetCoordinateBox(), 1), L"457*");
    EXPECT_EQ(Text(panel->GetCoordinateBox(), 2), L"12.3");
    EXPECT_EQ(Text(panel->GetNormsBox(), 0), L"1520");
    EXPECT_EQ(Text(panel->GetNormsBox(), 2), L"не указано");
    EXPECT_EQ(Text(panel->GetSpeedsBox(), 0), passport.orderSpeeds.ToShortText());
    EXPECT_EQ(Text(panel->GetSpeedsBox(), 1), L"") << "no temporary restriction";
    EXPECT_EQ(Text(panel->GetSpeedsBox(), 2), passport.runInSpeeds.ToShortText());

    // With the correction reported the same coordinate must lose its asterisk.
    values.coordCorrected = 1;
    panel->ShowRideInfo(values, passport);
    EXPECT_EQ(Text(panel->GetCoordinateBox(), 0), L"123");

    VRideInfoRecord position;
    position.dirCode = L"10101";
    position.wayName = L"1";
    position.dirName = L"Москва - Тверь";
    position.stationText = L"Клин - Решетниково";
    position.pchCode = L"12";
    position.pchName = L"ПЧ-12";
    panel->ShowPosition(position);
    EXPECT_EQ(Text(panel->GetPositionBox(), 0), L"10101-1 (Москва - Тверь)");
    EXPECT_EQ(Text(panel->GetPositionBox(), 1), L"Клин - Решетниково");
    EXPECT_EQ(Text(panel->GetPositionBox(), 2), L"12 (ПЧ-12)");

    // Clear has to empty the position as well as the live values, though the two are filled by
    // separate calls.
    panel->Clear();
    EXPECT_EQ(Text(panel->GetPositionBox(), 0), L"");
    EXPECT_EQ(Text(panel->GetCoordinateBox(), 2), L"");
}

TEST_F(InfoPanels, SleeperKinds)
{
    EXPECT_EQ(SleeperKindText(0), L"ж/б");
    EXPECT_EQ(SleeperKindText(1), L"ж/б до 96 г.");
    EXPECT_EQ(SleeperKindText(2), L"дерево");
    EXPECT_EQ(SleeperKindText(-1), L"не указано");
}

TEST_F(InfoPanels, SwitchesFollowTheSettingsAndTheRideState)
{
    auto* panel = new VKespRideInfoPanel(frame, 2);
    auto* print = wxDynamicCast(panel->FindWindow(VKespRideInfoPanel::IdPrintGeometry), wxCheckBox);
    auto* side = wxDynamicCast(panel->FindWindow(VKespRideInfoPanel::IdSideTrack), wxCheckBox);
    ASSERT_NE(print, nullptr);
    ASSERT_NE(side, nullptr);

    panel->EnableRideControls(true);
    // The opposite of the present setting, so the two can agree afterwards only if the handler
    // stored the tick.
    print->SetValue(!GetKespConfig().PrintingGeometry.value);
    // SetValue sends no event, so the click is imitated. The event carries the new state in its
    // integer, which is where a handler reads whether the box is ticked.
    wxCommandEvent untick(wxEVT_CHECKBOX, VKespRideInfoPanel::IdPrintGeometry);
    untick.SetInt(print->GetValue() ? 1 : 0);
    print->GetEventHandler()->ProcessEvent(untick);
    EXPECT_EQ(GetKespConfig().PrintingGeometry.value, print->GetValue());

    side->SetValue(true);
    wxCommandEvent tick(wxEVT_CHECKBOX, VKespRideInfoPanel::IdSideTrack);
    tick.SetInt(1);
    side->GetEventHandler()->ProcessEvent(tick);
    EXPECT_TRUE(SideTrackFlag.load());

    // Switching the controls off must also take the side track tick away, not just grey the box.
    panel->EnableRideControls(false);
    EXPECT_FALSE(side->GetValue());
    EXPECT_FALSE(side->IsEnabled());
    EXPECT_FALSE(print->IsEnabled());
    // The flag is shared by the whole process, so it is put back for the tests that follow.
    SideTrackFlag.store(false);
}

TEST_F(InfoPanels, MeasuredValuesKeepUnmeasuredGapsAndLengths)
{
    auto* panel = new VKespParamInfoPanel(frame);
    VKespLiveValues values;
    // Zero is a measured gap and is shown as "0"; -1, used further down, stands for no
    // measurement.
    values.zazorLeft = 0;
    values.zazorRight = 12;
    values.railLengthLeft = 25;
    values.roll = 0.12345f;
    values.gpsLatitude = 55.123456;
    values.systemCoordinate = 77;
    panel->ShowValues(values);
    EXPECT_EQ(Text(panel->GetBox(VKespParamInfoPanel::GapOptical), 0), L"0");
    EXPECT_EQ(Text(panel->GetBox(VKespParamInfoPanel::GapOptical), 1), L"12");
    EXPECT_EQ(Text(panel->GetBox(VKespParamInfoPanel::RollPitch), 0), L"0.123");
    EXPECT_EQ(Text(panel->GetBox(VKespParamInfoPanel::Gnss), 0), L"55.1235");
    EXPECT_EQ(Text(panel->GetBox(VKespParamInfoPanel::Dpp), 2), L"77");
    EXPECT_EQ(Text(panel->GetBox(VKespParamInfoPanel::RailLength), 0), L"25.0");

    // Unmeasured values must not overwrite: the boxes keep "0", "12" and "25.0" from the call
    // before.
    values.zazorLeft = -1;
    values.zazorRight = -1;
    values.railLengthLeft = -1;
    panel->ShowValues(values);
    EXPECT_EQ(Text(panel->GetBox(VKespParamInfoPanel::GapOptical), 0), L"0");
    EXPECT_EQ(Text(panel->GetBox(VKespParamInfoPanel::GapOptical), 1), L"12");
    EXPECT_EQ(Text(panel->GetBox(VKespParamInfoPanel::RailLength), 0), L"25.0");
    EXPECT_EQ(Text(panel->GetBox(VKespParamInfoPanel::Step), 0), L"") << "never filled";

    // Clear empties the gap box but leaves the roll at its last value.
    panel->Clear();
    EXPECT_EQ(Text(panel->GetBox(VKespParamInfoPanel::GapOptical), 0), L"");
    EXPECT_EQ(Text(panel->GetBox(VKespParamInfoPanel::RollPitch), 0), L"0.123");
}

TEST_F(InfoPanels, StartPointIsConfirmedOnlyWhileBothFieldsParse)
{
    // The boxes show rounded numbers: 1234.4 as 1234, 98765.6 as 98766 and 346.4 m as 346.
    auto* dialog = new VKespStartPointConfirmDialog(frame, 1234.4f, 98765.6, VWayCoord(12, 346.4f), L"км столб");
    EXPECT_EQ(Text(dialog->GetInfoBox(), 0), L"1234");
    EXPECT_EQ(Text(dialog->GetInfoBox(), 1), L"98766");
    EXPECT_EQ(Text(dialog->GetStartBox(), 1), L"346");
    auto* km = wxDynamicCast(dialog->FindWindow(VKespStartPointConfirmDialog::IdKm), wxTextCtrl);
    auto* m = wxDynamicCast(dialog->FindWindow(VKespStartPointConfirmDialog::IdM), wxTextCtrl);
    ASSERT_NE(km, nullptr);
    ASSERT_NE(m, nullptr);

    struct Case
    {
        const wchar_t* km;
        const wchar_t* m;
        bool ok;
        VWayCoord point;
    };
    // The rows build on one another, so their order matters. A field that does not parse keeps its
    // last good number while the other is still taken: the last row has no kilometre, so 13 stays
    // from the row before and the metre becomes 21.
    const std::vector<Case> cases{
        {L"12a", L"346", false, VWayCoord(12, 346)},
        {L"13", L"346", true, VWayCoord(13, 346)},
        {L"13", L"", false, VWayCoord(13, 346)},
        {L"13", L"20.5", true, VWayCoord(13, 20.5f)},
        {L"", L"21", false, VWayCoord(13, 21)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "km '" << wxString(c.km) << "' m '" << wxString(c.m) << "'");
        // ChangeValue sends no text event and SetValue does, so the dialog is told of the change
        // once both new texts are in place.
        km->ChangeValue(c.km);
        m->SetValue(c.m);
        EXPECT_EQ(dialog->GetOkButton()->IsEnabled(), c.ok);
        EXPECT_EQ(dialog->GetStartPoint().km, c.point.km);
        EXPECT_FLOAT_EQ(dialog->GetStartPoint().m, c.point.m);
    }
    dialog->Destroy();
}
