// The way search of the start-ride dialog over a tree of ways: the next way after the selected one whose text holds
// the search text in any letter case, wrapping round to the first.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <wx/frame.h>
#include <wx/treectrl.h>

#include "baselib/folders/tests/TempFolder.h"
#include "kesp/acquisition/VKespConfig.h"
#include "kesp/ui/VKespStartRideDialog.h"
#include "uilib/common/tests/WxTestApp.h"

TEST(FindInTree, TheNextMatchingWayAfterTheSelectedOneIsSelectedWrappingRound)
{
    EnsureWxStarted();
    TempFolder folder;
    VKespConfig& config = StartKespConfig(folder.Wide());
    config.WaySelection.value = L"before";
    auto* frame = new wxFrame(nullptr, wxID_ANY, "ways");
    auto* tree = new wxTreeCtrl(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTR_DEFAULT_STYLE | wxTR_HIDE_ROOT);
    const wxTreeItemId root = tree->AddRoot("_");
    std::vector<wxTreeItemId> ways;
    for (const char* text : {"10101-1 (Main line)", "10101-2 (Main line)", "20202-1 (Side)"})
        ways.push_back(tree->AppendItem(root, text));
    // A point under a way is never searched; a text that matches only the selected way leaves everything as it is.
    tree->AppendItem(ways[0], "main line point");

    auto selected = [&]
    {
        for (std::size_t i = 0; i < ways.size(); ++i)
            if (tree->IsSelected(ways[i]))
                return static_cast<int>(i);
        return -1;
    };
    struct Step
    {
        const char* text;
        int selected;
        const char* setting;
    };
    const std::vector<Step> steps{
        {"", -1, "before"},         {"nothing", -1, "before"},  {"MAIN", 0, "MAIN"},   {"main", 1, "main"},
        {"Main LINE", 0, "Main LINE"}, {"side", 2, "side"},      {"20202", 2, "side"}, {"10101-2", 1, "10101-2"},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.text);
        VKespStartRideDialog::FindInTree(tree, wxString::FromUTF8(step.text).ToStdWstring());
        EXPECT_EQ(selected(), step.selected);
        EXPECT_EQ(wxString(config.WaySelection.value).utf8_string(), step.setting);
    }
    VKespStartRideDialog::FindInTree(nullptr, L"main");
    frame->Destroy();
    PumpEvents();
}
