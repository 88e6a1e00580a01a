#include "ostif/VLogData.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "baselib/folders/VDirectory.h"
#include "baselib/folders/VFileName.h"
#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/progress/ProgressHelpers.h"
#include "baselib/strlib/Strings.h"
#include "ostif/ReadFileText.h"
#include "ostif/VLogLineParser.h"

namespace fs = std::filesystem;

namespace
{
const std::wstring LogExtension = L".log";

void LogSkipped(const std::wstring& what, const fs::path& path, const std::error_code& error)
{
    VLogStream(LogLevelWarn) << what << StringToWString(path.string()) << L" (" << StringToWString(error.message())
                             << L")";
}

// Full paths of the regular files below the folder, subfolders included. Links are not followed. A folder
// that cannot be listed is passed over with a warning, so that one bad subfolder costs only its own logs.
std::vector<std::wstring> CollectFiles(const std::wstring& folder)
{
    std::vector<std::wstring> paths;
    std::vector<fs::path> pending{platform::ToPath(folder)};
    bool top = true;
    while (!pending.empty())
    {
        const fs::path current = std::move(pending.back());
        pending.pop_back();
        std::error_code error;
        fs::directory_iterator entry(current, error);
        if (error)
        {
            // A log folder that does not exist yet simply holds no logs.
            if (!(top && error == std::errc::no_such_file_or_directory))
                LogSkipped(L"Папка журналов пропущена: ", current, error);
            top = false;
            continue;
        }
        top = false;
        for (; entry != fs::directory_iterator(); entry.increment(error))
        {
            const fs::file_status status = entry->symlink_status(error);
            if (error)
            {
                LogSkipped(L"Файл журнала пропущен: ", entry->path(), error);
                continue;
            }
            if (fs::is_directory(status))
                pending.push_back(entry->path());
            else if (fs::is_regular_file(status))
                paths.push_back(StringToWString(entry->path().string()));
        }
        if (error)
            LogSkipped(L"Папка журналов прочитана не полностью: ", current, error);
    }
    return paths;
}

// Key and log name of a file name "key[name].log"; a name without brackets ("kesp.log", the single log of
// the real-time program) is its own key and log name. False for a name that is not read.
bool SplitLogFileName(const std::wstring& fileName, std::wstring& key, std::wstring& name)
{
    const std::size_t dot = fileName.rfind(L'.');
    if (dot == std::wstring::npos || fileName.compare(dot, std::wstring::npos, LogExtension) != 0)
        return false;
    const std::size_t open = fileName.find(L'[');
    const std::size_t close = fileName.find(L']');
    if (open == std::wstring::npos && close == std::wstring::npos)
    {
        key = fileName.substr(0, dot);
        name = key;
        return true;
    }
    if (open == std::wstring::npos || close == std::wstring::npos)
        return false;
    key = fileName.substr(0, open);
    name = close > open ? fileName.substr(open + 1, close - open - 1) : fileName.substr(open + 1);
    return true;
}
} // namespace

std::wstring GetLogLevelText(int level)
{
    switch (level)
    {
    case VLogData::LevelError:
        return L"error";
    case VLogData::LevelWarning:
        return L"warning";
    case VLogData::LevelInfo:
        return L"info";
    case VLogData::LevelDebug:
        return L"debug";
    default:
        return L"-";
    }
}

VLogData::VLogData()
{
    lineFailure = [](const std::wstring& line, const std::wstring& caption)
    { VLogStream(LogLevelError) << caption << L": " << line; };
}

const std::array<std::wstring, VLogData::GroupCount>& VLogData::GetProgramKeys()
{
    static const std::array<std::wstring, GroupCount> keys = {L"admin",  L"brenk",  L"export",
                                                              L"repair", L"report", L"kesp"};
    return keys;
}

int VLogData::GetProgramIndex(const std::wstring& key)
{
    const auto& keys = GetProgramKeys();
    const auto found = std::find(keys.begin(), keys.end(), key);
    return found == keys.end() ? -1 : static_cast<int>(found - keys.begin());
}

