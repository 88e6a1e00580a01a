#pragma once

// What the GORS passport CSV import knows of the track database: the ways within each track distance with their
// distance sections valid today and their km grids, the period entries to bring up to date, and the SQL texts
// built from them: the section conditions of the deletes with their markers and values, and the subqueries of the
// period valid today. The texts hold column and table names and today's date; every value goes as a parameter.

#include "baselib/time/VDateTime.h"
#include "baselib/types/VWayCoord.h"
#include "dblib/dblib/VIBField.h"

#include <boost/container/flat_map.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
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

// The largest kilometre number (by magnitude) of a distance section that the import takes: far beyond any way's, and
// a grid up to it is counted without overflow.
constexpr std::int64_t kMostKm = 1000000;

// Kilometre number to its length in metres; -1 while the length is not known. Held in one sorted array: a
// section's kilometres come in order, and placing an object walks the grid from its start.
class KmGrid : public boost::container::flat_map<std::int32_t, std::int32_t>
{
public:
    bool Contains(std::int32_t km) const { return count(km) != 0; }
};

// The sections that a record's description lists, and that one text of its whole list does.
constexpr std::size_t kDescribedSections = 5;
constexpr std::size_t kSectionsAText = 100;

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
    // The stretches of the way's other track distances' sections that none of the record's own covers (a border
    // that two share is each one's): a stored row that starts on one (from its start up to its end) or ends on one
    // (from after its start up to its end) is that distance's, and no delete of the record takes it.
    std::vector<DistanceSection> foreign;
    // Whether CompleteKmGrid gave every kilometre a length since the last section came: the lengths set after
    // are known ones, so the grid stays complete.
    bool kmGridCompleted = false;
    // The kilometres whose lines of a length were dropped with their message: the stored rows of a length there
    // stay, so the kilometre ranges of the section deletes go around them (and take only the missing ones there).
    std::set<std::int32_t> keptKms;

    bool SameKey(const std::wstring& direction, const std::wstring& way, const std::wstring& distance) const;
    // Appends the section and enters its kilometres into the grid (lengths already known stay).
    void AddSection(const DistanceSection& section);
    bool IsKmGridComplete() const;
    // When a length is known (or when forced), every unknown one becomes 1000; false when nothing changed.
    bool CompleteKmGrid(bool force);
    // "direction-way ПЧ-distance (section;section)", made at the first call after the last section came: the lines
    // of a record all begin their descriptions with it. Of more than kDescribedSections sections it lists the first
    // ones and "и ещё N", so that a message of a record of thousands of sections stays short.
    const std::wstring& Describe() const;
    // The whole list of the sections when Describe leaves some out, in texts of kSectionsAText sections each
    // ("direction-way ПЧ-distance: участки 1-100 из 3000: section;section"); none when Describe lists them all.
    std::vector<std::wstring> DescribeAllSections() const;

private:
    mutable std::wstring described;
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

// Appends the section's values as a section condition (InSection, Between) binds them: start km twice and metre,
// end km twice and metre.
void AddSectionValues(std::vector<VIBField>& values, const DistanceSection& section);

// Gives each record the foreign stretches of its way (WayDistanceRecord::foreign) from the other records.
void SetForeignSections(std::vector<WayDistanceRecord>& records);

// The coordinate shifted by the offset along the grid: the kilometre whose range holds the base (the lengths of
// the grid's kilometres below km plus m) plus the offset, the metre counted from its start; none when km is not in
// the grid or the shifted coordinate falls off it. The kilometres that the shift walked over are added to visited
// when it is given: those between the base and the shifted coordinate, whatever the grid's length.
std::optional<VWayCoord> ShiftWayCoord(const WayDistanceRecord& record, std::int32_t km, double m, double offset,
                                       std::size_t* visited = nullptr);

// A statement with its markers "?" and the values of one execution.
struct VBoundStatement
{
    std::string text;
    std::vector<VIBField> params;
    // What the statement replaces: the run's unit of its table kind and track distance.
    std::size_t unit = 0;
};

