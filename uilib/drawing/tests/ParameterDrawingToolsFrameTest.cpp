// A parameter drawing of a test-kit ride with its curve marking tool and the commands of every built drawing, in
// the graph window on the test display: keys, the toolbar and the context menu reach the actions, and what the
// window shows afterwards is checked in its pixels at the first curve's marks.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <vector>
#include <wx/bitmap.h>
#include <wx/toolbar.h>

#include "calclib/situation/VCurve.h"
#include "calclib/situation/VCurveList.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "grlib/elements/VFrameElements.h"
#include "grlib/paramdrawing/DrawingCommands.h"
#include "grlib/paramdrawing/DrawingIcons.h"
#include "grlib/paramdrawing/tests/ToolDrawingFixture.h"
#include "uilib/common/tests/WxTestApp.h"
#include "uilib/drawing/VDrawingFrame.h"

namespace
{
class ParameterDrawingToolsFrame : public ToolDrawingTest
{
protected:
    void SetUp() override
    {
        ToolDrawingTest::SetUp();
        EnsureWxStarted();
        Open({"ride.c4f"}, true);
        drawing->GetLayer(L"Background")->AddElement(std::make_shared<VBackgroundElement>(0xffffffff));
        AddShiftHoldSwitch(*drawing, selection);
        AddDrawingActions(*drawing, selection);
        Tool(L"CURVE_MARKS(CURVE_MARKS)");
        AddXScaleActions(*drawing);
        // The marks' curvature within the area's height: a fixed range that the first repaint fits.
        double top = 0;
        for (std::uint64_t i = 0; i < Curves().GetCount(); ++i)
            for (const auto& mark : Curves().GetItem(i).GetPlanMarks())
                top = std::max(top, std::fabs(mark.value));
        axes->SetMinY(-1.5 * top);
        axes->SetMaxY(1.5 * top);
        // Away from the corner where the other window tests of the display open theirs: the checks read the
        // screen.
        frame = new VDrawingFrame(nullptr, wxID_ANY, wxString::FromUTF8("Кривые"), wxPoint(660, 400));
        frame->SetDrawing(drawing);
        frame->SetClientSize(900, 500);
        frame->Show();
        PumpEvents();
    }
    void TearDown() override
    {
        if (frame)
            DestroyMadeWindow(frame);
        ToolDrawingTest::TearDown();
    }
    // A table that the station-way edits stand for.
    void CreateTables() override { Run({"recreate table graph_edits (id integer)"}); }
    // Rows of the table as a fresh transaction sees them.
    std::int64_t CommittedEdits()
    {
        VIBTransaction reading;
        db->StartTransaction(reading);
        VIBDataHandlerParameter rows;
        db->ExecuteQuery(reading, "select count(*) from graph_edits", rows);
        db->Rollback(reading);
        return rows.GetField(0, 0).GetInt();
    }
    // An edit in the drawing's transaction, then the window closed with the answer to its question; whether it
    // closed.
    bool EditAndClose(VIBTransaction& transaction, int answer, std::vector<VShownDialog>& asked)
    {
        db->ExecuteImmediate(transaction, "insert into graph_edits (id) values (1)");
        VModalDialogRecorder boxes(answer);
        const bool closed = frame->Close();
        asked = boxes.GetDialogs();
        return closed;
    }
    VCanvas* Canvas() const { return frame->GetCanvas(); }
    VCurveList& Curves() const { return Ride().GetCurveList(PRM_CURVE_MARKS); }
    void CanvasMotion(int x, int y)
    {
        wxMouseEvent event(wxEVT_MOTION);
        event.m_x = x;
        event.m_y = y;
        event.SetEventObject(Canvas());
        Canvas()->GetEventHandler()->ProcessEvent(event);
    }
    void CanvasKey(int code)
    {
        wxKeyEvent event(wxEVT_KEY_DOWN);
        event.m_keyCode = code;
        event.SetEventObject(Canvas());
        Canvas()->GetEventHandler()->ProcessEvent(event);
    }
    void Command(wxEventType type, int id)
    {
        wxCommandEvent event(type, id);
        event.SetEventObject(frame);
        frame->GetEventHandler()->ProcessEvent(event);
    }
    // The canvas as the display shows it after the pending repaints.
    // The canvas captured once it shows what the check expects (the X server of a loaded machine repaints late).
    wxImage Screen(const std::string& name, const std::function<bool(const wxImage&)>& shows)
    {
        frame->Raise();
        Canvas()->Refresh();
        Canvas()->Update();
        PumpEvents();
        return CaptureWindowUntil(*Canvas(), CapturePath(name), shows);
    }
    // The canvas with or without the marks at the columns.
    wxImage ScreenWithMarks(const std::string& name, const std::vector<double>& columns, bool shown)
    {
        return Screen(name, [&](const wxImage& screen) {
            return std::ranges::all_of(columns, [&](double x) { return (MarkPixelsAt(screen, x) > 0) == shown; });
        });
    }
    // The device x of a plan mark of a curve on the canvas.
    double MarkColumn(std::uint64_t curve, std::size_t mark) const
    {
        const auto& marks = Curves().GetItem(curve).GetPlanMarks();
        return axes->XToDevice(Ride().GetAbsCoord().GetItem(marks.at(mark).index));
    }
    // Blue outline and green fill of the curve marks in a band of columns around x.
    static long MarkPixelsAt(const wxImage& screen, double x)
    {
        const int left = std::clamp(static_cast<int>(x) - 6, 0, screen.GetWidth() - 1);
        const int width = std::min(13, screen.GetWidth() - left);
        const wxImage band = screen.GetSubImage(wxRect(left, 0, width, screen.GetHeight()));
        return CountPixelsNear(band, *wxBLUE, 60) + CountPixelsNear(band, wxColour(0, 255, 0), 60);
    }
    int ToolId(const std::wstring& name) const
    {
        for (std::size_t i = 0; i < drawing->GetToolActionCount(); ++i)
            if (drawing->GetToolAction(i)->GetName() == name)
                return ID_FIRST_TOOL_ACTION + static_cast<int>(i);
        return -1;
    }

