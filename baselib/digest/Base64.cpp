/*
 * Converts bytes to Base64 text and back. Encoding splits three bytes into four values of six bits
 * and pads the last group with "="; decoding looks up each character in a table built at compile
 * time and passes groups of four values to DecodeGroup. Decoding skips white space and accepts a
 * last group without its padding, while a foreign character or a misplaced "=" raises an error.
 */
#include "baselib/digest/Base64.h"

#include <array>
#include <cstdint>

#include "baselib/strlib/VException.h"

namespace
{

constexpr std::string_view Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// These three lie outside the sextet range 0 to 63, so one table lookup also classifies the
// character.
constexpr int Padding = 64;
constexpr int Invalid = -1;
constexpr int Space = -2;

constexpr std::array<int, 256> MakeDecodeTable()
{
    std::array<int, 256> table{};
    table.fill(Invalid);
    for (std::size_t i = 0; i < Alphabet.size(); ++i)
        table[static_cast<unsigned char>(Alphabet[i])] = static_cast<int>(i);
    table['='] = Padding;
    for (char c : {' ', '\t', '\r', '\n', '\v', '\f'})
        table[static_cast<unsigned char>(c)] = Space;
    return table;
}

constexpr std::array<int, 256> DecodeTable = MakeDecodeTable();

[[noreturn]] void InvalidText()
{
    LOCATION_ERROR(L"Invalid Base64 text");
}

// Appends the bytes of one group of 2 to 4 sextets; "=" may stand only in the third and fourth place.
void DecodeGroup(const std::array<int, 4>& group, std::size_t count, std::string& bytes)
{
    // One sextet has only 6 bits, too few for a byte, so a single left-over character is an error.
    if (count < 2 || group[0] == Padding || group[1] == Padding)
        InvalidText();
    bool third = count > 2 && group[2] != Padding;
    bool fourth = count > 3 && group[3] != Padding;
    if (fourth && !third)
        InvalidText();
    // For "QUI=" the sextets are 16, 20 and 8: 16 << 2 | 20 >> 4 gives 65, and the next step gives
    // 4 << 4 | 8 >> 2 = 66, the bytes "AB".
    bytes += static_cast<char>(group[0] << 2 | group[1] >> 4);
    if (third)
        bytes += static_cast<char>((group[1] & 0x0F) << 4 | group[2] >> 2);
    if (fourth)
        bytes += static_cast<char>((group[2] & 0x03) << 6 | group[3]);
}

} // namespace

std::string Base64Encode(std::string_view bytes)
{
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3)
    {
        // Without the cast to an unsigned byte, a negative char would spread its sign over the
        // higher bits.
        std::uint32_t group = std::uint32_t(std::uint8_t(bytes[i])) << 16 |
                              std::uint32_t(std::uint8_t(bytes[i + 1])) << 8 | std::uint8_t(bytes[i + 2]);
        for (int shift = 18; shift >= 0; shift -= 6)
            text += Alphabet[(group >> shift) & 0x3F];
    }
    std::size_t rest = bytes.size() - i;
    if (rest > 0)
    {
        std::uint32_t group = std::uint32_t(std::uint8_t(bytes[i])) << 16;
        if (rest == 2)
            group |= std::uint32_t(std::uint8_t(bytes[i + 1])) << 8;
        text += Alphabet[(group >> 18) & 0x3F];
        text += Alphabet[(group >> 12) & 0x3F];
        text += rest == 2 ? Alphabet[(group >> 6) & 0x3F] : '=';
        text += '=';
    }
    return text;
}

std::string Base64Decode(std::string_view text)
{
    std::string bytes;
    // The 2 covers an unpadded last group: 7 characters give 3 + 2 = 5 bytes.
    bytes.reserve(text.size() / 4 * 3 + 2);
    std::array<int, 4> group{};
    std::size_t count = 0;
    for (char c : text)
    {
        int value = DecodeTable[static_cast<unsigned char>(c)];
        if (value == Space)
            continue;
        if (value == Invalid)
            InvalidText();
        group[count++] = value;
        if (count == group.size())
        {
            DecodeGroup(group, count, bytes);
            count = 0;
        }
    }
    if (count > 0)
        DecodeGroup(group, count, bytes);
    return bytes;
}
