/*
 * Builds the settings that describe six EKASUI entities to the shared import frame, and wraps them
 * in the records that the import driver runs. Small helpers fill the common settings from an
 * entity name, and an accessor per entity then adds or replaces what differs, keeping the result
 * in a function-local static made on the first call. The records hold the accessor's address
 * rather than a copy, so the driver and the frame reach the same settings object. Two of the
 * entities divide the rows of one file, NAKL.xml, between them by TYPE.
 */
#include "brenk/ekasui/EkasuiEntityImporters.h"

#include "brenk/ekasui/VEkasuiImportContext.h"
#include "brenk/passport/PassportText.h"

// Leaves kind and parse at their defaults; a caller that maps codes instead of storing the number
// replaces parse on the returned column.
VPassportColumn Number(std::string column, std::wstring attribute, std::wstring label)
{
    VPassportColumn number;
    number.column = std::move(column);
    number.attribute = std::move(attribute);
    number.label = std::move(label);
    return number;
}

VPassportColumn Constant(std::string column, std::int64_t value)
{
    VPassportColumn constant;
    constant.column = std::move(column);
    // The attribute's text is ignored, so the value is stored even when there is none. No
    // attribute or label is set, because this parse cannot fail.
    constant.parse = [value](const std::optional<std::wstring>&) { return std::optional<VPassportValue>(value); };
    return constant;
}

std::vector<VPassportColumn> Section()
{
    return {Number("start_km", L"BEGIN_KM", L"Ошибочный начальный километр: "),
            Number("start_m", L"BEGIN_M", L"Ошибочный начальный метр: "),
            Number("end_km", L"END_KM", L"Ошибочный конечный километр: "),
            Number("end_m", L"END_M", L"Ошибочный конечный метр: ")};
}

VEkasuiEntity Entity(const std::wstring& name, std::string table)
{
    VEkasuiEntity entity;
    entity.file = name + L".xml";
    entity.root = name + L"_result";
    entity.row = LowerCase(name);
    // Copied from the lower-cased row name, so a later change of entity leaves the row element
    // that is looked for in the file as it was.
    entity.entity = entity.row;
    entity.table = std::move(table);
    entity.idAttribute = name + L"ID";
    entity.rowstampPrefix = name + L": ";
    entity.positionKm = L"BEGIN_KM";
    entity.positionM = L"BEGIN_M";
    // These are defaults: an accessor may append to them, or replace them together with the two
    // position attributes above.
    entity.columns = Section();
    return entity;
}

void Texts(VEkasuiEntity& entity, std::wstring caption, std::wstring countNoun, std::wstring periodHead,
           std::wstring periodTail)
{
    entity.caption = std::move(caption);
    entity.countNoun = std::move(countNoun);
    entity.periodHead = std::move(periodHead);
    entity.periodTail = std::move(periodTail);
}

std::function<std::optional<std::wstring>(const std::wstring& folder)>
EntityFileMissing(const VEkasuiEntity& (*entity)())
{
    // The accessor is called when the folder is checked, not when the function is made.
    return [entity](const std::wstring& folder) { return EkasuiFileMissing(folder, entity()); };
}

VEkasuiImporter EntityImporter(std::size_t slot, std::wstring name, const VEkasuiEntity& (*entity)(),
                               const std::wstring& what)
{
    // The values are positional and must follow the field order of VEkasuiImporter. Reading
    // entity().entity here builds the settings at once, which for the constants at the end of this
    // file means during static initialization.
    return {slot,
            std::move(name),
            entity().entity,
            L"Подготовка к загрузке " + what + L"...",
            {L"Импорт " + what + L": "},
            false,
            [entity](VEkasuiImportContext& context, VIBTransaction& transaction)
            { ImportEkasuiEntity(context, transaction, entity()); },
            entity,
            EntityFileMissing(entity)};
}

namespace
{
bool LongRailType(const std::optional<std::wstring>& type)
{
    // An empty optional compares unequal to a string, so a row without TYPE is not a long rail and
    // goes to the bolt-hole entity.
    return type == std::wstring(L"2");
}
} // namespace

const VEkasuiEntity& BoltslotEntity()
{
    static const VEkasuiEntity entity = []
    {
        VEkasuiEntity e = Entity(L"NAKL", "APR_BOLTSLOT");
        Texts(e, L"Диаметр отверстий", L"диаметров отверстий",
              L"Не удалось определить период диаметров отверстий пути ",
              L"Диаметры отверстий этого пути не загружены.");
        e.takes = [](const std::optional<std::wstring>& type) { return !LongRailType(type); };
        // The accessor is named, not called. The two NAKL entities refer to each other, so a call
        // here would re-enter a static whose initialization is still running.
        e.sharesSourceIds = {LongRailEntity};
        // TYPE "0" is the norm 2, "1" the norm 1.
        VPassportColumn norm = Number("enu_norma_diameter_id", L"TYPE", L"Ошибочный тип диаметров отверстий пути: ");
        norm.parse = [](const std::optional<std::wstring>& text) -> std::optional<VPassportValue>
        {
            // An absent or unreadable TYPE stays an empty optional, which equals neither 0 nor 1,
            // so it ends as no value instead of passing for norm 2. A TYPE of "3" ends the same
            // way.
            const auto type = text ? ParseWholeInt32(*text) : std::nullopt;
            if (type == 0)
                return VPassportValue(std::int64_t{2});
            if (type == 1)
                return VPassportValue(std::int64_t{1});
            return std::nullopt;
        };
        e.columns.push_back(norm);
        return e;
    }();
    return entity;
}

