// The value panel on the X display of the test run.

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>

#include "grlib/drawing/VScreenBox.h"

namespace
{
// The toolkit, started once for the test program.
class WxEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        // Static storage, because wxEntryStart takes argc by reference and the toolkit may use the
        // arguments after this function returns. The array ends with a null pointer, as argv must.
        static int argc = 1;
        static char name[] = "drawing_window_tests";
        static char* argv[] = {name, nullptr};
        // The application object has to be set before wxEntryStart, which then uses it instead of
        // creating one.
        wxApp::SetInstance(new wxApp());
        // A fatal failure leaves SetUp here, so CallOnInit is not run on a toolkit that did not
        // start.
        ASSERT_TRUE(wxEntryStart(argc, argv)) << "is DISPLAY set to the test X server?";
        wxTheApp->CallOnInit();
    }
    void TearDown() override { wxEntryCleanup(); }
};

// The initialiser registers the environment before main runs, which is early enough for the test
// runner to call SetUp ahead of the first test. The framework owns the object and deletes it.
const testing::Environment* const environment = testing::AddGlobalTestEnvironment(new WxEnvironment);

class ScreenBox : public testing::Test
{
protected:
    // Destroy on a top-level window merely schedules deletion for idle time. No event loop runs
    // here, so ProcessIdle is called by hand; without it the frames and their children would pile
    // up from test to test.
    void TearDown() override
    {
        frame->Destroy();
        wxTheApp->ProcessIdle();
    }

    // Builds the panel the tests share, and they rely on its positions: 0 is a text box with an
    // id, 1 a combo box, 2 a text box without an id. ApplySizer comes after the values are added.
    // The frame is the parent and deletes the panel with itself.
    VScreenBox* Make(const std::wstring& title)
    {
        auto* box = new VScreenBox(frame, title, 2);
        EXPECT_TRUE(box->AddTextValue(L"Сдвиг", 100, 1007, true));
        EXPECT_TRUE(box->AddComboValue(L"Путь", 80, 1008, false));
        EXPECT_TRUE(box->AddTextValue(L"Итог", 100, wxID_ANY, false));
        box->ApplySizer();
        return box;
    }

    // Looks at direct children alone, which is where the frame of a titled panel is expected.
    static bool HasStaticBox(const wxWindow& window)
    {
        for (const wxWindow* child : window.GetChildren())
            if (dynamic_cast<const wxStaticBox*>(child) != nullptr)
                return true;
        return false;
    }

    // Initialised anew for each test, after the environment has started the toolkit, so no test
    // sees another's controls.
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "box");
};
} // namespace

TEST_F(ScreenBox, ATitleFramesTheGrid)
{
    EXPECT_FALSE(HasStaticBox(*Make(L"")));
    VScreenBox* framed = Make(L"Координаты");
    // Without this check the loop below would pass with no static box to compare.
    ASSERT_TRUE(HasStaticBox(*framed));
    for (const wxWindow* child : framed->GetChildren())
    {
        if (const auto* box = dynamic_cast<const wxStaticBox*>(child))
        {
            EXPECT_EQ(box->GetLabel().utf8_string(), "Координаты");
        }
    }
    EXPECT_GE(framed->GetBestSize().GetWidth(), 200);
}

TEST_F(ScreenBox, TextBoxesKeepTheirTextAndIdsAndOneWithoutAnIdIsReadOnly)
{
    VScreenBox* box = Make(L"");
    ASSERT_EQ(box->GetValueCount(), 3U);
    wxTextCtrl* shift = box->GetValueBox(0)->GetTextBox();
    ASSERT_NE(shift, nullptr);
    EXPECT_EQ(shift->GetId(), 1007);
    EXPECT_TRUE(shift->HasFlag(wxTE_RIGHT));
    int changes = 0;
    // Counts text events, to show that SetValue changes the text without sending one; handlers of
    // user input are not triggered by the program's own updates.
    shift->Bind(wxEVT_TEXT, [&changes](wxCommandEvent&) { ++changes; });
    box->SetValue(0, L"12,5");
    EXPECT_EQ(box->GetValueText(0), L"12,5");
    EXPECT_EQ(changes, 0);

    wxTextCtrl* result = box->GetValueBox(2)->GetTextBox();
    // Value 2 was added with wxID_ANY and therefore starts read-only, but that is just the initial
    // state: SetEditable can lift it.
    EXPECT_FALSE(result->IsEditable());
    box->SetEditable(2, true);
    EXPECT_TRUE(result->IsEditable());
    // The call covers all values, and the combo box between the two text boxes does not make it
    // throw.
    box->SetAllEditable(false);
    EXPECT_FALSE(result->IsEditable());
    EXPECT_FALSE(shift->IsEditable());
}

