// The report template tree and the parameters grid under the test display, over template files of a
// temporary folder.

#include "uilib/trees/VReportTemplateTree.h"
#include "baselib/folders/tests/TemporaryScratch.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/strlib/Strings.h"
#include "calclib/reports/VXMLReportBuilder.h"
#include "uilib/common/tests/WxTestApp.h"
#include "uilib/trees/VReportParametersGrid.h"

#include <gtest/gtest.h>

#include <wx/dcmemory.h>
#include <wx/fileconf.h>
#include <wx/frame.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <unistd.h>

namespace
{
// The arguments are pasted into the XML unescaped, so they must hold no markup characters, except
// parameters, which is meant to be ready-made child elements. An empty shortName falls back to
// name: Template("Баллы", "Пути", "main") gives name and short_name "Баллы" and a report element
// without children.
std::string Template(const std::string& name, const std::string& group, const std::string& filter,
                     const std::string& parameters = "", const std::string& shortName = "")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xsl:stylesheet "
           "xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\"><report name=\"" +
           name + "\" short_name=\"" + (shortName.empty() ? name : shortName) + "\" group=\"" + group + "\" filter=\"" +
           filter + "\">" + parameters + "</report></xsl:stylesheet>";
}

// Each test gets its own folder, frame and tree. The tree is a child of the frame, so it is not
// deleted separately and the pointer is dead once the frame is destroyed.
class TemplateTree : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The random suffix keeps runs that happen at the same time out of each other's folders.
        folder = TemporaryScratchPath("uilib-templates-", "-" + std::to_string(std::random_device()()));
        // Write does not create folders, so each one it is given must exist beforehand.
        std::filesystem::create_directories(folder / "program" / "sub");
        std::filesystem::create_directories(folder / "user");
        // The filter has a capital "Main" in a semicolon list, while the tests load with "main",
        // so finding this template proves that single entries are compared without regard to case.
        // KIND has a list of allowed values and DAY has none, which is what the grid test tells
        // its editors apart by. Their order here gives the parameter indexes 0 and 1.
        Write("program/a.xml", Template("Отступления", "Пути", "Main;repair",
                                        "<parameter name=\"KIND\" value=\"2\" description=\"Вид\" "
                                        "avail_list=\"1;2;3\"/><parameter name=\"DAY\" value=\"1\" "
                                        "description=\"День\"/>"));
        // The only template in a subfolder. It shows up in the tree only if the program folder is
        // searched recursively.
        Write("program/sub/b.xml", Template("Вокзалы", "Станции", "station"));
        Write("user/c.xml", Template("Баллы", "Пути", "main"));
        // The report element is never closed, so parsing must fail. Each Load in this fixture
        // meets this file and has to carry on with the others.
        Write("user/broken.xml", "<report name=\"x\">");
        frame = new wxFrame(nullptr, wxID_ANY, "templates", wxDefaultPosition, wxSize(500, 400));
        tree = new VReportTemplateTree(frame, wxID_ANY);
        frame->Show();
    }
    void TearDown() override
    {
        DestroyMadeWindow(frame);
        std::filesystem::remove_all(folder);
    }
    // The temporary stream is closed at the end of the statement, so the file is complete on disk
    // before a following Load reads it.
    void Write(const std::string& name, const std::string& text) { std::ofstream(folder / name) << text; }
    // Reads both folders again with the given filter. Events are pumped so that the checks after
    // it see a tree that has dealt with everything the load queued.
    void Load(const wxString& filter)
    {
        tree->Load((folder / "program").string(), (folder / "user").string(), filter, false);
        PumpEvents();
    }
    // Lists direct children only, in the order shown, which lets the tests check sorting as well
    // as content.
    std::vector<std::string> Texts(const wxTreeItemId& parent)
    {
        std::vector<std::string> texts;
        wxTreeItemIdValue cookie;
        for (wxTreeItemId child = tree->GetFirstChild(parent, cookie); child.IsOk();
             child = tree->GetNextChild(parent, cookie))
            texts.push_back(tree->GetItemText(child).utf8_string());
        return texts;
    }
    // Searches the groups and the templates right below them, from top to bottom, and returns the
    // first match. A group therefore wins over a template of its own with the same text, and of
    // two templates with equal names the upper one is found. Without a match the returned id is
    // invalid.
    wxTreeItemId Find(const std::string& text)
    {
        wxTreeItemIdValue cookie;
        for (wxTreeItemId group = tree->GetFirstChild(tree->GetRootItem(), cookie); group.IsOk();
             group = tree->GetNextChild(tree->GetRootItem(), cookie))
        {
            if (tree->GetItemText(group).utf8_string() == text)
                return group;
            wxTreeItemIdValue inner;
            for (wxTreeItemId item = tree->GetFirstChild(group, inner); item.IsOk();
                 item = tree->GetNextChild(group, inner))
                if (tree->GetItemText(item).utf8_string() == text)
                    return item;
        }
        return {};
    }
    // A left click on the item's image (left of its text) or on its text.
    void Click(const wxTreeItemId& item, bool onImage, wxEventType type = wxEVT_LEFT_DOWN)
    {
        // GetBoundingRect fails for an item that is not visible. This call scrolls to the item and
        // also opens a closed parent group, so clicking a template can expand its group as a side
        // effect.
        tree->EnsureVisible(item);
        PumpEvents();
        wxRect text;
        // The last argument asks for the rectangle of the text alone, which puts the image just
        // left of text.x. A failure here leaves only Click, and the calling test runs on.
        ASSERT_TRUE(tree->GetBoundingRect(item, text, true));
        wxMouseEvent event(type);
        // For a text rectangle at x 40, y 20, 60 wide and 18 high, the image click lands at (32,
        // 29) and the text click at (70, 29).
        event.SetPosition(onImage ? wxPoint(text.x - 8, text.y + text.height / 2)
                                  : wxPoint(text.x + text.width / 2, text.y + text.height / 2));
        event.SetEventObject(tree);
        tree->GetEventHandler()->ProcessEvent(event);
        PumpEvents();
    }

    std::filesystem::path folder;
    wxFrame* frame = nullptr;
    VReportTemplateTree* tree = nullptr;
};
} // namespace

