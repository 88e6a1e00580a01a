#include "calclib/params/VTemplateParameter.h"

#include <algorithm>
#include <bit>
#include <new>
#include <stdexcept>

#include "baselib/settings/DeveloperSettings.h"
#include "c4flib/VBaseDataFile.h"
#include "c4flib/VMappedFile.h"

// Blocks store their values little-endian and are copied as they are.
static_assert(std::endian::native == std::endian::little);

namespace
{

template <class T> constexpr std::int32_t ElementTypeOf()
{
    if constexpr (std::is_same_v<T, std::uint16_t>)
        return VElementType::UnsignedShort;
    else if constexpr (std::is_same_v<T, std::uint32_t>)
        return VElementType::UnsignedInt;
    else if constexpr (std::is_same_v<T, float>)
        return VElementType::Float;
    else
        return VElementType::Double;
}

// Bytes of one element of a block header's element type; 0 for "any other type" and unknown codes.
constexpr std::uint64_t ElementTypeSize(std::int32_t elementType)
{
    switch (elementType)
    {
    case VElementType::Double:
        return 8;
    case VElementType::Float:
    case VElementType::Int:
    case VElementType::UnsignedInt:
    case VElementType::Long:
    case VElementType::UnsignedLong:
        return 4;
    case VElementType::Short:
    case VElementType::UnsignedShort:
        return 2;
    case VElementType::Char:
    case VElementType::UnsignedChar:
        return 1;
    default:
        return 0;
    }
}

} // namespace

template <class T> VTemplateParameter<T>::VTemplateParameter() : mask(std::make_shared<VCorruptMask>()) {}

template <class T> VTemplateParameter<T>::~VTemplateParameter()
{
    Unload();
}

template <class T> void VTemplateParameter<T>::ClearForLoad()
{
    values.clear();
    recordVersion = 0;
    this->message = GetBlockStatusText(VBlockStatus::NotLoaded);
    this->loaded = false;
    OnValuesChanged();
}

template <class T> bool VTemplateParameter<T>::Create(std::uint64_t count, std::uint32_t version, T fill)
{
    ClearForLoad();
    values.assign(count, fill);
    recordVersion = version;
    MakePrivateMask(values.size());
    this->loaded = true;
    this->message.clear();
    return true;
}

template <class T> struct VTemplateParameter<T>::VReadAhead
{
    std::int32_t dataType = 0;
    VDataBlock block;
    const VBlockEntry* entry = nullptr;
    VParameterValues<T> values;
    bool fetched = false;
};

template <class T> bool VTemplateParameter<T>::BlockFits(const VDataBlock& block, VEmptyBlock empty) const
{
    // The element type is checked only against the record size, so a float and an unsigned 32-bit block
    // read alike; a header without an element type gives "any other type" and is taken by its record size.
    const std::uint64_t count = block.GetRecordCount();
    const std::uint64_t elementSize = ElementTypeSize(block.GetElementType());
    return (elementSize == 0 || elementSize == sizeof(T)) && block.GetRecordSize() == sizeof(T) &&
           count <= block.GetDataLength() / sizeof(T) && block.GetDataLength() == count * sizeof(T) &&
           (count != 0 || empty == VEmptyBlock::Accept);
}

template <class T>
bool VTemplateParameter<T>::Fill(const VDataBlock& block, const VBlockEntry* entry, VParameterValues<T>& target)
{
    const std::uint64_t count = block.GetRecordCount();
    // The read below fills every value (the block holds count records of T), or they are dropped: the growth
    // leaves them uncleared.
    target.resize(count);
    // A payload is trusted only once checked whole: values that fail the check are dropped, and their memory
    // with them, which a cleared vector would keep for as long as the array lives.
    if (count != 0 && !block.ReadPayloadInto(entry, reinterpret_cast<std::uint8_t*>(target.data())))
    {
        target = VParameterValues<T>();
        return false;
    }
    return true;
}

template <class T> bool VTemplateParameter<T>::ReadValues(VBaseDataFile& file, std::int32_t dataType, VEmptyBlock empty)
{
    if (TakeReadAhead(dataType))
        return true;
    // The header first, so that the payload is unpacked or copied once, straight into the values.
    VDataBlock block;
    const VBlockEntry* entry = block.LoadHeaderByType(file, dataType);
    if (!entry)
    {
        this->message = block.GetStatusText();
        return false;
    }
    if (!BlockFits(block, empty))
    {
        // A payload that cannot be read is refused as such before its records are judged: only a refused block
        // pays for reading it here.
        if (!block.Read(entry, VPayloadUse::InPlace))
        {
            this->message = block.GetStatusText();
            return false;
        }
        file.UnmapBlockByType(static_cast<std::uint32_t>(dataType));
        this->message = GetBlockStatusText(VBlockStatus::BadRecord);
        return false;
    }
    // Refused as the block's own buffer refuses it: more than a ride file holds, or more than memory holds.
    const auto refuse = [this]
    {
        this->message = GetBlockStatusText(VBlockStatus::AllocationFailed);
        return false;
    };
    if (block.GetDataLength() > VMappedFile::MaxFileSize)
        return refuse();
    try
    {
        if (!Fill(block, entry, values))
        {
            this->message = block.GetStatusText();
            return false;
        }
    }
    catch (const std::bad_alloc&)
    {
        values = VParameterValues<T>();
        return refuse();
    }
    // Kept so that saving the array again writes the version it was read with.
    recordVersion = block.GetRecordVersion();
    return true;
}