    VDrawingFrame* frame = nullptr;
};
} // namespace

TEST_F(ParameterDrawingToolsFrame, TheZoomKeyReachesEveryAxesAndTheWindowShowsTheMarksThatCameIntoView)
{
    ASSERT_GE(Curves().GetCount(), 1u);
    const double scale = axes->GetScaleX();
    // Zoomed out until the first curve's last mark lies within the canvas.
    int presses = 0;
    while (MarkColumn(0, Curves().GetItem(0).GetPlanMarks().size() - 1) > Canvas()->GetClientSize().x - 20 &&
           presses < 40)
    {
        CanvasKey('-');
        ++presses;
    }
    ASSERT_GT(presses, 0) << "the first curve starts beyond the first screen";
    EXPECT_GT(axes->GetScaleX(), scale);
    std::vector<double> columns;
    for (std::size_t mark = 0; mark < Curves().GetItem(0).GetPlanMarks().size(); ++mark)
        columns.push_back(MarkColumn(0, mark));
    const wxImage screen = ScreenWithMarks("tools-zoomed.png", columns, true);
    ASSERT_TRUE(screen.IsOk());
    for (std::size_t mark = 0; mark < columns.size(); ++mark)
        EXPECT_GT(MarkPixelsAt(screen, columns[mark]), 0) << "mark " << mark;

    // Plus zooms back in as far.
    for (int i = 0; i < presses; ++i)
        CanvasKey('+');
    EXPECT_EQ(axes->GetScaleX(), scale);
}

