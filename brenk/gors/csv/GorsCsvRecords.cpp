#include "brenk/gors/csv/GorsCsvRecords.h"

#include "calclib/aprinfo/VAprinfoDbLoader.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <span>
#include <utility>

namespace
{
// "(km > ? or (km = ? and m >= ?)) and (km < ? or (km = ? and m <= ?))": the coordinate in a section, both ends
// included.
std::string InSection(const std::string& kmColumn, const std::string& mColumn)
{
    return "((" + kmColumn + " > ? or (" + kmColumn + " = ? and " + mColumn + " >= ?)) and (" + kmColumn + " < ? or (" +
           kmColumn + " = ? and " + mColumn + " <= ?)))";
}

// The coordinate between the markers of a stretch's ends, compared with them by the operators given (">=" or ">"
// after the start, "<" or "<=" before the end).
std::string Between(const std::string& kmColumn, const std::string& mColumn, const std::string& after,
                    const std::string& before)
{
    return "((" + kmColumn + " > ? or (" + kmColumn + " = ? and " + mColumn + " " + after + " ?)) and (" + kmColumn +
           " < ? or (" + kmColumn + " = ? and " + mColumn + " " + before + " ?)))";
}

using VCoord = std::pair<std::int32_t, float>;

VCoord StartOf(const DistanceSection& section)
{
    return {section.startKm, section.startM};
}

VCoord EndOf(const DistanceSection& section)
{
    return {section.endKm, section.endM};
}

DistanceSection StretchOf(const VCoord& start, const VCoord& end)
{
    return {start.first, start.second, end.first, end.second};
}

// The pieces of the stretch that none of the sections covers.
std::vector<DistanceSection> Uncovered(const DistanceSection& stretch, const std::vector<DistanceSection>& sections)
{
    std::vector<DistanceSection> pieces{stretch};
    for (const DistanceSection& section : sections)
    {
        std::vector<DistanceSection> left;
        for (const DistanceSection& piece : pieces)
        {
            if (StartOf(piece) < StartOf(section))
                left.push_back(StretchOf(StartOf(piece), std::min(EndOf(piece), StartOf(section))));
            if (EndOf(section) < EndOf(piece))
                left.push_back(StretchOf(std::max(StartOf(piece), EndOf(section)), EndOf(piece)));
        }
        pieces = std::move(left);
    }
    return pieces;
}

// The stretches in their order along the way, those that meet or overlap joined into one: a point is on one of them
// (from its start up to its end, or from after its start up to its end, or with both ends) exactly when it is on the
// joined one, and a delete binds one stretch for the run of the neighbours' sections between two of the record's own,
// however many sections of other distances it holds.
std::vector<DistanceSection> Joined(std::vector<DistanceSection> stretches)
{
    std::sort(stretches.begin(), stretches.end(),
              [](const DistanceSection& a, const DistanceSection& b) { return StartOf(a) < StartOf(b); });
    std::vector<DistanceSection> joined;
    for (const DistanceSection& stretch : stretches)
    {
        if (!joined.empty() && StartOf(stretch) <= EndOf(joined.back()))
        {
            if (EndOf(joined.back()) < EndOf(stretch))
                joined.back() = StretchOf(StartOf(joined.back()), EndOf(stretch));
            continue;
        }
        joined.push_back(stretch);
    }
    return joined;
}
} // namespace

void AddSectionValues(std::vector<VIBField>& values, const DistanceSection& section)
{
    for (const VIBField& value :
         {MakeInt32Param(section.startKm), MakeInt32Param(section.startKm), MakeDoubleParam(section.startM),
          MakeInt32Param(section.endKm), MakeInt32Param(section.endKm), MakeDoubleParam(section.endM)})
        values.push_back(value);
}

