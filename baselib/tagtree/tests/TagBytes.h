/*
 * Builds stored fields byte by byte, with the tags as literal numbers, so that a wrong constant in
 * the tree's own code cannot hide in the expected bytes. The methods return the object, and a
 * chain of calls reads in stored order.
 */
#pragma once

// An independent little-endian writer of the tagged block form: the oracle of the tag tree tests.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

struct VBytes
{
    std::vector<std::uint8_t> bytes;

    // The type decides the width written: Add<std::uint32_t>(5) gives the bytes 05 00 00 00.
    template <typename T> VBytes& Add(T value)
    {
        const auto* p = reinterpret_cast<const std::uint8_t*>(&value);
        bytes.insert(bytes.end(), p, p + sizeof value);
        return *this;
    }
    VBytes& Utf8(const std::string& text)
    {
        Add<std::uint32_t>(0xABECAE13).Add<std::uint32_t>(static_cast<std::uint32_t>(text.size()));
        bytes.insert(bytes.end(), text.begin(), text.end());
        return *this;
    }
    VBytes& Utf16(const std::u16string& text)
    {
        Add<std::uint32_t>(0xABECAE01).Add<std::uint32_t>(static_cast<std::uint32_t>(text.size()));
        for (char16_t unit : text)
            Add<std::uint16_t>(unit);
        return *this;
    }
    VBytes& Time(std::initializer_list<std::uint16_t> fields)
    {
        Add<std::uint32_t>(0xABECAE04);
        for (std::uint16_t field : fields)
            Add(field);
        return *this;
    }
    VBytes& Cut(std::size_t size)
    {
        bytes.resize(size);
        return *this;
    }
};
