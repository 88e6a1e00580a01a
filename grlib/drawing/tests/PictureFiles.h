#pragma once

// Reading back what a drawing wrote: the pixels of a PNG file, the page count and the texts of a PDF file.

#include <cairo.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "grlib/drawing/CairoHelpers.h"

// The pixels of a PNG file; the surface is null when the file does not read.
inline VCairoSurface ReadPng(const std::filesystem::path& path)
{
    VCairoSurface surface(cairo_image_surface_create_from_png(path.c_str()));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        return nullptr;
    return surface;
}

// 0xRRGGBB of a pixel of an image surface.
inline std::uint32_t PixelOf(cairo_surface_t* surface, int x, int y)
{
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    return *reinterpret_cast<const std::uint32_t*>(data + y * stride + x * 4) & 0xFFFFFFu;
}

// Pixels that are not white within the inclusive box.
inline int CountInk(cairo_surface_t* surface, int left, int top, int right, int bottom)
{
    int count = 0;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            count += PixelOf(surface, x, y) != 0xFFFFFFu;
    return count;
}

// The number of pages of a PDF file as its page tree counts them.
inline int PdfPageCount(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)), {});
    const std::size_t at = text.find("/Type /Pages");
    if (at == std::string::npos)
        return -1;
    const std::size_t count = text.find("/Count ", at);
    return count == std::string::npos ? -1 : std::stoi(text.substr(count + 7));
}

// What a command prints on its standard output; empty when it prints nothing.
inline std::string CommandOutput(const std::string& command)
{
    std::string text;
    if (FILE* pipe = popen(command.c_str(), "r"))
    {
        char buffer[4096];
        for (std::size_t read; (read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            text.append(buffer, read);
        pclose(pipe);
    }
    return text;
}

// The texts of a PDF file as a PDF reader extracts them (pdftotext).
inline std::string PdfText(const std::filesystem::path& path)
{
    return CommandOutput("pdftotext -q '" + path.string() + "' -");
}

// The document information of a PDF file as a PDF reader shows it (pdfinfo), a "Subject:" line among them.
inline std::string PdfInfo(const std::filesystem::path& path)
{
    return CommandOutput("pdfinfo '" + path.string() + "' 2>/dev/null");
}
