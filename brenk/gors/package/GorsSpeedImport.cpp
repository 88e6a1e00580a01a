/*
 * Turns each package row into one APR_SPEED row and one APR_SPEED_TR row for each train type whose
 * speed the row names. The two column tables at the top drive the loops that declare, read and
 * store the speeds. Both statements are set up once before the first row and refilled for each
 * record. A wrong range refuses the whole row for its tables, while a wrong single speed costs
 * only that speed.
 */
#include "brenk/gors/package/GorsSpeedImport.h"

#include "brenk/gors/package/GorsRowValues.h"
#include "brenk/passport/PassportText.h"
#include "dblib/dblib/VIBStatement.h"

#include <array>

namespace
{
// Ties a speed column of APR_SPEED to the package attribute that fills it. The same entries
// declare the columns and set them, so a new entry needs no other change in the loops.
struct VSpeedColumn
{
    const char* column;
    const wchar_t* attribute;
    // The word of the message of a wrong value.
    const wchar_t* word;
};

constexpr std::array<VSpeedColumn, 3> SectionSpeeds{{
    {"speed1", L"VPASS", L"пасс"},
    {"speed2", L"VGR", L"груз"},
    {"speed3", L"VPOR", L"прж"},
}};

struct VTrainSpeed
{
    // The train type's marker in place of a table name (brenk/passport/PassportPeriods.h).
    const char* marker;
    const wchar_t* attribute;
    const wchar_t* train;
};

// All these types are stored in APR_SPEED_TR, whose rows get no type of their own here: only the
// period, chosen through the marker, tells them apart.
constexpr std::array<VTrainSpeed, 5> TrainSpeeds{{
    {"___SPEED_SAPSAN___", L"VSAPS", L"Сапсан"},
    {"___SPEED_LASTOCHKA___", L"VLAST", L"Ласточка"},
    {"___SPEED_STRIJ___", L"VSTRIJ", L"Стриж"},
    {"___SPEED_ALLEGRO___", L"VALLEGRO", L"Аллегро"},
    {"___SPEED_ALLEGRO_NK___", L"VALLEGRO_NK", L"Аллегро с наклоном кузова"},
}};

// Declares the columns that SetRange fills by the same names. The period column is apart because
// its name differs between the two tables, and its value is set by the caller.
void DeclareRange(VIBStatement& statement, const std::string& periodColumn)
{
    statement.AddInt64(periodColumn, IB_PARAM_REQUIRED);
    for (const char* column : {"start_km", "start_m", "end_km", "end_m"})
        statement.AddInt32(column, IB_PARAM_REQUIRED);
}

// The field order matters: ImportSpeeds fills it in braces from the values in the order of
// GorsRangeColumns.
struct VSpeedRange
{
    std::int32_t startKm = 0;
    std::int32_t startM = 0;
    std::int32_t endKm = 0;
    std::int32_t endM = 0;
};

void SetRange(VIBStatement& statement, const VSpeedRange& range)
{
    statement.SetParamInt32("start_km", range.startKm);
    statement.SetParamInt32("start_m", range.startM);
    statement.SetParamInt32("end_km", range.endKm);
    statement.SetParamInt32("end_m", range.endM);
}

void ImportSpeeds(VGorsImportRun& run)
{
    const VPeriodTable sectionTable = PeriodTableOf("APR_SPEED");
    VIBStatement section(run.Context().database, run.Transaction(), sectionTable.dataTable);
    DeclareRange(section, "apr_speed_period_id");
    for (const VSpeedColumn& speed : SectionSpeeds)
        section.AddInt32(speed.column, IB_PARAM_NULLABLE);
    section.Init();
    VIBStatement train(run.Context().database, run.Transaction(), "APR_SPEED_TR");
    DeclareRange(train, "apr_speed_tr_period_id");
    train.AddInt32("speed", IB_PARAM_REQUIRED);
    train.Init();
    // The position starts at zero, since the first row can be refused before its own range is
    // known.
    VSpeedRange range;
    run.SetRowPosition(range.startKm, range.startM);

    const std::vector<VGorsColumn> rangeColumns = GorsRangeColumns();
    while (run.NextRow())
    {
        const std::wstring direction = run.DirectionCode();
        const std::wstring way = run.WayCode();
        if (!run.KeepsDirection(direction))
            continue;
        // Has room for exactly four values, so GorsRangeColumns must give start kilometre, start
        // metre, end kilometre and end metre, in this order and no more.
        std::array<std::int32_t, 4> values{};
        bool valid = true;
        // Stops at the first wrong value; the rest of the range is then not read.
        for (std::size_t i = 0; i < rangeColumns.size() && valid; ++i)
        {
            const auto value = WholeAttribute(run, rangeColumns[i].attribute, rangeColumns[i].label, direction, way);
            valid = value.has_value();
            values[i] = value.value_or(0);
        }
        if (!valid)
        {
            // The row's speeds go nowhere: the stored ones of each of its tables stay.
            run.RefuseRow(sectionTable, direction, way, std::nullopt);
            // The same test as in the storing loop below, so a train type that the row does not
            // name gets no refusal. No stretch can be given, because the range itself is what
            // failed.
            for (const VTrainSpeed& speed : TrainSpeeds)
                if (const auto text = run.Attribute(speed.attribute); text && !text->empty() && *text != L"0")
                    run.RefuseRow(PeriodTableOf(speed.marker), direction, way, std::nullopt);
            continue;
        }
        // Without a section period the train speeds of the row are skipped too.
        const auto period = run.Period(sectionTable, direction, way);
        if (!period)
            continue;
        range = {values[0], values[1], values[2], values[3]};
        run.SetRowPosition(range.startKm, range.startM);
        // Once for the row, its train types' speeds included: they share its place.
        run.WarnOnOtherRoad(sectionTable, direction, way, range.startKm, range.startM);

        section.SetParamInt64("apr_speed_period_id", *period);
        SetRange(section, range);
        for (const VSpeedColumn& speed : SectionSpeeds)
        {
            // A missing or wrong speed leaves its field NULL; only a wrong one is reported.
            const auto text = run.Attribute(speed.attribute);
            const auto number = text ? ParseWholeInt32(*text) : std::nullopt;
            // The statement still holds the previous row's values, so NULL has to be set
            // explicitly. "80" stores 80, an empty text stores NULL.
            section.SetParamInt32(speed.column, number.value_or(0), number ? VIBNullFlag::Value : VIBNullFlag::Null);
            // An empty text passes silently; an absent attribute is reported just like an
            // unreadable one.
            if (!number && (!text || !text->empty()))
                run.Reject(VSrvKind::Error, srv_code::InvalidValue,
                           RejectedValueText(L"Ошибочная скорость (" + std::wstring(speed.word) + L"): ", text,
                                             direction, way),
                           direction, way);
        }
        // The section row is queued even when all three speeds are NULL.
        run.Queue(section, direction, way);

        for (const VTrainSpeed& speed : TrainSpeeds)
        {
            // A package without the train type's attribute names no speed of it, as an empty one or "0" does.
            const auto text = run.Attribute(speed.attribute);
            if (!text || text->empty() || *text == L"0")
                continue;
            // Counted before the speed is parsed, so a wrong one counts as well. A row naming two
            // train types adds two.
            run.CountMore(1);
            const auto number = text ? ParseWholeInt32(*text) : std::nullopt;
            if (!number)
            {
                run.Reject(VSrvKind::Error, srv_code::InvalidValue,
                           RejectedValueText(L"Ошибочная скорость (" + std::wstring(speed.train) + L"): ", text,
                                             direction, way),
                           direction, way);
                // The range is known here, so the refusal is limited to it and to this train
                // type's table; the section row queued above is not touched.
                run.RefuseRow(PeriodTableOf(speed.marker), direction, way,
                              VGorsStretch{range.startKm, static_cast<double>(range.startM), range.endKm,
                                           static_cast<double>(range.endM)});
                continue;
            }
            // A missing period skips this train type only, and the loop goes on with the next.
            const auto trainPeriod = run.Period(PeriodTableOf(speed.marker), direction, way);
            if (!trainPeriod)
                continue;
            train.SetParamInt64("apr_speed_tr_period_id", *trainPeriod);
            SetRange(train, range);
            train.SetParamInt32("speed", *number);
            run.Queue(train, direction, way);
        }
    }
    run.Finish(L"скоростей");
}
} // namespace

const VGorsImporter& GorsSpeedImporter()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const VGorsImporter importer{L"GORS_ImportSpeeds",
                                        L"vus",
                                        L"Скорости",
                                        L"Подготовка к загрузке скоростей...",
                                        L"Импорт скоростей: ",
                                        ImportSpeeds,
                                        nullptr,
                                        nullptr,
                                        WholeRange};
    return importer;
}