const VEkasuiEntity& ChamferedJointEntity()
{
    static const VEkasuiEntity entity = []
    {
        VEkasuiEntity e = Entity(L"UPSEXT", "APR_CHAM_JOINT");
        Texts(e, L"Уравнительные приборы", L"уравнительных приборов",
              L"Не удалось определить период уравнительных приборов пути ",
              L"Уравнительные приборы этого пути не загружены.");
        return e;
    }();
    return entity;
}

const VEkasuiEntity& CrosstieEntity()
{
    static const VEkasuiEntity entity = []
    {
        VEkasuiEntity e = Entity(L"GB", "APR_CROSSTIE");
        Texts(e, L"Тип шпал", L"типов шпал", L"Не удалось определить период типов шпал пути ",
              L"Типы шпал этого пути не загружены.");
        // The text "1" is the type 1, anything else (none included) the type 2.
        VPassportColumn type = Number("enu_crosstie_type_id", L"TYPE", {});
        // The text itself is compared, not its number: "01" gives type 2. A value always results,
        // which is why the label above is empty.
        type.parse = [](const std::optional<std::wstring>& text)
        { return std::optional<VPassportValue>(std::int64_t{text == std::wstring(L"1") ? 1 : 2}); };
        e.columns.push_back(type);
        return e;
    }();
    return entity;
}

const VEkasuiEntity& InsulatedJointEntity()
{
    static const VEkasuiEntity entity = []
    {
        VEkasuiEntity e = Entity(L"ISO", "APR_INSULATED_JOINT");
        Texts(e, L"Изостыки", L"изостыков", L"Не удалось определить период изостыков пути ",
              L"Изостыки этого пути не загружены.");
        e.positionKm = L"KM";
        e.positionM = L"M";
        // Assigned, not appended: a joint is a point, so the four section columns must go, just as
        // the position moves from BEGIN_KM and BEGIN_M to KM and M.
        e.columns = {Number("km", L"KM", L"Ошибочный километр: "), Number("m", L"M", L"Ошибочный метр: "),
                     Constant("enu_point_object_type_id", 26)};
        return e;
    }();
    return entity;
}

const VEkasuiEntity& LeftSideEntity()
{
    static const VEkasuiEntity entity = []
    {
        VEkasuiEntity e = Entity(L"LRR", "APR_STRAIGHT_SIDE");
        Texts(e, L"Левая рихтовочная нить", L"участков с левой рихтовочной нитью",
              L"Не удалось определить период левой рихтовочной нити пути ",
              L"Левая рихтовочная нить этого пути не загружена.");
        // The same code for the left side that LongRailEntity gives its second row.
        e.columns.push_back(Constant("enu_side_id", -1));
        return e;
    }();
    return entity;
}

const VEkasuiEntity& LongRailEntity()
{
    static const VEkasuiEntity entity = []
    {
        VEkasuiEntity e = Entity(L"NAKL", "APR_LONG_RAILS");
        // Set apart from the "nakl" and "NAKL: " that Entity() derives, which the bolt-hole entity
        // keeps; the file, row element and NAKLID stay common to both.
        e.entity = L"nakl_lr";
        e.rowstampPrefix = L"NAKL_LR: ";
        Texts(e, L"Бесстыковой путь", L"бесстыковых путей", L"Не удалось определить период бесстыкового пути ",
              L"Бесстыковой путь не загружен.");
        // The exact complement of the bolt-hole entity's test, so a NAKL row is taken by one of
        // the two and never by both. Change them together.
        e.takes = LongRailType;
        e.sharesSourceIds = {BoltslotEntity};
        // The package numbers no string: one blank.
        VPassportColumn number;
        number.column = "num";
        // Must agree with what parse returns, here a wide string and not an integer.
        number.kind = VPassportValueKind::Text;
        number.parse = [](const std::optional<std::wstring>&)
        { return std::optional<VPassportValue>(std::wstring(L" ")); };
        e.columns.push_back(number);
        // One row per rail, the right one first.
        e.repeatColumn = "enu_side_id";
        // A single NAKL row thus becomes two table rows, with side 1 and then -1.
        e.repeatValues = {1, -1};
        return e;
    }();
    return entity;
}

// The slot, not the order of these definitions, decides when an importer runs: the driver walks
// the slots upwards, so of these slot 5 comes first and 16 last. A slot must be a valid index into
// the entity list, since the driver takes the step's title by it.
const VEkasuiImporter BoltslotImporter =
    EntityImporter(15, L"ImportBoltslot", BoltslotEntity, L"диаметра отверстий в рельсах");
const VEkasuiImporter ChamferedJointImporter =
    EntityImporter(5, L"ImportChamferedJoints", ChamferedJointEntity, L"уравнительных приборов");
const VEkasuiImporter CrosstieImporter = EntityImporter(7, L"ImportCrosstie", CrosstieEntity, L"типов шпал");
const VEkasuiImporter InsulatedJointImporter =
    EntityImporter(12, L"ImportInsJoints", InsulatedJointEntity, L"изостыков");
const VEkasuiImporter LeftSideImporter =
    EntityImporter(10, L"ImportLSide", LeftSideEntity, L"участков с левой рихтовочной нитью");
const VEkasuiImporter LongRailImporter = EntityImporter(16, L"ImportLongRails", LongRailEntity, L"бесстыкового пути");
