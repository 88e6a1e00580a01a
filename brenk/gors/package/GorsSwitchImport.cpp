#include "brenk/gors/package/GorsSwitchImport.h"

#include "brenk/passport/PassportColumn.h"
#include "brenk/passport/PassportText.h"
#include "dblib/dblib/VIBStatement.h"

#include <cstdint>
#include <optional>

namespace
{
// The whole numbers of a switch row, in the order of their checks.
const wchar_t* const WholeAttributes[] = {L"OTB", L"POSH", L"TYPE", L"KM", L"M"};

// The switch number as the insert takes it: a text of at most 32 characters of the connection's code page, none
// where the row lacks it.
const VPassportColumn& NumberColumn()
{
    static const VPassportColumn number{.column = "num",
                                        .attribute = L"NOM",
                                        .kind = VPassportValueKind::Text,
                                        .nullability = IB_PARAM_NULLABLE,
                                        .length = 32};
    return number;
}

struct VGorsSwitchOrientation
{
    std::int32_t direction = 0;
    std::int32_t pointObjectType = 100;
};

// The side of the branch from OTB: 2 the left (-1), 3 the right (1), any other none (0).
std::int32_t SwitchSide(std::int32_t branch)
{
    switch (branch)
    {
    case 2: return -1;
    case 3: return 1;
    default: return 0;
    }
}

// The orientation and the point object kind from POSH and the side; a POSH other than 1 and 2 is not defined.
VGorsSwitchOrientation SwitchOrientation(std::int32_t position, std::int32_t side)
{
    switch (position)
    {
    case 1: return {-1, side == -1 ? 12 : side == 1 ? 14 : 10};
    case 2: return {1, side == -1 ? 11 : side == 1 ? 13 : 9};
    default: return {0, 100};
    }
}

// A whole number of the switch row; otherwise the row is rejected with the label and the value.
std::optional<std::int32_t> SwitchValue(VGorsImportRun& run, const std::wstring& attribute, const std::wstring& label,
                                        const std::wstring& direction, const std::wstring& way)
{
    const auto text = run.Attribute(attribute);
    if (text)
        if (const auto number = ParseWholeInt32(*text))
            return number;
    const std::wstring value = text.value_or(L"NULL");
    run.Reject(VSrvKind::Error, srv_code::InvalidValue, label + value, direction, way);
    return std::nullopt;
}

void ImportSwitches(VGorsImportRun& run)
{
    const VPeriodTable table = PeriodTableOf("TPL_SWITCH");
    VIBStatement insert(run.Context().database, run.Transaction(), table.dataTable);
    insert.AddInt64("tpl_switch_period_id", IB_PARAM_REQUIRED);
    insert.AddInt32("enu_side_id", IB_PARAM_REQUIRED);
    insert.AddInt32("enu_switch_dir_id", IB_PARAM_REQUIRED);
    insert.AddInt32("km", IB_PARAM_REQUIRED);
    insert.AddInt32("m", IB_PARAM_REQUIRED);
    insert.AddVarchar("num", IB_PARAM_NULLABLE, NumberColumn().length);
    insert.AddInt32("enu_point_object_type_id", IB_PARAM_REQUIRED);
    insert.AddInt32("enu_cross_mark_id", IB_PARAM_REQUIRED);
    insert.Init();

    while (run.NextRow())
    {
        const std::wstring direction = run.DirectionCode();
        const std::wstring way = run.WayCode();
        if (!run.KeepsDirection(direction))
            continue;
        // Every value is checked before the period, so that clearing takes a way's switches only for a valid row; a
        // refused row keeps the stored switches of its place (of the whole way when its place is not read).
        const auto branch = SwitchValue(run, WholeAttributes[0], L"Ошибочный признак отвода: ", direction, way);
        const auto position =
            branch ? SwitchValue(run, WholeAttributes[1], L"Ошибочное положение: ", direction, way) : std::nullopt;
        const auto mark =
            position ? SwitchValue(run, WholeAttributes[2], L"Ошибочный тип: ", direction, way) : std::nullopt;
        const auto km =
            mark ? SwitchValue(run, WholeAttributes[3], L"Ошибочный километр: ", direction, way) : std::nullopt;
        const auto m = km ? SwitchValue(run, WholeAttributes[4], L"Ошибочный метр: ", direction, way) : std::nullopt;
        if (!m)
        {
            run.RefuseRow(table, direction, way, std::nullopt);
            continue;
        }
        const auto number = run.Attribute(L"NOM");
        if (!run.SetText(insert, "num", number.value_or(std::wstring()), direction, way))
        {
            run.RefuseRow(table, direction, way,
                          VGorsStretch{*km, static_cast<double>(*m), *km, static_cast<double>(*m)});
            continue;
        }
        const auto period = run.Period(table, direction, way);
        if (!period)
            continue;

        const std::int32_t side = SwitchSide(*branch);
        const VGorsSwitchOrientation orientation = SwitchOrientation(*position, side);
        if (*position != 1 && *position != 2)
            run.Reject(VSrvKind::Warning, srv_code::TypeUnknown, L"Положение стрелки не определено.", direction, way);
        if (!number)
            run.Reject(VSrvKind::Warning, srv_code::CodeMissing, L"Номер стрелки не существует.", direction, way);
        insert.SetParamInt64("tpl_switch_period_id", *period);
        insert.SetParamInt32("enu_side_id", side);
        insert.SetParamInt32("enu_switch_dir_id", orientation.direction);
        insert.SetParamInt32("km", *km);
        insert.SetParamInt32("m", *m);
        insert.SetParamInt32("enu_point_object_type_id", orientation.pointObjectType);
        insert.SetParamInt32("enu_cross_mark_id", *mark);
        run.Queue(insert, direction, way);
    }
    run.Finish(L"стрелок");
}

// Whether the row's values pass the checks of ImportSwitches, its number's length and code page among them
// (VGorsImporter::tries).
bool TriesSwitch(const VBpdPackageReader& row)
{
    for (const wchar_t* attribute : WholeAttributes)
        if (const auto text = row.GetAttribute(attribute); !text || !ParseWholeInt32(*text))
            return false;
    return ParsePassportValue(NumberColumn(), row.GetAttribute(NumberColumn().attribute)).has_value();
}
} // namespace

const VGorsImporter& GorsSwitchImporter()
{
    static const VGorsImporter importer{L"GORS_ImportSwitches",
                                        L"str",
                                        L"Стрелки",
                                        L"Подготовка к загрузке стрелок...",
                                        L"Импорт стрелок: ",
                                        ImportSwitches,
                                        nullptr,
                                        nullptr,
                                        TriesSwitch};
    return importer;
}
