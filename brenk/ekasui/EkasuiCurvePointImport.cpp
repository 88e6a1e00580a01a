/*
 * Describes the break points of curves to the shared entity import as data: one entity with table,
 * messages, position attributes and column rules, which the importer at the end receives through
 * its accessor function.
 */
#include "brenk/ekasui/EkasuiCurvePointImport.h"

#include "brenk/ekasui/EkasuiEntityImporters.h"

namespace
{
// An optional value of the kind whose text, when it does not parse, is NULL.
VPassportColumn Lenient(std::string column, std::wstring attribute, VPassportValueKind kind)
{
    VPassportColumn lenient = Number(std::move(column), std::move(attribute), {});
    lenient.kind = kind;
    lenient.nullability = IB_PARAM_NULLABLE;
    // The captured copy is taken before parse is assigned, so parsing with it cannot come back to
    // this lambda. The result always holds a value: "abc" in an Integer column yields an empty
    // VPassportValue instead of a rejection.
    lenient.parse = [strict = lenient](const std::optional<std::wstring>& text)
    { return std::optional<VPassportValue>(ParsePassportValue(strict, text).value_or(VPassportValue())); };
    return lenient;
}
} // namespace

const VEkasuiEntity& CurvePointEntity()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    static const VEkasuiEntity entity = []
    {
        VEkasuiEntity e = Entity(L"PLAN", "APR_CRV_POINTS");
        Texts(e, L"Точки излома кривых", L"точек излома кривых", L"Не удалось определить ID пути ",
              L"Не удалось определить ID пути. Точки излома кривых на этом пути загружены не будут. "
              L"Направление-путь: ");
        e.wayColumn = "adm_way_id";
        e.positionKm = L"KM";
        e.positionM = L"M";
        e.columns = {Number("km", L"KM", L"Ошибочный километр: "), Number("m", L"M", L"Ошибочный метр: "),
                     Lenient("izn", L"IZN", VPassportValueKind::Integer),
                     Lenient("riht", L"RIHT", VPassportValueKind::Integer),
                     Lenient("shab", L"SHAB", VPassportValueKind::Integer),
                     Number("ptype", L"TYPE", L"Неверное значение типа: "),
                     Lenient("urov", L"UROV", VPassportValueKind::Real)};
        // This is the column's name in the table, as in the list above, not its attribute TYPE.
        e.logOnlyColumn = "ptype";
        return e;
    }();
    return entity;
}

const VEkasuiImporter CurvePointImporter =
    EntityImporter(21, L"ImportCrvPoints", CurvePointEntity, L"точек излома кривых");
