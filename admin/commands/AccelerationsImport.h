#pragma once

// The body accelerations of the Аксиома system loaded into a main-way ride: rows bound to the track by kilometre
// and metre, turned into frames through the ride's a-priori data, and the seven parameters AXIOM_AX to AXIOM_SPEED
// filled by linear interpolation between the rows.

#include <array>
#include <cstdint>
#include <deque>
#include <string>

#include "baselib/types/VWayCoord.h"

class VDataSet;
class VIBDatabase;

// One row of the CSV file: the track coordinate, the values of AXIOM_AX to AXIOM_SDAZ and the speed (AXIOM_SPEED)
// in the order of the parameter codes, and the frame it is bound to.
struct VAxiomRow
{
    VWayCoord coord;
    std::array<double, 7> values{};
    std::uint64_t frame = 0;
};

// The codes AXIOM_AX to AXIOM_SPEED, in the order of VAxiomRow::values.
const std::array<std::int32_t, 7>& AxiomCodes();

// The rows of the file (its first line a header): fields split at every comma or tab, so an empty field keeps its
// place; field 2 the kilometre and 10 the speed (whole numbers), 3 the metre, 4 to 9 the accelerations and their
// deviations. A line of fewer than 11 fields is skipped; a file that cannot be read, or a used field that is not a
// whole number of its type, is the VSimpleException "Ошибка чтения файла ускорений" naming the file, line and field.
std::deque<VAxiomRow> ReadAxiomRows(const std::wstring& path);

// Fills the seven parameters of the ride (opened, its a-priori data and ABS_COORD loaded; a parameter it lacks is
// created with zeros) from the rows within the ride: each frame after the first row's frame up to the last row's
// frame takes the value on the line between the rows around it (a frame of two rows, the later one's values),
// the others keep theirs. Marks the seven changed and adds "Загрузка ускорений [Аксиома][<name of the CSV file>]"
// to the history; saving is the caller's. The number of rows within the ride.
std::size_t ApplyAxiomRows(VDataSet& ride, std::deque<VAxiomRow> rows, const std::wstring& csvPath);

// The import of the command with the rows read from the CSV file (so a bad file has changed nothing): opens the ride,
// loads its a-priori data from the database, ABS_COORD, the seven parameters and HISTORY, applies the rows and saves
// the ride. VSimpleException "Не удалось ..." when the ride cannot be opened, its passport loaded or the ride saved.
std::size_t ImportAccelerations(VIBDatabase& database, const std::wstring& ridePath, std::deque<VAxiomRow> rows,
                                const std::wstring& csvPath);
