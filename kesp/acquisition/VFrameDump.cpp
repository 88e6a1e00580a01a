/*
 * Turns blocks of received frames into CSV lines and a raw copy, both appended to files in the
 * current dump folder. Add notices a change of folder, ends the old files through Close, and then
 * either writes the CSV lines at once or keeps them in buffer until OpenCsv succeeds. Close writes
 * out what still waits, where it can, and resets the failure flags. The object does no locking of
 * its own, so its calls must not overlap.
 */
#include "kesp/acquisition/VFrameDump.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "c4flib/InmDump.h"
#include "c4flib/VInmFrame.h"

VFrameDump::VFrameDump(bool csv, bool raw, std::wstring logPrefix, std::size_t maxBufferedLines)
    : csv(csv), raw(raw), logPrefix(std::move(logPrefix)), maxBufferedLines(maxBufferedLines),
      numbers(GetUserNumberLocale())
{
}

void VFrameDump::Add(std::span<const std::uint8_t> frames, const std::wstring& folder)
{
    if (!folder.empty() && folder != currentFolder)
    {
        // Close must run while currentFolder still names the old folder, since that is where it
        // writes the waiting lines. When the first folder becomes known there is nothing to close,
        // so the lines buffered so far stay and go into that folder.
        if (!currentFolder.empty())
            Close(currentFolder);
        currentFolder = folder;
    }
    if (csv)
    {
        if (OpenCsv(frames.size() >= InmFrame::Size ? InmFrame::GetVersion(frames.data()) : 0, folder))
            WriteCsv(frames);
        else
            Buffer(frames);
    }
    // Raw frames are not buffered: those that arrive with an empty folder are missing from
    // inmdump.inm, though their CSV lines wait.
    if (raw && !folder.empty())
        WriteRaw(frames, folder);
}

std::string VFrameDump::Lines(std::span<const std::uint8_t> frames) const
{
    std::string lines;
    // Only whole frames count: with 512-byte frames, 1100 bytes give two lines and the last 76
    // bytes are passed over.
    for (std::size_t at = 0; at + InmFrame::Size <= frames.size(); at += InmFrame::Size)
        lines += WStringToUtf8(MakeInmCsvLine(frames.data() + at, 0, numbers));
    return lines;
}

void VFrameDump::Buffer(std::span<const std::uint8_t> frames)
{
    for (std::size_t at = 0; at + InmFrame::Size <= frames.size(); at += InmFrame::Size)
    {
        if (bufferedLines >= maxBufferedLines)
        {
            if (droppedLines == 0)
                VLogStream(LogLevelWarn) << logPrefix << L"буфер строк inm.csv заполнен (" << maxBufferedLines
                                         << L"), новые строки отбрасываются";
            ++droppedLines;
            continue;
        }
        buffer += Lines(frames.subspan(at, InmFrame::Size));
        bufferedVersion = InmFrame::GetVersion(frames.data() + at);
        ++bufferedLines;
    }
}

bool VFrameDump::OpenCsv(std::uint32_t version, const std::wstring& folder)
{
    if (csvFile.is_open())
        return true;
    if (folder.empty())
        return false;
    const std::filesystem::path path = platform::ToPath(folder) / "inm.csv";
    std::error_code error;
    // The size is taken before Open, because opening for append creates the file. A missing file
    // sets error and counts as fresh; one with content, as after a Close and a later Add, gets no
    // second header.
    const bool fresh = std::filesystem::file_size(path, error) == 0 || error;
    if (!Open(csvFile, path, csvFailed))
        return false;
    if (fresh)
        csvFile << "\xEF\xBB\xBF" << WStringToUtf8(MakeInmCsvHeader(version));
    return true;
}

// Lines whose folder refused them stay behind when the dump moves on: they are told, never written elsewhere.
void VFrameDump::DropBuffer()
{
    droppedLines += bufferedLines;
    VLogStream(LogLevelError) << logPrefix << L"в inm.csv не попало строк: " << droppedLines;
    buffer.clear();
    bufferedLines = 0;
    droppedLines = 0;
}

// The lines that waited go first, then those of the frames.
void VFrameDump::WriteCsv(std::span<const std::uint8_t> frames)
{
    csvFile << buffer << Lines(frames);
    ReportFailedWrite(csvFile, L"inm.csv", csvFailed);
    buffer.clear();
    bufferedLines = 0;
    if (droppedLines != 0)
    {
        VLogStream(LogLevelWarn) << logPrefix << L"в inm.csv не попало строк: " << droppedLines;
        droppedLines = 0;
    }
}

void VFrameDump::WriteRaw(std::span<const std::uint8_t> frames, const std::wstring& folder)
{
    if (!rawFile.is_open() && !Open(rawFile, platform::ToPath(folder) / "inmdump.inm", rawFailed))
        return;
    rawFile.write(reinterpret_cast<const char*>(frames.data()), static_cast<std::streamsize>(frames.size()));
    ReportFailedWrite(rawFile, L"inmdump.inm", rawFailed);
}

bool VFrameDump::Open(std::ofstream& file, const std::filesystem::path& path, bool& reported) const
{
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    // Cleared so that the message cannot show the code of some earlier call; EIO stands in when
    // the opening sets none.
    errno = 0;
    if (!error)
        file.open(path, std::ios::binary | std::ios::app);
    if (file.is_open())
        return true;
    if (!reported)
        VLogStream(LogLevelError) << logPrefix << L"не удалось открыть " << platform::ToWide(path) << L": "
                                  << Utf8ToWString(error ? error.message()
                                                         : std::strerror(errno != 0 ? errno : EIO));
    reported = true;
    return false;
}

void VFrameDump::ReportFailedWrite(std::ofstream& file, const wchar_t* name, bool& reported) const
{
    if (!file.fail() || reported)
        return;
    reported = true;
    VLogStream(LogLevelError) << logPrefix << L"не удалось записать " << name << L": "
                              << Utf8ToWString(std::strerror(errno != 0 ? errno : EIO));
}

void VFrameDump::Close(const std::wstring& folder)
{
    if (csv && bufferedLines > 0)
    {
        // The empty span makes WriteCsv write just the waiting lines. With no folder known at all,
        // neither branch runs and the lines go on waiting.
        if (OpenCsv(bufferedVersion, currentFolder.empty() ? folder : currentFolder))
            WriteCsv({});
        else if (!currentFolder.empty())
            DropBuffer();
    }
    csvFile.close();
    rawFile.close();
    csvFailed = false;
    rawFailed = false;
}