// The conditions of a coordinate (both ends of a section included), each with the six markers of one section: its
// start kilometre twice and metre, its end kilometre twice and metre.
std::string PointInSections(const std::string& kmColumn, const std::string& mColumn);
// The start or the end of a stretch (its columns prefix + "start_km" ...) in the section: twice its markers.
std::string EitherEndInSections(const std::string& prefix = {});
// The start (its columns prefix + "start_km" ...) in one of the first count sections and the end in one of the next
// count: a statement of a stretch within the record's sections lists each section twice, not every pair of them.
std::string BothEndsInSections(const std::string& prefix = {}, std::size_t count = 1);
// " and not ..." for each of the record's foreign stretches: the stretch (its columns prefix + "start_km" ...), or
// with pointOnly the point of the columns prefix + "km" and prefix + "m", is not another distance's; and the
// stretches whose values the conditions bind, in their order.
std::string NotForeign(const WayDistanceRecord& record, const std::string& prefix = {}, bool pointOnly = false);
std::vector<DistanceSection> ForeignValues(const WayDistanceRecord& record, bool pointOnly = false);
// The end (its columns prefix + "end_km" ...) on one of the record's foreign stretches, after its start up to its end
// (the values: the foreign stretches in their order); empty when the record has none.
std::string EndOnForeign(const WayDistanceRecord& record, const std::string& prefix = {});

// What each statement of SectionStatements binds after the head's values: one section's values, the same
// section's twice, or of one statement every section's for the start and again for the end (an object from one
// section into another is the way's too).
enum class VSectionValues
{
    Point,
    EitherEnd,
    BothEnds
};
// The statement once per section (once for all of them with BothEnds): the head's values, then the section's, then
// those of the tail's stretches (ForeignValues). The sections are a record's, or the place of one row
// (VGorsCsvRun::AddDeleteAtRow).
std::vector<VBoundStatement> SectionStatements(const std::vector<DistanceSection>& sections, const std::string& text,
                                               const std::vector<VIBField>& head, VSectionValues kind,
                                               const std::vector<DistanceSection>& tail = {});
// The statements of the stored stretches (their columns prefix + "start_km" ...) of one row's place, the text up to
// its condition given: those that lie wholly within the place, its ends taken in their order along the way, but
// another distance's (NotForeign of the record), and the one that starts where the row starts (of a table whose
// start is a key, the row that it replaces); of a place within one of the record's sections only the latter, as
// the section delete takes the former.
std::vector<VBoundStatement> PlaceStatements(const WayDistanceRecord& record, const DistanceSection& place,
                                             const std::string& text, const std::vector<VIBField>& head,
                                             const std::string& prefix = {});
// The first of PlaceStatements alone: the stored stretches wholly within the place but another distance's; none of
// a place within one of the record's sections.
std::vector<VBoundStatement> WithinPlaceStatements(const WayDistanceRecord& record, const DistanceSection& place,
                                                   const std::string& text, const std::vector<VIBField>& head,
                                                   const std::string& prefix = {});
// The second of PlaceStatements alone: the stored stretch that starts where the row starts.
std::vector<VBoundStatement> RowStartStatements(const DistanceSection& place, const std::string& text,
                                                const std::vector<VIBField>& head, const std::string& prefix = {});
// Whether the place is a point on one of the record's foreign stretches (their ends included): the record's section
// deletes spare a stored point there, which the import's row at the point replaces.
bool PointOnForeign(const WayDistanceRecord& record, const DistanceSection& place);
// Whether the stretch (a point: both ends the same) lies wholly within one of the sections, both ends included.
bool WithinOneSection(const std::vector<DistanceSection>& sections, const DistanceSection& place);
// Up to this count of its sections and foreign stretches together a record's deletes spell their conditions in their
// texts (EitherEndInSections, NotForeign ...); a record of more, whose texts would pass what the server takes of one
// statement (its length, contexts and values), has its rows read by a few sections a select (kSectionsARead) and
// chosen by the same conditions here (SectionsTake, PlaceTakes), each deleted by its id.
constexpr std::size_t kMostSpelledStretches = 32;
constexpr std::size_t kSectionsARead = 16;
bool SpellsConditions(const WayDistanceRecord& record);

// "id, start_km, start_m, end_km, end_m" of a stretch's columns (prefix + "start_km" ...), "id, km, m" of a point's.
std::string StoredColumns(const std::string& prefix, bool point);
// A stored coordinate as the database holds it, its metre as a double: a NULL kilometre or metre is unknown.
struct VStoredCoord
{
    std::optional<std::int32_t> km;
    std::optional<double> m;
};
// A stored row: its id and its stretch (a point: both ends the point).
struct VStoredStretch
{
    std::int64_t id = 0;
    VStoredCoord start;
    VStoredCoord end;
};
// Whether the record's section deletes of the kind take the stored row, as their spelled conditions choose: an end in
// one of the sections (EitherEnd), the start in one and the end in one (BothEnds), the point in one (Point); and
// never another distance's (NotForeign): its start, or the point, from a foreign stretch's start up to its end, or its
// end after a foreign stretch's start up to its end. The foreign stretches are sorted and apart, so that each
// question is a binary search. An unknown coordinate is judged as the server judges the conditions: a comparison of
// it is unknown, and a row is taken only where the whole condition holds (a row of an unknown metre inside a
// section, beside no foreign stretch, is taken).
bool SectionsTake(const WayDistanceRecord& record, const VStoredStretch& stored, VSectionValues kind);
// Whether the stored row lies wholly within the place (its ends in their order) and is no other distance's, as
// WithinPlaceStatements choose.
bool PlaceTakes(const WayDistanceRecord& record, const DistanceSection& place, const VStoredStretch& stored);
// Whether the end lies on one of the record's foreign stretches after its start up to its end (EndOnForeign).
bool EndsOnForeign(const WayDistanceRecord& record, const VStoredCoord& end);
// The place with its ends in their order along the way.
DistanceSection OrderedPlace(const DistanceSection& place);

