#include "brenk/ekasui/EkasuiWayObjectImporters.h"

#include "brenk/ekasui/EkasuiEntityImporters.h"

#include <set>

namespace
{
VPassportColumn Column(std::string column, std::wstring attribute, VPassportValueKind kind, std::wstring label)
{
    VPassportColumn value = Number(std::move(column), std::move(attribute), std::move(label));
    value.kind = kind;
    return value;
}

// A text column of the same value (NULL for none) in every row.
VPassportColumn ConstantText(std::string column, std::optional<std::wstring> value)
{
    VPassportColumn text;
    text.column = std::move(column);
    text.kind = VPassportValueKind::Text;
    text.nullability = value ? IB_PARAM_REQUIRED : IB_PARAM_NULLABLE;
    text.parse = [value](const std::optional<std::wstring>&)
    { return std::optional<VPassportValue>(value ? VPassportValue(*value) : VPassportValue()); };
    return text;
}

// The rows of the structures of these TYPE codes, compared as written.
std::function<bool(const std::optional<std::wstring>&)> Types(std::set<std::wstring> codes)
{
    return [codes = std::move(codes)](const std::optional<std::wstring>& type)
    { return type && codes.count(*type) > 0; };
}

// A table of the structures: the section's bounds, its name and the columns of one value.
VEkasuiEntity StructureTable(std::string table, std::set<std::wstring> types, std::optional<std::wstring> name,
                             std::vector<VPassportColumn> constants, std::wstring periodHead, std::wstring periodTail,
                             std::wstring rejectedTail = {})
{
    VEkasuiEntity target;
    // A bridge's or crossing's rejected bound says that it is not loaded; a tunnel's audit row holds the value alone.
    target.rejectedTail = std::move(rejectedTail);
    target.tailInAudit = !target.rejectedTail.empty();
    target.table = std::move(table);
    target.takes = Types(std::move(types));
    target.columns = Section();
    target.columns.push_back(ConstantText("name", std::move(name)));
    target.columns.insert(target.columns.end(), constants.begin(), constants.end());
    target.periodHead = std::move(periodHead);
    target.periodTail = std::move(periodTail);
    return target;
}
} // namespace

const VEkasuiEntity& SubgradeEntity()
{
    static const VEkasuiEntity entity = []
    {
        VEkasuiEntity e = Entity(L"DZP", "APR_DEFORM_SUBGRADE");
        Texts(e, L"Деформация земляного полотна", L"деформаций земляного полотна",
              L"Не удалось определить период дефектов земляного полотна пути ",
              L"Дефекты земляного полотна этого пути не загружены.");
        // An empty NAME is no comment; one too long for the column is warned about and the section kept without it.
        VPassportColumn comment = Column("comment", L"NAME", VPassportValueKind::Text, L"Слишком длинный комментарий: ");
        comment.nullability = IB_PARAM_NULLABLE;
        comment.length = 255;
        e.columns.push_back(comment);
        e.nullableKeepsRow = true;
        e.keptValueWarns = true;
        return e;
    }();
    return entity;
}

const VEkasuiEntity& EkasuiCodeEntity()
{
    static const VEkasuiEntity entity = []
    {
        VEkasuiEntity e = Entity(L"WAY", "ADM_EKASUI_CODE");
        e.entity = L"ekasui_code";
        Texts(e, L"Коды путей ЕКАСУИ", L"кодов пути ЕКАСУИ", L"Не удалось определить ID пути ",
              L"Идентификатор пути ЕКАСУИ не загружен.");
        e.captionedNotLoaded = true;
        // The way is named by NOM; its rows carry the way and the road themselves, no period, no position.
        e.wayAttribute = L"NOM";
        e.wayColumn = "adm_way_id";
        e.roadColumn = "adm_road_id";
        // The curves refer to the codes: a code of a way that the file gives again, by its identifier (one the
        // way-id CSV loaded without a source id too), is kept with its id from one import to the next.
        e.updatesInPlace = true;
        e.matchColumns = {"ekasui_id"};
        // A full import deletes nothing: a code that the file does not give (of the way-id CSV) stays.
        e.keepsUnmatched = true;
        e.stamped = false;
        e.positionKm.clear();
        e.positionM.clear();
        VPassportColumn code =
            Column("ekasui_id", L"ASSETNUM", VPassportValueKind::Text, L"Ошибочный идентификатор пути ЕКАСУИ: ");
        e.columns = {code};
        return e;
    }();
    return entity;
}

