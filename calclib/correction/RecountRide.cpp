/*
 * Turns the user's correction texts into numbers, then applies them to the ride and saves it under
 * its own name. One parsing pass does the conversions and the loads the corrections need, and
 * throws on failure; the steps after it use its numbers and do not look at the texts again. They
 * run in a fixed order: the coordinate, the system coordinate, then the rows one by one. The shift
 * of the system coordinate loads nothing itself and must follow that pass.
 */
#include "calclib/correction/RecountRide.h"

#include <algorithm>
#include <optional>
#include <stdexcept>

#include "baselib/log/VLogStream.h"
#include "baselib/strlib/Strings.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"

namespace
{
double Number(const std::wstring& text)
{
    // Whatever the conversion throws is replaced by an error that names the text, so that the user
    // can find the wrong field.
    try
    {
        return StringToDouble(text);
    }
    catch (const std::exception&)
    {
        throw std::invalid_argument("Некорректное число: " + WStringToUtf8(text));
    }
}

std::int32_t Integer(const std::wstring& text)
{
    // A whole number written with decimals passes, a fraction does not: 12.5 is cut to 12, which
    // differs from 12.5.
    const double value = Number(text);
    if (value != static_cast<double>(static_cast<std::int32_t>(value)))
        throw std::invalid_argument("Некорректное целое число: " + WStringToUtf8(text));
    return static_cast<std::int32_t>(value);
}

// The converted corrections; empty where the text leaves its part alone.
struct VParsedRow
{
    std::int32_t code;
    std::optional<double> offset;
    std::optional<double> scale;
};

struct VParsed
{
    // The shift, then the stretch; both are set when either is given, so a shift of 5 alone makes
    // the pair 5 and 0.
    std::optional<std::pair<double, double>> coordinate;
    std::optional<std::int32_t> sysCoord;
    std::vector<VParsedRow> rows;
};

VParsed Parse(VDataSet& ride, const VRecountCorrections& corrections)
{
    VParsed parsed;
    // The text is compared, not its value: "0,0" differs from "0" and becomes a correction by
    // zero.
    if (corrections.shift != L"0" || corrections.stretch != L"0")
        parsed.coordinate = std::pair{Number(corrections.shift), Number(corrections.stretch)};
    // In a ride without this block the text is ignored, even one that is no number.
    if (ride.HasBlock(PRM_RA_SYSCOORD) && corrections.sysCoord != L"0")
        parsed.sysCoord = Integer(corrections.sysCoord);
    for (const VRecountRow& row : corrections.rows)
    {
        VParsedRow parsedRow{row.code, std::nullopt, std::nullopt};
        if (row.offset != L"0")
            parsedRow.offset = Number(row.offset);
        if (row.scale != L"1")
            parsedRow.scale = Number(row.scale);
        // The data set skips a correction whose parameter or history does not load; the user is told instead.
        if ((parsedRow.offset || parsedRow.scale) && !ride.Load(row.code))
            throw std::runtime_error(WStringToUtf8(ride.GetLastError()));
        // A row with neither part is kept too; the applying loop passes over it.
        parsed.rows.push_back(parsedRow);
    }
    // A history line over a history that does not load would replace the stored lines.
    const bool writesHistory = parsed.sysCoord || std::any_of(parsed.rows.begin(), parsed.rows.end(),
                                                               [](const VParsedRow& row)
                                                               { return row.offset || row.scale; });
    if (writesHistory && !ride.Load(PRM_HISTORY))
        throw std::runtime_error(WStringToUtf8(ride.GetLastError()));
    // Nor is a shift of a coordinate that does not load skipped without a word.
    if ((parsed.coordinate && !ride.Load(PRM_ABS_COORD)) || (parsed.sysCoord && !ride.Load(PRM_RA_SYSCOORD)))
        throw std::runtime_error(WStringToUtf8(ride.GetLastError()));
    return parsed;
}

// The system coordinate, loaded by Parse.
void ShiftSystemCoordinate(VDataSet& ride, std::int32_t shift)
{
    VUlongParameter& values = ride.GetUlongParameter(PRM_RA_SYSCOORD);
    // The cast lets a negative shift work by wrapping in 32-bit unsigned arithmetic: -5 becomes
    // 4294967291, and 100 plus that is 95.
    for (std::uint64_t i = 0; i < values.GetCount(); ++i)
        values.GetItem(i) += static_cast<std::uint32_t>(shift);
    const std::wstring text = L"Коррекция системной координаты МДК на " + std::to_wstring(shift);
    ride.AddHistory(text);
    ride.MarkChanged(PRM_RA_SYSCOORD);
    VLogStream(3) << ride.GetFileName() << L": " << text;
}
} // namespace

std::vector<VRecountRow> RecountRows(VDataSet& ride)
{
    std::vector<VRecountRow> rows;
    // The rows start with the neutral texts, so those the user does not edit change nothing in the
    // recount.
    for (std::int32_t code : ride.GetRecountableCodes())
        rows.push_back({code, L"0", L"1"});
    return rows;
}

bool RecountRide(VDataSet& ride, const VRecountCorrections& corrections)
{
    // A failure is not fatal here: the parsing asks again and throws if a system coordinate shift
    // or a row needs the history.
    ride.Load(PRM_HISTORY);
    const VParsed parsed = Parse(ride, corrections);
    if (parsed.coordinate)
        ride.ApplyCoordinateCorrection(parsed.coordinate->first, parsed.coordinate->second);
    if (parsed.sysCoord)
        ShiftSystemCoordinate(ride, *parsed.sysCoord);
    for (const VParsedRow& row : parsed.rows)
    {
        // The offset goes first, so the scale works on values already corrected by it; the other
        // order would give different values.
        if (row.offset)
            ride.ZeroCorrection(row.code, *row.offset, L"(по заданному значению)");
        if (row.scale)
            ride.ScaleParameter(row.code, *row.scale);
    }
    if (ride.Save(ride.GetFileName()))
        return true;
    VLogStream(1) << ride.GetLastError();
    return false;
}