TEST_F(TemplateTree, LoadFiltersSortsGroupsAndLogsBrokenFiles)
{
    // The capture has to exist before Load, since the message about the broken file is written
    // during the load.
    VLogCapture log;
    Load("main");
    // The group "Станции" is gone together with its only template, so a group is shown only when
    // something in it passes the filter.
    EXPECT_EQ(Texts(tree->GetRootItem()), (std::vector<std::string>{"Пути"}));
    // "Отступления" comes from the program folder and "Баллы" from the user folder, so this order
    // comes from sorting by name and not from the order of the folders.
    EXPECT_EQ(Texts(Find("Пути")), (std::vector<std::string>{"Баллы", "Отступления"}));
    EXPECT_FALSE(tree->IsExpanded(Find("Пути")));
    EXPECT_EQ(tree->GetItemImage(Find("Пути")), VReportTemplateTree::GroupCollapsed);
    EXPECT_EQ(tree->GetItemImage(Find("Баллы")), VReportTemplateTree::Unchecked);
    EXPECT_FALSE(tree->HasCheckedTemplates());
    EXPECT_FALSE(log.Texts(1).empty()) << "the broken template is logged";

    // An empty filter lets every readable template through. Loading into the filled tree replaces
    // its content; otherwise "Пути" would be listed twice.
    Load("");
    EXPECT_EQ(Texts(tree->GetRootItem()), (std::vector<std::string>{"Пути", "Станции"}));
}

TEST_F(TemplateTree, DuplicateNamesAreListedAndLogged)
{
    // Same name and group as user/c.xml but another short name, so the name alone is enough to
    // count as a duplicate.
    Write("user/d.xml", Template("Баллы", "Пути", "main", "", "Другое"));
    VLogCapture log;
    Load("main");
    EXPECT_EQ(Texts(Find("Пути")), (std::vector<std::string>{"Баллы", "Баллы", "Отступления"}));
    const auto errors = log.Texts(1);
    // rfind with position 0 tests for a prefix. The text after the bracket is left open. A count
    // of 1 means that the pair is reported once, not once for each file.
    const auto duplicate = std::count_if(errors.begin(), errors.end(),
                                         [](const std::string& text)
                                         { return text.rfind("Дублируются названия отчетных форм: Баллы (", 0) == 0; });
    EXPECT_EQ(duplicate, 1);
}

