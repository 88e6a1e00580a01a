/*
 * Keeps a list of rides on disk as one small file per ride, so that it outlives the process. All
 * operations go through one reader that walks the mark folder and returns sorted pairs of mark and
 * ride path. Marking checks that list for the same path before writing, unmarking deletes the
 * matching files, and listing strips the pairs down to the ride paths. There is no state in
 * memory: every call reads the folder afresh.
 */
#include "calclib/correction/UnevaluatedRides.h"

#include <algorithm>
#include <fstream>
#include <optional>
#include <system_error>
#include <utility>

#include "baselib/folders/VDirectory.h"
#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/platform/FileReplacement.h"
#include "baselib/platform/TreeRemoval.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/WholeFiles.h"
#include "baselib/time/VDateTime.h"

namespace
{
namespace fs = std::filesystem;

fs::path MarkFolder(const fs::path& root)
{
    return root / "unevaluated";
}

// The marks and the ride file each names. A mark that goes meanwhile (its ride's evaluation ended in another
// program) names none; one that cannot be read is told, and stays for a later start.
std::vector<std::pair<fs::path, std::wstring>> ReadMarks(const fs::path& root)
{
    // Two kinds of trouble gather in one text: what the folder walk reports and the marks that
    // fail to read. They are logged once after the loop, and the readable marks are still
    // returned.
    std::vector<std::pair<fs::path, std::wstring>> marks;
    std::wstring unread;
    for (const VWalkedEntry& entry : FolderEntries(MarkFolder(root), unread))
    {
        if (entry.path.extension() != ".ride" || !S_ISREG(entry.facts.st_mode))
            continue;
        // An empty optional means the read failed, while an empty string means there is no path to
        // use; the second is skipped without a message.
        const std::optional<std::string> path = ReadWholeFileIfAny(entry.path);
        if (!path)
            unread += L"Не удалось прочитать отметку " + platform::ToWide(entry.path) + L"\n";
        else if (!path->empty())
            marks.emplace_back(entry.path, Utf8ToWString(*path));
    }
    if (!unread.empty())
        VLogStream(LogLevelError) << L"Отметки восстановленных поездок прочитаны не все, их расчёт не продолжен: "
                                  << unread;
    // Names begin with the time in seconds, so sorting by path puts earlier marks first:
    // 1700000000-… comes before 1700000005-…. Marks of the same second fall in the order of their
    // hash digits.
    std::sort(marks.begin(), marks.end());
    return marks;
}
} // namespace

void MarkUnevaluatedRide(const fs::path& root, const std::wstring& rideFile)
{
    // A ride already marked under the same path keeps its first mark, and with it its place in the
    // order.
    for (const auto& [mark, ride] : ReadMarks(root))
        if (ride == rideFile)
            return;
    std::error_code error;
    // The error is not examined here; if the folder cannot be made, the write below has nowhere to
    // go and reports it.
    fs::create_directories(MarkFolder(root), error);
    // Named by the time of the mark, so that the rides are taken up in the order they were recovered.
    const std::string name = std::to_string(VDateTime::Now().ToTimeT()) + "-" +
                             std::to_string(std::hash<std::wstring>{}(rideFile)) + ".ride";
    const std::string text = WStringToUtf8(rideFile);
    std::wstring refusal;
    const bool written = ReplaceFile(
        MarkFolder(root) / name,
        [&](const fs::path& temporary)
        {
            std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
            out << text;
            // Closing flushes the buffer, so a full disk may show only now. The stream state is
            // therefore tested after the close, not after the output.
            out.close();
            return !out.fail();
        },
        &refusal);
    if (!written)
        VLogStream(LogLevelError) << L"Не удалось отметить восстановленную поездку " << rideFile
                                  << L": прерванный расчёт не будет продолжен при следующем запуске. " << refusal;
}

void UnmarkUnevaluatedRide(const fs::path& root, const std::wstring& rideFile)
{
    // The loop goes on after a match, because several marks can name one file by different paths.
    for (const auto& [mark, ride] : ReadMarks(root))
    {
        std::error_code unknown;
        // The text comparison comes first, as it also works when the ride file no longer exists.
        // In that case equivalent sets the error code and returns false instead of throwing.
        if (ride == rideFile || fs::equivalent(platform::ToPath(ride), platform::ToPath(rideFile), unknown))
        {
            std::error_code error;
            fs::remove(mark, error);
        }
    }
}

// A file marked under two different paths appears twice, and whether the ride files still exist is
// not checked.
std::vector<std::wstring> UnevaluatedRides(const fs::path& root)
{
    std::vector<std::wstring> rides;
    for (const auto& [mark, ride] : ReadMarks(root))
        rides.push_back(ride);
    return rides;
}

fs::path UnevaluatedRidesRoot()
{
    return platform::ToPath(VDirectory::Instance().GetTempDir().GetFullName());
}
