/*
 * Drives a real graph window with synthetic events and checks what reaches the recording drawing
 * and its actions. A test prepares the drawing first, then calls Show(), which hands it to the
 * frame, shows the window and lets the first events run. Scroll, key and wheel events go straight
 * to the canvas, tool and menu commands to the frame. Modal dialogs are answered by a recorder
 * that must exist before the step that opens them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>

#include "baselib/folders/tests/TemporaryScratch.h"
#include "uilib/common/tests/WxTestApp.h"
#include "uilib/drawing/DrawingFrameIcons.h"
#include "uilib/drawing/VDrawingFrame.h"
#include "uilib/drawing/tests/TestDrawing.h"

namespace
{
// A frame with its drawing; destroyed at the end of the test.
struct FrameFixture
{
    // The default range from 100 to 1100 does not start at 0, so a mix-up of origin and scroll bar
    // position shows: origin 100 is position 0.
    explicit FrameFixture(double minX = 100, double maxX = 1100, double pageLength = 300)
    {
        EnsureWxStarted();
        frame = new VDrawingFrame(nullptr, wxID_ANY, wxString::FromUTF8("Путь 1"));
        drawing = std::make_shared<VTestDrawing>(minX, maxX, pageLength);
    }
    // Destroy() on a top-level window defers the deletion, and pumping the events carries it out
    // before the next test. The pointer must still be valid here, so a test whose frame has closed
    // puts a new frame in its place.
    ~FrameFixture()
    {
        frame->Destroy();
        PumpEvents();
    }
    void Show()
    {
        frame->SetDrawing(drawing);
        frame->Show();
        PumpEvents();
    }
    VCanvas* Canvas() const { return frame->GetCanvas(); }
    // ProcessEvent() handles the event before it returns, so the new origin can be checked at
    // once. The position matters for thumb events, where it counts from the start of the range.
    void Scroll(wxEventType type, int orientation = wxHORIZONTAL, int position = 0)
    {
        wxScrollWinEvent event(type, position, orientation);
        event.SetEventObject(Canvas());
        Canvas()->GetEventHandler()->ProcessEvent(event);
    }
    void Key(wxEventType type, int code, bool ctrl = false)
    {
        wxKeyEvent event(type);
        event.m_keyCode = code;
        event.SetControlDown(ctrl);
        event.SetEventObject(Canvas());
        Canvas()->GetEventHandler()->ProcessEvent(event);
    }
    void Wheel(int rotation)
    {
        wxMouseEvent event(wxEVT_MOUSEWHEEL);
        event.m_wheelRotation = rotation;
        Canvas()->GetEventHandler()->ProcessEvent(event);
    }
    void Command(int id)
    {
        wxCommandEvent event(wxEVT_TOOL, id);
        event.SetEventObject(frame);
        frame->GetEventHandler()->ProcessEvent(event);
    }

    VDrawingFrame* frame;
    std::shared_ptr<VTestDrawing> drawing;
};

// Answers the save dialog with the path and the filter entry.
VModalDialogRecorder::Answer SaveAs(const std::string& path, int filterIndex)
{
    // Captures by value, which copies the path: callers pass temporary strings that are gone by
    // the time the dialog opens. A dialog that is not a file dialog is answered with OK as it
    // stands.
    return [=](wxDialog* dialog)
    {
        if (auto* file = dynamic_cast<wxFileDialog*>(dialog))
        {
            file->SetPath(wxString::FromUTF8(path));
            file->SetFilterIndex(filterIndex);
        }
        return wxID_OK;
    };
}
} // namespace

TEST(DrawingFrame, BuildsTheFixedToolsTheStatusBarAndTheCanvas)
{
    FrameFixture fixture;
    wxToolBar* toolbar = fixture.frame->GetToolBar();
    ASSERT_NE(toolbar, nullptr);
    // Show() has not been called, so these four tools belong to the frame itself and need no
    // drawing.
    ASSERT_EQ(toolbar->GetToolsCount(), 4u);
    const int ids[] = {ID_SAVE_SCREEN, ID_SAVE_WHOLE, ID_PRINT, ID_PRINT_PREVIEW};
    const char* labels[] = {"Сохранить экран", "Сохранить график целиком", "Печать", "Предварительный просмотр печати"};
    for (int i = 0; i < 4; ++i)
    {
        const wxToolBarToolBase* tool = toolbar->GetToolByPos(i);
        EXPECT_EQ(tool->GetId(), ids[i]);
        EXPECT_EQ(tool->GetLabel().utf8_string(), labels[i]);
        EXPECT_EQ(tool->GetShortHelp().utf8_string(), labels[i]);
    }
    EXPECT_NE(fixture.frame->GetStatusBar(), nullptr);
    EXPECT_EQ(fixture.Canvas()->GetName(), "VCanvas");
    // With this style wxWidgets does not erase the background before a paint; the paint handler
    // has to cover the whole canvas.
    EXPECT_EQ(fixture.Canvas()->GetBackgroundStyle(), wxBG_STYLE_PAINT);
    EXPECT_EQ(fixture.frame->GetName(), "VDrawingFrame");
}

TEST(DrawingFrame, ToolActionsJoinTheToolbarAndFollowTheirEnabledState)
{
    FrameFixture fixture;
    auto first = std::make_shared<VTestAction>(L"Масштаб");
    auto second = std::make_shared<VTestAction>(L"Отметка");
    first->SetIcon(SAVE_SCREEN_XPM);
    second->SetIcon(PRINT_XPM);
    fixture.drawing->AddToolAction(first);
    fixture.drawing->AddToolAction(second);
    fixture.Show();

    wxToolBar* toolbar = fixture.frame->GetToolBar();
    // Four fixed tools, one separator and the drawing's two actions. An action's identifier is
    // ID_FIRST_TOOL_ACTION plus its index in the drawing's list.
    ASSERT_EQ(toolbar->GetToolsCount(), 7u);
    EXPECT_TRUE(toolbar->GetToolByPos(4)->IsSeparator());
    EXPECT_EQ(toolbar->GetToolByPos(5)->GetId(), ID_FIRST_TOOL_ACTION);
    EXPECT_EQ(toolbar->GetToolByPos(6)->GetShortHelp().utf8_string(), "Отметка");

    second->enabled = false;
    // Sends the update events now instead of waiting for idle time, so the tools take over the
    // changed enabled state before the check.
    fixture.frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_TRUE(toolbar->GetToolEnabled(ID_FIRST_TOOL_ACTION));
    EXPECT_FALSE(toolbar->GetToolEnabled(ID_FIRST_TOOL_ACTION + 1));

    fixture.Command(ID_FIRST_TOOL_ACTION);
    EXPECT_EQ(first->runs, 1);
    // The command is sent to the frame directly and so bypasses the greyed-out tool: the handler
    // has to check the enabled state itself.
    fixture.Command(ID_FIRST_TOOL_ACTION + 1);
    EXPECT_EQ(second->runs, 0);
}

TEST(DrawingFrame, ScrollingMovesTheOriginWithinTheDrawingRange)
{
    FrameFixture fixture;
    fixture.Show();
    VCanvas* canvas = fixture.Canvas();
    EXPECT_EQ(canvas->GetOrigin(), 100);
    // The bar spans the length of the range, 1100 - 100 = 1000.
    EXPECT_EQ(canvas->GetScrollRange(wxHORIZONTAL), 1000);

    // Each step starts from the origin the one before it left, so their order matters. A page is
    // 300 and a line or wheel step 3, a hundredth of it: 100 + 300 = 400, then 403. The thumb at
    // 850 gives 100 + 850 = 950; a further page would reach 1250, beyond 1100, and is refused. End
    // puts the last page at the right edge, 1100 - 300 = 800.
    struct Step
    {
        const char* what;
        std::function<void()> run;
        double origin;
    } steps[] = {
        {"page down", [&] { fixture.Scroll(wxEVT_SCROLLWIN_PAGEDOWN); }, 400},
        {"line down", [&] { fixture.Scroll(wxEVT_SCROLLWIN_LINEDOWN); }, 403},
        {"vertical line up does nothing", [&] { fixture.Scroll(wxEVT_SCROLLWIN_LINEUP, wxVERTICAL); }, 403},
        {"line up", [&] { fixture.Scroll(wxEVT_SCROLLWIN_LINEUP); }, 400},
        {"wheel of 0 counts as positive", [&] { fixture.Wheel(0); }, 397},
        {"wheel back", [&] { fixture.Wheel(-120); }, 400},
        {"page up near the start stops at min x", [&] { fixture.Scroll(wxEVT_SCROLLWIN_PAGEUP); }, 100},
        {"thumb", [&] { fixture.Scroll(wxEVT_SCROLLWIN_THUMBTRACK, wxHORIZONTAL, 850); }, 950},
        {"page down past max x does nothing", [&] { fixture.Scroll(wxEVT_SCROLLWIN_PAGEDOWN); }, 950},
        {"End", [&] { fixture.Key(wxEVT_KEY_DOWN, WXK_END); }, 800},
        {"Home", [&] { fixture.Key(wxEVT_KEY_DOWN, WXK_HOME); }, 100},
        {"ctrl+End goes to the drawing", [&] { fixture.Key(wxEVT_KEY_DOWN, WXK_END, true); }, 100},
    };
    for (const auto& step : steps)
    {
        step.run();
        EXPECT_DOUBLE_EQ(canvas->GetOrigin(), step.origin) << step.what;
    }
    EXPECT_EQ(canvas->GetScrollPos(wxHORIZONTAL), 0);
    // Only Ctrl+End was passed on; plain End and Home were used up by the canvas for scrolling.
    ASSERT_EQ(fixture.drawing->keys.size(), 1u);
    EXPECT_TRUE(fixture.drawing->keys[0].ctrl);

    // A key handled by the drawing may move its origin. The canvas then takes over the reported
    // 555 and sets the bar to 555 - 100 = 455.
    fixture.drawing->xOrigin = 555;
    fixture.Key(wxEVT_KEY_DOWN, WXK_TAB);
    EXPECT_DOUBLE_EQ(canvas->GetOrigin(), 555);
    // Home scrolls on the press only, so its release goes to the drawing like any other key.
    fixture.Key(wxEVT_KEY_UP, WXK_HOME);
    EXPECT_EQ(fixture.drawing->keys.size(), 3u) << "Tab and the release reach the drawing";
    EXPECT_EQ(canvas->GetScrollPos(wxHORIZONTAL), 455);
}

TEST(DrawingFrame, BaseDrawingWithoutRangeKeepsTheOriginAtZero)
{
    FrameFixture fixture(0, 0, 0);
    fixture.Show();
    fixture.Wheel(120);
    fixture.Key(wxEVT_KEY_DOWN, WXK_END);
    fixture.Key(wxEVT_KEY_DOWN, WXK_HOME);
    EXPECT_EQ(fixture.Canvas()->GetOrigin(), 0);
    // The bar is set to range 0; the toolkit keeps at least the thumb.
    EXPECT_LE(fixture.Canvas()->GetScrollRange(wxHORIZONTAL), 1);
}

TEST(DrawingFrame, PopupMenuListsOnlyEnabledActionsUnderTheirOwnIdentifiers)
{
    FrameFixture fixture;
    std::vector<std::shared_ptr<VTestAction>> actions;
    for (int i = 0; i < 4; ++i)
    {
        // Only the last of the four actions is enabled.
        actions.push_back(std::make_shared<VTestAction>(L"Действие " + std::to_wstring(i), i == 3));
        fixture.drawing->AddPopupAction(actions.back());
    }
    fixture.Show();
    fixture.frame->BuildPopupMenu();
    const wxMenu& menu = fixture.frame->GetPopupMenu();
    ASSERT_EQ(menu.GetMenuItemCount(), 1u);
    // The identifier is 30000 plus the index in the drawing's list, not the position in the menu.
    // The single entry shown is action 3, hence 30003, and a choice still finds the right action
    // when others are left out.
    EXPECT_EQ(menu.FindItemByPosition(0)->GetId(), 30003);
    EXPECT_EQ(menu.FindItemByPosition(0)->GetItemLabelText().utf8_string(), "Действие 3");

    actions[3]->confirm = true;
    {
        // Each answer has a block of its own, so the recorder for No is gone before the one for
        // Yes starts.
        VModalDialogRecorder no(wxID_NO);
        wxCommandEvent event(wxEVT_MENU, 30003);
        fixture.frame->GetEventHandler()->ProcessEvent(event);
        ASSERT_EQ(no.GetDialogs().size(), 1u);
        EXPECT_EQ(no.GetDialogs()[0].title.utf8_string(), "Внимание");
        EXPECT_EQ(no.GetDialogs()[0].message.utf8_string(), "Удалить отметку?");
    }
    EXPECT_EQ(actions[3]->runs, 0);
    {
        VModalDialogRecorder yes(wxID_YES);
        wxCommandEvent event(wxEVT_MENU, 30003);
        fixture.frame->GetEventHandler()->ProcessEvent(event);
    }
    EXPECT_EQ(actions[3]->runs, 1);

    actions[3]->confirm = false;
    // The exception must not leave the event handler: the frame catches it and shows its text in a
    // message box.
    actions[3]->fails = true;
    VModalDialogRecorder errors;
    wxCommandEvent event(wxEVT_MENU, 30003);
    fixture.frame->GetEventHandler()->ProcessEvent(event);
    ASSERT_EQ(errors.GetDialogs().size(), 1u);
    EXPECT_EQ(errors.GetDialogs()[0].message.utf8_string(), "action failed");
    EXPECT_TRUE(fixture.frame->IsShown()) << "a failed action leaves the frame open";
}

TEST(DrawingFrame, ClosingAsksOnlyAboutChangedData)
{
    {
        FrameFixture fixture;
        fixture.Show();
        VModalDialogRecorder recorder;
        // Close(false) lets the close handler veto, and the result tells whether the window
        // closed.
        EXPECT_TRUE(fixture.frame->Close(false));
        EXPECT_TRUE(recorder.GetDialogs().empty());
        fixture.frame = new VDrawingFrame(nullptr, wxID_ANY, "next");
    }
    FrameFixture fixture;
    fixture.drawing->modified = true;
    fixture.Show();
    {
        VModalDialogRecorder cancel(wxID_CANCEL);
        EXPECT_FALSE(fixture.frame->Close(false));
        ASSERT_EQ(cancel.GetDialogs().size(), 1u);
        EXPECT_EQ(cancel.GetDialogs()[0].message.utf8_string(),
                  "Были внесены изменения в исходные данные. Сохранить?");
    }
    // Cancel both keeps the window open and leaves the changes unapplied, so the same frame can be
    // closed again below.
    EXPECT_EQ(fixture.drawing->applied, 0);
    {
        VModalDialogRecorder yes(wxID_YES);
        EXPECT_TRUE(fixture.frame->Close(false));
    }
    EXPECT_EQ(fixture.drawing->applied, 1);
    // Lets the deferred deletion of the closed frame run before its pointer is replaced.
    PumpEvents();
    fixture.frame = new VDrawingFrame(nullptr, wxID_ANY, "next");
}

TEST(DrawingFrame, SavedKindFollowsTheFilterEntryNotTheTypedExtension)
{
    FrameFixture fixture;
    fixture.drawing->SetSize(120, 80);
    fixture.Show();
    const auto folder = TemporaryScratchPath("tg-drawing-frame-");
    std::filesystem::create_directories(folder);
    const auto path = folder / "screen.png";
    // Removes any earlier file, so the text read below can only come from this save.
    std::filesystem::remove(path);
    {
        // Filter entry 2 is SVG although the path ends in .png; the file's content shows which of
        // the two decided.
        VModalDialogRecorder recorder(SaveAs(path.string(), 2));
        fixture.Command(ID_SAVE_SCREEN);
        ASSERT_EQ(recorder.GetDialogs().size(), 1u);
        EXPECT_EQ(recorder.GetDialogs()[0].title.utf8_string(), "Сохранить");
    }
    std::ifstream file(path);
    const std::string text((std::istreambuf_iterator<char>(file)), {});
    EXPECT_NE(text.find("<svg"), std::string::npos);
    {
        VModalDialogRecorder recorder(SaveAs((folder / "all.pdf").string(), 0));
        fixture.Command(ID_SAVE_WHOLE);
    }
    // The whole drawing is saved through SavePages(), which only records its arguments here, so no
    // PDF file is written.
    EXPECT_EQ(fixture.drawing->savedKind, SAVE_PDF);
    EXPECT_EQ(fixture.drawing->savedPages, (folder / "all.pdf").string());
    {
        VModalDialogRecorder cancel(wxID_CANCEL);
        // Clears the value of the save before, so the check after the cancelled dialog does not
        // see the old kind.
        fixture.drawing->savedKind = 0;
        fixture.Command(ID_SAVE_WHOLE);
    }
    EXPECT_EQ(fixture.drawing->savedKind, 0);
}

TEST(DrawingFrame, PaintShowsTheDrawingAndScalesItOnce)
{
    FrameFixture fixture;
    fixture.drawing->AddPopupAction(std::make_shared<VTestAction>(L"Действие"));
    fixture.Show();
    // Show() has already let the window paint; this asks for one more paint, which must not scale
    // the drawing again.
    fixture.Canvas()->Refresh();
    fixture.Canvas()->Update();
    PumpEvents();
    EXPECT_GT(fixture.drawing->draws, 0);
    EXPECT_EQ(fixture.drawing->autoScales, 1);
    // The first page starts at the minimum x, and the canvas passes that origin on to the drawing.
    EXPECT_EQ(fixture.drawing->scrolledTo, 100);
    EXPECT_EQ(fixture.drawing->GetWidth(), fixture.Canvas()->GetClientSize().x);
    const auto picture = std::filesystem::path(CapturePath("drawing-frame.png"));
    EXPECT_TRUE(CaptureScreen(picture.string())) << picture;
}

TEST(DrawingFrame, PaintErrorIsShownAndAsksTheFrameToClose)
{
    FrameFixture fixture;
    fixture.drawing->failRender = true;
    bool closeAsked = false;
    fixture.frame->Bind(wxEVT_CLOSE_WINDOW,
                        [&](wxCloseEvent& event)
                        {
                            closeAsked = true;
                            // Skip() passes the event on to the frame's own close handler; without
                            // it this handler would swallow the close and the frame would stay.
                            event.Skip();
                        });
    // Must be in place before Show(), because the first paint, and with it the error dialog,
    // happens inside that call.
    VModalDialogRecorder recorder;
    fixture.Show();
    EXPECT_TRUE(closeAsked);
    ASSERT_FALSE(recorder.GetDialogs().empty());
    EXPECT_EQ(recorder.GetDialogs()[0].message.utf8_string(), "render failed");
    // The frame has destroyed itself.
    fixture.frame = new VDrawingFrame(nullptr, wxID_ANY, "next");
}
