#pragma once

// What the GORS passport CSV import knows of the track database: the ways within each track distance with their
// distance sections valid today and their km grids, the period entries to bring up to date, and the SQL texts
// built from them: the section conditions of the deletes and the subqueries of the period valid today. Nothing in
// these texts comes from a file: only column and table names, numbers read from the database and today's date.

#include "baselib/time/VDateTime.h"
#include "baselib/types/VWayCoord.h"

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

// One distance section of a way.
struct DistanceSection
{
    std::int32_t startKm = 0;
    float startM = 0;
    std::int32_t endKm = 0;
    float endM = 0;

    // "km:m-km:m".
    std::wstring Describe() const;
};

// Kilometre number to its length in metres; -1 while the length is not known.
class KmGrid : public std::map<std::int32_t, std::int32_t>
{
public:
    bool Contains(std::int32_t km) const { return count(km) != 0; }
};

// One way within one track distance.
struct WayDistanceRecord
{
    std::wstring directionCode;
    std::wstring wayCode;
    std::wstring distanceCode;
    std::vector<DistanceSection> sections;
    // Every kilometre of every section, ends included.
    KmGrid kmGrid;
    // The way's distance-section period valid today.
    VDateTime startDate;
    VDateTime endDate;
    std::int32_t wayId = 0;

    bool SameKey(const std::wstring& direction, const std::wstring& way, const std::wstring& distance) const;
    // Appends the section and enters its kilometres into the grid (lengths already known stay).
    void AddSection(const DistanceSection& section);
    bool IsKmGridComplete() const;
    // When a length is known (or when forced), every unknown one becomes 1000; false when nothing changed.
    bool CompleteKmGrid(bool force);
    // "direction-way ПЧ-distance (section;section)".
    std::wstring Describe() const;
};

// One period table of one way (and one train type in apr_speed_tr_period) to bring up to date.
struct PeriodKey
{
    std::string table;
    // Empty for every table but apr_speed_tr_period.
    std::string trainType;
    std::int32_t wayId = 0;

    friend bool operator<(const PeriodKey& a, const PeriodKey& b)
    {
        return std::tie(a.table, a.trainType, a.wayId) < std::tie(b.table, b.trainType, b.wayId);
    }
};

// The coordinate shifted by the offset along the grid: the kilometre whose range holds the base (the lengths of
// the grid's kilometres below km plus m; 0 when km is not in the grid) plus the offset, the metre counted from its
// start; (0, 0) outside the grid.
VWayCoord ShiftWayCoord(const WayDistanceRecord& record, std::int32_t km, double m, double offset);

// "(km > K or (km = K and m > M) or (km = K and m = M))"; the metre column may be a number.
std::string CoordAtOrAfter(const std::string& kmColumn, const std::string& mColumn, std::int32_t km, float m);
std::string CoordAtOrBefore(const std::string& kmColumn, const std::string& mColumn, std::int32_t km, float m);
// The coordinate in the section, both ends included.
std::string SectionCondition(const std::string& kmColumn, const std::string& mColumn, const DistanceSection& section);
// The coordinate in one of the record's sections; empty without sections.
std::string SectionsCondition(const std::string& kmColumn, const std::string& mColumn,
                              const WayDistanceRecord& record);
// The kilometre from the section's start kilometre on, before its end kilometre (up to and with it when the
// section ends past the end kilometre's start).
std::string KmSectionCondition(const std::string& column, const DistanceSection& section);
std::string KmSectionsCondition(const std::string& column, const WayDistanceRecord& record);

// The way's period row valid today (start and end excluded), today as "YYYY-MM-DD".
std::string CurrentPeriodQuery(const std::string& table, std::int32_t wayId, const std::string& today);
// The same query with the way as its one marker "?": the rows of every way insert through one statement text.
std::string CurrentPeriodOfWayQuery(const std::string& table, const std::string& today);
std::string CurrentTrainPeriodQuery(const std::string& table, const std::string& trainType, std::int32_t wayId,
                                    const std::string& today);
// The way's period rows (of the key's train type) that end last.
std::string LatestPeriodQuery(const PeriodKey& key);
// The same query with the way as its two markers "?": the keys of one table and train type share one statement.
std::string LatestPeriodOfWayQuery(const PeriodKey& key);

// "Отсутствует участок ПЧ-distance на направлении direction путь way".
std::wstring MissingSectionText(const std::wstring& direction, const std::wstring& way, const std::wstring& distance);