TEST_F(TemplateTree, ClicksExpandGroupsAndToggleChecks)
{
    Load("");
    const wxTreeItemId group = Find("Пути");
    // On the text of a group a single click neither opens nor selects it; only the image click
    // below opens it.
    Click(group, false);
    EXPECT_FALSE(tree->IsExpanded(group));
    EXPECT_NE(tree->GetSelection(), group);
    Click(group, true);
    EXPECT_TRUE(tree->IsExpanded(group));
    EXPECT_EQ(tree->GetItemImage(group), VReportTemplateTree::GroupExpanded);

    const wxTreeItemId item = Find("Отступления");
    Click(item, true);
    EXPECT_TRUE(tree->HasCheckedTemplates());
    EXPECT_EQ(tree->GetItemImage(item), VReportTemplateTree::Checked);
    EXPECT_EQ(tree->GetSelection(), item);
    ASSERT_TRUE(tree->GetCurrentTemplate());
    EXPECT_EQ(tree->GetCurrentTemplate()->GetName(), L"Отступления");
    // A double click must not toggle the check. If it were treated like a single click, the
    // template checked above would be unchecked here.
    Click(item, true, wxEVT_LEFT_DCLICK);
    EXPECT_TRUE(tree->HasCheckedTemplates());
    Click(item, true);
    EXPECT_FALSE(tree->HasCheckedTemplates());
    // The refusal covers selection from code too: the template selected by the clicks stays
    // selected.
    tree->SelectItem(group);
    EXPECT_EQ(tree->GetSelection(), item) << "groups cannot be selected";
}

TEST_F(TemplateTree, TheExpanderADoubleClickAndTheKeysOpenAGroup)
{
    Load("");
    const wxTreeItemId group = Find("Пути");
    // The expander: the point left of the group's picture where the tree reports its button.
    wxRect text;
    ASSERT_TRUE(tree->GetBoundingRect(group, text, true));
    // An x of -1 stands for "not found yet". It ends the scan below at the first hit and lets the
    // assertion after it tell a missing expander from one at x 0.
    wxPoint expander(-1, text.y + text.height / 2);
    for (int x = 0; x < text.x && expander.x < 0; ++x)
    {
        int flags = 0;
        // Both conditions are needed: the flag says that the point is on a button, the comparison
        // that the button belongs to this group.
        if (tree->HitTest(wxPoint(x, expander.y), flags) == group && (flags & wxTREE_HITTEST_ONITEMBUTTON) != 0)
            expander.x = x;
    }
    ASSERT_GE(expander.x, 0) << "the group shows an expander";
    wxMouseEvent press(wxEVT_LEFT_DOWN);
    press.SetPosition(expander);
    press.SetEventObject(tree);
    tree->GetEventHandler()->ProcessEvent(press);
    PumpEvents();
    EXPECT_TRUE(tree->IsExpanded(group)) << "the expander";
    EXPECT_EQ(tree->GetItemImage(group), VReportTemplateTree::GroupExpanded);

    // The expander has left the group open, so the first double click closes it and the second
    // opens it again. The template looked up afterwards is then visible.
    Click(group, false, wxEVT_LEFT_DCLICK);
    EXPECT_FALSE(tree->IsExpanded(group)) << "a double click on the group";
    Click(group, false, wxEVT_LEFT_DCLICK);
    EXPECT_TRUE(tree->IsExpanded(group));
    Click(Find("Отступления"), false, wxEVT_LEFT_DCLICK);
    EXPECT_FALSE(tree->HasCheckedTemplates()) << "a double click on a template changes nothing";

    // The keys: from a template up onto its group, which closes and opens again; Down walks into the next group.
    tree->CollapseAll();
    // The selection is cleared so that the first Down has no item to start from and must land on
    // the first group.
    tree->UnselectAll();
    PumpEvents();
    // Sends a character event straight to the tree's handler, without needing real keyboard input,
    // and lets the tree finish its reaction before the next check.
    const auto press_key = [this](int code)
    {
        wxKeyEvent key(wxEVT_CHAR);
        key.m_keyCode = code;
        key.SetEventObject(tree);
        tree->GetEventHandler()->ProcessEvent(key);
        PumpEvents();
    };
    tree->SetFocus();
    press_key(WXK_DOWN);
    // Keys may select a group although clicks may not. Without that, Enter, Left and Right would
    // have no group to act on.
    EXPECT_EQ(tree->GetSelection(), group) << "the first key lands on the first group";
    press_key(WXK_RETURN);
    EXPECT_TRUE(tree->IsExpanded(group)) << "Enter";
    press_key(WXK_LEFT);
    EXPECT_FALSE(tree->IsExpanded(group)) << "Left";
    EXPECT_EQ(tree->GetSelection(), group) << "the group closed by a key stays selected";
    press_key(WXK_RIGHT);
    EXPECT_TRUE(tree->IsExpanded(group)) << "Right";
    // The group is open at this point, so Down goes to its first template and not to the next
    // group.
    press_key(WXK_DOWN);
    const wxTreeItemId first = tree->GetSelection();
    ASSERT_TRUE(first.IsOk());
    EXPECT_EQ(tree->GetItemParent(first), group);
    press_key(WXK_SPACE);
    EXPECT_TRUE(tree->HasCheckedTemplates()) << "Space checks the template";
    // Minus concerns groups only. On a template it must not close the parent, which would hide the
    // selected item.
    press_key('-');
    EXPECT_TRUE(tree->IsExpanded(group)) << "minus on a template leaves its group";
    // A click still selects no group.
    Click(group, false);
    EXPECT_EQ(tree->GetSelection(), first);
}

