#pragma once

// The panel that shows one picture of the image windows: an integer zoom by the mouse wheel, panning by dragging
// with the left button, and for camera pictures a millimetre ruler drawn at the mouse point, so that the operator can
// measure a rail gap on the picture.

#include <wx/cursor.h>
#include <wx/image.h>
#include <wx/panel.h>

struct VPicture;

class VImagePanel2 : public wxPanel
{
public:
    VImagePanel2(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& position = wxDefaultPosition,
                 const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL,
                 const wxString& name = wxPanelNameStr);

    // Shows the PNG picture of a ride.
    void SetImage(const VPicture& picture);
    // Shows the composed picture of a dialog.
    void SetImage(const wxImage& picture);
    const wxImage& GetImage() const { return image; }
    // Drops the picture: the panel shows black.
    void Clear();
    void SetScale(double value) { scale = value; }
    void SetHorizontal(bool value) { horizontal = value; }
    void SetRulerOn(bool value) { rulerOn = value; }
    int GetZoom() const { return zoom; }

    // Keeps the zoomed picture's far edges from moving inside the panel.
    void Fit() override;
    // Repaints the panel now.
    void Paint();
    // What the panel shows, drawn into the device context.
    void Draw(wxDC& dc) const;

private:
    void DrawRuler(wxDC& dc) const;
    void OnPaint(wxPaintEvent& event);
    void OnEnterWindow(wxMouseEvent& event);
    void OnLeaveWindow(wxMouseEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnMouseWheel(wxMouseEvent& event);
    void UseMeasuringCursor();

    wxImage image;
    double scale = 0.8;
    int zoom = 1;
    wxPoint dragStart;
    wxPoint offset{0, 0};
    wxPoint rulerPoint{0, 0};
    bool rulerOn = true;
    bool horizontal = false;
    bool wheelZoom = true;
    wxCursor measuringCursor;
};
