/*
 * Loads structure rows into one of three period tables, picked by the TYPE of the row.
 * ImportStructures prepares the three inserts before it reads, then takes a row through direction,
 * type, four whole numbers and the way's period, and queues it only when they all hold.
 * TriesStructure puts the type and range questions to a package row outside a run; it shares
 * StructureOf with the import, so a change of the checks in one has to be matched in the other.
 * GorsStructureImporter hands both out in one descriptor.
 */
#include "brenk/gors/package/GorsStructureImport.h"

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "brenk/gors/package/GorsRowValues.h"
#include "brenk/passport/PassportText.h"
#include "dblib/dblib/VIBStatement.h"

#include <array>
#include <memory>
#include <optional>

namespace
{
// The values index Tables in MakeTarget and the targets of ImportStructures, so their order must
// stay the same in all three places.
enum class VStructure
{
    Bridge,
    Tunnel,
    Crossing,
};

// Compares the text as it stands: "3" is a tunnel, while "03" or the "NULL" put in for a missing
// attribute matches nothing and gives no structure.
std::optional<VStructure> StructureOf(const std::wstring& type)
{
    if (type == L"0" || type == L"1" || type == L"2" || type == L"4" || type == L"6")
        return VStructure::Bridge;
    if (type == L"3")
        return VStructure::Tunnel;
    if (type == L"5")
        return VStructure::Crossing;
    return std::nullopt;
}

// One target table: its prepared insert with the fixed values set, and its period column.
struct VTarget
{
    VPeriodTable table;
    std::string periodColumn;
    std::unique_ptr<VIBStatement> insert;
    // The end of a rejected row's message; none: the audit row holds the prefix and the value alone.
    std::optional<std::wstring> rejected;
};

// What is fixed for a table is set here once; the import loop later sets only the period and the
// four place numbers, reusing the same statement for its rows.
VTarget MakeTarget(VGorsImportRun& run, VStructure structure)
{
    static const char* const Tables[] = {"BLD_BRIDGE_SECTION", "BLD_TUNNEL_SECTION", "APR_CROSSINGS"};
    VTarget target;
    target.table = PeriodTableOf(Tables[static_cast<int>(structure)]);
    target.periodColumn = target.table.PeriodColumn();
    target.insert = std::make_unique<VIBStatement>(run.Context().database, run.Transaction(), target.table.dataTable);
    VIBStatement& insert = *target.insert;
    insert.AddInt64(target.periodColumn, IB_PARAM_REQUIRED);
    for (const char* column : {"start_km", "start_m", "end_km", "end_m"})
        insert.AddInt32(column, IB_PARAM_REQUIRED);
    // A crossing needs a name, so it gets an empty string below; bridges and tunnels take NULL
    // instead.
    insert.AddVarchar("name", structure == VStructure::Crossing ? IB_PARAM_REQUIRED : IB_PARAM_NULLABLE, 255);
    if (structure == VStructure::Bridge)
        insert.AddInt32("enu_bridge_type_id", IB_PARAM_REQUIRED);
    if (structure == VStructure::Crossing)
        insert.AddInt32("enu_side_id", IB_PARAM_REQUIRED);
    insert.AddInt32("enu_point_object_type_id", IB_PARAM_REQUIRED);
    // The columns are all declared before Init and their values set after it; a new column belongs
    // above this line.
    insert.Init();
    switch (structure)
    {
    case VStructure::Bridge:
        insert.SetParamNull("name");
        insert.SetParamInt32("enu_bridge_type_id", 1);
        insert.SetParamInt32("enu_point_object_type_id", 100);
        target.rejected = L". Данный мост не загружен.";
        break;
    // Tunnels leave rejected unset, which makes the audit row of a bad tunnel shorter than its log
    // line.
    case VStructure::Tunnel:
        insert.SetParamNull("name");
        insert.SetParamInt32("enu_point_object_type_id", 100);
        break;
    case VStructure::Crossing:
        insert.SetParamString("name", std::string());
        insert.SetParamInt32("enu_side_id", 0);
        insert.SetParamInt32("enu_point_object_type_id", 41);
        target.rejected = L". Данный переезд не загружен.";
        break;
    }
    return target;
}

void ImportStructures(VGorsImportRun& run)
{
    // Built in the order of VStructure, whether or not the package holds rows of each kind.
    std::array<VTarget, 3> targets{MakeTarget(run, VStructure::Bridge), MakeTarget(run, VStructure::Tunnel),
                                   MakeTarget(run, VStructure::Crossing)};
    run.SetRowPosition(0, 0);
    struct VField
    {
        const char* column;
        const wchar_t* attribute;
        const wchar_t* label;
    };
    // The order is that of values in the loop: entries 0 and 1 must stay the start's kilometre and
    // metre, which SetRowPosition takes from there.
    static const VField Fields[] = {{"start_km", L"BEGIN_KM", L"Ошибочный начальный километр: "},
                                    {"start_m", L"BEGIN_M", L"Ошибочный начальный метр: "},
                                    {"end_km", L"END_KM", L"Ошибочный конечный километр: "},
                                    {"end_m", L"END_M", L"Ошибочный конечный метр: "}};

    while (run.NextRow())
    {
        const std::wstring direction = run.DirectionCode();
        if (!run.KeepsDirection(direction))
            continue;
        const std::wstring way = run.WayCode();
        const std::wstring type = run.Attribute(L"TYPE").value_or(L"NULL");
        const auto structure = StructureOf(type);
        if (!structure)
        {
            // The package counts the row among its structures: the count line's difference has its audit row.
            run.Reject(VSrvKind::Warning, srv_code::InvalidValue,
                       L"Неизвестный тип искусственного сооружения: " + type + L". Путь " + way + L", направление " +
                           direction + L". Сооружение не загружено.",
                       direction, way);
            // No RefuseRow here: without a known type there is no target table to name.
            continue;
        }
        VTarget& target = targets[static_cast<int>(*structure)];
        std::array<std::int32_t, 4> values{};
        bool valid = true;
        // Stops at the first bad value, so a row gives one message at most: with BEGIN_KM "12" and
        // no BEGIN_M, the start metre is reported as "NULL" and END_KM is not looked at.
        for (std::size_t i = 0; i < values.size() && valid; ++i)
        {
            const std::wstring text = run.Attribute(Fields[i].attribute).value_or(L"NULL");
            const auto value = ParseWholeInt32(text);
            if (value)
            {
                values[i] = *value;
                continue;
            }
            valid = false;
            const std::wstring sentence = Fields[i].label + text + L". Путь " + way + L", направление " + direction;
            // For a bridge or crossing the log and the audit get the same full sentence. For a
            // tunnel without BEGIN_M the audit gets "Ошибочный начальный метр: NULL" alone, and
            // the log adds the way and direction.
            const std::wstring audit = target.rejected ? sentence + *target.rejected : Fields[i].label + text;
            VLogStream(LogLevelError) << (target.rejected ? audit : sentence + L".");
            run.Reporter().Report(VSrvKind::Error, srv_code::InvalidValue, audit, direction, way);
        }
        if (!valid)
        {
            // No place is passed, since at least one of its numbers could not be read; the refusal
            // then counts for the whole way.
            run.RefuseRow(target.table, direction, way, std::nullopt);
            continue;
        }
        // Looked up (and, when asked, cleared) only for a valid row of the way.
        const auto period = run.Period(target.table, direction, way);
        // Without a period there is nothing to attach the row to, so it is passed over and the
        // next one is read.
        if (!period)
            continue;
        run.SetRowPosition(values[0], values[1]);
        target.insert->SetParamInt64(target.periodColumn, *period);
        for (std::size_t i = 0; i < values.size(); ++i)
            target.insert->SetParamInt32(Fields[i].column, values[i]);
        run.Queue(*target.insert, direction, way);
    }
    run.Finish(L"искусственных сооружений");
}

// Whether the row's type and range pass the checks of ImportStructures (VGorsImporter::tries).
bool TriesStructure(const VBpdPackageReader& row)
{
    // A missing TYPE becomes "NULL" as in the import, so both turn such a row down.
    return StructureOf(row.GetAttribute(L"TYPE").value_or(L"NULL")).has_value() && WholeRange(row);
}
} // namespace

const VGorsImporter& GorsStructureImporter()
{
    // Built at the first call and kept until the program ends, so callers may hold the reference.
    static const VGorsImporter importer{L"GORS_ImportISSO",
                                        L"issoext",
                                        L"Искусственные сооружения",
                                        L"Подготовка к загрузке искусственных сооружений...",
                                        L"Импорт искусственных сооржуений: ",
                                        ImportStructures,
                                        nullptr,
                                        L"isso",
                                        TriesStructure};
    return importer;
}
