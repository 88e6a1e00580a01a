#pragma once

// What the ride lists keep about one main-way ride file (.c4f), so that a list is shown, sorted and filtered
// without opening the file again: filled from the file itself or from its record in the list cache.

#include "baselib/folders/VFileName.h"
#include "baselib/time/VDateTime.h"
#include "baselib/types/VWayCoord.h"

#include <cstddef>
#include <cstdint>
#include <string>

class VDataSet;
class VCacheRecordReader;
class VTagTree;

class VFileDescription : public VFileName
{
public:
    // Fresh fields and the default path; the list model fills it from a cache record.
    VFileDescription();
    // Fresh fields; with readNow the file is read at once (its result is not reported).
    VFileDescription(const VFileName& file, bool readNow);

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
    std::wstring SessionID;
    // Not cached.
    std::wstring MachineId;
    // Not cached.
    std::wstring FragmentId;
    std::wstring Peregon;
    std::wstring Dir;
    std::wstring Way;
    VWaySection Section;
    std::int32_t TypeOfTrail = -1;
    std::int32_t CntCurves = 0;
    std::int32_t CntModelCurves = 0;
    std::int32_t CntOversteps = 0;
    std::int32_t CntPrfMarks = 0;
    std::int32_t CntPicStdLeft = 0;
    std::int32_t CntPicStdRight = 0;
    std::int32_t CntPicRALeft = 0;
    std::int32_t CntPicRARight = 0;
    std::int32_t CntTrackMsr = 0;
    std::int32_t CntPprGraph = 0;
    // 1 station, 2 park, other values a main direction; -1 when the header has none.
    std::int32_t DirType = -1;
    bool HavePPR = false;
    bool HaveKOS = false;
    std::int32_t CntZazStdLeft = 0;
    std::int32_t CntZazStdRight = 0;
    std::int32_t CntZazPPRLeft = 0;
    std::int32_t CntZazPPRRight = 0;
    std::int32_t CntZazRALeft = 0;
    std::int32_t CntZazRARight = 0;
    // Why the file could not be read at its last reading ("Файл поврежден: неверный тип файла"); empty for a file
    // that could. Not cached: the file of a damaged row is read again at the next scan.
    std::wstring Damage;
    // The end of the file cuts a block short at its last reading: the fields are what the ride holds. Not cached,
    // as Damage is not.
    bool CutShort = false;

private:
    // The fields taken from the open ride file; throws what the data set throws.
    void ReadFields(VDataSet& data);
};