template <class T> bool VTemplateParameter<T>::TakeReadAhead(std::int32_t dataType)
{
    std::unique_ptr<VReadAhead> ahead = std::move(readAhead);
    if (!ahead || !ahead->fetched || ahead->dataType != dataType)
        return false;
    values = std::move(ahead->values);
    recordVersion = ahead->block.GetRecordVersion();
    return true;
}

template <class T> bool VTemplateParameter<T>::PrepareReadAhead(VBaseDataFile& file, std::int32_t dataType)
{
    readAhead.reset();
    auto ahead = std::make_unique<VReadAhead>();
    ahead->dataType = dataType;
    ahead->entry = ahead->block.LoadHeaderByType(file, dataType);
    if (!ahead->entry || !BlockFits(ahead->block, VEmptyBlock::Refuse) ||
        ahead->block.GetDataLength() > VMappedFile::MaxFileSize)
        return false;
    readAhead = std::move(ahead);
    return true;
}

template <class T> void VTemplateParameter<T>::FetchReadAhead() noexcept
{
    if (!readAhead)
        return;
    try
    {
        readAhead->fetched = Fill(readAhead->block, readAhead->entry, readAhead->values);
    }
    catch (...)
    {
        readAhead->values = VParameterValues<T>();
        readAhead->fetched = false;
    }
}

template <class T> bool VTemplateParameter<T>::Load(VBaseDataFile& file, std::int32_t dataType)
{
    if (this->loaded)
        return true;
    ClearForLoad();
    if (!ReadValues(file, dataType, VEmptyBlock::Refuse))
        return false;
    MakePrivateMask(values.size());
    this->message.clear();
    this->loaded = true;
    return true;
}

template <class T>
bool VTemplateParameter<T>::Load(VBaseDataFile& file, std::int32_t dataType, VCorruptMaskPtr sharedMask)
{
    if (this->loaded)
        return true;
    ClearForLoad();
    if (!ReadValues(file, dataType, VEmptyBlock::Accept))
        return false;
    mask = sharedMask ? std::move(sharedMask) : std::make_shared<VCorruptMask>();
    this->message.clear();
    this->loaded = true;
    return true;
}

template <class T> bool VTemplateParameter<T>::Save(VBaseDataFile& file, std::int32_t dataType) const
{
    if (values.empty())
        return false;
    const VBlockCompression compression =
        ZIPPED_PARAMETER::Instance().GetValue() ? VBlockCompression::Zstd : VBlockCompression::Plain;
    const std::uint64_t size = values.size() * sizeof(T);
    VDataBlock block;
    if (!block.Create(dataType, ElementTypeOf<T>(), size, values.size(), sizeof(T), recordVersion,
                      VBlockLayout::Records, compression))
        return false;
    std::uint64_t position = 0;
    if (!block.WriteBytes(values.data(), size, position))
        return false;
    return block.Write(file);
}

template <class T> void VTemplateParameter<T>::DropReadAhead()
{
    readAhead.reset();
}

template <class T> void VTemplateParameter<T>::Unload()
{
    readAhead.reset();
    ClearForLoad();
}

template <class T> void VTemplateParameter<T>::MakePrivateMask(std::uint64_t n)
{
    mask = std::make_shared<VCorruptMask>(n);
}

template <class T> bool VTemplateParameter<T>::IsCorrupt(std::uint64_t i) const
{
    if (!mask || mask->empty())
        return false;
    if (i < mask->size())
        return mask->test(i);
    if (i >= values.size())
        throw std::out_of_range("corrupt mask index out of range");
    return false;
}

template <class T> void VTemplateParameter<T>::SetCorrupt(std::uint64_t i, bool corrupt)
{
    if (!mask || mask->empty())
        return;
    if (i >= mask->size())
        throw std::out_of_range("corrupt mask index out of range");
    mask->set(i, corrupt);
}

template <class T> void VTemplateParameter<T>::ShiftValues(std::int64_t k)
{
    const auto n = static_cast<std::int64_t>(values.size());
    if (k == 0 || k >= n || -k >= n)
        return;
    if (k > 0)
    {
        const T first = values.front();
        std::move_backward(values.begin(), values.end() - k, values.end());
        std::fill(values.begin(), values.begin() + k, first);
    }
    else
    {
        const T last = values.back();
        std::move(values.begin() - k, values.end(), values.begin());
        std::fill(values.end() + k, values.end(), last);
    }
    OnValuesChanged();
}

template <class T> std::uint64_t VTemplateParameter<T>::FindValue(T v) const requires std::same_as<T, std::uint32_t>
{
    if (values.empty())
        return BAD_INDEX;
    const T first = values.front();
    const T last = values.back();
    if (v < std::min(first, last) || v > std::max(first, last))
        return BAD_INDEX;
    auto it = first < last ? std::lower_bound(values.begin(), values.end(), v)
                           : std::lower_bound(values.begin(), values.end(), v, std::greater<T>());
    return it == values.end() ? BAD_INDEX : static_cast<std::uint64_t>(it - values.begin());
}

VDPPData::~VDPPData() = default;

template class VTemplateParameter<std::uint16_t>;
template class VTemplateParameter<std::uint32_t>;
template class VTemplateParameter<float>;
template class VTemplateParameter<double>;
