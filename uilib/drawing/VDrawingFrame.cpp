/*
 * Turns window events into changes of one drawing and one x origin, then repaints from both. Mouse
 * and key events reach the canvas first, which hands them to the drawing or moves the origin
 * through SetOrigin; a paint scrolls the drawing to that origin and renders it to an image. The
 * canvas holds the drawing pointer and the frame reads it from there at each command, so once a
 * close has released it the command handlers find null and do nothing. Drawing actions travel as
 * command identifiers, a base plus the action's index, and the handlers subtract the base again.
 * SetDrawing needs a drawing that is not null.
 */
#include "uilib/drawing/VDrawingFrame.h"

#include <boost/format.hpp>
#include <wx/dcclient.h>
#include <wx/filedlg.h>
#include <wx/image.h>
#include <wx/msgdlg.h>
#include <wx/print.h>
#include <wx/printdlg.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>

#include "baselib/strlib/VException.h"
#include "grlib/drawing/CairoHelpers.h"
#include "grlib/drawing/VDrawing.h"
#include "grlib/drawing/VDrawingPrintout.h"
#include "uilib/common/ErrorBoxes.h"
#include "uilib/common/FileDialogPath.h"
#include "uilib/drawing/DrawingFrameIcons.h"

namespace
{
// The literals here are UTF-8, so they are converted explicitly and do not depend on the current
// locale.
wxString Text(const char* utf8)
{
    return wxString::FromUTF8(utf8);
}

VKeyCombination KeyCombination(const wxKeyEvent& event)
{
    VKeyCombination combination;
    combination.key = event.GetKeyCode();
    combination.alt = event.AltDown();
    combination.ctrl = event.ControlDown();
    combination.shift = event.ShiftDown();
    return combination;
}

} // namespace

VCanvas::VCanvas(wxWindow* parent, wxWindowID id)
    : wxScrolledCanvas(parent, id, wxDefaultPosition, wxDefaultSize, 0, Text("VCanvas"))
{
    // With this style the system does not erase the background before a paint event, which would
    // flicker under the full-size bitmap drawn in PaintDrawing.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &VCanvas::OnPaint, this);
    Bind(wxEVT_SIZE, &VCanvas::OnSize, this);
    Bind(wxEVT_LEFT_DOWN, &VCanvas::OnLeftDown, this);
    Bind(wxEVT_LEFT_UP, &VCanvas::OnLeftUp, this);
    Bind(wxEVT_RIGHT_DOWN, &VCanvas::OnRightDown, this);
    Bind(wxEVT_RIGHT_UP, &VCanvas::OnRightUp, this);
    Bind(wxEVT_MOTION, &VCanvas::OnMotion, this);
    Bind(wxEVT_MOUSEWHEEL, &VCanvas::OnMouseWheel, this);
    Bind(wxEVT_KEY_DOWN, &VCanvas::OnKeyDown, this);
    Bind(wxEVT_KEY_UP, &VCanvas::OnKeyUp, this);
    Bind(wxEVT_SCROLLWIN_THUMBTRACK, &VCanvas::OnScrollThumbTrack, this);
    Bind(wxEVT_SCROLLWIN_LINEUP, &VCanvas::OnScrollLineUp, this);
    Bind(wxEVT_SCROLLWIN_LINEDOWN, &VCanvas::OnScrollLineDown, this);
    Bind(wxEVT_SCROLLWIN_PAGEUP, &VCanvas::OnScrollPageUp, this);
    Bind(wxEVT_SCROLLWIN_PAGEDOWN, &VCanvas::OnScrollPageDown, this);
}

void VCanvas::SetDrawing(std::shared_ptr<VDrawing> value)
{
    drawing = std::move(value);
    // The view starts at the left end. The origin is assigned directly, because SetOrigin would
    // check the new range but also skip a value equal to the old origin.
    origin = drawing->GetMinX();
    AdjustScrollbars();
}

void VCanvas::SetOrigin(double x)
{
    // An unchanged x returns early too, so repeated scroll events at one position cause no
    // repaint.
    if (!drawing || x < drawing->GetMinX() || x > drawing->GetMaxX() || x == origin)
        return;
    origin = x;
    Refresh(true);
}

