// The table kinds of non-standard and missing kilometres and of bridges, tunnels and level crossings. The
// kilometre kinds also set the lengths in the km grids, by which the structures are placed from their centre and
// length.

#include "brenk/gors/csv/GorsCsvCells.h"
#include "brenk/gors/csv/GorsCsvLineSteps.h"
#include "brenk/gors/csv/GorsCsvTables.h"

#include "baselib/log/VProgramLog.h"
#include "baselib/strlib/Strings.h"
#include "calclib/aprinfo/VAprinfoDbLoader.h"

#include <limits>

namespace
{
std::string NstKmDeleteText(const VGorsCsvRun& run)
{
    return "delete from tpl_nst_km where tpl_nst_km_period_id = (" +
           CurrentPeriodOfWayQuery("tpl_nst_km_period", run.Today()) + ") and km between ? and ?";
}

// The deletes of the stored kilometres of the record's sections, and of the row's kilometre where those do not
// hold it: a kilometre that the same files stored before outside the sections is replaced, not met again. The
// lines of a length are walked before the missing ones, so the missing kilometres' deletes know every kilometre
// that the way keeps, and take the missing rows alone there.
void AddNstKmDeletes(VGorsCsvRun& run, const WayDistanceRecord& record, std::int32_t km, bool fromSecondMetre)
{
    const std::string what = fromSecondMetre ? "tpl_nst_km missing" : "tpl_nst_km of lengths";
    run.AddDelete(record, what,
                  [&]
                  {
                      std::vector<VBoundStatement> statements = KmSectionStatements(
                          record, NstKmDeleteText(run), {MakeInt64Param(record.wayId)}, fromSecondMetre);
                      if (fromSecondMetre)
                          for (const std::int32_t kept : run.KmsKeptOnWay(record.wayId))
                              CutKmRanges(statements, 0, kept, 0, NstKmDeleteText(run));
                      return statements;
                  });
    if (KmInSections(record, km, fromSecondMetre))
        return;
    // A missing kilometre's line at a kept kilometre (one of a length) replaces the stored missing one alone.
    const std::string text =
        NstKmDeleteText(run) + (fromSecondMetre && run.WayKeepsKm(record.wayId, km) ? kMissingKmOnly : "");
    run.AddDelete(record, what + " at " + std::to_string(km),
                  [&]
                  {
                      return std::vector<VBoundStatement>{
                          {text, {MakeInt64Param(record.wayId), MakeInt32Param(km), MakeInt32Param(km)}}};
                  });
}

struct VStructureKind
{
    const wchar_t* type;
    const char* table;
    // The object's word in its name (with the bridge's name part) and in the description.
    const wchar_t* nameWord;
    const wchar_t* describeWord;
};

const VStructureKind kStructures[] = {
    {L"б/б", "bld_bridge_section", L" мост б/б ", L" мост "},
    {L"безбалластный", "bld_bridge_section", L" мост б/б ", L" мост "},
    {L"б", "bld_bridge_section", L" мост б ", L" мост "},
    {L"балластный", "bld_bridge_section", L" мост б ", L" мост "},
    {L"тоннель", "bld_tunnel_section", L" тоннель ", L" туннель "},
    {L"переезд", "apr_crossings", L" переезд ", L" переезд "},
};

// The lengths of a non-standard kilometre that its table holds.
constexpr std::int32_t kLeastNstKmLength = 1;
constexpr std::int32_t kMostNstKmLength = 10000;

const char* const kStructureTables[] = {"bld_bridge_section", "bld_tunnel_section", "apr_crossings"};

// Whether the kilometre number of the line's digits is beyond what the kilometre table holds: such a line is told
// with its description and dropped alone, as the table would refuse its row and with it the distance's kilometres.
bool TellKmBeyondTable(const std::wstring& described, const VCsvLine& line)
{
    if (ParseCommaDecimal(Cell(line, 3)))
        return false;
    GetProgramLog().Write(VLogRecord(described + L" не загружен: номер километра больше " +
                                         std::to_wstring(std::numeric_limits<std::int32_t>::max()) + L" (" +
                                         JoinFields(line) + L")",
                                     LogLevelError));
    return true;
}

// Whether the file gave the kilometre before, as missing or with a length as the line: a repeat of the same length
// is told and passed over (the row is there); one of another length is told with both lines and both are dropped,
// as the file does not say which length holds and the table takes one: the stored kilometre stays, and the file's
// later lines of the kilometre are dropped too.
bool TellKmRepeated(VGorsCsvRun& run, WayDistanceRecord& record, std::int32_t km, std::int32_t length,
                    const std::wstring& described, const VCsvLine& line)
{
    const auto before = run.KmRowOfFile(record, km, length == 0);
    if (!before)
        return false;
    if (before->second == VGorsCsvRun::kClashedKmLength)
    {
        GetProgramLog().Write(VLogRecord(described +
                                             L" не загружен: километр указан в файле дважды с разной длиной, в базе "
                                             L"данных остаётся прежняя (" +
                                             JoinFields(line) + L")",
                                         LogLevelError));
        return true;
    }
    if (before->second == length)
    {
        GetProgramLog().Write(VLogRecord(
            described + L" указан в файле повторно, загружен один раз (" + JoinFields(line) + L")", LogLevelWarn));
        return true;
    }
    GetProgramLog().Write(
        VLogRecord(before->first + L" и" + described.substr(record.Describe().size()) +
                       L" не загружены: километр указан в файле дважды с разной длиной, в базе данных "
                       L"остаётся прежняя (" +
                       JoinFields(line) + L")",
                   LogLevelError));
    run.DropKmRowOfFile(record, km, false);
    run.KeepStoredKm(record, km, NstKmDeleteText(run));
    return true;
}

void AddCoordinates(VDbRowWriter& row, const VWayCoord& start, const VWayCoord& end)
{
    row.AddInt("start_km", start.km);
    row.AddDouble("start_m", start.m, 6);
    row.AddInt("end_km", end.km);
    row.AddDouble("end_m", end.m, 6);
}
} // namespace

