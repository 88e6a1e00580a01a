#pragma once

// A ride of a measuring trolley (the text file of the trolley of ТЕРНАВ, blank-separated, or of Радиоавионика,
// ";"-separated) made into a main-way ride file: the trolley's coordinates placed inside the passport range of the
// way, its measured parameters stored, and the vertical and horizontal irregularities of both rails (PIT_LEFT,
// PIT_RIGHT, RICH_LEFT, RICH_RIGHT, mm) rebuilt from its angles by a three-dimensional trace of the way measured
// against chords.

#include <array>
#include <deque>
#include <string>

struct VWaySectionItem;
class VAprinfo;
class VDataSet;
class VIBDatabase;

enum class VTrolleyMaker
{
    Ternav,
    Radioavionika,
};

// The fields of one line by position (18 of them; the record number of Радиоавионика as a number too).
using VTrolleyRecord = std::array<double, 18>;

// The coordinate field of the maker's records.
std::size_t TrolleyCoordinateField(VTrolleyMaker maker);

// The records of the file, its first line a header, sorted by coordinate (ascending, file order among equals). A line
// of fewer than 18 fields, or one whose used field is not wholly a number, is skipped (Радиоавионика: also one whose
// record number is not a 32-bit whole number). The ТЕРНАВ file takes a run of blanks as one separator; in the
// Радиоавионика file each ";" ends a field, so an empty field keeps its place (and, being used, skips its line).
// With invert (Радиоавионика), before sorting, the coordinate column is reversed across the records, left and right
// (fields 2 and 3, 4 and 5) are exchanged and level, roll and pitch (7, 9, 10) change sign. A file that cannot be
// opened gives no records; one not read to its end throws VSimpleException "Не удалось прочитать файл".
std::deque<VTrolleyRecord> ReadTrolleyRecords(const std::wstring& path, VTrolleyMaker maker, bool invert);

// Fill the new data set from records read as above (at least one): the frames, the passport (copied and marked
// changed), the measured parameters, the coordinates placed in the passport range, and the rebuilt rails.
void LoadTrolleyRide(const std::deque<VTrolleyRecord>& records, const VAprinfo& aprinfo, VDataSet& ride);
void LoadTrolleyRideRA(const std::deque<VTrolleyRecord>& records, const VAprinfo& aprinfo, VDataSet& ride);

// The import of the command: reads the records, loads the passport of the way as of today (over the way's range of the
// choice, or the whole way), and writes the ride file "Тележка_<direction>_<way>_<base-36 seconds>.c4f" (cleaned as a
// file name) into the folder, built under a temporary name and renamed once saved, so no half-written ride stays
// behind. The path of the new file. A file without usable records is the VSimpleException "Файл не содержит записей
// проезда тележки", a passport that does not load "Не удалось загрузить априорную информацию" (its status text logged
// at error level); both before any file is made.
std::wstring ImportTrolleyRide(VIBDatabase& database, const std::wstring& folder, const VWaySectionItem& way,
                               const std::wstring& trolleyFile, VTrolleyMaker maker, bool invert);
