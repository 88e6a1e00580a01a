// A parameter drawing in the graph window: a key press, a menu choice and a toolbar click reach the drawing's
// own actions through the window.

#include <gtest/gtest.h>

#include <wx/toolbar.h>

#include "grlib/actions/VDataActions.h"
#include "grlib/drawing/VArea.h"
#include "grlib/drawing/VAxes.h"
#include "grlib/paramdrawing/DrawingCommands.h"
#include "grlib/paramdrawing/VParameterDrawing.h"
#include "grlib/providers/VSelectionInfo.h"
#include "grlib/providers/VVectorData.h"
#include "uilib/common/tests/WxTestApp.h"
#include "uilib/drawing/DrawingFrameIcons.h"
#include "uilib/drawing/VDrawingFrame.h"

namespace
{
// A point list that can be emptied.
// Counts its runs.
class VCountingAction : public VAction
{
public:
    void Execute() override { ++runs; }
    int runs = 0;
};

class VErasablePoints : public VVectorData
{
public:
    bool DeleteAll() override
    {
        Clear();
        return true;
    }
};

// One framed area over the whole 400 × 300 canvas, its axes with the fixed y range -50 to 50, and a toolbar
// action that deletes the points of a list.
struct ParameterFrameFixture
{
    ParameterFrameFixture()
    {
        EnsureWxStarted();
        frame = new VDrawingFrame(nullptr, wxID_ANY, wxString::FromUTF8("Уровень"));
        drawing->CreateLayers();
        area = drawing->AddArea(VAreaDescription(L"Уровень"));
        area->SetPosition(0, 0);
        area->SetSize(400, 300);
        axes = drawing->CreateAxes(area, VAxesDescription());
        axes->SetMinY(-50);
        axes->SetMaxY(50);
        axes->SelectScaleY(1);
        points->AddPoint(10, 1, 0);
        points->AddPoint(20, 2, 0);
        drawing->AddToolbarAction(std::make_shared<VDeleteAllAction>(points, L"Удалить все"), PRINT_XPM);
        frame->SetDrawing(drawing);
        frame->Show();
        PumpEvents();
    }
    ~ParameterFrameFixture()
    {
        frame->Destroy();
        PumpEvents();
    }
    VCanvas* Canvas() const { return frame->GetCanvas(); }
    void MoveMouse(int x, int y)
    {
        wxMouseEvent event(wxEVT_MOTION);
        event.m_x = x;
        event.m_y = y;
        event.SetEventObject(Canvas());
        Canvas()->GetEventHandler()->ProcessEvent(event);
    }
    void Press(int code, bool ctrl = false, bool shift = false)
    {
        wxKeyEvent event(wxEVT_KEY_DOWN);
        event.m_keyCode = code;
        event.m_controlDown = ctrl;
        event.m_shiftDown = shift;
        event.SetEventObject(Canvas());
        Canvas()->GetEventHandler()->ProcessEvent(event);
    }
    void Command(wxEventType type, int id)
    {
        wxCommandEvent event(type, id);
        event.SetEventObject(frame);
        frame->GetEventHandler()->ProcessEvent(event);
    }

    VDrawingFrame* frame;
    std::shared_ptr<VParameterDrawing> drawing = std::make_shared<VParameterDrawing>();
    std::shared_ptr<VArea> area;
    std::shared_ptr<VAxes> axes;
    std::shared_ptr<VErasablePoints> points = std::make_shared<VErasablePoints>();
};
} // namespace

TEST(ParameterDrawingFrame, AKeyPressZoomsTheAxesUnderTheMouse)
{
    ParameterFrameFixture fixture;
    const double scale = fixture.axes->GetScaleY();
    fixture.Press('Z');
    EXPECT_EQ(fixture.axes->GetScaleY(), scale) << "the mouse is not over the area";
    fixture.MoveMouse(200, 150);
    fixture.Press('Z');
    EXPECT_LT(fixture.axes->GetScaleY(), scale);
    fixture.Press(WXK_UP);
    EXPECT_EQ(fixture.axes->GetZeroPositionY(), 51);
}

