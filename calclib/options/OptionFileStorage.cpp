#include "calclib/options/OptionFileStorage.h"

#include <fstream>
#include <iterator>

#include "baselib/platform/FileReplacement.h"

std::optional<std::string> ReadWholeFile(const std::string& path)
{
    std::ifstream input(path, std::ios::binary);
    if (!input)
        return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(input)), std::istreambuf_iterator<char>());
    if (input.bad())
        return std::nullopt;
    return bytes;
}

bool ReplaceFileContents(const std::string& path, const std::string& bytes)
{
    return ReplaceFile(std::filesystem::path(path),
                       [&](const std::filesystem::path& temporary)
                       {
                           std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
                           out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
                           out.close();
                           return !out.fail();
                       });
}
