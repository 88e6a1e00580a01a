/*
 * Turns an entity's settings into the keys its rows are filed under, and a row's parsed values
 * into statement parameters. TableKeys runs while a VEkasuiTarget is constructed; TargetValueParam
 * then serves the target's values by column position, with an empty optional standing for NULL
 * throughout.
 */
#include "brenk/ekasui/VEkasuiTarget.h"

#include <algorithm>
#include <variant>

namespace
{
// A parsed value as a statement parameter; none for NULL.
std::optional<VIBField> Param(const VPassportValue& value)
{
    if (const auto* whole = std::get_if<std::int64_t>(&value))
        return MakeInt64Param(*whole);
    if (const auto* real = std::get_if<double>(&value))
        return MakeDoubleParam(*real);
    if (const auto* text = std::get_if<std::wstring>(&value))
        return MakeTextParam(*text);
    return std::nullopt;
}
} // namespace

// The order of the tests matters: a table with KM, M and START_M but no START_KM gets KM and M.
std::pair<std::string, std::string> StartColumns(const std::vector<VPassportColumn>& columns)
{
    const auto has = [&columns](const char* name)
    {
        return std::any_of(columns.begin(), columns.end(),
                           [name](const VPassportColumn& column) { return column.column == name; });
    };
    if (has("start_km") && has("start_m"))
        return {"start_km", "start_m"};
    if (has("km") && has("m"))
        return {"km", "m"};
    if (has("km") && has("start_m"))
        return {"km", "start_m"};
    return {};
}

VEkasuiKeys TableKeys(const VEkasuiEntity& entity, const VEkasuiEntity& settings)
{
    VEkasuiKeys keys;
    keys.periodTable = PeriodTableOf(settings.table);
    keys.head = settings.periodHead;
    keys.tail = settings.periodTail;
    // These three come from the entity, while the table and its texts come from settings, which
    // may be a target's.
    keys.byWay = !entity.wayColumn.empty();
    keys.dated = !entity.periodStart.empty();
    keys.replaceable = entity.replaceable;
    // Without a way column the name is built from the period table: tpl_x_period gives
    // tpl_x_period_id.
    keys.column = entity.wayColumn.empty() ? keys.periodTable.periodTable + "_id" : entity.wayColumn;
    // The columns of the insert (a paired row's own for the points of a way).
    keys.start = StartColumns(entity.pairWay ? entity.pairedColumns : settings.columns);
    return keys;
}

// The index i serves both values and settings.columns, which the target's constructor makes
// equally long. The checked at() comes first, so an index past the end throws before columns[i] is
// reached.
std::optional<VIBField> TargetValueParam(const VEkasuiEntity& entity, const VEkasuiTarget& target, std::size_t i)
{
    const VPassportValue& value = target.values.at(i);
    if (!entity.dateColumns.contains(target.settings.columns[i].column))
        return Param(value);
    const auto* day = std::get_if<std::int64_t>(&value);
    // The whole number is already the day count of an ISC_DATE; a date column holding anything
    // else becomes NULL.
    return day ? std::optional(MakeDateParam(static_cast<ISC_DATE>(*day))) : std::nullopt;
}
