#pragma once

// The kinds and the result codes of the SRV_REPORT audit rows of every passport import, GORS and EKASUI alike: one
// name per kind and per code, whatever importer writes it.

// The kind of an audit row; its value is the letter stored in type_bug.
enum class VSrvKind : char
{
    Error = 'E',
    Warning = 'W',
    // The import mode and the count lines.
    Information = 'I',
    // Details for the developer: the counts found in a file, the coordinates of a refused station boundary.
    Debug = 'D',
};

namespace srv_code
{
inline constexpr int Information = -1;
inline constexpr int FileMissing = -2;
inline constexpr int FileNotLoaded = -3;
// The source id of a row is no whole number.
inline constexpr int BadId = -4;
// Deleting the stored rows of a source id failed.
inline constexpr int DeleteRefused = -5;
inline constexpr int NoCurrentPeriod = -6;
inline constexpr int InvalidValue = -7;
// The package's road code is missing or not in the database.
inline constexpr int RoadCodeInvalid = -8;
// The road has no default НОД ("По умолчанию").
inline constexpr int NodUnknown = -9;
// A unit whose parent unit is not in the database.
inline constexpr int ParentMissing = -11;
inline constexpr int StationNameless = -12;
inline constexpr int StationNotAdded = -13;
// A station boundary without switches, or with a switch that has no pair.
inline constexpr int NoSwitches = -14;
inline constexpr int BoundaryInvalid = -15;
// A norm whose first point has no closing point.
inline constexpr int NormNotClosed = -16;
// A row whose way cannot be had.
inline constexpr int WayUnknown = -17;
// A type, kind, code or position outside the values the import knows.
inline constexpr int TypeUnknown = -18;
inline constexpr int DateInvalid = -19;
// An empty identifier, date or name.
inline constexpr int ValueEmpty = -20;
// A way identifier that the road does not hold.
inline constexpr int WayIdUnknown = -21;
// A row without its code or number.
inline constexpr int CodeMissing = -22;
inline constexpr int RoadUnknown = -23;
// The package's kind is not the kind of the import asked for.
inline constexpr int KindMismatch = -24;
// An update package older than the stored version.
inline constexpr int OlderUpdate = -25;
inline constexpr int RoadNameless = -26;
inline constexpr int DirectionUnknown = -27;
inline constexpr int StationUnknown = -28;
inline constexpr int ParkUnknown = -29;
inline constexpr int StationWayUnknown = -30;
inline constexpr int AxisUnknown = -31;
// A way whose direction is not in ADM_DIRECTION.
inline constexpr int DirectionMissing = -32;
// An import broken off by an error that none of its steps expected.
inline constexpr int ImportBroken = -32765;
inline constexpr int InsertRefused = -32766;
// An insert refused with a database exception text of unexpected form.
inline constexpr int InsertRefusedUnparsed = -32767;
// Detail rows (the statements and values of a debug run), and an update package of an entity that takes full
// imports only.
inline constexpr int Detail = -32768;
}
