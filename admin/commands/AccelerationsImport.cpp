/*
 * Takes the rows of an acceleration CSV file into a ride in two stages, so that the text is fully
 * parsed before a ride is touched. The reader turns lines into rows that have a track coordinate
 * but no frame yet. The import then opens the ride, loads the passport and the coordinates, and
 * hands the rows over to be bound to frames and interpolated. The passport must be there before
 * the binding, because it turns kilometre and metre into the absolute coordinate compared with the
 * ride's own. Saving comes last, after the parameters and the history have been changed in memory.
 */
#include "admin/commands/AccelerationsImport.h"

#include <algorithm>
#include <filesystem>

#include "admin/commands/CommandSupport.h"
#include "admin/commands/TextFields.h"
#include "baselib/folders/VFileName.h"
#include "baselib/geometry/PlaneGeometry.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "baselib/strlib/WholeFiles.h"
#include "baselib/time/VDateTime.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/dataset/VDataSet.h"

namespace
{
constexpr std::size_t AxiomFieldCount = 11;
constexpr const wchar_t* ReadError = L"Ошибка чтения файла ускорений";

// The index counts from zero and is not checked here, so the caller must have made sure that the
// line has enough fields. The same zero-based index appears in the error text.
template <class T>
T FieldNumber(const std::vector<std::string>& fields, std::size_t index, const std::wstring& path,
              std::size_t lineNumber)
{
    if (const std::optional<T> value = ParseNumber<T>(fields[index]))
        return *value;
    throw VSIMPLE_EXCEPTION(ReadError, path + L", строка " + std::to_wstring(lineNumber) + L", поле " +
                                           std::to_wstring(index) + L": \"" + Utf8ToWString(fields[index]) + L"\"");
}

// The row of a line of enough fields.
VAxiomRow ParseRow(const std::vector<std::string>& fields, const std::wstring& path, std::size_t lineNumber)
{
    VAxiomRow row;
    row.coord.km = FieldNumber<int>(fields, 2, path, lineNumber);
    row.coord.m = FieldNumber<float>(fields, 3, path, lineNumber);
    // Fields 4 to 9 go to values 0 to 5; the speed in field 10 takes the last place, matching the
    // order of AxiomCodes.
    for (std::size_t k = 0; k < 6; ++k)
        row.values[k] = FieldNumber<double>(fields, 4 + k, path, lineNumber);
    row.values[6] = FieldNumber<int>(fields, 10, path, lineNumber);
    return row;
}

// Keeps the stored values when the parameter loads with one item per frame. Otherwise it is
// created anew with zeros, which also drops the contents of a parameter of another length.
void EnsureParameter(VDataSet& ride, std::int32_t code, std::uint64_t count)
{
    if (ride.Load(code) && ride.GetParameter(code).GetCount() == count)
        return;
    ride.GetParameter(code).Create(count, 0, 0.0f);
}
} // namespace

const std::array<std::int32_t, 7>& AxiomCodes()
{
    // The order is a contract: position k here names the parameter that receives values[k] of a
    // row.
    static const std::array<std::int32_t, 7> codes = {PRM_AXIOM_AX,   PRM_AXIOM_AY,   PRM_AXIOM_AZ,   PRM_AXIOM_SDAX,
                                                      PRM_AXIOM_SDAY, PRM_AXIOM_SDAZ, PRM_AXIOM_SPEED};
    return codes;
}

std::deque<VAxiomRow> ReadAxiomRows(const std::wstring& path)
{
    VFileLines in{platform::ToPath(path)};
    if (!in.IsOpen())
        throw VSIMPLE_EXCEPTION(ReadError, path);
    std::deque<VAxiomRow> rows;
    std::string line;
    // The header is read and dropped; counting then starts at 2, so that an error names the line
    // as a text editor numbers it.
    in.Next(line);
    for (std::size_t lineNumber = 2; in.Next(line); ++lineNumber)
    {
        const std::vector<std::string> fields = SplitFields(line, ",\t");
        if (fields.size() >= AxiomFieldCount)
            rows.push_back(ParseRow(fields, path, lineNumber));
    }
    // The loop ends in the same way at the end of the file and at a read failure. Without this
    // check a file cut short by an error would pass as a complete one.
    if (!in.ReadToEnd())
        throw VSIMPLE_EXCEPTION(ReadError, path);
    return rows;
}

