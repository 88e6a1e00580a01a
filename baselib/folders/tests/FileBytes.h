#pragma once

// The whole content of a file as bytes, for tests that check what a writer left on disk; empty when the file
// cannot be opened.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

inline std::string ReadFileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
