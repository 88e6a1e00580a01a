#include "baselib/strlib/WholeFiles.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include "baselib/platform/FileReplacement.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"

bool ReplaceFileContents(const std::filesystem::path& target, const std::string& bytes, std::wstring* reason,
                         int* error)
{
    int failure = 0;
    const auto write = [&](const std::filesystem::path& temporary)
    {
        errno = 0;
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        failure = out.fail() ? (errno != 0 ? errno : EIO) : 0;
        return !out.fail();
    };
    const bool replaced = ReplaceFile(target, write, reason);
    if (error)
        *error = replaced ? 0 : failure;
    return replaced;
}

void ReplaceWholeFile(const std::wstring& target,
                      const std::function<bool(const std::filesystem::path& temporary)>& writer)
{
    std::wstring refusal;
    if (!ReplaceFile(platform::ToPath(target), writer, &refusal))
        throw VSIMPLE_EXCEPTION(L"Не удалось сохранить файл", refusal);
}

void WriteWholeFile(const std::wstring& target, const std::string& bytes)
{
    std::wstring reason;
    if (!ReplaceFileContents(platform::ToPath(target), bytes, &reason))
        throw VSIMPLE_EXCEPTION(L"Не удалось сохранить файл", reason);
}