void ImportCsvNonStandardKm(VGorsCsvRun& run, const VCsvLine& line)
{
    if (line.size() != 5 || !IsDigits(Cell(line, 3)) || !IsDigits(Cell(line, 4)) || run.distanceCode.empty())
        return;
    WayDistanceRecord* record = RecordOf(run, Cell(line, 2));
    if (record == nullptr)
        return;
    const std::wstring described = record->Describe() + L" нст.км " + Cell(line, 3) + L"=" + Cell(line, 4) + L"м";
    if (TellKmBeyondTable(described, line))
        return;
    const std::int32_t km = TextToInt(Cell(line, 3));
    const std::int32_t length = TextToInt(Cell(line, 4));
    // The table holds a kilometre of a length of 1 to 10000 m (one of no length is a missing kilometre, of its own
    // table kind): any other line alone is dropped with its message, as the table would refuse it, and sets no
    // length of the grid: the stored row at its kilometre stays, and its length counts.
    if (length < kLeastNstKmLength || length > kMostNstKmLength)
    {
        GetProgramLog().Write(VLogRecord(described + L" не загружен: длина нестандартного километра должна быть от " +
                                             std::to_wstring(kLeastNstKmLength) + L" до " +
                                             std::to_wstring(kMostNstKmLength) + L" м (" + JoinFields(line) + L")",
                                         LogLevelError));
        run.KeepStoredKm(*record, km, NstKmDeleteText(run));
        return;
    }
    if (TellKmRepeated(run, *record, km, length, described, line))
        return;
    if (record->kmGrid.Contains(km))
        record->kmGrid[km] = length;
    AddNstKmDeletes(run, *record, km, false);
    run.AddPeriod({"tpl_nst_km_period", "", record->wayId});
    VLookupRow row;
    row.Assign("tpl_nst_km");
    run.AddCurrentPeriod(row, "tpl_nst_km_period_id", "tpl_nst_km_period", *record);
    row.AddWideString("km", Cell(line, 3));
    row.AddWideString("len", Cell(line, 4));
    row.AddInt("start_m", 1);
    row.AddInt("end_m", static_cast<std::int64_t>(length) + 1);
    run.AddKmRow(std::move(row), described, {record->wayId, km, length, 1});
}

void ImportCsvMissingKm(VGorsCsvRun& run, const VCsvLine& line)
{
    if (line.size() != 4 || !IsDigits(Cell(line, 3)) || run.distanceCode.empty())
        return;
    WayDistanceRecord* record = RecordOf(run, Cell(line, 2));
    if (record == nullptr)
        return;
    const std::wstring described = record->Describe() + L" несущ.км " + Cell(line, 3);
    if (TellKmBeyondTable(described, line))
        return;
    const std::int32_t km = TextToInt(Cell(line, 3));
    if (TellKmRepeated(run, *record, km, 0, described, line))
        return;
    if (record->kmGrid.Contains(km))
        record->kmGrid[km] = 0;
    AddNstKmDeletes(run, *record, km, true);
    run.AddPeriod({"tpl_nst_km_period", "", record->wayId});
    VLookupRow row;
    row.Assign("tpl_nst_km");
    run.AddCurrentPeriod(row, "tpl_nst_km_period_id", "tpl_nst_km_period", *record);
    row.AddWideString("km", Cell(line, 3));
    row.AddInt("len", 0);
    // A kilometre of no length has no metres: the table takes a length of 0 only without them.
    row.AddExpression("start_m", "NULL");
    row.AddExpression("end_m", "NULL");
    run.AddKmRow(std::move(row), described, {record->wayId, km, 0, {}});
}

