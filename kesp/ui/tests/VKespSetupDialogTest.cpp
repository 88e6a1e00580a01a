/*
 * Drives the setup dialog through its own controls and checks what reaches the settings object and
 * the settings file. The fixture first loads the settings from a temporary folder of its own, so
 * every test works on separate files. Tests that end in OK or Cancel register a callback that
 * edits the shown dialog and returns the button id, then compare GetKespConfig() and the file with
 * what was entered.
 */
#include "kesp/ui/VKespSetupDialog.h"
#include "baselib/platform/WidePaths.h"

#include <filesystem>

#include <gtest/gtest.h>

#include <wx/checkbox.h>
#include <wx/radiobox.h>

#include "baselib/folders/tests/FileBytes.h"
#include "baselib/folders/tests/TempFolder.h"
#include "grlib/drawing/VScreenBox.h"
#include "kesp/acquisition/VKespConfig.h"
#include "uilib/common/tests/WxTestApp.h"

namespace
{
class SetupDialog : public testing::Test
{
protected:
    void SetUp() override
    {
        // Windows can only be created once wxWidgets is running, so this comes before anything a
        // test builds.
        EnsureWxStarted();
        StartKespConfig(folder.Wide());
    }

    std::filesystem::path SettingsFile() const { return folder.Path() / ".realtime"; }

    TempFolder folder;
};

// Ticks or clears a box as a user would: SetValue changes the state without sending an event, so
// the event is built and processed here. Without it the dialog's handlers for the box would not
// run.
void Check(wxCheckBox* box, bool on)
{
    box->SetValue(on);
    wxCommandEvent event(wxEVT_CHECKBOX, box->GetId());
    event.SetInt(on ? 1 : 0);
    event.SetEventObject(box);
    box->GetEventHandler()->ProcessEvent(event);
}
} // namespace

TEST_F(SetupDialog, WithoutASettingsFileTheDefaultsAreShown)
{
    VKespSetupDialog dialog(nullptr);
    EXPECT_EQ(dialog.chrouteButton->GetSelection(), 1) << "станция";
    EXPECT_TRUE(dialog.startButtons[0]->GetValue()) << "км столб";
    EXPECT_FALSE(dialog.startButtons[1]->GetValue());
    EXPECT_TRUE(dialog.indicateOptSwitches->GetValue());
    EXPECT_TRUE(dialog.commitStopRide->GetValue());
    EXPECT_TRUE(dialog.autoStartConfirm->GetValue());
    EXPECT_EQ(dialog.indicateOvrs->GetSelection(), 0);
    EXPECT_EQ(dialog.packetFormat->GetSelection(), 0);
    for (std::size_t index = 0; index < 6; ++index)
        EXPECT_EQ(dialog.receivers->GetValueText(index), L"");
}

TEST_F(SetupDialog, LayoutModesExcludeEachOther)
{
    VKespSetupDialog dialog(nullptr);
    Check(dialog.compact, true);
    // Compact is still ticked here, so it can only end up cleared through the handler of this box.
    Check(dialog.expanded, true);
    EXPECT_TRUE(dialog.expanded->GetValue());
    EXPECT_FALSE(dialog.compact->GetValue());
    Check(dialog.compact, true);
    EXPECT_FALSE(dialog.expanded->GetValue());
    Check(dialog.compact, false);
    EXPECT_FALSE(dialog.expanded->GetValue()) << "clearing one box changes nothing else";
}

TEST_F(SetupDialog, OkStoresAndSavesTheValues)
{
    // Stands in for the user, so it has to exist before ShowModal is called; the id the callback
    // returns is the result expected from ShowModal.
    VModalDialogRecorder recorder(
        [](wxDialog* shown)
        {
            auto* dialog = static_cast<VKespSetupDialog*>(shown);
            // Rows count from 0 and the settings from 1, so row 3 must arrive in Recv4.
            dialog->receivers->SetValue(3, L"10.0.0.4");
            dialog->sensor->SetValue(0, L"192.168.1.2");
            Check(dialog->controlMessages, true);
            dialog->chrouteButton->SetSelection(4);
            Check(dialog->startButtons[2], true);
            return wxID_OK;
        });
    VKespSetupDialog dialog(nullptr);
    EXPECT_EQ(dialog.ShowModal(), wxID_OK);

    const VKespConfig& settings = GetKespConfig();
    EXPECT_EQ(settings.Recv4.value, L"10.0.0.4");
    EXPECT_EQ(settings.Recv1.value, L"");
    EXPECT_EQ(settings.Sensor.value, L"192.168.1.2");
    EXPECT_TRUE(settings.ControlMessages.value);
    EXPECT_EQ(settings.ChrouteButton.value, 4);
    EXPECT_TRUE(settings.StartSwitch.value);

    // What was saved is what a new start reads.
    const VKespConfig reread(std::make_shared<VFileConfig>(platform::ToWide(SettingsFile())));
    EXPECT_EQ(reread.Recv4.value, L"10.0.0.4");
    EXPECT_TRUE(reread.ControlMessages.value);
    EXPECT_EQ(reread.ChrouteButton.value, 4);
}

TEST_F(SetupDialog, CancelLeavesTheSettingsFileUntouched)
{
    folder.Write(".realtime", "Recv1=10.1.1.1\nControlMessages=0\n");
    // SetUp loaded the settings while the folder had no file, so they are loaded again to take in
    // the lines just written.
    StartKespConfig(folder.Wide());
    // Read after loading, so the comparison at the end covers only what happens from the dialog
    // on.
    const std::string before = ReadFileBytes(SettingsFile());
    VModalDialogRecorder recorder(
        [](wxDialog* shown)
        {
            auto* dialog = static_cast<VKespSetupDialog*>(shown);
            dialog->receivers->SetValue(0, L"10.9.9.9");
            Check(dialog->controlMessages, true);
            Check(dialog->compact, true);
            return wxID_CANCEL;
        });
    VKespSetupDialog dialog(nullptr);
    EXPECT_EQ(dialog.ShowModal(), wxID_CANCEL);
    // The settings in memory must keep the values of the file too, since a later save would write
    // them out.
    EXPECT_EQ(GetKespConfig().Recv1.value, L"10.1.1.1");
    EXPECT_FALSE(GetKespConfig().ControlMessages.value);
    EXPECT_EQ(ReadFileBytes(SettingsFile()), before);
}