void VCanvas::AdjustScrollbars()
{
    if (!drawing)
        return;
    // The bar works in whole x units counted from the drawing's minimum. With min 100, max 1100
    // and origin 350 the position is 250 in a range of 1000; a fraction of a unit is cut off in
    // the bar but stays in the origin.
    SetScrollbar(wxHORIZONTAL, static_cast<int>(origin - drawing->GetMinX()), 1,
                 static_cast<int>(drawing->GetMaxX() - drawing->GetMinX()), true);
}

// Close(false) sends a close event that may be refused, so a modified drawing still brings up the
// save question in VDrawingFrame::OnClose.
void VCanvas::FailAndClose()
{
    ShowCurrentError(nullptr);
    if (GetParent())
        GetParent()->Close(false);
}

void VCanvas::OnPaint(wxPaintEvent&)
{
    // A paint handler must create its wxPaintDC even when there is nothing to draw; otherwise the
    // area stays invalid on Windows and paint events keep coming. Hence it stands before the try
    // block and the check for a drawing.
    wxPaintDC dc(this);
    try
    {
        PaintDrawing(dc);
    }
    catch (...)
    {
        // PaintDrawing has been left by now, so its lock is free again when the close releases the
        // drawing.
        FailAndClose();
    }
}

void VCanvas::PaintDrawing(wxPaintDC& dc)
{
    if (!drawing)
        return;
    // Held to the end of the method, so scaling, resolution, size, scrolling and rendering form
    // one pass under the lock.
    const std::lock_guard drawingPass(DrawingPassLock());
    // The y scale is fitted once in the canvas's life, at the first paint that has a drawing.
    // Later paints keep the scale the user has chosen. The flag falls only after success, so a fit
    // that throws is tried again.
    if (firstPaint)
    {
        drawing->AutoScaleY();
        firstPaint = false;
    }
    // Resolution, size and scroll position must be set before RenderImage, which takes no
    // arguments and draws from the drawing's current state.
    const wxSize ppi = dc.GetPPI();
    drawing->SetResolution(ppi.x, ppi.y);
    const wxSize size = dc.GetSize();
    drawing->SetSize(size.x, size.y);
    drawing->ScrollTo(origin);
    VImageBuffer buffer = drawing->RenderImage();
    if (!buffer.HasData())
        return;
    // The last argument tells wxImage not to take over the pixels: they still belong to the
    // buffer, which must outlive the image. The bitmap made from the image has its own copy.
    const wxImage image(static_cast<int>(buffer.GetWidth()), static_cast<int>(buffer.GetHeight()), buffer.GetData(),
                        true);
    dc.DrawBitmap(wxBitmap(image), 0, 0, false);
}

void VCanvas::OnSize(wxSizeEvent& event)
{
    if (drawing)
    {
        wxClientDC dc(this);
        const wxSize ppi = dc.GetPPI();
        drawing->SetResolution(ppi.x, ppi.y);
        const wxSize size = dc.GetSize();
        drawing->SetSize(size.x, size.y);
    }
    event.Skip();
}

void VCanvas::PassMouse(std::uint32_t kind, wxMouseEvent& event)
{
    if (drawing)
    {
        // The position is in pixels of the canvas, not in the drawing's x units.
        VMouseEvent mouse(kind, event.GetX(), event.GetY());
        drawing->ProcessEvent(mouse);
        if (drawing->NeedsRedraw())
            Refresh(true);
    }
    // Skipping leaves the event to the default handling as well, such as taking the focus on a
    // click.
    event.Skip();
}

void VCanvas::OnLeftDown(wxMouseEvent& event)
{
    PassMouse(EVENT_MOUSE_LEFT_DOWN, event);
}

void VCanvas::OnLeftUp(wxMouseEvent& event)
{
    PassMouse(EVENT_MOUSE_LEFT_UP, event);
}

void VCanvas::OnRightDown(wxMouseEvent& event)
{
    PassMouse(EVENT_MOUSE_RIGHT_DOWN, event);
}

void VCanvas::OnMotion(wxMouseEvent& event)
{
    PassMouse(EVENT_MOUSE_MOTION, event);
}

void VCanvas::OnRightUp(wxMouseEvent& event)
{
    if (drawing)
    {
        // The actions are updated for the clicked point first, because the parent builds its popup
        // menu from the enabled ones as soon as it receives the event below.
        drawing->UpdateActions(event.GetX(), event.GetY());
        PassMouse(EVENT_MOUSE_RIGHT_UP, event);
    }
    // Mouse events do not climb to the parent by themselves, so the release is handed over
    // explicitly.
    if (GetParent())
        GetParent()->GetEventHandler()->ProcessEvent(event);
    // Dispatching to a parent's handler resets the skipped flag that PassMouse set, so it is set
    // again.
    event.Skip();
}