void SetForeignSections(std::vector<WayDistanceRecord>& records)
{
    // Each record against the other records of its way only: a structure of many ways costs no more a way.
    std::map<std::int32_t, std::vector<std::size_t>> ofWay;
    for (std::size_t n = 0; n < records.size(); ++n)
        ofWay[records[n].wayId].push_back(n);
    for (const auto& [wayId, indices] : ofWay)
        for (const std::size_t n : indices)
        {
            WayDistanceRecord& record = records[n];
            record.foreign.clear();
            for (const std::size_t other : indices)
                if (other != n)
                    for (const DistanceSection& section : records[other].sections)
                        if (StartOf(section) < EndOf(section))
                            for (const DistanceSection& piece : Uncovered(section, record.sections))
                                record.foreign.push_back(piece);
            record.foreign = Joined(std::move(record.foreign));
        }
}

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
    described.clear();
    if (section.endKm >= section.startKm)
        kmGrid.reserve(kmGrid.size() + static_cast<std::size_t>(section.endKm - section.startKm) + 1);
    for (std::int32_t km = section.startKm; km <= section.endKm; ++km)
        kmGrid.emplace(km, -1);
    kmGridCompleted = false;
}

bool WayDistanceRecord::IsKmGridComplete() const
{
    if (kmGridCompleted)
        return true;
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
    kmGridCompleted = true;
    return true;
}

const std::wstring& WayDistanceRecord::Describe() const
{
    if (!described.empty())
        return described;
    described = directionCode + L"-" + wayCode + L" ПЧ-" + distanceCode + L" (";
    const std::size_t listed = std::min(sections.size(), kDescribedSections);
    for (std::size_t i = 0; i < listed; ++i)
        described += (i == 0 ? L"" : L";") + sections[i].Describe();
    if (listed < sections.size())
        described += L" и ещё " + std::to_wstring(sections.size() - listed);
    described += L")";
    return described;
}

std::vector<std::wstring> WayDistanceRecord::DescribeAllSections() const
{
    std::vector<std::wstring> texts;
    if (sections.size() <= kDescribedSections)
        return texts;
    for (std::size_t first = 0; first < sections.size(); first += kSectionsAText)
    {
        const std::size_t end = std::min(sections.size(), first + kSectionsAText);
        std::wstring text = directionCode + L"-" + wayCode + L" ПЧ-" + distanceCode + L": участки " +
                            std::to_wstring(first + 1) + L"-" + std::to_wstring(end) + L" из " +
                            std::to_wstring(sections.size()) + L":";
        for (std::size_t i = first; i < end; ++i)
            text += (i == first ? L" " : L";") + sections[i].Describe();
        texts.push_back(std::move(text));
    }
    return texts;
}

std::optional<VWayCoord> ShiftWayCoord(const WayDistanceRecord& record, std::int32_t km, double m, double offset,
                                       std::size_t* visited)
{
    // The walk starts at the base's kilometre, found by its place in the sorted grid, and goes only over the
    // kilometres between the base and the shifted coordinate: a section of a million kilometres costs a structure no
    // more than its own length. A kilometre of length 0 holds no coordinate.
    auto at = record.kmGrid.find(km);
    if (at == record.kmGrid.end())
        return std::nullopt;
    double from = m + offset;
    const auto visit = [&]
    {
        if (visited != nullptr)
            ++*visited;
    };
    visit();
    while (from >= at->second)
    {
        from -= at->second;
        if (++at == record.kmGrid.end())
            return std::nullopt;
        visit();
    }
    while (from < 0)
    {
        if (at == record.kmGrid.begin())
            return std::nullopt;
        --at;
        visit();
        from += at->second;
    }
    return VWayCoord(at->first, static_cast<float>(from));
}

std::string PointInSections(const std::string& kmColumn, const std::string& mColumn)
{
    return InSection(kmColumn, mColumn);
}

std::string EitherEndInSections(const std::string& prefix)
{
    return "(" + InSection(prefix + "start_km", prefix + "start_m") + " or " +
           InSection(prefix + "end_km", prefix + "end_m") + ")";
}

std::string BothEndsInSections(const std::string& prefix, std::size_t count)
{
    const auto any = [&](const std::string& end)
    {
        std::string condition;
        for (std::size_t n = 0; n < count; ++n)
            condition += (n == 0 ? "(" : " or ") + InSection(prefix + end + "_km", prefix + end + "_m");
        return condition + ")";
    };
    return any("start") + " and " + any("end");
}

