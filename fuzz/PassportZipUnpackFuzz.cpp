// Fuzz target: a ZIP package from outside unpacked into the unpack folder of a folder layout made for the input,
// with small limits. Every file written lies in the unpack folder, nothing appears beside it, and the files hold no
// more than the limits allow; a crash, an exception or undefined behaviour is a finding too (the target aborts).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>

#include "baselib/folders/VDirectory.h"
#include "baselib/platform/WidePaths.h"
#include "brenk/passport/PassportFolder.h"
#include "fuzz/VFuzzTempFile.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const VFuzzTempFile root("unpack");
    const VFuzzTempFile zip("package.zip", data, size);
    const VDirectory folders(VFileName(platform::ToWide(root.Path() / "profile")),
                             VFileName(platform::ToWide(root.Path() / "program")));
    const fs::path unpack = root.Path() / "profile" / "Vornek3" / "ekasui";
    const VUnpackLimits limits{64, 1 << 20};
    const VUnpackResult result = UnpackPassportZip(platform::ToWide(zip.Path()), folders, limits);
    std::uintmax_t bytes = 0;
    for (const fs::path& file : result.files)
        if (file.parent_path() != unpack)
            std::abort();
    for (const auto& entry : fs::recursive_directory_iterator(root.Path()))
    {
        if (entry.is_directory())
            continue;
        if (entry.path().parent_path() != unpack || entry.is_symlink())
            std::abort();
        bytes += entry.file_size();
    }
    if (bytes > limits.bytes)
        std::abort();
    return 0;
}
