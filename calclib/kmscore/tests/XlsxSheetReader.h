/*
 * Loads whole archive entries into memory, parses them and turns the cells into a sparse map, from
 * which RowCells makes a dense row. The shared strings have to be read before the sheet, because
 * cells refer to them by index. An archive or a document that cannot be opened or parsed ends in
 * an exception.
 */
#pragma once

// Reads the first sheet of an XLSX workbook the way a spreadsheet program would, without the library that wrote
// it: the archive is opened with libzip, the shared strings and the sheet are parsed with libxml2. Cells come
// back as text (numbers in their stored form), by row and column from 0.

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <zip.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

using VSheetRows = std::map<int, std::map<int, std::string>>;

inline std::string ReadZipEntry(const std::string& path, const char* entry)
{
    // An entry that is not in the archive gives an empty string, not an error; the caller decides
    // whether it was optional.
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
    if (!archive)
        throw std::runtime_error("not a zip archive: " + path);
    std::string data;
    if (zip_file_t* file = zip_fopen(archive, entry, 0))
    {
        char buffer[4096];
        zip_int64_t n = 0;
        // Appends by count and not as a C string, so zero bytes are kept and a short last read
        // adds only what it holds.
        while ((n = zip_fread(file, buffer, sizeof buffer)) > 0)
            data.append(buffer, static_cast<std::size_t>(n));
        zip_fclose(file);
    }
    zip_close(archive);
    return data;
}

inline std::string NodeText(xmlNode* node)
{
    // The content joins the text of all descendants, so a string split into formatted runs comes
    // back whole. libxml2 hands over the buffer, which is copied and then freed.
    xmlChar* content = xmlNodeGetContent(node);
    std::string text = content ? reinterpret_cast<const char*>(content) : "";
    xmlFree(content);
    return text;
}

inline std::string Attribute(xmlNode* node, const char* name)
{
    // A missing attribute reads as an empty text, the same as one that is present but empty.
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    std::string text = value ? reinterpret_cast<const char*>(value) : "";
    xmlFree(value);
    return text;
}

inline bool IsElement(xmlNode* node, const char* name)
{
    // The type is tested first because whitespace between elements appears as text nodes among the
    // children.
    return node->type == XML_ELEMENT_NODE && xmlStrcmp(node->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

// "B7" -> column 1.
inline int ColumnOf(const std::string& reference)
{
    int column = 0;
    for (char c : reference)
    {
        if (c < 'A' || c > 'Z')
            break;
        // Letters are digits of base 26 without a zero: "AB12" gives 1, then 1 * 26 + 2 = 28, and
        // so column 27.
        column = column * 26 + (c - 'A' + 1);
    }
    return column - 1;
}

inline VSheetRows ReadFirstSheet(const std::string& path)
{
    std::vector<std::string> shared;
    const std::string strings = ReadZipEntry(path, "xl/sharedStrings.xml");
    // A workbook without shared strings is accepted; its cells then hold their values themselves.
    if (!strings.empty())
    {
        xmlDoc* doc = xmlReadMemory(strings.data(), static_cast<int>(strings.size()), nullptr, nullptr, 0);
        if (!doc)
            throw std::runtime_error("bad shared strings");
        // The position in the list is the index that cells use, so only the si elements may be
        // counted.
        for (xmlNode* si = xmlDocGetRootElement(doc)->children; si; si = si->next)
            if (IsElement(si, "si"))
                shared.push_back(NodeText(si));
        xmlFreeDoc(doc);
    }
    const std::string sheet = ReadZipEntry(path, "xl/worksheets/sheet1.xml");
    xmlDoc* doc = xmlReadMemory(sheet.data(), static_cast<int>(sheet.size()), nullptr, nullptr, 0);
    // A missing sheet entry also ends here, since its empty text does not parse.
    if (!doc)
        throw std::runtime_error("bad sheet in " + path);
    VSheetRows rows;
    for (xmlNode* part = xmlDocGetRootElement(doc)->children; part; part = part->next)
    {
        if (!IsElement(part, "sheetData"))
            continue;
        for (xmlNode* row = part->children; row; row = row->next)
        {
            if (!IsElement(row, "row"))
                continue;
            const int r = std::stoi(Attribute(row, "r")) - 1;
            for (xmlNode* cell = row->children; cell; cell = cell->next)
            {
                if (!IsElement(cell, "c"))
                    continue;
                std::string value;
                // Takes the stored value or the inline string and passes over other children such
                // as a formula, so a formula cell yields its saved result.
                for (xmlNode* v = cell->children; v; v = v->next)
                    if (IsElement(v, "v") || IsElement(v, "is"))
                        value = NodeText(v);
                // For this type the value is an index: "3" stands for shared[3], and one beyond
                // the list makes at() throw.
                if (Attribute(cell, "t") == "s")
                    value = shared.at(static_cast<std::size_t>(std::stoi(value)));
                rows[r][ColumnOf(Attribute(cell, "r"))] = value;
            }
        }
    }
    xmlFreeDoc(doc);
    return rows;
}

// The cells of one row in column order, with empty texts for the gaps.
inline std::vector<std::string> RowCells(const VSheetRows& rows, int row)
{
    std::vector<std::string> cells;
    const auto found = rows.find(row);
    if (found == rows.end())
        return cells;
    for (const auto& [column, text] : found->second)
    {
        // Columns 0 and 3 give one text, two empty ones, then the other. This relies on the map's
        // ascending order; a smaller column coming later would cut off cells already placed.
        cells.resize(static_cast<std::size_t>(column));
        cells.push_back(text);
    }
    return cells;
}
