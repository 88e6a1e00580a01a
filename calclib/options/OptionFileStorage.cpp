#include "calclib/options/OptionFileStorage.h"

#include <cerrno>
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

bool ReplaceFileContents(const std::string& path, const std::string& bytes, int* error)
{
    int writeError = 0;
    const bool replaced = ReplaceFile(std::filesystem::path(path),
                                      [&](const std::filesystem::path& temporary)
                                      {
                                          errno = 0;
                                          std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
                                          out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
                                          out.close();
                                          // The stream keeps no cause: errno is that of the write or close that failed.
                                          if (out.fail())
                                              writeError = errno;
                                          return !out.fail();
                                      });
    if (error)
        *error = replaced ? 0 : writeError;
    return replaced;
}
