/*
 * Turns a measurement file into text in two ways: a table of facts about the whole file, and a CSV
 * dump with one line per frame. One column table drives the dump, and the header and the frame
 * lines both walk it with the same version test, which keeps names and values in step.
 * ConvertInmFileToCsv has WriteInmCsv fill a temporary file, where the reader is opened and its
 * bounds read before the header and the blocks of frames follow. WriteInmFileInfoHtml only queries
 * a reader that its caller has loaded, and the reader's status decides how far the table goes.
 */
#include "c4flib/InmDump.h"

#include <array>
#include <filesystem>
#include <iomanip>
#include <sstream>
#include <vector>

#include "baselib/platform/FileReplacement.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/VTextFileWriter.h"
#include "baselib/tagtree/HtmlPage.h"
#include "baselib/time/VDateTime.h"
#include "c4flib/VInmFrame.h"
#include "c4flib/VInmReader.h"

namespace
{
// Pairs a bit of a corrupt word with its short name. Entries need no particular bit order, since
// BitNames tests each one on its own.
struct VBitName
{
    std::uint32_t bit;
    const wchar_t* name;
};

// The order here is the order of the output, not that of the bits: 0x2100 gives K before WB,
// because 0x2000 stands before 0x100. Bits with no entry, such as 0x1 and 0x1000, add nothing to
// the text.
constexpr VBitName MainCorruptNames[] = {
    {0x2, L"W"},          {0x4, L"L"},          {0x8, L"DSh"},     {0x10, L"DLg"},    {0x20, L"G"},
    {0x40, L"PL"},        {0x80, L"PR"},        {0x4000, L"WF"},   {0x200, L"H"},     {0x400, L"RL"},
    {0x800, L"RR"},       {0x2000, L"K"},       {0x100, L"WB"},    {0x10000, L"Wr"},  {0x20000, L"WrL"},
    {0x40000, L"WrR"},    {0x8000, L"PPR"},     {0x100000, L"ZL"}, {0x200000, L"ZR"}, {0x400000, L"WrPPR"},
    {0x40000000, L"MZL"}, {0x80000000, L"MZR"},
};

// Shares its names with ExtendedCorruptNames but not all of the bit positions: 0x4 is WrVL here
// and NkR there, so a word has to be decoded with the table of its own source.
constexpr VBitName FramePprCorruptNames[] = {
    {0x1, L"W"},        {0x2, L"NkL"},   {0x10, L"NkR"},    {0x20, L"PdL"},    {0x40, L"PdR"},
    {0x80, L"WrL"},     {0x100, L"WrR"}, {0x200, L"WrInL"}, {0x400, L"WrInR"}, {0x800, L"WrExL"},
    {0x1000, L"WrExR"}, {0x4, L"WrVL"},  {0x8, L"WrVR"},
};

constexpr VBitName ExtendedCorruptNames[] = {
    {0x1, L"W"},          {0x2, L"NkL"},        {0x4, L"NkR"},     {0x8, L"PdL"},     {0x10, L"PdR"},
    {0x20, L"WrL"},       {0x40, L"WrR"},       {0x80, L"WrInL"},  {0x100, L"WrInR"}, {0x200, L"WrExL"},
    {0x400, L"WrExR"},    {0x800, L"WrVL"},     {0x1000, L"WrVR"}, {0x2000, L"StL"},  {0x4000, L"StR"},
    {0x40000000, L"RLL"}, {0x80000000, L"RLR"},
};

// N is deduced from the array, so a table can grow without a count to update. A word with no
// listed bit set gives an empty string.
template <std::size_t N> std::wstring BitNames(const VBitName (&table)[N], std::uint32_t word)
{
    std::wstring names;
    for (const VBitName& entry : table)
        if (word & entry.bit)
            names += std::wstring(entry.name) + L" ";
    return names;
}

// How a CSV column shows its field.
enum class VColumn
{
    Index,        // the frame's index in the file
    Real32,       // f32 widened, fixed, six decimals
    Real64,       // f64, fixed, six decimals
    CorruptNames, // names of the low half of the corrupt word
    PprNames,     // names of the rail-profile corrupt word
    Hex8,
    Hex16,
    Hex32,
    Dec16,
    Dec32,
    DecI32,
    GpsSeconds,   // the GPS time truncated to 32 bits
    VeltaText,    // the measuring computer's clock as local date and time
    RideTime,     // timeHigh * 65536 + timeLow
    RideTimeText, // the same as local date and time
    GpsTimeText,  // the GPS time as local time of day; empty when 0
};

// One column of the dump: WriteColumn applies the kind to the bytes at offset from the start of
// the frame. The three have to agree with the stored field, since nothing checks that a Real64
// column points at an eight-byte value.
struct VCsvColumn
{
    const wchar_t* name;
    VColumn kind;
    // Not used by kinds that take the frame index or work from the whole frame, which is why
    // rideTime can stand with 0.
    std::size_t offset;
    // The lowest frame version that shows the column; 0 means every version.
    std::uint32_t fromVersion;
};

using namespace InmFrame;

// Built once, on the first call, and shared by the header and all lines. The rows stand in rising
// order of fromVersion, so the columns of an older frame are the leading columns of a newer one; a
// row for a newer version put in the middle would break that. A field may be shown twice, as
// veltaTime is, once as a number and once as text.
const std::vector<VCsvColumn>& CsvColumns()
{
    static const std::vector<VCsvColumn> columns = {
        {L"kadrNum", VColumn::Index, 0, 0},
        {L"absCoord", VColumn::Real64, AbsCoord, 0},
        {L"width", VColumn::Real32, Width, 0},
        {L"level", VColumn::Real32, Level, 0},
        {L"distShort", VColumn::Real32, DistShort, 0},
        {L"distLong", VColumn::Real32, DistLong, 0},
        {L"grad", VColumn::Real32, Grad, 0},
        {L"pitLeft", VColumn::Real32, PitLeft, 0},
        {L"pitRight", VColumn::Real32, PitRight, 0},
        {L"corrupt", VColumn::CorruptNames, Corrupt, 0},
        {L"corrPPR", VColumn::PprNames, CorrPpr, 0},
        {L"widthBack", VColumn::Real32, WidthBack, 0},
        {L"height", VColumn::Real32, Height, 0},
        {L"richLeft", VColumn::Real32, RichLeft, 0},
        {L"richRight", VColumn::Real32, RichRight, 0},
        {L"curv", VColumn::Real32, Curv, 0},
        {L"buttons", VColumn::Hex8, Buttons, 0},
        {L"speed", VColumn::Real32, Speed, 0},
        {L"kurs", VColumn::Real32, Kurs, 0},
        {L"widthFront", VColumn::Real32, WidthFront, 0},
        {L"tempLeft", VColumn::Real32, TempLeft, 0},
        {L"zazorLeft", VColumn::Real32, ZazorLeft, 0},
        {L"wear", VColumn::Real32, Wear, 0},
        {L"wearLeft", VColumn::Real32, WearLeft, 0},
        {L"knLeft", VColumn::Real32, KnLeft, 0},
        {L"tempRight", VColumn::Real32, TempRight, 0},
        {L"zazorRight", VColumn::Real32, ZazorRight, 0},
        {L"ugonRight", VColumn::Real32, UgonRight, 0},
        {L"wearRight", VColumn::Real32, WearRight, 0},
        {L"knRight", VColumn::Real32, KnRight, 0},
        {L"uskVert", VColumn::Real32, UskVert, 0},
        {L"uskHor", VColumn::Real32, UskHor, 0},
        {L"ugonLeft", VColumn::Real32, UgonLeft, 0},
        {L"corrupt2", VColumn::Hex16, Corrupt2, 0},
        {L"buttons2", VColumn::Hex8, Buttons2, 0},
        {L"wayPassed", VColumn::Real64, WayPassed, 0},
        {L"wayStep", VColumn::Real32, WayStep, 0},
        {L"gyrKren", VColumn::Real32, GyrKren, 0},
        {L"gyrTangage", VColumn::Real32, GyrTangage, 0},
        {L"gyrKurs", VColumn::Real32, GyrKurs, 0},
        {L"gyrLat", VColumn::Real32, GyrLat, 0},
        {L"gyrLong", VColumn::Real32, GyrLong, 0},
        {L"gyrSpeed", VColumn::Real32, GyrSpeed, 0},
        {L"uskLinear", VColumn::Real32, UskLinear, 0},
        {L"gpsStat", VColumn::Dec16, GpsStat, 0},
        {L"gpsLat", VColumn::Real64, GpsLat, 0},
        {L"gpsLong", VColumn::Real64, GpsLong, 0},
        {L"gpsAlt", VColumn::Real64, GpsAlt, 0},
        {L"gpsTime", VColumn::GpsSeconds, GpsTime, 0},
        {L"mzLeft", VColumn::Real32, MzLeft, 0},
        {L"mzRight", VColumn::Real32, MzRight, 0},
        {L"pprWaypass", VColumn::Real32, PprWaypass, 0},
        {L"pprWidth", VColumn::Real32, PprWidth, 0},
        {L"pprNakRight", VColumn::Real32, PprNakRight, 0},
        {L"pprNakLeft", VColumn::Real32, PprNakLeft, 0},
        {L"pprPodRight", VColumn::Real32, PprPodRight, 0},
        {L"pprPodLeft", VColumn::Real32, PprPodLeft, 0},
        {L"pprWearRight", VColumn::Real32, PprWearRight, 0},
        {L"pprWearLeft", VColumn::Real32, PprWearLeft, 0},
        {L"dpp", VColumn::Dec32, Dpp, 0},
        {L"pprWearIntLeft", VColumn::Real32, PprWearIntLeft, 4},
        {L"pprWearIntRight", VColumn::Real32, PprWearIntRight, 4},
        {L"pprWearExtLeft", VColumn::Real32, PprWearExtLeft, 4},
        {L"pprWearExtRight", VColumn::Real32, PprWearExtRight, 4},
        {L"version", VColumn::Dec16, Version, 4},
        {L"timeLow", VColumn::Dec16, TimeLow, 4},
        {L"timeHigh", VColumn::Dec16, TimeHigh, 4},
        {L"wearVertRight", VColumn::Real32, WearVertRight, 5},
        {L"wearVertLeft", VColumn::Real32, WearVertLeft, 5},
        {L"pprDpp", VColumn::DecI32, PprDpp, 5},
        {L"fileCode", VColumn::Hex32, FileCode, 5},
        {L"kadrCode", VColumn::Hex32, KadrCode, 5},
        {L"notUsed1", VColumn::Hex32, NotUsed1, 5},
        {L"notUsed2", VColumn::Hex32, NotUsed2, 5},
        {L"shnl02", VColumn::Real32, Shnl02, 6},
        {L"shnr02", VColumn::Real32, Shnr02, 6},
        {L"shnl07", VColumn::Real32, Shnl07, 6},
        {L"shnr07", VColumn::Real32, Shnr07, 6},
        {L"shnl15", VColumn::Real32, Shnl15, 6},
        {L"shnr15", VColumn::Real32, Shnr15, 6},
        {L"xml", VColumn::Real32, Xml, 6},
        {L"yml", VColumn::Real32, Yml, 6},
        {L"zml", VColumn::Real32, Zml, 6},
        {L"xmr", VColumn::Real32, Xmr, 6},
        {L"ymr", VColumn::Real32, Ymr, 6},
        {L"zmr", VColumn::Real32, Zmr, 6},
        {L"railLenLeft", VColumn::Real32, RailLenLeft, 8},
        {L"railLenRight", VColumn::Real32, RailLenRight, 8},
        {L"accXLeft", VColumn::Real32, AccXLeft, 9},
        {L"accYLeft", VColumn::Real32, AccYLeft, 9},
        {L"accZLeft", VColumn::Real32, AccZLeft, 9},
        {L"accXRight", VColumn::Real32, AccXRight, 9},
        {L"accYRight", VColumn::Real32, AccYRight, 9},
        {L"accZRight", VColumn::Real32, AccZRight, 9},
        {L"accXLeftMax", VColumn::Real32, AccXLeftMax, 9},
        {L"accYLeftMax", VColumn::Real32, AccYLeftMax, 9},
        {L"accZLeftMax", VColumn::Real32, AccZLeftMax, 9},
        {L"accXRightMax", VColumn::Real32, AccXRightMax, 9},
        {L"accYRightMax", VColumn::Real32, AccYRightMax, 9},
        {L"accZRightMax", VColumn::Real32, AccZRightMax, 9},
        {L"raSysCoord", VColumn::Dec32, RaSysCoord, 9},
        {L"rfid", VColumn::Dec32, Rfid, 9},
        {L"veltaTime", VColumn::Dec32, VeltaTime, 9},
        {L"veltaTime (dec)", VColumn::VeltaText, VeltaTime, 9},
        {L"rideTime", VColumn::RideTime, 0, 9},
        {L"rideTime (dec)", VColumn::RideTimeText, 0, 9},
        {L"gpsTime (dec)", VColumn::GpsTimeText, GpsTime, 9},
    };
    return columns;
}

// Also follows the last column. Being a semicolon, it stays distinct from the decimal comma that
// many locales write.
constexpr const wchar_t* CsvSeparator = L"; ";

// Builds the digits as text, so the grouping of the stream's locale does not touch them and no hex
// flag is left behind on the stream. There is no zero padding: 0x2A is written as 0x2a, whatever
// the width of the field.
void WriteHex(std::wostream& out, std::uint32_t value)
{
    static const wchar_t digits[] = L"0123456789abcdef";
    std::wstring text;
    // The lowest four bits come out first and each digit goes in front of the earlier ones: 0x2A
    // yields a, then 2. Testing at the end gives the value 0 its one digit, 0x0.
    do
    {
        text.insert(text.begin(), digits[value & 0xF]);
        value >>= 4;
    } while (value != 0);
    out << L"0x" << text;
}

// Writes one cell without its separator. Decimal places and locale are not set here: the stream
// must come prepared as MakeInmCsvLine does it, and frame must point at a complete frame, since
// the offsets are not checked.
void WriteColumn(std::wostream& out, const VCsvColumn& column, const std::uint8_t* frame, std::uint64_t index)
{
    const std::uint8_t* field = frame + column.offset;
    switch (column.kind)
    {
    case VColumn::Index:
        out << index;
        break;
    case VColumn::Real32:
        out << static_cast<double>(le::F32(field));
        break;
    case VColumn::Real64:
        out << le::F64(field);
        break;
    case VColumn::CorruptNames:
        // Only 16 bits are read, so the names that MainCorruptNames gives to higher bits, such as
        // Wr at 0x10000, cannot appear in this column.
        out << GetInmParameterShortName(le::U16(field));
        break;
    case VColumn::PprNames:
        out << GetFramePprParameterShortName(le::U16(field));
        break;
    case VColumn::Hex8:
        WriteHex(out, *field);
        break;
    case VColumn::Hex16:
        WriteHex(out, le::U16(field));
        break;
    case VColumn::Hex32:
        WriteHex(out, le::U32(field));
        break;
    case VColumn::Dec16:
        out << le::U16(field);
        break;
    case VColumn::Dec32:
        out << le::U32(field);
        break;
    case VColumn::DecI32:
        // Signed, unlike Dec32: four bytes of 0xFF are shown as -1 here and as 4294967295 there.
        out << le::I32(field);
        break;
    case VColumn::GpsSeconds:
        out << GetGpsSeconds(frame);
        break;
    case VColumn::VeltaText:
        out << VDateTime::FromUnixSeconds(le::U32(field)).FormatIso(VTimeKind::Seconds);
        break;
    case VColumn::RideTime:
        out << GetRideTime(frame);
        break;
    case VColumn::RideTimeText:
        out << VDateTime::FromUnixSeconds(GetRideTime(frame)).FormatIso(VTimeKind::Seconds);
        break;
    case VColumn::GpsTimeText:
        // The test is on the stored double, before truncation to seconds. A zero leaves the cell
        // empty, and MakeInmCsvLine still adds the separator, so later columns keep their places.
        if (le::F64(field) != 0.0)
            out << VDateTime::FromTimeT(GetGpsSeconds(frame)).FormatTime();
        break;
    }
}

// A frame of version 5 has the columns marked 0, 4 and 5, but not those marked 6, 8 or 9.
bool InVersion(const VCsvColumn& column, std::uint32_t version)
{
    return column.fromVersion == 0 || column.fromVersion <= version;
}

std::wstring DotTime(std::int64_t seconds)
{
    return VDateTime::FromTimeT(seconds).FormatDot(VTimeKind::Seconds);
}
} // namespace

