/*
 * One static Fields template per record drives three archives with the same calls: VBinarySizer
 * adds up bytes, VBinaryWriter stores them and VBinaryReader takes them back. The three must agree
 * on the width and order of everything, or sizes and positions drift apart. Lists recurse through
 * the binary methods of their elements, which continue at the same shared position. In the writer
 * and the reader, ok stays false once cleared and turns the remaining calls into no-ops.
 */
#pragma once

// The archives that turn the field list of a record class (its static template Fields) into the binary
// form: its size, its writer and its reader. Private to the a-priori sources.

#include "baselib/tagtree/VFieldTags.h"
#include "baselib/tagtree/VTaggedFieldReader.h"
#include "baselib/time/VDateTime.h"
#include "baselib/types/VSpeeds.h"
#include "c4flib/VDataBlock.h"
#include "calclib/aprinfo/records/VAprinfoObjectBasis.h"

#include <string>
#include <type_traits>
#include <vector>

namespace aprinfo_io
{

inline bool InBinary(VFieldForm form)
{
    // BothUnchecked counts as binary too; it differs only in how the reader treats a wrong tag.
    return form != VFieldForm::TagsOnly;
}

// Byte count of the binary form.
class VBinarySizer
{
public:
    static constexpr bool ReadsBinary = false;

    // The class id is stored bare, without a tag.
    template <class S> void ClassId(const S&) { size += 4; }
    template <class T> void Field(const wchar_t*, const T& value, VFieldForm form = VFieldForm::Both)
    {
        if (InBinary(form))
            size += ValueSize(value);
    }
    void Flag(const wchar_t*, const std::uint8_t&) { size += 1; }
    void Text(const wchar_t*, const std::wstring& text, VFieldForm form = VFieldForm::Both, const wchar_t* = L"")
    {
        if (InBinary(form))
            size += GetSerializedStringSize(text);
    }

    std::uint64_t size = 0;

private:
    template <class T> static std::uint64_t ValueSize(const T&)
    {
        // Speeds, date-times and lists have overloads of their own below. Any other type that is
        // not a number stops the build here instead of being counted by its size in memory.
        static_assert(std::is_arithmetic_v<T>);
        return sizeof(T);
    }
    static std::uint64_t ValueSize(const VSpeeds&) { return 8 + 2 * VSpeeds::PackedWords; }
    static std::uint64_t ValueSize(const VDateTime&) { return 4 + 16; }
    template <class E> static std::uint64_t ValueSize(const std::vector<E>& list)
    {
        // Tag and element count, 4 bytes each. An empty list takes 8 bytes, and two elements of 30
        // bytes make 68.
        std::uint64_t total = 8;
        for (const E& element : list)
            total += element.GetBinarySize();
        return total;
    }
};

// Writes the binary form; fails instead of passing the end of the block's buffer.
class VBinaryWriter
{
public:
    static constexpr bool ReadsBinary = false;

    // The position belongs to the caller and is shared by reference, so a nested record goes on
    // where the outer one stopped.
    VBinaryWriter(VDataBlock& block, std::uint64_t& position) : block(block), position(position) {}

    template <class S> void ClassId(const S& s) { Raw(s.GetClassId()); }
    template <class T> void Field(const wchar_t*, const T& value, VFieldForm form = VFieldForm::Both)
    {
        if (InBinary(form))
            Write(value);
    }
    void Flag(const wchar_t*, const std::uint8_t& flag) { Raw(flag); }
    void Text(const wchar_t*, const std::wstring& text, VFieldForm form = VFieldForm::Both, const wchar_t* = L"");

    // After a failure the bytes already written stay in the block, so the caller must discard the
    // result.
    bool ok = true;

private:
    bool Room(std::uint64_t bytes);
    template <class T> void Raw(const T& value)
    {
        static_assert(std::is_arithmetic_v<T>);
        // The size check and the write use the same sizeof, so a value is written whole or not at
        // all.
        if (Room(sizeof(T)))
            block.WriteBytes(&value, sizeof(T), position);
    }
    template <class T> void Write(const T& value) { Raw(value); }
    void Write(const VSpeeds& speeds);
    void Write(const VDateTime& time);
    template <class E> void Write(const std::vector<E>& list)
    {
        Raw(VFieldTag::ElementList);
        // The reader expects exactly this 32-bit count after the tag.
        Raw(static_cast<std::uint32_t>(list.size()));
        for (const E& element : list)
        {
            if (!ok)
                return;
            // The element runs a writer of its own, whose failure reaches this one only through
            // the returned bool. Asking for the whole element first means that one which does not
            // fit is not begun.
            if (!Room(element.GetBinarySize()) || !element.WriteBinary(block, position))
                ok = false;
        }
    }

