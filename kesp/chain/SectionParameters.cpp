/*
 * Copies the section's key files, one element per frame, into the arrays and joint lists of the
 * data set. RideEnd comes first, because the number of frames it returns is the length that the
 * arrays are created with. WriteCorruptArrays must run before WriteMeasuredParameters, since it
 * fills gapMasks, from which the joints take their hand-set marks. MarkLostFrames needs the mark
 * arrays in place too, and adds to them the bits of the parameters listed in w.lost.
 */
#include "kesp/chain/SectionParameters.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <type_traits>
#include <vector>

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"

namespace ride_file
{
namespace
{
namespace fs = std::filesystem;

// Arrays of 32-bit (or, for the GPS status, 16-bit) words that must hold at least n elements: a file whose
// coordinates stopped early (its disk ran full) or whose process died between two flushes has its first n.
template <class T>
void WriteWords(VSectionWrite& w, const std::wstring& key, VTemplateParameter<T>& array, std::int32_t code,
                std::uint32_t flag, bool logMissing, bool skipConstant)
{
    LogParameterWrite(key);
    VMemoryMappedContainer<T> file;
    const bool opened = file.Open(w.Path(key));
    // Only a file that failed to open and is not merely empty ends here. An empty one goes on to
    // Kept with its count, and Kept decides whether the parameter is written.
    if (!opened && !IsEmptyFile(w.Path(key)))
    {
        if (logMissing)
            VLogStream(LogLevelWarn) << L"Файл недоступен или поврежден (" << PathText(w.Path(key))
                                     << (std::is_same_v<T, std::uint16_t> ? L") - число записей "
                                                                          : L") - число кадров ")
                                     << file.Count();
        return;
    }
    // For the keys that ask for it, a file of equal words is left out before the array is created
    // or marked as changed.
    if (opened && skipConstant && file.IsConstant())
        return;
    const std::optional<std::uint64_t> kept = w.Kept(key, code, file.Count());
    if (!kept)
        return;
    // The array gets the full length n even when the file is short, so that it can be indexed by
    // ride frame; kept tells FillArray how much the file holds.
    array.Create(w.n, flag, T{});
    FillArray(w, file, array, *kept);
    for (std::size_t m = 0; m < GAP_MASK_BITS.size(); ++m)
    {
        const VGapMaskBit& gap = GAP_MASK_BITS[m];
        // Only the two hand-set files feed the joints' masks, and the ext flag of each gap says
        // which of them holds its bit. The masks are taken from the filled array, not from the
        // file, so they are indexed by ride frame as the joints are.
        if ((key == L"handCorrupt" && !gap.ext) || (key == L"handCorruptExt" && gap.ext))
        {
            w.gapMasks[m].assign(w.n, false);
            // The shift brings the gap's bit to the lowest place: for bit 3 the word 8 gives 1 and
            // the word 7 gives 0.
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
    // A constant file gets no array and no change mark, but it still reaches the length check at
    // the end.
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
        // The accessor passed in picks the float or the double store, which lets both element
        // types share this code.
        Array& values = array(w.dataSet, code);
        values.Create(w.n, 1, T{});
        FillArray(w, file, values, *kept);
        // The gradient is a slope along the travel: read from the other end it changes its sign.
        if (code == PRM_GRADIENT && w.d < 0)
            for (std::uint64_t i = 0; i < w.n; ++i)
                values.GetItem(i) = -values.GetItem(i);
        w.dataSet.MarkChanged(code);
    }
    // The comparison is with the section's frames, not with n: when a ride of 1000 frames is cut
    // to 900, a file of 1000 gives no warning and one of 1001 does.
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
    // The key must have an entry in GAP_MASK_BITS, because its position there is the index into
    // gapMasks. An empty mask means that the hand-set words were not written, and the joints are
    // then added unmarked.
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
        // A joint starts where the reading changes to a new non-negative value: -1, 12, 12, -1, 12
        // gives joints at frames 1 and 4. Since previous starts at -1, a reading on frame 0 counts
        // as well.
        if (value >= 0 && value != previous)
            list.Add(VZazor(static_cast<std::int64_t>(i), value, !corrupt.empty() && corrupt[i] ? 1 : 0));
        // Updated on the -1 frames too; otherwise two separate joints with the same reading would
        // merge into one.
        previous = value;
    }
    list.loaded = true;
    list.message.clear();
    w.dataSet.MarkChanged(code);
}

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
// Used only for counting in RideEnd: dpp is written by its own call in WriteWordParameters, and
// sideway becomes a list in WriteSideways.
const VKeyCode OTHER_WORD_KEYS[] = {{L"dpp", PRM_DPP}, {L"sideway", PRM_SIDEWAYS}};
// Words of 16 bits, also listed only for counting: gpsStatus is written by name with the GPS
// values, and buttons by WriteOperatorMarks.
const VKeyCode SHORT_WORD_KEYS[] = {{L"gpsStatus", PRM_GPS_STATUS}, {L"buttons", PRM_OP_MARKS}};
// The distances are not written as an array here, but counting them lets the ride end where they
// do, which WriteRfidTags relies on.
const VKeyCode DISTANCE_KEYS[] = {{L"wayPassed", WAY_PASSED}};

// Ties a table of keys to the width of its files' elements, so that RideEnd can count frames from
// file sizes without opening the files.
struct VFrameFiles
{
    std::span<const VKeyCode> keys;
    // In bytes, and it must match the file: 8-byte values listed as 4 would count as twice the
    // frames.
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
    // With an error code the call does not throw, and a missing file counts as 0. The division
    // drops an unfinished last element: 10 bytes of 4-byte words make 2.
    std::error_code error;
    const std::uintmax_t size = fs::file_size(w.Path(key), error);
    return error ? 0 : size / elementSize;
}
} // namespace

std::uint64_t RideEnd(VSectionWrite& w)
{
    // The reader takes the marks from the measuring system's words "corrupt" (and "corruptExt" or
    // "handCorruptExt" for the PPR values): without them no mark reaches it.
    w.mainMarks = ElementCount(w, L"corrupt", 4) > 0;
    // The ext words do not suffice alone: while "corrupt" is missing or empty, this stays false.
    w.extMarks = w.mainMarks && (ElementCount(w, L"corruptExt", 4) > 0 || ElementCount(w, L"handCorruptExt", 4) > 0);
    std::uint64_t end = w.frames;
    w.recorded = w.frames;
    for (const VFrameFiles& files : FRAME_FILES)
        for (const VKeyCode& k : files.keys)
        {
            const std::uint64_t count = ElementCount(w, k.key, files.elementSize);
            // The longest file sets recorded, and the shortest one without marks sets the end.
            // With 1000 frames, an unmarked file of 900 and another of 1200, the ride ends at 900
            // and recorded is 1200; OnDroppedFrames compares the kept frames with it.
            w.recorded = std::max(w.recorded, count);
            // A missing or empty file must not bound the ride, or a single absent parameter would
            // cut it to no frames at all.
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

void MarkLostFrames(VSectionWrite& w)
{
    VDataSet& data = w.dataSet;
    for (const auto& [code, kept] : w.lost)
    {
        const std::optional<VCorruptBit> bit = CorruptBitOf(code);
        // A parameter without a corrupt bit has nowhere to note the loss, so it is passed over.
        if (!bit)
            continue;
        // The bit goes into both the measuring system's words and the hand-set ones: 157 and 158
        // when ext is set, otherwise 155 and 156.
        for (const std::int32_t words : {bit->ext ? 157 : 155, bit->ext ? 158 : 156})
        {
            auto& marks = data.GetCorruptMaskParameter(words);
            // An array of another length was not filled for this ride, for example because its
            // file was left out, and must not be indexed by ride frame.
            if (marks.GetCount() != w.n)
                continue;
            // The loss is judged by file position, so it falls on the right frames in either
            // direction: in file order, with n 1000 and kept 900, frames 900 to 999 are marked.
            // Bits already set stay.
            for (std::uint64_t i = 0; i < w.n; ++i)
                if (w.From(i) >= kept)
                    marks.GetItem(i) |= 1u << bit->bit;
            data.MarkChanged(words);
        }
    }
}

void WriteMeasuredParameters(VSectionWrite& w)
{
    for (const VKeyCode& k : FLOAT_KEYS)
        WriteFloatParameter(w, k.key, k.code);
    // The joints read gapMasks here, so the hand-set words must have been written by now.
    for (const VKeyCode& k : GAP_KEYS)
        WriteGapParameter(w, k.key, k.code);
    WriteWords(w, L"gpsStatus", w.dataSet.GetGpsStatus(), PRM_GPS_STATUS, 1, true, true);
    for (const VKeyCode& k : GPS_KEYS)
        WriteDoubleParameter(w, k.key, k.code);
    for (const VKeyCode& k : PPR_KEYS)
        WriteFloatParameter(w, k.key, k.code);
    for (const VKeyCode& k : PPR_GAP_KEYS)
        WriteGapParameter(w, k.key, k.code);
    for (const VKeyCode& k : TAIL_KEYS)
        WriteFloatParameter(w, k.key, k.code);
}

void WriteWordParameters(VSectionWrite& w)
{
    // Written even when all its words are equal, unlike the keys below; for both, a missing file
    // is passed over without a warning.
    WriteWords(w, L"dpp", w.dataSet.GetUlongParameter(PRM_DPP), PRM_DPP, 0, false, false);
    for (const VKeyCode& k : SKIP_WORD_KEYS)
        WriteWords(w, k.key, w.dataSet.GetUlongParameter(k.code), k.code, 0, false, true);
}
} // namespace ride_file
