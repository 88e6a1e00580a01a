/*
 * Maps a whole key file and serves it as an array, with the pointer and the count set together on
 * success and cleared together on close. Elements are read straight from the mapping, so pointers
 * from Data end with Close or the next Open.
 */
#include "kesp/chain/VMemoryMappedContainer.h"

#include <algorithm>

#include "baselib/strlib/Strings.h"

template <class T> bool VMemoryMappedContainer<T>::Open(const std::filesystem::path& path)
{
    Close();
    if (!file.Open(StringToWString(path.string()), VFileOpenMode::Read))
        return false;
    const std::uint64_t size = file.GetSize();
    const std::uint8_t* view = size > 0 ? file.MapView(0, static_cast<std::size_t>(size)) : nullptr;
    if (view == nullptr)
    {
        file.Close();
        return false;
    }
    data = reinterpret_cast<const T*>(view);
    // The division rounds down: 20 bytes of doubles give 2 elements, and 3 bytes give none
    // although the view is mapped.
    count = static_cast<std::size_t>(size / sizeof(T));
    return true;
}

template <class T> void VMemoryMappedContainer<T>::Close()
{
    // Tests the pointer and not the count, since a view may hold no whole element. The view is
    // released before its file is closed.
    if (data != nullptr)
        file.UnmapView(const_cast<T*>(data));
    file.Close();
    data = nullptr;
    count = 0;
}

template <class T> bool VMemoryMappedContainer<T>::IsConstant() const
{
    if (count == 0)
        return true;
    if (WRITE_ZEROS::Instance().GetValue() >= 1)
        return false;
    // At least one element exists here, so data + 1 is valid, and a single element counts as
    // constant. NaN equals nothing, so two or more NaN values do not.
    return std::all_of(data + 1, data + count, [this](const T& value) { return value == data[0]; });
}

VKeyFileContainers MakeKeyFileContainers()
{
    return VKeyFileContainers{std::make_shared<VDoubleFileContainer>(), std::make_shared<VFloatFileContainer>(),
                              std::make_shared<VU32FileContainer>(), std::make_shared<VU16FileContainer>(),
                              std::make_shared<VByteFileContainer>()};
}

// The member definitions live in this file, so an element type without a line here would not link.
template class VMemoryMappedContainer<double>;
template class VMemoryMappedContainer<float>;
template class VMemoryMappedContainer<std::uint32_t>;
template class VMemoryMappedContainer<std::uint16_t>;
template class VMemoryMappedContainer<std::uint8_t>;
