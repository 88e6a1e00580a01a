/*
 * Shows one picture of a photo provider as a small framed square, or at full size with a ruler
 * after a click. Draw decodes the picture on first need, records the square in device units and
 * then paints the thumbnail, the enlarged picture or a placeholder. HitTest reads the recorded
 * square, and ProcessEvent uses it to set the hovered and enlarged states that the next Draw
 * follows. Events therefore have an effect only after a first drawing.
 */
#include "grlib/elements/VThumbnailElement.h"

#include <istream>
#include <optional>
#include <string>
#include <utility>

#include "baselib/strlib/VException.h"
#include "grlib/drawing/VArea.h"
#include "grlib/drawing/VAxes.h"
#include "grlib/drawing/VEvent.h"
#include "grlib/elements/ElementFonts.h"
#include "grlib/elements/ElementFrame.h"
#include "grlib/providers/VPhotoData.h"

namespace
{
constexpr VColour RULER_BACK = 0xffffff50;
constexpr VColour RULER_GREEN = 0x00fa00ff;

// The read callback for cairo's PNG loader. A short read is reported as an error, so a truncated
// picture fails to decode instead of passing on a partly filled buffer.
cairo_status_t ReadFromStream(void* closure, unsigned char* data, unsigned int length)
{
    auto& stream = *static_cast<std::istream*>(closure);
    stream.read(reinterpret_cast<char*>(data), length);
    return stream.gcount() == static_cast<std::streamsize>(length) ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_READ_ERROR;
}

// The width and height of a PNG's header chunk, which comes first after the signature; nothing for other bytes.
std::optional<std::pair<std::uint32_t, std::uint32_t>> PngHeaderSize(const std::string& bytes)
{
    static constexpr char signature[] = "\x89PNG\r\n\x1a\n";
    // The 24 bytes are the signature (8), the chunk length (4), the chunk name (4), the width (4)
    // and the height (4), which puts the name at 12 and the sizes at 16 and 20.
    if (bytes.size() < 24 || bytes.compare(0, 8, signature, 8) != 0 || bytes.compare(12, 4, "IHDR") != 0)
        return std::nullopt;
    const auto bigEndian = [&](std::size_t at)
    {
        std::uint32_t value = 0;
        // The cast keeps a byte of 0x80 or more from being sign-extended into the higher bits. The
        // bytes 00 00 02 80 give 2 × 256 + 128 = 640.
        for (std::size_t i = at; i < at + 4; ++i)
            value = value << 8 | static_cast<unsigned char>(bytes[i]);
        return value;
    };
    return std::make_pair(bigEndian(16), bigEndian(20));
}
} // namespace

VThumbnailElement::VThumbnailElement(std::shared_ptr<VDataProvider> provider, std::shared_ptr<VAxes> axes,
                                     std::uint64_t index, VColour lineColour, std::int32_t clipSides)
    : provider(std::move(provider)), axes(std::move(axes)), index(index), lineColour(lineColour), clipSides(clipSides)
{
    if (!this->provider || !this->axes)
        NULL_POINTER_ERROR;
}

void VThumbnailElement::Draw(cairo_t* context)
{
    // Both early returns come before Decode, so a picture that is outside the visible range is not
    // read.
    if (index >= provider->GetCount())
        return;
    const double x = provider->GetX(index);
    if (!(axes->GetMinX() < x && x < axes->GetMaxX()))
        return;
    // Decoding runs before Clip changes the cairo state, so an error raised there leaves the
    // context as it was.
    if (!decoded)
        Decode();

    const auto& area = *axes->GetArea();
    area.Clip(context, clipSides);
    SetLineWidthMm(context, *axes, width);
    const double m = axes->XToDevice(x);
    const double c = area.GetHeight() / 2;
    const double u = axes->GetBaseGlyphSize();

    cairo_new_path(context);
    cairo_rectangle(context, m - u / 2, c - u / 2, u, u);
    double left = 0, top = 0, right = 0, bottom = 0;
    // The extents are in the coordinates of the area, while the mouse arrives in those of the
    // drawing, so both corners are converted before they are stored. Reading the extents keeps the
    // path for the stroke below.
    cairo_path_extents(context, &left, &top, &right, &bottom);
    cairo_user_to_device(context, &left, &top);
    cairo_user_to_device(context, &right, &bottom);
    x1 = left;
    y1 = top;
    x2 = right;
    y2 = bottom;
    SetSourceColour(context, lineColour);
    cairo_stroke(context);

    if (!image)
        DrawPlaceholder(context, m - u / 2, c - u / 2, u);
    else if (!enlarged)
    {
        cairo_save(context);
        cairo_translate(context, m - u / 2, c - u / 2);
        // Each direction has its own factor, so a picture that is not square is stretched to fill
        // the square: 640 × 480 in a square of 32 is scaled by 0.05 and about 0.067.
        cairo_scale(context, u / cairo_image_surface_get_width(image.get()),
                    u / cairo_image_surface_get_height(image.get()));
        cairo_set_source_surface(context, image.get(), 0, 0);
        cairo_paint(context);
        cairo_restore(context);
        // The picture has covered the inner half of the first outline, so the frame is drawn again
        // on top, after the restore has removed the scaling.
        cairo_rectangle(context, m - u / 2, c - u / 2, u, u);
        SetSourceColour(context, lineColour);
        cairo_stroke(context);
    }
    else
    {
        const double imageWidth = cairo_image_surface_get_width(image.get());
        const double imageHeight = cairo_image_surface_get_height(image.get());
        // Up and to the left of the thumbnail, unless that leaves the drawing.
        double px = m - imageWidth;
        double py = c - imageHeight;
        double deviceX = px;
        double deviceY = py;
        // Only the test uses drawing coordinates; px and py stay in those of the area. Each
        // direction is decided on its own: where both systems coincide, a 640 wide picture at m =
        // 300 would start at -340 and so starts at 300 instead.
        cairo_user_to_device(context, &deviceX, &deviceY);
        if (deviceX <= 0)
            px = m;
        if (deviceY <= 0)
            py = c;
        cairo_set_source_surface(context, image.get(), px, py);
        cairo_paint(context);
        DrawRuler(context);
    }
    cairo_restore(context);
}

