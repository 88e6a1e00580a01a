/*
 * Copies a ride file in chunks and words the question asked before one file replaces another.
 * CopyRideFile leaves the replacement to ReplaceFile and hands it CopyBytes, which fills the
 * temporary file and tells by its result whether that file is whole.
 */
#include "uilib/lists/RideFileCopy.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <locale>
#include <sstream>
#include <vector>

#include "baselib/folders/VFileName.h"
#include "baselib/platform/FileReplacement.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/progress/ProgressHelpers.h"
#include "baselib/strlib/Strings.h"
#include "baselib/time/VDateTime.h"

namespace fs = std::filesystem;

namespace
{
fs::path NativePath(const std::wstring& path)
{
    return platform::ToPath(path);
}

bool CopyBytes(const fs::path& from, const fs::path& temporary, VProgressInterface* progress)
{
    std::error_code error;
    // With an error code given, a missing source is reported there instead of thrown. The size
    // taken here also fixes how much is copied: bytes appended to the source later are left out.
    const auto size = static_cast<std::int64_t>(fs::file_size(from, error));
    if (error)
        return false;
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!in.is_open() || !out.is_open())
        return false;
    std::vector<char> buffer(static_cast<std::size_t>(RideCopyChunk));
    std::int64_t position = 0;
    // For 150000 bytes the passes take 65536, 65536, 18928 and 0 bytes, and the bar shows 43, 87,
    // 100 and 100. The pass of 0 bytes finishes the copy, and a cancel seen at its start still
    // gives up the whole copy.
    for (;;)
    {
        if (ProgressIsCancelled(progress))
            return false;
        const std::int64_t wanted = std::min(RideCopyChunk, size - position);
        if (wanted > 0 && !in.read(buffer.data(), static_cast<std::streamsize>(wanted)))
            return false; // the source ended early or could not be read
        if (wanted > 0 && !out.write(buffer.data(), static_cast<std::streamsize>(wanted)))
            return false;
        position += wanted;
        // An empty file is copied whole at once.
        ProgressSetPosition(progress, 0, size > 0 ? static_cast<unsigned>(position * 100 / size) : 100);
        if (wanted == 0)
        {
            // Closing writes out what the stream still buffers, so a full disk may show only now;
            // the state is therefore tested after the close.
            out.close();
            return !out.fail();
        }
    }
}

std::wstring FileLine(const wchar_t* title, const FileTimes& times, bool newer)
{
    const VDateTime written = VDateTime::FromTimeT(times.lastWriteTime);
    std::wostringstream text;
    // The classic locale keeps a point before the decimals, whatever the program's global locale:
    // 1572864 bytes read "1.50 МБ".
    text.imbue(std::locale::classic());
    text << title << written.FormatDot(VTimeKind::Seconds) << L", " << std::fixed << std::setprecision(2)
         << static_cast<double>(times.size) / 1048576.0 << L" МБ" << (newer ? L" [новый файл]" : L"");
    return text.str();
}
} // namespace

bool CopyRideFile(const VFileName& source, const VFileName& destination, VProgressInterface* progress,
                  std::wstring* refusal)
{
    return ReplaceFile(
        NativePath(destination.GetFullName()),
        [&](const fs::path& temporary) { return CopyBytes(NativePath(source.GetFullName()), temporary, progress); },
        refusal);
}

std::wstring ReplaceComparisonText(const FileTimes& source, const FileTimes& destination)
{
    // Both comparisons are strict, so files with equal times both go without the mark.
    return FileLine(L"Исходный файл: ", source, source.lastWriteTime > destination.lastWriteTime) + L"\n" +
           FileLine(L"Конечный файл: ", destination, destination.lastWriteTime > source.lastWriteTime);
}

bool IsSameLocation(const std::wstring& first, const std::wstring& second)
{
    std::error_code error;
    // On an error, such as a path that does not exist, the result is false: the locations count as
    // different.
    return fs::equivalent(NativePath(first), NativePath(second), error);
}
