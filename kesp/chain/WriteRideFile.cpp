#include "kesp/chain/WriteRideFile.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <sstream>
#include <system_error>
#include <type_traits>

#include <boost/make_shared.hpp>
#include <vector>

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/CurrentError.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "baselib/tagtree/VTagTree.h"
#include "baselib/version/ProgramVersion.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/correction/RedecodeRide.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/VDataSetExport.h"
#include "calclib/joints/VPictureList.h"
#include "calclib/options/VDetectOptions.h"
#include "calclib/overstep/VOverstepAnalysis.h"
#include "calclib/profile/VZeroLine.h"
#include "calclib/situation/VCurveList.h"
#include "calclib/situation/VSidewayList.h"
#include "kesp/chain/ChainOptions.h"
#include "kesp/chain/VMemoryMappedContainer.h"
#include "kesp/chain/VOverstepOnDisk.h"
#include "kesp/chain/VTempSection.h"

namespace
{
namespace fs = std::filesystem;

// "wayPassed" has no parameter of its own in the ride file: the RFID tags are placed by it.
constexpr std::int32_t WAY_PASSED = -1;

std::wstring ParameterName(std::int32_t code)
{
    return code == WAY_PASSED ? L"Пройденный путь" : GetParameterDisplayName(code);
}

std::wstring PathText(const fs::path& path)
{
    return StringToWString(path.string());
}

// A key file of 0 bytes: its stream failed before the first frame of the section.
bool IsEmptyFile(const fs::path& path)
{
    std::error_code error;
    return fs::is_regular_file(path, error) && fs::file_size(path, error) == 0 && !error;
}

void LogParameterWrite(const std::wstring& key)
{
    VLogStream(LogLevelDebug) << L"Записывается параметр: " << key;
}

// The detection options the section was recorded with, as its chain saved them when the section began; a section
// without them (left by an older run) takes the program's.
VOptionSet SectionOptions(const VRideDirectory& directory, std::uint64_t index)
{
    VOptionSet options = DetectOptions();
    const fs::path file = directory.TempFilePath(index, OPTIONS_KEY);
    std::error_code error;
    if (fs::is_regular_file(file, error))
        options.Load(platform::ToWide(file));
    return options;
}

// What every step of one write shares.
struct VSectionWrite
{
    const VRideDirectory& directory;
    std::uint64_t index;
    VDataSet& dataSet;
    // The frames of the ride file: those of the coordinate, up to the last frame that every parameter without
    // corrupt marks holds.
    std::uint64_t n = 0;
    // The frames the coordinate holds.
    std::uint64_t frames = 0;
    // +1 recorded with rising coordinate, -1 with falling: element i of the ride is element n-1-i of the file.
    int d = 1;
    // Whether the ride file keeps the corrupt marks of the parameters of "corrupt" and of "corruptExt".
    bool mainMarks = false;
    bool extMarks = false;
    // One mask per gap key of GAP_MASK_BITS, bit i for element i of the ride.
    std::vector<std::vector<bool>> gapMasks = std::vector<std::vector<bool>>(GAP_MASK_BITS.size());

    // The keys whose files stopped before the last frame of the coordinate (their disk ran full), with the frames
    // they kept.
    std::vector<VShortParameter> shortened = {};
    // The codes of the short files with the frames they kept, for their corrupt marks.
    std::vector<std::pair<std::int32_t, std::uint64_t>> lost = {};
    // The most frames a key file of the section holds (RideEnd): more than n when the ride drops its last frames.
    std::uint64_t recorded = 0;
    // The coordinate of the last frame of the file that the ride keeps, m.
    double lastKept = 0;

    fs::path Path(const std::wstring& key) const { return directory.TempFilePath(index, key); }
    std::uint64_t From(std::uint64_t i) const { return d > 0 ? i : n - 1 - i; }

    // Whether the ride file can mark the frames of the parameter corrupt.
    bool Marks(std::int32_t code) const
    {
        const std::optional<VCorruptBit> bit = CorruptBitOf(code);
        return bit && (bit->ext ? extMarks : mainMarks);
    }