TEST_F(ParameterDrawingToolsFrame, TheToolbarDeletesEveryCurveAfterAskingAndTheMarksVanish)
{
    drawing->SetScaleXAll(1000);
    const wxImage marked =
        Screen("tools-marked.png", [&](const wxImage& screen) { return MarkPixelsAt(screen, MarkColumn(0, 0)) > 0; });
    const double column = MarkColumn(0, 0);
    ASSERT_GT(MarkPixelsAt(marked, column), 0);

    const int id = ToolId(L"Удалить все кривые");
    ASSERT_GE(id, ID_FIRST_TOOL_ACTION);
    const wxToolBarToolBase* tool = frame->GetToolBar()->FindById(id);
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->GetShortHelp().utf8_string(), "Удалить все кривые");
    {
        VModalDialogRecorder no(wxID_NO);
        Command(wxEVT_TOOL, id);
        ASSERT_EQ(no.GetDialogs().size(), 1u);
        EXPECT_EQ(no.GetDialogs()[0].message.utf8_string(), "Разметка всех кривых будет удалена. Продолжить?");
    }
    EXPECT_GT(Curves().GetCount(), 0u);
    {
        VModalDialogRecorder yes(wxID_YES);
        Command(wxEVT_TOOL, id);
    }
    EXPECT_EQ(Curves().GetCount(), 0u);
    EXPECT_EQ(MarkPixelsAt(ScreenWithMarks("tools-deleted.png", {column}, false), column), 0);
}

TEST_F(ParameterDrawingToolsFrame, TheMenuOffersTheDrawingsCurveCommandsAndDeletesTheActiveCurve)
{
    drawing->SetScaleXAll(1000);
    Curves().SetActiveCurve(0);
    selection->SetStart(100, 0);
    selection->SetEnd(500, 0);
    const std::uint64_t count = Curves().GetCount();
    const double column = MarkColumn(0, 0);
    ASSERT_GT(MarkPixelsAt(ScreenWithMarks("tools-menu-before.png", {column}, true), column), 0);

    CanvasMotion(450, 250);
    drawing->UpdateActions(450, 250);
    frame->BuildPopupMenu();
    const wxMenu& menu = frame->GetPopupMenu();
    int deleteId = -1;
    std::vector<std::string> labels;
    for (std::size_t i = 0; i < menu.GetMenuItemCount(); ++i)
    {
        const wxMenuItem* item = menu.FindItemByPosition(i);
        labels.push_back(item->GetItemLabelText().utf8_string());
        if (labels.back() == "Удалить кривую (Delete)")
            deleteId = item->GetId();
    }
    // The enabled entries: the drawing's own first, then those of the axes under the mouse.
    EXPECT_EQ(labels.front(), "Копировать параметры в новый файл [ride.c4f]");
    EXPECT_NE(std::ranges::find(labels, "Масштаб по умолчанию"), labels.end());
    ASSERT_GE(deleteId, ID_FIRST_MENU_ACTION);
    {
        VModalDialogRecorder yes(wxID_YES);
        Command(wxEVT_MENU, deleteId);
        ASSERT_EQ(yes.GetDialogs().size(), 1u);
        EXPECT_EQ(yes.GetDialogs()[0].title.utf8_string(), "Внимание");
    }
    EXPECT_EQ(Curves().GetCount(), count - 1);
    EXPECT_EQ(MarkPixelsAt(ScreenWithMarks("tools-menu-after.png", {column}, false), column), 0);
}

