#pragma once

// The drawing of each page of a PDF file that cairo wrote, in page order: the inflated content of the form that
// each page paints, so that tests can tell which recorded page went to which place of a document.

#include <zlib.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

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
