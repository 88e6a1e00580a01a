#include "ostif/ReadFileText.h"

#include <fstream>
#include <iterator>

#include "baselib/strlib/Strings.h"

std::optional<std::wstring> TryReadFileText(const std::wstring& path)
{
    std::ifstream file(WStringToString(path), std::ios::in | std::ios::binary);
    if (!file.is_open())
        return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad())
        return std::nullopt;
    if (const std::size_t nul = bytes.find('\0'); nul != std::string::npos)
        bytes.resize(nul);
    return Utf8ToWString(bytes);
}

std::wstring ReadFileText(const std::wstring& path)
{
    return TryReadFileText(path).value_or(std::wstring());
}