    // The frames of the file that the ride holds, the loss noted: a short file keeps its first frames and the
    // rest are marked corrupt. Nothing when the parameter is left out: its file is empty and the ride file has no
    // corrupt marks for it. Only a parameter with marks can be shorter than the ride (RideEnd).
    std::optional<std::uint64_t> Kept(const std::wstring& key, std::int32_t code, std::uint64_t count)
    {
        if (count >= frames)
            return n;
        const std::wstring file = PathText(Path(key));
        const bool left = count == 0 && !Marks(code);
        shortened.push_back({ParameterName(code), count, frames, count == 0 ? file : std::wstring()});
        // The frames after the end of the ride are dropped with every parameter (WriteFile says so once).
        const wchar_t* outcome = left         ? L": параметр не записан"
                                 : count == 0 ? L": все кадры отмечены как сбойные"
                                 : count < n ? L": остальные кадры отмечены как сбойные"
                                             : L"";
        if (count == 0)
            VLogStream(LogLevelError) << L"Файл " << file << L" пуст при ожидаемых кадрах " << frames << outcome;
        else
            VLogStream(LogLevelError) << L"Файл " << file << L" содержит записей " << count << L" при ожидаемых "
                                      << frames << outcome;
        if (left)
            return std::nullopt;
        if (count < n)
            lost.push_back({code, count});
        return std::min(count, n);
    }
};

// The n elements of the ride into the array, in the order of the ride (reversed for a falling coordinate). The
// frames past the end of a short file keep the array's fill and are marked corrupt, as missing values are.
template <class T, class Array>
void FillArray(const VSectionWrite& w, const VMemoryMappedContainer<T>& file, Array& array, std::uint64_t kept)
{
    for (std::uint64_t i = 0; i < w.n; ++i)
    {
        const std::uint64_t from = w.From(i);
        if (from < kept)
            array.GetItem(i) = file[from];
        else
            array.SetCorrupt(i, true);
    }
}

// Arrays of 32-bit (or, for the GPS status, 16-bit) words that must hold at least n elements: a file whose
// coordinates stopped early (its disk ran full) or whose process died between two flushes has its first n.
template <class T>
void WriteWords(VSectionWrite& w, const std::wstring& key, VTemplateParameter<T>& array, std::int32_t code,
                std::uint32_t flag, bool logMissing, bool skipConstant)
{
    LogParameterWrite(key);
    VMemoryMappedContainer<T> file;
    const bool opened = file.Open(w.Path(key));
    if (!opened && !IsEmptyFile(w.Path(key)))
    {
        if (logMissing)
            VLogStream(LogLevelWarn) << L"Файл недоступен или поврежден (" << PathText(w.Path(key))
                                     << (std::is_same_v<T, std::uint16_t> ? L") - число записей "
                                                                          : L") - число кадров ")
                                     << file.Count();
        return;
    }
    if (opened && skipConstant && file.IsConstant())
        return;
    const std::optional<std::uint64_t> kept = w.Kept(key, code, file.Count());
    if (!kept)
        return;
    array.Create(w.n, flag, T{});
    FillArray(w, file, array, *kept);
    for (std::size_t m = 0; m < GAP_MASK_BITS.size(); ++m)
    {
        const VGapMaskBit& gap = GAP_MASK_BITS[m];
        if ((key == L"handCorrupt" && !gap.ext) || (key == L"handCorruptExt" && gap.ext))
        {
            w.gapMasks[m].assign(w.n, false);
            for (std::uint64_t i = 0; i < w.n; ++i)
                w.gapMasks[m][i] = (array.GetItem(i) >> gap.bit) & 1u;
        }
    }
    w.dataSet.MarkChanged(code);
}

// Float and double parameters: left out when missing, short or, unless WRITE_ZEROS, constant.
template <class T, class Array>
void WriteValues(VSectionWrite& w, const std::wstring& key, std::int32_t code, Array& (*array)(VDataSet&, std::int32_t))
{
    LogParameterWrite(key);
    VMemoryMappedContainer<T> file;
    const fs::path path = w.Path(key);
    const bool opened = file.Open(path);
    if (!opened && !IsEmptyFile(path))
    {
        VLogStream(LogLevelError) << L"Файл " << PathText(path) << L" недоступен или поврежден - число записей "
                                  << file.Count() << L" при ожидаемых " << w.n;
        return;
    }
    if (opened && file.IsConstant())
    {
        if constexpr (std::is_same_v<T, float>)
            VLogStream(LogLevelDebug) << L"Файл " << PathText(path) << L" содержит нули";
    }
    else
    {
        const std::optional<std::uint64_t> kept = w.Kept(key, code, file.Count());
        if (!kept)
            return;
        Array& values = array(w.dataSet, code);
        values.Create(w.n, 1, T{});
        FillArray(w, file, values, *kept);
        // The gradient is a slope along the travel: read from the other end it changes its sign.
        if (code == PRM_GRADIENT && w.d < 0)
            for (std::uint64_t i = 0; i < w.n; ++i)
                values.GetItem(i) = -values.GetItem(i);
        w.dataSet.MarkChanged(code);
    }
    if (file.Count() > w.frames)
        VLogStream(LogLevelWarn) << L"Файл " << PathText(path) << L" содержит записей " << file.Count()
                                 << L" при ожидаемых " << w.frames;
}

VParameter& FloatArray(VDataSet& dataSet, std::int32_t code)
{
    return dataSet.GetParameter(code);
}

VDoubleParameter& DoubleArray(VDataSet& dataSet, std::int32_t code)
{
    return dataSet.GetDoubleParameter(code);
}

void WriteFloatParameter(VSectionWrite& w, const std::wstring& key, std::int32_t code)
{
    WriteValues<float>(w, key, code, &FloatArray);
}

void WriteDoubleParameter(VSectionWrite& w, const std::wstring& key, std::int32_t code)
{
    WriteValues<double>(w, key, code, &DoubleArray);
}

// A gap file holds the reading of the joint at its frame and -1 elsewhere; a run of one value is one joint.
void WriteGapParameter(VSectionWrite& w, const std::wstring& key, std::int32_t code)
{
    LogParameterWrite(key);
    VFloatFileContainer file;
    const fs::path path = w.Path(key);
    if (!file.Open(path) && !IsEmptyFile(path))
    {
        VLogStream(LogLevelWarn) << L"Файл недоступен или поврежден (" << PathText(path) << L") - число кадров "
                                 << file.Count();
        return;
    }
    const std::optional<std::uint64_t> kept = w.Kept(key, code, file.Count());
    if (!kept)
        return;
    const auto mask = std::find_if(GAP_MASK_BITS.begin(), GAP_MASK_BITS.end(),
                                   [&](const VGapMaskBit& gap) { return key == gap.key; });
    const std::vector<bool>& corrupt = w.gapMasks[static_cast<std::size_t>(mask - GAP_MASK_BITS.begin())];
    VZazorList& list = w.dataSet.GetZazorList(code);
    list.ClearRecords();
    float previous = -1;
    for (std::uint64_t i = 0; i < w.n; ++i)
    {
        // A frame the file lost holds no joint.
        const float value = w.From(i) < *kept ? file[w.From(i)] : -1.0f;
        if (value >= 0 && value != previous)
            list.Add(VZazor(static_cast<std::int64_t>(i), value, !corrupt.empty() && corrupt[i] ? 1 : 0));
        previous = value;
    }
    list.loaded = true;
    list.message.clear();
    w.dataSet.MarkChanged(code);
}

struct VKeyCode
{
    const wchar_t* key;
    std::int32_t code;
};

// Parameter codes of the float keys of the section, in the order they are written.
const VKeyCode FLOAT_KEYS[] = {
    {L"speed", 7},     {L"pitLeft", 34},    {L"pitRight", 35},  {L"richLeft", 38}, {L"richRight", 39},
    {L"width", 31},    {L"widthFront", 32}, {L"widthBack", 33}, {L"wearLeft", 46}, {L"wearRight", 47},
    {L"tempLeft", 40}, {L"tempRight", 41},  {L"curv", 30},      {L"kurs", 26},     {L"level", 29},
    {L"gradient", 28}, {L"kren", 185},      {L"tangage", 186},  {L"gyroLat", 52},  {L"gyroLong", 53},
    {L"uskVert", 49},  {L"usrHor", 50},     {L"uskLinear", 51},
};
const VKeyCode GAP_KEYS[] = {
    {L"zazorLeft", 42},     {L"zazorRight", 43},   {L"magZazorLeft", 44},
    {L"magZazorRight", 45}, {L"railLenLeft", 171}, {L"railLenRight", 172},
};
const VKeyCode GPS_KEYS[] = {{L"gpsLat", 58}, {L"gpsLong", 59}, {L"gpsAlt", 60}, {L"gpsTime", 57}};
const VKeyCode PPR_KEYS[] = {
    {L"pprPodLeft", 68},       {L"pprPodRight", 69},    {L"pprNakLeft", 66},      {L"pprNakRight", 67},
    {L"pprWidth", 65},         {L"pprWearLeft", 70},    {L"pprWearRight", 71},    {L"pprWearIntLeft", 74},
    {L"pprWearIntRight", 75},  {L"pprWearExtLeft", 72}, {L"pprWearExtRight", 73}, {L"pprWearVertLeft", 76},
    {L"pprWearVertRight", 77},
};
const VKeyCode PPR_GAP_KEYS[] = {{L"pprZazorLeft", 241}, {L"pprZazorRight", 242}};
const VKeyCode TAIL_KEYS[] = {
    {L"pprTempRight", 254},      {L"pprTempLeft", 253},
    {L"pprImpulseLeft", 213},    {L"pprImpulseRight", 214},
    {L"pprStepVertLeft", 209},   {L"pprStepVertRight", 210},
    {L"pprStepHorLeft", 211},    {L"pprStepHorRight", 212},
    {L"pprBallastArmLeft", 228}, {L"pprBallastArmRight", 229},
    {L"pprSleeperBoxLeft", 230}, {L"pprSleeperBoxRight", 231},
    {L"pprEquivCon", 243},       {L"shnLeft02", 159},
    {L"shnRight02", 160},        {L"shnLeft07", 161},
    {L"shnRight07", 162},        {L"shnLeft15", 163},
    {L"shnRight15", 164},        {L"uskBuksXLeft", 191},
    {L"uskBuksYLeft", 192},      {L"uskBuksZLeft", 193},
    {L"uskBuksXRight", 194},     {L"uskBuksYRight", 195},
    {L"uskBuksZRight", 196},     {L"rkvLeft", 232},
    {L"rkvRight", 233},          {L"bkLeft", 234},
    {L"bkRight", 235},
};

const VKeyCode MASK_KEYS[] = {{L"corrupt", 155}, {L"corruptExt", 157}, {L"handCorrupt", 156}, {L"handCorruptExt", 158}};
const VKeyCode PPR_WORD_KEYS[] = {{L"pprFileCode", PRM_PPR_FILE_CODE}, {L"pprKadrCode", 168}, {L"pprDPP", 169}};
// Left out when their words are all equal.
const VKeyCode SKIP_WORD_KEYS[] = {
    {L"raSysCoord", PRM_RA_SYSCOORD}, {L"localTime", PRM_LOCAL_TIME}, {L"veltaTime", PRM_RIDE_TIME}};
const VKeyCode OTHER_WORD_KEYS[] = {{L"dpp", PRM_DPP}, {L"sideway", PRM_SIDEWAYS}};
const VKeyCode SHORT_WORD_KEYS[] = {{L"gpsStatus", PRM_GPS_STATUS}, {L"buttons", PRM_OP_MARKS}};
const VKeyCode DISTANCE_KEYS[] = {{L"wayPassed", WAY_PASSED}};

struct VFrameFiles
{
    std::span<const VKeyCode> keys;
    std::size_t elementSize;
};

// The key files that the ride file keeps frame by frame.
const VFrameFiles FRAME_FILES[] = {
    {FLOAT_KEYS, 4},     {GAP_KEYS, 4},        {GPS_KEYS, 8},        {PPR_KEYS, 4},
    {PPR_GAP_KEYS, 4},   {TAIL_KEYS, 4},       {MASK_KEYS, 4},       {PPR_WORD_KEYS, 4},
    {SKIP_WORD_KEYS, 4}, {OTHER_WORD_KEYS, 4}, {SHORT_WORD_KEYS, 2}, {DISTANCE_KEYS, 8},
};

// The elements of the key's file: none when it is missing.
std::uint64_t ElementCount(const VSectionWrite& w, const std::wstring& key, std::size_t elementSize)
{
    std::error_code error;
    const std::uintmax_t size = fs::file_size(w.Path(key), error);
    return error ? 0 : size / elementSize;
}

// The frames of the ride file. A parameter whose lost frames the ride file can mark corrupt keeps its first
// frames, the rest marked; a parameter without corrupt marks has no way to say that a frame was not measured, so
// the ride ends at the last frame that every such parameter holds (the frames after it are dropped). Its file,
// when empty, holds no frame to keep: the parameter is left out instead.
std::uint64_t RideEnd(VSectionWrite& w)
{
    // The reader takes the marks from the measuring system's words "corrupt" (and "corruptExt" or
    // "handCorruptExt" for the PPR values): without them no mark reaches it.
    w.mainMarks = ElementCount(w, L"corrupt", 4) > 0;
    w.extMarks = w.mainMarks && (ElementCount(w, L"corruptExt", 4) > 0 || ElementCount(w, L"handCorruptExt", 4) > 0);
    std::uint64_t end = w.frames;
    w.recorded = w.frames;
    for (const VFrameFiles& files : FRAME_FILES)
        for (const VKeyCode& k : files.keys)
        {
            const std::uint64_t count = ElementCount(w, k.key, files.elementSize);
            w.recorded = std::max(w.recorded, count);
            if (count > 0 && !w.Marks(k.code))
                end = std::min(end, count);
        }
    return end;
}

void WriteCorruptArrays(VSectionWrite& w)
{
    VDataSet& data = w.dataSet;
    for (const VKeyCode& k : MASK_KEYS)
        WriteWords(w, k.key, data.GetCorruptMaskParameter(k.code), k.code, 1, true, false);
    for (const VKeyCode& k : PPR_WORD_KEYS)
        WriteWords(w, k.key, data.GetUlongParameter(k.code), k.code, 1, true, false);
}

// The frames a short file lost are marked corrupt in the mark words that carry the parameter's flags: the ride
// file keeps a parameter's flags there.
void MarkLostFrames(VSectionWrite& w)
{
    VDataSet& data = w.dataSet;
    for (const auto& [code, kept] : w.lost)
    {
        const std::optional<VCorruptBit> bit = CorruptBitOf(code);
        if (!bit)
            continue;
        for (const std::int32_t words : {bit->ext ? 157 : 155, bit->ext ? 158 : 156})
        {
            auto& marks = data.GetCorruptMaskParameter(words);
            if (marks.GetCount() != w.n)
                continue;
            for (std::uint64_t i = 0; i < w.n; ++i)
                if (w.From(i) >= kept)
                    marks.GetItem(i) |= 1u << bit->bit;
            data.MarkChanged(words);
        }
    }
}

void WriteOperatorMarks(VSectionWrite& w)
{
    LogParameterWrite(L"buttons");
    VU16FileContainer file;
    if (!file.Open(w.Path(L"buttons")))
    {
        VLogStream(LogLevelWarn) << L"Файл недоступен или поврежден (" << PathText(w.Path(L"buttons"))
                                 << L") - число записей " << file.Count();
        return;
    }
    const std::optional<std::uint64_t> kept = w.Kept(L"buttons", PRM_OP_MARKS, file.Count());
    if (!kept)
        return;
    VOpMarkList& marks = w.dataSet.GetOpMarkList();
    for (std::uint64_t i = 0; i < w.n; ++i)
    {
        const std::uint16_t word = w.From(i) < *kept ? file[w.From(i)] : 0;
        if (word == 0)
            continue;
        VOpMark mark;
        mark.index = i;
        VOpMark::UnpackFlagsAlt(mark.flags, word);
        if (VOpMark::HasAnyFlag(mark.flags))
            marks.Add(mark);
    }
    if (marks.GetCount() > 0)
    {
        marks.loaded = true;
        w.dataSet.MarkChanged(PRM_OP_MARKS);
    }
}

// An overstep that reaches past the last frame the ride keeps was found on frames the ride file does not hold.
bool OnDroppedFrames(const VSectionWrite& w, const VOverstepAnalysis& overstep)
{
    if (w.n >= w.recorded)
        return false;
    return w.d > 0 ? std::max(overstep.GetStart(), overstep.GetEnd()) > w.lastKept
                   : std::min(overstep.GetStart(), overstep.GetEnd()) < w.lastKept;
}

void WriteOversteps(VSectionWrite& w)
{
    LogParameterWrite(L"oversteps");
    const fs::path path = w.Path(L"oversteps");
    VByteFileContainer file;
    if (!file.Open(path))
    {
        VLogStream(LogLevelWarn) << L"Файл недоступен или поврежден (" << PathText(path) << L") - число записей 0";
        return;
    }
    VOverstepCorrectionList& list = w.dataSet.GetOverstepCorrectionList();
    // An empty detection makes the fresh list a loaded one, which the records then fill in file order.
    list.AddDetected({});
    for (std::size_t at = 0; at + VOverstepOnDisk::SIZE <= file.Count(); at += VOverstepOnDisk::SIZE)
    {
        auto overstep = boost::make_shared<VOverstepAnalysis>();
        if (overstep->FromRecord(file.Data() + at) && !OnDroppedFrames(w, *overstep))
            list.Add(overstep);
    }
    list.Reindex();
    if (list.GetCount() > 0)
        w.dataSet.MarkChanged(PRM_OVRS3);
}

void WriteRfidTags(VSectionWrite& w)
{
    LogParameterWrite(L"rfid");
    VDoubleFileContainer passed;
    if (!passed.Open(w.Path(L"wayPassed")) && !IsEmptyFile(w.Path(L"wayPassed")))
        return;
    // The distances bound the ride (RideEnd): a file that holds any holds every kept frame, and a tag read on a
    // dropped frame lies past them.
    const std::optional<std::uint64_t> kept = w.Kept(L"wayPassed", WAY_PASSED, passed.Count());
    VByteFileContainer records;
    if (!kept || *kept < w.n || !records.Open(w.Path(L"rfid")))
        return;
    // A record holds the distance of its frame in single precision: the distances are searched at that precision,
    // so that a record meets its own frame exactly, the first and the last one included.
    VAbsCoordData distances;
    distances.Create(w.n, 1, 0.0);
    for (std::uint64_t i = 0; i < w.n; ++i)
        distances.GetItem(i) = static_cast<float>(passed[i]);
    VSpalaMarkerList& list = w.dataSet.GetSpalaMarkerList();
    for (std::size_t at = 0; at + 8 <= records.Count(); at += 8)
    {
        float distance = 0;
        std::uint32_t tag = 0;
        std::memcpy(&distance, records.Data() + at, 4);
        std::memcpy(&tag, records.Data() + at + 4, 4);
        const std::uint64_t found = distances.FindIndex(distance, VClamp::Off);
        if (found >= w.n)
            continue;
        list.Add({w.d > 0 ? found : w.n - 1 - found, static_cast<std::int32_t>(tag)});
        list.loaded = true;
    }
    if (list.GetCount() > 0)
    {
        list.SortByIndex();
        w.dataSet.MarkChanged(PRM_RFID);
    }
}

void WriteSideways(VSectionWrite& w)
{
    LogParameterWrite(L"sideway");
    VU32FileContainer file;
    if (!file.Open(w.Path(L"sideway")) || file.IsConstant())
        return;
    const std::optional<std::uint64_t> kept = w.Kept(L"sideway", PRM_SIDEWAYS, file.Count());
    if (!kept)
        return;
    const auto onSideway = [&](std::uint64_t i) { return w.From(i) < *kept && file[w.From(i)] == 1; };
    VSidewayList& list = w.dataSet.GetSidewayList();
    for (std::uint64_t i = 0; i < w.n;)
    {
        if (!onSideway(i))
        {
            ++i;
            continue;
        }
        std::uint64_t end = i;
        while (end < w.n && onSideway(end))
            ++end;
        list.Add({i, end < w.n ? end : w.n - 1, SIDEWAY_UNMARKED});
        i = end;
    }
    if (list.GetCount() > 0)
    {
        list.loaded = true;
        w.dataSet.MarkChanged(PRM_SIDEWAYS);
    }
}

void WriteZeroLines(VSectionWrite& w)
{
    for (const VKeyCode& k :
         {VKeyCode{L"zeroLinePlan", PRM_ZEROLINE_PLAN}, VKeyCode{L"zeroLineLevel", PRM_ZEROLINE_LEVEL}})
    {
        LogParameterWrite(k.key);
        const VPointList points = ReadZeroLineFile(w.Path(k.key));
        if (points.empty())
        {
            VLogStream(LogLevelDebug) << k.key << L" пуст";
            continue;
        }
        w.dataSet.GetZeroLine(k.code) = VZeroLine(points);
        w.dataSet.MarkChanged(k.code);
    }
}

// The sheets that the graph-sheet stage left in the section's "graph" folder.
void WriteTapePictures(VSectionWrite& w)
{
    LogParameterWrite(L"trackmeasure");
    VPictureList& list = w.dataSet.GetTrackMeasureList();
    for (const VTapeImage& image : ReadTapeImages(PathText(w.directory.TempSectionFolder(w.index))))
    {
        const std::int32_t type = TapeImageType(image.letter);
        if (type == 0)
        {
            VLogStream(LogLevelError) << L"Файл " << image.path << L": некорректный префикс типа ленты";
            continue;
        }
        VPicture picture;
        if (!LoadPictureFromFile(picture, platform::ToPath(image.path), L"", image.number,
                                 static_cast<std::uint32_t>(image.km), VDateTime::Now(), type))
        {
            VLogStream(LogLevelError) << L"Не удалось загрузить изображение из файла " << image.path;
            continue;
        }
        list.Add(picture);
    }
    w.dataSet.MarkChanged(PRM_TRACKMEASURE);
}

VAprinfo ReadAprinfo(const fs::path& path)
{
    VAprinfo aprinfo;
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 4)
        return aprinfo;
    std::uint32_t count = 0;
    std::memcpy(&count, bytes.data(), 4);
    VTagTree tree;
    if (tree.ReadBlockForm(std::span<const std::uint8_t>(bytes.data() + 4, bytes.size() - 4), count))
        aprinfo.ReadTags(tree);
    return aprinfo;
}

