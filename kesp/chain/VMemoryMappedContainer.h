#pragma once

// A key file of the ride directory read in place: the file mapped read-only as an array of fixed-size
// little-endian elements, element count = file size / element size (a shorter tail is ignored). The ride file
// writer opens each key file of a finalized section through it.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <type_traits>

#include "baselib/settings/VDebugSetting.h"
#include "c4flib/VMappedFile.h"

// 1 or more: a parameter whose values are all equal is still written into the ride file.
DECLARE_DEBUG_SETTING(WRITE_ZEROS, int, 0, VDebugFile::KespDebug);

template <class T> class VMemoryMappedContainer
{
    static_assert(std::is_trivially_copyable_v<T>, "a key file holds plain fixed-size elements");

public:
    VMemoryMappedContainer() = default;
    ~VMemoryMappedContainer() { Close(); }
    VMemoryMappedContainer(const VMemoryMappedContainer&) = delete;
    VMemoryMappedContainer& operator=(const VMemoryMappedContainer&) = delete;

    // False for a missing file, a file of length 0 (which cannot be mapped) and any failure to map it.
    bool Open(const std::filesystem::path& path);
    void Close();

    const T* Data() const { return data; }
    std::size_t Count() const { return count; }
    const T& operator[](std::size_t i) const { return data[i]; }

    // True for an empty container; false when WRITE_ZEROS is 1 or more; otherwise whether all elements are equal.
    bool IsConstant() const;

private:
    VMappedFile file;
    const T* data = nullptr;
    std::size_t count = 0;
};

using VDoubleFileContainer = VMemoryMappedContainer<double>;
using VFloatFileContainer = VMemoryMappedContainer<float>;
using VU32FileContainer = VMemoryMappedContainer<std::uint32_t>;
using VU16FileContainer = VMemoryMappedContainer<std::uint16_t>;
using VByteFileContainer = VMemoryMappedContainer<std::uint8_t>;

// One empty container of each element type, for a writer that opens the key files one after the other.
struct VKeyFileContainers
{
    std::shared_ptr<VDoubleFileContainer> doubles;
    std::shared_ptr<VFloatFileContainer> floats;
    std::shared_ptr<VU32FileContainer> u32s;
    std::shared_ptr<VU16FileContainer> u16s;
    std::shared_ptr<VByteFileContainer> bytes;
};
VKeyFileContainers MakeKeyFileContainers();

extern template class VMemoryMappedContainer<double>;
extern template class VMemoryMappedContainer<float>;
extern template class VMemoryMappedContainer<std::uint32_t>;
extern template class VMemoryMappedContainer<std::uint16_t>;
extern template class VMemoryMappedContainer<std::uint8_t>;
