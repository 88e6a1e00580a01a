#include "brenk/gors/package/GorsEntityImport.h"

#include "brenk/passport/PassportText.h"

#include <optional>

void ImportGorsEntity(VGorsImportRun& run, const VGorsEntity& entity)
{
    const VPeriodTable table = PeriodTableOf(entity.table);
    VIBStatement insert(run.Context().database, run.Transaction(), table.dataTable);
    const std::string periodColumn = table.PeriodColumn();
    insert.AddInt64(periodColumn, IB_PARAM_REQUIRED);
    for (const VGorsColumn& column : entity.columns)
        DeclarePassportColumn(insert, column);
    insert.Init();
    const std::vector<VGorsColumn> columns = WithTextLengths(entity.columns, insert);
    std::int32_t km = 0;
    std::int32_t m = 0;
    const bool position = !entity.positionKm.empty() && !entity.positionM.empty();
    if (position)
        run.Reporter().SetRowPosition(km, m);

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
        for (std::size_t i = 0; i < columns.size() && valid; ++i)
        {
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
            run.RefuseRow(table, direction, way);
            continue;
        }
        const auto period = run.Period(table, direction, way);
        if (!period)
            continue;
        insert.SetParamInt64(periodColumn, *period);
        std::optional<std::int32_t> startKm;
        std::optional<std::int32_t> startM;
        for (std::size_t i = 0; i < columns.size(); ++i)
        {
            SetPassportColumn(insert, columns[i], values[i]);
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
            run.Reporter().SetRowPosition(km, m);
        if (startKm && startM)
            run.WarnOnOtherRoad(direction, way, *startKm, *startM);
        run.Insert(insert, direction, way);
    }
    run.Finish(entity.countWords);
}