void VCanvas::OnMouseWheel(wxMouseEvent& event)
{
    if (drawing)
    {
        // One wheel event moves the view by a hundredth of a page, whatever the size of the
        // rotation. With a page of 200 and origin 50, a negative rotation gives 50 + 2 = 52 and a
        // positive one 48.
        const double step = event.GetWheelRotation() < 0 ? -1.0 : 1.0;
        SetOrigin(origin - step * drawing->GetPageLength() / 100.0);
        AdjustScrollbars();
    }
    event.Skip();
}

// Callers check that there is a drawing. No repaint is requested here: after a key press the
// frame's OnKeyDown refreshes the window, canvas included.
void VCanvas::PassKey(std::uint32_t kind, wxKeyEvent& event)
{
    VKeyEvent key(kind, KeyCombination(event));
    drawing->ProcessEvent(key);
}

void VCanvas::FinishKeyEvent(wxKeyEvent& event)
{
    event.Skip();
    if (GetParent())
        GetParent()->GetEventHandler()->ProcessEvent(event);
    AdjustScrollbars();
}

void VCanvas::OnKeyDown(wxKeyEvent& event)
{
    if (!drawing)
    {
        event.Skip();
        return;
    }
    const VKeyCombination combination = KeyCombination(event);
    // A key with a modifier goes to the drawing, so Home and End scroll only when pressed alone.
    if (combination.alt || combination.ctrl || combination.shift)
        PassKey(EVENT_KEY_DOWN, event);
    else if (combination.key == WXK_TAB)
    {
        // The drawing handles Tab first and may move its own x origin; the canvas then follows it.
        // In the reverse order the canvas would read the old value.
        PassKey(EVENT_KEY_DOWN, event);
        SetOrigin(drawing->GetXOrigin());
    }
    else if (combination.key == WXK_END)
        SetOrigin(drawing->GetMaxX() - drawing->GetPageLength());
    else if (combination.key == WXK_HOME)
        SetOrigin(drawing->GetMinX());
    else
        PassKey(EVENT_KEY_DOWN, event);
    FinishKeyEvent(event);
}

void VCanvas::OnKeyUp(wxKeyEvent& event)
{
    if (!drawing)
    {
        event.Skip();
        return;
    }
    PassKey(EVENT_KEY_UP, event);
    FinishKeyEvent(event);
}

// The bar is set again from the origin, so it shows where the view really is even when SetOrigin
// ignored the move.
void VCanvas::FinishScrollEvent(wxScrollWinEvent& event)
{
    AdjustScrollbars();
    event.Skip();
}

void VCanvas::OnScrollThumbTrack(wxScrollWinEvent& event)
{
    // Reverses the offset used in AdjustScrollbars: min 100 and position 250 give origin 350.
    if (drawing)
        SetOrigin(drawing->GetMinX() + event.GetPosition());
    FinishScrollEvent(event);
}

void VCanvas::OnScrollLineUp(wxScrollWinEvent& event)
{
    if (drawing && event.GetOrientation() == wxHORIZONTAL)
        SetOrigin(origin - drawing->GetPageLength() / 100.0);
    FinishScrollEvent(event);
}

void VCanvas::OnScrollLineDown(wxScrollWinEvent& event)
{
    if (drawing && event.GetOrientation() == wxHORIZONTAL)
        SetOrigin(origin + drawing->GetPageLength() / 100.0);
    FinishScrollEvent(event);
}

void VCanvas::OnScrollPageUp(wxScrollWinEvent& event)
{
    // Clamped at the minimum so that the last step reaches the left end. With min 0, origin 150
    // and page 200, the unclamped -50 would be ignored and the view would stay at 150.
    if (drawing)
        SetOrigin(std::max(drawing->GetMinX(), origin - drawing->GetPageLength()));
    FinishScrollEvent(event);
}

void VCanvas::OnScrollPageDown(wxScrollWinEvent& event)
{
    if (drawing)
        SetOrigin(origin + drawing->GetPageLength());
    FinishScrollEvent(event);
}

