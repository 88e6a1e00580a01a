// The block form and the file form of a tag tree.

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "baselib/platform/FileReplacement.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "baselib/tagtree/VFieldTags.h"
#include "baselib/tagtree/VTagEntryReader.h"
#include "baselib/tagtree/VTagTree.h"

// Besides the fields, the entry count in the file head is written and read as raw memory.
static_assert(std::endian::native == std::endian::little, "the block form is copied as little-endian memory");

namespace
{

// Has to stay a 32-bit type: PutValue writes this constant as the field's word count, and Put
// takes the width from the type.
constexpr std::uint32_t SpeedWords = VSpeeds::PackedWords;
// Eight fields of two bytes, as PutDateTime writes them.
constexpr std::uint64_t DateTimeBytes = 16;

// An ASCII text is its UTF-8 form one byte a character, without a conversion.
bool IsAscii(const std::wstring& text)
{
    // The cast matters where wchar_t is signed: a negative value would otherwise pass as below
    // 0x80.
    return std::all_of(text.begin(), text.end(), [](wchar_t c) { return static_cast<std::uint32_t>(c) < 0x80; });
}

// Four bytes of tag, four of length, then the UTF-8 bytes: "key" takes 8 + 3 = 11, a single
// Cyrillic letter 8 + 2 = 10. It has to agree with PutString.
std::uint64_t StringFieldSize(const std::wstring& text)
{
    return 8 + (IsAscii(text) ? text.size() : WStringToUtf8(text).size());
}

// The size of what PutValue writes for the same value, tag included. A change to one needs the
// same change in the other, or WriteBlockForm ends in its size error.
std::uint64_t ValueFieldSize(const VTagValue& value)
{
    switch (value.GetKind())
    {
    case VTagKind::Double:
    case VTagKind::Int:
    case VTagKind::WayCoord:
        // A four-byte tag and eight bytes of value; a way coordinate is two four-byte numbers.
        return 12;
    case VTagKind::String:
        return StringFieldSize(std::get<std::wstring>(value.data));
    case VTagKind::Speeds:
        return 8 + 2 * SpeedWords;
    case VTagKind::Time:
        return 4 + DateTimeBytes;
    case VTagKind::Picture:
        return std::get<VPicture>(value.data).GetFieldSize();
    case VTagKind::None:
        break;
    }
    return 0;
}

// Little-endian writes into a buffer sized beforehand; running past it is an internal error.
class VFieldWriter
{
public:
    // Only a view is kept, so the buffer must outlive the writer.
    explicit VFieldWriter(std::span<std::uint8_t> bytes) : bytes(bytes) {}

    // The argument's type decides how many bytes are written, so lengths are cast to 32 bits
    // before they come here.
    template <typename T> void Put(T value) { PutBytes(&value, sizeof value); }

    void PutBytes(const void* source, std::size_t size)
    {
        // position never exceeds the buffer's size, so the subtraction cannot wrap, whereas
        // position + size could overflow.
        if (size > bytes.size() - position)
            OUT_OF_BOUNDS_ERROR;
        // An empty vector may give a null pointer, which memcpy must not be given even for zero
        // bytes.
        if (size > 0)
            std::memcpy(bytes.data() + position, source, size);
        position += size;
    }

    // Writes the UTF-8 form for keys and texts alike; the UTF-16 tag is only ever read. The stored
    // length counts bytes, not characters.
    void PutString(const std::wstring& text)
    {
        if (IsAscii(text))
        {
            PutAscii(text);
            return;
        }
        std::string utf8 = WStringToUtf8(text);
        // Tested before the cast below, which would silently cut a longer length to its low 32
        // bits.
        if (utf8.size() > UINT32_MAX)
            OUT_OF_BOUNDS_ERROR;
        Put(VFieldTag::Utf8Text);
        Put(static_cast<std::uint32_t>(utf8.size()));
        PutBytes(utf8.data(), utf8.size());
    }

