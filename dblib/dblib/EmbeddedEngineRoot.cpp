#include "dblib/dblib/EmbeddedEngineRoot.h"

#include "baselib/platform/FileReplacement.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <system_error>

namespace
{
// Puts the entry in place whole, as another process of the user may read the folder meanwhile: made beside it
// (VFileReplacement) and renamed over it. The entry itself is replaced, a link among them, never what a link leads to.
bool PlaceEntry(const std::filesystem::path& entry, const std::function<bool(const std::filesystem::path&)>& make)
{
    VFileReplacement placing(entry, VReplacementRules{.followLink = false, .writerMakes = true});
    return !placing.Failed() && make(placing.Beside()) && placing.Place();
}

// The two files hold the same bytes.
bool SameContent(const std::filesystem::path& one, const std::filesystem::path& other)
{
    std::error_code error;
    if (std::filesystem::file_size(one, error) != std::filesystem::file_size(other, error) || error)
        return false;
    std::ifstream first(one, std::ios::binary);
    std::ifstream second(other, std::ios::binary);
    std::array<char, 65536> firstBlock{};
    std::array<char, 65536> secondBlock{};
    while (first && second)
    {
        first.read(firstBlock.data(), firstBlock.size());
        second.read(secondBlock.data(), secondBlock.size());
        if (first.gcount() != second.gcount() ||
            !std::equal(firstBlock.begin(), firstBlock.begin() + first.gcount(), secondBlock.begin()))
            return false;
    }
    return first.eof() && second.eof();
}

// A copy of the file at target, made again unless it holds the source's bytes: neither a size nor a time tells a copy
// cut off by a power cut (its blocks zero) or a package update of the same size and an older time.
bool PlaceCopy(const std::filesystem::path& target, const std::filesystem::path& source)
{
    namespace fs = std::filesystem;
    if (SameContent(target, source))
        return true;
    return PlaceEntry(target,
                      [&](const fs::path& copy)
                      {
                          std::error_code copyError;
                          fs::copy_file(source, copy, copyError);
                          return !copyError;
                      });
}

} // namespace

bool MakeEngineRoot(const std::filesystem::path& root, const std::filesystem::path& distribution)
{
    namespace fs = std::filesystem;
    std::error_code error;
    if (!fs::is_regular_file(distribution / "firebird.conf", error))
        return false;
    fs::create_directories(root / "intl", error);
    if (error)
        return false;
    bool placed = true;
    for (const fs::directory_entry& entry : fs::directory_iterator(distribution / "intl", error))
        placed = placed && PlaceCopy(root / "intl" / entry.path().filename(), entry.path());
    for (const fs::directory_entry& entry : fs::directory_iterator(distribution, error))
        if (entry.path().filename() != "firebird.conf" && entry.path().filename() != "intl")
            placed = placed && PlaceEntry(root / entry.path().filename(),
                                          [&](const fs::path& link)
                                          {
                                              std::error_code linkError;
                                              fs::create_symlink(entry.path(), link, linkError);
                                              return !linkError;
                                          });
    return placed && !error &&
           PlaceEntry(root / "firebird.conf",
                      [&](const fs::path& temporary)
                      {
                          std::ofstream out(temporary);
                          out << "ServerMode = Classic\ninclude " << (distribution / "firebird.conf").string() << "\n";
                          out.close();
                          return static_cast<bool>(out);
                      });
}
