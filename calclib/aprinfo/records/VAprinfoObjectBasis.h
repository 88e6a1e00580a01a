#pragma once

// The root of the a-priori (track passport) record classes and the bases of range records and point
// labels. Every record has a binary form (a flat little-endian byte sequence in a ride-file block buffer
// that begins with its class id) and a tag form (indexed keys of a VTagTree). Both forms are generated
// from one field list per class: the static template Fields (archive, record) names the fields in the
// order of the binary form, the bases first; the archive decides what to do with each of them.

#include <cstdint>
#include <string>
#include <vector>

class VDataBlock;
class VTagTree;

// Which forms carry a field.
enum class VFieldForm
{
    Both,         // the binary and the tag form
    TagsOnly,     // the tag form only; the binary reader leaves the field as it was
    BothUnchecked // both forms; a text or date-time whose tag does not match is skipped over its tag
};

// The elements that one read of a tag tree may still create. Every record and every element of a nested
// list that a writer stores has at least one key of its own, so a list, the lists nested in its records
// included, never holds more elements than the tree has keys; counts from a damaged tree are cut to what
// is left, so that nested counts cannot multiply.
class VTagReadBudget
{
public:
    explicit VTagReadBudget(std::uint64_t keys) : left(keys) {}
    // The part of the claimed count that is still allowed; it is used up.
    std::uint64_t Take(std::uint64_t claimed)
    {
        const std::uint64_t granted = claimed < left ? claimed : left;
        left -= granted;
        return granted;
    }

private:
    std::uint64_t left;
};

// Declarations of the six generated slots of a concrete record class, and of the tag reader that shares
// the budget of the list it is read for.
#define VAPRINFO_RECORD_SLOTS                                                                                          \
    std::uint32_t GetClassId() const override                                                                          \
    {                                                                                                                  \
        return CLASS_ID;                                                                                               \
    }                                                                                                                  \
    std::uint64_t GetBinarySize() const override;                                                                      \
    bool WriteBinary(VDataBlock& block, std::uint64_t& position) const override;                                       \
    bool ReadBinary(const VDataBlock& block, std::uint64_t& position) override;                                        \
    bool WriteTags(VTagTree& tree, const std::wstring& prefix, std::uint64_t index) const override;                    \
    bool ReadTags(const VTagTree& tree, const std::wstring& prefix, std::uint64_t index) override;                     \
    bool ReadTags(const VTagTree& tree, const std::wstring& prefix, std::uint64_t index, VTagReadBudget& budget);

class VAprinfoObjectBasis
{
public:
    VAprinfoObjectBasis() = default;
    VAprinfoObjectBasis(const VAprinfoObjectBasis&) = default;
    VAprinfoObjectBasis(VAprinfoObjectBasis&&) = default;
    VAprinfoObjectBasis& operator=(const VAprinfoObjectBasis&) = default;
    VAprinfoObjectBasis& operator=(VAprinfoObjectBasis&&) = default;
    virtual ~VAprinfoObjectBasis() = default;

    virtual std::uint32_t GetClassId() const = 0;
    // The stored id matches the class; 0 after construction and after reading the tag form.
    virtual bool IsValid() const { return classId == GetClassId(); }
    // Exactly the bytes that WriteBinary writes.
    virtual std::uint64_t GetBinarySize() const = 0;
    // Appends the binary form at the position and advances it. The caller makes the buffer large enough.
    virtual bool WriteBinary(VDataBlock& block, std::uint64_t& position) const = 0;
    // Reads the binary form at the position; false at the first field that does not match or would pass
    // the end of the block's data. The position then stands after what was consumed.
    virtual bool ReadBinary(const VDataBlock& block, std::uint64_t& position) = 0;
    virtual bool WriteTags(VTagTree& tree, const std::wstring& prefix, std::uint64_t index) const;
    virtual bool ReadTags(const VTagTree& tree, const std::wstring& prefix, std::uint64_t index);

    template <class A, class S> static void Fields(A& a, S& s) { a.ClassId(s); }

    std::uint32_t classId = 0;
};

// A record over a range of absolute coordinates (metres along the way).
class VAprinfoBasicRecord : public VAprinfoObjectBasis
{
public:
    static constexpr std::uint32_t CLASS_ID = 0xABECBD01;
    VAPRINFO_RECORD_SLOTS
    virtual bool IsThere() const { return true; }

    template <class A, class S> static void Fields(A& a, S& s)
    {
        VAprinfoObjectBasis::Fields(a, s);
        a.Field(L"base", s.base);
        a.Field(L"end", s.end);
    }

    // Range records are sorted by start, then by end.
    friend bool operator<(const VAprinfoBasicRecord& a, const VAprinfoBasicRecord& b)
    {
        return a.base < b.base || (a.base == b.base && a.end < b.end);
    }

    double base = 0;
    double end = 0;
};

// A labelled point at one absolute coordinate.
class VAprinfoBasicLabel : public VAprinfoObjectBasis
{
public:
    static constexpr std::uint32_t CLASS_ID = 0xABECFC01;
    VAPRINFO_RECORD_SLOTS
    virtual bool IsThere() const { return true; }

    template <class A, class S> static void Fields(A& a, S& s)
    {
        VAprinfoObjectBasis::Fields(a, s);
        a.Field(L"coord", s.coord);
    }

    double coord = 0;
};

// A range record of an object that may be present on the way or not.
class VAprinfoObjectRecord : public VAprinfoBasicRecord
{
public:
    static constexpr std::uint32_t CLASS_ID = 0xABECBD02;
    VAPRINFO_RECORD_SLOTS
    bool IsThere() const override { return isThere != 0; }

    template <class A, class S> static void Fields(A& a, S& s)
    {
        VAprinfoBasicRecord::Fields(a, s);
        a.Flag(L"isThere", s.isThere);
    }

    std::uint8_t isThere = 0;
};
