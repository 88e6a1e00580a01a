#pragma once

// One record of the ride-list cache: the fields of description `index` under the keys "index.Field".

#include "baselib/tagtree/VTagTree.h"
#include "uilib/lists/VCacheRecords.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <variant>

class VCacheRecordWriter
{
public:
    VCacheRecordWriter(VTagTree& cache, std::size_t index) : cache(cache), index(index) {}

    void Text(const wchar_t* field, const std::wstring& value) const { cache.SetString(Key(field), value); }
    void Int(const wchar_t* field, std::int64_t value) const { cache.SetInt(Key(field), value); }
    void Bool(const wchar_t* field, bool value) const { cache.SetBool(Key(field), value); }
    void Time(const wchar_t* field, const VDateTime& value) const { cache.SetTime(Key(field), value); }
    void Coord(const wchar_t* field, const VWayCoord& value) const { cache.SetWayCoord(Key(field), value); }

private:
    std::wstring Key(const wchar_t* field) const { return MakeIndexedKey(std::wstring(), index, field); }

    VTagTree& cache;
    std::size_t index;
};

// A key that is missing or holds another kind of value reads as 0, false, the empty text, the zero date-time or
// the zero way coordinate. The record is read from a tree or straight from a cache file's entries.
class VCacheRecordReader
{
public:
    VCacheRecordReader(const VTagTree& cache, std::size_t index)
        : tree(&cache), key(MakeIndexedKey(std::wstring(), index, std::wstring()) + L"."), prefixLength(key.size())
    {
    }
    VCacheRecordReader(const VCacheRecords& cache, std::size_t index) : records(&cache), index(index) {}

    std::wstring Text(const wchar_t* field) const
    {
        return tree ? tree->GetString(Key(field), std::wstring()) : Take<std::wstring>(field);
    }
    std::int64_t Int(const wchar_t* field) const
    {
        return tree ? tree->GetInt(Key(field), 0) : Take<std::int64_t>(field);
    }
    // Truncated to the 32 bits of the description's field.
    std::int32_t Int32(const wchar_t* field) const { return static_cast<std::int32_t>(Int(field)); }
    bool Bool(const wchar_t* field) const
    {
        return tree ? tree->GetBool(Key(field), false) : Take<std::int64_t>(field) != 0;
    }
    VDateTime Time(const wchar_t* field) const { return tree ? tree->GetTime(Key(field)) : Take<VDateTime>(field); }
    VWayCoord Coord(const wchar_t* field) const
    {
        return tree ? tree->GetWayCoord(Key(field)) : Take<VWayCoord>(field);
    }

private:
    template <typename T> T Take(const wchar_t* field) const
    {
        VTagValue value = records->Find(index, field);
        T* held = std::get_if<T>(&value.data);
        return held ? std::move(*held) : T{};
    }

    // The key "index.field" in the one buffer of the record: the ten thousand records of a long list read their
    // dozens of fields each without a text made for every key.
    const std::wstring& Key(const wchar_t* field) const
    {
        key.resize(prefixLength);
        key += field;
        return key;
    }

    const VTagTree* tree = nullptr;
    const VCacheRecords* records = nullptr;
    std::size_t index = 0;
    mutable std::wstring key;
    std::size_t prefixLength = 0;
};
