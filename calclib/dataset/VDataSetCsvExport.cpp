// The measurements of a ride frame by frame as a CSV table, the code lists of the export and recount dialogs,
// the re-decoding file name and the per-frame values of the curve statistics.

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <iomanip>
#include <vector>

#include "baselib/folders/VFileName.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/progress/VProgressInterface.h"
#include "baselib/strlib/VTextFileWriter.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/VDataSetCodes.h"
#include "calclib/dataset/VDataSetExport.h"
#include "calclib/options/VDetectOptions.h"
#include "calclib/situation/VSidewayList.h"

namespace
{
// The unsigned codes that get a value column (DPP has a column of its own).
constexpr std::array<std::int32_t, 10> UlongValueCodes{167, 168, 169, 219, 220, 221, 222, 240, 244, 245};
// The main corrupt masks take CorruptMaskText, the extra ones ExtCorruptMaskText.
constexpr std::array<std::int32_t, 4> CorruptMaskOrder{155, 157, 156, 158};

// Decides which decoder a mask column takes. The two decoders read the same bit differently: 0x2
// is "W " in CorruptMaskText and "NkL " in ExtCorruptMaskText, so a code added to CorruptMaskOrder
// has to be sorted here as well.
bool IsExtraMask(std::int32_t code)
{
    return code == 157 || code == 158;
}

template <std::size_t N> bool Contains(const std::array<std::int32_t, N>& codes, std::int32_t code)
{
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// The kind is settled once, while the header is written, so the row loop need not search the code
// lists again for each cell.
enum class VValueKind
{
    Float,
    Double,
    Ulong,
};

struct VValueColumn
{
    std::int32_t code = 0;
    VValueKind kind = VValueKind::Float;
};

// The separator goes before the text, so the first cell of a line is written without this function
// and no line ends in a separator.
void WriteCell(VTextFileWriter& writer, const std::wstring& separator, const std::wstring& text)
{
    writer << separator << text;
}

// Coordinates and metres get a format of their own, so that a cell does not depend on the column before it.
void WriteCoordinateCell(VTextFileWriter& writer, const std::wstring& separator, double value)
{
    writer << separator << std::fixed << std::setprecision(6) << value;
}

// The steady clock is not moved by changes of the system time, so the duration cannot come out
// negative.
double ElapsedSeconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
} // namespace

// Names follow the order of the table, not of the bits: 0x4200 gives "WF H ", since 0x4000 stands
// before 0x200. Each name brings its own trailing space. A bit that is not in the table, such as
// 0x1 or 0x1000, adds nothing, and a zero mask gives an empty text.
std::wstring CorruptMaskText(std::uint32_t mask)
{
    static const std::array<std::pair<std::uint32_t, const wchar_t*>, 16> Flags{{
        {0x2, L"W "},
        {0x4, L"L "},
        {0x8, L"DSh "},
        {0x10, L"DLg "},
        {0x20, L"G "},
        {0x40, L"PL "},
        {0x80, L"PR "},
        {0x4000, L"WF "},
        {0x200, L"H "},
        {0x400, L"RL "},
        {0x800, L"RR "},
        {0x2000, L"K "},
        {0x100, L"WB "},
        {0x10000, L"Wr "},
        {0x20000, L"WrL "},
        {0x40000, L"WrR "},
    }};
    std::wstring text;
    for (const auto& [bit, name] : Flags)
        if ((mask & bit) != 0)
            text += name;
    return text;
}

// Reads two bits only, so 0x3 gives "W NkL " and higher bits leave no trace in the text.
std::wstring ExtCorruptMaskText(std::uint32_t mask)
{
    std::wstring text;
    if ((mask & 0x1) != 0)
        text += L"W ";
    if ((mask & 0x2) != 0)
        text += L"NkL ";
    return text;
}

// ExportCsv asks this before it looks at the double and unsigned lists, so a code found here gets
// a float column even if another list names it too.
bool IsValueParameterCode(std::int32_t code)
{
    return Contains(dataset_codes::FloatMapCodes, code) || Contains(dataset_codes::FixedSeriesCodes, code);
}

// The prefix needs both the option set and a car that is not empty; otherwise the name starts
// directly with the direction code, with no stray underscore in front. The number comes last, in
// base 36, which keeps a long value such as a time short.
std::wstring MakeRedecodeFileName(const VAprinfo& aprinfo, std::int64_t number, const VDetectOptions& options)
{
    std::wstring name;
    const std::wstring& car = options.GetVar(L"VPS").GetValue();
    if (options.GetVar(L"APPEND_VPS_TO_FILENAME").IsYes() && !car.empty())
        name = car + L"_";
    return name + aprinfo.dirCode + L"_" + aprinfo.wayName + L"_" + ToBase36String(number);
}

// The time takes the place of the number, and the options come from the shared instance, which
// passes through CheckInitialized first.
std::wstring MakeRideOutputName(const VAprinfo& aprinfo, std::int64_t time)
{
    return MakeRedecodeFileName(aprinfo, time, VDetectOptions::CheckInitialized(VDetectOptions::Instance()));
}

VFileName MakeRideFileName(const std::wstring& folder, const VAprinfo& aprinfo, std::int64_t time)
{
    return VFileName(folder, MakeRideOutputName(aprinfo, time), L".c4f");
}

// Works in four stages: load, check the range, write the header, write the rows. Returns the
// number of rows; 0 also stands for a refusal, decided before the writer is touched. Header and
// rows must produce the same columns in the same order, so a new column needs a change in both. A
// thinning of 0 is off. Sideway mode 1 blanks the rows on sideways, mode 2 leaves them out, and
// other values ignore sideways.
std::uint64_t VDataSet::ExportCsv(VTextFileWriter& writer, const std::set<std::int32_t>& codes,
                                  std::uint64_t frameThinning, double metreThinning, const VWaySection& range,
                                  int sidewayMode, const std::wstring& separator, VProgressInterface* progress)
{
    GetProgramLog().Write(VLogRecord(L"Запись измерений файла " + GetFileName() + L" в CSV", LogLevelInfo));
    if (progress)
        progress->SetMessage(0, L"Загрузка параметров");
    // The fault flags, the marks and the counters place and flag every row: one of them lost refuses the export.
    if (!LoadUnlessLost({PRM_CORRUPT, PRM_ABS_COORD, PRM_OP_MARKS, PRM_DPP, PRM_GPS_STATUS, PRM_RA_SYSCOORD}))
        return 0;
    // The rows are placed by the passport: the text of its failed load is the export's.
    std::wstring passportText;
    // The text is kept aside because the loads that follow may overwrite lastError before the
    // passport is checked.
    if (!IsLoaded(PRM_APRINFO) && !Load(PRM_APRINFO))
        passportText = lastError;
    if (progress)
        progress->SetRange(0, static_cast<unsigned>(codes.size()));
    for (std::int32_t code : codes)
    {
        const std::wstring& name = GetParameterDisplayName(code);
        if (progress)
            progress->SetMessage(0, L"Загрузка параметров: " + name);
        // A chosen parameter that does not load costs only a warning: the header tests IsLoaded
        // again and leaves its column out.
        if (!Load(code))
            GetProgramLog().Write(VLogRecord(name + L": " + lastError, LogLevelWarn));
        if (progress)
            progress->Step(0);
    }
    // Modes 1 and 2 use the sideway list when the ride has one; without it no frame is on a sideway. One that was
    // lost refuses the export: the frames on sideways would be written as the main way's.
    const bool bySideways = sidewayMode == 1 || sidewayMode == 2;
    if (bySideways && !LoadUnlessLost({PRM_SIDEWAYS}))
        return 0;
    const bool useSideways = bySideways && IsLoaded(PRM_SIDEWAYS);

    // The code below reads item 0 and the last item of the coordinate and converts through the
    // passport, so both must be present and the ride must have at least one frame.
    if (!IsLoaded(PRM_ABS_COORD) || !IsLoaded(PRM_APRINFO) || absCoord.GetCount() == 0)
    {
        if (!passportText.empty())
            lastError = passportText;
        return 0;
    }

    // The range, before anything is written: one wholly outside the ride would otherwise give one edge frame.
    double from = aprinfo.GetAbsCoord(range.start, VAprinfoKmRecord::VClamp::Unclamped);
    double to = aprinfo.GetAbsCoord(range.end, VAprinfoKmRecord::VClamp::Unclamped);
    // The section's start may lie at the larger coordinate, while the overlap test and the frame
    // search below take from as the lower bound.
    if (from > to)
        std::swap(from, to);
    const double first = std::min(absCoord.GetItem(0), absCoord.GetLast());
    const double last = std::max(absCoord.GetItem(0), absCoord.GetLast());
    // Touching counts as overlap: for a ride from 1000 to 5000 a range of 0 to 999 is refused, and
    // one of 0 to 1000 is accepted.
    if (to < first || from > last)
    {
        lastError = L"Участок экспорта вне поездки";
        GetProgramLog().Write(VLogRecord(lastError, LogLevelWarn));
        return 0;
    }

    // What failed to load before is no error of a table that is written.
    lastError.clear();
    // Header.
    const bool hasDpp = IsLoaded(PRM_DPP);
    // The first cell has no separator before it; every later column writes its own.
    writer << L"Номер кадра";
    if (hasDpp)
        WriteCell(writer, separator, GetParameterDisplayName(PRM_DPP));
    WriteCell(writer, separator, GetParameterDisplayName(PRM_ABS_COORD));
    WriteCell(writer, separator, L"км");
    WriteCell(writer, separator, L"м");
    std::vector<std::int32_t> masks;
    // Masks, operator marks and the ugon lists get a column whenever they are loaded, whether or
    // not codes names them. The vector records which columns the header received, and the rows
    // walk the same vector.
    for (std::int32_t code : CorruptMaskOrder)
        if (IsLoaded(code))
        {
            masks.push_back(code);
            WriteCell(writer, separator, GetParameterDisplayName(code));
        }
    const bool hasOpMarks = IsLoaded(PRM_OP_MARKS);
    if (hasOpMarks)
        WriteCell(writer, separator, GetParameterDisplayName(PRM_OP_MARKS));
    std::vector<std::int32_t> ugons;
    for (std::int32_t code : dataset_codes::UgonCodes)
        if (IsLoaded(code))
        {
            ugons.push_back(code);
            WriteCell(writer, separator, GetParameterDisplayName(code));
        }
    std::vector<VValueColumn> values;
    // Columns come in ascending order of code, as the set yields them. A code that fits none of
    // the three kinds gets no cell here; the plan, the GPS status, the gap lists and RFID have
    // their own columns further on.
    for (std::int32_t code : codes)
    {
        if (!IsLoaded(code))
            continue;
        if (IsValueParameterCode(code))
            values.push_back({code, VValueKind::Float});
        else if (Contains(dataset_codes::DoubleCodes, code))
            values.push_back({code, VValueKind::Double});
        else if (Contains(UlongValueCodes, code))
            values.push_back({code, VValueKind::Ulong});
        else
            continue;
        WriteCell(writer, separator, GetParameterDisplayName(code));
    }
    // Being loaded is not enough for these columns. The GPS status, for one, is requested at the
    // start of each export, so without the test on codes it would appear unasked.
    const auto chosen = [&codes, this](std::int32_t code) { return codes.contains(code) && IsLoaded(code); };
    const bool hasPlan = chosen(PRM_PLAN);
    if (hasPlan)
    {
        WriteCell(writer, separator, GetParameterDisplayName(PRM_PLAN) + L" (X)");
        WriteCell(writer, separator, GetParameterDisplayName(PRM_PLAN) + L" (Y)");
    }
    const bool hasGpsStatus = chosen(PRM_GPS_STATUS);
    if (hasGpsStatus)
        WriteCell(writer, separator, GetParameterDisplayName(PRM_GPS_STATUS));
    std::vector<std::int32_t> gaps;
    for (std::int32_t code : dataset_codes::ZazorCodes)
        if (chosen(code))
        {
            gaps.push_back(code);
            WriteCell(writer, separator, GetParameterDisplayName(code));
        }
    const bool hasRfid = chosen(PRM_RFID);
    if (hasRfid)
        WriteCell(writer, separator, GetParameterDisplayName(PRM_RFID));
    writer.WriteLineEnds(1);

    // Frames.
    const std::uint64_t k0 = absCoord.FindIndex(from, VClamp::On);
    const std::uint64_t k1 = absCoord.FindIndex(to, VClamp::On);
    // Both end frames belong to the range, hence the 1: frames 100 to 199 make 100.
    const std::uint64_t span = k1 - k0 + 1;
    if (progress)
        progress->SetRange(0, static_cast<unsigned>(span));
    const auto start = std::chrono::steady_clock::now();

    // Frames that an entry of the sideway list holds, both ends included.
    std::vector<bool> onSideway;
    // Marking the frames once turns the test in the row loop into a single lookup. An entry that
    // runs past the last frame is cut at the size of the vector.
    if (useSideways)
    {
        onSideway.assign(absCoord.GetCount(), false);
        for (const VSideway& entry : GetSidewayList().GetEntries())
            for (std::uint64_t i = entry.start; i <= entry.end && i < onSideway.size(); ++i)
                onSideway[i] = true;
    }

    std::uint64_t rows = 0;
    // BAD_INDEX means that no row is written yet, so thinning cannot drop the first frame of the
    // range.
    std::uint64_t lastWritten = BAD_INDEX;
    for (std::uint64_t k = k0; k <= k1; ++k)
    {
        const double x = absCoord.GetItem(k);
        // Distances are taken from the last written row, not from the previous frame. With
        // frameThinning 10 and a start at 100 the rows are 100, 110, 120. When both thinnings are
        // set, a frame has to satisfy both.
        if (lastWritten != BAD_INDEX)
        {
            if (frameThinning != 0 && k - lastWritten < frameThinning)
                continue;
            if (metreThinning > 0 && metreThinning > x - absCoord.GetItem(lastWritten))
                continue;
        }
        const bool sideway = useSideways && onSideway[k];
        // A dropped frame does not move lastWritten, so after a sideway the thinning still counts
        // from the last row before it.
        if (sideway && sidewayMode == 2)
            continue;
        // A row on a sideway in mode 1: value cells 0, list cells empty.
        const bool zeroRow = sideway && sidewayMode == 1;
        const VWayCoord way = aprinfo.GetWayCoord(x);

        // Frames are numbered from 1 in the table and from 0 in memory.
        writer << k + 1;
        if (hasDpp)
        {
            const VUlongParameter& dpp = GetUlongParameter(PRM_DPP);
            // Written before the length test, so a series shorter than the coordinate leaves an
            // empty cell and the columns after it stay in place.
            writer << separator;
            if (k < dpp.GetCount())
                writer << dpp.GetItem(k);
        }
        WriteCoordinateCell(writer, separator, x);
        writer << separator << way.km;
        WriteCoordinateCell(writer, separator, way.m);
        for (std::int32_t code : masks)
        {
            const VUlongParameter& mask = GetCorruptMaskParameter(code);
            // A frame past the end of the mask reads as 0 and so gets an empty text.
            const std::uint32_t word = k < mask.GetCount() ? mask.GetItem(k) : 0;
            WriteCell(writer, separator, IsExtraMask(code) ? ExtCorruptMaskText(word) : CorruptMaskText(word));
        }
        if (hasOpMarks)
        {
            writer << separator;
            // -1 is treated like a failed search, so a zeroed row and a frame without a mark both
            // leave the cell empty. The ugon, gap and RFID cells work the same way.
            const std::int64_t at = zeroRow ? -1 : opMarks.FindByIndex(k);
            if (at >= 0)
                writer << OpMarkSideText(opMarks.GetItem(static_cast<std::uint64_t>(at)));
        }
        for (std::int32_t code : ugons)
        {
            writer << separator;
            const VUgonList& list = GetUgonList(code);
            const std::int64_t at = zeroRow ? -1 : list.FindByIndex(k);
            if (at >= 0)
                writer << std::fixed << std::setprecision(6) << list.GetItem(static_cast<std::uint64_t>(at)).value;
        }
        for (const VValueColumn& column : values)
        {
            writer << separator;
            switch (column.kind)
            {
            case VValueKind::Float:
            {
                const VParameter& series = GetParameter(column.code);
                if (k < series.GetCount())
                    writer << std::fixed << std::setprecision(6) << (zeroRow ? 0.0f : series.GetItem(k));
                break;
            }
            case VValueKind::Double:
            {
                const VDoubleParameter& series = GetDoubleParameter(column.code);
                // Doubles take 15 decimals where floats take 6. Past the end of the series the
                // cell stays empty, even in a zeroed row.
                if (k < series.GetCount())
                    writer << std::fixed << std::setprecision(15) << (zeroRow ? 0.0 : series.GetItem(k));
                break;
            }
            case VValueKind::Ulong:
            {
                const VUlongParameter& series = GetUlongParameter(column.code);
                if (k >= series.GetCount())
                    break;
                // Comes before the time formatting, so that a zeroed row shows 0 in a time column
                // and not the date that time value 0 stands for.
                if (zeroRow)
                {
                    writer << 0;
                    break;
                }
                if (column.code == PRM_LOCAL_TIME || column.code == PRM_RIDE_TIME)
                    writer << VDateTime::FromTimeT(series.GetItem(k)).FormatDot(VTimeKind::Seconds);
                else
                    writer << series.GetItem(k);
                break;
            }
            }
        }
        if (hasPlan)
        {
            // Past the end of the plan a default point is written, so these two cells are never
            // left empty.
            const VPlanePoint point = k < plan.GetCount() ? plan.GetItem(k) : VPlanePoint{};
            WriteCoordinateCell(writer, separator, point.x);
            WriteCoordinateCell(writer, separator, point.y);
        }
        if (hasGpsStatus)
        {
            writer << separator;
            if (k < gpsStatus.GetCount())
                writer << gpsStatus.GetItem(k);
        }
        for (std::int32_t code : gaps)
        {
            writer << separator;
            // at() throws for a missing key; gaps holds only codes that passed the IsLoaded test
            // in the header.
            const VZazorList& list = zazorLists.at(code);
            const std::int64_t at = zeroRow ? -1 : list.FindByIndex(k);
            if (at >= 0)
                writer << std::fixed << std::setprecision(6)
                       << list.GetItem(static_cast<std::uint64_t>(at)).GetValue();
        }
        if (hasRfid)
        {
            writer << separator;
            const std::int64_t at = zeroRow ? -1 : spalaMarkers.FindByIndex(k);
            if (at >= 0)
                writer << spalaMarkers.GetItem(static_cast<std::uint64_t>(at)).value;
        }
        writer.WriteLineEnds(1);
        ++rows;
        // Reached by written rows only, as the skipped frames have left the loop body earlier.
        lastWritten = k;

        // Only a written frame with a multiple of 1000 reports. With every third frame written
        // from 0, the reports come at 0, 3000, 6000.
        if (progress && k % 1000 == 0)
        {
            wchar_t percent[32];
            std::swprintf(percent, std::size(percent), L"%.1f",
                          static_cast<double>(k - k0) * 100.0 / static_cast<double>(span));
            progress->SetMessage(0, std::wstring(L"Экспорт параметров в таблицу [") + percent + L"%]");
            progress->SetPosition(0, static_cast<unsigned>(k - k0));
        }
    }
    // The cast drops the fraction, so an export of 0.9 s is logged as 0 seconds.
    GetProgramLog().Write(VLogRecord(L"Запись измерений в файл CSV заняла " +
                                         FormatDuration(static_cast<std::int64_t>(ElapsedSeconds(start))),
                                     LogLevelInfo));
    return rows;
}

// Judges by the blocks present and loads nothing. Without coordinate and passport blocks the set
// is empty, since ExportCsv could place no row. A code added twice is kept once.
std::set<std::int32_t> VDataSet::GetExportableCodes() const
{
    std::set<std::int32_t> result;
    if (!HasBlock(PRM_ABS_COORD) || !HasBlock(PRM_APRINFO))
        return result;
    auto addWithBlock = [&](std::int32_t code)
    {
        if (HasBlock(code))
            result.insert(code);
    };
    addWithBlock(PRM_SPEED);
    for (std::int32_t code : dataset_codes::FloatMapCodes)
        addWithBlock(code);
    for (std::int32_t code : CorruptMaskOrder)
        addWithBlock(code);
    // These codes are offered without a look at their blocks; if one then fails to load, ExportCsv
    // warns and omits its column.
    result.insert(dataset_codes::FixedSeriesCodes.begin(), dataset_codes::FixedSeriesCodes.end());
    for (std::int32_t code : dataset_codes::DoubleCodes)
        addWithBlock(code);
    for (std::int32_t code : UlongValueCodes)
        addWithBlock(code);
    for (std::int32_t code : {177, 42, 43, 44, 45, 241, 242, 15, 16, 17, 18, 171, 172, 236, 237, 238})
        addWithBlock(code);
    // PRM_COURSE is offered on the strength of the PRM_KURS block, and the plan below only when
    // the course and both GPS coordinates have blocks.
    if (HasBlock(PRM_KURS))
        result.insert(PRM_COURSE);
    if (HasBlock(PRM_KURS) && HasBlock(PRM_GPS_LATITUDE) && HasBlock(PRM_GPS_LONGITUDE))
        result.insert(PRM_PLAN);
    return result;
}

// Unlike GetExportableCodes, this asks for neither coordinate nor passport, and each code it
// returns has a block of its own.
std::set<std::int32_t> VDataSet::GetRecountableCodes() const
{
    std::set<std::int32_t> result;
    auto addWithBlock = [&](std::int32_t code)
    {
        if (HasBlock(code))
            result.insert(code);
    };
    for (std::int32_t code : dataset_codes::FloatMapCodes)
        addWithBlock(code);
    for (std::int32_t code : dataset_codes::DoubleCodes)
        addWithBlock(code);
    addWithBlock(PRM_SPEED);
    addWithBlock(PRM_RFID);
    return result;
}

// Loads nothing itself: a parameter not yet loaded keeps a default point in its slot, so the other
// values do not shift and the caller can rely on positions.
std::array<VPoint, 9> VDataSet::GetCurveFrameValues(std::uint64_t index)
{
    // The order here is the order of the result, so moving an entry changes what callers read at a
    // given position. The size must match that of the returned array.
    static constexpr std::array<std::int32_t, 9> Codes{PRM_COURSE,        PRM_AWMA_CURV,      PRM_AWMA_LEVEL,
                                                       PRM_AWMA_CURV_LOW, PRM_AWMA_LEVEL_LOW, PRM_UNI_WEAR,
                                                       PRM_SUM_WEAR,      PRM_CURV,           PRM_LEVEL};
    std::array<VPoint, 9> values{};
    for (std::size_t i = 0; i < Codes.size(); ++i)
        if (IsLoaded(Codes[i]))
            values[i] = GetParameterAt(Codes[i], index);
    return values;
}
