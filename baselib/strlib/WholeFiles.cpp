/*
 * Reads and writes files as a whole, reporting failures as an empty optional, an error code or an
 * exception. The readers accept their data only once the end of the file was reached, so a partial
 * read is not passed off as the content. The writers fill a temporary file through WriteBytes or
 * the caller's function and leave putting it in place to ReplaceFile or VFileReplacement.
 */
#include "baselib/strlib/WholeFiles.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include "baselib/platform/FileReplacement.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"

namespace
{
// The bytes written as the whole content of a replacement's temporary file: 0, or errno of the write or close that
// failed.
int WriteBytes(const std::filesystem::path& temporary, const std::string& bytes)
{
    // The stream does not clear errno, so an older error could be reported as this one. The result
    // is checked after close, because buffered bytes may reach the file only then; a failed open
    // shows up there as well.
    errno = 0;
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    return out.fail() ? (errno != 0 ? errno : EIO) : 0;
}
} // namespace

std::optional<std::string> ReadWholeFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    // The stream's read, unlike a stream buffer's iterator, turns a refused read of the buffer into the bad state
    // instead of letting its exception pass.
    constexpr std::size_t Piece = std::size_t{1} << 16;
    // Grows by one piece per read and is cut to the bytes received: 70,000 bytes take reads of
    // 65,536 and 4,464.
    std::string bytes;
    std::size_t read = 0;
    while (in)
    {
        bytes.resize(read + Piece);
        in.read(bytes.data() + read, static_cast<std::streamsize>(Piece));
        read += static_cast<std::size_t>(in.gcount());
    }
    if (in.bad() || !in.eof())
        return std::nullopt;
    bytes.resize(read);
    return bytes;
}

std::optional<std::string> ReadWholeFileIfAny(const std::filesystem::path& path)
{
    // An error while looking, such as a directory that may not be searched, does not count as
    // missing.
    const auto missing = [&]
    {
        std::error_code error;
        return !std::filesystem::exists(path, error) && !error;
    };
    if (missing())
        return std::string();
    std::optional<std::string> bytes = ReadWholeFile(path);
    // The file may have vanished between the first look and the read, so a failed read looks
    // again.
    if (!bytes && missing())
        return std::string();
    return bytes;
}

VFileLines::VFileLines(const std::filesystem::path& path) : in(path, std::ios::binary)
{
}

bool VFileLines::Next(std::string& line)
{
    // getline turns the stream buffer's exception at a refused read into the bad state.
    return static_cast<bool>(std::getline(in, line));
}

std::optional<std::vector<std::string>> ReadFileLines(const std::filesystem::path& path)
{
    VFileLines file(path);
    if (!file.IsOpen())
        return std::nullopt;
    std::vector<std::string> lines;
    // A final line feed adds no empty line: "a\nb\n" gives two lines, and an empty file gives
    // none.
    for (std::string line; file.Next(line);)
        lines.push_back(std::move(line));
    if (!file.ReadToEnd())
        return std::nullopt;
    return lines;
}

bool ReplaceFileContents(const std::filesystem::path& target, const std::string& bytes, std::wstring* reason,
                         int* error)
{
    int failure = 0;
    const auto write = [&](const std::filesystem::path& temporary)
    {
        failure = WriteBytes(temporary, bytes);
        return failure == 0;
    };
    const bool replaced = ReplaceFile(target, write, reason);
    // False with an error of 0 means the failure was not in writing the bytes; reason is then the
    // only explanation.
    if (error)
        *error = replaced ? 0 : failure;
    return replaced;
}

int CreateFileContents(const std::filesystem::path& target, const std::string& bytes, std::wstring& reason)
{
    VFileReplacement creation(target, VReplacementRules{.followLink = false, .neverOver = true});
    // A creation that has already failed writes nothing; the 0 leads on to its own refusal and
    // code below.
    const int failure = creation.Failed() ? 0 : WriteBytes(creation.Beside(), bytes);
    if (failure != 0)
    {
        reason = L"Файл " + platform::ToWide(target) + L" не записан: " + StringToWString(std::strerror(failure));
        return failure;
    }
    if (!creation.Failed() && creation.Place())
        return 0;
    reason = creation.Refusal();
    return creation.Code();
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
