/*
 * Imports any entity described as a list of columns: that one list declares the statement's
 * parameters, parses the row and binds the values, so columns and values correspond by index. A
 * row is first parsed whole, then its way's period is looked up, and only then is it bound and
 * queued. The first value that fails ends the row, which is reported and handed to the run with
 * whatever place could be read from it. The same parse rules serve a check of a row on its own,
 * without a database.
 */
#include "brenk/gors/package/GorsEntityImport.h"

#include "brenk/passport/PassportText.h"

#include <algorithm>
#include <optional>

namespace
{
// The place of a row that the values read before its refused one give: its start, and its end where the entity
// has one; none without a start.
std::optional<VGorsStretch> ReadPlace(const std::vector<VGorsColumn>& columns, const std::vector<VGorsValue>& values,
                                      std::size_t read)
{
    // Searches only the first read values. The vector is reused between rows, so the entries from
    // the refused column on may still hold an earlier row's numbers. A value that is not a number
    // counts as absent.
    const auto number = [&](const char* name) -> std::optional<double>
    {
        for (std::size_t i = 0; i < read; ++i)
            if (columns[i].column == name)
            {
                if (const auto* whole = std::get_if<std::int64_t>(&values[i]))
                    return static_cast<double>(*whole);
                if (const auto* real = std::get_if<double>(&values[i]))
                    return *real;
            }
        return std::nullopt;
    };
    // An entity with a stretch names its start start_km and start_m, a point entity km and m.
    const auto startKm = number("start_km") ? number("start_km") : number("km");
    const auto startM = number("start_m") ? number("start_m") : number("m");
    if (!startKm || !startM)
        return std::nullopt;
    // The end begins equal to the start, so a point at km 12 m 300 becomes the stretch from 12 300
    // to 12 300.
    VGorsStretch at{static_cast<std::int32_t>(*startKm), *startM, static_cast<std::int32_t>(*startKm), *startM};
    const auto endKm = number("end_km");
    const auto endM = number("end_m");
    const bool ranged = std::any_of(columns.begin(), columns.end(),
                                    [](const VGorsColumn& column) { return column.column == "end_km"; });
    // With columns start_km, start_m, end_km, end_m and a refused end_m, the end is unknown. The
    // row then has no place at all, rather than being taken for a point at its start.
    if (endKm && endM)
    {
        at.endKm = static_cast<std::int32_t>(*endKm);
        at.endM = *endM;
    }
    else if (ranged)
        return std::nullopt;
    return at;
}
} // namespace

// A row that the entity does not take counts as not tried. The columns come straight from the
// entity, without the database's text lengths, so a text too long for its column passes here and
// can still be refused by the import.
bool GorsEntityTriesRow(const VBpdPackageReader& row, const VGorsEntity& entity)
{
    if (entity.takes != nullptr && !entity.takes(row))
        return false;
    return std::all_of(entity.columns.begin(), entity.columns.end(),
                       [&row](const VGorsColumn& column)
                       { return ParsePassportValue(column, row.GetAttribute(column.attribute)).has_value(); });
}

void ImportGorsEntity(VGorsImportRun& run, const VGorsEntity& entity)
{
    // The entity's table may be a marker, so the insert goes to the data table resolved here and
    // not to entity.table.
    const VPeriodTable table = PeriodTableOf(entity.table);
    VIBStatement insert(run.Context().database, run.Transaction(), table.dataTable);
    const std::string periodColumn = table.PeriodColumn();
    insert.AddInt64(periodColumn, IB_PARAM_REQUIRED);
    for (const VGorsColumn& column : entity.columns)
        DeclarePassportColumn(insert, column);
    insert.Init();
    // Rows are parsed against this copy, which adds the text lengths. values is sized by
    // entity.columns but indexed by this list, so both must keep the same columns in the same
    // order.
    const std::vector<VGorsColumn> columns = WithTextLengths(entity.columns, insert);
    run.LookUpPeriods(table);
    std::int32_t km = 0;
    std::int32_t m = 0;
    // Both names are needed; an entity that gives only one, or neither, never sets a row position.
    const bool position = !entity.positionKm.empty() && !entity.positionM.empty();
    if (position)
        run.SetRowPosition(km, m);

    std::vector<VGorsValue> values(entity.columns.size());
    while (run.NextRow())
    {
        if (entity.takes != nullptr && !entity.takes(run.Reader()))
            continue;
        const std::wstring direction = run.DirectionCode();
        const std::wstring way = run.WayCode();
        if (!run.KeepsDirection(direction))
            continue;
        bool valid = true;
        std::size_t read = 0;
        // Stops at the first value that fails, so a row is rejected once however many of its
        // values are wrong.
        for (std::size_t i = 0; i < columns.size() && valid; ++i)
        {
            // After a failure this is the count of values parsed before it: when column 2 fails,
            // read is 2 and values 0 and 1 belong to this row.
            read = i;
            const VGorsColumn& column = columns[i];
            const auto text = run.Attribute(column.attribute);
            const auto value = ParsePassportValue(column, text);
            if (value)
            {
                values[i] = *value;
                continue;
            }
            valid = false;
            const std::wstring label =
                column.label.empty() ? L"Ошибочное значение " + column.attribute + L": " : column.label;
            run.Reject(VSrvKind::Error, srv_code::InvalidValue,
                       label + text.value_or(L"NULL") + L" Направление-путь: " + direction + L" - " + way, direction,
                       way);
        }
        if (!valid)
        {
            run.RefuseRow(table, direction, way, ReadPlace(columns, values, read));
            continue;
        }
        const auto period = run.Period(table, direction, way);
        if (!period)
            continue;
        insert.SetParamInt64(periodColumn, *period);
        // Declared anew for each row, so a start that is NULL in this row is not filled from the
        // row before.
        std::optional<std::int32_t> startKm;
        std::optional<std::int32_t> startM;
        for (std::size_t i = 0; i < columns.size(); ++i)
        {
            SetPassportColumn(insert, columns[i], values[i]);
            // Only whole numbers can give the position or the start. An entity whose start_m is
            // parsed as a real number leaves startM empty and gets no check against other roads.
            if (!std::holds_alternative<std::int64_t>(values[i]))
                continue;
            const auto whole = static_cast<std::int32_t>(std::get<std::int64_t>(values[i]));
            if (columns[i].column == entity.positionKm)
                km = whole;
            if (columns[i].column == entity.positionM)
                m = whole;
            if (columns[i].column == "start_km")
                startKm = whole;
            if (columns[i].column == "start_m")
                startM = whole;
        }
        if (position)
            run.SetRowPosition(km, m);
        // Only a warning: the row is queued whatever comes of it.
        if (startKm && startM)
            run.WarnOnOtherRoad(table, direction, way, *startKm, *startM);
        run.Queue(insert, direction, way);
    }
    run.Finish(entity.countWords);
}