// The first plausible time of the "rideTime" file: after 2000-01-01 local time and before now.
VDateTime RideTime(const VSectionWrite& w, const VDateTime& described)
{
    VU32FileContainer file;
    if (!file.Open(w.Path(L"rideTime")))
        return described;
    std::tm start{};
    start.tm_year = 100;
    start.tm_mday = 1;
    start.tm_isdst = -1;
    const std::int64_t earliest = std::mktime(&start);
    const std::int64_t now = std::time(nullptr);
    for (std::size_t i = 0; i < file.Count(); ++i)
        if (file[i] > earliest && file[i] < now)
            return VDateTime::FromTimeT(file[i]);
    return described;
}

std::wstring SourceText(const VSectionWrite& w, const std::wstring& described)
{
    if (!described.empty())
        return described;
    VByteFileContainer file;
    const bool original = file.Open(w.Path(L"hadrware")) && file.Count() > 0 && file[0] == 1;
    return original ? L"сеть (кесп)" : L"сеть (ворнек)";
}

// A text as a JSON string.
std::wstring JsonString(const std::wstring& text)
{
    std::wostringstream out;
    out << L'"';
    for (const wchar_t c : text)
    {
        switch (c)
        {
        case L'"':
            out << L"\\\"";
            break;
        case L'\\':
            out << L"\\\\";
            break;
        case L'\n':
            out << L"\\n";
            break;
        case L'\r':
            out << L"\\r";
            break;
        case L'\t':
            out << L"\\t";
            break;
        default:
            if (c < 0x20)
            {
                wchar_t code[8];
                std::swprintf(code, 8, L"\\u%04x", static_cast<unsigned>(c));
                out << code;
            }
            else
                out << c;
        }
    }
    out << L'"';
    return out.str();
}

