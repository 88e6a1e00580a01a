#pragma once

// The graph window: a frame with a toolbar (save the screen, save the whole graph, print, print preview, the
// drawing's tool actions) and the canvas that shows an interactive drawing, passes mouse and key input to it
// and scrolls it horizontally. A right-button release offers the drawing's enabled actions in a popup menu.

#include <memory>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/scrolwin.h>

class VDrawing;
class wxToolBar;
class wxStatusBar;
class wxPaintDC;

enum : int
{
    ID_SAVE_SCREEN = 10000,
    ID_PRINT = 10001,
    ID_PRINT_PREVIEW = 10002,
    ID_SAVE_WHOLE = 10003,
    ID_FIRST_TOOL_ACTION = 20000,
    ID_LAST_UPDATED_TOOL_ACTION = 20200,
    ID_FIRST_MENU_ACTION = 30000,
    ID_LAST_MENU_ACTION = 39999,
};

class VCanvas : public wxScrolledCanvas
{
public:
    VCanvas(wxWindow* parent, wxWindowID id);

    void SetDrawing(std::shared_ptr<VDrawing> value);
    const std::shared_ptr<VDrawing>& GetDrawing() const { return drawing; }
    // The canvas lets its drawing go and from then on paints nothing and passes no input.
    void ReleaseDrawing() { drawing.reset(); }
    double GetOrigin() const { return origin; }
    // Within [min x, max x] of the drawing the origin moves there and the canvas repaints; any other x is
    // ignored, not clamped.
    void SetOrigin(double x);
    // The horizontal bar shows the origin within the drawing's x range; no vertical bar.
    void AdjustScrollbars() override;

private:
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnRightDown(wxMouseEvent& event);
    void OnRightUp(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnMouseWheel(wxMouseEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnKeyUp(wxKeyEvent& event);
    void OnScrollThumbTrack(wxScrollWinEvent& event);
    void OnScrollLineUp(wxScrollWinEvent& event);
    void OnScrollLineDown(wxScrollWinEvent& event);
    void OnScrollPageUp(wxScrollWinEvent& event);
    void OnScrollPageDown(wxScrollWinEvent& event);

    void PaintDrawing(wxPaintDC& dc);
    void PassMouse(std::uint32_t kind, wxMouseEvent& event);
    void PassKey(std::uint32_t kind, wxKeyEvent& event);
    // The key event also reaches the parent; then the bars follow the origin.
    void FinishKeyEvent(wxKeyEvent& event);
    void FinishScrollEvent(wxScrollWinEvent& event);
    // In a catch (...) handler: shows the error being handled without a parent and asks the frame to close.
    void FailAndClose();

    std::shared_ptr<VDrawing> drawing;
    double origin = 0;
    bool firstPaint = true;
};

class VDrawingFrame : public wxFrame
{
public:
    VDrawingFrame(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos = wxDefaultPosition,
                  const wxSize& size = wxDefaultSize, long style = wxDEFAULT_FRAME_STYLE,
                  const wxString& name = wxString::FromUTF8("VDrawingFrame"));

    // The canvas takes the drawing; the drawing's tool actions join the toolbar.
    void SetDrawing(std::shared_ptr<VDrawing> drawing);
    VCanvas* GetCanvas() const { return canvas; }
    // Closing asks "Были внесены изменения в исходные данные. Сохранить?" when the drawing has changes: "Да" saves
    // them, "Нет" drops them, "Отмена" keeps the window open (offered only when the close may be refused). A
    // window that closes lets its drawing go at once, so the drawing's database transaction ends before the
    // program goes on (and before it closes the database).
    // Rebuilt at every right-button release: one item per enabled action, identifier 30000 + its index.
    const wxMenu& GetPopupMenu() const { return popupMenu; }
    void BuildPopupMenu();

private:
    void OnClose(wxCloseEvent& event);
    void OnPassOn(wxEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnContextMenu(wxMouseEvent& event);
    void OnSaveScreen(wxCommandEvent& event);
    void OnSaveWhole(wxCommandEvent& event);
    void OnPrint(wxCommandEvent& event);
    void OnPrintPreview(wxCommandEvent& event);
    void OnUpdateToolAction(wxUpdateUIEvent& event);
    void OnToolAction(wxCommandEvent& event);
    void OnMenuAction(wxCommandEvent& event);

    void AddToolActions();
    // Confirms when the action asks for it, runs it and repaints; the canvas gets the focus in every case.
    void RunAction(const std::shared_ptr<class VAction>& action, wxWindow* errorParent);
    // A save dialog over the filter; the chosen path in UTF-8 and the filter index, or false when cancelled.
    bool AskSavePath(const wxString& filter, std::string& path, int& filterIndex);

    wxToolBar* toolbar = nullptr;
    wxStatusBar* statusBar = nullptr;
    VCanvas* canvas = nullptr;
    wxMenu popupMenu;
};