const VEkasuiEntity& GnssEntity()
{
    static const VEkasuiEntity entity = []
    {
        VEkasuiEntity e = Entity(L"GNSS", "APR_GNSS");
        Texts(e, L"ГНСС", L"ГНСС", L"Не удалось определить период ГНСС ", L"ГНСС этого пути не загружен.");
        e.positionKm = L"KM";
        e.positionM = L"M";
        e.decimalPositionM = true;
        VPassportColumn metre = Column("m", L"M", VPassportValueKind::Scaled, L"Ошибочный метр: ");
        metre.decimals = 2;
        // A height that is no number, an empty or a missing one as well, is warned about and stored as NULL.
        VPassportColumn height = Column("altitude", L"HGT", VPassportValueKind::Real, L"Ошибочная высота: ");
        height.nullability = IB_PARAM_NULLABLE;
        height.parse = [](const std::optional<std::wstring>& text) -> std::optional<VPassportValue>
        {
            if (const auto number = text ? ParseDecimalText(*text) : std::nullopt)
                return VPassportValue(*number);
            return std::nullopt;
        };
        e.columns = {Number("km", L"KM", L"Ошибочный километр: "), metre,
                     Column("latitude", L"LAT", VPassportValueKind::Real, L"Ошибочная широта: "),
                     Column("longitude", L"LON", VPassportValueKind::Real, L"Ошибочная долгота: "), height};
        // A point without a readable height is still a point.
        e.nullableKeepsRow = true;
        e.keptValueWarns = true;
        return e;
    }();
    return entity;
}

const VEkasuiEntity& StructureEntity()
{
    static const VEkasuiEntity entity = []
    {
        VEkasuiEntity e = Entity(L"ISSOEXT", {});
        e.entity = L"isso";
        e.rowstampPrefix = L"ISSO: ";
        Texts(e, L"Искусственные сооружения", L"искусственных сооружений", {}, {});
        e.columns.clear();
        e.wayAfterRejectedValue = true;
        // The kind of a bridge (undetermined, ballastless, ballasted, overpass, mixed) is not kept.
        e.targets = {
            StructureTable("BLD_BRIDGE_SECTION", {L"0", L"1", L"2", L"4", L"6"}, std::nullopt,
                           {Constant("enu_bridge_type_id", 1), Constant("enu_point_object_type_id", 100)},
                           L"Не удалось определить период мостов пути ", L"Мосты этого пути не загружены.",
                           L"Данный мост не загружен."),
            StructureTable("BLD_TUNNEL_SECTION", {L"3"}, std::nullopt, {Constant("enu_point_object_type_id", 100)},
                           L"Не удалось определить период туннелей пути ", L"Туннели этого пути не загружены."),
            StructureTable("APR_CROSSINGS", {L"5"}, std::wstring(),
                           {Constant("enu_side_id", 0), Constant("enu_point_object_type_id", 41)},
                           L"Не удалось определить период переездов пути ", L"Переезды этого пути не загружены.",
                           L"Данный переезд не загружен."),
        };
        return e;
    }();
    return entity;
}

const VEkasuiImporter SubgradeImporter = EntityImporter(11, L"ImportSubgrade", SubgradeEntity, L"земляного полотна");
const VEkasuiImporter EkasuiCodeImporter =
    EntityImporter(23, L"ImportEkasuiCode", EkasuiCodeEntity, L"идентификаторов путей ЕКАСУИ");
const VEkasuiImporter GnssImporter = EntityImporter(20, L"ImportGNSS", GnssEntity, L"ГНСС");
const VEkasuiImporter StructureImporter =
    EntityImporter(2, L"ImportISSO", StructureEntity, L"искусственных сооружений");
