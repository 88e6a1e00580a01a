#pragma once

// A table of a-priori range records (kilometres, divisions, speeds) searched by absolute coordinate with a
// cursor: evaluation asks about nearly every frame in coordinate order, so the record found last is tried
// first and a run of queries inside one record costs one test each.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <mutex>
#include <utility>
#include <vector>

#include "baselib/types/NewRevision.h"

// Whether a record's end belongs to it: km and division records hold [begin, end), speed records [begin, end].
enum class VRecordEnd
{
    Open,
    Closed
};

// A caller's memory of its last half-open search of one table: the position found and the coordinates
// [from, to) around the searched one for which every half-open search of that table gives the same position,
// whatever its cursor. Empty (from == to) where the position depends on the cursor; tied to the records that
// were searched, so replacing them makes it stale.
struct VTableSpan
{
    std::size_t index = 0;
    double from = 0;
    double to = 0;
    std::uint64_t records = 0;
};

template <class R> class VSituationTable
{
public:
    VSituationTable() = default;
    // A copy takes the records only: its cursor is at the end and its empty record is a fresh one.
    VSituationTable(const VSituationTable& other) { SetRecords(other.GetRecordsLocked()); }
    VSituationTable& operator=(const VSituationTable& other)
    {
        if (this != &other)
            SetRecords(other.GetRecordsLocked());
        return *this;
    }

    void SetRecords(std::vector<R> source)
    {
        std::scoped_lock guard(lock);
        records = std::move(source);
        cursor.store(records.size(), std::memory_order_relaxed);
        notFound = R();
        // With ends in ascending order no record before the first one whose end reaches x can hold x, so the
        // first record in list order that holds x is found by a binary search; otherwise by the plain scan.
        endsAscending =
            std::is_sorted(records.begin(), records.end(), [](const R& a, const R& b) { return a.end < b.end; });
        // Records that hold some coordinate follow each other without sharing one: each half-open search has
        // one record that can answer it.
        disjoint = true;
        const R* previous = nullptr;
        for (const R& record : records)
        {
            if (!(record.base < record.end))
                continue;
            if (previous && record.base < previous->end)
            {
                disjoint = false;
                break;
            }
            previous = &record;
        }
        recordsId = NewRevision();
    }

    const std::vector<R>& GetRecords() const { return records; }
    std::size_t GetCount() const { return records.size(); }

    // Position of the record that holds x: the cursor's record when it still holds x, else the first in list
    // order; a value not below GetCount() when none does.
    std::size_t FindIndex(double x, VRecordEnd recordEnd) const
    {
        if (const std::size_t at = CursorHolding(x, recordEnd); at < records.size())
            return at;
        std::scoped_lock guard(lock);
        return Search(x, recordEnd);
    }

    // FindIndex(x, VRecordEnd::Open) for a caller that keeps the span of its answer: while x stays in the span
    // of the last search and the records are those it searched, the span's position is the answer and the table
    // is not searched. Spans are kept only where the half-open answers do not depend on the cursor (records that
    // do not overlap), so no other half-open search can tell whether this one searched; a closed search at a
    // shared end could, so a table searched both ways is not to be used with spans. Like GetRecords, the span
    // test reads the records unlocked, which holds because only the installing thread replaces them, while no
    // one searches.
    std::size_t FindIndex(double x, VTableSpan& last) const
    {
        if (last.records == recordsId && last.from <= x && x < last.to)
            return last.index;
        std::scoped_lock guard(lock);
        const std::size_t index = Search(x, VRecordEnd::Open);
        last = VTableSpan{index, x, x, recordsId};
        if (!disjoint)
            return index;
        if (index < records.size())
        {
            last.from = records[index].base;
            last.to = records[index].end;
        }
        else if (!std::isnan(x))
        {
            // No record holds x: none holds a coordinate between the nearest end at or below x and the nearest
            // base above it.
            last.from = -std::numeric_limits<double>::infinity();
            last.to = std::numeric_limits<double>::infinity();
            for (const R& record : records)
            {
                if (!(record.base < record.end))
                    continue;
                if (record.end <= x)
                    last.from = std::max(last.from, record.end);
                else
                    last.to = std::min(last.to, record.base);
            }
        }
        return index;
    }

    // The record that holds x, or the empty record. The reference stays valid until the table is replaced,
    // which only the installing thread does.
    const R& Find(double x, VRecordEnd recordEnd) const
    {
        if (const std::size_t at = CursorHolding(x, recordEnd); at < records.size())
            return records[at];
        std::scoped_lock guard(lock);
        const std::size_t index = Search(x, recordEnd);
        return index < records.size() ? records[index] : notFound;
    }

private:
    // The cursor when its record holds x, else a value not below the count; without the lock. A search that finds
    // x in the cursor's record answers it and leaves the cursor as it was, so reading the cursor once answers as
    // the locked search would have at that moment; the records read are not written while anyone searches.
    std::size_t CursorHolding(double x, VRecordEnd recordEnd) const
    {
        const std::size_t at = cursor.load(std::memory_order_relaxed);
        return at < records.size() && Holds(records[at], x, recordEnd) ? at : records.size();
    }

    static bool Holds(const R& record, double x, VRecordEnd recordEnd)
    {
        return record.base <= x && (recordEnd == VRecordEnd::Closed ? x <= record.end : x < record.end);
    }

    std::size_t Search(double x, VRecordEnd recordEnd) const
    {
        if (const std::size_t at = cursor.load(std::memory_order_relaxed);
            at < records.size() && Holds(records[at], x, recordEnd))
            return at;
        auto it = records.begin();
        if (endsAscending)
        {
            it = recordEnd == VRecordEnd::Closed
                     ? std::lower_bound(records.begin(), records.end(), x,
                                        [](const R& record, double value) { return record.end < value; })
                     : std::upper_bound(records.begin(), records.end(), x,
                                        [](double value, const R& record) { return value < record.end; });
        }
        for (; it != records.end(); ++it)
        {
            if (Holds(*it, x, recordEnd))
                break;
        }
        const auto found = static_cast<std::size_t>(it - records.begin());
        cursor.store(found, std::memory_order_relaxed);
        return found;
    }

    std::vector<R> GetRecordsLocked() const
    {
        std::scoped_lock guard(lock);
        return records;
    }

    std::vector<R> records;
    // Written under the lock, read without it too (CursorHolding).
    mutable std::atomic<std::size_t> cursor{0};
    R notFound;
    bool endsAscending = true;
    bool disjoint = true;
    std::uint64_t recordsId = NewRevision();
    mutable std::mutex lock;
};
