#include "brenk/passport/VPackageSnapshot.h"

#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "brenk/passport/PassportText.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace
{
[[noreturn]] void Fail(const fs::path& path, const std::error_code& error)
{
    throw VSIMPLE_EXCEPTION(L"Не удалось скопировать пакет для импорта",
                            platform::ToWide(path) + L": " + StringToWString(error.message()));
}
} // namespace

VPackageSnapshot::VPackageSnapshot(const fs::path& folder)
{
    std::error_code error;
    const fs::path temp = fs::temp_directory_path(error);
    if (error)
        Fail(folder, error);
    std::string pattern = (temp / "tg-passport-package-XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (::mkdtemp(name.data()) == nullptr)
        Fail(temp, std::error_code(errno, std::generic_category()));
    copy = fs::path(name.data());
    try
    {
        for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        {
            const fs::path source = it->path();
            if (!LowerCase(platform::ToWide(source.filename())).ends_with(L".xml") || !it->is_regular_file(error))
                continue;
            if (!fs::copy_file(source, copy / source.filename(), error))
                Fail(source, error);
        }
        if (error)
            Fail(folder, error);
    }
    catch (...)
    {
        fs::remove_all(copy, error);
        throw;
    }
}

VPackageSnapshot::~VPackageSnapshot()
{
    std::error_code error;
    fs::remove_all(copy, error);
}

VSnapshotFolderName::VSnapshotFolderName(std::wstring& folder, const VPackageSnapshot& snapshot)
    : folder(folder), package(folder)
{
    folder = platform::ToWide(snapshot.Folder());
}

VSnapshotFolderName::~VSnapshotFolderName()
{
    folder = package;
}
