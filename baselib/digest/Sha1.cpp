/*
 * Gathers bytes into a 64-byte block and folds each full block into the five state words. Finish
 * pads the last partial block, appends the message length in bits and prints the state.
 */
#include "baselib/digest/Sha1.h"

#include <bit>
#include <cstdio>

void Sha1::AddByte(std::uint8_t byte)
{
    block[pending++] = byte;
    if (pending == block.size())
    {
        lengthBits += 512;
        ProcessBlock();
        pending = 0;
    }
}

std::string Sha1::Finish()
{
    // Full blocks were counted as they filled, so only the rest is added, before the padding that
    // must not count: "abc" gives 24.
    lengthBits += 8 * pending;
    block[pending++] = 0x80;
    // The length needs the last eight bytes of a block. With 55 message bytes the 0x80 ends at 56
    // and all fits; with 56 a second block is needed.
    if (pending > 56)
    {
        while (pending < 64)
            block[pending++] = 0;
        ProcessBlock();
        pending = 0;
    }
    while (pending < 56)
        block[pending++] = 0;
    for (int shift = 56; shift >= 0; shift -= 8)
        block[pending++] = static_cast<std::uint8_t>(lengthBits >> shift);
    ProcessBlock();
    pending = 0;

    std::string text;
    for (std::uint32_t word : state)
    {
        char digits[9];
        std::snprintf(digits, sizeof digits, "%x", word);
        text += digits;
    }
    return text;
}

void Sha1::ProcessBlock()
{
    std::array<std::uint32_t, 80> w;
    for (std::size_t t = 0; t < 16; ++t)
        w[t] = std::uint32_t(block[4 * t]) << 24 | std::uint32_t(block[4 * t + 1]) << 16 |
               std::uint32_t(block[4 * t + 2]) << 8 | std::uint32_t(block[4 * t + 3]);
    for (std::size_t t = 16; t < 80; ++t)
        w[t] = std::rotl(w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16], 1);

    // The rounds work on copies, because the old state is added to their result at the end.
    auto [a, b, c, d, e] = state;
    for (std::size_t t = 0; t < 80; ++t)
    {
        std::uint32_t f, k;
        if (t < 20)
        {
            f = (b & c) | (~b & d);
            k = 0x5A827999;
        }
        else if (t < 40)
        {
            f = b ^ c ^ d;
            k = 0x6ED9EBA1;
        }
        else if (t < 60)
        {
            f = (b & c) | (b & d) | (c & d);
            k = 0x8F1BBCDC;
        }
        else
        {
            f = b ^ c ^ d;
            k = 0xCA62C1D6;
        }
        std::uint32_t temp = std::rotl(a, 5) + f + e + k + w[t];
        e = d;
        d = c;
        c = std::rotl(b, 30);
        b = a;
        a = temp;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
}
