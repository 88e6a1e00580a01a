/*
 * Describes two imports, way categories and way classes, as settings records, and hands each to
 * the driver through EntityImporter. Each entity is a function-local static, built at the first
 * call and then shared by reference.
 */
#include "brenk/ekasui/EkasuiWayCategoryImport.h"

#include "brenk/ekasui/EkasuiEntityImporters.h"

const VEkasuiEntity& WayCategoryEntity()
{
    static const VEkasuiEntity entity = []
    {
        VEkasuiEntity e = Entity(L"CAT", "APR_WAYCAT");
        Texts(e, L"Категория пути", L"категорий пути", L"Не удалось определить период категорий пути ",
              L"Категории этого пути не загружены.");
        // Section columns are already set by Entity, so the value column is added, not assigned.
        e.columns.push_back(Number("enu_waycat_id", L"CAT", L"Ошибочная категория пути: "));
        return e;
    }();
    return entity;
}

const VEkasuiEntity& WayClassEntity()
{
    static const VEkasuiEntity entity = []
    {
        VEkasuiEntity e = Entity(L"FRAGS", "APR_WAYCLASS");
        e.entity = L"class";
        Texts(e, L"Класс пути", L"классов путей", L"Не удалось определить период классов пути ",
              L"Классы этого пути не загружены.");
        e.columns.push_back(Number("enu_wayclass_id", L"CLASS", L"Ошибочный класс пути: "));
        return e;
    }();
    return entity;
}

// The header's extern declarations give these const objects external linkage; without that include
// they would be visible in this file alone.
const VEkasuiImporter WayCategoryImporter =
    EntityImporter(13, L"ImportWayCat", WayCategoryEntity, L"категорий путей");
const VEkasuiImporter WayClassImporter = EntityImporter(22, L"ImportWayClass", WayClassEntity, L"классов путей");
