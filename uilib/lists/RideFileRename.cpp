/*
 * Hands both paths to MoveWithoutReplacing and turns the errno value it returns into the user's
 * message; a taken name gets its own wording, and other errors carry the system's text.
 */
#include "uilib/lists/RideFileRename.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "baselib/platform/MoveWithoutReplacing.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"

std::wstring RenameRideFile(const std::wstring& from, const std::wstring& to)
{
    const int error = MoveWithoutReplacing(platform::ToPath(from), platform::ToPath(to));
    if (error == 0)
        return std::wstring();
    if (error == EEXIST)
        return L"Файл " + to + L" уже существует";
    return L"Не удалось переименовать файл " + from + L" в " + to + L": " + StringToWString(std::strerror(error));
}