std::string NotForeign(const WayDistanceRecord& record, const std::string& prefix, bool pointOnly)
{
    std::string condition;
    for (std::size_t n = 0; n < record.foreign.size(); ++n)
        condition += pointOnly ? " and not " + Between(prefix + "km", prefix + "m", ">=", "<")
                               : " and not " + Between(prefix + "start_km", prefix + "start_m", ">=", "<");
    if (!pointOnly)
        for (std::size_t n = 0; n < record.foreign.size(); ++n)
            condition += " and not " + Between(prefix + "end_km", prefix + "end_m", ">", "<=");
    return condition;
}

std::string EndOnForeign(const WayDistanceRecord& record, const std::string& prefix)
{
    std::string condition;
    for (std::size_t n = 0; n < record.foreign.size(); ++n)
        condition += (n == 0 ? "(" : " or ") + Between(prefix + "end_km", prefix + "end_m", ">", "<=");
    return condition.empty() ? condition : condition + ")";
}

std::vector<DistanceSection> ForeignValues(const WayDistanceRecord& record, bool pointOnly)
{
    std::vector<DistanceSection> values = record.foreign;
    if (!pointOnly)
        values.insert(values.end(), record.foreign.begin(), record.foreign.end());
    return values;
}

std::vector<VBoundStatement> SectionStatements(const std::vector<DistanceSection>& sections, const std::string& text,
                                               const std::vector<VIBField>& head, VSectionValues kind,
                                               const std::vector<DistanceSection>& tail)
{
    std::vector<VBoundStatement> statements;
    const auto add = [&](const DistanceSection& first, const DistanceSection* second)
    {
        VBoundStatement statement{text, head};
        AddSectionValues(statement.params, first);
        if (second != nullptr)
            AddSectionValues(statement.params, *second);
        for (const DistanceSection& stretch : tail)
            AddSectionValues(statement.params, stretch);
        statements.push_back(std::move(statement));
    };
    for (const DistanceSection& first : sections)
    {
        if (kind == VSectionValues::Point)
            add(first, nullptr);
        else if (kind == VSectionValues::EitherEnd)
            add(first, &first);
    }
    if (kind == VSectionValues::BothEnds && !sections.empty())
    {
        VBoundStatement statement{text, head};
        for (int end = 0; end < 2; ++end)
            for (const DistanceSection& section : sections)
                AddSectionValues(statement.params, section);
        for (const DistanceSection& stretch : tail)
            AddSectionValues(statement.params, stretch);
        statements.push_back(std::move(statement));
    }
    return statements;
}

namespace
{
bool HoldsPoint(const DistanceSection& section, std::int32_t km, float m)
{
    return (km > section.startKm || (km == section.startKm && m >= section.startM)) &&
           (km < section.endKm || (km == section.endKm && m <= section.endM));
}

// The first and the last kilometre of the section that KmSectionStatements takes, but those that it shares with a
// foreign stretch: the section's first kilometre where a foreign stretch holds metres of it before the section,
// its last where one holds metres of it after; with fromSecondMetre, a kilometre whose metre 2 lies on one.
std::pair<std::int32_t, std::int32_t> KmRange(const DistanceSection& section,
                                              const std::vector<DistanceSection>& foreign, bool fromSecondMetre)
{
    std::int32_t first = section.startKm + (fromSecondMetre && section.startM > 2 ? 1 : 0);
    std::int32_t last =
        fromSecondMetre ? section.endKm - (section.endM < 2 ? 1 : 0) : section.endKm - (section.endM > 0 ? 0 : 1);
    const auto any = [&](const auto& holds) { return std::any_of(foreign.begin(), foreign.end(), holds); };
    const auto secondMetreOn = [&](std::int32_t km)
    {
        return any([&](const DistanceSection& piece)
                   { return StartOf(piece) <= VCoord(km, 2.0f) && VCoord(km, 2.0f) < EndOf(piece); });
    };
    if (fromSecondMetre)
    {
        first += secondMetreOn(first) ? 1 : 0;
        last -= (last >= first && secondMetreOn(last)) ? 1 : 0;
        return {first, last};
    }
    if (section.startM > 0 && any([&](const DistanceSection& piece)
                                  { return StartOf(piece) < StartOf(section) && VCoord(first, 0.0f) < EndOf(piece); }))
        ++first;
    if (last == section.endKm &&
        any([&](const DistanceSection& piece)
            { return EndOf(section) < EndOf(piece) && StartOf(piece) < VCoord(last + 1, 0.0f); }))
        --last;
    return {first, last};
}
} // namespace

