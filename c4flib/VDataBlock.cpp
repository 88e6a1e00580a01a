#include "c4flib/VDataBlock.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <span>

// For ZSTD_BLOCKSIZE_MAX, the largest content of one zstd block.
#define ZSTD_STATIC_LINKING_ONLY
#include <zstd.h>

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/platform/VHugePageAllocator.h"
#include "baselib/strlib/CurrentError.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "baselib/tagtree/VTaggedFieldReader.h"
#include "baselib/types/VSpeeds.h"
#include "baselib/version/ProgramVersion.h"
#include "c4flib/BlockCrc32.h"
#include "c4flib/LittleEndian.h"
#include "c4flib/VBaseDataFile.h"
#include "c4flib/VMappedFile.h"
#include "c4flib/paramdesc/parameters.h"

namespace
{
constexpr int ZstdLevel = 3;
// Data types above this are unknown to every version of the parameter table.
constexpr std::int32_t HighestKnownDataType = 300;

const std::array<std::wstring, 25> StatusTexts = {
    L"",
    L"Загрузка не производилась",
    L"Некорректный набор параметров для выполнения операции",
    L"Отсутствует блок данных в файле",
    L"Блок данных в файле недоступен",
    L"Некорректный блок данных",
    L"Не удалось создать блок данных",
    L"Некорректная версия или размер записи",
    L"Некорректная запись в файле",
    L"Неожиданный конец блока",
    L"Не удалось создать блок",
    L"Не удалось записать блок в файл",
    L"Отсутствует соединение с БД",
    L"Файл данных не загружен",
    L"Необходимый параметр не загружен",
    L"Ошибка при выделении памяти",
    L"Ошибка при заполнении блока",
    L"Пропуски в скоростях по приказу",
    L"Отсутствует информация о рельсах/стыках",
    L"Отсутствуют скорости по приказу",
    L"Неизвестное значение в настройках",
    L"Пустой набор данных",
    L"Ошибка при записи данных в файл",
    L"Неизвестная ошибка",
    L"Выбранное поле имеет другой тип данных",
};

// True when n bytes from position lie inside the data length.
bool Fits(const VDataBlock& block, std::uint64_t position, std::uint64_t n)
{
    return block.GetData() && position <= block.GetDataLength() && n <= block.GetDataLength() - position;
}

// The tag tree's field reader over the block's data: one reader of tagged fields for every stored form.
VTaggedFieldReader FieldReader(const VDataBlock& block, std::uint64_t& position)
{
    const std::uint8_t* data = block.GetData();
    return VTaggedFieldReader(std::span<const std::uint8_t>(data, data ? block.GetDataLength() : 0), position);
}

bool WriteU32(VDataBlock& block, std::uint64_t& position, std::uint32_t value)
{
    std::uint8_t bytes[4];
    le::Store(bytes, value);
    return block.WriteBytes(bytes, 4, position);
}

// A tag and a length word, written only when the whole field fits.
bool WriteFieldHead(VDataBlock& block, std::uint64_t& position, std::uint32_t tag, std::uint64_t length,
                    std::uint64_t valueBytes)
{
    if (length > UINT32_MAX || !Fits(block, position, 8 + valueBytes))
        return false;
    return WriteU32(block, position, tag) && WriteU32(block, position, static_cast<std::uint32_t>(length));
}

// One decompression context a thread, kept from read to read: ZSTD_decompress makes and frees one for every
// block. Null when zstd could not make it; the reader then falls back to that.
ZSTD_DCtx* DecompressionContext()
{
    thread_local const std::unique_ptr<ZSTD_DCtx, decltype(&ZSTD_freeDCtx)> context(ZSTD_createDCtx(), &ZSTD_freeDCtx);
    return context.get();
}
} // namespace

const std::wstring& GetBlockStatusText(VBlockStatus status)
{
    return StatusTexts.at(static_cast<std::size_t>(status));
}

const wchar_t* const ZstdErrorStatusText = L"Ошибка распаковки ZSTD";

VDataBlock::VDataBlock()
{
    ResetFields();
}

VDataBlock::~VDataBlock() = default;

void VDataBlock::SetStatus(VBlockStatus status)
{
    statusText = GetBlockStatusText(status);
}

void VDataBlock::ResetFields()
{
    loaded = false;
    multiRecord = false;
    data = nullptr;
    owned.reset();
    dataType = -1;
    elementType = -1;
    recordVersion = 0;
    recordCount = recordSize = dataLength = storedLength = 0;
    flags = 0;
    algorithm = 0;
    creationTime = changeTime = VDateTime::Now();
    SetStatus(VBlockStatus::NotLoaded);
}

