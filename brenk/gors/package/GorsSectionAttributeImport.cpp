/*
 * Imports the attributes of way sections, each a kilometre range with a value or a side, into
 * their APR_ tables. Most are described as a VGorsEntity, a table with its columns and value
 * parsers, which ImportEntity hands to the shared ImportGorsEntity and TriesRow uses to check a
 * row ahead. Long rails have a loop of their own, because one package row becomes two table rows.
 * The bolt-hole and long-rail importers read the same package and divide its rows by IsLongRail.
 * Entities and importers are function-local statics, built at first use and handed out by
 * reference.
 */
#include "brenk/gors/package/GorsSectionAttributeImport.h"

#include "brenk/gors/package/GorsEntityImport.h"
#include "brenk/gors/package/GorsRowValues.h"
#include "brenk/passport/PassportText.h"
#include "dblib/dblib/VIBStatement.h"

#include <array>
#include <map>

namespace
{
// Side ids of the passport tables.
constexpr std::int64_t LeftRail = -1;
constexpr std::int64_t RightRail = 1;


// In NAKL the type 2, as written, marks a long-rail range; every other row is a bolt-hole range.
bool IsLongRail(const VBpdPackageReader& row)
{
    // The text is compared, not a number, so "02" is no long rail; a row without the attribute
    // reads as NULL and falls to the bolt-hole ranges.
    return row.GetAttribute(L"type").value_or(L"NULL") == L"2";
}

// Defined as the negation so that each row belongs to exactly one of the two importers; a new type
// would land here unless IsLongRail took it.
bool IsBoltslot(const VBpdPackageReader& row)
{
    return !IsLongRail(row);
}

// A column whose value comes from a table of whole-number codes; a code outside it rejects the row.
VGorsColumn MappedColumn(const char* column, const wchar_t* attribute, const wchar_t* label,
                         std::map<std::int32_t, std::int64_t> codes)
{
    VGorsColumn mapped{column, attribute, VGorsValueKind::Integer, IB_PARAM_REQUIRED, label};
    // The parser owns its table, because it lives on in a static entity after this call has
    // returned. A missing text, a text that is no whole number and an unlisted code all give none.
    mapped.parse = [codes = std::move(codes)](const std::optional<std::wstring>& text) -> std::optional<VGorsValue>
    {
        const auto code = text ? ParseWholeInt32(*text) : std::nullopt;
        if (!code)
            return std::nullopt;
        const auto found = codes.find(*code);
        if (found == codes.end())
            return std::nullopt;
        return VGorsValue(found->second);
    };
    return mapped;
}

// A column of the same value in every row.
VGorsColumn ConstantColumn(const char* column, VGorsValueKind kind, VGorsValue value)
{
    VGorsColumn constant{column, L"", kind, IB_PARAM_NULLABLE};
    // The row's text is ignored and a value always comes back, so this column never refuses a row.
    constant.parse = [value](const std::optional<std::wstring>&) -> std::optional<VGorsValue> { return value; };
    return constant;
}

// The range columns and then the entity's own.
std::vector<VGorsColumn> Columns(std::vector<VGorsColumn> own)
{
    std::vector<VGorsColumn> columns = GorsRangeColumns();
    columns.insert(columns.end(), own.begin(), own.end());
    return columns;
}

// The type's parser never gives none, so only the other columns can refuse a row: "1" gives 1,
// while "01", "3" and an absent attribute give 2.
const VGorsEntity& Crossties()
{
    static const VGorsEntity entity = []
    {
        VGorsColumn type{"enu_crosstie_type_id", L"TYPE", VGorsValueKind::Integer, IB_PARAM_REQUIRED};
        // Only the text "1" is the first sleeper type; every other text the second.
        type.parse = [](const std::optional<std::wstring>& text) -> std::optional<VGorsValue>
        { return VGorsValue(std::int64_t{text && *text == L"1" ? 1 : 2}); };
        return VGorsEntity{"APR_CROSSTIE", Columns({type}), L"типов шпал", "start_km", "start_m"};
    }();
    return entity;
}

// The row supplies only the range; the side is always the left rail's -1.
const VGorsEntity& LeftSides()
{
    static const VGorsEntity entity{
        "APR_STRAIGHT_SIDE",
        Columns({ConstantColumn("enu_side_id", VGorsValueKind::Integer, VGorsValue(LeftRail))}),
        L"участков с левой рихтовочной нитью", "start_km", "start_m"};
    return entity;
}

// The category has no code table and no parser of its own here, unlike the mapped types: it is
// described as a plain required integer.
const VGorsEntity& WayCategories()
{
    static const VGorsEntity entity{"APR_WAYCAT",
                                    Columns({{"enu_waycat_id", L"CAT", VGorsValueKind::Integer, IB_PARAM_REQUIRED,
                                              L"Ошибочная категория пути: "}}),
                                    L"категорий пути"};
    return entity;
}

// Codes 0 to 10 are listed and do not keep their order: TYPE 3 becomes 17 and TYPE 9 becomes 8,
// while TYPE 11 gives none.
const VGorsEntity& RailsBraces()
{
    static const VGorsEntity entity{
        "APR_RAILS_BRACE",
        Columns({MappedColumn("enu_brace_type_id", L"TYPE", L"Ошибочный тип: ",
                              {{0, 15}, {1, 7}, {2, 4}, {3, 17}, {4, 18}, {5, 20}, {6, 11}, {7, 10}, {8, 21},
                               {9, 8}, {10, 14}})}),
        L"типов скреплений"};
    return entity;
}

const VGorsEntity& Boltslots()
{
    static const VGorsEntity entity = []
    {
        // The two codes do not map to themselves plus one: 0 becomes 2 and 1 stays 1. A TYPE such
        // as 3 is no long rail, so it comes here and is refused by this table.
        VGorsEntity boltslots{"APR_BOLTSLOT",
                              Columns({MappedColumn("enu_norma_diameter_id", L"TYPE",
                                                    L"Ошибочный тип диаметров отверстий пути: ", {{0, 2}, {1, 1}})}),
                              L"диаметров отверстий"};
        // The importer below names the same predicate; the two must stay the same, or the rows
        // selected there would differ from those the entity takes.
        boltslots.takes = IsBoltslot;
        return boltslots;
    }();
    return entity;
}

// The ids skip 3: TYPE 2 becomes 4 and TYPE 3 becomes 5. The two constant columns put 0 into
// rowstamp and bpd_id of every row.
const VGorsEntity& RailsSections()
{
    static const VGorsEntity entity{
        "APR_RAILS_SECTIONS",
        Columns({MappedColumn("enu_rails_type_id", L"TYPE", L"Ошибочный тип рельсов: ",
                              {{0, 1}, {1, 2}, {2, 4}, {3, 5}}),
                 ConstantColumn("rowstamp", VGorsValueKind::Integer, VGorsValue(std::int64_t{0})),
                 ConstantColumn("bpd_id", VGorsValueKind::Integer, VGorsValue(std::int64_t{0}))}),
        L"типов рельсов", "start_km", "start_m"};
    return entity;
}

// Long rails: each range once for each rail, the right one first; only the right rail's row counts as imported.
// The package numbers no string, so num is one blank.
void ImportLongRails(VGorsImportRun& run)
{
    const VPeriodTable table = PeriodTableOf("APR_LONG_RAILS");
    VIBStatement insert(run.Context().database, run.Transaction(), table.dataTable);
    insert.AddInt64("apr_long_rails_period_id", IB_PARAM_REQUIRED);
    for (const char* column : {"start_km", "start_m", "end_km", "end_m"})
        insert.AddInt32(column, IB_PARAM_REQUIRED);
    insert.AddInt16("enu_side_id", IB_PARAM_REQUIRED);
    insert.AddVarchar("num", IB_PARAM_REQUIRED, 32);
    insert.AddInt64("rowstamp", IB_PARAM_NULLABLE);
    insert.AddInt32("bpd_id", IB_PARAM_REQUIRED);
    insert.Init();
    // These three are set once, before the loop, and hold for all rows: the loop sets only the
    // period, the range and the side.
    insert.SetParamString("num", " ");
    insert.SetParamInt64("rowstamp", 0);
    insert.SetParamInt32("bpd_id", 0);

    const std::vector<VGorsColumn> rangeColumns = GorsRangeColumns();
    run.LookUpPeriods(table);
    std::int32_t written = 0;
    while (run.NextRow())
    {
        // Bolt-hole rows are passed over before anything is checked, so they cause no rejection
        // here.
        if (!IsLongRail(run.Reader()))
            continue;
        const std::wstring direction = run.DirectionCode();
        const std::wstring way = run.WayCode();
        if (!run.KeepsDirection(direction))
            continue;
        std::array<std::int32_t, 4> range{};
        bool valid = true;
        // The loop ends at the first bad value, so a row with several gets one message. The 0 put
        // in its place is never written, because the row is left below.
        for (std::size_t i = 0; i < rangeColumns.size() && valid; ++i)
        {
            const auto value =
                WholeAttribute(run, rangeColumns[i].attribute, rangeColumns[i].label, direction, way);
            valid = value.has_value();
            range[i] = value.value_or(0);
        }
        if (!valid)
        {
            // WholeAttribute has already reported the value; this tells the run, for this table
            // and way, that a row was refused, before the row is left.
            run.RefuseRow(table, direction, way, std::nullopt);
            continue;
        }
        const auto period = run.Period(table, direction, way);
        if (!period)
            continue;
        insert.SetParamInt64("apr_long_rails_period_id", *period);
        // The column names of GorsRangeColumns double as parameter names, so they must match the
        // four added to the statement above.
        for (std::size_t i = 0; i < rangeColumns.size(); ++i)
            insert.SetParamInt32(rangeColumns[i].column, range[i]);
        insert.SetParamInt16("enu_side_id", static_cast<std::int16_t>(RightRail));
        // A range from 12 km 300 m to 14 km 50 m gives a row with side 1 and a row with side -1,
        // and raises written by one.
        if (run.Execute(insert, direction, way))
            ++written;
        // Only the side changes; the period and range stay set from the first row. The left row is
        // tried even when the right one failed, and its result does not enter the count.
        insert.SetParamInt16("enu_side_id", static_cast<std::int16_t>(LeftRail));
        run.Execute(insert, direction, way);
        // Two attempts are counted per package row, whatever became of the two inserts.
        run.CountAttempts(2);
    }
    run.Finish(L"бесстыковых путей", written, static_cast<std::int32_t>(run.Progress().Look().total));
}

// The entity is a template argument, so each instance has the plain signature that the importers
// take, and the entity is built only when the function first runs.
template <const VGorsEntity& (*Entity)()>
void ImportEntity(VGorsImportRun& run)
{
    ImportGorsEntity(run, Entity());
}

// The rows whose values the entity's checks take (VGorsImporter::tries).
template <const VGorsEntity& (*Entity)()>
bool TriesRow(const VBpdPackageReader& row)
{
    return GorsEntityTriesRow(row, Entity());
}
} // namespace

