#pragma once

// What the ride lists keep about one station-way ride file (.s4f): filled from the file or from its record in
// the list cache; the operator-mark counts come from the database.

#include "baselib/folders/VFileName.h"
#include "baselib/time/VDateTime.h"

#include <cstddef>
#include <cstdint>
#include <string>

class VDataSet;
class VCacheRecordReader;
class VTagTree;

class VStationDescription : public VFileName
{
public:
    // Fresh fields and the default path; filled by ReadCache.
    VStationDescription();
    // Fresh fields; with readNow the file is read at once (its result is not reported).
    VStationDescription(const VFileName& file, bool readNow);

    // Reads the file when its last-write time or size differs from the stored ones. True when the description
    // is current afterwards; false when the file is missing (nothing changes) or could not be read (the fields
    // read so far stay, Damage tells why, and the next call reads the file again).
    bool ReadFromFile();
    bool IsDamaged() const { return !Damage.empty(); }
    // A damaged file, or one that the end of the file cuts short (CutShort): its row is marked.
    bool ShowsDamage() const { return IsDamaged() || CutShort; }
    // Record `index` of the list cache under "index.Field" keys. Always true.
    bool WriteCache(VTagTree& cache, std::size_t index) const;
    // Fills the fields from record `index`; the path becomes the bare cached file name. Always true.
    bool ReadCache(const VTagTree& cache, std::size_t index);
    // The same from a record as the list model reads it, straight from the cache file.
    bool ReadCache(const VCacheRecordReader& record);

    // Seconds since 1970 and bytes, as the file system reports them; 0 until the file is first read.
    std::int64_t FileModified = 0;
    std::int64_t FileSize = 0;
    VDateTime RailDate;
    bool IsInBase = false;
    std::wstring StCode;
    std::wstring StName;
    std::wstring Park;
    std::wstring Way;
    // Operator marks of the ride bound to track objects that have a height, and all bound marks.
    std::int32_t AttachToKnown = 0;
    std::int32_t AttachCount = 0;
    std::int32_t CntCurves = 0;
    std::int32_t CntPrfMarks = 0;
    // Why the file could not be read at its last reading; empty for a file that could. Not cached.
    std::wstring Damage;
    // The end of the file cuts a block short at its last reading: the fields are what the ride holds. Not cached,
    // as Damage is not.
    bool CutShort = false;

private:
    // The fields taken from the open ride file; throws what the data set throws.
    void ReadFields(VDataSet& data);
};