VDrawingFrame::VDrawingFrame(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                             const wxSize& size, long style, const wxString& name)
    : wxFrame(parent, id, title, pos, size, style | wxMAXIMIZE, name)
{
    toolbar = CreateToolBar();
    const struct
    {
        int id;
        const char* label;
        const char* const* icon;
    } tools[] = {
        {ID_SAVE_SCREEN, "Сохранить экран", SAVE_SCREEN_XPM},
        {ID_SAVE_WHOLE, "Сохранить график целиком", SAVE_WHOLE_XPM},
        {ID_PRINT, "Печать", PRINT_XPM},
        {ID_PRINT_PREVIEW, "Предварительный просмотр печати", PRINT_PREVIEW_XPM},
    };
    // The label serves as the tooltip too.
    for (const auto& tool : tools)
        toolbar->AddTool(tool.id, Text(tool.label), wxBitmap(tool.icon), Text(tool.label));
    toolbar->Realize();
    statusBar = CreateStatusBar();
    canvas = new VCanvas(this, wxID_ANY);

    Bind(wxEVT_CLOSE_WINDOW, &VDrawingFrame::OnClose, this);
    Bind(wxEVT_SHOW, &VDrawingFrame::OnPassOn, this);
    Bind(wxEVT_KEY_UP, &VDrawingFrame::OnPassOn, this);
    Bind(wxEVT_SIZE, &VDrawingFrame::OnSize, this);
    Bind(wxEVT_KEY_DOWN, &VDrawingFrame::OnKeyDown, this);
    Bind(wxEVT_RIGHT_UP, &VDrawingFrame::OnContextMenu, this);
    Bind(wxEVT_TOOL, &VDrawingFrame::OnSaveScreen, this, ID_SAVE_SCREEN);
    Bind(wxEVT_TOOL, &VDrawingFrame::OnSaveWhole, this, ID_SAVE_WHOLE);
    Bind(wxEVT_TOOL, &VDrawingFrame::OnPrint, this, ID_PRINT);
    Bind(wxEVT_TOOL, &VDrawingFrame::OnPrintPreview, this, ID_PRINT_PREVIEW);
    // One binding covers a range of identifiers: indexes 0 to 200 for tool updates, and the whole
    // menu range below, so the popup menu can be rebuilt without binding again. wxWidgets treats
    // tool and menu commands as the same event type, so the ranges must not overlap.
    Bind(wxEVT_UPDATE_UI, &VDrawingFrame::OnUpdateToolAction, this, ID_FIRST_TOOL_ACTION, ID_LAST_UPDATED_TOOL_ACTION);
    Bind(wxEVT_MENU, &VDrawingFrame::OnMenuAction, this, ID_FIRST_MENU_ACTION, ID_LAST_MENU_ACTION);
}

void VDrawingFrame::SetDrawing(std::shared_ptr<VDrawing> drawing)
{
    const bool done = ShowingErrors(nullptr,
                                    [&]
                                    {
                                        canvas->SetDrawing(std::move(drawing));
                                        AddToolActions();
                                    });
    // A drawing that could not be set up is not left on show; the error has been reported by then.
    if (!done)
        Close(false);
}

void VDrawingFrame::AddToolActions()
{
    const auto& drawing = canvas->GetDrawing();
    if (drawing->GetToolActionCount() > 0)
        toolbar->AddSeparator();
    for (std::size_t i = 0; i < drawing->GetToolActionCount(); ++i)
    {
        const auto action = drawing->GetToolAction(i);
        // OnToolAction and OnUpdateToolAction get the index back by subtraction, 20003 meaning
        // action 3, so the drawing must keep the order of its tool actions.
        const int id = ID_FIRST_TOOL_ACTION + static_cast<int>(i);
        const wxBitmap icon(action->GetIcon());
        toolbar->AddTool(id, wxString(action->GetName()), icon, icon.ConvertToDisabled(255), wxITEM_NORMAL,
                         wxString(action->GetName()));
        Bind(wxEVT_TOOL, &VDrawingFrame::OnToolAction, this, id);
    }
    // Tools added after the first Realize appear only when it is called again.
    toolbar->Realize();
}

