/*
 * Copies typed values out of and into raw byte buffers. Load and Store do the work, the short
 * named readers fix the type at the call, and the date functions build on both. None of them knows
 * the length of the buffer, so the caller has to make sure that enough bytes are there.
 */
#pragma once

// Little-endian loads and stores at any byte address: the stored formats of ride and measurement
// files are packed, so many of their fields are unaligned.

#include <bit>
#include <cstdint>
#include <cstring>

#include "baselib/time/VDateTime.h"

namespace le
{
template <typename T> T Load(const void* source)
{
    // No bytes are swapped anywhere, so a big-endian build has to fail here.
    static_assert(std::endian::native == std::endian::little, "stored formats are read on little-endian hosts");
    T value;
    // Copying, unlike reading through a cast pointer, is defined at unaligned addresses.
    std::memcpy(&value, source, sizeof(T));
    return value;
}

template <typename T> void Store(void* target, T value)
{
    static_assert(std::endian::native == std::endian::little, "stored formats are written on little-endian hosts");
    std::memcpy(target, &value, sizeof(T));
}

inline std::uint16_t U16(const void* source)
{
    return Load<std::uint16_t>(source);
}
inline std::uint32_t U32(const void* source)
{
    return Load<std::uint32_t>(source);
}
inline std::int32_t I32(const void* source)
{
    return Load<std::int32_t>(source);
}
inline std::uint64_t U64(const void* source)
{
    return Load<std::uint64_t>(source);
}
inline float F32(const void* source)
{
    return Load<float>(source);
}
inline double F64(const void* source)
{
    return Load<double>(source);
}

// A VDateTime as stored: eight u16 fields, year first, 16 bytes.
inline VDateTime DateTime(const void* source)
{
    const auto* bytes = static_cast<const std::uint8_t*>(source);
    VDateTime value;
    std::uint16_t* fields[] = {&value.year, &value.month,  &value.dayOfWeek, &value.day,
                               &value.hour, &value.minute, &value.second,    &value.millisecond};
    // Field i lies at byte 2 * i: dayOfWeek at 4, ahead of day at 6.
    for (int i = 0; i < 8; ++i)
        *fields[i] = U16(bytes + 2 * i);
    return value;
}

inline void StoreDateTime(void* target, const VDateTime& value)
{
    auto* bytes = static_cast<std::uint8_t*>(target);
    // Must keep the same order as the list in DateTime, or dates would not survive a round trip.
    const std::uint16_t fields[] = {value.year, value.month,  value.dayOfWeek, value.day,
                                    value.hour, value.minute, value.second,    value.millisecond};
    for (int i = 0; i < 8; ++i)
        Store<std::uint16_t>(bytes + 2 * i, fields[i]);
}
} // namespace le
