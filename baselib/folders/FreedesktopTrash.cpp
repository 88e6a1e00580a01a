/*
 * Moves a file into the user's trash folder. The info record is created first, and its exclusive
 * creation reserves a name; the file then moves under that name without replacing anything, and a
 * failed move takes the record back. The result tells a trash that cannot serve this file from a
 * file that cannot be moved.
 */
#include "baselib/folders/FreedesktopTrash.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "baselib/platform/MoveWithoutReplacing.h"
#include "baselib/platform/PlatformPaths.h"
#include "baselib/strlib/Strings.h"
#include "baselib/time/VDateTime.h"

namespace platform
{
namespace
{
// A write may take only part of the bytes or be interrupted by a signal, so it goes on with what
// remains until nothing is left or a real error comes.
bool WriteAll(int descriptor, std::string_view bytes)
{
    while (!bytes.empty())
    {
        const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// Creates the info record under a name no other trashed file uses; returns that name, empty on failure.
std::string ReserveTrashName(const std::filesystem::path& infoDir, const std::string& baseName,
                             const std::string& record)
{
    // For "a.txt" the names tried are "a.txt", "a.txt.2", "a.txt.3" and so on.
    for (int attempt = 1; attempt < 10000; ++attempt)
    {
        const std::string candidate = attempt == 1 ? baseName : baseName + "." + std::to_string(attempt);
        const std::filesystem::path infoPath = infoDir / (candidate + ".trashinfo");
        // O_EXCL makes the check and the creation one step, so two processes cannot reserve the
        // same name.
        const int descriptor = ::open(infoPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (descriptor < 0)
        {
            if (errno == EEXIST)
                continue;
            return {};
        }
        const bool written = WriteAll(descriptor, record);
        // Close can report a write error that came late, so its result counts before the record is
        // accepted.
        const bool closed = ::close(descriptor) == 0;
        if (written && closed)
            return candidate;
        ::unlink(infoPath.c_str());
        return {};
    }
    return {};
}
} // namespace

std::string UserTrashDir()
{
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    // A relative value is ignored, as it would depend on the current folder.
    if (dataHome != nullptr && dataHome[0] == '/')
        return std::string(dataHome) + "/Trash";
    return UserProfileDir() + "/.local/share/Trash";
}

VTrashResult MoveToTrash(const std::string& path)
{
    std::error_code error;
    const std::filesystem::path source = std::filesystem::absolute(path, error).lexically_normal();
    // symlink_status looks at a link itself, so a link whose target is gone can still be trashed.
    // A path without a last name, such as "/", is refused.
    if (error || !source.has_filename() || !std::filesystem::exists(std::filesystem::symlink_status(source, error)))
        return VTrashResult::Failed;

    const std::filesystem::path trash(UserTrashDir());
    const std::filesystem::path filesDir = trash / "files";
    const std::filesystem::path infoDir = trash / "info";
    // An error here is not checked, because the mkdir of the trash folder below then fails and
    // gives NoTrash.
    std::filesystem::create_directories(trash.parent_path(), error);
    for (const auto& dir : {trash, filesDir, infoDir})
    {
        if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
            return VTrashResult::NoTrash;
    }
    // EEXIST was accepted above, but the existing entry may be something other than a folder.
    if (!std::filesystem::is_directory(filesDir, error) || !std::filesystem::is_directory(infoDir, error))
        return VTrashResult::NoTrash;

    const std::string record = "[Trash Info]\nPath=" + PercentEncodePath(source.string()) +
                               "\nDeletionDate=" + WStringToString(VDateTime::Now().FormatIsoT()) + "\n";
    const std::string trashName = ReserveTrashName(infoDir, source.filename().string(), record);
    if (trashName.empty())
        return VTrashResult::NoTrash;
    const std::filesystem::path target = filesDir / trashName;
    // Never over a file another trash put under the name meanwhile.
    const int renameError = MoveWithoutReplacing(source, target);
    if (renameError == 0)
        return VTrashResult::Moved;
    // Without its file the record would describe nothing and keep the name taken.
    std::filesystem::remove(infoDir / (trashName + ".trashinfo"), error);
    return renameError == EXDEV ? VTrashResult::NoTrash : VTrashResult::Failed;
}
} // namespace platform
