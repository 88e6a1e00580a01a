#include "baselib/log/VProgramLog.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "baselib/folders/VDirectory.h"
#include "baselib/folders/VFileName.h"
#include "baselib/log/VLogHold.h"
#include "baselib/log/VLogMute.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VTextFileWriter.h"

std::wstring LogLevelName(int level)
{
    switch (level)
    {
    case LogLevelError:
        return L"error";
    case LogLevelWarn:
        return L"warn";
    case LogLevelInfo:
        return L"info";
    case LogLevelDebug:
        return L"debug";
    default:
        return {};
    }
}

VLogRecord::VLogRecord(std::wstring text, int level) : VLogRecord(std::move(text), level, VDateTime::Now(), false) {}

VLogRecord::VLogRecord(const std::string& text, int level) : VLogRecord(StringToWString(text), level) {}

VLogRecord::VLogRecord(const wchar_t* text, int level)
    : VLogRecord(text == nullptr ? std::wstring() : std::wstring(text), level)
{
}

VLogRecord::VLogRecord(std::wstring text, int level, const VDateTime& time, bool continuation)
    : text(std::move(text)), level(level), time(time), continuation(continuation)
{
}

namespace
{
// The columns after the time, " [  4|debug]", with '>' for the bracket of a continuation line.
void AppendColumns(std::string& out, int level, bool continuation)
{
    const auto columns = [](int of)
    {
        char text[64];
        std::snprintf(text, sizeof(text), " [%3d|%5s]", of, WStringToUtf8(LogLevelName(of)).c_str());
        return std::string(text);
    };
    // The levels that messages use are formatted once, and never destroyed, as the log itself: a thread or a static
    // destructor may still log while the process ends.
    using VKnownColumns = std::array<std::string, LogLevelDebug + 1>;
    static const VKnownColumns* const known = [&columns]
    {
        auto* made = new VKnownColumns;
        for (int of = 0; of <= LogLevelDebug; ++of)
            (*made)[static_cast<std::size_t>(of)] = columns(of);
        return made;
    }();
    if (level >= 0 && level <= LogLevelDebug)
        out += (*known)[static_cast<std::size_t>(level)];
    else
        out += columns(level);
    if (continuation)
        out.back() = '>';
}

bool SameMillisecond(const VDateTime& a, const VDateTime& b)
{
    return a.millisecond == b.millisecond && a.second == b.second && a.minute == b.minute && a.hour == b.hour &&
           a.day == b.day && a.month == b.month && a.year == b.year;
}
} // namespace

void VLogLineWriter::Add(std::string& out, std::wstring_view text, int level, const VDateTime& time, bool continuation)
{
    if (!timeKnown || !SameMillisecond(time, timeOfText))
    {
        timeText = time.FormatIsoNarrow(VTimeKind::Milliseconds);
        timeOfText = time;
        timeKnown = true;
    }
    out += timeText;
    AppendColumns(out, level, continuation);
    out += "  ";
    AppendAsUtf8(out, text);
    out += "\r\n";
}

std::ostream& WriteLogLine(std::ostream& out, const VLogRecord& record)
{
    std::string line;
    VLogLineWriter().Add(line, record.GetText(), record.GetLevel(), record.GetTime(), record.IsContinuation());
    return out << line;
}

VProgramLog& VProgramLog::Instance()
{
    // Never destroyed: threads and static destructors may still log while the process ends.
    static VProgramLog* const log = new VProgramLog();
    return *log;
}

VProgramLog& GetProgramLog()
{
    return VProgramLog::Instance();
}

VProgramLog::~VProgramLog()
{
    CloseFile();
}

void VProgramLog::Open(const std::wstring& newPath, int newThreshold)
{
    std::lock_guard<std::mutex> lock(mutex);
    CloseFile();
    path = newPath;
    threshold = newThreshold;
    const std::filesystem::path file(platform::ToPath(path));
    std::error_code error;
    // A folder or a link counts as existing: the log never writes over what is there.
    const std::filesystem::file_status status = std::filesystem::symlink_status(file, error);
    // A missing file and a path through something that is not a folder both say "not found".
    if (error && status.type() != std::filesystem::file_type::not_found)
        throw std::filesystem::filesystem_error("exists", file, error);
    if (std::filesystem::exists(status))
        return;
    std::ofstream created(file, std::ios::out | std::ios::binary);
    if (created.is_open())
        WriteUtf8Bom(created);
}

void VProgramLog::Write(const VLogRecord& record)
{
    Write(std::span<const VLogRecord>(&record, 1));
}

void VProgramLog::Write(std::span<const VLogRecord> records)
{
    if (VLogMute::Muted() || VLogHold::Keep(*this, records))
        return;
    std::lock_guard<std::mutex> lock(mutex);
    // The whole message goes to the file in one write, so that its lines stay together even for readers
    // and writers in other processes.
    std::string lines;
    for (const VLogRecord& record : records)
        AddRecord(record, lines);
    if (path.empty() || lines.empty())
        return;
    Append(lines);
}

