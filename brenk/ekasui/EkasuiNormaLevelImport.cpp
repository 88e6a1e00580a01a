/*
 * Turns single plan points into level norms, each with a start and an end. The entity's columns
 * read a point as level, kilometre and metre, with Level replacing the usual parser for the first.
 * PairLevelPoints, set as pairWay, then sorts the points of one way and walks them with at most
 * one norm open, giving rows for pairedColumns and notes for broken norms. The order of columns
 * and the indexes used in the pairing must change together.
 */
#include "brenk/ekasui/EkasuiNormaLevelImport.h"

#include "brenk/ekasui/EkasuiEntityImporters.h"
#include "brenk/ekasui/VEkasuiImportContext.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{

// UROV: a decimal number (a comma for the point) rounded to the nearest whole number, halves away from zero.
std::optional<VPassportValue> Level(const std::optional<std::wstring>& text)
{
    // Absent or unparsable text gives no value. For example, 5,5 becomes 6 and so can open a norm,
    // while 5,4 becomes 5 and cannot.
    const auto value = text ? ParseDecimalText(*text) : std::nullopt;
    if (!value)
        return std::nullopt;
    const double rounded = std::round(*value);
    // Checked while still a double, so that the later narrowing to 32 bits in Whole keeps the
    // number intact.
    if (rounded < std::numeric_limits<std::int32_t>::min() || rounded > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return VPassportValue(static_cast<std::int64_t>(rounded));
}

struct VLevelPoint
{
    std::int32_t level;
    std::int32_t km;
    std::int32_t m;
};

// Expects a value holding a 64-bit integer; std::get throws on any other alternative, so a point
// must arrive here with its three values filled.
std::int32_t Whole(const VPassportValue& value)
{
    return static_cast<std::int32_t>(std::get<std::int64_t>(value));
}
} // namespace

VEkasuiPairing PairLevelPoints(const std::wstring& key, std::vector<std::vector<VPassportValue>>& points)
{
    std::vector<VLevelPoint> sorted;
    for (const auto& point : points)
        sorted.push_back({Whole(point[0]), Whole(point[1]), Whole(point[2])});
    // Kilometre decides first, then metre. Points at the same position keep their file order,
    // which settles which of them opens a norm and which closes it.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const VLevelPoint& left, const VLevelPoint& right) {
                         return std::pair{left.km, left.m} < std::pair{right.km, right.m};
                     });
    VEkasuiPairing pairing;
    std::optional<VLevelPoint> open;
    for (const VLevelPoint& point : sorted)
    {
        // With no norm open, levels other than 6 and -6 are skipped. Points of level 6 at 10 km
        // 100 m and 10 km 500 m give the row 3, 10, 100, 10, 500. For levels 6, -6, -6 the second
        // point breaks the first norm, with a note at the second point's position, and the third
        // opens a new one.
        if (!open)
        {
            if (point.level == 6 || point.level == -6)
                open = point;
            continue;
        }
        // The point closes or breaks the open norm; either way it opens none.
        if (point.level == open->level)
            pairing.rows.push_back({{std::int64_t{open->level == 6 ? 3 : 2}, std::int64_t{open->km},
                                     std::int64_t{open->m}, std::int64_t{point.km}, std::int64_t{point.m}},
                                    open->km,
                                    open->m});
        else
            pairing.notes.push_back({VSrvKind::Warning, srv_code::NormNotClosed, L"Нет конечной точки нормы уровня",
                                     L"Нет конечной точки нормы уровня. Направление-путь: " + key + L". " +
                                         std::to_wstring(point.km) + L" км " + std::to_wstring(point.m) + L" м.",
                                     std::pair{point.km, point.m}});
        // Reset after a close as well as a break, so a closing point is never also the start of
        // the next norm: four points of level 6 in a row make two norms, not three.
        open.reset();
    }
    return pairing;
}

const VEkasuiEntity& NormaLevelEntity()
{
    static const VEkasuiEntity entity = []
    {
        VEkasuiEntity e;
        e.file = L"PLAN.xml";
        e.root = L"PLAN_result";
        e.row = L"plan";
        e.entity = L"plan_nl";
        e.caption = L"Нормы уровня";
        e.countNoun = L"норм уровня";
        e.periodHead = L"Не удалось определить период норм уровня пути ";
        e.periodTail = L"Нормы уровня этого пути не загружены.";
        e.table = "APR_NORMA_LEVEL";
        // An absent type compares unequal to the text, so such rows are not taken.
        e.takes = [](const std::optional<std::wstring>& type) { return type == std::wstring(L"1"); };
        VPassportColumn level = Number("level", L"UROV", L"Ошибочное значение уровня: ");
        level.parse = Level;
        e.columns = {level, Number("km", L"KM", L"Ошибочный километр: "),
                     Number("m", L"M", L"Ошибочный метр: ")};
        e.positionKm = L"KM";
        e.positionM = L"M";
        e.updateRefused = L"Обновление норм уровня пока не поддерживается";
        e.needsDefaultNod = true;
        e.pairWay = PairLevelPoints;
        // The id has no source attribute or error text because the pairing computes it. It comes
        // first, before the section bounds, matching the value order of the rows built in
        // PairLevelPoints.
        e.pairedColumns = {Number("enu_norma_level_id", {}, {})};
        for (VPassportColumn& bound : Section())
            e.pairedColumns.push_back(bound);
        return e;
    }();
    return entity;
}

const VEkasuiImporter NormaLevelImporter{21,
                                         L"ImportNormaLevel",
                                         L"plan_nl",
                                         L"Подготовка к загрузке норм уровня...",
                                         {L"Импорт норм уровня"},
                                         true,
                                         [](VEkasuiImportContext& context, VIBTransaction& transaction)
                                         { ImportEkasuiEntity(context, transaction, NormaLevelEntity()); },
                                         nullptr,
                                         EntityFileMissing(NormaLevelEntity)};
