/*
 * Keeps the operation history of a ride as a list of records and converts it to and from one block
 * of the file. Loading copies the block's payload, walks it with a bounds-checked reader and
 * appends each complete record; saving lays out the same fields in the same order in a byte buffer
 * and writes that as a new block. Since records vary in length, a record can be found only by
 * reading the ones before it. The program version is not stored separately but picked out of a
 * record's text.
 */
#include "calclib/params/VHistory.h"

#include <bit>
#include <cstring>
#include <regex>

#include "baselib/strlib/Strings.h"
#include "c4flib/VBaseDataFile.h"
#include "c4flib/VDataBlock.h"
#include "calclib/params/RideText.h"

// Records are read and written field by field as the host stores them.
static_assert(std::endian::native == std::endian::little);

namespace
{

// A forward cursor over a byte buffer it does not own. The position never exceeds the size, and a
// request that does not fit fails without moving it.
class VHistoryReader
{
public:
    VHistoryReader(const std::uint8_t* data, std::uint64_t size) : data(data), size(size) {}

    bool Read(void* destination, std::uint64_t n)
    {
        // Comparing with the remainder cannot overflow, whereas position + n could wrap for a huge
        // n.
        if (n > size - position)
            return false;
        // The data pointer may be null for an empty buffer, and memcpy must not be given a null
        // pointer even for zero bytes.
        if (n != 0)
            std::memcpy(destination, data + position, n);
        position += n;
        return true;
    }

    template <class T> bool ReadValue(T& value) { return Read(&value, sizeof value); }

    // The next n bytes, when they are there.
    const std::uint8_t* Take(std::uint64_t n)
    {
        if (n > size - position)
            return nullptr;
        const std::uint8_t* start = data + position;
        position += n;
        return start;
    }

private:
    const std::uint8_t* data;
    std::uint64_t size;
    std::uint64_t position = 0;
};

// Reads 16 bytes of time, 4 of kind, then two length-prefixed fields, so a record takes at least
// 28 bytes; with 2 bytes of text and 3 of data it takes 33. On false the record may be partly
// filled and must be dropped.
bool ReadRecord(VHistoryReader& reader, VOperationRecord& record)
{
    VDateTime& t = record.time;
    std::uint32_t textLength = 0;
    if (!(reader.ReadValue(t.year) && reader.ReadValue(t.month) && reader.ReadValue(t.dayOfWeek) &&
          reader.ReadValue(t.day) && reader.ReadValue(t.hour) && reader.ReadValue(t.minute) &&
          reader.ReadValue(t.second) && reader.ReadValue(t.millisecond) && reader.ReadValue(record.kind) &&
          reader.ReadValue(textLength)))
        return false;
    const auto* text = reinterpret_cast<const char*>(reader.Take(textLength));
    // Null means too few bytes only when the length is not zero; an empty text is valid.
    if (text == nullptr && textLength != 0)
        return false;
    // The text ends at its first zero byte, if it has one. The reader has already passed the full
    // stored length, so the next field is still found.
    const std::size_t used = textLength == 0 ? 0 : strnlen(text, textLength);
    record.text = DecodeRideText(std::string(text == nullptr ? "" : text, used));
    std::uint32_t dataSize = 0;
    if (!reader.ReadValue(dataSize))
        return false;
    // The size is checked against the bytes that are there before the buffer is made.
    const std::uint8_t* bytes = reader.Take(dataSize);
    if (bytes == nullptr && dataSize != 0)
        return false;
    record.data.assign(bytes, bytes + dataSize);
    return true;
}

void AppendValue(std::vector<std::uint8_t>& out, const void* value, std::size_t n)
{
    const auto* bytes = static_cast<const std::uint8_t*>(value);
    out.insert(out.end(), bytes, bytes + n);
}

} // namespace

void VHistory::Add(const std::wstring& text)
{
    Add(VOperationRecord::PLAIN_TEXT, text);
}

void VHistory::Add(std::int32_t kind, const std::wstring& text)
{
    VOperationRecord record;
    record.time = VDateTime::Now();
    record.kind = kind;
    record.text = text;
    records.push_back(std::move(record));
}

bool VHistory::Load(VBaseDataFile& file)
{
    if (loaded)
        return true;
    if (!file.IsOpen())
        return false;
    VDataBlock block;
    if (!block.LoadByType(file, BLOCK_TYPE, VPayloadUse::Copy))
        return false;
    // Without a payload the reader gets size 0, so the first record read fails and the list stays
    // as it was.
    VHistoryReader reader(block.GetData(), block.GetData() == nullptr ? 0 : block.GetDataLength());
    // A record that does not fit entirely ends the history there.
    for (std::uint64_t i = 0; i < block.GetRecordCount(); ++i)
    {
        VOperationRecord record;
        if (!ReadRecord(reader, record))
            break;
        records.push_back(std::move(record));
    }
    // Set even when the records ended early, so that a second call does not append the same
    // records again.
    loaded = true;
    message.clear();
    // The records own their text and data by now, so nothing kept here depends on the mapping.
    file.UnmapBlockByType(BLOCK_TYPE);
    return true;
}

bool VHistory::Save(VBaseDataFile& file) const
{
    if (records.empty())
        return false;
    std::vector<std::uint8_t> bytes;
    for (const VOperationRecord& record : records)
    {
        const VDateTime& t = record.time;
        // The fields and their order must match ReadRecord, which has no tags to find its place
        // by.
        for (std::uint16_t field : {t.year, t.month, t.dayOfWeek, t.day, t.hour, t.minute, t.second, t.millisecond})
            AppendValue(bytes, &field, sizeof field);
        AppendValue(bytes, &record.kind, sizeof record.kind);
        const std::string text = WStringToUtf8(record.text);
        const auto textLength = static_cast<std::uint32_t>(text.size());
        AppendValue(bytes, &textLength, sizeof textLength);
        AppendValue(bytes, text.data(), text.size());
        const auto dataSize = static_cast<std::uint32_t>(record.data.size());
        AppendValue(bytes, &dataSize, sizeof dataSize);
        AppendValue(bytes, record.data.data(), record.data.size());
    }
    VDataBlock block;
    std::uint64_t position = 0;
    // The record size is 0 because the records have no common length. The steps stop at the first
    // failure, so the file is written only after the block has been created and filled.
    return block.Create(BLOCK_TYPE, VElementType::UserDefined, bytes.size(), records.size(), 0, 1,
                        VBlockLayout::Records, VBlockCompression::Plain) &&
           block.WriteBytes(bytes.data(), bytes.size(), position) && block.Write(file);
}

std::wstring VHistory::GetProgramVersion() const
{
    for (const VOperationRecord& record : records)
    {
        // Only the first record of this kind is consulted; if its text matches neither pattern the
        // result is empty, whatever later records say.
        if (record.kind != VOperationRecord::CREATED_BY_PROGRAM)
            continue;
        static const std::wregex program(L"kesp-3\\.[0-9]+\\.[0-9]+M?");
        static const std::wregex text(L"версии 3\\.[0-9]+\\.[0-9]+M?");
        std::wsmatch match;
        // The prefix is part of the match and is cut off: "kesp-3.12.4M" gives "3.12.4M". This
        // form is tried before the Russian wording.
        if (std::regex_search(record.text, match, program))
            return match.str().substr(std::wstring(L"kesp-").size());
        if (std::regex_search(record.text, match, text))
            return match.str().substr(std::wstring(L"версии ").size());
        return {};
    }
    return {};
}
