#pragma once

// Parameter arrays of a ride: one value per measurement point in ride order, with a load state, a status
// text and a corrupt-point mask. The same base serves the per-ride record lists of the data set.

#include <concepts>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "baselib/platform/VHugePageAllocator.h"
#include "c4flib/VCorruptMask.h"
#include "c4flib/VDataBlock.h"

class VBaseDataFile;

// A point index that designates no point; every test "index < count" fails for it.
inline constexpr std::uint64_t BAD_INDEX = std::numeric_limits<std::uint64_t>::max();

// The values of an array: megabytes that a load writes at once, so they are kept in memory of their own.
template <class T> using VParameterValues = std::vector<T, platform::VHugePageAllocator<T>>;

// The corrupt-point mask (VCorruptMask) packs one bit per point into 32-bit words; a mask of no bits stands
// for no mask: every point is valid.

// Base of every per-ride array and record list.
template <class T> class VParameterProto
{
public:
    virtual std::uint64_t GetCount() const = 0;
    // Both raise std::out_of_range when i is not below GetCount.
    virtual T& GetItem(std::uint64_t i) = 0;
    virtual const T& GetItem(std::uint64_t i) const = 0;

    // The one-byte flag of record i of a list whose records carry one (rail gaps); 0 past the end.
    std::uint8_t GetItemFlag(std::uint64_t i) const requires requires(const T& record) { record.flag; }
    {
        return i < GetCount() ? static_cast<std::uint8_t>(GetItem(i).flag) : std::uint8_t{0};
    }
    // Stores the low byte of the value; nothing past the end.
    void SetItemFlag(std::uint64_t i, int value) requires requires(T& record) { record.flag; }
    {
        if (i < GetCount())
            GetItem(i).flag = static_cast<std::uint8_t>(value & 0xFF);
    }

    bool loaded = false;
    std::wstring message = GetBlockStatusText(VBlockStatus::NotLoaded);

protected:
    VParameterProto() = default;
    VParameterProto(const VParameterProto&) = default;
    VParameterProto& operator=(const VParameterProto&) = default;
    // Lists are never deleted through this base.
    ~VParameterProto() = default;
};

// An array of T = unsigned 16-bit, unsigned 32-bit, float or double values.
template <class T> class VTemplateParameter : public VParameterProto<T>
{
public:
    VTemplateParameter();
    // Arrays are copied by the data set through Create and GetItem, never by value: a copy would share
    // the mask of another ride.
    VTemplateParameter(const VTemplateParameter&) = delete;
    VTemplateParameter& operator=(const VTemplateParameter&) = delete;
    virtual ~VTemplateParameter();

    std::uint64_t GetCount() const override { return values.size(); }
    T& GetItem(std::uint64_t i) override { return values.at(i); }
    const T& GetItem(std::uint64_t i) const override { return values.at(i); }
    // std::out_of_range for an empty array.
    const T& GetLast() const { return GetItem(GetCount() - 1); }
    const VParameterValues<T>& GetValues() const { return values; }

    // count copies of the fill value with the record version; a new private mask of count clear bits, so a
    // mask shared with the ride's failure flags keeps its marks. Always true.
    bool Create(std::uint64_t count, std::uint32_t recordVersion, T fill);
    // Values and record version from the first block of the data type, with a new private mask; a loaded
    // array succeeds without reading.
    bool Load(VBaseDataFile& file, std::int32_t dataType);
    // As Load, taking the given mask (bit count unchanged) instead of a private one; an empty block loads
    // as an empty array.
    bool Load(VBaseDataFile& file, std::int32_t dataType, VCorruptMaskPtr sharedMask);
    // Writes the values as the block of the data type, replacing an earlier one; false for an empty array.
    bool Save(VBaseDataFile& file, std::int32_t dataType) const;
    // Drops the values and a read ahead; the mask is kept.
    void Unload();

    // A read of the values done ahead of the Load that takes them, so that the blocks of several arrays are
    // unpacked at once, each on a thread of its own. PrepareReadAhead maps the first block of the data type and
    // checks its header, on the thread that owns the file, and is false for a block that a Load would refuse or
    // that holds no records: that Load then reads it, and refuses it with its own messages. FetchReadAhead
    // unpacks and checks the payload on any thread, one thread an array, and writes nothing but the array's
    // read ahead; a payload that fails leaves none, so that the Load reads it again. The next Load of the
    // data type takes the values of a fetched read ahead instead of reading its block; DropReadAhead forgets
    // one that no Load took. The file's block list must not change while one is held.
    bool PrepareReadAhead(VBaseDataFile& file, std::int32_t dataType);
    void FetchReadAhead() noexcept;
    void DropReadAhead();

    // false when the mask has no bits, and for a value past a mask shorter than the values (as the window forms
    // count it); std::out_of_range past both the mask's bits and the values.
    bool IsCorrupt(std::uint64_t i) const;
    // Nothing when the mask has no bits; std::out_of_range past the mask's bit count.
    void SetCorrupt(std::uint64_t i, bool corrupt);
    const VCorruptMaskPtr& GetMask() const { return mask; }

    // Moves every value k places toward the end (k > 0, the first k places take the old first value) or
    // toward the start (k < 0, the last places take the old last value); nothing when k = 0 or |k| >= count.
    void ShiftValues(std::int64_t k);

    // Index of v in a monotonic counter: ascending, the first index whose value is >= v; otherwise the
    // first whose value is <= v. BAD_INDEX when v lies outside the end values.
    std::uint64_t FindValue(T v) const requires std::same_as<T, std::uint32_t>;

    std::uint32_t recordVersion = 0;

protected:
    // Called whenever the values are replaced or moved (not for writes through GetItem), so that a derived
    // array can drop what it keeps about them.
    virtual void OnValuesChanged() {}

    // A new mask of n clear bits that no other holder shares.
    void MakePrivateMask(std::uint64_t n);
    void ClearForLoad();
    // Copies the records and the record version of the first block of the data type into the array; false with
    // the status text set when the block cannot be read or its records do not fit T.
    enum class VEmptyBlock
    {
        Refuse,
        Accept,
    };
    bool ReadValues(VBaseDataFile& file, std::int32_t dataType, VEmptyBlock empty);

    VParameterValues<T> values;
    VCorruptMaskPtr mask;

private:
    struct VReadAhead;
    // The header checks of ReadValues that accept the block; the status text of the refusal otherwise.
    bool BlockFits(const VDataBlock& block, VEmptyBlock empty) const;
    // Unpacks the payload into the target; false with the status text when it fails its check. bad_alloc passes.
    static bool Fill(const VDataBlock& block, const VBlockEntry* entry, VParameterValues<T>& target);
    bool TakeReadAhead(std::int32_t dataType);

    std::unique_ptr<VReadAhead> readAhead;
};

extern template class VTemplateParameter<std::uint16_t>;
extern template class VTemplateParameter<std::uint32_t>;
extern template class VTemplateParameter<float>;
extern template class VTemplateParameter<double>;

// The odometer pulse counter of every point (DPP).
class VDPPData : public VTemplateParameter<std::uint32_t>
{
public:
    ~VDPPData() override;
};
