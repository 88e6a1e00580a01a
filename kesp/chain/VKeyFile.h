#pragma once

// One key file of a section: elements of one size appended through a buffer of its own. A write that fails (its
// disk ran full) leaves the file with the bytes the system took: the pending buffer is dropped then and never
// written again, and the close cuts the file to its last whole element, so that the file holds only elements as
// they were measured, in their order, whatever room the disk gets back before the close. A cut to a number of
// elements makes the file sound again: what follows is appended after them, as after a gap.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <vector>

class VKeyFile
{
public:
    // As much as a standard file stream holds before it writes, bytes.
    static constexpr std::size_t BUFFER_BYTES = 8192;

    VKeyFile() = default;
    ~VKeyFile();
    VKeyFile(const VKeyFile&) = delete;
    VKeyFile& operator=(const VKeyFile&) = delete;

    // Opens the file empty (an existing one is truncated) after closing the one it held; false when it cannot be
    // opened.
    bool Open(const std::filesystem::path& path);
    // Appends one element; every element of the file has the size of the first. False once the file has failed.
    bool Append(const void* bytes, std::size_t length)
    {
        // Inline for an element that fits the buffer of a sound file, which is most of them.
        if (length != elementSize || used + length > BUFFER_BYTES || failed || descriptor < 0)
            return AppendOutOfLine(bytes, length);
        std::memcpy(buffer.data() + used, bytes, length);
        used += length;
        return true;
    }
    // Hands the buffer to the system; false once the file has failed.
    bool Flush();
    // Flushes a sound file and closes it; a failed one is cut to its last whole element. False when the file failed,
    // now or before.
    bool Close();
    // Drops the buffer and cuts the file to its first `elements` whole elements (no more than it holds); the next
    // element follows them, and the file is sound again. False when the cut is refused: the file stays failed.
    bool CutTo(std::uint64_t elements);
    // The whole elements that reached the file.
    std::uint64_t Elements() const { return elementSize == 0 ? 0 : written / elementSize; }
    // No write of the file has failed since it was opened or last cut.
    bool Sound() const { return !failed; }
    // The system's error number of the last failed write; 0 before one.
    int Error() const { return error; }

private:
    bool AppendOutOfLine(const void* bytes, std::size_t length);
    bool WriteOut(const char* bytes, std::size_t length);

    int descriptor = -1;
    // The buffer, BUFFER_BYTES long (or an element longer), of which the first `used` bytes wait for the file.
    std::vector<char> buffer;
    std::size_t used = 0;
    // The bytes the system took, bytes.
    std::uint64_t written = 0;
    std::size_t elementSize = 0;
    bool failed = false;
    int error = 0;
};