    // The bytes of WStringToUtf8 for an ASCII text, written in place.
    void PutAscii(const std::wstring& text)
    {
        if (text.size() > UINT32_MAX)
            OUT_OF_BOUNDS_ERROR;
        Put(VFieldTag::Utf8Text);
        Put(static_cast<std::uint32_t>(text.size()));
        // The characters are written without PutBytes, so the room is checked here as well.
        if (text.size() > bytes.size() - position)
            OUT_OF_BOUNDS_ERROR;
        std::transform(text.begin(), text.end(), bytes.begin() + static_cast<std::ptrdiff_t>(position),
                       [](wchar_t c) { return static_cast<std::uint8_t>(c); });
        position += text.size();
    }

    void PutDateTime(const VDateTime& time)
    {
        Put(VFieldTag::DateTime);
        // The order is the stored layout, with the day of the week between month and day. The
        // 16-bit loop variable makes each Put write two bytes.
        for (std::uint16_t field :
             {time.year, time.month, time.dayOfWeek, time.day, time.hour, time.minute, time.second, time.millisecond})
            Put(field);
    }

    // Each case writes the tag and then the layout that VTagEntryReader::GetValue expects for it.
    // A value of kind None writes nothing, so callers must leave out its key too.
    void PutValue(const VTagValue& value)
    {
        switch (value.GetKind())
        {
        case VTagKind::Double:
            Put(VFieldTag::Double);
            Put(std::get<double>(value.data));
            break;
        case VTagKind::Int:
            Put(VFieldTag::Int);
            Put(std::get<std::int64_t>(value.data));
            break;
        case VTagKind::String:
            PutString(std::get<std::wstring>(value.data));
            break;
        case VTagKind::Speeds:
        {
            std::array<std::uint16_t, SpeedWords> words{};
            std::get<VSpeeds>(value.data).Pack(words);
            Put(VFieldTag::Speeds);
            Put(SpeedWords);
            for (std::uint16_t word : words)
                Put(word);
            break;
        }
        case VTagKind::Time:
            PutDateTime(std::get<VDateTime>(value.data));
            break;
        case VTagKind::WayCoord:
        {
            const VWayCoord& coord = std::get<VWayCoord>(value.data);
            Put(VFieldTag::WayCoord);
            Put(coord.km);
            Put(coord.m);
            break;
        }
        case VTagKind::Picture:
        {
            const VPicture& picture = std::get<VPicture>(value.data);
            // Tested before the tag goes out, because the length is stored in 32 bits further
            // down.
            if (picture.data.size() > UINT32_MAX)
                OUT_OF_BOUNDS_ERROR;
            Put(VFieldTag::Picture);
            Put(picture.index);
            Put(picture.coordinate);
            Put(picture.type);
            // Comment, time and data are complete fields with their own tags inside the picture's
            // field, while the three numbers before them are bare. VTagEntryReader::GetPicture
            // reads them in this same order.
            PutString(picture.comment);
            PutDateTime(picture.time);
            Put(VFieldTag::Bytes);
            Put(static_cast<std::uint32_t>(picture.data.size()));
            PutBytes(picture.data.data(), picture.data.size());
            break;
        }
        case VTagKind::None:
            break;
        }
    }

    std::size_t GetPosition() const { return position; }

private:
    std::span<std::uint8_t> bytes;
    std::size_t position = 0;
};

} // namespace

// Can be less than GetSize, which also counts entries without a value. This is the number a reader
// of the block form has to be given.
std::uint64_t VTagTree::GetStoredEntryCount() const
{
    std::uint64_t count = 0;
    for (const auto& [key, value] : entries)
        if (value.GetKind() != VTagKind::None)
            ++count;
    return count;
}

// A tree holding only the integer 5 under "a" takes 9 bytes for the key and 12 for the value, 21
// in all. The tree must not change between this call and WriteBlockForm.
std::uint64_t VTagTree::GetBlockFormSize() const
{
    std::uint64_t size = 0;
    for (const auto& [key, value] : entries)
        if (value.GetKind() != VTagKind::None)
            size += StringFieldSize(key) + ValueFieldSize(value);
    return size;
}

std::uint64_t VTagTree::WriteBlockForm(std::span<std::uint8_t> bytes) const
{
    VFieldWriter writer(bytes);
    std::uint64_t count = 0;
    // Entries go out in the hash map's order, so trees with equal contents may give different
    // bytes.
    for (const auto& [key, value] : entries)
    {
        if (value.GetKind() == VTagKind::None)
            continue;
        writer.PutString(key);
        writer.PutValue(value);
        ++count;
    }
    // A buffer too small is caught while writing; this catches one too large, whose tail would be
    // left unwritten.
    if (writer.GetPosition() != bytes.size())
        OUT_OF_BOUNDS_ERROR;
    return count;
}

