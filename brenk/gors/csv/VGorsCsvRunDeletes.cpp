// The deletes of a GORS CSV import's record of its sections and at a row's place: their conditions spelled in their
// statements, or, of a record of many sections and foreign stretches, the rows that bounded selects find chosen by
// the same conditions here and deleted by their ids.

#include "brenk/gors/csv/VGorsCsvImport.h"

#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBTransaction.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace
{
const std::string kDeleteHead = "delete from ";

// The spelled conditions of the kind with their values after the head's.
std::vector<VBoundStatement> SpelledSectionDeletes(const WayDistanceRecord& record, const std::string& text,
                                                   const std::vector<VIBField>& head, VSectionValues kind,
                                                   const std::string& prefix)
{
    if (kind == VSectionValues::Point)
        return SectionStatements(record.sections,
                                 text + PointInSections(prefix + "km", prefix + "m") + NotForeign(record, prefix, true),
                                 head, kind, ForeignValues(record, true));
    const std::string condition = kind == VSectionValues::EitherEnd
                                      ? EitherEndInSections(prefix)
                                      : BothEndsInSections(prefix, record.sections.size());
    return SectionStatements(record.sections, text + condition + NotForeign(record, prefix), head, kind,
                             ForeignValues(record));
}

// "select id, ... from T where ... and " of the delete's text: its rows' ids and places.
std::string SelectOf(const std::string& text, const std::string& prefix, bool point)
{
    return "select " + StoredColumns(prefix, point) + " " + text.substr(std::string("delete ").size());
}

// "delete from T where id = ?" of each row, in the order of the ids.
std::vector<VBoundStatement> IdDeletes(const std::string& text, const std::set<std::int64_t>& ids)
{
    const std::string table = text.substr(kDeleteHead.size(), text.find(" where ") - kDeleteHead.size());
    std::vector<VBoundStatement> statements;
    statements.reserve(ids.size());
    for (const std::int64_t id : ids)
        statements.push_back({kDeleteHead + table + " where id = ?", {MakeInt64Param(id)}});
    return statements;
}
} // namespace

std::optional<std::vector<VStoredStretch>>
VGorsCsvRun::ReadStretches(const std::string& sql, const std::vector<VIBField>& params, bool point) const
{
    VIBDataHandlerParameter rows;
    try
    {
        database.QueryCachedWithParams(transaction, sql, params, rows);
    }
    catch (const std::exception&)
    {
        if (database.IsLost())
            throw;
        return std::nullopt;
    }
    std::vector<VStoredStretch> stretches;
    for (std::size_t row = 0; row < rows.GetRowCount(); ++row)
    {
        // A NULL stays unknown: the conditions judge it as the server does.
        const auto coord = [&](std::size_t column)
        {
            VStoredCoord at;
            if (!rows.GetField(row, column).IsNull())
                at.km = static_cast<std::int32_t>(rows.GetField(row, column).GetInt());
            if (!rows.GetField(row, column + 1).IsNull())
                at.m = rows.GetField(row, column + 1).GetDouble();
            return at;
        };
        const VStoredCoord start = coord(1);
        stretches.push_back({rows.GetField(row, 0).GetInt(), start, point ? start : coord(3)});
    }
    return stretches;
}

std::vector<VBoundStatement> VGorsCsvRun::SectionDeletes(const WayDistanceRecord& record, const std::string& text,
                                                         const std::vector<VIBField>& head, VSectionValues kind,
                                                         const std::string& prefix) const
{
    if (SpellsConditions(record))
        return SpelledSectionDeletes(record, text, head, kind, prefix);
    // The rows that a section's condition could take: an end in it (the start of a stretch within the sections, the
    // point); a row of two sections' comes twice.
    const bool point = kind == VSectionValues::Point;
    const std::string select = SelectOf(text, prefix, point);
    const std::string one = kind == VSectionValues::EitherEnd ? EitherEndInSections(prefix)
                            : point                           ? PointInSections(prefix + "km", prefix + "m")
                                    : PointInSections(prefix + "start_km", prefix + "start_m");
    std::set<std::int64_t> ids;
    for (std::size_t first = 0; first < record.sections.size(); first += kSectionsARead)
    {
        const std::size_t count = std::min(kSectionsARead, record.sections.size() - first);
        std::string condition;
        std::vector<VIBField> params = head;
        for (std::size_t n = first; n < first + count; ++n)
        {
            condition += (n == first ? "(" : " or ") + one;
            AddSectionValues(params, record.sections[n]);
            if (kind == VSectionValues::EitherEnd)
                AddSectionValues(params, record.sections[n]);
        }
        const auto stretches = ReadStretches(select + condition + ")", params, point);
        if (!stretches)
            return SpelledSectionDeletes(record, text, head, kind, prefix);
        for (const VStoredStretch& stored : *stretches)
            if (SectionsTake(record, stored, kind))
                ids.insert(stored.id);
    }
    return IdDeletes(text, ids);
}

std::vector<VBoundStatement> VGorsCsvRun::PlaceDeletes(const WayDistanceRecord& record, const DistanceSection& place,
                                                       const std::string& text, const std::vector<VIBField>& head,
                                                       const std::string& prefix, bool withStart) const
{
    const DistanceSection ordered = OrderedPlace(place);
    if (SpellsConditions(record) || WithinOneSection(record.sections, ordered))
        return withStart ? PlaceStatements(record, place, text, head, prefix)
                         : WithinPlaceStatements(record, place, text, head, prefix);
    std::vector<VIBField> params = head;
    AddSectionValues(params, ordered);
    AddSectionValues(params, ordered);
    const auto stretches = ReadStretches(SelectOf(text, prefix, false) + BothEndsInSections(prefix), params, false);
    std::vector<VBoundStatement> statements;
    if (stretches)
    {
        std::set<std::int64_t> ids;
        for (const VStoredStretch& stored : *stretches)
            if (PlaceTakes(record, ordered, stored))
                ids.insert(stored.id);
        statements = IdDeletes(text, ids);
    }
    else
        statements = WithinPlaceStatements(record, place, text, head, prefix);
    if (withStart)
        for (VBoundStatement& statement : RowStartStatements(place, text, head, prefix))
            statements.push_back(std::move(statement));
    return statements;
}
