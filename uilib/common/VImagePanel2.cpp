/*
 * Draws a picture on black, enlarged by a whole factor, with a red ruler over it that follows the
 * pointer. Dragging, wheel turns and pointer moves update the offset, zoom and ruler point, then
 * repaint at once; drawing only reads them. The offset counts picture pixels, the ruler point
 * panel pixels. A changed offset or zoom must pass through Fit before painting.
 */
#include "uilib/common/VImagePanel2.h"

#include <algorithm>
#include <cmath>

#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/mstream.h>

#include "baselib/types/VPicture.h"

namespace
{
// Every pixel of the cursor is transparent: the ruler takes the pointer's place.
wxCursor TransparentCursor()
{
    wxImage black(32, 32);
    // A new wxImage is filled with zeros, so black as the mask colour matches each of its pixels.
    black.SetMaskColour(0, 0, 0);
    return wxCursor(black);
}

int Truncated(double value)
{
    return static_cast<int>(value);
}

// A point of the ruler, relative to its origin, turned by -pi/2 when the ruler lies horizontally.
wxPoint RulerPoint(const wxPoint& origin, bool horizontal, int x, int y)
{
    // Turning by -pi/2 with y downwards takes (x, y) to (y, -x).
    return horizontal ? wxPoint(origin.x + y, origin.y - x) : wxPoint(origin.x + x, origin.y + y);
}
} // namespace

VImagePanel2::VImagePanel2(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size, long style,
                           const wxString& name)
    : wxPanel(parent, id, position, size, style, name), measuringCursor(TransparentCursor())
{
    // wxAutoBufferedPaintDC needs this style, which also stops the background being erased before
    // a paint and so avoids flicker.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &VImagePanel2::OnPaint, this);
    Bind(wxEVT_ENTER_WINDOW, &VImagePanel2::OnEnterWindow, this);
    Bind(wxEVT_LEAVE_WINDOW, &VImagePanel2::OnLeaveWindow, this);
    Bind(wxEVT_LEFT_DOWN, &VImagePanel2::OnLeftDown, this);
    Bind(wxEVT_LEFT_UP, &VImagePanel2::OnLeftUp, this);
    Bind(wxEVT_MOTION, &VImagePanel2::OnMotion, this);
    Bind(wxEVT_MOUSEWHEEL, &VImagePanel2::OnMouseWheel, this);
}

void VImagePanel2::SetImage(const VPicture& picture)
{
    wxMemoryInputStream stream(picture.data.data(), picture.data.size());
    wxImage decoded;
    // Decoding goes into a separate image, so bytes that are no valid PNG leave the former picture
    // in place.
    if (decoded.LoadFile(stream, wxBITMAP_TYPE_PNG))
        image = decoded;
    Paint();
}

void VImagePanel2::SetImage(const wxImage& picture)
{
    image = picture;
}

void VImagePanel2::Clear()
{
    image = wxImage();
    Refresh();
}

void VImagePanel2::Fit()
{
    const wxSize size = GetClientSize();
    // A picture 1000 pixels wide at zoom 2 in a 640 pixel panel may move between (640 - 2000) / 2
    // = -680 and 0. One 400 pixels wide at zoom 1 gets 240 and lies against the right edge.
    offset.x = std::max(std::min(offset.x, 0), (size.x - zoom * image.GetWidth()) / zoom);
    offset.y = std::max(std::min(offset.y, 0), (size.y - zoom * image.GetHeight()) / zoom);
}

void VImagePanel2::Paint()
{
    Refresh(false);
    Update();
}

void VImagePanel2::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    Draw(dc);
}