std::wstring ReportText(const std::wstring& file, const VSectionDescr& descr, const VClientInfo& ids,
                        const VAprinfo& aprinfo, double lo, double hi)
{
    const VWayCoord begin = aprinfo.GetWayCoord(lo);
    const VWayCoord end = aprinfo.GetWayCoord(hi);
    const auto number = [](auto value)
    {
        std::wostringstream out;
        out << value;
        return out.str();
    };
    const std::pair<const wchar_t*, std::wstring> members[] = {
        {L"system", L"1"},
        {L"c4f", file},
        {L"siteid", descr.road.empty() ? L"0" : descr.road},
        {L"upnom", aprinfo.dirCode},
        {L"putnom", aprinfo.wayName},
        {L"beg_km", number(begin.km)},
        {L"beg_m", number(begin.m)},
        {L"end_km", number(end.km)},
        {L"end_m", number(end.m)},
        {L"guid", ids.rideId},
        {L"fragid", ids.sessionId},
    };
    std::wstring text = L"{";
    for (const auto& [key, value] : members)
    {
        if (text.size() > 1)
            text += L", ";
        text += JsonString(key) + L": " + JsonString(value);
    }
    return text + L"}";
}

void WriteHeader(VDataSet& data, const VAprinfo& aprinfo, const VOptionSet& options, const VSectionDescr& descr,
                 const VClientInfo& ids, const VDateTime& rideTime, const std::wstring& source, int d, double first,
                 double last)
{
    const auto OptionText = [&](const wchar_t* key) { return options.GetVar(key).GetValue(); };
    data.SetRideDate(rideTime);
    data.SetTrackDistanceText(aprinfo.GetPchText((first + last) / 2));
    data.SetMoveDirection(d);
    data.SetCarNumber(OptionText(L"VPS"));
    data.SetDataSourceText(source);
    data.SetDirectionType(static_cast<std::int32_t>(descr.dirType));
    data.SetRideType(static_cast<int>(descr.rideType));
    data.SetDirectionWay(aprinfo.dirCode, aprinfo.wayName, aprinfo.dirName, aprinfo.GetStationRangeText(first, last));
    const bool withChief = descr.chief.empty();
    data.SetHeaderAddonTexts(OptionText(L"VPS"), OptionText(L"VPS_NUMBER"), OptionText(L"VPS_EKASUI"),
                             OptionText(L"VPS_VENDOR"), OptionText(L"VPS_MODEL"),
                             withChief ? OptionText(L"CHIEF") : descr.chief,
                             withChief ? OptionText(L"ACCOMPANIED") : std::wstring());
    if (!descr.dfxPath.empty())
        data.GetHeaderAddon().SetDfxPath(descr.dfxPath);
    data.GetHeaderAddon().SetProgVersion(GetProgramVersion());
    data.SetHeaderAddonIds(ids.workstationId, ids.rideId, ids.sessionId);
}

