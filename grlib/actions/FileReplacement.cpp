/*
 * Gives the writer a path beside the target and renames the finished file over it, while a guard
 * object clears the temporary file away on every other way out.
 */
#include "grlib/actions/FileReplacement.h"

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
} // namespace

bool ReplaceFile(const std::filesystem::path& target,
                 const std::function<bool(const std::filesystem::path& temporary)>& writer)
{
    // The suffix goes after the whole name, so "ride.c4f" is written as "ride.c4f.tmp" in the same
    // folder.
    VTemporaryFile temporary(std::filesystem::path(target).concat(".tmp"));
    if (!writer(temporary.Path()))
        return false;
    std::error_code error;
    std::filesystem::rename(temporary.Path(), target, error);
    if (error)
        return false;
    // Set only after the rename; until then a return or an exception makes the destructor delete
    // the file.
    temporary.Keep();
    return true;
}
