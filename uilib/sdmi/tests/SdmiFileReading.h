#pragma once

// Reading back what the SDMI writers staged: the bytes of a file, the rows of a CSV file and the column names of
// an info.xml file description.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "baselib/strlib/Strings.h"
#include "uilib/sdmi/VSDMI_ExportContext.h"

using VSdmiRow = std::vector<std::wstring>;

inline std::string ReadStagedBytes(const std::wstring& path)
{
    std::ifstream in(WStringToString(path), std::ios::binary);
    EXPECT_TRUE(in.is_open()) << WStringToUtf8(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline VSdmiRow SplitFields(const std::wstring& line)
{
    VSdmiRow fields;
    std::size_t from = 0;
    for (std::size_t at = line.find(L';'); at != std::wstring::npos; at = line.find(L';', from))
    {
        fields.push_back(line.substr(from, at - from));
        from = at + 1;
    }
    fields.push_back(line.substr(from));
    return fields;
}

// The lines of a Windows-1251 CSV file split at ';'; every line must end in CR LF.
inline std::vector<VSdmiRow> ReadStagedCsv(const std::wstring& path)
{
    const std::string bytes = ReadStagedBytes(path);
    std::vector<VSdmiRow> rows;
    for (std::size_t from = 0; from < bytes.size();)
    {
        const std::size_t end = bytes.find("\r\n", from);
        if (end == std::string::npos)
        {
            ADD_FAILURE() << "a line without CR LF";
            break;
        }
        rows.push_back(SplitFields(Cp1251ToWString(bytes.substr(from, end - from))));
        from = end + 2;
    }
    return rows;
}

inline std::vector<std::wstring> ColumnNames(const VSDMI_FileDescription& file)
{
    std::vector<std::wstring> names;
    for (const VSDMI_Column& column : file.columns)
        names.push_back(column.name);
    return names;
}
