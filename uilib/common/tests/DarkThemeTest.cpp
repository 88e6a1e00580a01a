/*
 * Checks the theme colours and the appearance setting against real settings files in a temporary
 * profile. The global environment writes those files and starts the toolkit before the first test
 * runs, and removes the profile after the last. The colour tests accept either system appearance,
 * while the last test rewrites and then deletes the appearance file.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include <wx/button.h>
#include <wx/frame.h>
#include <wx/settings.h>

#include "baselib/folders/VDirectory.h"
#include "baselib/folders/tests/TemporaryScratch.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "uilib/common/AppearanceSetting.h"
#include "uilib/common/VThemeColours.h"
#include "uilib/common/tests/WxTestApp.h"

// The settings are read once per process from the config folder, so this program gives itself a profile
// folder of its own before anything reads them.
namespace
{
std::filesystem::path ConfigFolder()
{
    return platform::ToPath(VDirectory::Instance().GetConfigDir().GetFullName());
}

class ProfileWithDarkTheme : public testing::Environment
{
public:
    // HOME has to point at the new profile before ConfigFolder is first asked for, and both files
    // must be written before the toolkit starts. Each stream is a temporary, so its file is
    // flushed and closed at the end of its own statement.
    void SetUp() override
    {
        profile = TemporaryScratchPath("tg-dark-theme-", "-" + std::to_string(std::rand()));
        std::filesystem::create_directories(profile);
        ::setenv("HOME", profile.c_str(), 1);
        std::ofstream(ConfigFolder() / ".debug") << "DEBUG_DARK_THEME=1\n";
        std::ofstream(ConfigFolder() / ".ui") << "appearance=2\n";
        EnsureWxStarted();
    }
    void TearDown() override
    {
        std::error_code ignored;
        // The error_code overload reports a failed removal there instead of throwing out of the
        // teardown.
        std::filesystem::remove_all(profile, ignored);
    }

private:
    std::filesystem::path profile;
};

// Registered during static initialization, ahead of the test run; GoogleTest takes ownership and
// deletes the object itself.
const testing::Environment* const environment = testing::AddGlobalTestEnvironment(new ProfileWithDarkTheme);
} // namespace

TEST(DarkTheme, TheSettingTurnsTheThemeOn)
{
    EXPECT_TRUE(IsDarkThemeEnabled());
}

TEST(DarkTheme, ColoursFollowTheSystemAppearance)
{
    wxFrame frame(nullptr, wxID_ANY, "theme");
    const VThemeColours colours(&frame);
    // Roles 7 and 0 have one value for both appearances, so they are checked outside the branch.
    EXPECT_EQ(colours.GetColour(7), wxTheColourDatabase->Find("grey"));
    EXPECT_EQ(colours.GetColour(0), wxColour(192, 0, 0));
    if (wxSystemSettings::GetAppearance().IsDark())
    {
        EXPECT_EQ(colours.GetColour(3), wxTheColourDatabase->Find("white"));
        EXPECT_EQ(colours.GetColour(5), wxTheColourDatabase->Find("dark grey"));
        EXPECT_EQ(colours.GetColour(8), wxColour(92, 0, 0));
    }
    else
    {
        // A light system keeps the window's own colours even with the theme on.
        EXPECT_EQ(colours.GetColour(3), frame.GetForegroundColour());
        EXPECT_EQ(colours.GetColour(5), frame.GetBackgroundColour());
        EXPECT_EQ(colours.GetColour(6), wxTheColourDatabase->Find("light grey"));
    }
}

TEST(DarkTheme, ApplyingColoursEveryWindowOfTheTree)
{
    wxFrame frame(nullptr, wxID_ANY, "theme");
    // The button sits two levels below the frame, so it is coloured only if the walk recurses. The
    // frame owns both children and destroys them.
    auto* panel = new wxWindow(&frame, wxID_ANY);
    auto* button = new wxButton(panel, wxID_OK, "OK");
    ApplyWindowTheme(&frame);
    for (wxWindow* window : {static_cast<wxWindow*>(&frame), panel, static_cast<wxWindow*>(button)})
    {
        const VThemeColours colours(window);
        EXPECT_EQ(window->GetBackgroundStyle(), wxBG_STYLE_COLOUR);
        EXPECT_EQ(window->GetBackgroundColour(), colours.GetColour(5));
    }
}

TEST(DarkTheme, AppearanceIsReadFromTheUiFile)
{
    EXPECT_EQ(ReadAppearanceSetting(), 2);
    // Opening the stream truncates the file, so the appearance line is gone: a file without the
    // key reads as 0, and so does a missing file below. The expected 2, 0, 0 also needs the file
    // to be read anew on each call.
    std::ofstream(ConfigFolder() / ".ui") << "other=1\n";
    EXPECT_EQ(ReadAppearanceSetting(), 0);
    std::filesystem::remove(ConfigFolder() / ".ui");
    EXPECT_EQ(ReadAppearanceSetting(), 0);
}
