/*
 * Describes two kinds of way sections for the importer and hands each to the driver as a record.
 * Each description is built once, on the first call of its function, and returned by reference
 * afterwards. What sets the two apart is their texts and the table by which the TYPE code of a row
 * is turned into a stored id.
 */
#include "brenk/ekasui/EkasuiRailTypeImport.h"

#include "brenk/ekasui/EkasuiEntityImporters.h"
#include "brenk/passport/PassportText.h"

#include <vector>

namespace
{
// The TYPE column: the code, a whole number that indexes the table, becomes the enumeration's id.
VPassportColumn TypeCode(std::string column, std::wstring label, std::vector<std::int64_t> ids)
{
    VPassportColumn type = Number(std::move(column), L"TYPE", std::move(label));
    // The column keeps its own copy of the table, since the parameter is gone when the column is
    // used. A missing text, one that is no whole number, a negative code and a code past the end
    // of the table give no value.
    type.parse = [ids = std::move(ids)](const std::optional<std::wstring>& text) -> std::optional<VPassportValue>
    {
        const auto code = text ? ParseWholeInt32(*text) : std::nullopt;
        if (!code || *code < 0 || static_cast<std::size_t>(*code) >= ids.size())
            return std::nullopt;
        return VPassportValue(ids[static_cast<std::size_t>(*code)]);
    };
    return type;
}
} // namespace

const VEkasuiEntity& RailsBraceEntity()
{
    static const VEkasuiEntity entity = []
    {
        VEkasuiEntity e = Entity(L"SCR", "APR_RAILS_BRACE");
        Texts(e, L"Тип скреплений", L"типов скреплений", L"Не удалось определить период типов скреплений пути ",
              L"Типы скреплений этого пути не загружены.");
        // The position is the code: 0 gives 15 and 10 gives 14, so an entry put in the middle
        // would shift the ids of all later codes.
        e.columns.push_back(
            TypeCode("enu_brace_type_id", L"Ошибочный тип: ", {15, 7, 4, 17, 18, 20, 11, 10, 21, 8, 14}));
        return e;
    }();
    return entity;
}

const VEkasuiEntity& RailsSectionsEntity()
{
    static const VEkasuiEntity entity = []
    {
        VEkasuiEntity e = Entity(L"RLT", "APR_RAILS_SECTIONS");
        Texts(e, L"Тип рельсов", L"типов рельсов", L"Не удалось определить период типов рельсов пути ",
              L"Типы рельсов этого пути не загружены.");
        // Code 2 gives 4 and code 3 gives 5; code 4 is already outside the table.
        e.columns.push_back(TypeCode("enu_rails_type_id", L"Ошибочный тип рельсов: ", {1, 2, 4, 5}));
        return e;
    }();
    return entity;
}

const VEkasuiImporter RailsBraceImporter =
    EntityImporter(14, L"ImportRailsBrace", RailsBraceEntity, L"типов скреплений");
const VEkasuiImporter RailsSectionsImporter =
    EntityImporter(17, L"ImportRailsSections", RailsSectionsEntity, L"типов рельсов");
