/*
 * Turns the rows of an opened run into inserts, driven by the column descriptions of an entity.
 * One insert statement serves the whole run: Declare fixes the type of each parameter,
 * ParseGorsValue turns an attribute's text into a variant, and Set binds that variant for the
 * current row. A row passes the filters, the parsing, the period lookup and the insert in this
 * order, and drops out at the first step that turns it away. The run object supplies the rows and
 * periods and takes the rejections.
 */
#include "brenk/gors/GorsEntityImport.h"

#include "baselib/strlib/Strings.h"
#include "brenk/passport/PassportText.h"

#include <cmath>
#include <cwchar>

namespace
{
// Declares the column on the statement by its kind.
void Declare(VIBStatement& statement, const VGorsColumn& column)
{
    switch (column.kind)
    {
    case VGorsValueKind::Integer:
        // Both ends of the range must fit the width: 0 to 32767 gives 16 bits, 0 to 40000 gives
        // 32, and so does the default range.
        if (column.minimum >= std::numeric_limits<std::int16_t>::min() &&
            column.maximum <= std::numeric_limits<std::int16_t>::max())
            statement.AddInt16(column.column, column.nullability);
        else if (column.minimum >= std::numeric_limits<std::int32_t>::min() &&
                 column.maximum <= std::numeric_limits<std::int32_t>::max())
            statement.AddInt32(column.column, column.nullability);
        else
            statement.AddInt64(column.column, column.nullability);
        break;
    case VGorsValueKind::Real: statement.AddDouble(column.column, column.nullability); break;
    case VGorsValueKind::Text: statement.AddVarchar(column.column, column.nullability, column.length); break;
    }
}

// Chooses the width by the same range tests as Declare, so the two must change together. A value
// that is not NULL must hold the alternative of the column's kind, or std::get throws
// std::bad_variant_access. An own parse rule has to keep to that and to the column's range, since
// the casts below narrow without a check.
void Set(VIBStatement& statement, const VGorsColumn& column, const VGorsValue& value)
{
    const VIBNullFlag null = std::holds_alternative<std::monostate>(value) ? VIBNullFlag::Null : VIBNullFlag::Value;
    switch (column.kind)
    {
    case VGorsValueKind::Integer:
    {
        const std::int64_t number = null == VIBNullFlag::Null ? 0 : std::get<std::int64_t>(value);
        if (column.minimum >= std::numeric_limits<std::int16_t>::min() &&
            column.maximum <= std::numeric_limits<std::int16_t>::max())
            statement.SetParamInt16(column.column, static_cast<std::int16_t>(number), null);
        else if (column.minimum >= std::numeric_limits<std::int32_t>::min() &&
                 column.maximum <= std::numeric_limits<std::int32_t>::max())
            statement.SetParamInt32(column.column, static_cast<std::int32_t>(number), null);
        else
            statement.SetParamInt64(column.column, number, null);
        break;
    }
    case VGorsValueKind::Real:
        statement.SetParamDouble(column.column, null == VIBNullFlag::Null ? 0.0 : std::get<double>(value), null);
        break;
    case VGorsValueKind::Text:
        statement.SetParamString(
            column.column, null == VIBNullFlag::Null ? std::string() : WStringToCp1251(std::get<std::wstring>(value)),
            null);
        break;
    }
}
} // namespace

