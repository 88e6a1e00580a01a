#pragma once

// A list of the a-priori records of one class, with the flag that tells a placeholder list (made by the
// container when the data had no record of the kind) from real data.

#include "baselib/strlib/VException.h"
#include "calclib/aprinfo/records/VAprinfoObjectBasis.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

class VAprinfo;
class VDataBlock;
class VTagTree;

namespace aprinfo_list
{
// What the tag and binary forms of a list need independently of its record class.
void WriteListHeader(VTagTree& tree, const std::wstring& prefix, std::uint64_t count, bool isDefault);
std::uint64_t ReadListCount(const VTagTree& tree, const std::wstring& prefix);
// The number of keys of the tree, the budget of the elements that reading one list may create.
std::uint64_t TagKeyCount(const VTagTree& tree);
bool ReadListDefault(const VTagTree& tree, const std::wstring& prefix);
void LogRecordFailure(std::uint64_t index, std::uint32_t sectionType, std::uint64_t position);
void LogSizeMismatch(std::uint32_t sectionType, std::uint64_t consumed, std::uint32_t expected);
// " km:m-km:m" of a hole in a list, by the container's way coordinates.
std::wstring GapItemText(const VAprinfo& aprinfo, double from, double to);
} // namespace aprinfo_list

// Whether GetRecords cuts the copies to the interval.
enum class VSelectClip
{
    Keep,
    Clip
};

// Where the checked accessors report their errors from: the place that error reports and the support staff
// have always known them by.
inline const std::wstring APRINFO_LIST_LOCATION = L"calclib/VAprinfoParameter";
inline constexpr int APRINFO_LIST_ITEM_LINE = 146;
inline constexpr int APRINFO_LIST_WRITABLE_ITEM_LINE = 163;
inline constexpr int APRINFO_LIST_LAST_LINE = 153;
inline constexpr int APRINFO_LIST_WRITABLE_LAST_LINE = 170;

// A remembered list position that copies as a plain number.
class VSearchCursor
{
public:
    VSearchCursor() = default;
    VSearchCursor(const VSearchCursor& other) : index(other.Get()) {}
    VSearchCursor& operator=(const VSearchCursor& other)
    {
        Set(other.Get());
        return *this;
    }
    std::size_t Get() const { return index.load(std::memory_order_relaxed); }
    void Set(std::size_t value) const { index.store(value, std::memory_order_relaxed); }

private:
    mutable std::atomic<std::size_t> index{0};
};

