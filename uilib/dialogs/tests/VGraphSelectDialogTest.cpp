// The graph description chooser over description files in the user's graphics folder (below a home of this test
// process): the remembered graph preselected, "Открыть" only with a chosen graph.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include <wx/button.h>

#include "baselib/folders/VDirectory.h"
#include "baselib/folders/tests/TemporaryScratch.h"
#include "baselib/platform/WidePaths.h"
#include "grlib/paramdrawing/VParameterDrawing.h"
#include "uilib/common/tests/DialogDriving.h"
#include "uilib/dialogs/VGraphSelectDialog.h"
#include "uilib/trees/VGraphTreeCtrl.h"

namespace fs = std::filesystem;
using namespace dialog_test;

namespace
{
// Gives the chooser a graphics folder with one description file and checks which buttons work with
// and without a chosen graph. The suite points HOME at a scratch folder before any dialog is
// built, and each test then empties the graphics folder below it and writes the file again. The
// constructor's kind, name and group are matched with the filter, name and group attributes of
// that file. Button states are read through Enabled, which first brings them up to date.
class GraphSelectDialog : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The user's graphics folder of this process alone.
        home = TemporaryScratchPath("admin-graph-home-", "-" + std::to_string(std::random_device()()));
        fs::create_directories(home);
        // The last argument replaces a HOME that is already set, so the tests do not touch the
        // real user's folder.
        setenv("HOME", home.c_str(), 1);
    }
    static void TearDownTestSuite() { fs::remove_all(home); }

    void SetUp() override
    {
        EnsureWxStarted();
        // The folder is asked from VDirectory and not put together here, so the description lands
        // where the program itself looks for it.
        user = platform::ToPath(VDirectory::Instance().GetGraphicsDir().GetFullName());
        fs::remove_all(user);
        fs::create_directories(user);
        std::ofstream(user / "geometry.xml") << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                                "<graphics name=\"Геометрия\" group=\"Основные\" filter=\"main\">"
                                                "<area name=\"a\"/></graphics>\n";
    }

    static bool Enabled(wxDialog& dialog, int id)
    {
        // wx normally refreshes button states when idle, so without this call the answer could be
        // the state from before the last change of selection.
        dialog.UpdateWindowUI(wxUPDATE_UI_RECURSE);
        return dialog.FindWindow(id)->IsEnabled();
    }

    static fs::path home;
    fs::path user;
};

fs::path GraphSelectDialog::home;

TEST_F(GraphSelectDialog, TheRememberedGraphIsPreselectedAndOpened)
{
    VGraphSelectDialog dialog(nullptr, L"", L"main", L"Геометрия", L"Основные");
    EXPECT_EQ(dialog.GetTitle().utf8_string(), "Графики");
    // Stops the test here, because without a preselected graph OK would stay off and could not end
    // the loop below.
    ASSERT_TRUE(dialog.GetTree()->HasSelectedGraph());
    int result = 0;
    RunModal(
        dialog,
        [&]
        {
            EXPECT_TRUE(Enabled(dialog, wxID_OK));
            EXPECT_TRUE(Enabled(dialog, VGraphSelectDialog::ID_EXPORT));
            Press(static_cast<wxButton*>(dialog.FindWindow(wxID_OK)));
        },
        result);
    EXPECT_EQ(result, wxID_OK);
    ASSERT_NE(dialog.GetSelectedGraph(), nullptr);
    EXPECT_EQ(dialog.GetSelectedGraph()->GetName(), L"Геометрия");
}

TEST_F(GraphSelectDialog, WithoutAChosenGraphOnlyAddImportAndCancelWork)
{
    struct Case
    {
        std::wstring kind;
        std::wstring name;
    };
    // No description for station rides; a remembered graph no longer listed.
    for (const Case& c : std::vector<Case>{{L"station", L"Геометрия"}, {L"main", L"Удалённый"}})
    {
        VGraphSelectDialog dialog(nullptr, L"", c.kind, c.name, L"Основные");
        EXPECT_FALSE(dialog.GetTree()->HasSelectedGraph());
        // The ids come from different enumerations and are cast to int to fit into one list.
        for (int id : {int(wxID_OK), int(VGraphSelectDialog::ID_EXPORT), int(VGraphSelectDialog::ID_CHANGE),
                       int(VGraphSelectDialog::ID_DELETE)})
            EXPECT_FALSE(Enabled(dialog, id)) << id;
        for (int id : {int(VGraphSelectDialog::ID_ADD), int(VGraphSelectDialog::ID_IMPORT), int(wxID_CANCEL)})
            EXPECT_TRUE(Enabled(dialog, id)) << id;
        int result = 0;
        RunModal(
            dialog,
            [&]
            {
                // Presses OK although it is disabled, which must do nothing. The IsModal check
                // keeps the test from pressing Cancel on a dialog that has already ended; in that
                // case the result would be wxID_OK and the comparison below would fail.
                Press(static_cast<wxButton*>(dialog.FindWindow(wxID_OK)));
                if (dialog.IsModal())
                    Press(static_cast<wxButton*>(dialog.FindWindow(wxID_CANCEL)));
            },
            result);
        EXPECT_EQ(result, wxID_CANCEL);
    }
}
} // namespace
