/*
 * Builds three entity descriptions, one each for permitted speeds, temporary restrictions and
 * repairs, and wraps each in an importer constant. A description starts from what Entity gives for
 * a file and table, then gets its message texts, its columns and the settings that differ from the
 * other two. Most columns carry a parse function with one convention: an empty optional rejects
 * the text, while an optional holding an empty value stands for NULL without a complaint. Each
 * description is a function-local static, built at the first call and shared by reference
 * afterwards, so its lambdas must keep no state of a run.
 */
#include "brenk/ekasui/EkasuiSpeedRepairImporters.h"

#include "brenk/ekasui/EkasuiEntityImporters.h"
#include "brenk/passport/PassportDate.h"
#include "brenk/passport/PassportText.h"

#include <array>
#include <map>

namespace
{

// The package's repair TYPE (0 to 13) to ENU_REPAIR_TYPE.
constexpr std::array<std::int32_t, 14> RepairTypes{0, 1, 2, 7, 6, 8, 10, 11, 16, 0, 26, 3, 30, 27};

// An absent attribute and a text that is no whole number both give none, so a caller that must
// tell them apart has to look at the text itself.
std::optional<std::int32_t> WholeNumber(const std::optional<std::wstring>& text)
{
    return text ? ParseWholeInt32(*text) : std::nullopt;
}

// A nullable whole number; an unparsed value is rejected (reported and stored as NULL where the row goes on).
VPassportColumn OptionalNumber(std::string column, std::wstring attribute, std::wstring label)
{
    VPassportColumn number = Number(std::move(column), std::move(attribute), std::move(label));
    // Only the nullability changes; the parse function that Number set stays until a caller
    // replaces it.
    number.nullability = IB_PARAM_NULLABLE;
    return number;
}

// The same value as a column reported already: the number, or NULL.
VPassportColumn SameNumber(std::string column, std::wstring attribute)
{
    VPassportColumn number = OptionalNumber(std::move(column), std::move(attribute), {});
    // The returned optional is never empty, so this column does not reject a text that its
    // reporting twin has rejected already. For "abc" the twin gives none and this one an empty
    // value, which is NULL.
    number.parse = [](const std::optional<std::wstring>& text)
    {
        const auto value = WholeNumber(text);
        return std::optional<VPassportValue>(value ? VPassportValue(std::int64_t{*value}) : VPassportValue());
    };
    return number;
}

// The genitive goes into the three texts about the kind's period, the label into the text about a
// bad speed.
VEkasuiKindSpeed Kind(std::wstring attribute, std::string marker, const std::wstring& genitive,
                      const std::wstring& label)
{
    return {std::move(attribute), std::move(marker), L"Не удалось определить период скоростей " + genitive + L" пути ",
            L"Скорости " + genitive + L" этого пути не загружены.",
            L"Не удалось определить период скоростей " + genitive + L" на пути ",
            L"Ошибочная скорость (" + label + L"): "};
}
} // namespace

const VEkasuiEntity& SpeedEntity()
{
    static const VEkasuiEntity entity = []
    {
        VEkasuiEntity e = Entity(L"VUS", "APR_SPEED");
        Texts(e, L"Скорости", L"скоростей", L"Не удалось определить период скоростей пути ",
                          L"Скорости этого пути не загружены.");
        // An empty speed is none; one that is no number is reported and none.
        e.columns.push_back(OptionalNumber("speed1", L"VPASS", L"Ошибочная скорость (пасс): "));
        e.columns.push_back(OptionalNumber("speed2", L"VGR", L"Ошибочная скорость (груз): "));
        e.columns.push_back(OptionalNumber("speed3", L"VPOR", L"Ошибочная скорость (прж): "));
        e.nullableKeepsRow = true;
        // These are the column names given above; a column renamed there must be renamed here too.
        e.missingRejected = {"speed1", "speed2", "speed3"};
        e.kindTable = "APR_SPEED_TR";
        e.kindCountNoun = L"скоростей по видам поездов";
        e.kindSpeeds = {
            Kind(L"VSAPS", "___SPEED_SAPSAN___", L"Сапсана", L"Сапсан"),
            Kind(L"VLAST", "___SPEED_LASTOCHKA___", L"Ласточки", L"Ласточка"),
            Kind(L"VSTRIJ", "___SPEED_STRIJ___", L"Стрижа", L"Стриж"),
            Kind(L"VALLEGRO", "___SPEED_ALLEGRO___", L"Аллегро", L"Аллегро"),
            Kind(L"VALLEGRO_NK", "___SPEED_ALLEGRO_NK___", L"Аллегро с наклоном кузова", L"Аллегро с наклоном кузова")};
        return e;
    }();
    return entity;
}

