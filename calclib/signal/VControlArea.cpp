// The control areas of a ride in their fixed 128-byte file records.

#include "calclib/signal/VControlArea.h"

#include <algorithm>

#include "c4flib/LittleEndian.h"
#include "c4flib/VBaseDataFile.h"
#include "c4flib/VDataBlock.h"

namespace
{

// Offsets of the fields in a record.
constexpr std::size_t FIRST_NUMBER = 0;
// The fields are packed without alignment gaps, so the 8-byte coordinate starts at 4 and the
// metres at 30. That is why the record is read and written field by field and not copied as a
// struct.
constexpr std::size_t FIRST_COORD = 4;
constexpr std::size_t SECOND_NUMBER = 12;
constexpr std::size_t SECOND_COORD = 16;
constexpr std::size_t THIRD_NUMBER = 24;
constexpr std::size_t START_KM = 28;
constexpr std::size_t START_M = 30;
constexpr std::size_t END_KM = 34;
// The last field ends at byte 40; the rest of the record is not read.
constexpr std::size_t END_M = 36;

// What every record read from a file holds in its fourth number.
constexpr std::uint32_t READ_FOURTH_NUMBER = 20;

VControlArea ReadRecord(const std::uint8_t* bytes)
{
    VControlArea area;
    area.firstNumber = le::U32(bytes + FIRST_NUMBER);
    area.firstCoord = le::F64(bytes + FIRST_COORD);
    area.secondNumber = le::U32(bytes + SECOND_NUMBER);
    area.secondCoord = le::F64(bytes + SECOND_COORD);
    area.thirdNumber = le::U32(bytes + THIRD_NUMBER);
    // The fourth number has no place in the record and WriteRecord does not store it, so any other
    // value turns into 20 after saving and loading.
    area.fourthNumber = READ_FOURTH_NUMBER;
    area.start = VWayCoord(le::Load<std::int16_t>(bytes + START_KM), le::F32(bytes + START_M));
    area.end = VWayCoord(le::Load<std::int16_t>(bytes + END_KM), le::F32(bytes + END_M));
    return area;
}

// The record is zeroed by the caller; kilometres beyond 16 bits keep their low 16 bits, as the file has them.
void WriteRecord(const VControlArea& area, std::uint8_t* bytes)
{
    le::Store(bytes + FIRST_NUMBER, area.firstNumber);
    le::Store(bytes + FIRST_COORD, area.firstCoord);
    le::Store(bytes + SECOND_NUMBER, area.secondNumber);
    le::Store(bytes + SECOND_COORD, area.secondCoord);
    le::Store(bytes + THIRD_NUMBER, area.thirdNumber);
    // Kilometre 70000, for example, is stored as 4464.
    le::Store(bytes + START_KM, static_cast<std::int16_t>(area.start.km));
    le::Store(bytes + START_M, area.start.m);
    le::Store(bytes + END_KM, static_cast<std::int16_t>(area.end.km));
    le::Store(bytes + END_M, area.end.m);
}

} // namespace

// Both Load and CopyFrom start from this state, so a Load that fails later leaves an empty list
// that is not loaded.
void VControlAreaList::Reset()
{
    records.clear();
    loaded = false;
    frameCount = 0;
    message = GetBlockStatusText(VBlockStatus::NotLoaded);
}

bool VControlAreaList::Load(VBaseDataFile& file, std::int32_t blockType, std::uint64_t frames)
{
    if (loaded)
        return true;
    Reset();
    VDataBlock block;
    if (!block.LoadByType(file, blockType, VPayloadUse::Copy))
    {
        message = block.GetStatusText();
        return false;
    }
    // The count is checked by division, so that no count from the header can overflow the product.
    const std::uint64_t count = block.GetRecordCount();
    // For three records the length must be 384: it divides by 128 without a rest and gives the
    // count 3. An empty block passes even without a data pointer, because the loop below then
    // reads nothing.
    if (block.GetRecordSize() != RECORD_SIZE || block.GetDataLength() % RECORD_SIZE != 0 ||
        block.GetDataLength() / RECORD_SIZE != count || (count > 0 && block.GetData() == nullptr))
    {
        message = L"Некорректная версия или размер записи";
        return false;
    }
    // The count has been matched with the data length by now, so the reservation cannot exceed
    // what the block really holds.
    records.reserve(count);
    for (std::uint64_t k = 0; k < count; ++k)
        records.push_back(ReadRecord(block.GetData() + k * RECORD_SIZE));
    this->frameCount = frames;
    loaded = true;
    message.clear();
    return true;
}

bool VControlAreaList::Save(VBaseDataFile& file, std::int32_t blockType)
{
    if (!loaded)
    {
        message = GetBlockStatusText(VBlockStatus::NotLoaded);
        return false;
    }
    // An empty list is saved by removing the block, so areas from an earlier save do not come back
    // on the next load. A file without such a block is a success too.
    if (records.empty())
    {
        if (const std::int64_t index = file.FindBlock(static_cast<std::uint32_t>(blockType), 0); index >= 0)
            file.DeleteBlock(static_cast<std::size_t>(index));
        message.clear();
        return true;
    }
    VDataBlock block;
    const std::uint64_t length = records.size() * RECORD_SIZE;
    // Each step runs only if the one before succeeded, and every failure ends in the same message
    // below.
    bool written = block.Create(blockType, ELEMENT_TYPE, length, records.size(), RECORD_SIZE, RECORD_VERSION,
                                VBlockLayout::Records, VBlockCompression::Plain);
    if (written)
    {
        std::uint8_t* bytes = block.GetWritableData();
        written = bytes != nullptr;
        if (written)
        {
            // WriteRecord fills only the first 40 bytes of each record, so the remaining 88 must
            // be zeroed here.
            std::fill(bytes, bytes + length, std::uint8_t{0});
            for (std::size_t k = 0; k < records.size(); ++k)
                WriteRecord(records[k], bytes + k * RECORD_SIZE);
            written = block.Write(file);
        }
    }
    if (!written)
    {
        message = L"Не удалось записать блок в файл";
        return false;
    }
    message.clear();
    return true;
}

// The source must be another list, because this one is emptied before the source is read. Without
// a range every area is copied.
bool VControlAreaList::CopyFrom(const VControlAreaList& source, const std::optional<VWaySection>& range)
{
    Reset();
    for (const VControlArea& area : source.records)
    {
        // Overlap: the area ends at or after the range start and starts at or before the range end.
        if (range && !(VWayCoord::IsNotBefore(area.end, range->start) && VWayCoord::IsNotAfter(area.start, range->end)))
            continue;
        records.push_back(area);
    }
    // Set even when no area overlaps the range. The list then counts as loaded and empty, and Save
    // removes the block from the file.
    loaded = true;
    message.clear();
    return true;
}