void VThumbnailElement::Decode()
{
    const auto* photos = dynamic_cast<const VPhotoData*>(provider.get());
    if (!photos)
        LOCATION_ERROR(L"Несовместимы типы источника данных и графика");
    // Set before the attempt, so a picture that fails is not read again at each drawing. From here
    // on Decode leaves either an image or an error text, and Draw only has to test the image.
    decoded = true;
    std::stringstream stream = photos->GetPictureStream(index);
    // A header that asks for more pixels than a picture may hold is refused before anything is allocated.
    if (const auto size = PngHeaderSize(stream.str());
        size && std::uint64_t(size->first) * size->second > MAX_PICTURE_PIXELS)
    {
        pictureError = L"Картинка слишком велика: " + std::to_wstring(size->first) + L" × " +
                       std::to_wstring(size->second) + L" точек";
        return;
    }
    VCairoSurface surface;
    StoreSurface(surface, cairo_image_surface_create_from_png_stream(ReadFromStream, &stream));
    // On failure cairo returns a surface in an error state rather than null, so the status has to
    // be checked.
    if (!IsSurfaceOk(surface))
    {
        pictureError = L"Картинка не читается: " + SurfaceStatusText(surface);
        return;
    }
    image = std::move(surface);
}

void VThumbnailElement::DrawPlaceholder(cairo_t* context, double left, double top, double side) const
{
    SetSourceColour(context, lineColour);
    cairo_move_to(context, left, top);
    cairo_line_to(context, left + side, top + side);
    cairo_move_to(context, left + side, top);
    cairo_line_to(context, left, top + side);
    cairo_stroke(context);
    SetSourceColour(context, BLACK_COLOUR);
    SetFont(context, GetFontArial(), axes->GetBaseFontSize());
    // The message starts half a side to the right of the square, on its bottom edge.
    cairo_move_to(context, left + side * 1.5, top + side);
    ShowText(context, pictureError);
}

void VThumbnailElement::DrawRuler(cairo_t* context) const
{
    const auto& area = *axes->GetArea();
    cairo_save(context);
    // With the origin at the mouse, the ruler stands above it and to its left. The scale runs from
    // -5 to -105, 100 units with 11 ticks 10 apart.
    cairo_translate(context, area.ToAreaX(mouseX), area.ToAreaY(mouseY));
    cairo_rectangle(context, -15, -110, 15, 110);
    SetSourceColour(context, RULER_BACK);
    cairo_fill(context);
    SetSourceColour(context, RULER_GREEN);
    cairo_move_to(context, -5, -5);
    cairo_line_to(context, -5, -105);
    for (int n = -5; n >= -105; n -= 10)
    {
        cairo_move_to(context, -5, n);
        cairo_line_to(context, -10, n);
    }
    cairo_stroke(context);
    cairo_restore(context);
}

bool VThumbnailElement::HitTest(double x, double y) const
{
    // Before the first drawing all four bounds are 0, and the strict comparisons let no point
    // match.
    return x1 < x && x < x2 && y1 < y && y < y2;
}

bool VThumbnailElement::ProcessEvent(VEvent& event)
{
    if (!provider->IsActive() || !IsActive())
        return false;
    switch (event.GetKind())
    {
    case EVENT_MOUSE_LEFT_DOWN:
        // The click's own position is not tested: the state left by the last mouse motion decides.
        enlarged = hovered;
        return enlarged;
    case EVENT_MOUSE_MOTION:
    {
        const auto& mouse = static_cast<const VMouseEvent&>(event);
        // The hovered state also changes GetDrawOrder, which puts this thumbnail on top at the
        // next drawing.
        hovered = HitTest(mouse.GetX(), mouse.GetY());
        if (enlarged)
        {
            mouseX = mouse.GetX();
            mouseY = mouse.GetY();
        }
        return true;
    }
    default:
        return false;
    }
}