TEST_F(ScreenBox, ChoicesAccumulateAndTheSelectionIsKept)
{
    VScreenBox* box = Make(L"");
    EXPECT_EQ(box->GetSelection(1), wxNOT_FOUND);
    box->SetChoices(1, {L"1", L"2"}, 1);
    // The new choice is appended, and the selection index counts over the whole list: 2 is \"3\",
    // behind \"1\" and \"2\".
    box->SetChoices(1, {L"3"}, 2);
    wxComboBox* combo = box->GetValueBox(1)->GetComboBox();
    ASSERT_EQ(combo->GetCount(), 3U);
    EXPECT_EQ(combo->GetString(0).utf8_string(), "1");
    EXPECT_EQ(combo->GetString(2).utf8_string(), "3");
    EXPECT_EQ(box->GetSelection(1), 2);
    // An empty list removes nothing; the call just clears the selection, since wxNOT_FOUND is -1.
    box->SetChoices(1, {}, -1);
    EXPECT_EQ(box->GetSelection(1), wxNOT_FOUND);
}

TEST_F(ScreenBox, AnOperationOfAnotherKindOfBoxThrows)
{
    VScreenBox* box = Make(L"");
    struct Case
    {
        const char* name;
        std::function<void()> operation;
        // The class name expected at the end of the message, that is, the kind of control the
        // operation needs and not the one it met.
        const wchar_t* needed;
    };
    const std::vector<Case> cases{
        {"text of a combo", [box] { box->GetValueText(1); }, L"wxTextCtrl"},
        {"set text of a combo", [box] { box->SetValue(1, L"x"); }, L"wxTextCtrl"},
        {"selection of a text", [box] { box->GetSelection(0); }, L"wxComboBox"},
        {"choices of a text", [box] { box->SetChoices(2, {L"a"}, 0); }, L"wxComboBox"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        try
        {
            c.operation();
            // Reached when the operation does not throw. It records a failure without leaving the
            // test, so the remaining cases still run.
            ADD_FAILURE() << "no exception";
        }
        catch (const VScreenBox::DataTypeException& error)
        {
            EXPECT_EQ(error.what(), std::wstring(L"VScreenBox: ожидается тип данных ") + c.needed);
            EXPECT_EQ(error.GetDetails(), L"Выбранное поле имеет другой тип данных");
            EXPECT_TRUE(error.GetLocation().empty());
        }
    }
    EXPECT_EQ(box->GetValueText(0), L"");
    // Valid indexes are 0 to 2. An index past the end is reported as std::out_of_range, not as a
    // wrong data type, so callers must handle the two separately.
    EXPECT_THROW(box->GetValueText(3), std::out_of_range);
    EXPECT_THROW(box->EnableValue(3, false), std::out_of_range);
}

TEST_F(ScreenBox, EnablingReachesTheControlOfEachKind)
{
    VScreenBox* box = Make(L"");
    EXPECT_TRUE(box->EnableValue(0, false));
    EXPECT_FALSE(box->GetValueBox(0)->GetTextBox()->IsEnabled());
    // Covers text and combo boxes alike, so the text box disabled above needs EnableAll(true) to
    // come back.
    box->EnableAll(false);
    EXPECT_FALSE(box->GetValueBox(1)->GetComboBox()->IsEnabled());
    box->EnableAll(true);
    EXPECT_TRUE(box->GetValueBox(0)->GetTextBox()->IsEnabled());

    // A check box is enabled but never made read-only; a value of no known kind has nothing to enable.
    VScreenBox::Value check(frame, 1010, L"Флаг", wxDefaultSize, VScreenBox::Value::CHECK, false);
    ASSERT_NE(check.GetCheckBox(), nullptr);
    EXPECT_TRUE(check.Enable(false));
    EXPECT_FALSE(check.GetCheckBox()->IsEnabled());
    // Kind 7 matches none of the known kinds: no text box is created, and Enable returns false
    // instead of throwing.
    VScreenBox::Value label(frame, wxID_ANY, L"Метка", wxDefaultSize, 7, false);
    EXPECT_EQ(label.GetTextBox(), nullptr);
    EXPECT_FALSE(label.Enable(false));
}