std::string StoredColumns(const std::string& prefix, bool point)
{
    if (point)
        return "id, " + prefix + "km, " + prefix + "m";
    return "id, " + prefix + "start_km, " + prefix + "start_m, " + prefix + "end_km, " + prefix + "end_m";
}

bool SpellsConditions(const WayDistanceRecord& record)
{
    return record.sections.size() + record.foreign.size() <= kMostSpelledStretches;
}

namespace
{
// The value of a condition in the server's logic, where a comparison of NULL is unknown.
enum class VTruth
{
    False,
    Unknown,
    True
};

VTruth Truth(bool holds)
{
    return holds ? VTruth::True : VTruth::False;
}

VTruth And(VTruth a, VTruth b)
{
    return std::min(a, b);
}

VTruth Or(VTruth a, VTruth b)
{
    return std::max(a, b);
}

VTruth Not(VTruth a)
{
    return a == VTruth::Unknown ? a : Truth(a == VTruth::False);
}

// "km > ? or (km = ? and m >= ?)" of the bound (after), or "km < ? or (km = ? and m <= ?)" (before); strict compares
// the metres by ">" or "<".
VTruth Beyond(const VStoredCoord& at, std::int32_t km, float m, bool after, bool strict)
{
    if (!at.km)
        return VTruth::Unknown;
    if (*at.km != km)
        return Truth(after ? *at.km > km : *at.km < km);
    if (!at.m)
        return VTruth::Unknown;
    const double bound = m;
    if (*at.m == bound)
        return Truth(!strict);
    return Truth(after ? *at.m > bound : *at.m < bound);
}

// The coordinate between the stretch's ends (Between), both included unless strict.
VTruth Within(const DistanceSection& stretch, const VStoredCoord& at, bool startStrict, bool endStrict)
{
    return And(Beyond(at, stretch.startKm, stretch.startM, true, startStrict),
               Beyond(at, stretch.endKm, stretch.endM, false, endStrict));
}

// A start (or a point) from a foreign stretch's start up to its end, the end excluded; or an end after its start up
// to its end. Only the stretches whose kilometres hold the coordinate's can hold it: being apart, they are those
// before the first that starts past its kilometre, back to the first that ends before it.
VTruth OnForeign(const WayDistanceRecord& record, const VStoredCoord& at, bool atStart)
{
    if (!at.km)
        return record.foreign.empty() ? VTruth::False : VTruth::Unknown;
    auto piece = std::partition_point(record.foreign.begin(), record.foreign.end(),
                                      [&](const DistanceSection& foreign) { return foreign.startKm <= *at.km; });
    VTruth on = VTruth::False;
    while (piece != record.foreign.begin() && std::prev(piece)->endKm >= *at.km)
    {
        --piece;
        on = Or(on, Within(*piece, at, !atStart, atStart));
    }
    return on;
}

VTruth NotForeignStored(const WayDistanceRecord& record, const VStoredStretch& stored, bool point)
{
    const VTruth start = Not(OnForeign(record, stored.start, true));
    return point ? start : And(start, Not(OnForeign(record, stored.end, false)));
}

VTruth InAnySection(const WayDistanceRecord& record, const VStoredCoord& at)
{
    VTruth in = VTruth::False;
    for (const DistanceSection& section : record.sections)
        in = Or(in, Within(section, at, false, false));
    return in;
}
} // namespace

bool EndsOnForeign(const WayDistanceRecord& record, const VStoredCoord& end)
{
    return OnForeign(record, end, false) == VTruth::True;
}

bool SectionsTake(const WayDistanceRecord& record, const VStoredStretch& stored, VSectionValues kind)
{
    const VTruth startIn = InAnySection(record, stored.start);
    const bool point = kind == VSectionValues::Point;
    const VTruth taken = point                               ? startIn
                         : kind == VSectionValues::EitherEnd ? Or(startIn, InAnySection(record, stored.end))
                                                             : And(startIn, InAnySection(record, stored.end));
    return And(taken, NotForeignStored(record, stored, point)) == VTruth::True;
}

