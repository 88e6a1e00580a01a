#pragma once

// A-priori block payloads as the tests build them, field by field in little-endian order: VPayloadBytes the bytes
// of any block, VLegacyBytes the version-1 block (the fixed header, then the lists).

#include "baselib/strlib/Strings.h"
#include "c4flib/VDataBlock.h"
#include "calclib/aprinfo/VAprinfo.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

// The bytes put so far; each call returns the builder D for the next one.
template <class D> class VPayloadBytes
{
public:
    template <class T> D& Put(T value)
    {
        const auto* p = reinterpret_cast<const std::uint8_t*>(&value);
        bytes.insert(bytes.end(), p, p + sizeof(T));
        return static_cast<D&>(*this);
    }
    // The text in a field of the width, padded with zero bytes or cut.
    D& Raw(const std::string& text, std::size_t width)
    {
        std::string field = text;
        field.resize(width, '\0');
        bytes.insert(bytes.end(), field.begin(), field.end());
        return static_cast<D&>(*this);
    }

    std::vector<std::uint8_t> bytes;
};

class VLegacyBytes : public VPayloadBytes<VLegacyBytes>
{
public:
    // The 256-byte header: direction number, direction text, short and long way names.
    VLegacyBytes(std::int32_t dirNumber, const std::string& dirText, const std::string& shortWay,
                 const std::string& longWay)
    {
        Raw("APRINFO ", 8).Put<std::uint32_t>(1).Put<double>(10).Put<double>(5000).Put<std::uint32_t>(0);
        Put(dirNumber).Raw(WStringToCp1251(L"Москва - Казань"), 81).Raw("", 7);
        Put<std::int32_t>(20).Put<std::int32_t>(1).Put<float>(10).Put<std::int32_t>(5).Put<float>(0);
        Raw(shortWay, 4).Raw("", 4).Raw(longWay, 32);
        for (std::uint16_t field : {2020, 3, 0, 15, 0, 0, 0, 0})
            Put(field);
        Raw(dirText, 8).Raw("", 48);
    }
    VLegacyBytes& Marks(std::initializer_list<std::pair<double, float>> marks)
    {
        Put<std::int32_t>(static_cast<std::int32_t>(marks.size()));
        for (auto [coord, value] : marks)
            Put(coord).Put(value);
        return *this;
    }

    bool Read(VAprinfo& a) const
    {
        VDataBlock block;
        block.Create(10, 10, bytes.size(), 1, bytes.size(), 0, VBlockLayout::Records, VBlockCompression::Plain);
        std::uint64_t position = 0;
        block.WriteBytes(bytes.data(), bytes.size(), position);
        return a.ReadBlock(block, VDateTime(2024, 1, 1));
    }
};
