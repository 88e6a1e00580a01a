// The block form and the file form of a tag tree.

#include <array>
#include <bit>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "baselib/tagtree/VTagTree.h"

static_assert(std::endian::native == std::endian::little, "the block form is copied as little-endian memory");

namespace
{

// Field tags of the block form.
constexpr std::uint32_t Utf16TextTag = 0xABECAE01;
constexpr std::uint32_t SpeedsTag = 0xABECAE02;
constexpr std::uint32_t DateTimeTag = 0xABECAE04;
constexpr std::uint32_t BytesTag = 0xABECAE05;
constexpr std::uint32_t PictureTag = 0xABECAE06;
constexpr std::uint32_t IntTag = 0xABECAE10;
constexpr std::uint32_t DoubleTag = 0xABECAE11;
constexpr std::uint32_t WayCoordTag = 0xABECAE12;
constexpr std::uint32_t Utf8TextTag = 0xABECAE13;

constexpr std::uint32_t SpeedWords = VSpeeds::PackedWords;
constexpr std::uint64_t DateTimeBytes = 16;

constexpr char FileSignature[] = "MultiData000";
constexpr std::size_t FileSignatureSize = sizeof FileSignature - 1;

std::uint64_t StringFieldSize(const std::wstring& text)
{
    return 8 + WStringToUtf8(text).size();
}

std::uint64_t ValueFieldSize(const VTagValue& value)
{
    switch (value.GetKind())
    {
    case VTagKind::Double:
    case VTagKind::Int:
    case VTagKind::WayCoord:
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
    explicit VFieldWriter(std::span<std::uint8_t> bytes) : bytes(bytes) {}

    template <typename T> void Put(T value) { PutBytes(&value, sizeof value); }

    void PutBytes(const void* source, std::size_t size)
    {
        if (size > bytes.size() - position)
            OUT_OF_BOUNDS_ERROR;
        if (size > 0)
            std::memcpy(bytes.data() + position, source, size);
        position += size;
    }

    void PutString(const std::wstring& text)
    {
        std::string utf8 = WStringToUtf8(text);
        if (utf8.size() > UINT32_MAX)
            OUT_OF_BOUNDS_ERROR;
        Put(Utf8TextTag);
        Put(static_cast<std::uint32_t>(utf8.size()));
        PutBytes(utf8.data(), utf8.size());
    }

    void PutDateTime(const VDateTime& time)
    {
        Put(DateTimeTag);
        for (std::uint16_t field :
             {time.year, time.month, time.dayOfWeek, time.day, time.hour, time.minute, time.second, time.millisecond})
            Put(field);
    }

    void PutValue(const VTagValue& value)
    {
        switch (value.GetKind())
        {
        case VTagKind::Double:
            Put(DoubleTag);
            Put(std::get<double>(value.data));
            break;
        case VTagKind::Int:
            Put(IntTag);
            Put(std::get<std::int64_t>(value.data));
            break;
        case VTagKind::String:
            PutString(std::get<std::wstring>(value.data));
            break;
        case VTagKind::Speeds:
        {
            std::array<std::uint16_t, SpeedWords> words{};
            std::get<VSpeeds>(value.data).Pack(words);
            Put(SpeedsTag);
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
            Put(WayCoordTag);
            Put(coord.km);
            Put(coord.m);
            break;
        }
        case VTagKind::Picture:
        {
            const VPicture& picture = std::get<VPicture>(value.data);
            if (picture.data.size() > UINT32_MAX)
                OUT_OF_BOUNDS_ERROR;
            Put(PictureTag);
            Put(picture.index);
            Put(picture.coordinate);
            Put(picture.type);
            PutString(picture.comment);
            PutDateTime(picture.time);
            Put(BytesTag);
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

// Little-endian reads that answer false instead of running past the bytes.
class VFieldReader
{
public:
    explicit VFieldReader(std::span<const std::uint8_t> bytes) : bytes(bytes) {}

    template <typename T> bool Get(T& value) { return GetBytes(&value, sizeof value); }

    bool GetBytes(void* target, std::uint64_t size)
    {
        if (size > bytes.size() - position)
            return false;
        if (size > 0)
            std::memcpy(target, bytes.data() + position, size);
        position += size;
        return true;
    }

    bool PeekTag(std::uint32_t& tag) const
    {
        if (bytes.size() - position < sizeof tag)
            return false;
        std::memcpy(&tag, bytes.data() + position, sizeof tag);
        return true;
    }

    // Either text form: UTF-8 with a byte length, or UTF-16 with a count of code units.
    bool GetString(std::wstring& text)
    {
        std::uint32_t tag = 0, length = 0;
        if (!Get(tag) || !Get(length))
            return false;
        if (tag == Utf8TextTag)
        {
            if (length > bytes.size() - position)
                return false;
            text = Utf8ToWString(std::string(reinterpret_cast<const char*>(bytes.data() + position), length));
            position += length;
            return true;
        }
        if (tag == Utf16TextTag)
        {
            if (std::uint64_t(length) * 2 > bytes.size() - position)
                return false;
            std::u16string units(length, u'\0');
            GetBytes(units.data(), std::uint64_t(length) * 2);
            text = Utf16ToWString(units);
            return true;
        }
        return false;
    }

    bool GetDateTime(VDateTime& time)
    {
        std::uint32_t tag = 0;
        if (!Get(tag) || tag != DateTimeTag)
            return false;
        return Get(time.year) && Get(time.month) && Get(time.dayOfWeek) && Get(time.day) && Get(time.hour) &&
               Get(time.minute) && Get(time.second) && Get(time.millisecond);
    }

    // The value field whose tag comes next; an unknown tag gives an entry without a value.
    bool GetValue(VTagValue& value)
    {
        std::uint32_t tag = 0;
        if (!PeekTag(tag))
            return false;
        if (tag == Utf8TextTag || tag == Utf16TextTag)
        {
            std::wstring text;
            if (!GetString(text))
                return false;
            value.data = std::move(text);
            return true;
        }
        if (tag == DateTimeTag)
        {
            VDateTime time;
            if (!GetDateTime(time))
                return false;
            value.data = time;
            return true;
        }
        position += sizeof tag;
        switch (tag)
        {
        case DoubleTag:
            return GetAs<double>(value);
        case IntTag:
            return GetAs<std::int64_t>(value);
        case WayCoordTag:
        {
            VWayCoord coord;
            if (!Get(coord.km) || !Get(coord.m))
                return false;
            value.data = coord;
            return true;
        }
        case SpeedsTag:
        {
            std::uint32_t count = 0;
            std::array<std::uint16_t, SpeedWords> words{};
            if (!Get(count) || count != SpeedWords || !GetBytes(words.data(), sizeof words))
                return false;
            VSpeeds speeds;
            speeds.Unpack(words);
            value.data = std::move(speeds);
            return true;
        }
        case PictureTag:
            return GetPicture(value);
        default:
            value.data = std::monostate();
            return true;
        }
    }

private:
    template <typename T> bool GetAs(VTagValue& value)
    {
        T number{};
        if (!Get(number))
            return false;
        value.data = number;
        return true;
    }

    bool GetPicture(VTagValue& value)
    {
        VPicture picture;
        std::uint32_t tag = 0, length = 0;
        if (!Get(picture.index) || !Get(picture.coordinate) || !Get(picture.type) || !GetString(picture.comment) ||
            !GetDateTime(picture.time) || !Get(tag) || tag != BytesTag || !Get(length) ||
            length > bytes.size() - position)
            return false;
        picture.data.assign(bytes.data() + position, bytes.data() + position + length);
        position += length;
        value.data = std::move(picture);
        return true;
    }

    std::span<const std::uint8_t> bytes;
    std::uint64_t position = 0;
};

} // namespace

std::uint64_t VTagTree::GetStoredEntryCount() const
{
    std::uint64_t count = 0;
    for (const auto& [key, value] : entries)
        if (value.GetKind() != VTagKind::None)
            ++count;
    return count;
}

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
    for (const auto& [key, value] : entries)
    {
        if (value.GetKind() == VTagKind::None)
            continue;
        writer.PutString(key);
        writer.PutValue(value);
        ++count;
    }
    if (writer.GetPosition() != bytes.size())
        OUT_OF_BOUNDS_ERROR;
    return count;
}

bool VTagTree::ReadBlockForm(std::span<const std::uint8_t> bytes, std::uint64_t entryCount)
{
    entries.clear();
    VFieldReader reader(bytes);
    for (std::uint64_t i = 0; i < entryCount; ++i)
    {
        std::wstring key;
        VTagValue value;
        if (!reader.GetString(key) || !reader.GetValue(value))
            return false;
        entries[std::move(key)] = std::move(value);
    }
    return true;
}

bool VTagTree::SaveToFile(const std::wstring& fileName) const
{
    std::ofstream file(WStringToString(fileName), std::ios::binary | std::ios::trunc);
    if (!file.is_open())
        return false;
    std::vector<std::uint8_t> payload(GetBlockFormSize());
    std::uint64_t count = WriteBlockForm(payload);
    if (count > UINT32_MAX)
        OUT_OF_BOUNDS_ERROR;
    auto stored = static_cast<std::uint32_t>(count);
    file.write(FileSignature, FileSignatureSize);
    file.write(reinterpret_cast<const char*>(&stored), sizeof stored);
    file.write(reinterpret_cast<const char*>(payload.data()), static_cast<std::streamsize>(payload.size()));
    file.close();
    return !file.fail();
}

bool VTagTree::ReadFile(const std::wstring& fileName)
{
    std::ifstream file(WStringToString(fileName), std::ios::binary);
    if (!file.is_open())
        return false;
    char signature[FileSignatureSize];
    std::uint32_t count = 0;
    if (!file.read(signature, FileSignatureSize) || std::memcmp(signature, FileSignature, FileSignatureSize) != 0 ||
        !file.read(reinterpret_cast<char*>(&count), sizeof count))
        return false;
    std::vector<std::uint8_t> payload((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad())
        return false;
    return ReadBlockForm(payload, count);
}