bool PlaceTakes(const WayDistanceRecord& record, const DistanceSection& place, const VStoredStretch& stored)
{
    const VTruth within = And(Within(place, stored.start, false, false), Within(place, stored.end, false, false));
    return And(within, NotForeignStored(record, stored, false)) == VTruth::True;
}

DistanceSection OrderedPlace(const DistanceSection& place)
{
    if (std::make_pair(place.endKm, place.endM) < std::make_pair(place.startKm, place.startM))
        return {place.endKm, place.endM, place.startKm, place.startM};
    return place;
}

std::vector<VBoundStatement> WithinPlaceStatements(const WayDistanceRecord& record, const DistanceSection& place,
                                                   const std::string& text, const std::vector<VIBField>& head,
                                                   const std::string& prefix)
{
    const DistanceSection ordered = OrderedPlace(place);
    // Within a section the section delete takes the rows wholly within the place already.
    if (WithinOneSection(record.sections, ordered))
        return {};
    return SectionStatements({ordered}, text + BothEndsInSections(prefix) + NotForeign(record, prefix), head,
                             VSectionValues::BothEnds, ForeignValues(record));
}

std::vector<VBoundStatement> PlaceStatements(const WayDistanceRecord& record, const DistanceSection& place,
                                             const std::string& text, const std::vector<VIBField>& head,
                                             const std::string& prefix)
{
    std::vector<VBoundStatement> statements = WithinPlaceStatements(record, place, text, head, prefix);
    for (VBoundStatement& statement : RowStartStatements(place, text, head, prefix))
        statements.push_back(std::move(statement));
    return statements;
}

std::vector<VBoundStatement> RowStartStatements(const DistanceSection& place, const std::string& text,
                                                const std::vector<VIBField>& head, const std::string& prefix)
{
    const DistanceSection start{place.startKm, place.startM, place.startKm, place.startM};
    return SectionStatements({start}, text + PointInSections(prefix + "start_km", prefix + "start_m"), head,
                             VSectionValues::Point);
}

bool PointOnForeign(const WayDistanceRecord& record, const DistanceSection& place)
{
    if (place.startKm != place.endKm || place.startM != place.endM)
        return false;
    return std::any_of(record.foreign.begin(), record.foreign.end(),
                       [&](const DistanceSection& piece) { return HoldsPoint(piece, place.startKm, place.startM); });
}

bool WithinOneSection(const std::vector<DistanceSection>& sections, const DistanceSection& place)
{
    return std::any_of(sections.begin(), sections.end(),
                       [&](const DistanceSection& section) {
                           return HoldsPoint(section, place.startKm, place.startM) &&
                                  HoldsPoint(section, place.endKm, place.endM);
                       });
}

void CutKmRanges(std::vector<VBoundStatement>& statements, std::size_t begin, std::int32_t km, std::size_t unit,
                 const std::string& text)
{
    std::vector<VBoundStatement> cut(std::make_move_iterator(statements.begin()),
                                     std::make_move_iterator(statements.begin() + static_cast<std::ptrdiff_t>(begin)));
    cut.reserve(statements.size() + 2);
    for (VBoundStatement& statement : std::span(statements).subspan(begin))
    {
        const std::size_t count = statement.params.size();
        const bool range = statement.unit == unit && statement.text == text && count >= 2;
        const std::int64_t first = range ? statement.params[count - 2].GetInt() : 0;
        const std::int64_t last = range ? statement.params[count - 1].GetInt() : 0;
        if (!range || km < first || km > last)
        {
            cut.push_back(std::move(statement));
            continue;
        }
        if (km > first)
        {
            cut.push_back(statement);
            cut.back().params[count - 1] = MakeInt32Param(km - 1);
        }
        cut.push_back(statement);
        cut.back().text += kMissingKmOnly;
        cut.back().params[count - 2] = MakeInt32Param(km);
        cut.back().params[count - 1] = MakeInt32Param(km);
        if (km < last)
        {
            statement.params[count - 2] = MakeInt32Param(km + 1);
            cut.push_back(std::move(statement));
        }
    }
    statements = std::move(cut);
}

