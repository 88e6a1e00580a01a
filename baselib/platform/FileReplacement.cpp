#include "baselib/platform/FileReplacement.h"

#include <fcntl.h>
#include <unistd.h>

#include <system_error>

namespace
{
// Removes the temporary file unless it was renamed into place.
class VTemporaryFile
{
public:
    explicit VTemporaryFile(std::filesystem::path path) : path(std::move(path)) {}
    ~VTemporaryFile()
    {
        if (!kept)
        {
            std::error_code ignored;
            std::filesystem::remove(path, ignored);
        }
    }
    VTemporaryFile(const VTemporaryFile&) = delete;
    VTemporaryFile& operator=(const VTemporaryFile&) = delete;

    const std::filesystem::path& Path() const { return path; }
    void Keep() { kept = true; }

private:
    std::filesystem::path path;
    bool kept = false;
};

// Waits until the file's (or folder's) content is on the disk. Without it a power cut after the rename may leave
// the new name on an empty or partly written file.
bool SyncToDisk(const std::filesystem::path& path, int flags)
{
    const int descriptor = ::open(path.c_str(), flags | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    const bool synced = ::fsync(descriptor) == 0;
    return ::close(descriptor) == 0 && synced;
}
} // namespace

std::filesystem::path ReplacedFileOf(const std::filesystem::path& target)
{
    constexpr int MaxLinks = 40;
    std::filesystem::path file = target;
    std::error_code error;
    for (int links = 0; std::filesystem::is_symlink(file, error); ++links)
    {
        const std::filesystem::path next = std::filesystem::read_symlink(file, error);
        if (error || links == MaxLinks)
            return {};
        file = next.is_absolute() ? next : file.parent_path() / next;
    }
    return file;
}

std::filesystem::path TemporaryPathOf(const std::filesystem::path& target)
{
    return std::filesystem::path(target).concat(".part");
}

bool ReplaceFile(const std::filesystem::path& target,
                 const std::function<bool(const std::filesystem::path& temporary)>& writer)
{
    // A link stays and the file it leads to is replaced, beside itself.
    const std::filesystem::path file = ReplacedFileOf(target);
    if (file.empty())
        return false;
    // A device or a pipe (/dev/null, /dev/stdout) holds no document that could be left half written, and its
    // name must never be renamed over.
    std::error_code missing;
    const std::filesystem::file_status status = std::filesystem::status(file, missing);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
        return writer(file);
    VTemporaryFile temporary(TemporaryPathOf(file));
    // What a killed save left under the name, a link among it, is not written through.
    std::error_code ignored;
    std::filesystem::remove(temporary.Path(), ignored);
    if (!writer(temporary.Path()) || !MoveIntoPlace(temporary.Path(), file))
        return false;
    temporary.Keep();
    return true;
}

bool MoveIntoPlace(const std::filesystem::path& temporary, const std::filesystem::path& target)
{
    if (!SyncToDisk(temporary, O_RDONLY))
        return false;
    std::error_code error;
    std::filesystem::rename(temporary, target, error);
    if (error)
        return false;
    // The rename itself reaches the disk with its folder; the new content is whole under the name either way.
    SyncToDisk(target.has_parent_path() ? target.parent_path() : std::filesystem::path("."), O_RDONLY | O_DIRECTORY);
    return true;
}
