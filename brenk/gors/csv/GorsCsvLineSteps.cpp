/*
 * Turns the cells of one CSV line into coordinates and into work for the shared VGorsCsvRun:
 * deletes of stored rows, period keys and values to insert. Coordinates stay as the cells' texts
 * and become numbers for comparing and for building sections, while AddStretch binds the texts
 * themselves. The run carries the way code from line to line, so RecordOf comes before the steps
 * that need a record. The Register functions give the run named deletes with callbacks that build
 * their statements, and PeriodRow starts the row to insert.
 */
#include "brenk/gors/csv/GorsCsvLineSteps.h"

#include "brenk/gors/csv/GorsCsvCells.h"

#include "baselib/log/VProgramLog.h"
#include "baselib/strlib/Strings.h"
#include "calclib/aprinfo/VAprinfoDbLoader.h"

#include <algorithm>

VWayCoord VCsvPoint::Coord() const
{
    return VWayCoord(TextToInt(km), static_cast<float>(TextToInt(m)));
}

DistanceSection VCsvStretch::Section() const
{
    const VWayCoord first = start.Coord();
    const VWayCoord last = end.Coord();
    return {first.km, first.m, last.km, last.m};
}

bool VCsvStretch::IsZeroLength() const
{
    return start.Coord() == end.Coord();
}

bool VCsvStretch::IsBackwards() const
{
    // Texts that are not all digits have no order to compare, so such a stretch counts as not
    // backwards and Ordered leaves it as written.
    if (!IsDigits(start.km) || !IsDigits(start.m) || !IsDigits(end.km) || !IsDigits(end.m))
        return false;
    const VWayCoord first = start.Coord();
    const VWayCoord last = end.Coord();
    // Pairs compare the kilometre first and the metre only on a tie: from 12 km 900 m to 12 km 100
    // m is backwards, since (12, 100) is less than (12, 900). Equal ends are not backwards.
    return std::make_pair(last.km, last.m) < std::make_pair(first.km, first.m);
}

VCsvStretch VCsvStretch::Ordered() const
{
    // Whole points are swapped, so each metre stays with its own kilometre: 15 km 200 m to 14 km
    // 900 m becomes 14 km 900 m to 15 km 200 m.
    return IsBackwards() ? VCsvStretch{end, start} : *this;
}

std::optional<VCsvPoint> DottedPoint(const std::wstring& cell)
{
    const std::optional<VKmDotM> split = SplitKmDotM(cell);
    if (!split)
        return std::nullopt;
    return VCsvPoint{split->km, split->m};
}

std::optional<VCsvStretch> SeparateStretch(const VCsvLine& line, std::size_t first)
{
    // One cell that is not digits refuses the whole stretch, so no part of it reaches the
    // conversion to numbers.
    for (std::size_t n = first; n < first + 4; ++n)
        if (!IsDigits(Cell(line, n)))
            return std::nullopt;
    return VCsvStretch{{Cell(line, first), Cell(line, first + 1)}, {Cell(line, first + 2), Cell(line, first + 3)}}
        .Ordered();
}

std::optional<VCsvStretch> DottedStretch(const VCsvLine& line, std::size_t first)
{
    const std::optional<VCsvPoint> start = DottedPoint(Cell(line, first));
    const std::optional<VCsvPoint> end = DottedPoint(Cell(line, first + 1));
    if (!start || !end)
        return std::nullopt;
    return VCsvStretch{*start, *end}.Ordered();
}

bool IsBlankOrHeader(const VCsvLine& line)
{
    // The line must have at least one cell, because front() is read whatever the size. A line of
    // several cells with an empty first one is not blank here.
    return (line.size() == 1 && line.front().empty()) || line.front() == L"ПЧ";
}

const std::wstring& WayCellAfterEmptyFirst(const VCsvLine& line)
{
    // Static because the function returns a reference, which has to outlive the call.
    static const std::wstring none;
    return line.size() >= 2 && Cell(line, 1).empty() ? Cell(line, 2) : none;
}

