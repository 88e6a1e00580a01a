/*
 * Reads the log back from disk instead of hooking into the writer. Each capture holds just a byte
 * offset into one file shared by the whole process, so captures can overlap, each seeing what
 * follows its own offset. Every query reads the file afresh through Lines, cuts the fixed columns
 * apart in Texts, and the Has functions search that result.
 */
#include "baselib/log/tests/VLogCapture.h"

#include "baselib/folders/tests/TemporaryScratch.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/strlib/Strings.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <unistd.h>

namespace
{
// Column 37 begins the text; columns 25-27 hold the level (see VProgramLog.h).
constexpr std::size_t TextColumn = 37;
// In " [  2| warn]" the bracket is column 24, so columns 25-27 hold "  2".
constexpr std::size_t LevelColumn = 25;
constexpr std::size_t LevelWidth = 3;

std::filesystem::path CaptureFile()
{
    return TemporaryScratchPath("tg-log-capture-", ".log");
}

void RemoveCaptureFile()
{
    // The error code overload keeps a missing file from throwing, which matters in an exit
    // handler.
    std::error_code ignored;
    std::filesystem::remove(CaptureFile(), ignored);
}

std::string ReadAll(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

int LevelOf(const std::string& line)
{
    // atoi skips the padding, so "  1" gives 1 and "100" gives 100. A line too short to hold the
    // columns gives 0.
    return line.size() >= TextColumn ? std::atoi(line.substr(LevelColumn, LevelWidth).c_str()) : 0;
}

// Points the process log at the capture file: a test may have opened the log elsewhere since the last capture.
void OpenCaptureFile()
{
    VProgramLog& log = VProgramLog::Instance();
    log.Open(StringToWString(VLogCapture::LogPath()), log.GetLevel());
}
} // namespace

const std::string& VLogCapture::LogPath()
{
    // Runs once per process, on first use: a leftover file must go before the log opens it, or its
    // old lines would stay.
    static const std::string path = [] {
        RemoveCaptureFile();
        // The handler runs after the static path is destroyed, so it builds the name again rather
        // than using it.
        std::atexit(RemoveCaptureFile);
        const std::string name = CaptureFile().string();
        VProgramLog::Instance().Open(StringToWString(name), VProgramLog::Instance().GetLevel());
        return name;
    }();
    return path;
}

VLogCapture::VLogCapture()
{
    OpenCaptureFile();
    // Must follow the opening, which puts a byte order mark into a new file: the offset then lies
    // past it and the first line starts clean.
    Reset();
}

void VLogCapture::Reset()
{
    mark = ReadAll(LogPath()).size();
}

std::vector<std::string> VLogCapture::Lines() const
{
    const std::string bytes = ReadAll(LogPath());
    std::vector<std::string> lines;
    // If the file is now shorter than the offset, the result is empty rather than out of range.
    std::size_t start = std::min(mark, bytes.size());
    while (start < bytes.size())
    {
        std::size_t end = bytes.find('\n', start);
        // A last line without a line feed runs to the end of the file; start then becomes size + 1
        // and the loop stops.
        if (end == std::string::npos)
            end = bytes.size();
        std::string line = bytes.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

std::vector<std::string> VLogCapture::Texts(int level) const
{
    std::vector<std::string> texts;
    for (const std::string& line : Lines())
        if (line.size() >= TextColumn && LevelOf(line) == level)
            texts.push_back(line.substr(TextColumn));
    return texts;
}

std::vector<std::wstring> VLogCapture::Texts() const
{
    // The threshold is read at the time of the query, not of the write, so raising it later
    // reveals lines already written.
    const int threshold = VProgramLog::Instance().GetLevel();
    std::vector<std::wstring> texts;
    for (const std::string& line : Lines())
        if (line.size() >= TextColumn && LevelOf(line) <= threshold)
            texts.push_back(Utf8ToWString(line.substr(TextColumn)));
    return texts;
}

bool VLogCapture::Has(const std::wstring& text) const
{
    // Texts are single lines, so a text containing a line feed is never found.
    const std::vector<std::wstring> texts = Texts();
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

bool VLogCapture::HasStart(const std::wstring& prefix) const
{
    const std::vector<std::wstring> texts = Texts();
    return std::any_of(texts.begin(), texts.end(), [&](const std::wstring& text) { return text.starts_with(prefix); });
}

bool VLogCapture::Has(int level, const std::wstring& text) const
{
    const std::vector<std::string> texts = Texts(level);
    const std::string utf8 = WStringToUtf8(text);
    return std::find(texts.begin(), texts.end(), utf8) != texts.end();
}