TEST(ParameterDrawingFrame, TheMenuOffersTheEnabledAxesActionsAndRunsTheChosenOne)
{
    ParameterFrameFixture fixture;
    fixture.MoveMouse(200, 150);
    fixture.drawing->UpdateActions(200, 150);
    fixture.frame->BuildPopupMenu();
    const wxMenu& menu = fixture.frame->GetPopupMenu();
    // The flat list has no data range: "Автоматический масштаб" (30000) is left out.
    ASSERT_EQ(menu.GetMenuItemCount(), 3u);
    EXPECT_EQ(menu.FindItemByPosition(0)->GetId(), 30001);
    EXPECT_EQ(menu.FindItemByPosition(0)->GetItemLabelText().utf8_string(), "Масштаб по умолчанию");
    EXPECT_EQ(menu.FindItemByPosition(1)->GetItemLabelText().utf8_string(), "Уменьшить масштаб по оси Y (Z)");

    fixture.axes->SetZeroPositionY(80);
    // Disabled after the menu opened: the choice does nothing.
    fixture.axes->SetMaxY(-50);
    fixture.Command(wxEVT_MENU, 30001);
    EXPECT_EQ(fixture.axes->GetZeroPositionY(), 80);
    fixture.axes->SetMaxY(50);
    fixture.Command(wxEVT_MENU, 30001);
    // The fixed range fits: its middle 0 on the zero line at half height, both ends inside the area.
    EXPECT_EQ(fixture.axes->GetZeroPositionY(), 50);
    EXPECT_GE(fixture.axes->YToDevice(50), 0);
    EXPECT_LE(fixture.axes->YToDevice(-50), 300);
}

TEST(ParameterDrawingFrame, AToolbarClickAsksFirstAndThenRunsTheAction)
{
    ParameterFrameFixture fixture;
    const int tools = static_cast<int>(fixture.frame->GetToolBar()->GetToolsCount());
    const wxToolBarToolBase* tool = fixture.frame->GetToolBar()->GetToolByPos(tools - 1);
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->GetId(), 20000);
    EXPECT_EQ(tool->GetShortHelp().utf8_string(), "Удалить все");
    {
        VModalDialogRecorder no(wxID_NO);
        fixture.Command(wxEVT_TOOL, 20000);
        ASSERT_EQ(no.GetDialogs().size(), 1u);
        EXPECT_EQ(no.GetDialogs()[0].title.utf8_string(), "Внимание");
        EXPECT_EQ(no.GetDialogs()[0].message.utf8_string(), "Данные будут удалены. Продолжить?");
    }
    EXPECT_EQ(fixture.points->GetCount(), 2u);
    {
        VModalDialogRecorder yes(wxID_YES);
        fixture.Command(wxEVT_TOOL, 20000);
    }
    EXPECT_EQ(fixture.points->GetCount(), 0u);
}

TEST(ParameterDrawingFrame, OneKeyPressRunsOneCommandAndEverySwitchOnShift)
{
    ParameterFrameFixture fixture;
    // Two tools of one drawing may bind the same key: the first enabled command takes the press.
    const struct
    {
        int code;
        bool ctrl;
    } cases[] = {{' ', false}, {WXK_UP, true}, {WXK_DOWN, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.code);
        const VKeyCombination key{c.code, false, c.ctrl, false};
        auto first = std::make_shared<VCountingAction>();
        auto second = std::make_shared<VCountingAction>();
        for (const auto& action : {first, second})
        {
            action->AddKey(key);
            fixture.drawing->AddEventHandler(EVENT_KEY_DOWN, action);
        }
        fixture.Press(c.code, c.ctrl);
        EXPECT_EQ(first->runs, 1);
        EXPECT_EQ(second->runs, 0);
    }
    // The Shift hold of the selection and the Shift release of a marks graph both follow one press.
    auto held = std::make_shared<VSelectionInfo>();
    auto released = std::make_shared<VSelectionInfo>();
    AddShiftHoldSwitch(*fixture.drawing, held);
    AddShiftReleaseSwitch(*fixture.drawing, released);
    released->SetActive(true);
    fixture.Press(WXK_SHIFT, false, true);
    EXPECT_TRUE(held->IsActive());
    EXPECT_FALSE(released->IsActive());
}
