#include "brenk/gors/csv/GorsCsvRecords.h"

#include "calclib/aprinfo/VAprinfoDbLoader.h"

#include <locale>
#include <sstream>

namespace
{
// A metre in the general format of six significant digits: 0, 500, 999.5.
std::string MetreText(float m)
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << m;
    return out.str();
}

std::string CoordCompared(const std::string& kmColumn, const std::string& mColumn, std::int32_t km, float m,
                          const char* comparison)
{
    const std::string k = std::to_string(km);
    const std::string metre = MetreText(m);
    return "(" + kmColumn + comparison + k + " or (" + kmColumn + " = " + k + " and " + mColumn + comparison + metre +
           ") or (" + kmColumn + " = " + k + " and " + mColumn + " = " + metre + "))";
}

// The conditions of the sections, each in parentheses, joined by " or ", in one more pair when there are several.
template <class Condition>
std::string OverSections(const WayDistanceRecord& record, Condition condition)
{
    std::string text;
    for (const DistanceSection& section : record.sections)
        text += (text.empty() ? "(" : " or (") + condition(section) + ")";
    return record.sections.size() > 1 ? "(" + text + ")" : text;
}
} // namespace

std::wstring DistanceSection::Describe() const
{
    return FormatWayCoord(VWayCoord(startKm, startM)) + L"-" + FormatWayCoord(VWayCoord(endKm, endM));
}

bool WayDistanceRecord::SameKey(const std::wstring& direction, const std::wstring& way,
                                const std::wstring& distance) const
{
    return directionCode == direction && wayCode == way && distanceCode == distance;
}

void WayDistanceRecord::AddSection(const DistanceSection& section)
{
    sections.push_back(section);
    for (std::int32_t km = section.startKm; km <= section.endKm; ++km)
        kmGrid.emplace(km, -1);
}

bool WayDistanceRecord::IsKmGridComplete() const
{
    for (const auto& [km, length] : kmGrid)
        if (length < 0)
            return false;
    return true;
}

bool WayDistanceRecord::CompleteKmGrid(bool force)
{
    bool known = force;
    for (const auto& [km, length] : kmGrid)
        known = known || length >= 0;
    if (!known)
        return false;
    for (auto& [km, length] : kmGrid)
        if (length < 0)
            length = 1000;
    return true;
}

std::wstring WayDistanceRecord::Describe() const
{
    std::wstring text = directionCode + L"-" + wayCode + L" ПЧ-" + distanceCode + L" (";
    for (std::size_t i = 0; i < sections.size(); ++i)
        text += (i == 0 ? L"" : L";") + sections[i].Describe();
    return text + L")";
}

VWayCoord ShiftWayCoord(const WayDistanceRecord& record, std::int32_t km, double m, double offset)
{
    double base = 0;
    if (record.kmGrid.Contains(km))
    {
        for (auto it = record.kmGrid.begin(); it->first < km; ++it)
            base += it->second;
        base += m;
    }
    const double target = base + offset;
    double start = 0;
    for (const auto& [gridKm, length] : record.kmGrid)
    {
        if (target >= start && target < start + length)
            return VWayCoord(gridKm, static_cast<float>(target - start));
        start += length;
    }
    return VWayCoord(0, 0);
}

std::string CoordAtOrAfter(const std::string& kmColumn, const std::string& mColumn, std::int32_t km, float m)
{
    return CoordCompared(kmColumn, mColumn, km, m, " > ");
}

std::string CoordAtOrBefore(const std::string& kmColumn, const std::string& mColumn, std::int32_t km, float m)
{
    return CoordCompared(kmColumn, mColumn, km, m, " < ");
}

std::string SectionCondition(const std::string& kmColumn, const std::string& mColumn, const DistanceSection& section)
{
    return "(" + CoordAtOrAfter(kmColumn, mColumn, section.startKm, section.startM) + " and " +
           CoordAtOrBefore(kmColumn, mColumn, section.endKm, section.endM) + ")";
}

std::string SectionsCondition(const std::string& kmColumn, const std::string& mColumn,
                              const WayDistanceRecord& record)
{
    return OverSections(record, [&](const DistanceSection& section)
                        { return SectionCondition(kmColumn, mColumn, section); });
}

std::string KmSectionCondition(const std::string& column, const DistanceSection& section)
{
    const std::string start = std::to_string(section.startKm);
    const std::string end = std::to_string(section.endKm);
    const std::string endPart = section.endM > 0 ? "(" + column + " < " + end + " or " + column + " = " + end + ")"
                                                 : "(" + column + " < " + end + ")";
    return "(" + column + " > " + start + " or " + column + " = " + start + ") and " + endPart;
}

std::string KmSectionsCondition(const std::string& column, const WayDistanceRecord& record)
{
    return OverSections(record, [&](const DistanceSection& section) { return KmSectionCondition(column, section); });
}

namespace
{
std::string PeriodQuery(const std::string& table, const std::string& way, const std::string& today)
{
    return "select id from " + table + " where adm_way_id = " + way + " and start_date < '" + today +
           "' and end_date > '" + today + "'";
}
} // namespace

std::string CurrentPeriodQuery(const std::string& table, std::int32_t wayId, const std::string& today)
{
    return PeriodQuery(table, std::to_string(wayId), today);
}

std::string CurrentPeriodOfWayQuery(const std::string& table, const std::string& today)
{
    return PeriodQuery(table, "?", today);
}

std::string CurrentTrainPeriodQuery(const std::string& table, const std::string& trainType, std::int32_t wayId,
                                    const std::string& today)
{
    return CurrentPeriodQuery(table, wayId, today) + " and enu_type_train_id = " + trainType;
}

namespace
{
std::string LatestQuery(const PeriodKey& key, const std::string& way)
{
    // With a train type the latest end date is that type's own: the periods of the other types end when they will.
    const std::string where = " where adm_way_id = " + way;
    const std::string type = key.trainType.empty() ? "" : " and enu_type_train_id = " + key.trainType;
    return "select id, start_date, end_date from " + key.table + where + type +
           " and end_date = (select max(end_date) from " + key.table + where + type + ")";
}
} // namespace

std::string LatestPeriodQuery(const PeriodKey& key)
{
    return LatestQuery(key, std::to_string(key.wayId));
}

std::string LatestPeriodOfWayQuery(const PeriodKey& key)
{
    return LatestQuery(key, "?");
}

std::wstring MissingSectionText(const std::wstring& direction, const std::wstring& way, const std::wstring& distance)
{
    return L"Отсутствует участок ПЧ-" + distance + L" на направлении " + direction + L" путь " + way;
}