void VDrawingFrame::OnClose(wxCloseEvent& event)
{
    const auto& drawing = canvas->GetDrawing();
    bool cancelled = false;
    // False when the question or the save threw. This is kept apart from a cancel, which is a
    // normal answer, though both can keep the window open.
    const bool decided =
        ShowingErrors(nullptr,
                      [&]
                      {
                          if (!drawing || !drawing->IsModified())
                              return;
                          // Without a Cancel button the answer cannot ask for something that a
                          // forced close is unable to grant.
                          const long buttons = event.CanVeto() ? wxYES_NO | wxCANCEL : wxYES_NO;
                          const int answer = wxMessageBox(Text("Были внесены изменения в исходные данные. Сохранить?"),
                                                          Text("Внимание"), buttons | wxICON_WARNING, this);
                          if (answer == wxCANCEL)
                              cancelled = true;
                          else if (answer == wxYES)
                              drawing->ApplyChanges();
                      });
    // A save that fails keeps the window open when it may stay, so that the edits are not lost unseen.
    if ((cancelled || !decided) && event.CanVeto())
    {
        event.Veto();
        return;
    }
    // Declined or unsaved edits go with the drawing now, not when the window is deleted later.
    canvas->ReleaseDrawing();
    if (GetParent())
        GetParent()->GetEventHandler()->ProcessEvent(event);
    // Lets the default close handler run, which destroys the window.
    event.Skip();
}

void VDrawingFrame::OnPassOn(wxEvent& event)
{
    event.Skip();
}

void VDrawingFrame::OnSize(wxSizeEvent& event)
{
    // The canvas fills the client area from its corner, and OnContextMenu relies on that when it
    // uses canvas coordinates as its own.
    if (canvas)
    {
        canvas->SetSize(GetClientSize());
        canvas->Move(0, 0);
    }
    event.Skip();
}

void VDrawingFrame::OnKeyDown(wxKeyEvent& event)
{
    Refresh(true);
    event.Skip();
}

void VDrawingFrame::BuildPopupMenu()
{
    // Removing an item shifts the rest down, so position 0 is destroyed until the menu is empty.
    while (popupMenu.GetMenuItemCount() > 0)
        popupMenu.Destroy(popupMenu.FindItemByPosition(0));
    const auto& drawing = canvas->GetDrawing();
    if (!drawing)
        return;
    for (std::size_t i = 0; i < drawing->GetActionCount(); ++i)
    {
        const auto action = drawing->GetAction(i);
        // Identifiers keep the action's index in the drawing, not its place in the menu. If action
        // 1 of three is disabled, the items are 30000 and 30002.
        if (action->IsEnabled())
            popupMenu.Append(ID_FIRST_MENU_ACTION + static_cast<int>(i), wxString(action->GetName()));
    }
}

void VDrawingFrame::OnContextMenu(wxMouseEvent& event)
{
    BuildPopupMenu();
    // The position comes from the canvas's event and holds for the frame too, since the canvas
    // lies at 0, 0 of the client area.
    PopupMenu(&popupMenu, event.GetPosition());
}

// The action may be null, when there is no drawing or the lookup failed; then only the focus is
// set. The enabled state is checked again here, since it may have changed after the menu or the
// toolbar was shown.
void VDrawingFrame::RunAction(const std::shared_ptr<VAction>& action, wxWindow* errorParent)
{
    ShowingErrors(errorParent,
                  [&]
                  {
                      if (!action || !action->IsEnabled())
                          return;
                      if (action->NeedsConfirmation() &&
                          wxMessageBox(wxString(action->GetConfirmationText()), Text("Внимание"),
                                       wxYES_NO | wxICON_WARNING, this) != wxYES)
                          return;
                      action->Execute();
                      Refresh(true);
                  });
    canvas->SetFocus();
}

void VDrawingFrame::OnMenuAction(wxCommandEvent& event)
{
    // This copy of the pointer keeps the action alive while it runs, even if the drawing drops it
    // meanwhile.
    std::shared_ptr<VAction> action;
    if (const auto& drawing = canvas->GetDrawing())
        ShowingErrors(this, [&] { action = drawing->GetAction(event.GetId() - ID_FIRST_MENU_ACTION); });
    RunAction(action, this);
}

void VDrawingFrame::OnToolAction(wxCommandEvent& event)
{
    std::shared_ptr<VAction> action;
    if (const auto& drawing = canvas->GetDrawing())
        ShowingErrors(nullptr, [&] { action = drawing->GetToolAction(event.GetId() - ID_FIRST_TOOL_ACTION); });
    RunAction(action, nullptr);
}