// ImportEntity and TriesRow must name the same entity in each importer, or rows would be checked
// ahead by other columns than those imported.
const VGorsImporter& GorsCrosstieImporter()
{
    static const VGorsImporter importer{L"GORS_ImportCrossstie", L"gb", L"Тип шпал",
                                        L"Подготовка к загрузке типов шпал...", L"Импорт типов шпал: ",
                                        ImportEntity<Crossties>, nullptr, nullptr, TriesRow<Crossties>};
    return importer;
}

const VGorsImporter& GorsLeftSideImporter()
{
    static const VGorsImporter importer{L"GORS_ImportLSide", L"lrr", L"Участки с левой рихтовочной нитью",
                                        L"Подготовка к загрузке участков с левой рихтовочной нитью...",
                                        L"Импорт участков с левой рихтовочной нитью: ", ImportEntity<LeftSides>, nullptr,
                                        nullptr, TriesRow<LeftSides>};
    return importer;
}

const VGorsImporter& GorsWayCategoryImporter()
{
    static const VGorsImporter importer{L"GORS_ImportWayCat", L"cat", L"Категория пути",
                                        L"Подготовка к загрузке категорий пути...", L"Импорт категорий пути: ",
                                        ImportEntity<WayCategories>, nullptr, nullptr, TriesRow<WayCategories>};
    return importer;
}

