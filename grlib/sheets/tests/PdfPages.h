#pragma once

// The drawing of each page of a PDF file that cairo wrote, in page order: the inflated content of the form that
// each page paints, so that tests can tell which recorded page went to which place of a document.
// Also the page size of a document and the ink of its first page as a PDF reader draws it.

#include <cairo.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "grlib/drawing/tests/PictureFiles.h"

namespace pdfpages
{

inline std::string Inflate(const std::string& data)
{
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        throw std::runtime_error("inflateInit");
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    std::string out;
    char buffer[65536];
    int status = Z_OK;
    while (status == Z_OK)
    {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        status = inflate(&stream, Z_NO_FLUSH);
        out.append(buffer, sizeof buffer - stream.avail_out);
    }
    inflateEnd(&stream);
    if (status != Z_STREAM_END)
        throw std::runtime_error("a stream does not inflate");
    return out;
}

// The inflated stream of an object.
inline std::string StreamOf(const std::map<int, std::string>& objects, int number)
{
    const std::string& body = objects.at(number);
    std::size_t begin = body.find("stream") + 6;
    while (body[begin] == '\r' || body[begin] == '\n')
        ++begin;
    return Inflate(body.substr(begin, body.rfind("endstream") - begin));
}

// The bodies of the numbered objects. A plain scan: a regular expression over a whole page stream recurses once
// per character and runs out of stack under the sanitizers.
inline std::map<int, std::string> ObjectsOf(const std::string& text)
{
    std::map<int, std::string> objects;
    const std::string opening = " 0 obj";
    for (std::size_t at = text.find(opening); at != std::string::npos; at = text.find(opening, at + 1))
    {
        std::size_t first = at;
        while (first > 0 && std::isdigit(static_cast<unsigned char>(text[first - 1])))
            --first;
        const std::size_t end = text.find("endobj", at);
        if (first == at || end == std::string::npos)
            continue;
        const std::size_t body = at + opening.size();
        objects[std::stoi(text.substr(first, at - first))] = text.substr(body, end - body);
        at = end;
    }
    return objects;
}

} // namespace pdfpages

// The width and height, points, of the first page's media box.
inline std::pair<double, double> PdfPageSize(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)), {});
    std::smatch box;
    if (!std::regex_search(text, box, std::regex(R"(/MediaBox \[ *0 0 ([0-9.]+) ([0-9.]+) *\])")))
        throw std::runtime_error("no media box");
    return {std::stod(box[1]), std::stod(box[2])};
}

// The box of the ink of a page image as fractions of its width and height.
struct VInkExtent
{
    double left = 1, top = 1, right = 0, bottom = 0;
};

inline VInkExtent InkExtentOf(cairo_surface_t* surface)
{
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    int left = width, top = height, right = -1, bottom = -1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (PixelOf(surface, x, y) != 0xFFFFFFu)
            {
                left = std::min(left, x);
                right = std::max(right, x + 1);
                top = std::min(top, y);
                bottom = std::max(bottom, y + 1);
            }
    return {double(left) / width, double(top) / height, double(right) / width, double(bottom) / height};
}

// The ink of the first page as a PDF reader (pdftoppm) rasterises it at 30 dots per inch.
inline VInkExtent PdfPageInk(const std::filesystem::path& path)
{
    const std::filesystem::path image = path.parent_path() / "page";
    const std::string command =
        "pdftoppm -q -r 30 -f 1 -l 1 -png -singlefile '" + path.string() + "' '" + image.string() + "'";
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error("pdftoppm failed");
    const VCairoSurface page = ReadPng(image.string() + ".png");
    std::filesystem::remove(image.string() + ".png");
    if (!page)
        throw std::runtime_error("no page image");
    return InkExtentOf(page.get());
}

inline std::vector<std::string> PdfPageDrawings(const std::filesystem::path& path)
{
    using namespace pdfpages;
    std::ifstream file(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)), {});
    const std::map<int, std::string> objects = ObjectsOf(text);
    std::smatch kids;
    if (!std::regex_search(text, kids, std::regex(R"(/Kids \[([^\]]*)\])")))
        throw std::runtime_error("no page tree");
    std::vector<std::string> drawings;
    const std::string list = kids[1];
    const std::regex reference(R"((\d+) 0 R)");
    for (auto it = std::sregex_iterator(list.begin(), list.end(), reference); it != std::sregex_iterator(); ++it)
    {
        const std::string& page = objects.at(std::stoi((*it)[1]));
        std::smatch contents, form, resource;
        std::regex_search(page, contents, std::regex(R"(/Contents (\d+) 0 R)"));
        const std::string content = StreamOf(objects, std::stoi(contents[1]));
        if (!std::regex_search(content, form, std::regex(R"(/(x\d+) Do)")))
            throw std::runtime_error("a page paints no form");
        if (!std::regex_search(text, resource, std::regex("/" + form[1].str() + R"( (\d+) 0 R)")))
            throw std::runtime_error("a form is not found");
        drawings.push_back(StreamOf(objects, std::stoi(resource[1])));
    }
    return drawings;
}
