#pragma once

// Reads little-endian raw and tagged fields (VFieldTags.h) at a running position inside a span of bytes,
// never past its end. The position belongs to the caller, so that readers of nested records can share it.
//
// How far a failed read has moved the position is fixed, since some readers go on after a failure:
// a field that would run past the bytes consumes nothing; a field of another tag consumes its 4-byte tag;
// a field of the right tag whose inner word is wrong (a speed count other than 18) consumes the words read.

#include <cstdint>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "baselib/time/VDateTime.h"
#include "baselib/types/VSpeeds.h"

enum class VFieldRead
{
    Ok,
    Short,     // the field runs past the bytes; nothing consumed
    WrongTag,  // another tag stands at the position; the tag consumed
    Malformed, // the right tag with a wrong inner word; the words read consumed
};

class VTaggedFieldReader
{
public:
    VTaggedFieldReader(std::span<const std::uint8_t> bytes, std::uint64_t& position) : bytes(bytes), position(position)
    {
    }

    std::uint64_t Left() const { return position < bytes.size() ? bytes.size() - position : 0; }

    // Raw bytes; false, with nothing consumed, when fewer are left.
    bool GetBytes(void* target, std::uint64_t size);
    template <typename T> bool Get(T& value)
    {
        static_assert(std::is_arithmetic_v<T>);
        return GetBytes(&value, sizeof value);
    }
    // The u32 at the position, not consumed.
    bool PeekTag(std::uint32_t& tag) const;
    void SkipTag() { position += 4; }

    // Either text form: UTF-8 with a byte count, or UTF-16 with a count of code units.
    VFieldRead GetString(std::wstring& text);
    // A UTF-8 text field's bytes as stored; a UTF-16 one is of another tag.
    VFieldRead GetUtf8(std::string& text);
    VFieldRead GetDateTime(VDateTime& time);
    VFieldRead GetSpeeds(VSpeeds& speeds);
    VFieldRead GetByteString(std::vector<std::uint8_t>& data);

private:
    // The tag at the position against the expected one; a wrong tag is consumed.
    VFieldRead CheckTag(std::uint32_t expected);
    std::uint32_t PeekU32(std::uint64_t offset) const;

    std::span<const std::uint8_t> bytes;
    std::uint64_t& position;
};
