/*
 * Stores and loads records through a tag tree by running one field list per class in either
 * direction. WriteTags and ReadTags build a short-lived archive and hand it to the record's static
 * Fields, which names the members; the overload chosen by the member's type picks the tree call.
 * Lists recurse: elements run their own WriteTags or ReadTags with the list's key as prefix and
 * their position as index. In the slot macro, ReadTags without a budget starts one from
 * tree.GetSize(), and nested lists draw on that same object.
 */
#pragma once

// The archives that turn the field list of a record class (its static template Fields) into the tag form:
// indexed keys of a VTagTree. Private to the a-priori sources.

#include "baselib/tagtree/VTagTree.h"
#include "baselib/time/VDateTime.h"
#include "baselib/types/VSpeeds.h"
#include "calclib/aprinfo/records/VAprinfoObjectBasis.h"

#include <string>
#include <vector>

namespace aprinfo_io
{

// Writes the fields under MakeIndexedKey (prefix, index, name).
class VTagWriter
{
public:
    static constexpr bool ReadsBinary = false;

    VTagWriter(VTagTree& tree, const std::wstring& prefix, std::uint64_t index)
        : tree(tree), prefix(prefix), index(index)
    {
    }

    // The class id has no key in the tag form: both archives accept the call and do nothing, so
    // the archive leaves a read record's id as it was.
    template <class S> void ClassId(const S&) {}
    void Field(const wchar_t* name, const double& value, VFieldForm = VFieldForm::Both)
    {
        tree.SetDouble(Key(name), value);
    }
    void Field(const wchar_t* name, const float& value, VFieldForm = VFieldForm::Both)
    {
        tree.SetDouble(Key(name), value);
    }
    void Field(const wchar_t* name, const std::int32_t& value, VFieldForm = VFieldForm::Both)
    {
        tree.SetInt(Key(name), value);
    }
    void Field(const wchar_t* name, const std::uint32_t& value, VFieldForm = VFieldForm::Both)
    {
        // Widening to 64 bits keeps values above 2147483647 positive: 4000000000 is passed on as
        // 4000000000.
        tree.SetInt(Key(name), static_cast<std::int64_t>(value));
    }
    void Field(const wchar_t* name, const std::int64_t& value, VFieldForm = VFieldForm::Both)
    {
        tree.SetInt(Key(name), value);
    }
    void Field(const wchar_t* name, const VSpeeds& value, VFieldForm = VFieldForm::Both)
    {
        tree.SetSpeeds(Key(name), value);
    }
    void Field(const wchar_t* name, const VDateTime& value, VFieldForm = VFieldForm::Both)
    {
        tree.SetTime(Key(name), value);
    }
    template <class E> void Field(const wchar_t* name, const std::vector<E>& list, VFieldForm = VFieldForm::Both)
    {
        // The count sits at the owner's own prefix and index, so an empty list is recorded as 0
        // instead of leaving no trace.
        tree.SetInt(Key(std::wstring(name) + L".recCount"), static_cast<std::int64_t>(list.size()));
        // The list's key becomes the prefix of its elements and j their index: the third element
        // gets (nested, 2).
        const std::wstring nested = Key(name);
        for (std::size_t j = 0; j < list.size(); ++j)
            list[j].WriteTags(tree, nested, j);
    }
    // Any nonzero flag byte is reduced to true, so a 5 comes back from the reader as 1.
    void Flag(const wchar_t* name, const std::uint8_t& flag) { tree.SetBool(Key(name), flag != 0); }
    // The last parameter matters only to the reader; it is accepted here so that one Fields call
    // compiles against both archives.
    void Text(const wchar_t* name, const std::wstring& text, VFieldForm = VFieldForm::Both, const wchar_t* = L"")
    {
        tree.SetString(Key(name), text);
    }

private:
    std::wstring Key(const std::wstring& name) const { return MakeIndexedKey(prefix, index, name); }

    VTagTree& tree;
    // Held by reference, as is the tree, so both must outlive the archive; a temporary string
    // given to the constructor would be gone before the first Field call.
    const std::wstring& prefix;
    std::uint64_t index;
};

// A count read from a tag tree: negative counts give 0, and no list holds more records than the tree
// has keys, since every record writes at least one key of its own.
std::uint64_t TagListCount(const VTagTree& tree, const std::wstring& key);

// Reads the fields back; an absent key gives the reader's default (0, false, empty, or the text default).
class VTagReader
{
public:
    static constexpr bool ReadsBinary = false;

    VTagReader(const VTagTree& tree, const std::wstring& prefix, std::uint64_t index, VTagReadBudget& budget)
        : tree(tree), prefix(prefix), index(index), budget(budget)
    {
    }