std::wstring GetInmParameterShortName(std::uint32_t word)
{
    return BitNames(MainCorruptNames, word);
}

std::wstring GetFramePprParameterShortName(std::uint16_t word)
{
    return BitNames(FramePprCorruptNames, word);
}

std::wstring GetInmPprParameterShortName(std::uint32_t word)
{
    return BitNames(ExtendedCorruptNames, word);
}

// Constructing the locale throws runtime_error when the system does not provide it. The classic
// locale, with a decimal point and no digit grouping, then takes its place, so a dump can still be
// made.
std::locale GetUserNumberLocale()
{
    try
    {
        return std::locale("");
    }
    catch (const std::runtime_error&)
    {
        return std::locale::classic();
    }
}

// Passes over the same table with the same test as MakeInmCsvLine, so the names stand over their
// values when the version given here is that of the frames.
std::wstring MakeInmCsvHeader(std::uint32_t version)
{
    std::wstring header;
    for (const VCsvColumn& column : CsvColumns())
        if (InVersion(column, version))
            header += std::wstring(column.name) + CsvSeparator;
    return header + L"\n";
}

// The version comes from the frame itself and not from the caller. The stream is new for each
// line, so its format settings reach no other output.
std::wstring MakeInmCsvLine(const std::uint8_t* frame, std::uint64_t index, const std::locale& numbers)
{
    const std::uint32_t version = GetVersion(frame);
    std::wostringstream out;
    // Applies to the integers as well as the reals: in a locale that groups digits, the frame
    // index is grouped too.
    out.imbue(numbers);
    out << std::fixed << std::setprecision(6);
    for (const VCsvColumn& column : CsvColumns())
    {
        // Leaves out the separator together with the value, so an absent column makes no empty
        // cell.
        if (!InVersion(column, version))
            continue;
        WriteColumn(out, column, frame, index);
        out << CsvSeparator;
    }
    out << L"\n";
    return out.str();
}

