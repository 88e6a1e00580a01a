#pragma once

#include "baselib/folders/tests/TemporaryScratch.h"
#include "baselib/platform/WidePaths.h"

// A fresh folder per test in the suite's scratch folder in the system's temporary folder (ScratchFolder), removed
// with everything in it at the end; those of killed runs go with the next one made.

#include <filesystem>
#include <fstream>
#include <string>

class TempFolder
{
public:
    TempFolder()
    {
        path = TemporaryScratchPath("tg-test-", RandomScratchRest());
        std::filesystem::create_directories(path);
    }
    ~TempFolder()
    {
        std::error_code error;
        std::filesystem::remove_all(path, error);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return path; }
    std::wstring Wide() const { return platform::ToWide(path); }

    std::filesystem::path Write(const std::string& name, const std::string& bytes) const
    {
        const std::filesystem::path file = path / name;
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }

private:
    std::filesystem::path path;
};