    void ClassId(VAprinfoObjectBasis&) {}
    void Field(const wchar_t* name, double& value, VFieldForm = VFieldForm::Both)
    {
        value = tree.GetDouble(Key(name), 0.0);
    }
    void Field(const wchar_t* name, float& value, VFieldForm = VFieldForm::Both)
    {
        value = static_cast<float>(tree.GetDouble(Key(name), 0.0));
    }
    void Field(const wchar_t* name, std::int32_t& value, VFieldForm = VFieldForm::Both)
    {
        // Going through uint32 keeps the low 32 bits, so a stored -7 becomes 4294967289 and then
        // -7 again.
        value = static_cast<std::int32_t>(static_cast<std::uint32_t>(tree.GetInt(Key(name), 0)));
    }
    void Field(const wchar_t* name, std::uint32_t& value, VFieldForm = VFieldForm::Both)
    {
        value = static_cast<std::uint32_t>(tree.GetInt(Key(name), 0));
    }
    void Field(const wchar_t* name, std::int64_t& value, VFieldForm = VFieldForm::Both)
    {
        value = tree.GetInt(Key(name), 0);
    }
    void Field(const wchar_t* name, VSpeeds& value, VFieldForm = VFieldForm::Both)
    {
        value = tree.GetSpeeds(Key(name));
    }
    void Field(const wchar_t* name, VDateTime& value, VFieldForm = VFieldForm::Both)
    {
        value = tree.GetTime(Key(name));
    }
    template <class E> void Field(const wchar_t* name, std::vector<E>& list, VFieldForm = VFieldForm::Both)
    {
        // The stored count must not drive the loop directly: it is first bounded by TagListCount
        // and then passed through the budget that nested lists share.
        const std::uint64_t count = budget.Take(TagListCount(tree, Key(std::wstring(name) + L".recCount")));
        const std::wstring nested = Key(name);
        list.clear();
        for (std::uint64_t j = 0; j < count; ++j)
        {
            // The list was cleared and elements start default-constructed, so nothing of its
            // former content remains. back() is taken anew each round because emplace_back may
            // move the storage.
            list.emplace_back();
            list.back().ReadTags(tree, nested, j, budget);
        }
    }
    void Flag(const wchar_t* name, std::uint8_t& flag) { flag = tree.GetBool(Key(name), false) ? 1 : 0; }
    void Text(const wchar_t* name, std::wstring& text, VFieldForm = VFieldForm::Both, const wchar_t* absent = L"")
    {
        text = tree.GetString(Key(name), absent);
    }

private:
    std::wstring Key(const std::wstring& name) const { return MakeIndexedKey(prefix, index, name); }

    const VTagTree& tree;
    const std::wstring& prefix;
    std::uint64_t index;
    VTagReadBudget& budget;
};

template <class R> bool WriteTags(const R& record, VTagTree& tree, const std::wstring& prefix, std::uint64_t index)
{
    VTagWriter writer(tree, prefix, index);
    R::Fields(writer, record);
    return true;
}

template <class R>
bool ReadTags(R& record, const VTagTree& tree, const std::wstring& prefix, std::uint64_t index, VTagReadBudget& budget)
{
    VTagReader reader(tree, prefix, index, budget);
    R::Fields(reader, record);
    // A class without the hook still compiles, since the requires test drops the call. The hook
    // must follow Fields, when the listed members are set. A hook that is not accessible from
    // here, such as a private one, fails the test too and is silently left out.
    if constexpr (requires { record.CompleteAfterTagRead(); })
        record.CompleteAfterTagRead();
    return true;
}

} // namespace aprinfo_io

// Defines the tag slots of a record class.
#define VAPRINFO_DEFINE_TAG_SLOTS(C)                                                                                   \
    bool C::WriteTags(VTagTree& tree, const std::wstring& prefix, std::uint64_t index) const                           \
    {                                                                                                                  \
        return aprinfo_io::WriteTags(*this, tree, prefix, index);                                                      \
    }                                                                                                                  \
    bool C::ReadTags(const VTagTree& tree, const std::wstring& prefix, std::uint64_t index)                            \
    {                                                                                                                  \
        VTagReadBudget budget(tree.GetSize());                                                                         \
        return aprinfo_io::ReadTags(*this, tree, prefix, index, budget);                                               \
    }                                                                                                                  \
    bool C::ReadTags(const VTagTree& tree, const std::wstring& prefix, std::uint64_t index, VTagReadBudget& budget)    \
    {                                                                                                                  \
        return aprinfo_io::ReadTags(*this, tree, prefix, index, budget);                                               \
    }