void VImagePanel2::Draw(wxDC& dc) const
{
    dc.SetBackground(*wxBLACK_BRUSH);
    dc.Clear();
    if (!image.IsOk())
        return;
    dc.SetUserScale(zoom, zoom);
    dc.DrawBitmap(wxBitmap(image), offset.x, offset.y);
    // The ruler is drawn in panel pixels, so its lines and labels keep their size at each zoom and
    // only the marks move apart.
    dc.SetUserScale(1, 1);
    // Leaving the panel sets the point to (-1, -1), which hides the ruler until the pointer moves
    // here again.
    if (rulerOn && rulerPoint.x > 0 && rulerPoint.y > 0)
        DrawRuler(dc);
    dc.SetUserScale(zoom, zoom);
}

void VImagePanel2::DrawRuler(wxDC& dc) const
{
    const wxPen previous = dc.GetPen();
    dc.SetPen(*wxRED_PEN);
    dc.SetTextForeground(*wxRED);
    dc.SetFont(*wxSMALL_FONT);
    // Panel pixels per millimetre: scale 0.8 at zoom 2 gives 1.6, so the 100 mm ruler is 160
    // pixels long.
    const double k = zoom * scale;
    const auto line = [&](int x1, int y1, int x2, int y2)
    { dc.DrawLine(RulerPoint(rulerPoint, horizontal, x1, y1), RulerPoint(rulerPoint, horizontal, x2, y2)); };
    const auto text = [&](const wxString& label, int x, int y)
    {
        if (horizontal)
            dc.DrawRotatedText(label, RulerPoint(rulerPoint, horizontal, x, y), 90);
        else
            dc.DrawText(label, RulerPoint(rulerPoint, horizontal, x, y));
    };
    // Negative y runs up from the pointer; for a horizontal ruler RulerPoint turns that to the
    // left.
    line(0, 0, 0, Truncated(-100 * k));
    for (int n = 0; n <= 100; ++n)
    {
        const int y = Truncated(-n * k);
        if (n % 10 == 0)
        {
            line(-30, y, 0, y);
            text(wxString::Format("%i", n), 5, y - 10);
        }
        else if (n % 5 == 0)
            line(-10, y, 0, y);
        else if (zoom > 2)
            line(-5, y, 0, y);
    }
    text(wxString::FromUTF8("мм"), 5, Truncated(-110 * k) - 10);
    const int x = Truncated(-75 * k);
    line(0, 20, 0, 40);
    line(x, 20, x, 40);
    line(x, 40, 0, 40);
    text(wxString::FromUTF8("75 мм"), Truncated(-55 * k), 20);
    dc.SetPen(previous);
}

void VImagePanel2::UseMeasuringCursor()
{
    SetCursor(rulerOn ? measuringCursor : wxNullCursor);
}

void VImagePanel2::OnEnterWindow(wxMouseEvent&)
{
    SetCursor(rulerOn && image.IsOk() ? measuringCursor : wxNullCursor);
}

void VImagePanel2::OnLeaveWindow(wxMouseEvent&)
{
    SetCursor(wxNullCursor);
    rulerPoint = wxPoint(-1, -1);
    Paint();
}

void VImagePanel2::OnLeftDown(wxMouseEvent& event)
{
    dragStart = event.GetPosition();
    SetCursor(wxCursor(wxCURSOR_HAND));
}

void VImagePanel2::OnLeftUp(wxMouseEvent&)
{
    UseMeasuringCursor();
}

void VImagePanel2::OnMotion(wxMouseEvent& event)
{
    if (event.LeftIsDown())
    {
        offset += event.GetPosition() - dragStart;
        dragStart = event.GetPosition();
        Fit();
        Paint();
    }
    if (rulerOn)
    {
        rulerPoint = event.GetPosition();
        Paint();
    }
}

void VImagePanel2::OnMouseWheel(wxMouseEvent& event)
{
    if (!wheelZoom)
        return;
    const int delta = event.GetWheelDelta();
    // Whole notches count: a rotation of -240 with a delta of 120 takes zoom 4 to 2, and the next
    // such turn stops at 1.
    zoom = std::max(1, zoom + (delta != 0 ? event.GetWheelRotation() / delta : 0));
    Fit();
    Paint();
}
