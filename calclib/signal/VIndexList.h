#pragma once

// A sparse list of per-ride records in ascending order of the frame index at which each was measured, with
// the frame count of the ride the indexes refer to. The range queries need records with an `index` and a
// `corrupt` byte; lists of other records (control areas) use the storage alone.

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "calclib/params/VTemplateParameter.h"

template <class T> class VIndexList : public VParameterProto<T>
{
public:
    std::uint64_t GetCount() const override { return records.size(); }
    T& GetItem(std::uint64_t i) override { return records.at(i); }
    const T& GetItem(std::uint64_t i) const override { return records.at(i); }
    const std::vector<T>& GetRecords() const { return records; }
    std::uint64_t GetFrameCount() const { return kadrCount; }

    // Positions of the first record with index >= a and of the first with index > b.
    std::pair<std::size_t, std::size_t> EqualRange(std::int64_t a, std::int64_t b) const requires
        requires(const T& record)
    {
        record.index;
    }
    {
        const auto first = std::lower_bound(records.begin(), records.end(), a,
                                            [](const T& record, std::int64_t x) { return record.index < x; });
        const auto last = std::upper_bound(records.begin(), records.end(), b,
                                           [](std::int64_t x, const T& record) { return x < record.index; });
        return {static_cast<std::size_t>(first - records.begin()),
                static_cast<std::size_t>(std::max(first, last) - records.begin())};
    }
    // Whether a record with a <= index <= b is corrupt; false for an empty range.
    bool HasCorruptIn(std::int64_t a, std::int64_t b) const requires requires(const T& record) { record.corrupt; }
    {
        return AnyIn(a, b, 1);
    }
    // Whether a record with a <= index <= b is valid; false for an empty range.
    bool HasValidIn(std::int64_t a, std::int64_t b) const requires requires(const T& record) { record.corrupt; }
    {
        return AnyIn(a, b, 0);
    }

protected:
    VIndexList() = default;
    ~VIndexList() = default;

    bool AnyIn(std::int64_t a, std::int64_t b, std::uint8_t corrupt) const
    {
        const auto [first, last] = EqualRange(a, b);
        return std::any_of(records.begin() + static_cast<std::ptrdiff_t>(first),
                           records.begin() + static_cast<std::ptrdiff_t>(last),
                           [corrupt](const T& record) { return record.corrupt == corrupt; });
    }

    std::vector<T> records;
    // Frames of the ride that the indexes refer to.
    std::uint64_t kadrCount = 0;
};
