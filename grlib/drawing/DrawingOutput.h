#pragma once

// Raster images of drawings and the building blocks of multi-page PDF files and page images.

#include <cairo.h>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "grlib/drawing/CairoHelpers.h"

// Red, green and blue bytes of each pixel, rows from top to bottom.
class VImageBuffer
{
public:
    VImageBuffer() = default;
    VImageBuffer(std::int64_t width, std::int64_t height);
    VImageBuffer(const VImageBuffer&) = default;
    VImageBuffer& operator=(const VImageBuffer&) = default;
    VImageBuffer(VImageBuffer&& other) noexcept;
    VImageBuffer& operator=(VImageBuffer&& other) noexcept;

    bool HasData() const { return !pixels.empty(); }
    std::int64_t GetWidth() const { return width; }
    std::int64_t GetHeight() const { return height; }
    unsigned char* GetData() { return pixels.data(); }
    const unsigned char* GetData() const { return pixels.data(); }

    // The pixels of an image surface in 24- or 32-bit format.
    static VImageBuffer FromSurface(cairo_surface_t* surface);

private:
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::vector<unsigned char> pixels;
};

struct VPdfOutput
{
    VCairoSurface surface;
    VCairoContext context;
    cairo_t* GetContext() const { return context.get(); }
};

struct VRecordingPage
{
    VRecordingPage(double width, double height);
    cairo_surface_t* GetSurface() const { return surface.get(); }
    cairo_t* GetContext() const { return context.get(); }

    cairo_rectangle_t extents;
    VCairoSurface surface;
    VCairoContext context;
};

struct VImageOutput
{
    VImageOutput(std::wstring fileName, double width, double height);
    // A fresh context over a surface that the caller keeps from page to page, so that the memory of a page-sized
    // surface is taken once; the caller paints the page before drawing on it.
    VImageOutput(std::wstring fileName, cairo_surface_t* kept);
    cairo_t* GetContext() const { return context.get(); }
    // A file that cannot be written raises a runtime error naming it.
    void WritePNG() const;

    std::wstring fileName;
    VCairoSurface surface;
    VCairoContext context;
};

// A PDF document of pages of the size in points, written to the file at a replacement's temporary path
// (VFileReplacement's Beside()) that takes the document's name once it is complete.
VPdfOutput CreatePDFSurface(const std::wstring& temporary, double width, double height);
// Items by cairo's numbering: 0 title, 1 author, 2 subject, 3 keywords, 4 creator.
void SetPDFMetadata(VPdfOutput& output, int item, const std::wstring& text);
// Paints the recorded page into the output and ends the page.
void FinishPage(VPdfOutput& output, cairo_surface_t* recorded);
void ShowPage(VPdfOutput& output);

// Writes an RGB24 image surface as an RGB PNG or an ARGB32 one as RGBA (colour no longer premultiplied) into the
// stream at the fast compression; answers cairo's write-error status when the stream fails, success otherwise.
cairo_status_t WriteSurfacePNG(cairo_surface_t* surface, std::ostream& stream);
// The surface as the whole PNG file, written beside it and put in its place (ReplaceFile); a runtime_error naming the
// file and why when it cannot be, the file at the path as it was.
void WritePNGFile(cairo_surface_t* surface, const std::filesystem::path& path);

cairo_status_t WriteStreamCallback(void* stream, const unsigned char* data, unsigned int length);
cairo_status_t ReadStreamCallback(void* stream, unsigned char* data, unsigned int length);

// Checks the context, then the surface.
void CheckContextAndSurface(const VCairoContext& context, const VCairoSurface& surface);
// A cairo surface that writes its document through the callback.
using VStreamSurfaceFactory = std::function<cairo_surface_t*(cairo_write_func_t write, void* closure)>;
// Draws into a surface of the factory that writes the file (UTF-8 path), replacing it, and completes the file. A
// file that cannot be opened or takes not every byte throws a runtime error naming it; a failed drawing throws
// cairo's status text.
void WriteVectorFile(const std::string& path, const VStreamSurfaceFactory& create,
                     const std::function<void(cairo_t*)>& draw);
