/*
 * Reads a whole file unconverted into memory; an empty file gives an empty string, distinct from
 * the nothing of a failure.
 */
#include "calclib/options/OptionFileStorage.h"

#include <fstream>
#include <iterator>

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
