#pragma once

// Incremental SHA-1 (FIPS 180-4) whose text digest signs report documents.

#include <array>
#include <cstdint>
#include <string>

class Sha1
{
public:
    Sha1() = default;
    Sha1(const Sha1&) = delete;
    Sha1& operator=(const Sha1&) = delete;

    void AddByte(std::uint8_t byte);
    // The five state words in lower-case hexadecimal, each without leading zeros and with nothing between
    // them (5 to 40 characters): documents signed earlier carry digests in this form. The object serves
    // one digest; after Finish its state is spent.
    std::string Finish();

private:
    void ProcessBlock();

    std::array<std::uint32_t, 5> state{0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
    std::array<std::uint8_t, 64> block{};
    std::size_t pending = 0;
    std::uint64_t lengthBits = 0;
};
