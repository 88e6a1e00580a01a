#pragma once

// A table of a-priori range records (kilometres, divisions, speeds) searched by absolute coordinate with a
// cursor: evaluation asks about nearly every frame in coordinate order, so the record found last is tried
// first and a run of queries inside one record costs one test each.

#include <algorithm>
#include <cstddef>
#include <mutex>
#include <utility>
#include <vector>

// Whether a record's end belongs to it: km and division records hold [begin, end), speed records [begin, end].
enum class VRecordEnd
{
    Open,
    Closed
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
        cursor = records.size();
        notFound = R();
        // With ends in ascending order no record before the first one whose end reaches x can hold x, so the
        // first record in list order that holds x is found by a binary search; otherwise by the plain scan.
        endsAscending =
            std::is_sorted(records.begin(), records.end(), [](const R& a, const R& b) { return a.end < b.end; });
    }

    const std::vector<R>& GetRecords() const { return records; }
    std::size_t GetCount() const { return records.size(); }

    // Position of the record that holds x: the cursor's record when it still holds x, else the first in list
    // order; a value not below GetCount() when none does.
    std::size_t FindIndex(double x, VRecordEnd recordEnd) const
    {
        std::scoped_lock guard(lock);
        return Search(x, recordEnd);
    }

    // The record that holds x, or the empty record. The reference stays valid until the table is replaced,
    // which only the installing thread does.
    const R& Find(double x, VRecordEnd recordEnd) const
    {
        std::scoped_lock guard(lock);
        const std::size_t index = Search(x, recordEnd);
        return index < records.size() ? records[index] : notFound;
    }

private:
    static bool Holds(const R& record, double x, VRecordEnd recordEnd)
    {
        return record.base <= x && (recordEnd == VRecordEnd::Closed ? x <= record.end : x < record.end);
    }

    std::size_t Search(double x, VRecordEnd recordEnd) const
    {
        if (cursor < records.size() && Holds(records[cursor], x, recordEnd))
            return cursor;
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
        cursor = static_cast<std::size_t>(it - records.begin());
        return cursor;
    }

    std::vector<R> GetRecordsLocked() const
    {
        std::scoped_lock guard(lock);
        return records;
    }

    std::vector<R> records;
    mutable std::size_t cursor = 0;
    R notFound;
    bool endsAscending = true;
    mutable std::mutex lock;
};