void VLogData::Load(VProgressInterface* progress)
{
    LoadFolder(VDirectory::Instance().GetLogDir().GetFullName(), progress);
}

void VLogData::LoadFolder(const std::wstring& folder, VProgressInterface* progress)
{
    ProgressSetMessage(progress, 0, L"Чтение директории журналов");
    std::vector<std::wstring> paths = CollectFiles(folder);
    // Descending: within one folder the newest run of each program comes first.
    std::sort(paths.begin(), paths.end(), std::greater<>());
    ProgressSetRange(progress, 0, static_cast<unsigned>(paths.size()));
    for (Group& group : groups)
        group.clear();
    allLogs.clear();
    searchResults.clear();
    foldedTexts.clear();
    foldedOffsets.clear();

    unsigned logsRead = 0;
    for (const std::wstring& path : paths)
    {
        const std::wstring fileName = VFileName(path).GetName();
        const std::size_t dot = fileName.rfind(L'.');
        if (dot == std::wstring::npos || fileName.compare(dot, std::wstring::npos, LogExtension) != 0)
            continue;
        // The progress window repaints and lets pending events through on every message.
        ProgressSetMessage(progress, 0, L"Чтение файла: " + fileName);
        const std::size_t before = allLogs.size();
        ReadLogFile(path, fileName);
        if (allLogs.size() != before)
            ProgressSetPosition(progress, 0, ++logsRead);
    }
}

void VLogData::ReadLogFile(const std::wstring& path, const std::wstring& fileName)
{
    auto log = std::make_shared<Log>();
    if (!SplitLogFileName(fileName, log->key, log->name))
        return;
    const int group = GetProgramIndex(log->key);
    if (group < 0)
        return;
    groups[static_cast<std::size_t>(group)].push_back(log);
    const std::optional<std::string> bytes = TryReadFileBytes(path);
    if (!bytes)
    {
        log->readError = L"Не удалось прочитать файл журнала " + path;
        VLogStream(LogLevelWarn) << log->readError;
        allLogs.push_back(std::move(log));
        return;
    }
    VLogLineReader reader(*log, lineFailure);
    // Split at LF before decoding, which gives the lines of the decoded text: the line is decoded into one
    // buffer, and the whole file never exists as wide text.
    const std::string_view all(*bytes);
    std::wstring line;
    for (std::size_t start = 0; start <= all.size();)
    {
        std::size_t end = all.find('\n', start);
        if (end == std::string_view::npos)
            end = all.size();
        line.clear();
        AppendDecodedUtf8(line, all.substr(start, end - start));
        reader.HandleLine(line);
        start = end + 1;
    }
    allLogs.push_back(std::move(log));
}

void VLogData::Filter(bool error, bool warning, bool info, bool debug, bool extra)
{
    auto passes = [&](int level)
    {
        switch (level)
        {
        case LevelError:
            return error;
        case LevelWarning:
            return warning;
        case LevelInfo:
            return info;
        case LevelDebug:
            return debug;
        case LevelExtra:
            return extra;
        default:
            return false;
        }
    };
    for (Group& group : groups)
    {
        for (const LogPtr& log : group)
        {
            log->shown.clear();
            for (const RecordPtr& record : log->records)
            {
                if (passes(record->level))
                    log->shown.push_back(record);
            }
        }
    }
}

std::int64_t VLogData::FindShownPosition(const std::wstring& key, const std::wstring& name, std::int32_t index) const
{
    const int group = GetProgramIndex(key);
    if (group < 0)
        return -1;
    for (const LogPtr& log : groups[static_cast<std::size_t>(group)])
    {
        if (log->name != name)
            continue;
        // Indexes never decrease along a file, so the shown list is ordered by them.
        const auto found =
            std::lower_bound(log->shown.begin(), log->shown.end(), index,
                             [](const RecordPtr& record, std::int32_t wanted) { return record->index < wanted; });
        if (found != log->shown.end() && (*found)->index == index)
            return found - log->shown.begin();
    }
    return -1;
}
