/*
 * Test helpers that rewrite, damage, read back or replace single blocks of a ride file on disk,
 * and one that alters header bytes in memory. The file helpers find blocks through VBaseDataFile;
 * DamageBlock then patches raw bytes through a plain stream, going around the block classes. Wrong
 * expectations surface as gtest failures in some helpers and as exceptions in others.
 */
#include "calclib/dataset/testkit/RideFileBlocks.h"

#include <gtest/gtest.h>
#include <zstd.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <stdexcept>

#include "baselib/platform/WidePaths.h"
#include "baselib/time/VDateTime.h"
#include "c4flib/VBaseDataFile.h"
#include "c4flib/VBlockHeader.h"
#include "c4flib/VDataBlock.h"
#include "c4flib/VMainFile.h"
#include "c4flib/paramdesc/parameters.h"

namespace testkit
{
std::uint64_t MoveBlockLast(const std::filesystem::path& path, std::int32_t dataType)
{
    {
        // The inner scope destroys the writing file object before the file is opened again, so the
        // checks below work on a freshly read block list.
        VBaseDataFile file;
        file.Open(platform::ToWide(path), VFileOpenMode::ReadWrite);
        VDataBlock block;
        EXPECT_TRUE(block.LoadByType(file, dataType, VPayloadUse::Copy));
        EXPECT_TRUE(block.Write(file));
    }
    VBaseDataFile file;
    file.Open(platform::ToWide(path), VFileOpenMode::Read);
    const VBlockEntry* last = file.GetEntry(0);
    // The entry order is not relied on: the block with the highest offset is searched for.
    for (std::size_t i = 0; i < file.GetBlockCount(); ++i)
        if (const VBlockEntry* entry = file.GetEntry(i); entry->offset >= last->offset)
            last = entry;
    EXPECT_EQ(last->copy.GetDataType(), static_cast<std::uint32_t>(dataType));
    // The block must end exactly at the end of the file: at offset 1000, the header size plus the
    // stored length must make up the rest.
    EXPECT_EQ(last->offset + VBlockHeader::Size + last->copy.GetStoredLength(), file.GetFileSize());
    return last->offset;
}

void DamageBlock(const std::filesystem::path& path, std::int32_t code, VDamage damage)
{
    // Declared outside the scope, since the position is used after the file object is gone.
    std::uint64_t at = 0;
    {
        VBaseDataFile file;
        file.Open(platform::ToWide(path), VFileOpenMode::Read);
        const std::int64_t index = file.FindBlock(static_cast<std::uint32_t>(GetParameterDataType(code)), 0);
        ASSERT_GE(index, 0);
        const VBlockEntry* entry = file.GetEntry(static_cast<std::size_t>(index));
        // The checksum at 76, the high byte of the 32-bit unpacked length at 84, the payload after the header.
        at = entry->offset + (damage == VDamage::Checksum   ? 76
                              : damage == VDamage::Unpacked ? 87
                                                            : VBlockHeader::Size + entry->copy.GetStoredLength() / 2);
    }
    std::fstream stream(path, std::ios::binary | std::ios::in | std::ios::out);
    // A flipped payload gets four changed bytes from its middle on; the two header cases change
    // one byte.
    for (std::uint64_t i = 0; i < (damage == VDamage::Flipped ? 4u : 1u); ++i)
    {
        stream.seekg(static_cast<std::streamoff>(at + i));
        // XOR with a nonzero mask changes the byte whatever it held, 0x00 to 0x5A for example, and
        // a second call on the same spot restores it.
        const auto byte = static_cast<char>(stream.get() ^ 0x5A);
        // Reading moved the position one byte on, so it is set back; a file stream also needs a
        // seek between a read and a write.
        stream.seekp(static_cast<std::streamoff>(at + i));
        stream.put(byte);
    }
    ASSERT_TRUE(stream.good());
}

std::map<std::uint32_t, std::vector<std::uint8_t>> ReadBlockPayloads(const std::filesystem::path& path)
{
    std::map<std::uint32_t, std::vector<std::uint8_t>> blocks;
    VBaseDataFile file;
    file.Open(platform::ToWide(path), VFileOpenMode::Read);
    std::vector<std::uint32_t> types;
    for (std::size_t i = 0; i < file.GetBlockCount(); ++i)
        types.push_back(file.GetEntry(i)->copy.GetDataType());
    for (std::uint32_t type : types)
    {
        VDataBlock block;
        EXPECT_TRUE(block.LoadByType(file, static_cast<std::int32_t>(type), VPayloadUse::Copy)) << type;
        // The map has one entry per type, so a type listed twice in the file still yields one
        // payload.
        blocks[type].assign(block.GetData(), block.GetData() + block.GetDataLength());
    }
    return blocks;
}

void ReplaceWithZeroSeries(const std::filesystem::path& path, std::uint32_t dataType, std::uint32_t records)
{
    // Widened before multiplying, so the limit check sees the true size: 1073741823 records give
    // 4294967292 bytes and pass, one more gives 4294967296 and is refused.
    const std::uint64_t length = std::uint64_t{records} * sizeof(float);
    if (length > UINT32_MAX)
        throw std::invalid_argument("a block holds at most 4 GiB");
    const std::unique_ptr<ZSTD_CCtx, decltype(&ZSTD_freeCCtx)> context(ZSTD_createCCtx(), &ZSTD_freeCCtx);
    // zstd stores the pledged size in the frame header and reports an error if the input adds up
    // to something else.
    ZSTD_CCtx_setPledgedSrcSize(context.get(), length);
    const std::vector<char> zeros(1 << 20, 0);
    std::vector<std::uint8_t> packed;
    std::vector<std::uint8_t> chunk(ZSTD_CStreamOutSize());
    for (std::uint64_t done = 0;;)
    {
        const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(zeros.size(), length - done));
        ZSTD_inBuffer in{zeros.data(), take, 0};
        // The last piece closes the frame. 300000 records are 1200000 bytes: 1048576 go in with
        // continue, then 151424 with end. Zero records end the frame in the first pass.
        const ZSTD_EndDirective mode = done + take == length ? ZSTD_e_end : ZSTD_e_continue;
        std::size_t left = 0;
        do
        {
            ZSTD_outBuffer out{chunk.data(), chunk.size(), 0};
            left = ZSTD_compressStream2(context.get(), &out, &in, mode);
            if (ZSTD_isError(left))
                throw std::runtime_error(ZSTD_getErrorName(left));
            // Only the part of the chunk filled by this call is taken. A continued piece repeats
            // until its input is consumed, the final one until zstd reports nothing left to flush.
            packed.insert(packed.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(out.pos));
        } while (mode == ZSTD_e_end ? left != 0 : in.pos < in.size);
        done += take;
        if (mode == ZSTD_e_end)
            break;
    }
    VBlockHeader header;
    header.SetFrame();
    header.SetDataType(dataType);
    header.SetFlags(VBlockFlag::Base | VBlockFlag::RecordCount | VBlockFlag::RecordSize | VBlockFlag::ElementType |
                    VBlockFlag::Compressed);
    header.SetRecordCount(records);
    header.SetRecordSize(sizeof(float));
    header.SetElementType(static_cast<std::uint32_t>(VElementType::Float));
    header.SetRecordVersion(1);
    header.SetCreationTime(VDateTime::Now());
    header.SetChangeTime(VDateTime::Now());
    header.SetStoredLength(static_cast<std::uint32_t>(packed.size()));
    header.SetUncompressedLength(static_cast<std::uint32_t>(length));
    header.SetAlgorithm(static_cast<std::uint8_t>(VCompression::Zstd));
    VBaseDataFile file;
    file.Open(platform::ToWide(path), VFileOpenMode::ReadWrite);
    // The old block goes only after packing has succeeded, so a compression error leaves the file
    // untouched.
    if (const std::int64_t old = file.FindBlock(dataType, 0); old >= 0)
        file.DeleteBlock(static_cast<std::size_t>(old));
    if (!file.AppendBlock(header, packed.data()))
        throw std::runtime_error("the series block is not written");
    file.Close();
}
std::string OfNoRideKind(std::string bytes)
{
    if (bytes.size() < VDataFileLayout::FileHeaderSize)
        throw std::invalid_argument("OfNoRideKind: no ride header");
    // Setting the lowest bit of a byte in each field makes both fields nonzero whatever they held;
    // a zero byte becomes 1, an odd one stays. The string came by value, so the caller's copy is
    // unchanged.
    for (std::size_t field : {VRideHeaderLayout::DirectionCode, VRideHeaderLayout::StationCode})
        bytes[VDataFileLayout::RideHeaderOffset + field] |= 1;
    return bytes;
}
} // namespace testkit
