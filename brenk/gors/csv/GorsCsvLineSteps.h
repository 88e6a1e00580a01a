#pragma once

// The steps that the GORS passport CSV table kinds share for one data line: the way and the record of the line's
// context, the coordinates of a line in their two layouts, the zero-length check, the delete of a table's rows
// in the covered track distance and the row to insert with its period and coordinates.

#include "brenk/gors/csv/VGorsCsvImport.h"

#include <optional>
#include <string>

// A point of a line as its kilometre and metre texts.
struct VCsvPoint
{
    std::wstring km;
    std::wstring m;

    VWayCoord Coord() const;
};

// A stretch of a line as the texts of its ends.
struct VCsvStretch
{
    VCsvPoint start;
    VCsvPoint end;

    DistanceSection Section() const;
    bool IsZeroLength() const;
    // Whether the stretch is written from its end back to its start (both ends digits).
    bool IsBackwards() const;
    // The stretch from its lesser end: the tables hold a stretch from its start up to its end along the way, and a
    // row written the other way is the same stretch.
    VCsvStretch Ordered() const;
};

// The "km.m" cell as a point.
std::optional<VCsvPoint> DottedPoint(const std::wstring& cell);
// Cells first to first + 3 as kilometre, metre, kilometre, metre, all digits; Ordered.
std::optional<VCsvStretch> SeparateStretch(const VCsvLine& line, std::size_t first);
// Cells first and first + 1 as "km.m" each; Ordered.
std::optional<VCsvStretch> DottedStretch(const VCsvLine& line, std::size_t first);

// A line that a kind of unknown shape passes over without a message: a single empty cell or a header line whose
// first cell is "ПЧ".
bool IsBlankOrHeader(const VCsvLine& line);

// The way cell of the kinds that take it only when cell 1 is empty; empty otherwise.
const std::wstring& WayCellAfterEmptyFirst(const VCsvLine& line);

// For a line past its kind's layout check (the run takes it as a whole line): a way cell that is not empty becomes
// the file's way code; then the record of the context. Null when the way code is empty (without a message) or the
// context has no record (MissingSectionText in the log).
WayDistanceRecord* RecordOf(VGorsCsvRun& run, const std::wstring& wayCell);

// A stretch that starts where it ends: the record, the kind's words and the point at error level; true then.
bool IsDroppedZeroLength(const WayDistanceRecord& record, const VCsvStretch& stretch, const std::wstring& words);

// "from table where ... and " of the table's rows of the way's period valid today (of the train type when one is
// given), with the values it binds in head.
std::string StretchFrom(const VGorsCsvRun& run, const std::string& table, const std::string& periodTable,
                        const WayDistanceRecord& record, const std::string& trainType, std::vector<VIBField>& head);
// For a row within the record's sections, the deletes at its place (atPlace) where a stored stretch (its columns
// prefix + "start_km" ...) of the rows from ... and (the values head) starts on the row's kilometre and ends on
// another distance's stretch: the section delete spares such a stretch, and one from the row's start is the row's own
// (of a table whose start is a key, the row that it replaces). Asked once a kilometre.
void AddDeleteFromRowStart(VGorsCsvRun& run, const WayDistanceRecord& record, const DistanceSection& place,
                           const std::string& what, const std::string& from, const std::vector<VIBField>& head,
                           const VGorsCsvRun::VPlaceDeletes& atPlace, const std::string& prefix = {});

// The deletes of the table's stretches of the way's period valid today (of the train type when one is given) that
// start or end in one of the record's sections but another distance's (NotForeign), or with a row's place those of
// its place (PlaceStatements), one statement text for every way and section of a count of foreign stretches; the
// coordinate columns named with the prefix ("start_km", "crv_start_km").
std::vector<VBoundStatement> StretchDelete(const VGorsCsvRun& run, const std::string& table,
                                           const std::string& periodTable, const WayDistanceRecord& record,
                                           const std::optional<DistanceSection>& place, const std::string& prefix = {},
                                           const std::string& trainType = {});

// The deletes of the table's stretches in the covered track distance and, where the row's stretch is not wholly
// within one of its sections, at the row's stretch (VGorsCsvRun::AddDeleteAtRow).
void RegisterStretchDeletes(VGorsCsvRun& run, const std::string& table, const std::string& periodTable,
                            const WayDistanceRecord& record, const VCsvStretch& stretch, const std::string& prefix = {},
                            const std::string& trainType = {});

// RegisterStretchDeletes of the table with its period table table_period, and the period's key.
void RegisterStretchTable(VGorsCsvRun& run, const std::string& table, const WayDistanceRecord& record,
                          const VCsvStretch& stretch);

// The deletes of the table's points (columns km and m) of the way's period valid today in the covered track distance
// but on its foreign stretches and, where the point lies beyond its sections, at the point; and the period's key:
// table_period, table_period_id.
void RegisterPointTable(VGorsCsvRun& run, const std::string& table, const WayDistanceRecord& record,
                        const VCsvPoint& point);

// A row of the table with the way's period valid today in its period column: periodTable_id of the period table,
// table_period when none is given.
VLookupRow PeriodRow(const VGorsCsvRun& run, const std::string& table, const WayDistanceRecord& record,
                     const std::string& periodTable = {});

// The coordinate texts as bound values, the columns named with the prefix.
void AddStretch(VDbRowWriter& row, const VCsvStretch& stretch, const std::string& prefix = "");
