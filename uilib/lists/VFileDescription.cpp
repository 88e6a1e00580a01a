/*
 * Fills a ride description either from the ride file or from a record of the list cache, and
 * writes it back to that cache. ReadFromFile opens the file only when its time or size differs
 * from the stored stamps; ReadFields then copies the header and the counts out of the open data
 * set. Zero stamps mean "not current", and since the stamps are cached as they stand, that mark
 * outlives the object. The two tables of counts drive both WriteCache and ReadCache, so a count
 * added to one of them is written and read under the same key.
 */
#include "uilib/lists/VFileDescription.h"

#include "baselib/log/WriteLog.h"
#include "baselib/tagtree/VTagTree.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "uilib/lists/DescriptionCache.h"
#include "uilib/lists/RideDamage.h"

#include <array>
#include <utility>

namespace
{
// Counts of the blocks that need no loading: the block's record count (-1 for a block that does not read).
std::int32_t RecordCount(VDataSet& data, std::int32_t code)
{
    return data.HasBlock(code) ? static_cast<std::int32_t>(data.GetBlockRecordCount(code)) : 0;
}

// The pictures of the type in the picture list of the code; 0 without a block that loads.
std::int32_t PictureCount(VDataSet& data, std::int32_t code, std::int32_t type)
{
    // The order matters: a missing block is never loaded, and the list is taken only after Load
    // has succeeded.
    if (!data.HasBlock(code) || !data.Load(code))
        return 0;
    return static_cast<std::int32_t>(data.GetPictureList(code).CountOfType(type));
}

// A block that does not load counts as 0, the same as an empty list.
std::int32_t GapCount(VDataSet& data, std::int32_t code)
{
    return data.Load(code) ? static_cast<std::int32_t>(data.GetZazorList(code).GetCount()) : 0;
}

// The header keeps 255 when it gives no direction type.
std::int32_t DirectionType(const VDataSet& data)
{
    // Held unsigned, 255 compares as 255 and becomes -1, the value a fresh description has; a 2
    // stays 2.
    const std::uint8_t type = data.GetDirectionType();
    return type == 255 ? -1 : type;
}

using CountField = std::pair<const wchar_t*, std::int32_t VFileDescription::*>;

// The counts of the cache record in the order written: before DirType, and the gaps after the two flags.
const std::array<CountField, 10> Counts = {{{L"CntCurves", &VFileDescription::CntCurves},
                                            {L"CntModelCurves", &VFileDescription::CntModelCurves},
                                            {L"CntOversteps", &VFileDescription::CntOversteps},
                                            {L"CntPrfMarks", &VFileDescription::CntPrfMarks},
                                            {L"CntPicStdLeft", &VFileDescription::CntPicStdLeft},
                                            {L"CntPicStdRight", &VFileDescription::CntPicStdRight},
                                            {L"CntPicRALeft", &VFileDescription::CntPicRALeft},
                                            {L"CntPicRARight", &VFileDescription::CntPicRARight},
                                            {L"CntTrackMsr", &VFileDescription::CntTrackMsr},
                                            {L"CntPprGraph", &VFileDescription::CntPprGraph}}};
// Kept apart from Counts because DirType and the two flags lie between the two groups in the
// record.
const std::array<CountField, 6> GapCounts = {{{L"CntZazStdLeft", &VFileDescription::CntZazStdLeft},
                                              {L"CntZazStdRight", &VFileDescription::CntZazStdRight},
                                              {L"CntZazPPRLeft", &VFileDescription::CntZazPPRLeft},
                                              {L"CntZazPPRRight", &VFileDescription::CntZazPPRRight},
                                              {L"CntZazRALeft", &VFileDescription::CntZazRALeft},
                                              {L"CntZazRARight", &VFileDescription::CntZazRARight}}};
} // namespace

VFileDescription::VFileDescription() = default;

// The result of the read is dropped; afterwards a failure shows in Damage, and a missing file only
// in stamps that are still 0.
VFileDescription::VFileDescription(const VFileName& file, bool readNow) : VFileName(file)
{
    if (readNow)
        ReadFromFile();
}

bool VFileDescription::ReadFromFile()
{
    FileTimes times;
    // Returns before any field is touched, so the description of a file that has gone keeps its
    // last values.
    if (!GetFileTimes(&times))
        return false;
    // Both stamps must match. A fresh or invalidated description holds 0 and 0, so an ordinary
    // ride file differs from it and is read.
    if (times.lastWriteTime == FileModified && times.size == FileSize)
        return true;
    // The stamps are those from before the reading: if the file changes while it is read, the next
    // call sees a difference and reads it again.
    FileModified = times.lastWriteTime;
    FileSize = times.size;
    // Cleared first, so that a reading that ends before IsCutShort has answered does not keep the
    // mark of the previous one.
    CutShort = false;
    Damage = ReadingDamage(
        GetFullName(),
        [this](VDataSet& data)
        {
            // Settled before the fields are read, so the mark is already set if ReadFields throws.
            CutShort = IsCutShort(data);
            ReadFields(data);
        },
        true);
    if (CutShort)
    {
        // Current, and read again at the next refresh: the mark is not cached.
        FileModified = 0;
        FileSize = 0;
    }
    // A file cut short but not damaged also returns true here: its fields can be used now, and its
    // zero stamps only make the next call read it again.
    if (!IsDamaged())
        return true;
    // Not current: the next refresh reads the file again, so that a file that could not be read for a while
    // (still being copied, held by another program) gets its description once it can.
    FileModified = 0;
    FileSize = 0;
    return false;
}