// Rows come in order of what they need: file facts first, then the version and the bounds, then
// the statistics. Each early return ends the table at the last group that the reader can supply.
void WriteInmFileInfoHtml(const VInmReader& reader, VInfoTableForm form, std::wostream& out)
{
    const bool html = form == VInfoTableForm::Html;
    const wchar_t* rowStart = html ? L"<tr><th class=left>" : L"";
    const wchar_t* valueStart = html ? L"</th><td>" : L"";
    const wchar_t* rowEnd = html ? L"</td></tr>" : L"";
    // A row: label, then whatever the caller streams, then the row end.
    const auto row = [&](const wchar_t* label) -> std::wostream& { return out << rowStart << label << valueStart; };
    // Has to follow every row call once the value is streamed; row itself opens a line and leaves
    // it open.
    const auto end = [&]() { out << rowEnd << L"\n"; };
    const auto statusRow = [&](const wchar_t* text) { out << text << rowEnd << L"\n"; };

    // The file's name is outside text: escaped in the page.
    const std::wstring name = reader.GetFileName().GetFullName();
    row(L"Имя файла ") << (html ? HtmlEscape(name) : name);
    end();
    // Size, frame count and time all come from the file's facts, so without them the name is the
    // only row before the message.
    if (reader.GetStatus() == VInmStatus::NoFileFacts)
    {
        statusRow(L"Невозможно выполнить stat() для файла");
        return;
    }
    row(L"Размер файла: ") << reader.GetFileSize() << L" bytes (" << reader.GetFileSize() / 1048576 << L" МБ)";
    end();
    row(L"Всего кадров в файле ") << reader.GetFrameCount();
    end();
    row(L"Время создания файла ") << DotTime(reader.GetLastWriteTime());
    end();
    if (reader.GetStatus() == VInmStatus::CannotOpen)
    {
        statusRow(L"Невозможно открыть файл на чтение");
        return;
    }
    if (reader.GetStatus() == VInmStatus::ReadFailed)
    {
        statusRow(L"Невозможно прочитать запись из файла");
        return;
    }
    row(L"Версия записи ") << reader.GetVersion();
    end();
    // The time fields that the ride time is made of are in the frame from version 4 on, as the
    // timeLow and timeHigh columns show.
    if (reader.GetVersion() > 3)
    {
        row(L"Время проезда ") << DotTime(reader.GetRideTime()) << L" [" << reader.GetRideTime() << L"]";
        end();
    }
    const VInmFrameBounds& first = reader.GetFirst();
    const VInmFrameBounds& last = reader.GetLast();
    row(L"Границы файла, № кадра ") << first.index << L" - " << last.index;
    end();
    // These settings stay on the caller's stream after the return and hold for every
    // floating-point value that is streamed directly below.
    out << std::fixed << std::setprecision(6);
    row(L"Границы файла, абс.коорд ") << first.absCoord << L" - " << last.absCoord;
    end();
    row(L"Длина файла, м ") << last.absCoord - first.absCoord;
    end();
    // One end with a nonzero count is enough. With zeros at both ends, the bounds, the average
    // step and the two delta rows at the end are all left out.
    const bool hasDpp = first.dpp != 0 || last.dpp != 0;
    if (hasDpp)
    {
        row(L"Границы файла, дпп ") << first.dpp << L" - " << last.dpp;
        end();
    }
    const bool hasSysCoord = first.sysCoord != 0 || last.sysCoord != 0;
    if (hasSysCoord)
    {
        row(L"Границы файла, сист. коорд ") << first.sysCoord << L" - " << last.sysCoord;
        end();
    }
    if (first.HasGps())
    {
        row(L"GPS: Начало поездки (шир / длг / взв / вр) ") << first.FormatGps();
        end();
    }
    if (last.HasGps())
    {
        row(L"GPS: Конец поездки (шир / длг / взв / вр) ") << last.FormatGps();
        end();
    }
    if (first.HasGps() && last.HasGps())
    {
        // The end is widened before the subtraction, so with 32-bit seconds an end earlier than
        // the start shows as a negative number and does not wrap.
        row(L"GPS: Время проезда, сек: ") << static_cast<std::int64_t>(last.gpsTime) - first.gpsTime;
        end();
    }
    // Both ends have to pass, or all three rows are left out. Read as Unix seconds, 1000000 falls
    // in January 1970, so a clock value of 0 or near it is not shown as a date.
    if (first.veltaTime > 1000000 && last.veltaTime > 1000000)
    {
        row(L"Начало поездки (veltaTime): ")
            << VDateTime::FromUnixSeconds(first.veltaTime).FormatIso(VTimeKind::Seconds);
        end();
        row(L"Конец поездки (veltaTime): ") << VDateTime::FromUnixSeconds(last.veltaTime).FormatIso(VTimeKind::Seconds);
        end();
        row(L"Время проезда (veltaTime), сек: ") << static_cast<std::uint32_t>(last.veltaTime - first.veltaTime);
        end();
    }
    // The number of frames with both ends included: indices 0 to 9 give 10. Being a double, it
    // also keeps the integer differences below from being divided as integers.
    const double count = static_cast<double>(last.index - first.index + 1);
    row(L"Средний шаг, м: ") << (last.absCoord - first.absCoord) / count;
    end();
    if (hasDpp)
    {
        // The cast takes the difference modulo 2 to the power 32, so a counter that rolled over on
        // the way still gives its true advance: from 4294967290 to 10 is 16, and over 10 frames
        // the step is 1.6.
        row(L"Средний шаг, дпп: ") << static_cast<std::uint32_t>(last.dpp - first.dpp) / count;
        end();
    }
    if (hasSysCoord)
    {
        row(L"Средний шаг, сист. коорд: ") << static_cast<std::uint32_t>(last.sysCoord - first.sysCoord) / count;
        end();
    }
    // All rows below read statistics, so a reader without them ends the table here, as a normal
    // outcome with no message.
    if (!reader.HasStatistics())
        return;
    row(L"Скор.ваг (сред) ") << FormatInmStatistic(reader.GetStatistic(VInmReader::Speed), VInmStatisticForm::Mean);
    end();
    const std::pair<const wchar_t*, VInmReader::Statistic> gauges[] = {
        {L"ШК (сред / ско) ", VInmReader::WidthStandard},
        {L"ШК спереди (сред / ско) ", VInmReader::WidthFront},
        {L"ШК сзади (сред / ско) ", VInmReader::WidthBack},
    };
    for (const auto& [label, which] : gauges)
    {
        row(label) << FormatInmStatistic(reader.GetStatistic(which), VInmStatisticForm::MeanDeviation);
        end();
    }
    // Unlike the three gauges above, this row depends on samples having been collected; without
    // any it is left out.
    if (!reader.GetStatistic(VInmReader::PprWidth).samples.empty())
    {
        row(L"ШК ППР (сред / ско) ") << FormatInmStatistic(reader.GetStatistic(VInmReader::PprWidth),
                                                           VInmStatisticForm::MeanDeviation);
        end();
    }
    // Both deltas are measured against dpp, so they are pointless when neither end of the file has
    // a count.
    if (!hasDpp)
        return;
    const std::pair<const wchar_t*, VInmReader::Statistic> deltas[] = {
        {L"Дельта дпп - верт.изн (сред / мед) ", VInmReader::DppToVerticalWear},
        {L"Дельта дпп - ступ (сред / мед) ", VInmReader::DppToPpr},
    };
    for (const auto& [label, which] : deltas)
    {
        if (reader.GetStatistic(which).samples.empty())
            continue;
        row(label) << FormatInmStatistic(reader.GetStatistic(which), VInmStatisticForm::MeanMedian);
        end();
    }
}