WayDistanceRecord* RecordOf(VGorsCsvRun& run, const std::wstring& wayCell)
{
    // Comes before either return, so a line without a way code or a record is taken as whole too.
    run.TakeAsWholeLine();
    // An empty cell keeps the code of an earlier line: way cells "7", "" and "9" in turn leave 7,
    // 7 and 9 in wayCode.
    if (!wayCell.empty())
        run.wayCode = wayCell;
    if (run.wayCode.empty())
        return nullptr;
    return run.FindRecord();
}

bool IsDroppedZeroLength(const WayDistanceRecord& record, const VCsvStretch& stretch, const std::wstring& words)
{
    if (!stretch.IsZeroLength())
        return false;
    GetProgramLog().Write(VLogRecord(record.Describe() + words + FormatWayCoord(stretch.start.Coord()), LogLevelError));
    return true;
}

std::string StretchFrom(const VGorsCsvRun& run, const std::string& table, const std::string& periodTable,
                        const WayDistanceRecord& record, const std::string& trainType, std::vector<VIBField>& head)
{
    // Replaces whatever head held. The values must stand in the order of the text's markers: the
    // way first, then the train type.
    head = {MakeInt64Param(record.wayId)};
    std::string period = CurrentPeriodOfWayQuery(periodTable, run.Today());
    if (!trainType.empty())
    {
        // Joins the period subquery inside its parentheses, so it narrows the choice of period and
        // not the table's own rows. The text must start with a number, or stoi throws.
        period += " and enu_type_train_id = ?";
        head.push_back(MakeInt32Param(std::stoi(trainType)));
    }
    // Without a leading verb the text serves both a select and a delete. It ends in "and ", so the
    // caller has to append a condition.
    return "from " + table + " where " + periodTable + "_id = (" + period + ") and ";
}

void AddDeleteFromRowStart(VGorsCsvRun& run, const WayDistanceRecord& record, const DistanceSection& place,
                           const std::string& what, const std::string& from, const std::vector<VIBField>& head,
                           const VGorsCsvRun::VPlaceDeletes& atPlace, const std::string& prefix)
{
    // Without foreign stretches the section delete has none to spare, and a place not within one
    // section is left to AddDeleteAtRow.
    if (record.foreign.empty() || !WithinOneSection(record.sections, place))
        return;
    const auto ask = [&]
    {
        // A copy, since the kilometre and the foreign stretches' values are appended after head in
        // the order of the markers.
        std::vector<VIBField> params = head;
        params.push_back(MakeInt32Param(place.startKm));
        if (!SpellsConditions(record))
        {
            // The kilometre's stretches read, their ends looked up among the foreign stretches here.
            const auto stretches = run.ReadStretches(
                "select " + StoredColumns(prefix, false) + " " + from + prefix + "start_km = ?", params, false);
            // A read that gives no stretches object counts as a crossing, so the delete at the
            // row's place is still registered.
            return !stretches || std::any_of(stretches->begin(), stretches->end(),
                                             [&](const VStoredStretch& stored)
                                             { return EndsOnForeign(record, stored.end); });
        }
        for (const DistanceSection& piece : record.foreign)
            AddSectionValues(params, piece);
        return run.Holds("select count(*) " + from + prefix + "start_km = ? and " + EndOnForeign(record, prefix),
                         params);
    };
    // The question is named by the kilometre but the delete by kilometre and metre: rows starting
    // at 12 km 100 m and 12 km 600 m share one answer, yet each registers its own delete.
    if (run.HoldsOnce(record, what + " crossing from km " + std::to_string(place.startKm), ask))
        run.AddDelete(record, what + " from " + std::to_string(place.startKm) + ":" + std::to_string(place.startM),
                      [&] { return atPlace(place); });
}

std::vector<VBoundStatement> StretchDelete(const VGorsCsvRun& run, const std::string& table,
                                           const std::string& periodTable, const WayDistanceRecord& record,
                                           const std::optional<DistanceSection>& place, const std::string& prefix,
                                           const std::string& trainType)
{
    std::vector<VIBField> head;
    // StretchFrom also fills head, so it has to run before either return passes head on.
    const std::string text = "delete " + StretchFrom(run, table, periodTable, record, trainType, head);
    if (place)
        return run.PlaceDeletes(record, *place, text, head, prefix);
    return run.SectionDeletes(record, text, head, VSectionValues::EitherEnd, prefix);
}