// The statement with the markers of a kilometre range ("km between ? and ?") once per section: the kilometres
// from the section's start kilometre on, up to its end kilometre when the section goes past its start (the
// kilometres whose lengths it holds), or with fromSecondMetre those whose metre 2 lies in the section (where a
// kilometre that the way does not have is taken to stand). A kilometre that the section shares with a foreign
// stretch (metres of it on both, or its metre 2 on the foreign one) is no section's: only a row that names it
// replaces it. A range is cut around the record's kept kilometres.
std::vector<VBoundStatement> KmSectionStatements(const WayDistanceRecord& record, const std::string& text,
                                                 const std::vector<VIBField>& head, bool fromSecondMetre);
// Cuts the kilometre ranges ("km between ? and ?", its last two values) of the unit's statements of the text from
// begin on around the kilometre: the part before it and the part after it stay, where they hold a kilometre, and at
// the kilometre the statement takes the rows of no length alone (kMissingKmOnly): a kept kilometre is one of a
// length, and the missing kilometre that the table may hold beside it goes as the other kind's lines say.
void CutKmRanges(std::vector<VBoundStatement>& statements, std::size_t begin, std::int32_t km, std::size_t unit,
                 const std::string& text);
// The condition that a kilometre table's statement takes the missing kilometres (of length 0) alone. A stored row
// whose length is not given (NULL, as the non-standard kilometre import writes it) is a row of a length, as the
// table's unique key of a kilometre counts it: it stays with the kept kilometre.
inline constexpr const char* kMissingKmOnly = " and len = 0";
// Whether one of KmSectionStatements' kilometre ranges of the record holds the kilometre.
bool KmInSections(const WayDistanceRecord& record, std::int32_t km, bool fromSecondMetre);

// The way's period row valid today (start and end excluded), today as "YYYY-MM-DD", the way as its one marker "?":
// the rows and deletes of every way go through one statement text.
std::string CurrentPeriodOfWayQuery(const std::string& table, const std::string& today);
// How many ways the queries of several ways' periods take at once, and their values for the ways from first on (the
// last repeated where fewer are left).
constexpr std::size_t kWaysAtOnce = 64;
std::vector<VIBField> WaysAtOnce(const std::vector<std::int64_t>& ways, std::size_t first,
                                 std::size_t markers = kWaysAtOnce);
// The markers of a query of the ways left from first: the least power of two that takes them, kWaysAtOnce at most;
// a statement of few markers is prepared at a fraction of the cost of one of many, and few texts serve every count.
std::size_t WayMarkerCount(std::size_t waysLeft);
// The period rows valid today of the kWaysAtOnce ways of its markers "?": the way, then the period, a row each.
std::string CurrentPeriodsQuery(const std::string& table, const std::string& today);
// The way's period rows (of the key's train type) that end last.
std::string LatestPeriodQuery(const PeriodKey& key);
// Every period of the ways of its markers "?" (kWaysAtOnce of them unless given) in the key's table (and train type):
// the way, then id, start and end, and 1 where the period holds today ("YYYY-MM-DD") as the period subqueries take it
// (0 otherwise), by way: the caller reckons which end last.
std::string LatestPeriodsQuery(const PeriodKey& key, const std::string& today, std::size_t markers = kWaysAtOnce);
// The same of several keys' tables (and train types), each with its count of markers, in one statement, the markers
// of each key's ways in turn: the key's place among them first, then as that query, by key and way.
std::string LatestPeriodsOfKeysQuery(const std::vector<std::pair<PeriodKey, std::size_t>>& keys,
                                     const std::string& today);
// Every period of the way of its one marker "?" in the key's table (and train type): id, start and end. The keys of
// one table and train type share one statement, which names no day: the caller reckons which end last, as of
// LatestPeriodsQuery, and which hold today.
std::string PeriodsOfWayQuery(const PeriodKey& key);

// "Отсутствует участок ПЧ-distance на направлении direction путь way".
std::wstring MissingSectionText(const std::wstring& direction, const std::wstring& way, const std::wstring& distance);
