/*
 * Computes SHA-256 over a byte string held whole in memory. Sha256State feeds the full 64-byte
 * blocks to Compress straight from the input, then the padded tail from a local buffer. The two
 * public functions differ only in how they write out the resulting eight words, as raw bytes or as
 * hexadecimal text.
 */
#include "baselib/digest/Sha256.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>

namespace
{

constexpr std::array<std::uint32_t, 64> RoundConstants{
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

using VState = std::array<std::uint32_t, 8>;

// Folds one 64-byte block into the state. The block is read byte by byte, so it needs no alignment
// and the result does not depend on the machine's byte order.
void Compress(VState& state, const std::uint8_t* block)
{
    std::array<std::uint32_t, 64> w;
    for (std::size_t t = 0; t < 16; ++t)
        w[t] = std::uint32_t(block[4 * t]) << 24 | std::uint32_t(block[4 * t + 1]) << 16 |
               std::uint32_t(block[4 * t + 2]) << 8 | std::uint32_t(block[4 * t + 3]);
    // The 16 words of the block are stretched to 64, one for each round; each new word needs only
    // earlier ones.
    for (std::size_t t = 16; t < 64; ++t)
    {
        std::uint32_t s0 = std::rotr(w[t - 15], 7) ^ std::rotr(w[t - 15], 18) ^ (w[t - 15] >> 3);
        std::uint32_t s1 = std::rotr(w[t - 2], 17) ^ std::rotr(w[t - 2], 19) ^ (w[t - 2] >> 10);
        w[t] = w[t - 16] + s0 + w[t - 7] + s1;
    }
    auto [a, b, c, d, e, f, g, h] = state;
    for (std::size_t t = 0; t < 64; ++t)
    {
        std::uint32_t s1 = std::rotr(e, 6) ^ std::rotr(e, 11) ^ std::rotr(e, 25);
        std::uint32_t choice = (e & f) ^ (~e & g);
        std::uint32_t temp1 = h + s1 + choice + RoundConstants[t] + w[t];
        std::uint32_t s0 = std::rotr(a, 2) ^ std::rotr(a, 13) ^ std::rotr(a, 22);
        std::uint32_t majority = (a & b) ^ (a & c) ^ (b & c);
        std::uint32_t temp2 = s0 + majority;
        // The shift runs from h down to a, since each variable takes its neighbour's old value.
        // Both temporaries are computed before it for the same reason.
        h = g;
        g = f;
        f = e;
        e = d + temp1;
        d = c;
        c = b;
        b = a;
        a = temp1 + temp2;
    }
    VState add{a, b, c, d, e, f, g, h};
    for (std::size_t i = 0; i < state.size(); ++i)
        state[i] += add[i];
}

VState Sha256State(std::string_view bytes)
{
    VState state{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    // For 150 bytes whole is 128 and the tail holds the remaining 22; for an exact multiple of 64
    // the tail holds padding alone.
    std::size_t whole = bytes.size() / 64 * 64;
    for (std::size_t offset = 0; offset < whole; offset += 64)
        Compress(state, data + offset);

    // The tail, 0x80, zeros up to 56 modulo 64 and the big-endian bit length: one or two blocks.
    std::array<std::uint8_t, 128> tail{};
    std::size_t rest = bytes.size() - whole;
    std::copy(data + whole, data + bytes.size(), tail.begin());
    tail[rest] = 0x80;
    // With a rest of 55 the 0x80 lands at index 55 and the length fills 56 to 63. A rest of 56
    // would put the two on the same byte, so a second block is taken.
    std::size_t tailSize = rest < 56 ? 64 : 128;
    std::uint64_t lengthBits = std::uint64_t(bytes.size()) * 8;
    // Written from the last byte backwards, lowest byte first, which leaves the length big-endian.
    for (std::size_t i = 0; i < 8; ++i)
        tail[tailSize - 1 - i] = static_cast<std::uint8_t>(lengthBits >> (8 * i));
    for (std::size_t offset = 0; offset < tailSize; offset += 64)
        Compress(state, tail.data() + offset);
    return state;
}

} // namespace

std::string Sha256Digest(std::string_view bytes)
{
    std::string digest;
    digest.reserve(32);
    for (std::uint32_t word : Sha256State(bytes))
        for (int shift = 24; shift >= 0; shift -= 8)
            digest += static_cast<char>((word >> shift) & 0xFF);
    return digest;
}

std::string Sha256Hex(std::string_view bytes)
{
    const VState state = Sha256State(bytes);
    std::string text;
    for (std::uint32_t word : state)
    {
        char digits[9];
        // Unlike the text of Sha1::Finish, each word keeps its leading zeros, so the text is 64
        // characters long for every input.
        std::snprintf(digits, sizeof digits, "%08x", word);
        text += digits;
    }
    return text;
}
