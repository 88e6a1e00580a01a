/*
 * Fills the description of one station-way ride from its file or from a record of the list cache,
 * and decides by the stored write time and size whether the file has to be opened at all.
 * ReadFromFile takes those two stamps first and sets them back to zero when the reading was
 * incomplete. Since the stamps are cached and the damage marks are not, a damaged or cut-short
 * file is read again after a restart too.
 */
#include "uilib/lists/VStationDescription.h"

#include "baselib/tagtree/VTagTree.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/profile/VProfileMarkList.h"
#include "calclib/situation/VCurveList.h"
#include "uilib/lists/DescriptionCache.h"
#include "uilib/lists/RideDamage.h"


VStationDescription::VStationDescription() = default;

VStationDescription::VStationDescription(const VFileName& file, bool readNow) : VFileName(file)
{
    if (readNow)
        ReadFromFile();
}

bool VStationDescription::ReadFromFile()
{
    FileTimes times;
    if (!GetFileTimes(&times))
        return false;
    // A description filled from the cache ends here without opening the file, as long as the file
    // is unchanged.
    if (times.lastWriteTime == FileModified && times.size == FileSize)
        return true;
    FileModified = times.lastWriteTime;
    FileSize = times.size;
    // Unlike a main-way file, the reason of a station-way file goes to its row only, not to the log.
    CutShort = false;
    Damage = ReadingDamage(
        GetFullName(),
        [this](VDataSet& data)
        {
            // Checked before the fields, so the mark is set even if ReadFields throws halfway.
            CutShort = IsCutShort(data);
            ReadFields(data);
        },
        false);
    if (CutShort)
    {
        // Current, and read again at the next refresh: the mark is not cached.
        FileModified = 0;
        FileSize = 0;
    }
    if (!IsDamaged())
        return true;
    // Not current: the next refresh reads the file again, once it can be read.
    FileModified = 0;
    FileSize = 0;
    return false;
}

// The station name comes from the data set's direction name and the park from its stretch name.
// IsInBase and the two attach counts are not in the file and keep their values. If a later call
// throws, the fields set before it stay.
void VStationDescription::ReadFields(VDataSet& data)
{
    RailDate = data.GetRideDate();
    StCode = data.GetStationCodeText();
    StName = data.GetDirectionName();
    Park = data.GetStretchName();
    Way = data.GetWayName();
    // The list is asked for only after Load has succeeded; a ride without the block counts as 0.
    CntCurves =
        data.Load(PRM_CURVE_MARKS) ? static_cast<std::int32_t>(data.GetCurveList(PRM_CURVE_MARKS).GetCount()) : 0;
    CntPrfMarks = data.Load(PRM_PROF_MARKS) ? static_cast<std::int32_t>(data.GetProfileMarkList().GetCount()) : 0;
}

// Each key and its kind must match the same field in ReadCache, so a new field has to be added to
// both.
bool VStationDescription::WriteCache(VTagTree& cache, std::size_t index) const
{
    const VCacheRecordWriter record(cache, index);
    record.Text(L"FileName", GetName());
    record.Int(L"FileModified", FileModified);
    record.Int(L"FileSize", FileSize);
    record.Time(L"RailDate", RailDate);
    record.Bool(L"IsInBase", IsInBase);
    record.Text(L"StCode", StCode);
    record.Text(L"StName", StName);
    record.Text(L"Park", Park);
    record.Text(L"Way", Way);
    record.Int(L"AttachToKnown", AttachToKnown);
    record.Int(L"AttachCount", AttachCount);
    record.Int(L"CntCurves", CntCurves);
    record.Int(L"CntPrfMarks", CntPrfMarks);
    return true;
}

bool VStationDescription::ReadCache(const VTagTree& cache, std::size_t index)
{
    return ReadCache(VCacheRecordReader(cache, index));
}

bool VStationDescription::ReadCache(const VCacheRecordReader& record)
{
    // Assigns the base part alone, leaving the other fields to the lines below. The folder is not
    // cached, only the file name.
    static_cast<VFileName&>(*this) = VFileName(std::wstring(), record.Text(L"FileName"));
    FileModified = record.Int(L"FileModified");
    FileSize = record.Int(L"FileSize");
    RailDate = record.Time(L"RailDate");
    IsInBase = record.Bool(L"IsInBase");
    StCode = record.Text(L"StCode");
    StName = record.Text(L"StName");
    Park = record.Text(L"Park");
    Way = record.Text(L"Way");
    AttachToKnown = record.Int32(L"AttachToKnown");
    AttachCount = record.Int32(L"AttachCount");
    CntCurves = record.Int32(L"CntCurves");
    CntPrfMarks = record.Int32(L"CntPrfMarks");
    return true;
}
