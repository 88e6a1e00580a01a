#include "admin/commands/RideFileRename.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <unistd.h>

#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"

namespace
{
// The new name is taken atomically: the kernel refuses it when it exists. A file system without that refusal
// gets a hard link (which refuses an existing name as well) and the old name removed.
int MoveWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    if (::link(from.c_str(), to.c_str()) != 0)
        return errno;
    if (::unlink(from.c_str()) != 0)
    {
        const int error = errno;
        ::unlink(to.c_str());
        return error;
    }
    return 0;
}
} // namespace

std::wstring RenameRideFile(const std::wstring& from, const std::wstring& to)
{
    const int error = MoveWithoutReplacing(platform::ToPath(from), platform::ToPath(to));
    if (error == 0)
        return std::wstring();
    if (error == EEXIST)
        return L"Файл " + to + L" уже существует";
    return L"Не удалось переименовать файл " + from + L" в " + to + L": " + StringToWString(std::strerror(error));
}
