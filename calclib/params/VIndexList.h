#pragma once

// A list of records tied to frames of a ride, loaded from and saved to one block of the ride file: operator
// marks, magnetic gap marks, sleeper labels, rail creep and the channels stored like it. Every record type
// has a frame index `index` (unsigned 64-bit). The searches need the records sorted by frame index; loading
// keeps the file order, and SortByIndex puts a list in order.
//
// The record form of these blocks: 8-byte records, the frame index as an unsigned 32-bit value in bytes 0-3
// and the record's own 32 bits in bytes 4-7; the record count of the block equals the number of records.

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "c4flib/LittleEndian.h"
#include "c4flib/VBaseDataFile.h"
#include "c4flib/VDataBlock.h"
#include "calclib/params/VAbsCoordData.h"
#include "calclib/params/VTemplateParameter.h"

namespace VIndexListForm
{
constexpr std::uint64_t RecordSize = 8;
// The data set writes the record form as user-defined elements of record version 1.
constexpr std::int32_t ElementType = VElementType::UserDefined;
constexpr std::uint32_t RecordVersion = 1;
} // namespace VIndexListForm

template <class T> class VIndexList : public VParameterProto<T>
{
public:
    std::uint64_t GetCount() const override { return records.size(); }
    // Both raise std::out_of_range when i is not below the count.
    T& GetItem(std::uint64_t i) override { return records.at(i); }
    const T& GetItem(std::uint64_t i) const override { return records.at(i); }
    const std::vector<T>& GetRecords() const { return records; }
    // The number of frames of the ride when the list was loaded; 0 after a copy or a reset.
    std::uint64_t GetFrameCount() const { return frameCount; }

    void Add(const T& record) { records.push_back(record); }
    // Back to the constructed state: no records, not loaded, "Загрузка не производилась".
    void Reset()
    {
        records.clear();
        frameCount = 0;
        this->loaded = false;
        this->message = GetBlockStatusText(VBlockStatus::NotLoaded);
    }
    // Ascending frame index; records of one frame index keep no particular order.
    void SortByIndex()
    {
        std::sort(records.begin(), records.end(), [](const T& a, const T& b) { return a.index < b.index; });
    }

    // Position of the first record of the frame index, or -1. The list must be sorted by frame index.
    std::int64_t FindByIndex(std::uint64_t index) const
    {
        const auto first =
            std::lower_bound(records.begin(), records.end(), index,
                             [](const T& record, std::uint64_t key) { return std::cmp_less(record.index, key); });
        if (first == records.end() || std::cmp_not_equal(first->index, index))
            return -1;
        return static_cast<std::int64_t>(first - records.begin());
    }

    // Takes the records of another ride whose coordinates lie within this ride, each moved to the frame of this
    // ride nearest its coordinate. The list counts as loaded, with a frame count of 0.
    bool CopyFrom(const VIndexList& source, const VAbsCoordData& sourceCoords, const VAbsCoordData& coords)
    {
        // A copy of the source's records, so that a list copied onto itself still has them.
        std::vector<T> taken = source.records;
        Reset();
        if (coords.GetCount() != 0)
        {
            for (T& record : taken)
            {
                if (coords.MapIndex(record.index, sourceCoords))
                    records.push_back(std::move(record));
            }
        }
        this->loaded = true;
        this->message.clear();
        return true;
    }

    // Positions of the first record with index >= a and of the first with index > b; the list must be sorted.
    std::pair<std::size_t, std::size_t> EqualRange(std::int64_t a, std::int64_t b) const requires
        requires(const T& record)
    {
        record.index;
    }
    {
        const auto below = [](const T& record, std::int64_t x) { return static_cast<std::int64_t>(record.index) < x; };
        const auto above = [](std::int64_t x, const T& record) { return x < static_cast<std::int64_t>(record.index); };
        const auto first = std::lower_bound(records.begin(), records.end(), a, below);
        const auto last = std::upper_bound(records.begin(), records.end(), b, above);
        return {static_cast<std::size_t>(first - records.begin()),
                static_cast<std::size_t>(std::max(first, last) - records.begin())};
    }
    // Whether a record with a <= index <= b is corrupt; false for an empty range.
    bool HasCorruptIn(std::int64_t a, std::int64_t b) const requires requires(const T& record) { record.corrupt; }
    {
        return AnyIn(a, b, 1);
    }
    // Whether a record with a <= index <= b is valid; false for an empty range.
    bool HasValidIn(std::int64_t a, std::int64_t b) const requires requires(const T& record) { record.corrupt; }
    {
        return AnyIn(a, b, 0);
    }

protected:
    VIndexList() = default;
    VIndexList(const VIndexList&) = default;
    VIndexList& operator=(const VIndexList&) = default;
    ~VIndexList() = default;

    // Loads a block of the record form: decode(frame index, the record's second 32 bits) gives the record.
    // Records at or beyond the frame count are dropped.
    template <class Decode>
    bool LoadRecordForm(VBaseDataFile& file, std::int32_t blockType, std::uint64_t frames, Decode decode)
    {
        if (this->loaded)
            return true;
        Reset();
        VDataBlock block;
        if (!block.LoadByType(file, blockType, VPayloadUse::InPlace))
        {
            this->message = block.GetStatusText();
            return false;
        }
        if (!DecodeRecordForm(block, frames, decode))
        {
            ReleaseBlock(file, blockType, block);
            this->message = GetBlockStatusText(VBlockStatus::BadRecordVersion);
            return false;
        }
        ReleaseBlock(file, blockType, block);
        FinishLoad(frames);
        return true;
    }

    // The records of a loaded block of the record form; false, with no record kept, when its sizes do not fit.
    template <class Decode> bool DecodeRecordForm(const VDataBlock& block, std::uint64_t frames, Decode decode)
    {
        using namespace VIndexListForm;
        const std::uint64_t count = block.GetRecordCount();
        if (block.GetRecordSize() != RecordSize || count > block.GetDataLength() / RecordSize ||
            block.GetDataLength() != count * RecordSize || (count != 0 && block.GetData() == nullptr))
            return false;
        const std::uint8_t* bytes = block.GetData();
        for (std::uint64_t i = 0; i < count; ++i)
        {
            const std::uint32_t index = le::U32(bytes + RecordSize * i);
            if (index < frames)
                records.push_back(decode(index, le::U32(bytes + RecordSize * i + 4)));
        }
        return true;
    }

    // The buffer may point into the mapped block: the mapping goes after the buffer.
    static void ReleaseBlock(VBaseDataFile& file, std::int32_t blockType, VDataBlock& block)
    {
        block.Clear();
        file.UnmapBlockByType(static_cast<std::uint32_t>(blockType));
    }

    void FinishLoad(std::uint64_t frames)
    {
        frameCount = frames;
        this->message.clear();
        this->loaded = true;
    }

    // Saves the records in the record form, encode(record) giving the record's second 32 bits; an empty list
    // removes the block of its type.
    template <class Encode> bool SaveRecordForm(VBaseDataFile& file, std::int32_t blockType, Encode encode)
    {
        using namespace VIndexListForm;
        if (!this->loaded)
        {
            this->message = GetBlockStatusText(VBlockStatus::NotLoaded);
            return false;
        }
        if (records.empty())
            return RemoveBlock(file, blockType);
        VDataBlock block;
        bool written = block.Create(blockType, ElementType, RecordSize * records.size(), records.size(), RecordSize,
                                    RecordVersion, VBlockLayout::Records, VBlockCompression::Plain);
        if (written)
        {
            std::uint8_t* bytes = block.GetWritableData();
            for (std::size_t i = 0; i < records.size(); ++i)
            {
                // The record form holds the low 32 bits of the frame index.
                le::Store(bytes + RecordSize * i, static_cast<std::uint32_t>(records[i].index));
                le::Store(bytes + RecordSize * i + 4, encode(records[i]));
            }
            written = block.Write(file);
        }
        return FinishSave(written);
    }

    // An empty list keeps no block in the file.
    bool RemoveBlock(VBaseDataFile& file, std::int32_t blockType)
    {
        const std::int64_t stored = file.FindBlock(static_cast<std::uint32_t>(blockType), 0);
        if (stored >= 0)
            file.DeleteBlock(static_cast<std::size_t>(stored));
        this->message.clear();
        return true;
    }

    bool FinishSave(bool written)
    {
        this->message = written ? std::wstring() : GetBlockStatusText(VBlockStatus::WriteFailed);
        return written;
    }

    bool AnyIn(std::int64_t a, std::int64_t b, std::uint8_t corrupt) const
    {
        const auto [first, last] = EqualRange(a, b);
        return std::any_of(records.begin() + static_cast<std::ptrdiff_t>(first),
                           records.begin() + static_cast<std::ptrdiff_t>(last),
                           [corrupt](const T& record) { return record.corrupt == corrupt; });
    }

    std::uint64_t frameCount = 0;
    std::vector<T> records;
};
