#pragma once

// A fuzz input as a file for the readers that take a path, or a folder for those that read a folder: made in the
// suite's scratch folder (TemporaryScratch.h) as "fuzz-<process id>-<name>", removed with what it holds when it goes.
// What a killed run left there goes with the first input of the next run; the sweep runs once a process, as libFuzzer
// runs a target over millions of inputs in one, and an input costs the writing of its file only.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include <unistd.h>

#include "baselib/folders/tests/TemporaryScratch.h"

class VFuzzTempFile
{
public:
    // name: the file's name after the process id, such as "ride.c4f"; a file of that name is replaced.
    VFuzzTempFile(const std::string& name, const std::uint8_t* data, std::size_t size) : path(PathOf(name))
    {
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    // An empty folder.
    explicit VFuzzTempFile(const std::string& name) : path(PathOf(name))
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
    static std::filesystem::path PathOf(const std::string& name)
    {
        static const std::filesystem::path folder = SweptScratchFolder(Kind);
        return folder / (Kind + std::to_string(::getpid()) + "-" + name);
    }

    static constexpr const char* Kind = "fuzz-";
    std::filesystem::path path;
};