// The name goes down to the second of the section's start: a section that starts within the second of another of
// the same way takes the next second that names no file yet, so that its ride file never replaces the other's. The
// name is claimed beside it (ClaimFreeBaseName, held), until the ride file has taken its place: of programs that
// write into one folder at once, each gets a name of its own, and the claim of a write that was killed is the next
// write's; the claim its section made at its start (KeepClaimForWriter) is its own. An unclaimed name (a folder that refuses new files) is tried all the same, so that the data set tells why
// the folder refuses the file.
bool CreateClaimedFile(VDataSet& data, VFileName& fileName, VClaimHold& hold, const std::wstring& folder,
                       const VAprinfo& aprinfo, std::int64_t time)
{
    VBaseNameClaim claim = ClaimFreeBaseName(aprinfo, folder, time, L".c4f", true, true);
    fileName = VFileName(folder, claim.baseName, L".c4f");
    if (!data.CreateFile(fileName.GetFullName()))
        return false;
    hold = std::move(claim.hold);
    return true;
}

// Into the folder, or into the fallback folder when the folder refuses it.
bool CreateRideFile(VDataSet& data, VFileName& fileName, VClaimHold& hold, const std::wstring& folder,
                    const std::wstring& fallbackFolder, const VAprinfo& aprinfo, std::int64_t time,
                    const VRideFileMessage& show)
{
    if (CreateClaimedFile(data, fileName, hold, folder, aprinfo, time))
        return true;
    VLogStream(LogLevelError) << data.GetLastError();
    if (show)
        show(L"Предупреждение", data.GetLastError() + L"\nФайл будет сохранен в папку " + fallbackFolder);
    if (CreateClaimedFile(data, fileName, hold, fallbackFolder, aprinfo, time))
        return true;
    VLogStream(LogLevelError) << data.GetLastError();
    if (show)
        show(L"Ошибка", data.GetLastError());
    return false;
}
} // namespace