TEST_F(TemplateTree, SessionsNameTheCheckedTemplates)
{
    Load("");
    EXPECT_EQ(tree->GetSession(), L"");
    // Checked in the opposite order to the tree on purpose: the session below lists "Баллы" first,
    // so it follows the tree and not the order of checking.
    tree->SetChecked(Find("Вокзалы"), true);
    tree->SetChecked(Find("Баллы"), true);
    // The format is name and group in turn, each followed by a semicolon. The group is stored
    // because a name alone does not say where to look for the template.
    EXPECT_EQ(tree->GetSession(), L"Баллы;Пути;Вокзалы;Станции;");
    ASSERT_EQ(tree->GetCheckedTemplates().size(), 2u);
    EXPECT_EQ(tree->GetCheckedTemplates()[0]->GetName(), L"Баллы");

    VLogCapture log;
    // The part before the bar names the package and is used only in the warnings. Three pairs
    // follow: one that exists, one with an unknown group and one with a known group but no such
    // template. One hit is enough for true. The last pair has no closing semicolon and is still
    // read, and the checks set earlier are dropped.
    EXPECT_TRUE(tree->LoadSession(L"Пакет|Отступления;Пути;Нет;Нигде;Пропавшая;Пути"));
    EXPECT_EQ(tree->GetSession(), L"Отступления;Пути;");
    EXPECT_TRUE(tree->IsExpanded(Find("Пути")));
    EXPECT_TRUE(log.Has(2, L"Не найдена группа ведомостей \"Нигде\" (Пакет ведомостей \"Пакет\")"));
    EXPECT_TRUE(log.Has(2, L"Не найдена ведомость \"Пропавшая\" в группе \"Пути\" (Пакет ведомостей \"Пакет\")"));
    // Nothing in this session is found, hence false. With no bar in the text, the warning shows
    // |LOAD_SESSION| in place of a package name.
    EXPECT_FALSE(tree->LoadSession(L"Нет;Нигде;"));
    EXPECT_TRUE(log.Has(2, L"Не найдена группа ведомостей \"Нигде\" (Пакет ведомостей \"|LOAD_SESSION|\")"));
    // An empty session still clears the tree: no template stays checked and the group opened by
    // the first session is closed.
    EXPECT_FALSE(tree->LoadSession(L""));
    EXPECT_FALSE(tree->HasCheckedTemplates());
    EXPECT_FALSE(tree->IsExpanded(Find("Пути")));
}