const VEkasuiEntity& TempSpeedEntity()
{
    static const VEkasuiEntity entity = []
    {
        VEkasuiEntity e = Entity(L"WRN", "APR_TEMPSPEED");
        Texts(e, L"Временные ограничения", L"временных ограничений",
                          L"Не удалось определить период временных ограничений ",
                          L"Временные ограничения этого пути не загружены.");
        e.rowstampPrefix = L"TempSpeeds: ";
        // A restriction marked "0" as cancelled is not taken.
        e.filterAttribute = L"cancelled";
        // An absent attribute differs from "0" as well, so a restriction without the mark is
        // taken.
        e.takes = [](const std::optional<std::wstring>& cancelled) { return cancelled != std::wstring(L"0"); };
        e.periodStart = L"B_DATE";
        e.periodEnd = L"E_DATE";
        // The reason code of EKASUI to ENU_TEMPSPEED_REASON, 0 for any other code; no number is reported and none.
        VPassportColumn reason = OptionalNumber("enu_tempspeed_reason_id", L"KOD", L"Ошибочный код причины: ");
        // Three outcomes: 440 gives 2, an unlisted number such as 999 gives 0, and a missing or
        // unreadable code gives none, which rejects it.
        reason.parse = [](const std::optional<std::wstring>& text) -> std::optional<VPassportValue>
        {
            static const std::map<std::int32_t, std::int64_t> reasons{
                {440, 2}, {512, 3},  {513, 4},  {514, 5},  {515, 6},  {522, 7}, {525, 8},
                {550, 9}, {551, 10}, {552, 11}, {553, 12}, {561, 13}, {562, 14}};
            const auto code = WholeNumber(text);
            if (!code)
                return std::nullopt;
            const auto found = reasons.find(*code);
            return VPassportValue(found == reasons.end() ? std::int64_t{0} : found->second);
        };
        // The one SPEED attribute fills three columns, and this is the only one of them that
        // rejects a bad value. A SPEED of "60" is stored as 60 in all three.
        VPassportColumn speed = OptionalNumber("speed1", L"SPEED", L"Ошибочная скорость: ");
        speed.parse = [](const std::optional<std::wstring>& text) -> std::optional<VPassportValue>
        {
            if (const auto value = WholeNumber(text))
                return VPassportValue(std::int64_t{*value});
            return std::nullopt;
        };
        // The reason goes before the columns that Entity supplied, the speeds after them.
        e.columns.insert(e.columns.begin(), reason);
        e.columns.push_back(speed);
        e.columns.push_back(SameNumber("speed2", L"SPEED"));
        e.columns.push_back(SameNumber("speed3", L"SPEED"));
        e.nullableKeepsRow = true;
        return e;
    }();
    return entity;
}

const VEkasuiEntity& RepairEntity()
{
    static const VEkasuiEntity entity = []
    {
        VEkasuiEntity e = Entity(L"REM", "REPAIR_PROJECT");
        Texts(e, L"Ремонты", L"ремонтов", L"Не удалось определить ID пути ",
                          L"Ремонты этого пути не загружены.");
        e.wayColumn = "adm_way_id";
        // Repairs entered by hand (no source id) and repairs with an evaluation stay.
        e.replaceable = "bpd_id is not null and not exists (select 1 from repair_estim e where "
                        "e.repair_project_id = repair_project.id)";
        // The projects' own curves, speeds and marks refer to them: a project that the file gives again, by its
        // source id or by its way, day and start (which the table keeps unique), is kept with its id.
        e.updatesInPlace = true;
        e.matchColumns = {"start_date", "start_km", "start_m"};
        VPassportColumn type = Number("enu_repair_type_id", L"TYPE", L"Ошибочный тип ремонта: ");
        type.parse = [](const std::optional<std::wstring>& text) -> std::optional<VPassportValue>
        {
            const auto value = WholeNumber(text);
            // The range is checked before the value becomes an index into RepairTypes: 3 gives 7,
            // while 14 and -1 are rejected. A further type needs its entry in the array, since
            // enlarging the array without a value would map the type to 0.
            if (!value || *value < 0 || *value >= static_cast<std::int32_t>(RepairTypes.size()))
                return std::nullopt;
            return VPassportValue(std::int64_t{RepairTypes[static_cast<std::size_t>(*value)]});
        };
        // The day of DATEREM (year, month and day first), the same for the start and the end.
        VPassportColumn date = Number("start_date", L"DATEREM", L"Ошибочная дата ремонта: ");
        date.parse = [](const std::optional<std::wstring>& text) -> std::optional<VPassportValue>
        {
            ISC_DATE day = 0;
            if (!text || !TextToSqlDate(*text, day))
                return std::nullopt;
            // The date travels as its whole day number, widened to the integer type of the other
            // values.
            return VPassportValue(std::int64_t{day});
        };
        // The copy keeps the attribute, label and parse function, so both columns always get the
        // same day from one text.
        VPassportColumn endDate = date;
        endDate.column = "end_date";
        e.dateColumns = {"start_date", "end_date"};
        // Copied before the assignment below replaces the list, which would otherwise lose the
        // columns from Entity; they are put back after the constants.
        std::vector<VPassportColumn> section = e.columns;
        e.columns = {type,
                     date,
                     endDate,
                     Constant("category_br", 0),
                     Constant("category_ar", 0),
                     Constant("speed_br", -1)};
        e.columns.insert(e.columns.end(), section.begin(), section.end());
        e.rejectionCode = [](const VPassportColumn& column, const std::optional<std::wstring>& text)
        {
            if (column.attribute == L"DATEREM")
                return srv_code::DateInvalid;
            // A TYPE that is a number but outside the table, such as 14, is an unknown type; one
            // that is missing or no number falls through to the invalid value.
            if (column.attribute == L"TYPE" && WholeNumber(text))
                return srv_code::TypeUnknown;
            return srv_code::InvalidValue;
        };
        return e;
    }();
    return entity;
}

// The three constants are visible to other sources only because the included header declares them
// extern; a const at namespace scope is otherwise local to its source. Each is given the entity's
// function, not the entity, so naming it here does not itself build the description.
const VEkasuiImporter SpeedImporter = EntityImporter(6, L"ImportSpeeds", SpeedEntity, L"скоростей");
const VEkasuiImporter TempSpeedImporter =
    EntityImporter(9, L"ImportTempSpeed", TempSpeedEntity, L"временных ограничений");
const VEkasuiImporter RepairImporter = EntityImporter(18, L"ImportRepairs", RepairEntity, L"ремонтов");
