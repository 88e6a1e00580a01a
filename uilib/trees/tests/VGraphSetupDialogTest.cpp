// The graph setup dialog under the test display, over description files in a temporary graphics folder: the
// fields are edited through the events their controls send, and OK writes the file that the next dialog reads.

#include "uilib/trees/VGraphSetupDialog.h"
#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "grlib/drawing/VGraphDescription.h"
#include "uilib/common/tests/WxTestApp.h"
#include "uilib/trees/VGraphicsTree.h"

#include <gtest/gtest.h>

#include <wx/button.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

namespace
{
namespace fs = std::filesystem;

// Ten entries of the form 0xRRGGBBAA. Each takes 10 characters plus a semicolon, except that the
// last has no semicolon, so entry i starts at character 11 * i.
const wchar_t* const DefaultLineText = L"0x3333ffff;0x33ff33ff;0xff00ffff;0x999900ff;0x3399ccff;0x993366ff;0xffcc33ff;"
                                       L"0x339933ff;0x33ffffff;0x000000ff";

// Holds one dialog at a time over a temporary folder. Tests open it, select a tree item so that
// its page is shown, and work the controls through the helpers below. Checks read either the
// controls or the description held by the dialog, which changes before OK is pressed.
class GraphSetup : public ::testing::Test
{
protected:
    void SetUp() override { EnsureWxStarted(); }
    void TearDown() override
    {
        // The dialog goes first, then the events its removal leaves behind are handled while the
        // folder still exists.
        dialog.reset();
        PumpEvents();
    }

    // Two areas, the first with the graphs "Уровень" (three line colours) and "Свой" (an expression of the user).
    fs::path WriteSample(const std::string& name = "sample.xml") const
    {
        VGraphDescription description;
        description.SetName(L"Образец");
        description.SetGroup(L"Пути");
        description.filter = L"station";
        // This value and the date below are chosen for how the dialog shows them: as the database
        // source and as the current date.
        description.aprinfo_source = 2;
        description.actual_date = 0;
        VAreaDescription first(L"Первая");
        first.rel_size = 60;
        first.axes.min_y = L"auto";
        first.axes.max_y = L"5";
        VStaticGraphDescription level;
        level.name = L"Уровень";
        level.data_type = L"PARAMETER(LEVEL)";
        // Has more digits than the two the dialog shows, so a test can see the rounding to 0.33.
        level.width = 0.333;
        // Three colours of ten, each with another alpha; the last one, cc, is what the slider is
        // expected to show.
        level.SetColors(L"0x11223344;0x55667788;0x99aabbcc");
        first.axes.graphs.push_back(level);
        VStaticGraphDescription own;
        own.name = L"Свой";
        // Neither this expression nor the type below is among the choices offered, so the page
        // opens in edit mode with an empty type field.
        own.data_type = L"PARAMETER(LEVEL)+1";
        own.type = L"NO_SUCH_TYPE";
        first.axes.graphs.push_back(own);
        description.AddArea(first);
        VAreaDescription second(L"Вторая");
        // 40 at position 60 ends exactly at 100, so the sample passes the check made by OK.
        second.rel_size = 40;
        second.rel_pos = 60;
        second.axes.scale_method = L"Масштаб";
        description.AddArea(second);
        const fs::path path = folder.Path() / name;
        WriteGraphDescription(description, platform::ToWide(path));
        return path;
    }

    VGraphSetupDialog& Open(const fs::path& file, const wxString& filter = "main")
    {
        // The new dialog is built before the assignment destroys the old one, so both exist for a
        // moment. An empty path asks for a new description.
        dialog =
            std::make_unique<VGraphSetupDialog>(nullptr, wxString(platform::ToWide(folder.Path())),
                                                file.empty() ? wxString() : wxString(platform::ToWide(file)), filter);
        // Show returns at once, unlike ShowModal, so the test keeps control and can work the
        // dialog.
        dialog->Show();
        PumpEvents();
        return *dialog;
    }

