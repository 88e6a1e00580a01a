#pragma once

// A reader of traditional PKWARE encryption of its own, apart from libzip, as the receiver of the packets and the
// common unzip tools read them: the entries found through the central directory, each decrypted with the
// three-key CRC-32 cipher from its local entry, then inflated with zlib.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <zlib.h>

#include "baselib/digest/PacketPassword.h"
#include "uilib/sdmi/tests/SdmiFileReading.h"

class VZipCryptoReader
{
public:
    explicit VZipCryptoReader(const std::wstring& path) : bytes(ReadStagedBytes(path)) {}

    struct Entry
    {
        std::string name;
        std::uint16_t flags = 0;
        std::uint16_t method = 0;
        std::uint32_t crc = 0;
        std::uint32_t packedSize = 0;
        std::uint32_t size = 0;
        std::uint32_t localOffset = 0;
    };

    std::vector<Entry> Entries() const
    {
        std::vector<Entry> entries;
        const std::size_t end = bytes.rfind(std::string("PK\x05\x06", 4));
        if (end == std::string::npos)
            return entries;
        std::size_t at = U32(end + 16);
        for (std::uint16_t n = U16(end + 10); n > 0 && U32(at) == 0x02014b50; --n)
        {
            Entry e;
            e.flags = U16(at + 8);
            e.method = U16(at + 10);
            e.crc = U32(at + 16);
            e.packedSize = U32(at + 20);
            e.size = U32(at + 24);
            e.localOffset = U32(at + 42);
            e.name = bytes.substr(at + 46, U16(at + 28));
            entries.push_back(e);
            at += 46 + U16(at + 28) + U16(at + 30) + U16(at + 32);
        }
        return entries;
    }

    // The content of the entry; nothing when the password's check byte or the CRC does not match.
    std::optional<std::string> Read(const Entry& e, const std::string& password) const
    {
        const std::size_t local = e.localOffset;
        if (U32(local) != 0x04034b50 || (e.flags & 1) == 0)
            return std::nullopt;
        const std::size_t data = local + 30 + U16(local + 26) + U16(local + 28);
        std::uint32_t keys[3] = {0x12345678, 0x23456789, 0x34567890};
        const auto update = [&keys](std::uint8_t c)
        {
            keys[0] = Crc(keys[0], c);
            keys[1] = (keys[1] + (keys[0] & 0xff)) * 134775813 + 1;
            keys[2] = Crc(keys[2], static_cast<std::uint8_t>(keys[1] >> 24));
        };
        for (const char c : password)
            update(static_cast<std::uint8_t>(c));
        std::string plain(e.packedSize, '\0');
        for (std::size_t i = 0; i < plain.size(); ++i)
        {
            // Unsigned arithmetic: the product of two 16-bit values does not fit a signed int.
            const std::uint32_t t = static_cast<std::uint16_t>(keys[2] | 2);
            const auto c = static_cast<std::uint8_t>(static_cast<std::uint8_t>(bytes.at(data + i)) ^
                                                     static_cast<std::uint8_t>((t * (t ^ 1)) >> 8));
            update(c);
            plain[i] = static_cast<char>(c);
        }
        // The last byte of the 12-byte header repeats the high byte of the CRC (of the time with a data descriptor).
        const std::uint8_t check = (e.flags & 8) != 0 ? static_cast<std::uint8_t>(U16(local + 10) >> 8)
                                                      : static_cast<std::uint8_t>(e.crc >> 24);
        if (plain.size() < 12 || static_cast<std::uint8_t>(plain[11]) != check)
            return std::nullopt;
        plain.erase(0, 12);
        std::string content = e.method == 8 ? Inflate(plain, e.size) : plain;
        if (crc32(0, reinterpret_cast<const Bytef*>(content.data()), static_cast<uInt>(content.size())) != e.crc)
            return std::nullopt;
        return content;
    }

private:
    static std::uint32_t Crc(std::uint32_t crc, std::uint8_t byte)
    {
        crc ^= byte;
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        return crc;
    }
    static std::string Inflate(const std::string& packed, std::uint32_t size)
    {
        std::string out(size, '\0');
        z_stream z{};
        inflateInit2(&z, -MAX_WBITS);
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
        z.avail_in = static_cast<uInt>(packed.size());
        z.next_out = reinterpret_cast<Bytef*>(out.data());
        z.avail_out = static_cast<uInt>(out.size());
        const int result = inflate(&z, Z_FINISH);
        inflateEnd(&z);
        return result == Z_STREAM_END ? out : std::string();
    }
    std::uint16_t U16(std::size_t at) const
    {
        return static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes.at(at)) |
                                          static_cast<std::uint8_t>(bytes.at(at + 1)) << 8);
    }
    std::uint32_t U32(std::size_t at) const { return U16(at) | static_cast<std::uint32_t>(U16(at + 2)) << 16; }

    std::string bytes;
};

// The words of the packet password that sender and receiver share, as the sender's settings would give them.
inline void ConfigurePacketPasswordWords()
{
    SetPacketPasswordWords(VPacketPasswordWords{"Отправка", "Sender", "Receiver", "Шифр", "Packet"});
}

// The entries of a packet of the test-kit ride (direction 10101, ride of 14.05.2025) that open with one of the
// passwords the receiver builds from the track distance and the kind, each word in turn.

inline std::map<std::string, std::string> OpenAsReceiver(const std::wstring& path, const std::string& pch,
                                                         const std::string& kind)
{
    const VZipCryptoReader reader(path);
    std::map<std::string, std::string> opened;
    for (const VZipCryptoReader::Entry& entry : reader.Entries())
    {
        // Traditional encryption keeps the entry's own method, stored or deflated, never 99 (WinZip AES).
        EXPECT_TRUE(entry.method == 0 || entry.method == 8) << entry.name << ": method " << entry.method;
        EXPECT_NE(entry.flags & 1, 0) << entry.name << " is not encrypted";
        for (const std::string& word : PacketPasswordWords())
        {
            const std::string password =
                BuildPasswordFromNames("10101", pch, kind, "2025-05-14", {word, word, word, word, word});
            if (const std::optional<std::string> content = reader.Read(entry, password))
                opened[entry.name] = *content;
        }
    }
    return opened;
}
