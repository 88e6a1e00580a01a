/*
 * Turns cairo drawings into files and pixel buffers: vector documents, PNG images, PDF pages and
 * recordings for later replay. Each output creates its surface, attaches a context without
 * antialiasing and checks both, so a failed creation throws in the constructor or factory. Vector
 * and PNG files are written to a temporary path through a stream and put in place by ReplaceFile,
 * which needs a truthful answer on whether all bytes arrived. PDF output writes straight to the
 * path it is given and is checked after each page.
 */
#include "grlib/drawing/DrawingOutput.h"

#include <cairo-pdf.h>
#include <cmath>
#include <fstream>

#include "baselib/image/PngWriter.h"
#include "baselib/platform/FileReplacement.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"

// Three bytes a pixel, without padding between rows: 100 by 50 takes 15000 bytes. The product is
// formed in 64 bits, and the pixels start as zeros, which is black.
VImageBuffer::VImageBuffer(std::int64_t width, std::int64_t height)
    : width(width), height(height), pixels(static_cast<std::size_t>(width * height * 3))
{
}

VImageBuffer::VImageBuffer(VImageBuffer&& other) noexcept
    : width(other.width), height(other.height), pixels(std::move(other.pixels))
{
    // The source's size is cleared along with its pixels, so that width * height * 3 still matches
    // the buffer it is left with.
    other.width = 0;
    other.height = 0;
    other.pixels.clear();
}

VImageBuffer& VImageBuffer::operator=(VImageBuffer&& other) noexcept
{
    // Without this test, moving a buffer onto itself would wipe it.
    if (this != &other)
    {
        width = other.width;
        height = other.height;
        pixels = std::move(other.pixels);
        other.width = 0;
        other.height = 0;
        other.pixels.clear();
    }
    return *this;
}

VImageBuffer VImageBuffer::FromSurface(cairo_surface_t* surface)
{
    // Drawing that is still pending must reach the memory before the pixels are read directly.
    cairo_surface_flush(surface);
    const int w = cairo_image_surface_get_width(surface);
    const int h = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    VImageBuffer buffer(w, h);
    unsigned char* out = buffer.pixels.data();
    for (int row = 0; row < h; ++row)
    {
        // Rows are stride bytes apart, which may be more than four times the width, so each row's
        // start is computed anew.
        const auto* line = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(row) * stride);
        for (int column = 0; column < w; ++column)
        {
            // A pixel is one 32-bit word with red in bits 16 to 23, whatever the byte order of the
            // machine: 0x00FF8040 gives the bytes 255, 128, 64. The top byte is dropped.
            const std::uint32_t pixel = line[column];
            *out++ = static_cast<unsigned char>((pixel >> 16) & 0xFF);
            *out++ = static_cast<unsigned char>((pixel >> 8) & 0xFF);
            *out++ = static_cast<unsigned char>(pixel & 0xFF);
        }
    }
    return buffer;
}

void CheckContextAndSurface(const VCairoContext& context, const VCairoSurface& surface)
{
    CheckCairoStatus(cairo_status(context.get()));
    CheckCairoStatus(cairo_surface_status(surface.get()));
}

namespace
{
// The document drawn into the file at the path; false when not all of it reached the file.
bool WriteVectorDocument(const std::filesystem::path& temporary, const VStreamSurfaceFactory& create,
                         const std::function<void(cairo_t*)>& draw)
{
    // The stream is declared outside the block because destroying the surface still writes through
    // it. Inside, the context goes first and the surface after it.
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    {
        VCairoSurface surface(create(WriteStreamCallback, &file));
        VCairoContext context(cairo_create(surface.get()));
        draw(context.get());
        // If the stream has already failed, cairo's status would only repeat it as an exception;
        // skipping the check lets the function return false, so the caller reports the refusal.
        if (file)
            CheckContextAndSurface(context, surface);
        // The document is complete once the surface is gone.
    }
    // The last buffered bytes go out on closing, so a full disk may show only now. An earlier
    // failure is still set in the stream, and the test below covers both.
    file.close();
    return !file.fail();
}
} // namespace

void WriteVectorFile(const std::string& path, const VStreamSurfaceFactory& create,
                     const std::function<void(cairo_t*)>& draw)
{
    // Written whole beside the file and put in its place: a full disk leaves an earlier drawing as it was.
    std::wstring refusal;
    if (!ReplaceFile(
            platform::ToPath(Utf8ToWString(path)),
            [&](const std::filesystem::path& temporary) { return WriteVectorDocument(temporary, create, draw); },
            &refusal))
        LOCATION_ERROR(L"Не удалось записать файл: " + refusal);
}

VRecordingPage::VRecordingPage(double width, double height) : extents{0, 0, width, height}
{
    StoreSurface(surface, cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &extents));
    AttachContext(context, cairo_create(surface.get()));
    CheckContextAndSurface(context, surface);
}

VImageOutput::VImageOutput(std::wstring name, double width, double height) : fileName(std::move(name))
{
    // Sizes are rounded to whole pixels, so 100.6 becomes 101. A size cairo rejects gives an error
    // surface, which the check below turns into an exception.
    StoreSurface(surface, cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(std::lround(width)),
                                                     static_cast<int>(std::lround(height))));
    AttachContext(context, cairo_create(surface.get()));
    CheckContextAndSurface(context, surface);
}