    // Gives null, with a failure naming the id, when there is no such window or it is of another
    // type. For an id used by several controls it finds just one.
    template <class T> T* Find(int id) const
    {
        auto* window = dynamic_cast<T*>(dialog->FindWindow(id));
        EXPECT_NE(window, nullptr) << id;
        return window;
    }
    // The line pickers share one id, and so do the fill pickers, so they are gathered from the
    // siblings of the graph's name field, in child order. A graph must be selected first, or that
    // field is not there.
    std::vector<wxColourPickerCtrl*> Pickers(int id) const
    {
        std::vector<wxColourPickerCtrl*> pickers;
        for (wxWindow* child : Find<wxWindow>(VGraphSetupDialog::GraphNameId)->GetParent()->GetChildren())
            if (auto* picker = dynamic_cast<wxColourPickerCtrl*>(child); picker != nullptr && child->GetId() == id)
                pickers.push_back(picker);
        return pickers;
    }
    // Searches depth first by type, as the tree is reached without an id.
    static VGraphicsTree* FindTree(wxWindow* window)
    {
        if (auto* tree = dynamic_cast<VGraphicsTree*>(window))
            return tree;
        for (wxWindow* child : window->GetChildren())
            if (VGraphicsTree* tree = FindTree(child))
                return tree;
        return nullptr;
    }
    // Throws instead of returning null, because callers need a reference; googletest reports the
    // exception as a failure of the test.
    VGraphicsTree& Tree() const
    {
        VGraphicsTree* tree = FindTree(dialog.get());
        if (tree == nullptr)
            throw std::runtime_error("no tree");
        return *tree;
    }
    // The item of an area (graph < 0) or of one of its graphs.
    void Select(int area, int graph = -1)
    {
        // Areas and graphs are counted from 0 in tree order, so Select(0, 1) takes the second
        // graph of the first area.
        VGraphicsTree& tree = Tree();
        wxTreeItemIdValue cookie;
        wxTreeItemId item = tree.GetFirstChild(tree.GetRootItem(), cookie);
        for (int i = 0; i < area; ++i)
            item = tree.GetNextChild(tree.GetRootItem(), cookie);
        if (graph >= 0)
        {
            wxTreeItemIdValue inner;
            wxTreeItemId child = tree.GetFirstChild(item, inner);
            for (int i = 0; i < graph; ++i)
                child = tree.GetNextChild(item, inner);
            item = child;
        }
        tree.SelectItem(item);
        // Lets the dialog finish changing its pages before a test looks for controls on them.
        PumpEvents();
    }

    // What a control sends when the user works it.
    static void Send(wxWindow* control, wxEventType type, const wxString& text = wxString(), int value = 0)
    {
        // Setting a value in code often sends no event, so the helpers build one by hand.
        // ProcessEvent runs the handlers before it returns, and a command event also travels up to
        // the parent windows, where the dialog can handle it.
        wxCommandEvent event(type, control->GetId());
        event.SetEventObject(control);
        event.SetString(text);
        event.SetInt(value);
        control->GetEventHandler()->ProcessEvent(event);
    }
    static void Check(wxCheckBox* box, bool checked)
    {
        // SetValue sends no event for a check box; the box is set first so that a handler reading
        // either the box or the event finds the same state.
        box->SetValue(checked);
        Send(box, wxEVT_CHECKBOX, wxString(), checked ? 1 : 0);
    }
    static void Choose(wxComboBox* combo, const wxString& text)
    {
        // The match is case sensitive. A text that is not in the list gives wxNOT_FOUND, which
        // clears the selection, so a wrong text does not pick another entry.
        combo->SetSelection(combo->FindString(text, true));
        Send(combo, wxEVT_COMBOBOX, text, combo->GetSelection());
    }
    static void Spin(wxSpinCtrl* spin, int value)
    {
        spin->SetValue(value);
        // The change is announced as a text event with the number as its string, as if it had been
        // typed.
        Send(spin, wxEVT_TEXT, wxString::Format("%d", value));
    }
    static void Slide(wxSlider* slider, int value)
    {
        slider->SetValue(value);
        // Thumb tracking is what a slider sends during a drag, so the dialog has to follow the
        // movement, not just its end.
        wxScrollEvent event(wxEVT_SCROLL_THUMBTRACK, slider->GetId(), value);
        event.SetEventObject(slider);
        slider->GetEventHandler()->ProcessEvent(event);
    }
    static void Click(wxWindow* button) { Send(button, wxEVT_BUTTON); }
    static void Pick(wxColourPickerCtrl* picker, const wxColour& colour)
    {
        // SetColour sends no event either, so one carrying the same colour follows.
        picker->SetColour(colour);
        wxColourPickerEvent event(picker, picker->GetId(), colour);
        picker->GetEventHandler()->ProcessEvent(event);
    }