void VProgramLog::AddRecord(const VLogRecord& record, std::string& lines)
{
    const std::wstring& text = record.GetText();
    if (text.find_first_not_of(L'\n') == std::wstring::npos)
        return;
    const int level = record.GetLevel();
    if (repeat.copies > 0 && level == repeat.level && text == repeat.text)
    {
        ++repeat.copies;
        if (repeat.copies <= RepeatsWritten)
            AddLines(text, level, record.GetTime(), lines);
        else
        {
            repeat.time = record.GetTime();
            if (++repeat.counted == RepeatsCounted)
                AddRepeatCount(lines);
        }
    }
    else
    {
        AddRepeatCount(lines);
        // The run's text is assigned into the one held, whose room most messages fit; the room of a message longer
        // than that is given back once its run ends, instead of being kept for the rest of the process.
        constexpr std::size_t HeldTextRoom = 16384;
        if (repeat.text.capacity() > HeldTextRoom)
            std::wstring().swap(repeat.text);
        repeat.level = level;
        repeat.text = text;
        repeat.time = record.GetTime();
        repeat.copies = 1;
        repeat.counted = 0;
        AddLines(text, level, record.GetTime(), lines);
    }
}

void VProgramLog::Append(const std::string& lines)
{
    struct stat status
    {
    };
    if (file >= 0 && (::fstat(file, &status) != 0 || status.st_nlink == 0))
        CloseFile();
    if (file < 0)
    {
        file = ::open(platform::ToPath(path).c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
        torn = false;
    }
    // A message that a full disk cut short ends its line, so that the next one keeps its own.
    const std::string text = torn ? "\r\n" + lines : lines;
    // One write of the whole message: once Write returns, the system has it, whatever becomes of the program.
    for (std::size_t done = 0; file >= 0 && done < text.size();)
    {
        const ssize_t written = ::write(file, text.data() + done, text.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
        {
            torn = torn || done > 0;
            return;
        }
        torn = false;
        done += static_cast<std::size_t>(written);
    }
}

void VProgramLog::CloseFile()
{
    if (file >= 0)
        ::close(file);
    file = -1;
}

void VProgramLog::AddLines(const std::wstring& text, int level, const VDateTime& time, std::string& lines)
{
    bool first = true;
    for (std::size_t start = 0; start <= text.size();)
    {
        std::size_t end = text.find(L'\n', start);
        if (end == std::wstring::npos)
            end = text.size();
        if (end > start)
        {
            const std::wstring_view line = std::wstring_view(text).substr(start, end - start);
            lineWriter.Add(lines, line, level, time, !first);
            Hold(VLogRecord(std::wstring(line), level, time, !first));
            first = false;
        }
        start = end + 1;
    }
}

void VProgramLog::AddRepeatCount(std::string& lines)
{
    if (repeat.counted == 0)
        return;
    AddLines(L"Повторений предыдущего сообщения: " + std::to_wstring(repeat.counted), repeat.level, repeat.time, lines);
    repeat.counted = 0;
}

void VProgramLog::Hold(VLogRecord line)
{
    const int level = line.GetLevel();
    ++written[level];
    const bool seen = level <= threshold;
    if (level <= LogLevelDebug)
    {
        held.push_back(seen ? line : std::move(line));
        if (held.size() > HeldRecords)
            held.pop_front();
    }
    if (seen)
    {
        visible.push_back(std::move(line));
        ++visibleCount;
        if (visible.size() > HeldRecords)
            visible.pop_front();
    }
}

void VProgramLog::SetLevel(int newThreshold)
{
    std::lock_guard<std::mutex> lock(mutex);
    threshold = newThreshold;
    visible.clear();
    for (const VLogRecord& record : held)
    {
        if (record.GetLevel() <= newThreshold)
            visible.push_back(record);
    }
    visibleCount = 0;
    for (const auto& [level, count] : written)
    {
        if (level <= newThreshold)
            visibleCount += count;
    }
}

std::size_t VProgramLog::GetVisibleCount() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return visibleCount;
}

VLogVisibleRange VProgramLog::GetVisibleRange() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return {visibleCount - visible.size(), visibleCount};
}

VLogRecord VProgramLog::GetVisibleRecord(std::size_t index) const
{
    std::lock_guard<std::mutex> lock(mutex);
    const std::size_t first = visibleCount - visible.size();
    if (index < first || index >= visibleCount)
        return VLogRecord(L"Log request error", LogLevelError);
    return visible[index - first];
}

std::vector<std::wstring> OpenProgramLog(const std::wstring& programName, int threshold)
{
    const VFileName& folder = VDirectory::Instance().GetLogDir();
    const VFileName file(folder, MakeStampedFileName(programName, L"log"));
    std::vector<std::wstring> removed = RemoveOldLogs(folder, programName);
    VProgramLog::Instance().Open(file.GetFullName(), threshold);
    return removed;
}

void WriteRemovedLogs(const std::vector<std::wstring>& removedPaths)
{
    for (const std::wstring& removed : removedPaths)
        VProgramLog::Instance().Write(VLogRecord(L"Удален устаревший журнал: " + removed, LogLevelInfo));
}
