/*
 * Draws the layers into a screen image, a PNG, an SVG or a PDF, and passes events to the handlers
 * registered for their kind. The outputs here all go through the virtual Draw, so an override of
 * it changes each of them. Handlers' answers gather in needsRedraw, which stays set from event to
 * event until RenderImage has drawn a new image; saving to a file or stream leaves it alone. Size
 * and device should be set before drawing, as the surfaces take their dimensions from the stored
 * size.
 */
#include "grlib/drawing/VDrawing.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cmath>
#include <fstream>

#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"

namespace
{
// Rounds to the nearest whole pixel, where a bare cast would cut 799.6 to 799.
int RoundedSize(double value)
{
    return static_cast<int>(std::lround(value));
}
} // namespace

VDrawing::VDrawing() : device(std::make_shared<VDrawingDevice>()) {}

VDrawing::~VDrawing() = default;

void VDrawing::Draw(cairo_t* context)
{
    for (const auto& layer : layers)
        layer->Draw(context);
}

void VDrawing::SetDevice(const VDrawingDevice& value)
{
    *device = value;
}

// 96 dpi gives about 37.8 units per cm. Arrange is not called here, so a layout that depends on
// the device waits for the next SetSize.
void VDrawing::SetResolution(double dpiX, double dpiY)
{
    device->unitsPerCmX = dpiX / 2.54;
    device->unitsPerCmY = dpiY / 2.54;
}

void VDrawing::SetSize(double newWidth, double newHeight)
{
    width = newWidth;
    height = newHeight;
    Arrange();
}

VCairoSurface VDrawing::DrawRaster(bool antialias)
{
    VCairoSurface surface;
    StoreSurface(surface, cairo_image_surface_create(imageFormat, RoundedSize(width), RoundedSize(height)));
    VCairoContext context;
    if (antialias)
        context.reset(cairo_create(surface.get()));
    else
        AttachContext(context, cairo_create(surface.get()));
    Draw(context.get());
    // cairo keeps the first error in the context and ignores later drawing calls, so one check
    // after the drawing covers all of it.
    CheckContextAndSurface(context, surface);
    return surface;
}

VImageBuffer VDrawing::RenderImage()
{
    const VCairoSurface surface = DrawRaster(false);
    // Only after the drawing has succeeded: an exception from DrawRaster leaves the redraw
    // pending.
    needsRedraw = false;
    return VImageBuffer::FromSurface(surface.get());
}

void VDrawing::SavePNG(const std::string& path)
{
    const VCairoSurface surface = DrawRaster(true);
    // Written whole beside the file and put in its place: a full disk leaves an earlier picture as it was.
    WritePNGFile(surface.get(), platform::ToPath(Utf8ToWString(path)));
}

void VDrawing::RenderPNG(std::ostream& stream)
{
    const VCairoSurface surface = DrawRaster(true);
    CheckCairoStatus(WriteSurfacePNG(surface.get(), stream));
}

void VDrawing::SaveSVG(const std::string& path)
{
    WriteVectorFile(
        path,
        [&](cairo_write_func_t write, void* file)
        { return cairo_svg_surface_create_for_stream(write, file, RoundedSize(GetWidth()), RoundedSize(GetHeight())); },
        [&](cairo_t* context) { Draw(context); });
}

// cairo measures PDF pages in points, so a device unit becomes 1/72 inch and a width of 720 gives
// a page 10 inches wide.
void VDrawing::SavePDF(const std::string& path)
{
    WriteVectorFile(
        path,
        [&](cairo_write_func_t write, void* file)
        { return cairo_pdf_surface_create_for_stream(write, file, GetWidth(), GetHeight()); },
        [&](cairo_t* context) { Draw(context); });
}

void VDrawing::RenderSVG(std::ostream& stream)
{
    // cairo completes the document when the surface is destroyed, so the stream must stay usable
    // until this method has returned.
    VCairoSurface surface(cairo_svg_surface_create_for_stream(WriteStreamCallback, &stream, GetWidth(), GetHeight()));
    VCairoContext context(cairo_create(surface.get()));
    Draw(context.get());
    CheckContextAndSurface(context, surface);
}

void VDrawing::Save(const std::string& path, int kind)
{
    switch (kind)
    {
    case SAVE_SVG:
        SaveSVG(path);
        break;
    case SAVE_PDF:
        SavePDF(path);
        break;
    case SAVE_PNG:
        SavePNG(path);
        break;
    default:
        break;
    }
}

void VDrawing::AddEventHandler(std::uint32_t kind, std::shared_ptr<VEventHandler> handler)
{
    // A multimap inserts behind equal keys, which gives ProcessEvent its registration order.
    eventHandlers.emplace(kind, std::move(handler));
}

bool VDrawing::ProcessEvent(VEvent& event)
{
    const auto [first, last] = eventHandlers.equal_range(event.GetKind());
    for (auto handler = first; handler != last; ++handler)
    {
        // The handler is called on the left of the ||: with the flag first, a pending redraw would
        // keep later handlers from seeing the event.
        needsRedraw = handler->second->ProcessEvent(event) || needsRedraw;
        if (event.IsHandled())
            break;
    }
    return needsRedraw;
}

void VDrawing::AddLayer(const std::wstring& layerName)
{
    for (const auto& layer : layers)
        if (layer->GetName() == layerName)
            return;
    // A new layer goes last and is therefore painted over the earlier ones.
    layers.push_back(std::make_shared<VLayer>(layerName));
}

std::shared_ptr<VLayer> VDrawing::GetLayer(const std::wstring& layerName) const
{
    for (const auto& layer : layers)
        if (layer->GetName() == layerName)
            return layer;
    LOCATION_ERROR(L"Слой не найден");
}