const VGorsImporter& GorsRailsBraceImporter()
{
    static const VGorsImporter importer{L"GORS_ImportRailsBrace", L"scr", L"Тип скреплений",
                                        L"Подготовка к загрузке типов скреплений...", L"Импорт типов скреплений: ",
                                        ImportEntity<RailsBraces>, nullptr, nullptr, TriesRow<RailsBraces>};
    return importer;
}

// The predicate beside the import function limits the shared package to the bolt-hole rows; the
// long-rail importer below takes the rest.
const VGorsImporter& GorsBoltslotImporter()
{
    static const VGorsImporter importer{L"GORS_ImportBoltslot",
                                        L"nakl",
                                        L"Диаметр отверстий в рельсах",
                                        L"Подготовка к загрузке диаметров отверстий в рельсах...",
                                        L"Импорт диаметров отверстий в рельсах: ",
                                        ImportEntity<Boltslots>,
                                        IsBoltslot,
                                        nullptr,
                                        TriesRow<Boltslots>};
    return importer;
}

const VGorsImporter& GorsLongRailsImporter()
{
    // WholeRange is enough as the check ahead, since the range holds the only values that
    // ImportLongRails parses; the type is left to IsLongRail. The name nakl_lr sets this importer
    // apart from the bolt-hole one, which has the same package.
    static const VGorsImporter importer{L"GORS_ImportLongRails", L"nakl", L"Бесстыковой путь",
                                        L"Подготовка к загрузке бесстыкового пути...", L"Импорт бесстыкового пути: ",
                                        ImportLongRails, IsLongRail, L"nakl_lr", WholeRange};
    return importer;
}

const VGorsImporter& GorsRailsSectionsImporter()
{
    static const VGorsImporter importer{L"GORS_ImportRailsSections", L"rlt", L"Тип рельсов",
                                        L"Подготовка к загрузке типов рельсов...", L"Импорт типов рельсов: ",
                                        ImportEntity<RailsSections>, nullptr, nullptr, TriesRow<RailsSections>};
    return importer;
}
