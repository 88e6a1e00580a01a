#include "brenk/ekasui/EkasuiSwitchImport.h"

#include "brenk/ekasui/EkasuiEntityImporters.h"
#include "brenk/passport/PassportText.h"

namespace
{
constexpr std::int32_t UndefinedDisplayType = 100;

// A whole number mapped to the column's value.
VPassportColumn Mapped(std::string column, std::wstring attribute, std::wstring label,
                       std::int64_t (*map)(std::int32_t))
{
    VPassportColumn mapped = Number(std::move(column), std::move(attribute), std::move(label));
    mapped.parse = [map](const std::optional<std::wstring>& text) -> std::optional<VPassportValue>
    {
        const auto number = text ? ParseWholeInt32(*text) : std::nullopt;
        if (!number)
            return std::nullopt;
        return VPassportValue(map(*number));
    };
    return mapped;
}

// OTB 2 is the left branch, 3 the right one, anything else none.
std::int64_t SideOf(std::int32_t otb)
{
    return otb == 2 ? -1 : otb == 3 ? 1 : 0;
}

std::int64_t DirectionOf(std::int32_t posh)
{
    return posh == 1 ? -1 : posh == 2 ? 1 : 0;
}

// The display type of a valid switch row from its position and side; a position other than 1 and 2 is the
// undefined type with a warning.
std::int32_t DisplayType(const VEkasuiAttributes& attribute, const std::wstring&, const std::wstring&,
                         std::vector<VEkasuiNote>& notes)
{
    const auto posh = ParseWholeInt32(attribute(L"POSH").value_or(std::wstring()));
    if (posh != 1 && posh != 2)
    {
        const std::wstring warning = L"Положение стрелки не определено.";
        notes.push_back({VSrvKind::Warning, srv_code::TypeUnknown, warning,
                         warning + L" Путь " + attribute(L"PUT_NOM").value_or(std::wstring()) + L", направление " +
                             attribute(L"UP_NOM").value_or(std::wstring()) + L".",
                         std::nullopt});
        return UndefinedDisplayType;
    }
    // By side -1, 0, 1: the left, the plain and the right switch of the position.
    const std::int32_t types[2][3] = {{12, 10, 14}, {11, 9, 13}};
    const auto side = SideOf(ParseWholeInt32(attribute(L"OTB").value_or(std::wstring())).value_or(0));
    return types[*posh - 1][side + 1];
}
} // namespace

const VEkasuiEntity& SwitchEntity()
{
    static const VEkasuiEntity entity = []
    {
        VEkasuiEntity e = Entity(L"STR", "TPL_SWITCH");
        Texts(e, L"Стрелки", L"стрелок", L"Не удалось определить период стрелок пути ",
              L"Стрелки этого пути не загружены.");
        e.positionKm = L"KM";
        e.positionM = L"M";
        VPassportColumn num = Number("num", L"NOM", L"Ошибочный номер: ");
        num.kind = VPassportValueKind::Text;
        num.length = 16;
        // A switch without a number keeps the text "NULL".
        num.parse = [](const std::optional<std::wstring>& text) -> std::optional<VPassportValue>
        {
            const std::wstring value = text.value_or(L"NULL");
            if (value.size() > 16)
                return std::nullopt;
            return VPassportValue(value);
        };
        e.columns = {Mapped("enu_side_id", L"OTB", L"Ошибочный признак отвода: ", SideOf),
                     Mapped("enu_switch_dir_id", L"POSH", L"Ошибочное положение: ", DirectionOf),
                     Number("enu_cross_mark_id", L"TYPE", L"Ошибочный тип: "),
                     Number("km", L"KM", L"Ошибочный километр: "),
                     Number("m", L"M", L"Ошибочный метр: "),
                     num};
        e.codedColumns = {{"enu_point_object_type_id", DisplayType}};
        e.wayAfterRejectedValue = true;
        return e;
    }();
    return entity;
}

const VEkasuiImporter SwitchImporter = EntityImporter(4, L"ImportSwitches", SwitchEntity, L"стрелок");
