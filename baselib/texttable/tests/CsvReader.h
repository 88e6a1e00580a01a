#pragma once

// Reads back a CSV file the suite wrote, for the tests of its tables: UTF-8 with an optional byte-order mark,
// CR LF or LF line ends, fields split at the separator, a field in double quotes may hold the separator, line
// breaks and doubled quotes. Each line a row of UTF-8 fields; a separator at the end of a line gives a last
// empty field.

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace csv_test
{
using Rows = std::vector<std::vector<std::string>>;

inline Rows ReadCsv(const std::string& path, const std::string& separator)
{
    std::ifstream in(path, std::ios::binary);
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (text.rfind("\xEF\xBB\xBF", 0) == 0)
        text.erase(0, 3);
    Rows rows;
    std::vector<std::string> row;
    std::string field;
    bool quoted = false;
    bool any = false;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        const char c = text[i];
        any = true;
        if (quoted)
        {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"')
            {
                field += '"';
                ++i;
            }
            else if (c == '"')
                quoted = false;
            else
                field += c;
        }
        else if (c == '"' && field.empty())
            quoted = true;
        else if (text.compare(i, separator.size(), separator) == 0)
        {
            row.push_back(field);
            field.clear();
            i += separator.size() - 1;
        }
        else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        else if (c == '\n')
        {
            row.push_back(field);
            rows.push_back(row);
            row.clear();
            field.clear();
            any = false;
        }
        else
            field += c;
    }
    if (any)
    {
        row.push_back(field);
        rows.push_back(row);
    }
    return rows;
}
} // namespace csv_test
