#pragma once

// One key file of a section: elements of one size appended through a buffer of its own. A write that fails (its
// disk ran full) leaves the file with the bytes the system took: the pending buffer is dropped then and never
// written again, and the close cuts the file to its last whole element, so that the file holds only elements as
// they were measured, in their order, whatever room the disk gets back before the close.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

class VKeyFile
{
public:
    VKeyFile() = default;
    ~VKeyFile();
    VKeyFile(const VKeyFile&) = delete;
    VKeyFile& operator=(const VKeyFile&) = delete;

    // Opens the file empty (an existing one is truncated) after closing the one it held; false when it cannot be
    // opened.
    bool Open(const std::filesystem::path& path);
    // Appends one element; every element of the file has the size of the first. False once the file has failed.
    bool Append(const void* bytes, std::size_t length);
    // Hands the buffer to the system; false once the file has failed.
    bool Flush();
    // Flushes a sound file and closes it; a failed one is cut to its last whole element. False when the file failed,
    // now or before.
    bool Close();
    // No write of the file has failed since it was opened.
    bool Sound() const { return !failed; }

private:
    bool WriteOut(const char* bytes, std::size_t length);

    int descriptor = -1;
    std::vector<char> buffer;
    // The bytes the system took, bytes.
    std::uint64_t written = 0;
    std::size_t elementSize = 0;
    bool failed = false;
};
