#pragma once

// The diagnostic dumps of a frame receiver in its dump folder: every frame taken as a line of "inm.csv" (after a
// UTF-8 byte-order mark and the header of the first written frame's format version) and, on the network, the raw
// frames in "inmdump.inm". While the folder is not known yet the lines wait in a buffer of a bounded number of
// lines; lines beyond it are dropped and the drop is logged. A new folder (the ride's next section) takes the frames
// from then on: the files of the old one are closed first, and the lines still waiting for the old one go there.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <locale>
#include <span>
#include <string>

class VFrameDump
{
public:
    // csv: write inm.csv; raw: write inmdump.inm as well. The log lines begin with the prefix.
    VFrameDump(bool csv, bool raw, std::wstring logPrefix, std::size_t maxBufferedLines);
    VFrameDump(const VFrameDump&) = delete;
    VFrameDump& operator=(const VFrameDump&) = delete;

    // Frames of 512 bytes back to back; folder is the dump folder, empty while it is not known, made with the first
    // file written into it. A folder other than the one the earlier frames went to ends the dump there (Close).
    void Add(std::span<const std::uint8_t> frames, const std::wstring& folder);
    // Writes the lines still waiting into inm.csv of the folder they wait for (the folder given when the frames all
    // came before it was known), then flushes and closes the files; a later Add opens them again for appending.
    // Lines that cannot be written there are logged with their count.
    void Close(const std::wstring& folder);

private:
    // The CSV lines of the frames, UTF-8.
    std::string Lines(std::span<const std::uint8_t> frames) const;
    void Buffer(std::span<const std::uint8_t> frames);
    // Logs the lines waiting for a folder that refused them, with the ones dropped before, and forgets them.
    void DropBuffer();
    // Whether inm.csv is open, opening it (with its mark and the header of the format version) when the folder is
    // known.
    bool OpenCsv(std::uint32_t version, const std::wstring& folder);
    void WriteCsv(std::span<const std::uint8_t> frames);
    void WriteRaw(std::span<const std::uint8_t> frames, const std::wstring& folder);
    // A dump that no longer reaches its file (a full disk) is logged with the reason once until Close; the stream
    // takes nothing more.
    void ReportFailedWrite(std::ofstream& file, const wchar_t* name, bool& reported) const;
    // Whether the file is open for appending at the path, its folder made first; one that cannot be opened (its
    // folder refused, a full disk) is logged with the reason as a failed write is, and the next frames try again.
    bool Open(std::ofstream& file, const std::filesystem::path& path, bool& reported) const;

    bool csv;
    bool raw;
    std::wstring logPrefix;
    std::size_t maxBufferedLines;
    std::locale numbers;
    // UTF-8 lines not yet written, and how many.
    std::string buffer;
    std::size_t bufferedLines = 0;
    // The format version of the last frame buffered.
    std::uint32_t bufferedVersion = 0;
    std::uint64_t droppedLines = 0;
    // The folder the frames went to so far, empty before the first known one.
    std::wstring currentFolder;
    std::ofstream csvFile;
    std::ofstream rawFile;
    bool csvFailed = false;
    bool rawFailed = false;
};