    // Reads the dialog's live description, so edits can be checked before OK. An index out of
    // range throws std::out_of_range.
    const VAreaDescription& Area(int i) const { return dialog->GetDescription().areas.at(i); }
    const VStaticGraphDescription& Graph(int area, int graph) const { return Area(area).axes.graphs.at(graph); }

    // Declared before the dialog, so it is destroyed after it and the files outlive the window.
    TempFolder folder;
    std::unique_ptr<VGraphSetupDialog> dialog;
};

TEST_F(GraphSetup, NewDescriptionShowsTheStartingValues)
{
    // The filter given to the dialog is what a new description takes over.
    Open({}, "station");
    EXPECT_EQ(dialog->GetTitle(), wxString(L"Свойства графика"));
    EXPECT_EQ(dialog->GetNameText(), wxString(L"График"));
    EXPECT_EQ(dialog->GetGroupText(), wxString());
    EXPECT_EQ(dialog->GetDescription().filter, L"station");
    std::vector<int> margins;
    for (int id : {VGraphSetupDialog::LeftMarginId, VGraphSetupDialog::TopMarginId, VGraphSetupDialog::RightMarginId,
                   VGraphSetupDialog::BottomMarginId})
        margins.push_back(Find<wxSpinCtrl>(id)->GetValue());
    // In the order of the ids above: left 15, top 10, right 0, bottom 0.
    EXPECT_EQ(margins, (std::vector<int>{15, 10, 0, 0}));
    EXPECT_EQ(Find<wxComboBox>(VGraphSetupDialog::AprinfoSourceId)->GetValue(), wxString(L"База данных"));
    EXPECT_EQ(Find<wxTextCtrl>(VGraphSetupDialog::ScaleXId)->GetValue(), wxString("100"));
    EXPECT_EQ(Find<wxComboBox>(VGraphSetupDialog::TrackBoundsId)->GetValue(), wxString(L"По измерениям"));
    EXPECT_EQ(Find<wxComboBox>(VGraphSetupDialog::DateId)->GetValue(), wxString(L"Дата поездки"));
    // The root counts as an item, so 1 means that there are no areas.
    EXPECT_EQ(Tree().GetCount(), 1u);
}

TEST_F(GraphSetup, PagesShowTheItemSelectedInTheTree)
{
    Open(WriteSample());
    // A source of 2 is not "Файл"; a date of 0 is the current one.
    EXPECT_EQ(Find<wxComboBox>(VGraphSetupDialog::AprinfoSourceId)->GetValue(), wxString(L"База данных"));
    EXPECT_EQ(Find<wxComboBox>(VGraphSetupDialog::DateId)->GetValue(), wxString(L"Текущая"));

    Select(0);
    auto* minText = Find<wxTextCtrl>(VGraphSetupDialog::MinId);
    auto* maxText = Find<wxTextCtrl>(VGraphSetupDialog::MaxId);
    // A limit of "auto" is shown as a ticked box beside an empty, disabled field; a number such as
    // 5 leaves its box clear and its field open.
    EXPECT_TRUE(Find<wxCheckBox>(VGraphSetupDialog::MinAutoId)->IsChecked());
    EXPECT_FALSE(minText->IsEnabled());
    EXPECT_EQ(minText->GetValue(), wxString());
    EXPECT_FALSE(Find<wxCheckBox>(VGraphSetupDialog::MaxAutoId)->IsChecked());
    EXPECT_TRUE(maxText->IsEnabled());
    EXPECT_EQ(maxText->GetValue(), wxString("5"));
    EXPECT_FALSE(Find<wxTextCtrl>(VGraphSetupDialog::ScaleYId)->IsEnabled());
    // Showing the area kept "auto" and gave the axes the area's name.
    EXPECT_EQ(Area(0).axes.min_y, L"auto");
    EXPECT_EQ(Area(0).axes.name, L"Первая");

    Select(1);
    // The second area is stored with the scale method, so the scale radio button is on and the
    // limits are closed to editing. The first area has it the other way round.
    EXPECT_TRUE(Find<wxRadioButton>(VGraphSetupDialog::ScaleRadioId)->GetValue());
    EXPECT_FALSE(maxText->IsEnabled());
    EXPECT_TRUE(Find<wxCheckBox>(VGraphSetupDialog::RelativeId)->IsEnabled());

    // The additional page stays chosen from item to item.
    auto* notebook = dynamic_cast<wxAuiNotebook*>(Find<wxWindow>(VGraphSetupDialog::ShowFrameId)->GetParent()->GetParent());
    ASSERT_NE(notebook, nullptr);
    notebook->SetSelection(1);
    PumpEvents();
    // Moves from an area to a graph, whose pages differ, while the second page stays in front.
    Select(0, 0);
    EXPECT_EQ(notebook->GetPageCount(), 2u);
    EXPECT_EQ(notebook->GetSelection(), 1);
    EXPECT_EQ(notebook->GetPageText(1), wxString(L"Дополнительные настройки"));
    EXPECT_TRUE(Find<wxCheckBox>(VGraphSetupDialog::ClipId)->IsShownOnScreen());

    EXPECT_EQ(Find<wxComboBox>(VGraphSetupDialog::DataSourceListId)->GetValue(), wxString(L"Уровень [мм]"));
    EXPECT_FALSE(Find<wxTextCtrl>(VGraphSetupDialog::ExpressionId)->IsEnabled());
    EXPECT_EQ(Find<wxTextCtrl>(VGraphSetupDialog::WidthId)->GetValue(), wxString("0.33"));
    // Showing the graph has already changed it: 0.333 was put into the field as 0.33, and that
    // text became the width.
    EXPECT_DOUBLE_EQ(Graph(0, 0).width, 0.33);
    const auto pickers = Pickers(VGraphSetupDialog::LineColourId);
    // The page offers ten colours even though the file gives three; the missing ones, from the
    // fourth on, are white. GetRGB leaves alpha out of the comparison.
    ASSERT_EQ(pickers.size(), 10u);
    EXPECT_EQ(pickers[2]->GetColour().GetRGB(), wxColour(0x99, 0xaa, 0xbb).GetRGB());
    EXPECT_EQ(pickers[3]->GetColour(), *wxWHITE);
    EXPECT_EQ(Find<wxSlider>(VGraphSetupDialog::LineAlphaId)->GetValue(), 0xcc);

    Select(0, 1);
    EXPECT_TRUE(Find<wxRadioButton>(VGraphSetupDialog::EditRadioId)->GetValue());
    EXPECT_TRUE(Find<wxTextCtrl>(VGraphSetupDialog::ExpressionId)->IsEnabled());
    EXPECT_FALSE(Find<wxComboBox>(VGraphSetupDialog::DataSourceListId)->IsEnabled());
    EXPECT_EQ(Find<wxComboBox>(VGraphSetupDialog::TypeId)->GetValue(), wxString());
}

// Changes something on each kind of page, saves, and opens the same file in a new dialog. The
// checks before OK look at the live description, those after it at what the file brought back.
TEST_F(GraphSetup, EditsAreSavedAndFoundByTheNextDialog)
{
    const fs::path file = WriteSample();
    Open(file);
    // A text control sends its own event from SetValue, so no Send is needed here, and the root
    // item follows the name at once.
    Find<wxTextCtrl>(VGraphSetupDialog::NameId)->SetValue(L"Новое имя");
    EXPECT_EQ(Tree().GetItemText(Tree().GetRootItem()), wxString(L"Новое имя"));
    Spin(Find<wxSpinCtrl>(VGraphSetupDialog::LeftMarginId), 25);
    Choose(Find<wxComboBox>(VGraphSetupDialog::TrackBoundsId), L"По выбранному участку");

    Select(0);
    Find<wxTextCtrl>(VGraphSetupDialog::AreaNameId)->SetValue(L"План");
    Spin(Find<wxSpinCtrl>(VGraphSetupDialog::RelSizeId), 55);
    Check(Find<wxCheckBox>(VGraphSetupDialog::MaxAutoId), true);
    EXPECT_FALSE(Find<wxTextCtrl>(VGraphSetupDialog::MaxId)->IsEnabled());
    // The box is cleared before the limit is typed, because the field is disabled while the limit
    // is automatic.
    Check(Find<wxCheckBox>(VGraphSetupDialog::MinAutoId), false);
    Find<wxTextCtrl>(VGraphSetupDialog::MinId)->SetValue("-20");
    Check(Find<wxCheckBox>(VGraphSetupDialog::ShowNameId), true);
    // Switching the scale mode keeps the limits and the scales.
    Send(Find<wxWindow>(VGraphSetupDialog::ScaleRadioId), wxEVT_RADIOBUTTON);
    EXPECT_EQ(Area(0).axes.scale_method, L"Масштаб");
    EXPECT_EQ(Area(0).axes.min_y, L"-20");
    EXPECT_EQ(Area(0).axes.max_y, L"auto");

    Select(0, 1);
    Find<wxTextCtrl>(VGraphSetupDialog::ExpressionId)->SetValue("PARAMETER(WIDTH)*2");
    EXPECT_EQ(Graph(0, 1).data_type, L"PARAMETER(WIDTH)*2");
    // Names and keywords are parallel lists: the user picks the name at index 1, and the keyword
    // at index 1 is what the description stores.
    Choose(Find<wxComboBox>(VGraphSetupDialog::TypeId), wxString(ElementTypeNames().names.at(1)));
    Select(0, 0);
    // Going to the expression and back changes which control is open, not the expression itself;
    // only the choice from the list replaces it.
    Send(Find<wxWindow>(VGraphSetupDialog::EditRadioId), wxEVT_RADIOBUTTON);
    EXPECT_TRUE(Find<wxTextCtrl>(VGraphSetupDialog::ExpressionId)->IsEnabled());
    EXPECT_EQ(Graph(0, 0).data_type, L"PARAMETER(LEVEL)");
    Send(Find<wxWindow>(VGraphSetupDialog::DataSourceRadioId), wxEVT_RADIOBUTTON);
    Choose(Find<wxComboBox>(VGraphSetupDialog::DataSourceListId), L"Профиль [см]");
    EXPECT_EQ(Graph(0, 0).data_type, L"PARAMETER(PROFILE)");
    EXPECT_FALSE(Find<wxTextCtrl>(VGraphSetupDialog::ExpressionId)->IsEnabled());
    // A comma is not accepted as the decimal sign, so the width stays at 0.33 until the same
    // number is typed with a point.
    Find<wxTextCtrl>(VGraphSetupDialog::WidthId)->SetValue("0,5");
    EXPECT_DOUBLE_EQ(Graph(0, 0).width, 0.33);
    Find<wxTextCtrl>(VGraphSetupDialog::WidthId)->SetValue("0.5");
    EXPECT_DOUBLE_EQ(Graph(0, 0).width, 0.5);
    Check(Find<wxCheckBox>(VGraphSetupDialog::ClipId), true);
    EXPECT_EQ(Graph(0, 0).clip, 15);

    Click(Find<wxWindow>(wxID_OK));
    // The dialog was not run modally, so its result is read from the return code.
    EXPECT_EQ(dialog->GetReturnCode(), wxID_OK);
    // A description opened from a file goes back to that file under its old name.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()), 1);

    Open(file);
    EXPECT_EQ(dialog->GetNameText(), wxString(L"Новое имя"));
    EXPECT_EQ(Find<wxSpinCtrl>(VGraphSetupDialog::LeftMarginId)->GetValue(), 25);
    EXPECT_EQ(Find<wxComboBox>(VGraphSetupDialog::TrackBoundsId)->GetValue(), wxString(L"По выбранному участку"));
    Select(0);
    EXPECT_EQ(Find<wxTextCtrl>(VGraphSetupDialog::AreaNameId)->GetValue(), wxString(L"План"));
    EXPECT_EQ(Find<wxSpinCtrl>(VGraphSetupDialog::RelSizeId)->GetValue(), 55);
    EXPECT_EQ(Find<wxTextCtrl>(VGraphSetupDialog::MinId)->GetValue(), wxString("-20"));
    EXPECT_TRUE(Find<wxCheckBox>(VGraphSetupDialog::ShowNameId)->IsChecked());
    EXPECT_TRUE(Find<wxRadioButton>(VGraphSetupDialog::ScaleRadioId)->GetValue());
    Select(0, 0);
    EXPECT_EQ(Find<wxComboBox>(VGraphSetupDialog::DataSourceListId)->GetValue(), wxString(L"Профиль [см]"));
    // The width comes back with two decimals, so 0.5 reads as 0.50.
    EXPECT_EQ(Find<wxTextCtrl>(VGraphSetupDialog::WidthId)->GetValue(), wxString("0.50"));
    EXPECT_TRUE(Find<wxCheckBox>(VGraphSetupDialog::ClipId)->IsChecked());
    Select(0, 1);
    EXPECT_EQ(Find<wxTextCtrl>(VGraphSetupDialog::ExpressionId)->GetValue(), wxString("PARAMETER(WIDTH)*2"));
    EXPECT_EQ(Graph(0, 1).type, ElementTypeNames().keywords.at(1));
}

TEST_F(GraphSetup, ColourListsHoldTenEntriesWithTheSliderAlpha)
{
    Open(WriteSample());
    Select(0, 0);
    // 255 is ff, the alpha of the expected default text; the sample would otherwise leave the
    // slider at cc.
    Slide(Find<wxSlider>(VGraphSetupDialog::LineAlphaId), 255);
    Click(Find<wxWindow>(VGraphSetupDialog::LineDefaultId));
    EXPECT_EQ(Graph(0, 0).color, DefaultLineText);
    // Kept to show that the line slider leaves the fill colours alone.
    const std::wstring fill = Graph(0, 0).fill_color;

    Slide(Find<wxSlider>(VGraphSetupDialog::LineAlphaId), 128);
    std::wstring half = DefaultLineText;
    // Builds the expected list with alpha 128, which is 80 in hex. Searching for ff with its
    // semicolon touches just the alpha: 0x3333ffff; becomes 0x3333ff80; and the blue part stays.
    for (std::size_t at = half.find(L"ff;"); at != std::wstring::npos; at = half.find(L"ff;", at + 3))
        half.replace(at, 2, L"80");
    // The last entry has no semicolon, so the loop misses it and its final two characters are
    // replaced here.
    half.replace(half.size() - 2, 2, L"80");
    EXPECT_EQ(Graph(0, 0).color, half);
    EXPECT_EQ(Graph(0, 0).fill_color, fill);

    for (int i = 0; i < 10; ++i)
    {
        // Each shift moves the last entry to the front, so black comes first after one step and
        // ten steps restore the list.
        Click(Find<wxWindow>(VGraphSetupDialog::LineShiftId));
        if (i == 0)
        {
            EXPECT_EQ(Graph(0, 0).color.substr(0, 11), L"0x00000080;");
        }
    }
    EXPECT_EQ(Graph(0, 0).color, half);

    Pick(Pickers(VGraphSetupDialog::FillColourId).at(4), wxColour(1, 2, 3));
    // Entry 4 starts at 4 * 11 = 44 and is 10 characters long. The picked colour 1, 2, 3 gets its
    // ff from the fill's own alpha, not from the line slider standing at 128.
    EXPECT_EQ(Graph(0, 0).fill_color.substr(44, 10), L"0x010203ff");
    Click(Find<wxWindow>(VGraphSetupDialog::FillDefaultId));
    // The default fill is ten opaque whites, again without a semicolon after the last.
    std::wstring white;
    for (int i = 0; i < 10; ++i)
        white += i < 9 ? L"0xffffffff;" : L"0xffffffff";
    EXPECT_EQ(Graph(0, 0).fill_color, white);
    EXPECT_EQ(Graph(0, 0).color, half);

}

// Checks that the colours are really drawn, not merely stored in the controls.
TEST_F(GraphSetup, ScreenshotShowsTheLineColoursInThePickers)
{
    Open(WriteSample());
    Select(0, 0);
    Click(Find<wxWindow>(VGraphSetupDialog::LineDefaultId));
    PumpEvents();
    // The default blue and olive of the first and fourth pickers, within the tolerance of the display's drawing.
    const auto blue = [](const wxImage& image) { return CountPixelsNear(image, wxColour(51, 51, 255), 30); };
    const auto olive = [](const wxImage& image) { return CountPixelsNear(image, wxColour(153, 153, 0), 30); };
    // The capture is judged by the condition that both colours cover more than 50 pixels. The same
    // limits are checked again on the returned image, so that a failure prints the counts.
    const wxImage shown = CaptureWindowUntil(*dialog, (folder.Path() / "setup.png").string(),
                                             [&](const wxImage& image) { return blue(image) > 50 && olive(image) > 50; });
    ASSERT_TRUE(shown.IsOk());
    EXPECT_GT(blue(shown), 50);
    EXPECT_GT(olive(shown), 50);
}

TEST_F(GraphSetup, OkChecksOnlyTheLastArea)
{
    // Size and position of the two areas on a scale of 0 to 100, and whether OK is expected to
    // save them.
    struct Case
    {
        int firstSize, firstPos, lastSize, lastPos;
        bool saved;
    };
    // In the first case the last area ends at 60 + 40 = 100 and is accepted; in the second it ends
    // at 60 + 50 = 110 and is refused. In the third the first area ends at 80 + 50 = 130, but the
    // last ends at 20, so the file is saved.
    const std::vector<Case> cases = {{60, 0, 40, 60, true}, {60, 0, 50, 60, false}, {80, 50, 20, 0, true}};
    for (const Case& c : cases)
    {
        // The last size differs in each case, so it tells in a failure which one was running.
        SCOPED_TRACE(c.lastSize);
        // The sample is written anew for each case, so the stored values start from 40 at 60
        // again.
        const fs::path file = WriteSample();
        Open(file);
        Select(0);
        Spin(Find<wxSpinCtrl>(VGraphSetupDialog::RelSizeId), c.firstSize);
        Spin(Find<wxSpinCtrl>(VGraphSetupDialog::RelPosId), c.firstPos);
        Select(1);
        Spin(Find<wxSpinCtrl>(VGraphSetupDialog::RelSizeId), c.lastSize);
        Spin(Find<wxSpinCtrl>(VGraphSetupDialog::RelPosId), c.lastPos);
        // Cleared so that wxID_OK below can come only from the click.
        dialog->SetReturnCode(0);
        VModalDialogRecorder boxes;
        Click(Find<wxWindow>(wxID_OK));
        VGraphDescription stored;
        ReadGraphDescription(stored, platform::ToWide(file));
        if (c.saved)
        {
            EXPECT_TRUE(boxes.GetDialogs().empty());
            EXPECT_EQ(dialog->GetReturnCode(), wxID_OK);
            EXPECT_EQ(stored.areas.at(1).rel_pos, c.lastPos);
        }
        else
        {
            ASSERT_EQ(boxes.GetDialogs().size(), 1u);
            EXPECT_EQ(boxes.GetDialogs()[0].title, wxString(L"Ошибка"));
            EXPECT_EQ(boxes.GetDialogs()[0].message,
                      wxString(L"Некорректно задан относительный размер или положение области:\n"
                               L"Область не должна выходить за границы"));
            EXPECT_NE(dialog->GetReturnCode(), wxID_OK);
            // The refused case also has position 60, so it is the size, 40 in the file against 50
            // in the dialog, that shows nothing was written.
            EXPECT_EQ(stored.areas.at(1).rel_pos, 60);
            EXPECT_EQ(stored.areas.at(1).rel_size, 40);
        }
    }
}

TEST_F(GraphSetup, NewDescriptionIsSavedUnderItsNameAndAsksBeforeReplacing)
{
    Open({});
    Find<wxTextCtrl>(VGraphSetupDialog::NameId)->SetValue("A/B:1");
    Click(Find<wxWindow>(wxID_OK));
    EXPECT_EQ(dialog->GetReturnCode(), wxID_OK);
    VGraphDescription stored;
    // Slash and colon cannot stay in the file name and become underscores, while the name inside
    // the file keeps them.
    ReadGraphDescription(stored, platform::ToWide(folder.Path() / "A_B_1.xml"));
    EXPECT_EQ(stored.name, L"A/B:1");
    EXPECT_EQ(stored.filter, L"main");

    Open({});
    Find<wxTextCtrl>(VGraphSetupDialog::NameId)->SetValue("A/B:1");
    dialog->SetReturnCode(0);
    {
        // Answers No to the question. The block ends the recorder before the next one is made.
        VModalDialogRecorder no(wxID_NO);
        Click(Find<wxWindow>(wxID_OK));
        ASSERT_EQ(no.GetDialogs().size(), 1u);
        EXPECT_EQ(no.GetDialogs()[0].message, wxString(L"График с заданным именем уже существует. Заменить?"));
        EXPECT_EQ(no.GetDialogs()[0].title, wxString(L"Сохранение графика"));
    }
    EXPECT_NE(dialog->GetReturnCode(), wxID_OK);
    // The name is formed again from what the field then holds.
    Find<wxTextCtrl>(VGraphSetupDialog::NameId)->SetValue(L"Другой");
    {
        VModalDialogRecorder none(wxID_NO);
        Click(Find<wxWindow>(wxID_OK));
        EXPECT_TRUE(none.GetDialogs().empty());
    }
    EXPECT_EQ(dialog->GetReturnCode(), wxID_OK);
    EXPECT_TRUE(fs::exists(folder.Path() / "Другой.xml"));
    // The first description and this one; the refused save added nothing.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()), 2);
}

TEST_F(GraphSetup, DescriptionThatCannotBeReadIsReportedOpensWithTheStartingValuesAndIsNotWrittenOver)
{
    // The file is well-formed XML, but the margin is not a number, so the failure lies in reading
    // the values.
    const fs::path file = folder.Path() / "broken.xml";
    const std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<graphics left_margin=\"abc\">\n"
                             "<area name=\"Первая\"/>\n</graphics>\n";
    // The temporary stream is destroyed at the end of this statement, which writes the text out
    // and closes the file before the dialog opens it.
    std::ofstream(file) << text;
    {
        // In place before Open, because the report comes while the dialog is being opened.
        VModalDialogRecorder boxes;
        Open(file);
        ASSERT_EQ(boxes.GetDialogs().size(), 1u);
    }
    // 15 is the left margin of a new description, so nothing of the bad value was taken over.
    EXPECT_EQ(Find<wxSpinCtrl>(VGraphSetupDialog::LeftMarginId)->GetValue(), 15);
    // OK says that the file is kept, and the dialog stays open.
    dialog->SetReturnCode(0);
    {
        VModalDialogRecorder boxes;
        Click(Find<wxWindow>(wxID_OK));
        ASSERT_EQ(boxes.GetDialogs().size(), 1u);
        EXPECT_TRUE(boxes.GetDialogs()[0].message.StartsWith(
            wxString(L"Описание графика прочитано не полностью, файл не будет перезаписан:\n")))
            << boxes.GetDialogs()[0].message;
    }
    EXPECT_NE(dialog->GetReturnCode(), wxID_OK);
    EXPECT_TRUE(dialog->IsShown());
    std::ifstream in(file, std::ios::binary);
    // The whole content is compared, so even a rewrite with equal meaning would be noticed.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), text);
}

TEST_F(GraphSetup, DescriptionThatCannotBeWrittenSaysSoAndStaysOpen)
{
    // The file lies in a subfolder that can be removed as a whole.
    const fs::path file = folder.Path() / "gone" / "sample.xml";
    fs::create_directories(file.parent_path());
    WriteGraphDescription(VGraphDescription(), platform::ToWide(file));
    Open(file);
    // The folder goes after the dialog has read the file, so opening succeeds and only the write
    // by OK can fail.
    fs::remove_all(file.parent_path());
    dialog->SetReturnCode(0);
    VModalDialogRecorder boxes;
    Click(Find<wxWindow>(wxID_OK));
    // One box for the failed write; the dialog stays open with the edits still in it.
    EXPECT_EQ(boxes.GetDialogs().size(), 1u);
    EXPECT_NE(dialog->GetReturnCode(), wxID_OK);
    EXPECT_TRUE(dialog->IsShown());
}

} // namespace