VImageOutput::VImageOutput(std::wstring name, cairo_surface_t* kept) : fileName(std::move(name))
{
    // The holder will destroy one reference, so it takes one of its own. The caller's reference
    // stays valid, and both see the same pixels.
    StoreSurface(surface, cairo_surface_reference(kept));
    AttachContext(context, cairo_create(surface.get()));
    CheckContextAndSurface(context, surface);
}

void VImageOutput::WritePNG() const
{
    WritePNGFile(surface.get(), platform::ToPath(fileName));
}

void WritePNGFile(cairo_surface_t* surface, const std::filesystem::path& path)
{
    const auto write = [surface](const std::filesystem::path& temporary)
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        const bool written = WriteSurfacePNG(surface, file) == CAIRO_STATUS_SUCCESS;
        // Closed before the test, because the remaining bytes are flushed here and can still fail.
        file.close();
        return written && !file.fail();
    };
    std::wstring refusal;
    if (!ReplaceFile(path, write, &refusal))
        LOCATION_ERROR(L"Не удалось записать файл: " + refusal);
}

cairo_status_t WriteSurfacePNG(cairo_surface_t* surface, std::ostream& stream)
{
    cairo_surface_flush(surface);
    // A surface in an error state has no pixels to offer, so its own status is returned.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
        return cairo_surface_status(surface);
    const cairo_format_t format = cairo_image_surface_get_format(surface);
    // The row layouts below cover just these two formats of 32-bit words; any other one is refused
    // before its data is read.
    if (format != CAIRO_FORMAT_RGB24 && format != CAIRO_FORMAT_ARGB32)
        return CAIRO_STATUS_INVALID_FORMAT;
    const VPngRows rows{static_cast<std::uint32_t>(cairo_image_surface_get_width(surface)),
                        static_cast<std::uint32_t>(cairo_image_surface_get_height(surface)),
                        static_cast<std::size_t>(cairo_image_surface_get_stride(surface)),
                        cairo_image_surface_get_data(surface),
                        format == CAIRO_FORMAT_RGB24 ? VPngLayout::Rgb24Words : VPngLayout::Argb32Words};
    const VPngStatus status =
        WritePng(rows, VPngCompression::Fast,
                 [&stream](const std::uint8_t* bytes, std::size_t size)
                 {
                     stream.write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(size));
                     // The stream's state after the write tells the encoder whether these bytes
                     // were taken.
                     return static_cast<bool>(stream);
                 });
    switch (status)
    {
    case VPngStatus::Written:
        return CAIRO_STATUS_SUCCESS;
    case VPngStatus::NoStruct:
    case VPngStatus::NoInfo:
        return CAIRO_STATUS_NO_MEMORY;
    case VPngStatus::WriteError:
        break;
    }
    // Reached for a write error, and also for a status that the switch does not name.
    return CAIRO_STATUS_WRITE_ERROR;
}

VPdfOutput CreatePDFSurface(const std::wstring& temporary, double width, double height)
{
    VPdfOutput output;
    // Width and height are in points, 72 to the inch. The document is complete only once the
    // surface is finished or destroyed, so the output must be let go before the file is used.
    StoreSurface(output.surface, cairo_pdf_surface_create(WStringToUtf8(temporary).c_str(), width, height));
    AttachContext(output.context, cairo_create(output.surface.get()));
    CheckContextAndSurface(output.context, output.surface);
    return output;
}

void SetPDFMetadata(VPdfOutput& output, int item, const std::wstring& text)
{
    // The number is passed on as cairo's own metadata enumerator, so it has to be one of its
    // values.
    cairo_pdf_surface_set_metadata(output.surface.get(), static_cast<cairo_pdf_metadata_t>(item),
                                   WStringToUtf8(text).c_str());
}

void FinishPage(VPdfOutput& output, cairo_surface_t* recorded)
{
    // The recorded drawing is laid with its origin on the page's origin, painted whole, and the
    // page is then closed.
    cairo_set_source_surface(output.GetContext(), recorded, 0, 0);
    cairo_paint(output.GetContext());
    ShowPage(output);
}

void ShowPage(VPdfOutput& output)
{
    cairo_show_page(output.GetContext());
    // Checked page by page, so an error stops the output at the page where it appears.
    CheckContextAndSurface(output.context, output.surface);
}

cairo_status_t WriteStreamCallback(void* stream, const unsigned char* data, unsigned int length)
{
    auto& out = *static_cast<std::ostream*>(stream);
    out.write(reinterpret_cast<const char*>(data), length);
    // A failed stream is reported to cairo, which keeps the error in the surface's status.
    return out ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

cairo_status_t ReadStreamCallback(void* stream, unsigned char* data, unsigned int length)
{
    auto& in = *static_cast<std::istream*>(stream);
    in.read(reinterpret_cast<char*>(data), length);
    // A short read counts as a failure: with 100 bytes asked for and 60 left, the stream sets its
    // fail bit and cairo gets a read error.
    return in ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_READ_ERROR;
}