std::wstring ShortParametersText(const std::vector<VShortParameter>& shortened)
{
    if (shortened.empty())
        return {};
    std::wstring text = L"Потеряны кадры параметров:";
    for (const VShortParameter& parameter : shortened)
        if (parameter.dropped)
            text += L"\nПоездка сохранена до кадра " + std::to_wstring(parameter.frames) +
                    L": отброшено последних кадров " + std::to_wstring(parameter.of - parameter.frames) + L" из " +
                    std::to_wstring(parameter.of);
        else
            text += L"\n" + parameter.name + L": " +
                    (parameter.emptyFile.empty() ? std::wstring() : L"файл " + parameter.emptyFile + L" пуст, ") +
                    L"записано " + std::to_wstring(parameter.frames) + L" из " + std::to_wstring(parameter.of);
    return text;
}

namespace
{
// The curve marks of a ride file already saved whole, saved a second time with it. A marking the data refuses
// puts back what it changed and is said why; the ride and the markings made before it are saved all the same.
void SaveCurveMarks(VDataSet& data, const VOptionSet& options, const std::wstring& file)
{
    try
    {
        data.MarkCurvesByZeroLines(nullptr, PRM_CURVE_MARKS);
        if (data.GetCurveList(PRM_CURVE_MARKS).GetCount() > 0)
            data.MarkChanged(PRM_CURVE_MARKS);
        else
            VLogStream(LogLevelWarn) << L"Отсутствуют кривые для записи в файл";
        if (options.GetVar(L"SAVE_MODEL_CURVES").IsYes())
        {
            data.MarkCurvesByZeroLines(nullptr, PRM_MODEL_CURVES);
            if (data.GetCurveList(PRM_MODEL_CURVES).GetCount() > 0)
                data.MarkChanged(PRM_MODEL_CURVES);
            else
                VLogStream(LogLevelWarn) << L"Отсутствуют модельные кривые для записи в файл";
        }
    }
    catch (...)
    {
        VLogStream(LogLevelError) << L"Разметка кривых не записана в файл " << file << L": "
                                  << CurrentErrorText(VErrorText::FullText);
    }
    data.Save(file);
}

bool NamesAWay(const VAprinfo& aprinfo)
{
    return !aprinfo.dirCode.empty() && !aprinfo.wayName.empty();
}
} // namespace