// Assigns the fields one after another. When the data set throws half-way, the earlier fields are
// new and the later ones keep their former values.
void VFileDescription::ReadFields(VDataSet& data)
{
    RailDate = data.GetRideDate();
    Peregon = data.GetStretchName();
    Dir = data.GetDirectionCodeText();
    Way = data.GetWayName();
    Section = data.GetRideBounds();
    TypeOfTrail = data.GetRideType();
    // SessionID takes the fragment guid and is the one logged and cached; FragmentId takes the
    // session id.
    SessionID = data.GetFragmentGuid();
    MachineId = data.GetMachineId();
    FragmentId = data.GetSessionId();
    // Logged once SessionID is known and before the blocks are counted, so the log names the file
    // even if a block then fails.
    WriteLog(LogLevelDebug, L"Перечитывается файл: " + GetName() + L" (session_id: " + SessionID + L")");

    CntCurves = RecordCount(data, PRM_CURVE_MARKS);
    CntModelCurves = RecordCount(data, PRM_MODEL_CURVES);
    CntOversteps = RecordCount(data, PRM_OVRS3);
    CntPrfMarks = RecordCount(data, PRM_PROF_MARKS);
    CntTrackMsr = RecordCount(data, PRM_TRACKMEASURE);

    // Both sides share one picture list and differ by type: 1 counts as left, 2 as right. The gaps
    // below have a block for each side instead.
    CntPicStdLeft = PictureCount(data, PRM_PICTURES, 1);
    CntPicStdRight = PictureCount(data, PRM_PICTURES, 2);
    CntPicRALeft = PictureCount(data, PRM_RA_PICTURES, 1);
    CntPicRARight = PictureCount(data, PRM_RA_PICTURES, 2);
    CntPprGraph = PictureCount(data, PRM_PPR_GRAPH, 7);

    CntZazStdLeft = GapCount(data, PRM_ZAZOR_LEFT);
    CntZazStdRight = GapCount(data, PRM_ZAZOR_RIGHT);
    CntZazPPRLeft = GapCount(data, PRM_PPR_ZAZOR_LEFT);
    CntZazPPRRight = GapCount(data, PRM_PPR_ZAZOR_RIGHT);
    CntZazRALeft = GapCount(data, PRM_RA_ZAZOR_LEFT);
    CntZazRARight = GapCount(data, PRM_RA_ZAZOR_RIGHT);

    HaveKOS = data.CanReadBlock(PRM_COMPLEX_JOINTS);
    // The flag rests on the left block alone.
    HavePPR = data.CanReadBlock(PRM_PPR_POD_LEFT);
    DirType = DirectionType(data);
}

// Zero stamps are written like any others: a damaged or cut-short ride comes back from the cache
// as not current, and ReadFromFile then opens its file.
bool VFileDescription::WriteCache(VTagTree& cache, std::size_t index) const
{
    const VCacheRecordWriter record(cache, index);
    record.Text(L"FileName", GetName());
    record.Int(L"FileModified", FileModified);
    record.Int(L"FileSize", FileSize);
    record.Time(L"RailDate", RailDate);
    record.Bool(L"IsInBase", IsInBase);
    record.Text(L"SessionID", SessionID);
    record.Text(L"Peregon", Peregon);
    record.Text(L"Dir", Dir);
    record.Text(L"Way", Way);
    record.Coord(L"Section.start", Section.start);
    record.Coord(L"Section.end", Section.end);
    record.Int(L"TypeOfTrail", TypeOfTrail);
    for (const auto& [key, count] : Counts)
        record.Int(key, this->*count);
    record.Int(L"DirType", DirType);
    record.Bool(L"HavePPR", HavePPR);
    record.Bool(L"HaveKOS", HaveKOS);
    for (const auto& [key, count] : GapCounts)
        record.Int(key, this->*count);
    return true;
}

bool VFileDescription::ReadCache(const VTagTree& cache, std::size_t index)
{
    return ReadCache(VCacheRecordReader(cache, index));
}

// Fields without a key in the record (MachineId, FragmentId, Damage, CutShort) keep what the
// object held before, so a fresh object is the one to fill.
bool VFileDescription::ReadCache(const VCacheRecordReader& record)
{
    // The cast assigns the VFileName part alone; assigning a whole description would reset the
    // other fields too.
    static_cast<VFileName&>(*this) = VFileName(std::wstring(), record.Text(L"FileName"));
    FileModified = record.Int(L"FileModified");
    FileSize = record.Int(L"FileSize");
    RailDate = record.Time(L"RailDate");
    IsInBase = record.Bool(L"IsInBase");
    SessionID = record.Text(L"SessionID");
    Peregon = record.Text(L"Peregon");
    Dir = record.Text(L"Dir");
    Way = record.Text(L"Way");
    Section = VWaySection(record.Coord(L"Section.start"), record.Coord(L"Section.end"));
    // Int32 suits the 32-bit members; the two stamps above are 64-bit and use Int.
    TypeOfTrail = record.Int32(L"TypeOfTrail");
    for (const auto& [key, count] : Counts)
        this->*count = record.Int32(key);
    DirType = record.Int32(L"DirType");
    HavePPR = record.Bool(L"HavePPR");
    HaveKOS = record.Bool(L"HaveKOS");
    for (const auto& [key, count] : GapCounts)
        this->*count = record.Int32(key);
    return true;
}