void RegisterStretchDeletes(VGorsCsvRun& run, const std::string& table, const std::string& periodTable,
                            const WayDistanceRecord& record, const VCsvStretch& stretch, const std::string& prefix,
                            const std::string& trainType)
{
    // The train type is part of the name, which keeps the deletes of one table's train types
    // apart: "t" with type "2" becomes "t 2".
    const std::string what = table + (trainType.empty() ? "" : " " + trainType);
    run.AddDelete(record, what,
                  [&] { return StretchDelete(run, table, periodTable, record, std::nullopt, prefix, trainType); });
    const auto atPlace = [&](const DistanceSection& place)
    { return StretchDelete(run, table, periodTable, record, place, prefix, trainType); };
    // The same callback serves this delete and the one from the row's start, so both remove rows
    // by the same place condition.
    run.AddDeleteAtRow(record, what, stretch.Section(), atPlace);
    std::vector<VIBField> head;
    const std::string from = StretchFrom(run, table, periodTable, record, trainType, head);
    AddDeleteFromRowStart(run, record, stretch.Section(), what, from, head, atPlace, prefix);
}

void RegisterStretchTable(VGorsCsvRun& run, const std::string& table, const WayDistanceRecord& record,
                          const VCsvStretch& stretch)
{
    const std::string periodTable = table + "_period";
    RegisterStretchDeletes(run, table, periodTable, record, stretch);
    // The empty train type makes this one period key for the way in the table, whatever the
    // trains. RegisterStretchDeletes adds no period key itself.
    run.AddPeriod({periodTable, "", record.wayId});
}

void RegisterPointTable(VGorsCsvRun& run, const std::string& table, const WayDistanceRecord& record,
                        const VCsvPoint& point)
{
    const std::string periodTable = table + "_period";
    // The texts are built at the first line that registers each delete only.
    const auto text = [&]
    {
        return "delete from " + table + " where " + periodTable + "_id = (" +
               CurrentPeriodOfWayQuery(periodTable, run.Today()) + ") and ";
    };
    // In the sections a point on a foreign stretch (the start of the next distance's section among them) stays;
    // beyond them the stored point at the row's is the row's own.
    run.AddDelete(
        record, table,
        [&] { return run.SectionDeletes(record, text(), {MakeInt64Param(record.wayId)}, VSectionValues::Point); });
    // The point is passed as a stretch with equal ends, because AddDeleteAtRow takes a section.
    run.AddDeleteAtRow(record, table, VCsvStretch{point, point}.Section(),
                       [&](const DistanceSection& place)
                       {
                           return SectionStatements({place}, text() + PointInSections("km", "m"),
                                                    {MakeInt64Param(record.wayId)}, VSectionValues::Point);
                       });
    run.AddPeriod({periodTable, "", record.wayId});
}

VLookupRow PeriodRow(const VGorsCsvRun& run, const std::string& table, const WayDistanceRecord& record,
                     const std::string& periodTable)
{
    // The period table also names the column: table "t" without a period table given fills
    // "t_period_id" from "t_period".
    const std::string period = periodTable.empty() ? table + "_period" : periodTable;
    VLookupRow row;
    row.Assign(table);
    run.AddCurrentPeriod(row, period + "_id", period, record);
    return row;
}

void AddStretch(VDbRowWriter& row, const VCsvStretch& stretch, const std::string& prefix)
{
    // The ends are written as they stand, so a stretch has to be Ordered before it gets here.
    row.AddWideString(prefix + "start_km", stretch.start.km);
    row.AddWideString(prefix + "start_m", stretch.start.m);
    row.AddWideString(prefix + "end_km", stretch.end.km);
    row.AddWideString(prefix + "end_m", stretch.end.m);
}