bool SectionNamesItsWay(const VRideDirectory& directory, std::uint64_t index)
{
    return NamesAWay(ReadAprinfo(directory.TempFilePath(index, L"aprInfo")));
}

bool WriteFile(const VRideDirectory& directory, std::uint64_t index, VFileName& fileName, const std::wstring& folder,
               const std::wstring& fallbackFolder, std::uint32_t& frameCount, std::wstring& text,
               std::vector<VShortParameter>& shortened, const VRideFileMessage& show)
{
    text.clear();
    shortened.clear();
    const VAprinfo aprinfo = ReadAprinfo(directory.TempFilePath(index, L"aprInfo"));
    const VSectionDescr descr = directory.ReadSectionDescr(index);
    const VClientInfo ids = directory.ReadSectionIds(index);
    // A ride file names its way. A section that names none keeps its data and is told for what it lacks, before any
    // file is made for it.
    if (!NamesAWay(aprinfo))
    {
        text = L"Для участка не указаны направление и путь. Файл не может быть сохранён";
        VLogStream(LogLevelError) << text;
        return false;
    }
    const VOptionSet options = SectionOptions(directory, index);
    fileName = MakeRideFileName(folder, aprinfo, descr.fileTime.ToTimeT());

    // The claim of the file's name, held until the file has taken its place: it goes after the data set that writes
    // the file.
    VClaimHold claim;
    auto data = std::make_shared<VDataSet>();
    VSectionWrite w{directory, index, *data};
    VDateTime rideTime = RideTime(w, descr.rideTime);
    const std::wstring source = SourceText(w, descr.source);

    VDoubleFileContainer coords;
    const fs::path coordPath = w.Path(L"absCoord");
    const bool coordsOpened = coords.Open(coordPath);
    // A file shorter than one coordinate holds no frame either.
    if (!coordsOpened || coords.Count() == 0)
    {
        text = (coordsOpened || IsEmptyFile(coordPath) ? L"Файл " + PathText(coordPath) + L" пуст. " : std::wstring()) +
               L"Отсутствует абсолютная координата. Файл не может быть сохранён";
        VLogStream(LogLevelError) << text;
        return false;
    }
    w.frames = coords.Count();
    w.n = RideEnd(w);
    frameCount = static_cast<std::uint32_t>(w.n);
    const double first = coords[0];
    const double last = coords[w.n - 1];
    w.d = first < last ? 1 : -1;
    w.lastKept = last;
    const double lo = std::min(first, last);
    const double hi = std::max(first, last);
    VAbsCoordData& absCoord = data->GetAbsCoord();
    absCoord.Create(w.n, 1, 0.0);
    FillArray(w, coords, absCoord, w.n);
    coords.Close();
    data->MarkChanged(PRM_ABS_COORD);

    WriteCorruptArrays(w);
    WriteOperatorMarks(w);
    WriteOversteps(w);
    for (const VKeyCode& k : FLOAT_KEYS)
        WriteFloatParameter(w, k.key, k.code);
    for (const VKeyCode& k : GAP_KEYS)
        WriteGapParameter(w, k.key, k.code);
    WriteWords(w, L"gpsStatus", data->GetGpsStatus(), PRM_GPS_STATUS, 1, true, true);
    for (const VKeyCode& k : GPS_KEYS)
        WriteDoubleParameter(w, k.key, k.code);
    for (const VKeyCode& k : PPR_KEYS)
        WriteFloatParameter(w, k.key, k.code);
    for (const VKeyCode& k : PPR_GAP_KEYS)
        WriteGapParameter(w, k.key, k.code);
    for (const VKeyCode& k : TAIL_KEYS)
        WriteFloatParameter(w, k.key, k.code);
    WriteRfidTags(w);
    WriteWords(w, L"dpp", data->GetUlongParameter(PRM_DPP), PRM_DPP, 0, false, false);
    for (const VKeyCode& k : SKIP_WORD_KEYS)
        WriteWords(w, k.key, data->GetUlongParameter(k.code), k.code, 0, false, true);
    WriteSideways(w);
    WriteZeroLines(w);
    WriteTapePictures(w);
    MarkLostFrames(w);
    shortened = w.shortened;
    if (w.recorded > w.frames)
        shortened.insert(shortened.begin(), {GetParameterDisplayName(PRM_ABS_COORD), w.frames, w.recorded, {}});
    if (w.n < w.frames)
    {
        shortened.push_back({GetParameterDisplayName(PRM_ABS_COORD), w.n, w.frames, {}, true});
        VLogStream(LogLevelError) << L"Поездка сохранена до кадра " << w.n << L" из " << w.frames
                                  << L": не все параметры без отметок сбоя записаны до конца";
    }

    data->GetAprinfo() = aprinfo;
    data->MarkChanged(PRM_APRINFO);
    data->AddHistoryOfKind(-1, L"Файл создан " + VDateTime::Now().FormatDot(VTimeKind::Seconds) +
                                   L" программой Кесп версии " + GetProgramVersion());
    if (options.GetVar(L"SAVE_CORRECTED_COORDINATE").IsYes())
        data->AddHistory(L"В файл сохранена скорректированная координата");
    data->MarkChanged(PRM_HISTORY);
    data->GetOptionsText().text = Utf8ToWString(options.GetText(VLineEnd::Lf));
    data->MarkChanged(PRM_OPTIONS);
    if (rideTime.ToTimeT() < 1)
        rideTime = descr.fileTime;

    if (!CreateRideFile(*data, fileName, claim, folder, fallbackFolder, aprinfo, descr.fileTime.ToTimeT(), show))
        return false;
    WriteHeader(*data, aprinfo, options, descr, ids, rideTime, source, w.d, first, last);
    std::wstring start;
    data->FillStartCoordinates(start);
    VLogStream(LogLevelInfo) << start;
    data->AddHistory(start);

    bool saved = false;
    try
    {
        saved = data->Save(fileName.GetFullName());
        text = data->GetLastError();
    }
    catch (const VException& error)
    {
        text = error.GetFullText();
    }
    if (!saved)
    {
        // A file that holds less than its header says is no ride file: it goes, and the section keeps the frames
        // for the next write (a start after the disk has room again makes the one file of the ride).
        text = L"Файл поездки записан не полностью и удалён, данные участка сохранены" +
               (text.empty() ? std::wstring() : L"\n" + text);
        VLogStream(LogLevelError) << text;
        data.reset();
        std::error_code ignored;
        fs::remove(platform::ToPath(fileName.GetFullName()), ignored);
        return false;
    }
    text = ReportText(fileName.GetFullName(), descr, ids, aprinfo, lo, hi);

    if (options.GetVar(L"SAVE_CURVE_MARKS").IsYes())
        SaveCurveMarks(*data, options, fileName.GetFullName());
    return saved;
}