void VDrawingFrame::OnUpdateToolAction(wxUpdateUIEvent& event)
{
    const auto& drawing = canvas->GetDrawing();
    const std::size_t index = static_cast<std::size_t>(event.GetId() - ID_FIRST_TOOL_ACTION);
    // The order of the tests matters: the index is checked before the action is fetched, and a
    // released drawing disables its tools.
    event.Enable(drawing && index < drawing->GetToolActionCount() && drawing->GetToolAction(index)->IsEnabled());
}

// On a cancel both output arguments keep their values. The filter index is zero-based and counts
// pairs of description and pattern.
bool VDrawingFrame::AskSavePath(const wxString& filter, std::string& path, int& filterIndex)
{
    wxFileDialog dialog(this, Text("Сохранить"), wxEmptyString, wxEmptyString, filter,
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    path = ChosenFilePath(dialog).utf8_string();
    filterIndex = dialog.GetFilterIndex();
    return true;
}

void VDrawingFrame::OnSaveScreen(wxCommandEvent&)
{
    const auto& drawing = canvas->GetDrawing();
    const std::string filter =
        (boost::format("%1%|%2%|%3%") % "Файлы png(*.png)|*.png" % "Файлы pdf(*.pdf)|*.pdf" % "Файлы svg(*.svg)|*.svg")
            .str();
    std::string path;
    int index = 0;
    if (drawing && AskSavePath(wxString::FromUTF8(filter), path, index))
    {
        // Must stand in the order of the filter's entries: index 1 is the pdf entry and selects
        // SAVE_PDF.
        const int kinds[] = {SAVE_PNG, SAVE_PDF, SAVE_SVG};
        if (index >= 0 && index < 3)
            ShowingErrors(this, [&] { drawing->Save(path, kinds[index]); });
    }
}

void VDrawingFrame::OnSaveWhole(wxCommandEvent&)
{
    const auto& drawing = canvas->GetDrawing();
    const std::string filter = (boost::format("%1%|%2%") % "Файлы pdf(*.pdf)|*.pdf" % "Файлы svg(*.svg)|*.svg").str();
    std::string path;
    int index = 0;
    if (drawing && AskSavePath(wxString::FromUTF8(filter), path, index))
    {
        // There is no png entry here, so index 0 means pdf, unlike in OnSaveScreen.
        const int kinds[] = {SAVE_PDF, SAVE_SVG};
        if (index >= 0 && index < 2)
            ShowingErrors(this, [&] { drawing->SavePages(path, kinds[index]); });
    }
}

void VDrawingFrame::OnPrint(wxCommandEvent&)
{
    const auto& drawing = canvas->GetDrawing();
    if (!drawing)
        return;
    wxPrintDialogData dialogData;
    // One page or all of them: no page range and no selection to choose.
    dialogData.EnablePageNumbers(false);
    dialogData.EnableSelection(false);
    dialogData.GetPrintData().SetBin(wxPRINTBIN_DEFAULT);
    dialogData.GetPrintData().SetOrientation(wxLANDSCAPE);
    wxPrinter printer(&dialogData);
    // The printout may live on the stack: wxPrinter does not take ownership and is done with it
    // when Print returns.
    VFastPrint printout(drawing);
    printer.Print(this, &printout, true);
}

void VDrawingFrame::OnPrintPreview(wxCommandEvent&)
{
    const auto& drawing = canvas->GetDrawing();
    if (!drawing)
        return;
    wxPrintData printData;
    printData.SetOrientation(wxLANDSCAPE);
    // Two printouts are needed, one to show and one to print from the preview. The preview owns
    // and deletes both, and the preview frame in turn owns the preview, so nothing is deleted
    // here.
    auto* preview = new wxPrintPreview(new VPrintDocument(drawing), new VPrintDocument(drawing), &printData);
    auto* frame = new wxPreviewFrame(preview, this, wxString(drawing->GetName()), wxDefaultPosition, wxDefaultSize,
                                     wxDEFAULT_FRAME_STYLE | wxFRAME_FLOAT_ON_PARENT, Text("frame"));
    frame->Centre(wxBOTH);
    // Must come before Show, as it creates the preview's canvas and control bar.
    frame->Initialize();
    frame->Show();
    frame->Maximize();
}
