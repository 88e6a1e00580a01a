/*
 * Converts both ways through the path's narrow text, leaving the encoding to the string library's
 * functions.
 */
#include "baselib/platform/WidePaths.h"

#include "baselib/strlib/Strings.h"

namespace platform
{
std::filesystem::path ToPath(const std::wstring& text)
{
    return std::filesystem::path(WStringToString(text));
}

std::wstring ToWide(const std::filesystem::path& path)
{
    return StringToWString(path.string());
}
}