std::vector<VWrittenRideFile> WriteRideFiles(const VRideDirectory& directory, const std::wstring& folder,
                                             const std::wstring& fallbackFolder, const VRideFileMessage& show)
{
    std::vector<VWrittenRideFile> results;
    for (const std::uint64_t section : directory.ListTempSections(true))
    {
        VWrittenRideFile result;
        result.section = section;
        // A section the writer fails on keeps its data; the next one is written all the same.
        try
        {
            result.written = WriteFile(directory, section, result.file, folder, fallbackFolder, result.frameCount,
                                       result.text, result.shortened, show);
        }
        catch (...)
        {
            result.written = false;
            result.text = CurrentErrorText(VErrorText::FullText);
            VLogStream(LogLevelError) << result.text;
        }
        if (result.written)
        {
            VLogStream(LogLevelInfo) << L"Записан файл " << result.file.GetFullName() << L", кадров "
                                     << result.frameCount;
            directory.RemoveTempSection(section);
        }
        else
        {
            VLogStream(LogLevelError) << L"Файл участка " << section
                                      << L" не записан, временные файлы участка сохранены в папке "
                                      << PathText(directory.TempSectionFolder(section));
            // Kept, the claim would hold the name until the program ends: the next write claims it again.
            directory.ReleaseSectionClaim(section);
        }
        results.push_back(std::move(result));
    }
    return results;
}