void VDataBlock::Clear()
{
    ResetFields();
}

void VBlockBufferRelease::operator()(std::uint8_t* buffer) const noexcept
{
    platform::VHugePageAllocator<std::uint8_t>().deallocate(buffer, bytes);
}

bool VDataBlock::Allocate(std::uint64_t length, VBufferFill fill)
{
    owned.reset();
    data = nullptr;
    if (length > VMappedFile::MaxFileSize)
        return false;
    // A buffer of megabytes is a mapping of its own in transparent huge pages: a read that fills it takes one
    // page fault, and one zeroing by the kernel, per 2 MiB instead of per 4 KiB, which cost a block of a long
    // ride about a third of its decompression.
    const std::size_t size = static_cast<std::size_t>(length);
    try
    {
        owned = {platform::VHugePageAllocator<std::uint8_t>().allocate(size), VBlockBufferRelease{size}};
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    data = owned.get();
    // A buffer that a read fills whole is not cleared first; one that a writer fills is, so that bytes it
    // leaves out never reach a file as whatever the memory held. A mapping of its own comes zero filled.
    if (fill == VBufferFill::Zeros && size < platform::HugePageAllocationThreshold)
        std::memset(owned.get(), 0, size);
    return true;
}

bool VDataBlock::Create(std::int32_t type, std::int32_t element, std::uint64_t length, std::uint64_t count,
                        std::uint64_t size, std::uint32_t version, VBlockLayout layout, VBlockCompression compression)
{
    Clear();
    if (length == 0)
    {
        SetStatus(VBlockStatus::BadParameters);
        return false;
    }
    if (!Allocate(length, VBufferFill::Zeros))
    {
        SetStatus(VBlockStatus::AllocationFailed);
        return false;
    }
    recordCount = count;
    recordSize = size;
    dataLength = length;
    recordVersion = version;
    elementType = element;
    dataType = type;
    multiRecord = layout == VBlockLayout::MultiRecord;
    compressed = compression == VBlockCompression::Zstd;
    creationTime = changeTime = VDateTime::Now();
    loaded = true;
    SetStatus(VBlockStatus::Ok);
    return true;
}

bool VDataBlock::ReadHeader(const VBlockEntry* entry)
{
    Clear();
    if (!entry || !entry->header || !entry->payload)
    {
        SetStatus(VBlockStatus::BadBlock);
        return false;
    }
    const VBlockHeader header(entry->header);
    if (header.GetStoredLength() == 0)
    {
        SetStatus(VBlockStatus::BadBlock);
        return false;
    }
    flags = header.GetFlags();
    dataType = static_cast<std::int32_t>(header.GetDataType());
    if (dataType > HighestKnownDataType)
        VLogStream(LogLevelWarn) << L"Неизвестный тип параметра [" + std::to_wstring(dataType) + L"]";
    creationTime = header.HasFlag(VBlockFlag::CreationTime) ? header.GetCreationTime() : VDateTime::Now();
    changeTime = header.HasFlag(VBlockFlag::ChangeTime) ? header.GetChangeTime() : VDateTime::Now();
    recordVersion = header.HasFlag(VBlockFlag::RecordVersion) ? header.GetRecordVersion() : 0;
    dataLength = storedLength = header.GetStoredLength();
    const bool hasRecords = header.HasFlag(VBlockFlag::RecordCount) || header.HasFlag(VBlockFlag::RecordSize);
    if (hasRecords)
    {
        recordCount = header.GetRecordCount();
        recordSize = header.GetRecordSize();
        elementType = header.HasFlag(VBlockFlag::ElementType) ? static_cast<std::int32_t>(header.GetElementType())
                                                              : VElementType::UserDefined;
    }
    else
    {
        recordCount = 1;
        elementType = VElementType::UserDefined;
    }
    multiRecord = header.HasFlag(VBlockFlag::MultiRecord);
    multiRecordCount = header.GetMultiRecordCount();
    compressed = header.HasFlag(VBlockFlag::Compressed);
    programVersion = StringToWString(header.GetProgramVersion());

    if (compressed)
    {
        const unsigned long long contentSize = ZSTD_getFrameContentSize(entry->payload, storedLength);
        if (contentSize == ZSTD_CONTENTSIZE_ERROR)
        {
            statusText = ZstdErrorStatusText;
            return false;
        }
        // A zstd block yields at most 128 KiB and takes at least 4 bytes, so a frame that declares more is
        // damaged: refused before anything is allocated for it.
        const unsigned long long largestContent = (storedLength / 4 + 1) * ZSTD_BLOCKSIZE_MAX;
        if (contentSize != ZSTD_CONTENTSIZE_UNKNOWN && contentSize > largestContent)
        {
            statusText = ZstdErrorStatusText;
            return false;
        }
        if (contentSize == ZSTD_CONTENTSIZE_UNKNOWN || contentSize == 0)
        {
            VLogStream(LogLevelWarn) << L"Неизвестна длина блока данных";
            return false;
        }
        // Nor may it yield more than its header claims: the uncompressed length, and the records times their
        // size (both 32-bit, so the product does not overflow).
        const std::uint64_t declared = header.GetUncompressedLength();
        const std::uint64_t recordBytes = recordCount * recordSize;
        const std::uint64_t claim = std::min(declared != 0 ? declared : contentSize,
                                             hasRecords && recordBytes != 0 ? recordBytes : contentSize);
        if (contentSize > claim)
        {
            VLogStream(LogLevelError) << L"Размер разархивированного блока [" + std::to_wstring(contentSize) +
                                             L"] больше заявленного в заголовке [" + std::to_wstring(claim) + L"]";
            statusText = ZstdErrorStatusText;
            return false;
        }
        dataLength = contentSize;
        algorithm = header.GetAlgorithm();
    }
    // A block of one record holds it whole.
    if (!hasRecords)
        recordSize = dataLength;
    return true;
}

bool VDataBlock::Read(const VBlockEntry* entry, VPayloadUse use)
{
    if (!ReadHeader(entry))
        return false;
    if (compressed || use == VPayloadUse::Copy)
    {
        if (!Allocate(dataLength, VBufferFill::Uncleared))
        {
            SetStatus(VBlockStatus::AllocationFailed);
            return false;
        }
    }
    else
    {
        data = entry->payload;
    }
    if (!(owned ? ReadPayloadInto(entry, owned.get()) : ChecksumMatches(entry, data)))
    {
        owned.reset();
        data = nullptr;
        return false;
    }
    loaded = true;
    SetStatus(VBlockStatus::Ok);
    return true;
}

bool VDataBlock::ReadPayloadInto(const VBlockEntry* entry, std::uint8_t* target) const
{
    if (!compressed)
        std::memcpy(target, entry->payload, static_cast<std::size_t>(dataLength));
    else if (!Decompress(entry, target))
        return false;
    return ChecksumMatches(entry, target);
}

bool VDataBlock::Decompress(const VBlockEntry* entry, std::uint8_t* target) const
{
    // The checksum is one pass over the block after it, on this thread: summed on a helper thread beside the
    // decompression it cost the read more processor time than the pass, and no wall time less.
    ZSTD_DCtx* context = DecompressionContext();
    const std::size_t length = static_cast<std::size_t>(dataLength);
    const std::size_t result = context ? ZSTD_decompressDCtx(context, target, length, entry->payload, storedLength)
                                       : ZSTD_decompress(target, length, entry->payload, storedLength);
    if (ZSTD_isError(result))
    {
        VLogStream(LogLevelError) << L"Ошибка распаковки: " + StringToWString(ZSTD_getErrorName(result));
        return false;
    }
    // A payload that yields other than the length its headers give is damaged: the buffer would hold
    // bytes that were never decompressed, so nothing is taken from it.
    const std::uint64_t declared = VBlockHeader(entry->header).GetUncompressedLength();
    const std::uint64_t expected = result != dataLength || declared == 0 ? dataLength : declared;
    if (result != expected)
    {
        VLogStream(LogLevelError) << L"Размер разархивированного блока [" + std::to_wstring(result) +
                                         L"] не совпадает с ожидаемым [" + std::to_wstring(expected) + L"]";
        return false;
    }
    return true;
}

bool VDataBlock::ChecksumMatches(const VBlockEntry* entry, const std::uint8_t* bytes) const
{
    const std::uint32_t storedCrc = VBlockHeader(entry->header).GetCrc();
    if (storedCrc == 0 || ComputeBlockCrc32(bytes, static_cast<std::size_t>(dataLength)) == storedCrc)
        return true;
    VLogStream(LogLevelError) << L"Контрольная сумма блока не совпадает с записанной в заголовке [" +
                                     std::to_wstring(dataType) + L"]";
    return false;
}

const VBlockEntry* VDataBlock::MapByType(VBaseDataFile& file, std::int32_t type)
{
    if (!file.IsOpen())
    {
        SetStatus(VBlockStatus::FileNotLoaded);
        return nullptr;
    }
    const std::int64_t index = file.FindBlock(static_cast<std::uint32_t>(type), 0);
    if (index < 0)
    {
        SetStatus(VBlockStatus::NoBlock);
        return nullptr;
    }
    const VBlockEntry* entry = nullptr;
    try
    {
        entry = file.GetBlock(static_cast<std::size_t>(index));
    }
    catch (const VException& error)
    {
        // A block cut short by the end of the file (a copy or a save cut off) is refused with its text, as a damaged
        // one is: the blocks before it stay readable.
        statusText = error.what();
        return nullptr;
    }
    if (!entry || !entry->header)
    {
        SetStatus(VBlockStatus::BlockUnavailable);
        return nullptr;
    }
    return entry;
}

bool VDataBlock::LoadByType(VBaseDataFile& file, std::int32_t type, VPayloadUse use)
{
    const VBlockEntry* entry = MapByType(file, type);
    return entry && Read(entry, use);
}

const VBlockEntry* VDataBlock::LoadHeaderByType(VBaseDataFile& file, std::int32_t type)
{
    const VBlockEntry* entry = MapByType(file, type);
    return entry && ReadHeader(entry) ? entry : nullptr;
}

bool VDataBlock::Write(VBaseDataFile& file)
{
    const auto fail = [this](const std::wstring& reason)
    {
        if (!reason.empty())
            VLogStream(LogLevelError) << reason;
        SetStatus(VBlockStatus::WriteFailed);
        return false;
    };
    if (dataLength > UINT32_MAX || recordCount > UINT32_MAX || recordSize > UINT32_MAX)
        return fail(L"");
    // A payload read in place lies in a view of a file; writing to that file unmaps every view before it
    // copies the payload in. The buffer takes its own copy first, so that it keeps its bytes afterwards.
    if (data && !owned)
    {
        const std::uint8_t* view = data;
        if (!Allocate(dataLength, VBufferFill::Uncleared))
        {
            data = view;
            return fail(L"");
        }
        std::memcpy(owned.get(), view, static_cast<std::size_t>(dataLength));
    }

    VBlockHeader header;
    header.SetFrame();
    std::uint32_t headerFlags = VBlockFlag::Base;
    if (multiRecord)
    {
        headerFlags |= VBlockFlag::MultiRecord;
        header.SetMultiRecordCount(static_cast<std::uint32_t>(multiRecordCount));
    }
    if (compressed)
        headerFlags |= VBlockFlag::Compressed;
    header.SetDataType(static_cast<std::uint32_t>(dataType));
    header.SetCreationTime(creationTime);
    header.SetChangeTime(changeTime);
    header.SetRecordVersion(recordVersion);
    header.SetRecordCount(static_cast<std::uint32_t>(recordCount));
    header.SetRecordSize(static_cast<std::uint32_t>(recordSize));
    header.SetStoredLength(static_cast<std::uint32_t>(dataLength));
    header.SetCrc(data ? ComputeBlockCrc32(data, static_cast<std::size_t>(dataLength)) : 0);
    header.SetProgramVersion(GetProgramVersionNarrow());
    if (dataType == GetParameterDataType(PRM_ABS_COORD) && (recordSize != 8 || elementType != VElementType::Double))
        VLogStream(LogLevelError) << L"Попытка записать абсолютную координату с записью типа " +
                                         std::to_wstring(elementType) + L" (sizeof=" + std::to_wstring(recordSize) +
                                         L")";
    if (recordCount != 0)
        headerFlags |= VBlockFlag::RecordCount;
    if (recordSize != 0)
        headerFlags |= VBlockFlag::RecordSize;
    if (elementType != VElementType::UserDefined)
    {
        headerFlags |= VBlockFlag::ElementType;
        header.SetElementType(static_cast<std::uint32_t>(elementType));
    }
    header.SetFlags(headerFlags);

    const std::uint8_t* payload = data;
    std::unique_ptr<std::uint8_t[]> packed;
    if (compressed)
    {
        const std::size_t bound = ZSTD_compressBound(static_cast<std::size_t>(dataLength));
        packed.reset(new (std::nothrow) std::uint8_t[bound]);
        if (!packed || !data)
            return fail(L"");
        const std::size_t packedLength =
            ZSTD_compress(packed.get(), bound, data, static_cast<std::size_t>(dataLength), ZstdLevel);
        if (ZSTD_isError(packedLength))
            return fail(L"Ошибка сжатия: " + StringToWString(ZSTD_getErrorName(packedLength)));
        header.SetStoredLength(static_cast<std::uint32_t>(packedLength));
        header.SetUncompressedLength(static_cast<std::uint32_t>(dataLength));
        header.SetAlgorithm(static_cast<std::uint8_t>(VCompression::Zstd));
        payload = packed.get();
    }

    try
    {
        // The stored block stays until the new one is whole in the file; the new one goes to the end.
        if (file.FindBlock(static_cast<std::uint32_t>(dataType), 0) < 0)
        {
            if (!file.AppendBlock(header, payload))
                return fail(L"");
        }
        else
            file.ReplaceBlock(header, payload);
    }
    catch (...)
    {
        RethrowUnlessError();
        return fail(L"");
    }
    storedLength = header.GetStoredLength();
    SetStatus(VBlockStatus::Ok);
    return true;
}

bool VDataBlock::WriteBytes(const void* source, std::uint64_t n, std::uint64_t& position)
{
    if (!owned || !Fits(*this, position, n))
        return false;
    if (n > 0)
        std::memcpy(owned.get() + position, source, static_cast<std::size_t>(n));
    position += n;
    return true;
}

bool ReadBufferBytes(void* destination, std::uint64_t n, const VDataBlock& block, std::uint64_t& position)
{
    if (!Fits(block, position, n))
        return false;
    if (n > 0)
        std::memcpy(destination, block.GetData() + position, static_cast<std::size_t>(n));
    position += n;
    return true;
}

bool WriteTaggedString(const std::wstring& value, VDataBlock& block, std::uint64_t& position)
{
    const std::string bytes = WStringToUtf8(value);
    return WriteFieldHead(block, position, VFieldTag::Utf8Text, bytes.size(), bytes.size()) &&
           block.WriteBytes(bytes.data(), bytes.size(), position);
}

bool ReadTaggedString(std::wstring& value, const VDataBlock& block, std::uint64_t& position)
{
    return FieldReader(block, position).GetString(value) == VFieldRead::Ok;
}

std::uint64_t GetSerializedStringSize(const std::wstring& value)
{
    return 8 + WStringToUtf8(value).size();
}

bool WriteTaggedDateTime(const VDateTime& value, VDataBlock& block, std::uint64_t& position)
{
    if (!Fits(block, position, 20))
        return false;
    std::uint8_t bytes[16];
    le::StoreDateTime(bytes, value);
    return WriteU32(block, position, VFieldTag::DateTime) && block.WriteBytes(bytes, sizeof bytes, position);
}

bool ReadTaggedDateTime(VDateTime& value, const VDataBlock& block, std::uint64_t& position)
{
    return FieldReader(block, position).GetDateTime(value) == VFieldRead::Ok;
}

bool WriteTaggedSpeeds(const VSpeeds& value, VDataBlock& block, std::uint64_t& position)
{
    std::array<std::uint16_t, VSpeeds::PackedWords> words{};
    value.Pack(words);
    std::uint8_t bytes[2 * VSpeeds::PackedWords];
    for (std::size_t i = 0; i < words.size(); ++i)
        le::Store(bytes + 2 * i, words[i]);
    return WriteFieldHead(block, position, VFieldTag::Speeds, VSpeeds::PackedWords, sizeof bytes) &&
           block.WriteBytes(bytes, sizeof bytes, position);
}

bool ReadTaggedSpeeds(VSpeeds& value, const VDataBlock& block, std::uint64_t& position)
{
    return FieldReader(block, position).GetSpeeds(value) == VFieldRead::Ok;
}

bool WriteTaggedBytes(const std::vector<std::uint8_t>& value, VDataBlock& block, std::uint64_t& position)
{
    return WriteFieldHead(block, position, VFieldTag::Bytes, value.size(), value.size()) &&
           block.WriteBytes(value.data(), value.size(), position);
}

bool ReadTaggedBytes(std::vector<std::uint8_t>& value, const VDataBlock& block, std::uint64_t& position)
{
    return FieldReader(block, position).GetByteString(value) == VFieldRead::Ok;
}

std::uint64_t GetTaggedBytesSize(const std::vector<std::uint8_t>& value)
{
    return 8 + value.size();
}