std::size_t ApplyAxiomRows(VDataSet& ride, std::deque<VAxiomRow> rows, const std::wstring& csvPath)
{
    const VAbsCoordData& coords = ride.GetAbsCoord();
    const std::uint64_t count = coords.GetCount();
    const VAprinfo& aprinfo = ride.GetAprinfo();
    std::vector<std::pair<double, VAxiomRow>> bound;
    for (const VAxiomRow& row : rows)
        bound.emplace_back(aprinfo.GetAbsCoord(row.coord), row);
    // The interpolation walks the rows once, forwards, so they must ascend along the track
    // whatever their order in the file. The stable sort keeps rows of equal coordinate in file
    // order.
    std::stable_sort(bound.begin(), bound.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // Rows outside the ride's first and last coordinates are left out, the two ends themselves
    // included. The test of count guards both GetItem(0) and count - 1, which would wrap round for
    // a ride without frames.
    std::deque<VAxiomRow> inside;
    if (count > 0)
        for (auto& [abs, row] : bound)
            if (abs >= coords.GetItem(0) && abs <= coords.GetItem(count - 1))
            {
                row.frame = coords.FindIndex(abs, VClamp::On);
                inside.push_back(row);
            }

    // Done before the loop, so that each of the seven has an item for every frame index written
    // below.
    for (std::int32_t code : AxiomCodes())
        EnsureParameter(ride, code, count);
    // The iterator is never reset: frames and rows both ascend, so the search for a frame goes on
    // from where the previous one stopped.
    auto next = inside.begin();
    for (std::uint64_t i = 0; i < count; ++i)
    {
        next = std::find_if(next, inside.end(), [i](const VAxiomRow& row) { return row.frame >= i; });
        // A frame needs a row on both sides. Frames up to and including the first row's frame, and
        // those past the last row, are skipped.
        if (next == inside.end() || next == inside.begin())
            continue;
        const VAxiomRow& before = *std::prev(next);
        for (std::size_t k = 0; k < AxiomCodes().size(); ++k)
        {
            // With rows at frames 10 and 14 holding 2.0 and 4.0, frame 11 gets 2.5 and frame 14
            // gets 4.0.
            double value = next->values[k];
            if (before.frame != next->frame)
                value = LineYAtX(LineByTwoPoints({static_cast<double>(before.frame), before.values[k]},
                                                 {static_cast<double>(next->frame), next->values[k]}),
                                 static_cast<double>(i));
            ride.GetParameter(AxiomCodes()[k]).GetItem(i) = static_cast<float>(value);
        }
    }
    // Marking and the history entry happen even when no row lay within the ride; the returned
    // number, then 0, tells the caller so.
    for (std::int32_t code : AxiomCodes())
        ride.MarkChanged(code);
    ride.AddHistory(L"Загрузка ускорений [Аксиома][" + VFileName(csvPath).GetName() + L"]");
    return inside.size();
}

std::size_t ImportAccelerations(VIBDatabase& database, const std::wstring& ridePath, std::deque<VAxiomRow> rows,
                                const std::wstring& csvPath)
{
    VDataSet ride;
    // A ride without its own copy of the passport opens all the same: the passport comes from the database.
    if (!ride.OpenWithLosses(ridePath, VFileOpenMode::ReadWrite))
        throw VSIMPLE_EXCEPTION(L"Не удалось открыть файл", ridePath + L": " + ride.GetLastError());
    if (!ride.LoadAprinfoFromDB(database, VDateTime()))
        throw VSIMPLE_EXCEPTION(L"Не удалось загрузить априорную информацию", ride.GetAprinfo().message);
    LoadRideParameters(ride, {PRM_ABS_COORD});
    // A ride without a history gets one; a history that is there but does not read is not overwritten.
    if (ride.HasBlock(PRM_HISTORY))
        LoadRideParameters(ride, {PRM_HISTORY});
    const std::size_t applied = ApplyAxiomRows(ride, std::move(rows), csvPath);
    if (!ride.Save(ridePath))
        throw VSIMPLE_EXCEPTION(L"Не удалось сохранить файл", ridePath + L": " + ride.GetLastError());
    return applied;
}