TEST_F(TemplateTree, ParameterValuesGoThroughTheConfiguration)
{
    Load("");
    const std::string path = (folder / "params.ini").string();
    {
        wxFileConfig config(wxString(), wxString(), path, wxString(), wxCONFIG_USE_LOCAL_FILE);
        tree->SaveParameters(config);
        // The section is the bare file name without its folder. A template without parameters,
        // like c.xml, gets no section.
        EXPECT_TRUE(config.HasGroup("/a.xml"));
        EXPECT_FALSE(config.HasGroup("/c.xml"));
        EXPECT_EQ(config.Read("/a.xml/KIND", wxString()), wxString("2"));
        config.Write("/a.xml/KIND", "3");
        // SaveParameters must leave the configuration at its root, or a caller's later relative
        // keys would end up in a template's section.
        EXPECT_EQ(config.GetPath(), wxString(""));
        // Reading the files again brings KIND back to 2, so the 3 checked at the end can only come
        // from LoadParameters.
        Load("");
        tree->LoadParameters(config);
    }
    tree->SetChecked(Find("Отступления"), true);
    EXPECT_EQ(tree->GetCheckedTemplates()[0]->GetParameterValue(0), L"3");
}

TEST_F(TemplateTree, GridShowsAndEditsTheParameters)
{
    Load("");
    tree->SetChecked(Find("Отступления"), true);
    const auto report = tree->GetCheckedTemplates()[0];
    auto* grid = new VReportParametersGrid(frame, wxID_ANY);
    EXPECT_THROW(grid->SetTemplate(nullptr, nullptr), std::runtime_error);
    grid->SetTemplate(report, nullptr);
    // One row for each parameter, labelled with its description, with the value in column 0.
    ASSERT_EQ(grid->GetNumberRows(), 2);
    EXPECT_EQ(grid->GetRowLabelValue(0), wxString(L"Вид"));
    EXPECT_EQ(grid->GetCellValue(0, 0), wxString("2"));
    // GetCellEditor hands out a counted reference, so each editor fetched here is released with
    // DecRef after its type has been checked.
    wxGridCellEditor* editor = grid->GetCellEditor(0, 0);
    EXPECT_NE(dynamic_cast<wxGridCellChoiceEditor*>(editor), nullptr);
    editor->DecRef();
    editor = grid->GetCellEditor(1, 0);
    EXPECT_EQ(dynamic_cast<wxGridCellChoiceEditor*>(editor), nullptr);
    editor->DecRef();

    // Setting a cell from code sends no changed event, so the test sends it by hand, as a finished
    // edit would. The value is then expected in the template itself.
    grid->SetCellValue(1, 0, "7");
    wxGridEvent changed(grid->GetId(), wxEVT_GRID_CELL_CHANGED, grid, 1, 0);
    grid->GetEventHandler()->ProcessEvent(changed);
    EXPECT_EQ(report->GetParameterValue(1), L"7");

    tree->SetChecked(Find("Баллы"), true);
    // "Баллы" sorts before "Отступления", so it is now at index 0. It has no parameters, and the
    // two rows of the previous template must go.
    grid->SetTemplate(tree->GetCheckedTemplates()[0], nullptr);
    EXPECT_EQ(grid->GetNumberRows(), 0);
}

TEST(ButtonRenderer, DrawsAndClones)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "grid");
    auto* grid = new wxGrid(frame, wxID_ANY);
    grid->CreateGrid(1, 1);
    grid->SetCellValue(0, 0, "значение");
    wxGridCellButtonRenderer renderer("Открыть", true);
    std::unique_ptr<wxGridCellRenderer> copy(renderer.Clone());
    // The clone must be a button renderer again and not a plain base renderer, or a copied cell
    // attribute would lose the button.
    EXPECT_NE(dynamic_cast<wxGridCellButtonRenderer*>(copy.get()), nullptr);
    wxBitmap bitmap(200, 40);
    wxMemoryDC dc(bitmap);
    wxGridCellAttr* attr = grid->GetOrCreateCellAttr(0, 0);
    // Drawn into a bitmap in memory. No pixels are compared; the call only has to run through.
    renderer.Draw(*grid, *attr, dc, wxRect(0, 0, 200, 40), 0, 0, false);
    // The expected extent must be measured in the font of the cell. The best size equals that of
    // the cell's text, so the button label "Открыть" plays no part in it.
    dc.SetFont(attr->GetFont());
    EXPECT_EQ(renderer.GetBestSize(*grid, *attr, dc, 0, 0), dc.GetTextExtent("значение"));
    // GetOrCreateCellAttr returned a counted reference; it is released after its last use.
    attr->DecRef();
    frame->Destroy();
    // Destroy only marks a top-level window for deletion, and pumping events gives the deletion a
    // chance to happen.
    PumpEvents();
}