void ImportCsvStructures(VGorsCsvRun& run, const VCsvLine& line)
{
    if (line.size() != 7 || run.distanceCode.empty() || !IsDigits(Cell(line, 3)) || !IsDigits(Cell(line, 4)) ||
        !IsDigits(Cell(line, 5)) || Cell(line, 6).empty())
        return;
    WayDistanceRecord* record = RecordOf(run, Cell(line, 2));
    if (record == nullptr)
        return;
    const VStructureKind* kind = nullptr;
    for (const VStructureKind& known : kStructures)
        if (Cell(line, 6) == known.type)
            kind = &known;
    // A line of an unknown kind writes nothing, so it replaces nothing of its distance either.
    if (kind == nullptr)
    {
        GetProgramLog().Write(VLogRecord(record->Describe() + L": неизвестный тип сооружения " + Cell(line, 6) + L" (" +
                                             JoinFields(line) + L")",
                                         LogLevelError));
        return;
    }
    run.CompleteKmGrid(*record);
    const VWayCoord centre(TextToInt(Cell(line, 3)), static_cast<float>(TextToInt(Cell(line, 4))));
    const std::int32_t length = TextToInt(Cell(line, 5));
    const std::int32_t half = length / 2;
    const std::optional<VWayCoord> start = ShiftWayCoord(*record, centre.km, centre.m, -half);
    const std::optional<VWayCoord> end = ShiftWayCoord(*record, centre.km, centre.m, half);
    // A structure that the kilometres of the distance cannot place writes nothing, so it replaces nothing either.
    if (!start || !end)
    {
        GetProgramLog().Write(VLogRecord(record->Describe() + kind->describeWord + FormatWayCoord(centre) + L" L=" +
                                             Cell(line, 5) + L" не загружен: не лежит на километрах участка ПЧ (" +
                                             JoinFields(line) + L")",
                                         LogLevelError));
        return;
    }
    // A structure of length 0 or 1 has no metres between its ends, which its table refuses: the line alone is
    // dropped, and it replaces nothing either.
    if (start->km == end->km && start->m == end->m)
    {
        GetProgramLog().Write(VLogRecord(record->Describe() + kind->describeWord + FormatWayCoord(centre) + L" L=" +
                                             Cell(line, 5) + L" не загружен: длина менее 2 м (" + JoinFields(line) +
                                             L")",
                                         LogLevelError));
        return;
    }
    const DistanceSection place{start->km, start->m, end->km, end->m};
    const std::vector<VIBField> head{MakeInt64Param(record->wayId)};
    for (const std::string table : kStructureTables)
    {
        const std::string periodTable = table + "_period";
        const std::string text = "delete from " + table + " where " + periodTable + "_id = (" +
                                 CurrentPeriodOfWayQuery(periodTable, run.Today()) + ") and ";
        // Another distance's structure stays, also one between two of the record's sections.
        run.AddDelete(*record, "structure " + table,
                      [&] { return run.SectionDeletes(*record, text, head, VSectionValues::BothEnds); });
        // Beyond the sections the stored structures of the row's table that lie wholly where the row lies or start
        // where it starts go, and of the other two tables those that lie wholly there (the row's own, written before
        // as another kind): never another distance's, nor one that reaches past the row from elsewhere.
        const bool ownTable = table == kind->table;
        run.AddDeleteAtRow(*record, "structure " + table + (ownTable ? "" : " beside"), place,
                           [&](const DistanceSection& at)
                           { return run.PlaceDeletes(*record, at, text, head, {}, ownTable); });
        run.AddPeriod({periodTable, "", record->wayId});
    }
    const std::string table = kind->table;
    VLookupRow row;
    row.Assign(table);
    run.AddCurrentPeriod(row, table + "_period_id", table + "_period", *record);
    row.AddWideString("name",
                      run.directionCode + L"_" + run.wayCode + kind->nameWord + std::to_wstring(centre.km) + L" км");
    AddCoordinates(row, *start, *end);
    if (table == "bld_bridge_section")
    {
        row.AddInt("enu_bridge_type_id", 1);
        row.AddInt("enu_point_object_type_id", 37);
    }
    else if (table == "apr_crossings")
    {
        row.AddInt("len", length);
        row.AddInt("enu_side_id", 0);
        row.AddInt("enu_point_object_type_id", 41);
    }
    run.AddRow(std::move(row), record->Describe() + kind->describeWord + FormatWayCoord(centre) + L" L=" +
                                   Cell(line, 5) + L" " + Cell(line, 6));
}
