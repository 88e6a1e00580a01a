/*
 * Computes the keyed digest as two nested SHA-256 passes, the inner one over the message, and
 * compares digests by gathering the differences of all bytes before it answers.
 */
#include "baselib/digest/HmacSha256.h"

#include "baselib/digest/Sha256.h"

namespace
{
constexpr std::size_t BlockSize = 64;
} // namespace

std::string HmacSha256(std::string_view key, std::string_view message)
{
    std::string blockKey = key.size() > BlockSize ? Sha256Digest(key) : std::string(key);
    // A 20-byte key gets 44 zero bytes and a hashed one 32, so the loop below can index a full
    // block.
    blockKey.resize(BlockSize, '\0');
    std::string inner(BlockSize, '\x36');
    std::string outer(BlockSize, '\x5c');
    for (std::size_t i = 0; i < BlockSize; ++i)
    {
        inner[i] = static_cast<char>(inner[i] ^ blockKey[i]);
        outer[i] = static_cast<char>(outer[i] ^ blockKey[i]);
    }
    inner.append(message);
    return Sha256Digest(outer + Sha256Digest(inner));
}

bool DigestsEqual(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}