bool VTagTree::ReadBlockForm(std::span<const std::uint8_t> bytes, std::uint64_t entryCount)
{
    entries.clear();
    // Room for every entry at once, not rehashed as they come; a count beyond what the bytes can hold is not
    // trusted with memory: an entry takes at least the tag and length of its key and the tag of its value.
    constexpr std::uint64_t SmallestEntry = 12;
    // A count of 1000000 with 120 bytes reserves room for 10 entries. This is only a hint for the
    // map; the loop below still tries the full count and fails where the bytes end.
    entries.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(entryCount, bytes.size() / SmallestEntry)));
    VTagEntryReader reader(bytes);
    for (std::uint64_t i = 0; i < entryCount; ++i)
    {
        std::wstring key;
        VTagValue value;
        // The key must be read before the value, as both move the same position. On failure the
        // current entry is dropped and the earlier ones stay.
        if (!reader.GetKey(key) || !reader.GetValue(value))
            return false;
        entries[std::move(key)] = std::move(value);
    }
    // Bytes left over after the last counted entry are not looked at, and a count of 0 succeeds
    // with an empty tree.
    return true;
}

bool VTagTree::ReadBlockForm(std::span<const std::uint8_t> bytes, std::uint64_t entryCount,
                             const std::function<bool(std::string_view key)>& keep)
{
    // No room is reserved here, since how many keys the filter will take is not known. The filter
    // must hold a function: calling an empty std::function throws.
    entries.clear();
    VTagEntryReader reader(bytes);
    std::string key;
    for (std::uint64_t i = 0; i < entryCount; ++i)
    {
        VTagValue value;
        // The value is read even when its key will be refused: entries carry no total length, so
        // reading the value is the way to reach the next key.
        if (!reader.GetKey(key) || !reader.GetValue(value))
            return false;
        // GetKey has already replaced bad byte sequences, so the filter sees the same key that the
        // tree would hold.
        if (keep(key))
            entries[Utf8ToWString(key)] = std::move(value);
    }
    return true;
}

bool VTagTree::SaveToFile(const std::wstring& fileName, std::wstring* refusal) const
{
    // The whole payload is built in memory before any file is touched, so an error while encoding
    // leaves the disk alone.
    std::vector<std::uint8_t> payload(GetBlockFormSize());
    std::uint64_t count = WriteBlockForm(payload);
    // The file head has 32 bits for the count.
    if (count > UINT32_MAX)
        OUT_OF_BOUNDS_ERROR;
    const auto stored = static_cast<std::uint32_t>(count);
    // Built beside the file and renamed over it: a list reading the file meanwhile, or after a killed save, meets
    // the old file or the new one whole.
    return ReplaceFile(platform::ToPath(fileName),
                       [&](const std::filesystem::path& temporary)
                       {
                           std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
                           if (!file.is_open())
                               return false;
                           file.write(TagFileSignature, TagFileSignatureSize);
                           file.write(reinterpret_cast<const char*>(&stored), sizeof stored);
                           file.write(reinterpret_cast<const char*>(payload.data()),
                                      static_cast<std::streamsize>(payload.size()));
                           // Closing flushes what is still buffered, so a full disk may show only
                           // now; the state is therefore tested after the close.
                           file.close();
                           return !file.fail();
                       },
                       refusal);
}

bool VTagTree::ReadFile(const std::wstring& fileName, std::wstring* refusal)
{
    std::vector<std::uint8_t> payload;
    std::uint32_t count = 0;
    // The tree is cleared only inside ReadBlockForm, so a failure here leaves its entries in
    // place.
    if (!ReadTagFileBlock(fileName, payload, count, refusal))
        return false;
    if (ReadBlockForm(payload, count))
        return true;
    // Reached when an entry is malformed or the count promises more entries than the bytes hold;
    // the tree then keeps the entries read before that point.
    if (refusal)
        *refusal = L"Файл " + fileName + L" повреждён";
    return false;
}
