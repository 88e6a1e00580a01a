#pragma once

// A fuzz input as a file for the readers that take a path, or a folder for those that read a folder: made in
// the temporary folder under a name of this process, removed with what it holds when it goes.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include <unistd.h>

class VFuzzTempFile
{
public:
    // name: the file's name after the process id, such as "ride.c4f"; a file of that name is replaced.
    VFuzzTempFile(const std::string& name, const std::uint8_t* data, std::size_t size)
        : path(std::filesystem::temp_directory_path() / ("fuzz-" + std::to_string(getpid()) + "-" + name))
    {
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    // An empty folder.
    explicit VFuzzTempFile(const std::string& name)
        : path(std::filesystem::temp_directory_path() / ("fuzz-" + std::to_string(getpid()) + "-" + name))
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
        std::filesystem::create_directories(path);
    }
    ~VFuzzTempFile()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    VFuzzTempFile(const VFuzzTempFile&) = delete;
    VFuzzTempFile& operator=(const VFuzzTempFile&) = delete;

    const std::filesystem::path& Path() const { return path; }

private:
    std::filesystem::path path;
};