namespace
{
// Steps 2 to 4 of the conversion into an open dump; false when it stopped at a block that cannot be read.
bool WriteInmCsv(const std::wstring& inmPath, VTextFileWriter& csv, const VInmProgress& progress)
{
    VInmReader reader;
    if (!reader.Open(VFileName(inmPath)))
        return false;
    // Has to succeed before anything is written, so no header stands over a file whose bounds
    // could not be read.
    if (!reader.ReadBounds())
        return false;
    csv << MakeInmCsvHeader(reader.GetVersion());

    constexpr std::uint64_t FramesPerBlock = 1024;
    // Fetched once here; the default argument of MakeInmCsvLine would construct the locale again
    // for every frame.
    const std::locale numbers = GetUserNumberLocale();
    const std::uint64_t total = reader.GetFrameCount();
    VInmFrameBlock block;
    bool complete = true;
    for (std::uint64_t done = 0; done < total;)
    {
        // The last block takes what is left: 2500 frames are read as 1024, 1024 and 452. With no
        // frames the loop does not run at all.
        const std::uint64_t count = std::min(FramesPerBlock, total - done);
        if (!block.Read(reader.GetStream(), done, count))
        {
            // Ends the dump but keeps the lines of earlier blocks; the caller learns of the gap
            // only through the result.
            complete = false;
            break;
        }
        // GetFrame counts within the block, while the line needs the index in the file: i of 5 in
        // the second block is frame 1029.
        for (std::uint64_t i = 0; i < count; ++i)
            csv << MakeInmCsvLine(block.GetFrame(i), done + i, numbers);
        done += count;
        // An empty function is allowed and skipped, since calling it would throw. As done has
        // already been advanced, the last report has done equal to total.
        if (progress)
            progress(done, total);
    }
    reader.Close();
    return complete;
}
} // namespace

// Two results are kept apart: written says whether the dump took its place, complete whether every
// block was read. Only both together count as success, so false does not mean that the dump is
// unchanged.
bool ConvertInmFileToCsv(const std::wstring& inmPath, const std::wstring& csvPath, const VInmProgress& progress,
                         std::wstring* refusal)
{
    // The dump grows beside its file and is renamed over it once written, the lines before a block that cannot be
    // read included: a conversion killed or cut by a full disk leaves the earlier dump whole.
    bool complete = false;
    const bool written = ReplaceFile(
        platform::ToPath(csvPath),
        [&](const std::filesystem::path& temporary)
        {
            VTextFileWriter csv;
            if (!csv.OpenFile(platform::ToWide(temporary)))
                return false;
            complete = WriteInmCsv(inmPath, csv, progress);
            // Returns the outcome of closing, not of reading, so a source that breaks off does not
            // by itself stop the replacement. Closing inside the callback also means the writer
            // has let go of the file before ReplaceFile goes on.
            return csv.CloseFile();
        },
        refusal);
    return written && complete;
}