std::optional<VGorsValue> ParseGorsValue(const VGorsColumn& column, const std::optional<std::wstring>& text)
{
    // An own rule replaces everything below, including the checks for a missing text, the range
    // and the length.
    if (column.parse)
        return column.parse(text);
    if (!text || text->empty())
    {
        if (column.nullability == IB_PARAM_REQUIRED)
            return std::nullopt;
        // An optional that holds monostate: the row stays valid and the column becomes NULL,
        // unlike the empty optional above, which rejects the row.
        return VGorsValue();
    }
    switch (column.kind)
    {
    case VGorsValueKind::Integer:
    {
        const auto number = ParseWholeInt64(*text);
        if (!number || *number < column.minimum || *number > column.maximum)
            return std::nullopt;
        return VGorsValue(*number);
    }
    case VGorsValueKind::Real:
    {
        const std::wstring point = CommaToPoint(*text);
        wchar_t* end = nullptr;
        const double number = std::wcstod(point.c_str(), &end);
        // The number must use up the whole text: "12,5" gives 12.5, while "12,5x" stops at the x
        // and is rejected. The finite test turns away "inf", "nan" and overflow, which wcstod
        // reports without stopping early.
        if (end != point.c_str() + point.size() || !std::isfinite(number))
            return std::nullopt;
        return VGorsValue(number);
    }
    case VGorsValueKind::Text:
        if (text->size() > static_cast<std::size_t>(column.length))
            return std::nullopt;
        return VGorsValue(*text);
    }
    return std::nullopt;
}

void ImportGorsEntity(VGorsImportRun& run, const VGorsEntity& entity)
{
    const VPeriodTable table = PeriodTableOf(entity.table);
    VIBStatement insert(run.Context().database, run.Transaction(), table.dataTable);
    const std::string periodColumn = table.periodTable + "_id";
    insert.AddInt64(periodColumn, IB_PARAM_REQUIRED);
    for (const VGorsColumn& column : entity.columns)
        Declare(insert, column);
    insert.Init();
    std::int32_t km = 0;
    std::int32_t m = 0;
    const bool position = !entity.positionKm.empty() && !entity.positionM.empty();
    if (position)
        run.Reporter().BindRowPosition(km, m);

    // Reused from row to row. No value of an earlier row reaches the insert, because a row gets
    // that far only after every element has been overwritten.
    std::vector<VGorsValue> values(entity.columns.size());
    while (run.NextRow())
    {
        if (entity.takes != nullptr && !entity.takes(run.Reader()))
            continue;
        const std::wstring direction = run.DirectionCode();
        const std::wstring way = run.WayCode();
        // Tested before the parsing, so that a bad value in a direction that is not kept causes no
        // rejection.
        if (!run.KeepsDirection(direction))
            continue;
        bool valid = true;
        for (std::size_t i = 0; i < entity.columns.size() && valid; ++i)
        {
            const VGorsColumn& column = entity.columns[i];
            const auto text = run.Attribute(column.attribute);
            const auto value = ParseGorsValue(column, text);
            if (value)
            {
                values[i] = *value;
                continue;
            }
            valid = false;
            // Without a label, attribute KM with the text "abc" on direction 10001, way 1 gives
            // "Ошибочное значение KM: abc Направление-путь: 10001 - 1". The loop ends here, so a
            // row is rejected for its first bad value only.
            const std::wstring label =
                column.label.empty() ? L"Ошибочное значение " + column.attribute + L": " : column.label;
            run.Reject('E', srv_code::InvalidValue,
                       label + text.value_or(L"NULL") + L" Направление-путь: " + direction + L" - " + way, direction,
                       way);
        }
        if (!valid)
            continue;
        const auto period = run.Period(table, direction, way);
        if (!period)
            continue;
        insert.SetParamInt64(periodColumn, *period);
        for (std::size_t i = 0; i < entity.columns.size(); ++i)
        {
            Set(insert, entity.columns[i], values[i]);
            // NULL and values that are not integers are skipped, as std::get would throw on them.
            // The position is set before the insert, which may have to report it.
            if (position && std::holds_alternative<std::int64_t>(values[i]))
            {
                if (entity.columns[i].column == entity.positionKm)
                    km = static_cast<std::int32_t>(std::get<std::int64_t>(values[i]));
                if (entity.columns[i].column == entity.positionM)
                    m = static_cast<std::int32_t>(std::get<std::int64_t>(values[i]));
            }
        }
        run.Insert(insert, direction, way);
    }
    run.Finish(entity.countWords);
}
