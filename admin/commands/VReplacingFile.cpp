/*
 * Carries a file from temporary name to final name. The constructor merely makes up the name,
 * Stream creates the file, Commit closes and renames it, and the destructor clears up after a
 * missing or failed Commit. A writer that opened the temporary path itself can commit too, because
 * the stream is checked only if it is open.
 */
#include "admin/commands/VReplacingFile.h"

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <system_error>

#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"

namespace
{
// The process id separates programs and the counter separates objects within one: in process 120,
// a.csv gives a.csv.120.0.tmp, then a.csv.120.1.tmp.
std::wstring TemporaryName(const std::wstring& target)
{
    static std::atomic<unsigned> counter{0};
    return target + L"." + std::to_wstring(::getpid()) + L"." + std::to_wstring(counter.fetch_add(1)) + L".tmp";
}
} // namespace

VReplacingFile::VReplacingFile(const std::wstring& target) : target(target), temporary(TemporaryName(target)) {}

VReplacingFile::~VReplacingFile()
{
    if (committed)
        return;
    if (stream.is_open())
        stream.close();
    // The error code form keeps the destructor from throwing, also when no file was ever created.
    std::error_code ignored;
    std::filesystem::remove(platform::ToPath(temporary), ignored);
}

std::ofstream& VReplacingFile::Stream()
{
    if (!stream.is_open())
    {
        stream.open(platform::ToPath(temporary), std::ios::binary | std::ios::trunc);
        if (!stream.is_open())
            throw VSIMPLE_EXCEPTION(L"Не удалось создать файл", target);
    }
    return stream;
}

void VReplacingFile::Commit()
{
    if (stream.is_open())
    {
        stream.flush();
        // Read after the flush, so that buffered bytes which cannot be written count as a failure.
        const bool good = stream.good();
        stream.close();
        if (!good)
            throw VSIMPLE_EXCEPTION(L"Не удалось сохранить файл", target);
    }
    std::error_code error;
    std::filesystem::rename(platform::ToPath(temporary), platform::ToPath(target), error);
    if (error)
        throw VSIMPLE_EXCEPTION(L"Не удалось сохранить файл", target + L": " + StringToWString(error.message()));
    committed = true;
}

void WriteWholeFile(const std::wstring& target, const std::string& bytes)
{
    VReplacingFile file(target);
    // Calling Stream creates the file, so empty bytes still give an empty target.
    file.Stream().write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    file.Commit();
}