    VDataBlock& block;
    std::uint64_t& position;
};

// Reads the binary form; stops at the first mismatch or at the end of the block's data.
class VBinaryReader
{
public:
    static constexpr bool ReadsBinary = true;

    VBinaryReader(const VDataBlock& block, std::uint64_t& position);

    void ClassId(VAprinfoObjectBasis& s)
    {
        // Read into the record first, because IsValid judges the id just stored. A refusal stops
        // foreign data from being read with this record's layout.
        Raw(s.classId);
        if (ok && !s.IsValid())
            ok = false;
    }
    // The form only decides whether the field is read. It is not passed on, so a failed read of a
    // number, speeds or a list ends the record even under BothUnchecked.
    template <class T> void Field(const wchar_t*, T& value, VFieldForm form = VFieldForm::Both)
    {
        if (InBinary(form))
            Read(value);
    }
    // Chosen over the template for date-times, because their reading needs the form to pass over a
    // wrong tag.
    void Field(const wchar_t*, VDateTime& time, VFieldForm form = VFieldForm::Both);
    void Flag(const wchar_t*, std::uint8_t& flag) { Raw(flag); }
    void Text(const wchar_t*, std::wstring& text, VFieldForm form = VFieldForm::Both, const wchar_t* = L"");

    bool ok = true;

private:
    template <class T> void Raw(T& value)
    {
        // Once ok is false nothing more is consumed, and the value keeps what it held.
        if (ok && !fields.Get(value))
            ok = false;
    }
    template <class T> void Read(T& value) { Raw(value); }
    void Read(VSpeeds& speeds);
    template <class E> void Read(std::vector<E>& list)
    {
        // Elements are appended, so the list matches the stored one only if it was empty before.
        std::uint32_t tag = 0;
        std::uint32_t count = 0;
        Raw(tag);
        if (ok && tag != VFieldTag::ElementList)
            ok = false;
        // After a wrong tag this reads nothing, count stays 0 and the loop does not start.
        Raw(count);
        // Every element takes at least its class id, so the loop ends with the data whatever the count says.
        for (std::uint32_t i = 0; ok && i < count; ++i)
        {
            E element;
            // The element's own reader moves the shared position, so the next element, or the next
            // field of this record, starts right behind it.
            if (!element.ReadBinary(block, position))
                ok = false;
            else
                list.push_back(std::move(element));
        }
    }

    const VDataBlock& block;
    std::uint64_t& position;
    // Over the block's data, sharing the position with the readers of nested elements.
    VTaggedFieldReader fields;
};

template <class R> std::uint64_t BinarySize(const R& record)
{
    VBinarySizer sizer;
    // The record is const here and in WriteBinary but not in ReadBinary; Fields takes the record
    // type as a template parameter, so one list serves both.
    R::Fields(sizer, record);
    return sizer.size;
}

template <class R> bool WriteBinary(const R& record, VDataBlock& block, std::uint64_t& position)
{
    VBinaryWriter writer(block, position);
    R::Fields(writer, record);
    return writer.ok;
}

template <class R> bool ReadBinary(R& record, const VDataBlock& block, std::uint64_t& position)
{
    VBinaryReader reader(block, position);
    // Fields are assigned as they are read. When the result is false, the record holds the new
    // values up to the mismatch and the old ones after it.
    R::Fields(reader, record);
    return reader.ok;
}

} // namespace aprinfo_io

// Defines the binary slots of a record class.
#define VAPRINFO_DEFINE_BINARY_SLOTS(C)                                                                                \
    std::uint64_t C::GetBinarySize() const                                                                             \
    {                                                                                                                  \
        return aprinfo_io::BinarySize(*this);                                                                          \
    }                                                                                                                  \
    bool C::WriteBinary(VDataBlock& block, std::uint64_t& position) const                                              \
    {                                                                                                                  \
        return aprinfo_io::WriteBinary(*this, block, position);                                                        \
    }                                                                                                                  \
    bool C::ReadBinary(const VDataBlock& block, std::uint64_t& position)                                               \
    {                                                                                                                  \
        return aprinfo_io::ReadBinary(*this, block, position);                                                         \
    }