TEST_F(ParameterDrawingToolsFrame, PagingDownShowsTheNextPagesMarksWhereThePageLengthPutsThem)
{
    ASSERT_GE(Curves().GetCount(), 2u);
    const wxImage first =
        Screen("tools-page-1.png", [&](const wxImage& screen) { return MarkPixelsAt(screen, MarkColumn(0, 0)) > 0; });
    const double firstColumn = MarkColumn(0, 0);
    ASSERT_GT(MarkPixelsAt(first, firstColumn), 0) << "the first curve on the first page";
    const double length = drawing->GetPageLength();
    for (int page = 0; page < 2; ++page)
    {
        wxScrollWinEvent event(wxEVT_SCROLLWIN_PAGEDOWN, 0, wxHORIZONTAL);
        event.SetEventObject(Canvas());
        Canvas()->GetEventHandler()->ProcessEvent(event);
    }
    // The canvas takes its new origin when it repaints.
    const std::size_t marks = Curves().GetItem(1).GetPlanMarks().size();
    const wxImage third = Screen("tools-page-3.png", [&](const wxImage& screen) {
        if (MarkPixelsAt(screen, firstColumn) != 0)
            return false;
        for (std::size_t mark = 0; mark < marks; ++mark)
            if (MarkPixelsAt(screen, MarkColumn(1, mark)) == 0)
                return false;
        return true;
    });
    EXPECT_NEAR(drawing->GetXOrigin(), drawing->GetMinX() + 2 * length, 1e-6);
    // The second curve's marks stand where the origin of the third page puts them, the first curve's are gone.
    for (std::size_t mark = 0; mark < marks; ++mark)
    {
        const double column = MarkColumn(1, mark);
        ASSERT_GT(column, 0);
        ASSERT_LT(column, Canvas()->GetClientSize().x);
        EXPECT_GT(MarkPixelsAt(third, column), 0) << "mark " << mark;
    }
    EXPECT_EQ(MarkPixelsAt(third, firstColumn), 0);
}

// Closing the window: "Отмена" keeps it open with its edits, "Нет" drops them at once (the main window may close
// its database next), "Да" commits them.
TEST_F(ParameterDrawingToolsFrame, ClosingAfterNoDropsTheDatabaseEditsAndAfterYesCommitsThem)
{
    const std::size_t open = db->GetOpenTransactionCount();
    const std::shared_ptr<VIBTransaction> transaction = drawing->GetTransaction();
    std::vector<VShownDialog> asked;
    ASSERT_FALSE(EditAndClose(*transaction, wxID_CANCEL, asked));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].message.utf8_string(), "Были внесены изменения в исходные данные. Сохранить?");
    EXPECT_EQ(asked[0].title.utf8_string(), "Внимание");
    EXPECT_EQ(Canvas()->GetDrawing(), drawing) << "still open";

    // The window is the drawing's only holder, as in the workstation.
    const std::weak_ptr<VParameterDrawing> held = drawing;
    drawing.reset();
    ASSERT_TRUE(EditAndClose(*transaction, wxID_NO, asked));
    EXPECT_TRUE(held.expired()) << "the drawing goes with the window's close, not at its later deletion";
    EXPECT_EQ(db->GetOpenTransactionCount(), open - 1) << "its transaction ended";
    EXPECT_EQ(CommittedEdits(), 0);
    frame = nullptr;
}

TEST_F(ParameterDrawingToolsFrame, ClosingAfterYesCommitsTheDatabaseEdits)
{
    std::vector<VShownDialog> asked;
    ASSERT_TRUE(EditAndClose(*drawing->GetTransaction(), wxID_YES, asked));
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_EQ(CommittedEdits(), 1);
    frame = nullptr;
}

TEST(ParameterDrawingIcons, EveryToolbarPictureIsA22By22Bitmap)
{
    EnsureWxStarted();
    for (const char* const* icon : {SAVE_XPM, CURSOR_XPM, YELLOW_LIGHTNING_XPM, RED_LIGHTNING_XPM, GREEN_LIGHTNING_XPM,
                                    BLUE_LIGHTNING_XPM, DELETE_ALL_XPM, SHIFT_LEFT_XPM, SHIFT_RIGHT_XPM, COMPRESS_XPM,
                                    STRETCH_XPM, X_SCALE_XPM, ZOOM_IN_XPM, ZOOM_OUT_XPM})
    {
        SCOPED_TRACE(icon[0]);
        const wxBitmap bitmap(icon);
        ASSERT_TRUE(bitmap.IsOk());
        EXPECT_EQ(bitmap.GetWidth(), 22);
        EXPECT_EQ(bitmap.GetHeight(), 22);
    }
}
