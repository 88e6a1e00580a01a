#include "brenk/gors/csv/GorsCsvUtf8.h"

#include <algorithm>

namespace
{
// The length of the UTF-8 sequence that starts at the byte (the shortest form, no surrogate, at most U+10FFFF);
// 0 when none does. With cutOff, a sequence that the end of the bytes cuts short counts with the bytes it has.
std::size_t Utf8SequenceAt(const std::string& bytes, std::size_t at, bool cutOff = false)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char first = byte(at);
    if (first < 0x80)
        return 1;
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (first >= 0xC2 && first <= 0xDF)
        length = 2;
    else if (first >= 0xE0 && first <= 0xEF)
    {
        length = 3;
        low = first == 0xE0 ? 0xA0 : 0x80;
        high = first == 0xED ? 0x9F : 0xBF;
    }
    else if (first >= 0xF0 && first <= 0xF4)
    {
        length = 4;
        low = first == 0xF0 ? 0x90 : 0x80;
        high = first == 0xF4 ? 0x8F : 0xBF;
    }
    const std::size_t present = std::min(length, bytes.size() - at);
    if (length == 0 || (present < length && !cutOff))
        return 0;
    if (present >= 2 && (byte(at + 1) < low || byte(at + 1) > high))
        return 0;
    for (std::size_t i = 2; i < present; ++i)
        if (byte(at + i) < 0x80 || byte(at + i) > 0xBF)
            return 0;
    return present;
}
} // namespace

std::optional<VNotUtf8> FirstLineNotUtf8(const std::string& bytes)
{
    std::size_t line = 1;
    for (std::size_t at = 0; at < bytes.size();)
    {
        const std::size_t length = Utf8SequenceAt(bytes, at);
        if (length == 0)
            return VNotUtf8{line, Utf8SequenceAt(bytes, at, true) == bytes.size() - at};
        if (bytes[at] == '\n')
            ++line;
        at += length;
    }
    return std::nullopt;
}