bool KmInSections(const WayDistanceRecord& record, std::int32_t km, bool fromSecondMetre)
{
    return std::any_of(record.sections.begin(), record.sections.end(),
                       [&](const DistanceSection& section)
                       {
                           const auto [first, last] = KmRange(section, record.foreign, fromSecondMetre);
                           return km >= first && km <= last && !record.keptKms.contains(km);
                       });
}

std::vector<VBoundStatement> KmSectionStatements(const WayDistanceRecord& record, const std::string& text,
                                                 const std::vector<VIBField>& head, bool fromSecondMetre)
{
    std::vector<VBoundStatement> statements;
    for (const DistanceSection& section : record.sections)
    {
        const auto [first, last] = KmRange(section, record.foreign, fromSecondMetre);
        VBoundStatement statement{text, head};
        statement.params.push_back(MakeInt32Param(first));
        statement.params.push_back(MakeInt32Param(last));
        statements.push_back(std::move(statement));
    }
    for (const std::int32_t km : record.keptKms)
        CutKmRanges(statements, 0, km, 0, text);
    return statements;
}

std::string CurrentPeriodOfWayQuery(const std::string& table, const std::string& today)
{
    return "select id from " + table + " where adm_way_id = ? and start_date < '" + today + "' and end_date > '" +
           today + "'";
}

namespace
{
// " in (?, ..., ?)" with a marker for each way taken at once.
std::string WayMarkers(std::size_t count = kWaysAtOnce)
{
    std::string markers = " in (?";
    for (std::size_t i = 1; i < count; ++i)
        markers += ", ?";
    return markers + ")";
}
} // namespace

std::size_t WayMarkerCount(std::size_t waysLeft)
{
    std::size_t count = 1;
    while (count < waysLeft && count < kWaysAtOnce)
        count *= 2;
    return count;
}

std::vector<VIBField> WaysAtOnce(const std::vector<std::int64_t>& ways, std::size_t first, std::size_t markers)
{
    std::vector<VIBField> values;
    for (std::size_t i = first; i < first + markers; ++i)
        values.push_back(MakeInt64Param(ways[std::min(i, ways.size() - 1)]));
    return values;
}

std::string CurrentPeriodsQuery(const std::string& table, const std::string& today)
{
    return "select adm_way_id, id from " + table + " where start_date < '" + today + "' and end_date > '" + today +
           "' and adm_way_id" + WayMarkers();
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

namespace
{
// The select of LatestPeriodsQuery without its order, the columns after the first ones given: every period of the
// ways, with 1 where it holds today as the rows' period subqueries take it. No subquery a period: the statement is
// compiled at its first run in each transaction, and one of a correlated count and maximum a table cost that compile
// a multiple, on the server's own time before the first rows go.
std::string LatestPeriodsSelect(const PeriodKey& key, const std::string& first, const std::string& today,
                                std::size_t markers)
{
    return "select " + first + "p.adm_way_id, p.id, p.start_date, p.end_date, iif(p.start_date < '" + today +
           "' and p.end_date > '" + today + "', 1, 0) from " + key.table + " p where p.adm_way_id" +
           WayMarkers(markers) + (key.trainType.empty() ? "" : " and p.enu_type_train_id = " + key.trainType);
}
} // namespace

std::string LatestPeriodsQuery(const PeriodKey& key, const std::string& today, std::size_t markers)
{
    return LatestPeriodsSelect(key, "", today, markers) + " order by p.adm_way_id";
}

std::string LatestPeriodsOfKeysQuery(const std::vector<std::pair<PeriodKey, std::size_t>>& keys,
                                     const std::string& today)
{
    std::string query;
    for (std::size_t n = 0; n < keys.size(); ++n)
        query += (n == 0 ? "" : " union all ") +
                 LatestPeriodsSelect(keys[n].first, std::to_string(n) + ", ", today, keys[n].second);
    return query + " order by 1, 2";
}

std::string PeriodsOfWayQuery(const PeriodKey& key)
{
    const std::string type = key.trainType.empty() ? "" : " and enu_type_train_id = " + key.trainType;
    return "select id, start_date, end_date from " + key.table + " where adm_way_id = ?" + type;
}

std::wstring MissingSectionText(const std::wstring& direction, const std::wstring& way, const std::wstring& distance)
{
    return L"Отсутствует участок ПЧ-" + distance + L" на направлении " + direction + L" путь " + way;
}