template <class T> class VAprinfoParameter
{
public:
    std::size_t GetCount() const { return records.size(); }

    const T& GetItem(std::size_t index) const
    {
        if (index >= records.size())
            throw VSimpleException(L"Выход за пределы массива", L"", APRINFO_LIST_LOCATION, APRINFO_LIST_ITEM_LINE);
        return records[index];
    }
    T& GetItem(std::size_t index)
    {
        if (index >= records.size())
            throw VSimpleException(L"Выход за пределы массива", L"", APRINFO_LIST_LOCATION,
                                   APRINFO_LIST_WRITABLE_ITEM_LINE);
        return records[index];
    }
    const T& GetLast() const
    {
        if (records.empty())
            throw VSimpleException(L"Список пуст", L"", APRINFO_LIST_LOCATION, APRINFO_LIST_LAST_LINE);
        return records.back();
    }
    T& GetLast()
    {
        if (records.empty())
            throw VSimpleException(L"Список пуст", L"", APRINFO_LIST_LOCATION, APRINFO_LIST_WRITABLE_LAST_LINE);
        return records.back();
    }

    void Add(const T& record)
    {
        records.push_back(record);
        isDefault = false;
    }
    void Add(T&& record)
    {
        records.push_back(std::move(record));
        isDefault = false;
    }
    // Appends every record in order, each as by Add; appending none leaves the default flag.
    void Add(const std::vector<T>& added)
    {
        for (const T& record : added)
            Add(record);
    }
    void Reserve(std::size_t count) { records.reserve(count); }
    void Clear() { records.clear(); }
    bool IsDefault() const { return isDefault; }
    void SetDefault(bool value) { isDefault = value; }

    const std::vector<T>& GetRecords() const { return records; }
    std::vector<T>& GetRecords() { return records; }

    // Index of the range record with base <= x < end, or -1. The records follow each other along the way
    // without overlapping (bases and ends ascending). Lookups in coordinate order mostly hit the record of the
    // previous lookup or the next one, so those two are tried before the binary search.
    std::int64_t FindIndex(double x) const
    {
        const std::size_t count = records.size();
        const std::size_t hint = cursor.Get();
        for (std::size_t i = hint; i < count && i <= hint + 1; ++i)
        {
            // The record holds x and no earlier one can: the ends ascend and the one before ends at or below x.
            if (records[i].base <= x && x < records[i].end && (i == 0 || records[i - 1].end <= x))
            {
                cursor.Set(i);
                return static_cast<std::int64_t>(i);
            }
        }
        auto it = std::lower_bound(records.begin(), records.end(), x,
                                   [](const T& record, double value) { return record.end < value; });
        for (; it != records.end(); ++it)
        {
            if (it->base <= x && x < it->end)
            {
                cursor.Set(static_cast<std::size_t>(it - records.begin()));
                return it - records.begin();
            }
            // The bases ascend: no later record can hold a coordinate of a gap.
            if (it->base > x)
                break;
        }
        return -1;
    }

    // Copies of the range records that overlap the open interval (from, to) and that the predicate accepts;
    // a record that only touches an end is not taken.
    template <class P> std::vector<T> GetRecords(double from, double to, P predicate, VSelectClip clip) const
    {
        std::vector<T> selected;
        for (const T& record : records)
        {
            if (!(record.base < to && record.end > from) || !predicate(record))
                continue;
            selected.push_back(record);
            if (clip == VSelectClip::Clip)
            {
                if (to < selected.back().end)
                    selected.back().end = to;
                if (from > selected.back().base)
                    selected.back().base = from;
            }
        }
        return selected;
    }

    // Copies of the point records with from <= coord <= to, both ends closed.
    std::vector<T> GetLabels(double from, double to) const
    {
        std::vector<T> selected;
        for (const T& record : records)
        {
            if (from <= record.coord && record.coord <= to)
                selected.push_back(record);
        }
        return selected;
    }

    // Normalising after a database load over the loaded range [from, to]; an empty list stays empty unless
    // said otherwise. Sorting is by begin, then end.

    // The records, sorted, become a partition of [from, to]: each begins where the one before ends.
    void MakeContiguous(double from, double to)
    {
        if (records.empty())
            return;
        std::sort(records.begin(), records.end());
        records.front().base = from;
        for (std::size_t i = 1; i < records.size(); ++i)
            records[i].base = records[i - 1].end;
        records.back().end = to;
    }

    // Holes of less than 2 m and overlaps are closed by moving begins (and the last end); every larger hole,
    // before, between or after the records, gets a copy of the default record over it.
    void FillGaps(double from, double to, const T& defaultRecord)
    {
        constexpr double SMALL_HOLE = 2; // metres
        if (records.empty())
            return;
        std::sort(records.begin(), records.end());
        const std::size_t count = records.size();
        auto fill = [&](double base, double end) {
            T record = defaultRecord;
            record.base = base;
            record.end = end;
            Add(std::move(record));
        };
        if (records.front().base - from < SMALL_HOLE)
            records.front().base = from;
        else
            fill(from, records.front().base);
        for (std::size_t i = 0; i + 1 < count; ++i)
        {
            if (records[i + 1].base - records[i].end < SMALL_HOLE)
                records[i + 1].base = records[i].end;
            else
                fill(records[i].end, records[i + 1].base);
        }
        if (to - records[count - 1].end < SMALL_HOLE)
            records[count - 1].end = to;
        else
            fill(records[count - 1].end, to);
        std::sort(records.begin(), records.end());
    }

    // Overlapping index records become a partition of [from, to] in which value 1 (the structure) wins over
    // 2 (its approaches) and both over 0 (neither); an empty list gives one record of value 0.
    void MergeByPriority(double from, double to)
    {
        std::vector<double> cuts{from, to};
        for (const T& record : records)
        {
            for (double point : {record.base, record.end})
            {
                if (from < point && point < to)
                    cuts.push_back(point);
            }
        }
        std::sort(cuts.begin(), cuts.end());
        cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
        std::vector<T> pieces;
        for (std::size_t i = 0; i + 1 < cuts.size(); ++i)
        {
            const double a = cuts[i];
            const double b = cuts[i + 1];
            bool hasStructure = false;
            bool hasApproach = false;
            for (const T& record : records)
            {
                if (std::min(record.end, b) - std::max(record.base, a) <= 0)
                    continue;
                hasStructure = hasStructure || record.value == 1;
                hasApproach = hasApproach || record.value == 2;
            }
            const std::int32_t value = hasStructure ? 1 : hasApproach ? 2 : 0;
            if (!pieces.empty() && pieces.back().value == value)
            {
                pieces.back().end = b;
                continue;
            }
            T piece;
            piece.base = a;
            piece.end = b;
            piece.value = value;
            pieces.push_back(piece);
        }
        records.clear();
        for (T& piece : pieces)
            Add(std::move(piece));
    }

    // Speed records over the whole range: a hole up to 100 m is closed by stretching the record before it
    // (the first record's begin for a leading hole), a longer one gets a record without speeds. Holes longer
    // than 2 m are listed in gapText (" km:m-km:m" each) when a container is given. Overlaps stay. False, with
    // gapText " список пуст", only for an empty list.
    bool FillSpeedGaps(double from, double to, const VAprinfo* aprinfo, std::wstring& gapText)
    {
        constexpr double REPORTED_HOLE = 2; // metres
        constexpr double STRETCHED_HOLE = 100;
        gapText.clear();
        if (records.empty())
        {
            gapText = L" список пуст";
            return false;
        }
        std::vector<T> setAside;
        // True when the hole is left to a record of its own, false when the caller stretches a neighbour.
        auto hole = [&](double base, double end) {
            if (end - base > REPORTED_HOLE && aprinfo)
                gapText += aprinfo_list::GapItemText(*aprinfo, base, end);
            if (end - base <= STRETCHED_HOLE)
                return false;
            T record;
            record.base = base;
            record.end = end;
            setAside.push_back(record);
            return true;
        };
        if (from < records.front().base && !hole(from, records.front().base))
            records.front().base = from;
        for (std::size_t i = 1; i < records.size(); ++i)
        {
            if (records[i].base > records[i - 1].end && !hole(records[i - 1].end, records[i].base))
                records[i - 1].end = records[i].base;
        }
        if (to > records.back().end && !hole(records.back().end, to))
            records.back().end = to;
        for (T& record : setAside)
            Add(std::move(record));
        if (!setAside.empty())
            std::sort(records.begin(), records.end());
        return true;
    }

    // prefix.recCount, prefix.isDefault and every record under prefix.i.
    bool WriteTags(VTagTree& tree, const std::wstring& prefix) const
    {
        aprinfo_list::WriteListHeader(tree, prefix, records.size(), isDefault);
        for (std::size_t i = 0; i < records.size(); ++i)
            records[i].WriteTags(tree, prefix, i);
        return true;
    }

    bool ReadTags(const VTagTree& tree, const std::wstring& prefix)
    {
        VTagReadBudget budget(aprinfo_list::TagKeyCount(tree));
        return ReadTags(tree, prefix, budget);
    }

    // As above, with the records and their nested elements taken from a budget shared with other lists.
    bool ReadTags(const VTagTree& tree, const std::wstring& prefix, VTagReadBudget& budget)
    {
        records.clear();
        const std::uint64_t count = budget.Take(aprinfo_list::ReadListCount(tree, prefix));
        for (std::uint64_t i = 0; i < count; ++i)
        {
            T record;
            record.ReadTags(tree, prefix, i, budget);
            Add(std::move(record));
        }
        // Read after the records, whose Add clears the flag.
        isDefault = aprinfo_list::ReadListDefault(tree, prefix);
        return true;
    }

    // Replaces the records by the count records of a binary list section of the given byte size. True when
    // every record was read and they took exactly the byte size; the records read stay in any case.
    bool ReadBinary(std::uint32_t sectionType, std::uint32_t count, std::uint32_t size, const VDataBlock& block,
                    std::uint64_t& position)
    {
        const std::uint64_t start = position;
        records.clear();
        // Each record takes at least its class id, so a lying count ends with the data.
        for (std::uint32_t i = 0; i < count; ++i)
        {
            T record;
            const std::uint64_t recordStart = position;
            if (!record.ReadBinary(block, position))
            {
                aprinfo_list::LogRecordFailure(i, sectionType, recordStart);
                return false;
            }
            Add(std::move(record));
        }
        if (position - start != size)
        {
            aprinfo_list::LogSizeMismatch(sectionType, position - start, size);
            return false;
        }
        return true;
    }

private:
    std::vector<T> records;
    bool isDefault = false;
    // Index of the record that the last successful FindIndex returned. Only a hint: it is checked before use,
    // so a stale value after a change of the list costs a binary search and nothing else. Atomic so that
    // threads that read one container at the same time do not race on it.
    VSearchCursor cursor;
};
