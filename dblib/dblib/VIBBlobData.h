#pragma once

// A BLOB value in memory: a byte buffer whose copies share the same bytes.

#include <cstdint>
#include <istream>
#include <memory>
#include <string>

struct VIBBlobData
{
    VIBBlobData() = default;
    // A copy of the bytes.
    VIBBlobData(const void* bytes, std::uint64_t length);

    // The whole stream, from its start.
    void LoadFromStream(std::istream& stream);
    // Base64 with "=" padding and no line breaks.
    std::string ToBase64() const;
    // The file holds exactly the bytes afterwards.
    void SaveToFile(const std::wstring& fileName) const;

    std::uint64_t length = 0;
    std::shared_ptr<unsigned char[]> data;
};
