// The members of the importer frame that write a commit step's rows: the plan of each row against the stored rows
// of its keys (taken, cut to what the accepted rows leave, updated by id, or holding the row already), the step
// at once through the statement batch under one savepoint, and, for a step that the database refuses, the rows it
// refuses learnt one by one and the step run again with their places known.

#include "brenk/gors/package/VGorsImportRun.h"

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "brenk/passport/VImportRun.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBField.h"

#include <boost/algorithm/string.hpp>
#include <boost/format.hpp>

#include <algorithm>
#include <cstdio>
#include <set>

namespace
{
// The statement with its values in place of its markers, for the audit row of a refused row: texts quoted.
std::string TextWithValues(const std::string& text, const std::vector<VIBField>& values)
{
    std::string out;
    std::size_t next = 0;
    for (const char c : text)
    {
        if (c != '?' || next >= values.size())
        {
            out += c;
            continue;
        }
        const VIBField& value = values[next++];
        const std::uint16_t type = value.GetType() & ~1;
        if (value.IsNull())
            out += "NULL";
        else if (type == SQL_TEXT || type == SQL_VARYING)
            out +=
                "'" +
                boost::algorithm::replace_all_copy(WStringToString(value.GetText(std::locale::classic())), "'", "''") +
                "'";
        else
            out += WStringToString(value.GetText(std::locale::classic()));
    }
    return out;
}

// A value as the comparison of a package's row with a stored row takes it: numbers by their value, whatever
// their type, texts without the blanks that pad a fixed-length column; NULL apart from every value.
std::string ValueKey(const VIBField& value)
{
    if (value.IsNull())
        return "\x01";
    const std::uint16_t type = value.GetType() & ~1;
    if (type == SQL_TEXT || type == SQL_VARYING || type == SQL_TIMESTAMP || type == SQL_TYPE_DATE ||
        type == SQL_TYPE_TIME)
        return boost::algorithm::trim_right_copy(WStringToString(value.GetText(std::locale::classic())));
    char number[32];
    std::snprintf(number, sizeof(number), "%.17g", value.GetDouble());
    return number;
}

// The metres of a stored row of a table of stretches that the accepted row leaves, for a refused row that a later
// commit step may bring: those after the accepted row, else those before it; none for a row of a point, and for a
// stored row within the accepted row.
std::optional<VGorsStretch> MetresBeyond(bool points, const VGorsStretch& stored, const VGorsStretch& accepted)
{
    if (points || IsPoint(accepted))
        return std::nullopt;
    const std::vector<VGorsStretch> left = LeftOf(stored, accepted);
    if (left.empty())
        return std::nullopt;
    return left.back();
}
} // namespace

void VGorsImportRun::DeleteByIds(const std::string& table, const std::vector<std::int64_t>& ids)
{
    Settle();
    DeleteIds(table, ids);
}

std::vector<VGorsImportRun::VSql> VGorsImportRun::DeleteStatements(const std::string& table,
                                                                   const std::vector<std::int64_t>& ids)
{
    // Every chunk has the same text, so that one prepared statement takes them all: the last one repeats its last id.
    constexpr std::size_t Chunk = 128;
    std::vector<VSql> statements;
    if (ids.empty())
        return statements;
    std::string sql = "delete from " + table + " where id in (?";
    for (std::size_t i = 1; i < Chunk; ++i)
        sql += ", ?";
    sql += ")";
    for (std::size_t first = 0; first < ids.size(); first += Chunk)
    {
        std::vector<VIBField> values;
        values.reserve(Chunk);
        for (std::size_t i = 0; i < Chunk; ++i)
            values.push_back(MakeInt64Param(ids[std::min(first + i, ids.size() - 1)]));
        statements.emplace_back(sql, std::move(values));
    }
    return statements;
}

void VGorsImportRun::DeleteIds(const std::string& table, const std::vector<std::int64_t>& ids)
{
    for (const auto& [sql, values] : DeleteStatements(table, ids))
        context.database->ExecuteCachedWithParams(transaction, sql, values, VFirstExecution::Prepared);
}

const std::string& VGorsImportRun::UpdateText(const std::string& table, const std::string& text)
{
    auto known = updateTexts.find(text);
    if (known != updateTexts.end())
        return known->second;
    std::string sets;
    for (const std::string& name : InsertColumns(text))
        sets += (sets.empty() ? "" : ", ") + name + " = ?";
    return updateTexts.emplace(text, "update " + table + " set " + sets + " where id = ?").first->second;
}

std::vector<VIBField> VGorsImportRun::UpdateValues(const VRowToWrite& row, std::int64_t id)
{
    std::vector<VIBField> values = row.values;
    values.push_back(MakeInt64Param(id));
    return values;
}

const std::vector<std::string>& VGorsImportRun::Signatures(VStoredRows& rows, const std::string& text)
{
    auto known = rows.signatures.find(text);
    if (known != rows.signatures.end())
        return known->second;
    // The stored rows as the blocks of the step sent so far left them.
    Await();
    const std::vector<std::string>& names = InsertColumns(text);
    std::string sql = "select t.id";
    for (const std::string& name : names)
        sql += ", t." + name;
    VIBDataHandlerParameter found;
    context.database->QueryCachedWithParams(transaction, sql + " from " + rows.rows, rows.values, found);
    std::map<std::int64_t, std::size_t> indexOf;
    for (std::size_t index = 0; index < rows.storedRows.size(); ++index)
        indexOf.emplace(rows.storedRows[index].id, index);
    std::vector<std::string> signatures(rows.storedRows.size());
    for (std::size_t row = 0; row < found.GetRowCount(); ++row)
    {
        const auto index = indexOf.find(found.GetField(row, 0).GetInt());
        if (index == indexOf.end())
            continue;
        std::string& signature = signatures[index->second];
        for (std::size_t column = 1; column <= names.size(); ++column)
            signature += ValueKey(found.GetField(row, column)) + "\x1f";
    }
    return rows.signatures.emplace(text, std::move(signatures)).first->second;
}

VGorsImportRun::VRowPlan VGorsImportRun::PlanRow(const VRowToWrite& row)
{
    VRowPlan plan;
    std::vector<VStoredRows*> tracked;
    for (const std::string& key : row.replacing)
        if (VStoredRows& rows = stored.at(key); rows.tracked)
            tracked.push_back(&rows);
        else if (!rows.replaced)
            plan.due.push_back(&rows);
    // A tracked stored row of the row's key (its start, a kilometre's number) or of some of its metres is the row's:
    // it goes with the row, the others of its period at the end of the run. The row's place is read only where a
    // stored row may be left to take.
    if (std::none_of(tracked.begin(), tracked.end(), [](const VStoredRows* rows) { return rows->left != 0; }))
        return plan;
    plan.at = RowPlace(row);
    if (!plan.at)
        return plan;
    for (VStoredRows* rows : tracked)
        for (const std::size_t index : ReplacedBy(*rows, *plan.at))
        {
            // A stored row that a refused row was to replace keeps the metres that the accepted row leaves of it: of
            // a refused row of a known place, those of its place; of one whose place is unknown (its start, its end
            // or its way unread), all of them, so that the refused row's metres, wherever they are, keep their row.
            const VGorsStretch& storedAt = rows->storedRows[index].at;
            const bool points = rows->columns.endKm.empty();
            std::vector<VGorsStretch> refusedHere;
            bool unknownPlace = false;
            for (const std::optional<VGorsStretch>& refused : rows->refusedAt)
                if (!refused)
                    unknownPlace = !points;
                else if (LeftBare(*refused, storedAt, *plan.at))
                    refusedHere.push_back(*refused);
            // Within a stored row, which can keep only one of the stretches on its two sides: unless the refused
            // rows known keep both already (the row is held, as it would be later), the refused rows of the whole
            // run decide, at its end.
            if (row.deferrable && !points && !IsPoint(*plan.at))
                if (const std::vector<VGorsStretch> sides = LeftOf(storedAt, *plan.at); sides.size() > 1)
                {
                    const auto keeps = [&](const VGorsStretch& side)
                    {
                        return unknownPlace ||
                               std::any_of(refusedHere.begin(), refusedHere.end(),
                                           [&](const VGorsStretch& refused) { return Replaces(refused, side); });
                    };
                    if (!keeps(sides.front()) || !keeps(sides.back()))
                    {
                        plan = VRowPlan{};
                        plan.deferred = true;
                        return plan;
                    }
                }
            if (refusedHere.empty() && !unknownPlace)
            {
                // No refused row known meets it: the metres that it runs on beyond the row stay its own, for a
                // refused row that a later commit step may bring; what no row takes goes at the end of the run.
                if (const std::optional<VGorsStretch> beyond = MetresBeyond(points, storedAt, *plan.at))
                    plan.trimmed.emplace_back(rows, index, *beyond);
                else
                    plan.taken.emplace_back(rows, index);
                continue;
            }
            // A row of a point (a table without end columns) keeps its place whole: beside it the row of another
            // key goes in; the row of its own key cannot.
            if (points)
            {
                if (StartKey(rows->columns, storedAt) == StartKey(rows->columns, *plan.at))
                {
                    plan.held = true;
                    return plan;
                }
                continue;
            }
            std::vector<VGorsStretch> kept;
            for (const VGorsStretch& left : LeftOf(storedAt, *plan.at))
                if (unknownPlace || std::any_of(refusedHere.begin(), refusedHere.end(),
                                                [&](const VGorsStretch& refused) { return Replaces(refused, left); }))
                    kept.push_back(left);
            // One row cannot keep two stretches: the accepted row inside it is held.
            if (kept.size() > 1)
            {
                plan.held = true;
                return plan;
            }
            if (kept.empty())
                plan.taken.emplace_back(rows, index);
            else
                plan.trimmed.emplace_back(rows, index, kept.front());
        }
    // The one stored row that the row takes has the row's place: it is the row's, updated by its id, so that what
    // refers to it stays; when it holds the row as the package gives it (the same package again), nothing is
    // written.
    if (plan.due.empty() && plan.trimmed.empty() && plan.taken.size() == 1)
    {
        auto& [rows, index] = plan.taken.front();
        const VGorsStretch storedAt = Ordered(rows->storedRows[index].at);
        const VGorsStretch mine = Ordered(*plan.at);
        if (storedAt.startKm == mine.startKm && storedAt.startM == mine.startM && storedAt.endKm == mine.endKm &&
            storedAt.endM == mine.endM)
        {
            std::string signature;
            for (const VIBField& value : row.values)
                signature += ValueKey(value) + "\x1f";
            plan.same = Signatures(*rows, row.text)[index] == signature;
            plan.update = !plan.same;
            plan.id = rows->storedRows[index].id;
        }
    }
    return plan;
}

void VGorsImportRun::Mark(const VRowPlan& plan, const VRowToWrite& row, VStepMarks& marks)
{
    for (const auto& [rows, index] : plan.taken)
    {
        rows->storedRows[index].gone = true;
        --rows->left;
        marks.gone.emplace_back(rows, index);
    }
    for (const auto& [rows, index, at] : plan.trimmed)
    {
        VGorsStretch& place = rows->storedRows[index].at;
        marks.trimmed.emplace_back(rows, index, place);
        const VPlaceColumns& columns = rows->columns;
        const auto [first, last] = rows->byStart.equal_range(StartKey(columns, place));
        rows->byStart.erase(
            std::find_if(first, last, [slot = index](const auto& entry) { return entry.second == slot; }));
        rows->byStart.emplace(StartKey(columns, at), index);
        place = at;
    }
    for (const std::string& key : row.replacing)
        if (VStoredRows& rows = stored.at(key); !rows.replaced)
        {
            rows.replaced = true;
            marks.replaced.push_back(&rows);
        }
}

void VGorsImportRun::VStepMarks::Undo()
{
    for (auto mark = trimmed.rbegin(); mark != trimmed.rend(); ++mark)
    {
        auto& [rows, index, before] = *mark;
        VGorsStretch& place = rows->storedRows[index].at;
        const VPlaceColumns& columns = rows->columns;
        const auto [first, last] = rows->byStart.equal_range(StartKey(columns, place));
        rows->byStart.erase(
            std::find_if(first, last, [slot = index](const auto& entry) { return entry.second == slot; }));
        rows->byStart.emplace(StartKey(columns, before), index);
        place = before;
    }
    for (auto mark = gone.rbegin(); mark != gone.rend(); ++mark)
    {
        mark->first->storedRows[mark->second].gone = false;
        ++mark->first->left;
    }
    for (VStoredRows* rows : replaced)
        rows->replaced = false;
    gone.clear();
    trimmed.clear();
    replaced.clear();
}

std::vector<VGorsImportRun::VSql>
VGorsImportRun::PlaceStatements(const std::vector<std::tuple<VStoredRows*, std::size_t, VGorsStretch>>& trimmed)
{
    std::vector<VSql> statements;
    for (const auto& [rows, index, at] : trimmed)
    {
        const VPlaceColumns& columns = PlaceColumns(rows->table);
        statements.emplace_back("update " + rows->table + " set " + columns.startKm + " = ?, " + columns.startM +
                                    " = ?, " + columns.endKm + " = ?, " + columns.endM + " = ? where id = ?",
                                std::vector<VIBField>{MakeInt32Param(at.startKm), MakeDoubleParam(at.startM),
                                                      MakeInt32Param(at.endKm), MakeDoubleParam(at.endM),
                                                      MakeInt64Param(rows->storedRows[index].id)});
    }
    return statements;
}

void VGorsImportRun::WritePlaces(const std::vector<std::tuple<VStoredRows*, std::size_t, VGorsStretch>>& trimmed)
{
    for (const auto& [sql, values] : PlaceStatements(trimmed))
        context.database->ExecuteCachedWithParams(transaction, sql, values, VFirstExecution::Prepared);
}

std::optional<VGorsImportRun::VRowRefusal> VGorsImportRun::TryRow(const VRowToWrite& row,
                                                                  const std::function<void()>& exec,
                                                                  const std::function<std::string()>& text,
                                                                  VStepMarks& marks, bool& held, bool& deferred)
{
    const VRowPlan plan = PlanRow(row);
    held = plan.held;
    deferred = plan.deferred;
    if (held || deferred)
        return std::nullopt;
    if (plan.same)
    {
        Mark(plan, row, marks);
        return std::nullopt;
    }
    VIBDatabase& database = *context.database;
    // The stored rows go, and are cut, only together with their first replacement that the database accepts.
    const bool replaces = !plan.due.empty() || !plan.taken.empty() || !plan.trimmed.empty();
    try
    {
        if (replaces)
        {
            database.ExecuteImmediate(transaction, "savepoint gors_replacement");
            for (const VStoredRows* rows : plan.due)
                database.ExecuteCachedWithParams(transaction, "delete from " + rows->rows, rows->values);
            std::map<std::string, std::vector<std::int64_t>> ids;
            for (const auto& [rows, index] : plan.taken)
                if (!plan.update)
                    ids[rows->table].push_back(rows->storedRows[index].id);
            for (const auto& [table, tableIds] : ids)
                DeleteIds(table, tableIds);
            WritePlaces(plan.trimmed);
        }
        if (plan.update)
            database.ExecuteCachedWithParams(transaction, UpdateText(row.table, row.text), UpdateValues(row, plan.id),
                                             VFirstExecution::Prepared);
        else
            exec();
    }
    catch (const VException& error)
    {
        if (replaces)
        {
            database.ExecuteImmediate(transaction, "rollback to savepoint gors_replacement");
            database.ExecuteImmediate(transaction, "release savepoint gors_replacement");
        }
        return VRowRefusal{error.GetFullText(), error.GetDetails(), text()};
    }
    if (replaces)
        database.ExecuteImmediate(transaction, "release savepoint gors_replacement");
    Mark(plan, row, marks);
    return std::nullopt;
}

bool VGorsImportRun::ExecuteRow(const VRowToWrite& row, const std::function<void()>& exec,
                                const std::function<std::string()>& text)
{
    VStepMarks marks;
    bool held = false;
    bool later = false;
    const auto refusal = TryRow(row, exec, text, marks, held, later);
    if (later)
        deferred.push_back(row);
    else if (held)
        TellHeld(row);
    else if (refusal)
        Refuse(row, *refusal);
    return !held && !later && !refusal;
}

bool VGorsImportRun::ExecuteRowText(const VRowToWrite& row)
{
    return ExecuteRow(
        row, [&] { context.database->ExecuteCachedWithParams(transaction, row.text, row.values); },
        [&] { return TextWithValues(row.text, row.values); });
}

void VGorsImportRun::TellHeld(const VRowToWrite& row)
{
    const VGorsStretch at = RowPlace(row).value_or(VGorsStretch{});
    Reject(VSrvKind::Warning, srv_code::InvalidValue,
           (boost::wformat(L"Путь %s направления %s: строка от км %d м %g не записана: прежняя строка этого места "
                           L"сохранена для отказанной строки рядом") %
            row.wayCode % row.directionCode % at.startKm % at.startM)
               .str(),
           row.directionCode, row.wayCode);
}

void VGorsImportRun::Refuse(const VRowToWrite& row, const VRowRefusal& refusal)
{
    std::optional<VGorsStretch> at;
    bool placeRead = false;
    for (const std::string& key : row.replacing)
    {
        VStoredRows& rows = stored.at(key);
        if (!rows.tracked && rows.replaced)
            continue;
        rows.Refused(VKeptBy::Database, row.walked);
        if (!rows.tracked)
            continue;
        if (!std::exchange(placeRead, true))
            at = RowPlace(row);
        rows.refusedAt.push_back(at);
    }
    ++refusedRows;
    VLogStream(LogLevelError) << refusal.fullText;
    VLogStream(LogLevelDebug).WriteString(refusal.statement);
    reporter->Report(VSrvKind::Error, srv_code::InsertRefused, refusal.details, row.directionCode, row.wayCode,
                     refusal.statement);
}

VGorsImportRun::VStepPlan VGorsImportRun::PlanStep(const std::vector<VRowToWrite>& rows)
{
    // The plan, as the rows would go one by one: what each takes and cuts of the stored rows, marked at once so
    // that the next row sees it.
    VStepPlan plan;
    plan.deletesBefore.resize(rows.size());
    plan.statements.resize(rows.size());
    plan.held.assign(rows.size(), false);
    plan.deferred.assign(rows.size(), false);
    plan.same.assign(rows.size(), false);
    plan.updated.resize(rows.size());
    std::set<std::pair<const VStoredRows*, std::size_t>> deletedRows;
    for (std::size_t i = 0; i < rows.size(); ++i)
    {
        VRowPlan row = PlanRow(rows[i]);
        plan.held[i] = row.held;
        plan.deferred[i] = row.deferred;
        plan.same[i] = row.same;
        if (row.held || row.deferred)
            continue;
        Mark(row, rows[i], plan.marks);
        if (row.update)
            plan.updated[i] = row.id;
        if (row.same)
            continue;
        plan.statements[i] = row.update ? VSql{UpdateText(rows[i].table, rows[i].text), UpdateValues(rows[i], row.id)}
                                        : VSql{rows[i].text, rows[i].values};
        if (row.update)
            continue;
        for (const auto& [stored, index] : row.taken)
        {
            plan.takenIds[stored->table].push_back(stored->storedRows[index].id);
            deletedRows.emplace(stored, index);
            ++plan.deleted;
        }
        for (const VStoredRows* due : row.due)
            plan.deletesBefore[i].emplace_back("delete from " + due->rows, due->values);
    }
    // A stored row cut again by a later row is written once, at its last place; one that a row deletes, not at
    // all. One that a row then updates by its id (or holds) is cut first too, so that it leaves its start to the
    // rows of the metres cut off it whatever the order of the step's statements.
    std::vector<std::tuple<VStoredRows*, std::size_t, VGorsStretch>> trimmed;
    std::set<std::pair<const VStoredRows*, std::size_t>> placed;
    for (auto mark = plan.marks.trimmed.rbegin(); mark != plan.marks.trimmed.rend(); ++mark)
    {
        VStoredRows* storedRows = std::get<0>(*mark);
        const std::size_t index = std::get<1>(*mark);
        if (deletedRows.count({storedRows, index}) == 0 && placed.emplace(storedRows, index).second)
            trimmed.emplace_back(storedRows, index, storedRows->storedRows[index].at);
    }
    plan.places = PlaceStatements(trimmed);
    return plan;
}

bool VGorsImportRun::SendStep(const VStepPlan& plan)
{
    VIBDatabase& database = *context.database;
    bool refused = false;
    database.ExecuteImmediate(transaction, "savepoint gors_step");
    try
    {
        for (const auto& [table, ids] : plan.takenIds)
            DeleteIds(table, ids);
        for (const auto& [sql, values] : plan.places)
            database.ExecuteCachedWithParams(transaction, sql, values, VFirstExecution::Prepared);
        // A batch for each text, so that rows of several tables (a speed section and its train speeds) still go
        // in blocks; the set deletes of a key's stored rows go after the rows before them, as they would alone.
        std::map<std::string, std::unique_ptr<VIBStatementBatch>> batches;
        const auto flush = [&]
        {
            for (auto& [text, batch] : batches)
                batch->Flush();
        };
        for (std::size_t i = 0; i < plan.statements.size() && !refused; ++i)
        {
            const auto& [text, values] = plan.statements[i];
            if (text.empty())
                continue;
            if (!plan.deletesBefore[i].empty())
            {
                flush();
                for (const auto& [sql, keys] : plan.deletesBefore[i])
                    database.ExecuteCachedWithParams(transaction, sql, keys);
            }
            std::unique_ptr<VIBStatementBatch>& batch = batches[text];
            if (!batch)
                batch = std::make_unique<VIBStatementBatch>(
                    database, transaction,
                    [&refused](std::size_t, const std::exception_ptr& refusal) { refused = refused || refusal; },
                    shapes);
            batch->Add(text, values);
        }
        if (!refused)
            flush();
    }
    catch (const VException&)
    {
        refused = true;
    }
    if (refused)
    {
        database.ExecuteImmediate(transaction, "rollback to savepoint gors_step");
        database.ExecuteImmediate(transaction, "release savepoint gors_step");
        return false;
    }
    database.ExecuteImmediate(transaction, "release savepoint gors_step");
    return true;
}

bool VGorsImportRun::TellStep(const std::vector<VRowToWrite>& rows, VStepPlan& plan, bool sent)
{
    if (!sent)
    {
        plan.marks.Undo();
        return false;
    }
    const auto written = static_cast<std::size_t>(std::count_if(
        plan.statements.begin(), plan.statements.end(), [](const VSql& statement) { return !statement.first.empty(); }));
    const auto unchanged = static_cast<std::size_t>(std::count(plan.same.begin(), plan.same.end(), true));
    inserted += static_cast<std::int32_t>(written + unchanged);
    VLogStream(LogLevelDebug) << L"VGorsImportRun: " << importer.function << L": записано строк: " << written
                              << L" (из них обновлено: "
                              << std::count_if(plan.updated.begin(), plan.updated.end(),
                                               [](const auto& id) { return id; })
                              << L"), без изменений: " << unchanged << L", удалено прежних: " << plan.deleted
                              << L", укорочено прежних: " << plan.places.size();
    // Only a log whose level asks for the SQL trace gets the statements written, each with its values (a line a
    // row); the rows that the stored rows hold already wrote nothing.
    if (VProgramLog::Instance().GetLevel() >= LogLevelSql)
        for (const auto& [text, values] : plan.statements)
            if (!text.empty())
                VLogStream(LogLevelSql).WriteString(TextWithValues(text, values));
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (plan.deferred[i])
            deferred.push_back(rows[i]);
    const auto position = reporter->RowPosition();
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (plan.held[i])
        {
            reporter->RestoreRowPosition(rows[i].position);
            TellHeld(rows[i]);
        }
    reporter->RestoreRowPosition(position);
    return true;
}

bool VGorsImportRun::RunStepAtOnce(const std::vector<VRowToWrite>& rows)
{
    VStepPlan plan = PlanStep(rows);
    const bool sent = SendStep(plan);
    return TellStep(rows, plan, sent);
}

std::vector<std::optional<VGorsImportRun::VRowRefusal>> VGorsImportRun::Probe(const std::vector<VRowToWrite>& rows)
{
    std::vector<std::optional<VRowRefusal>> refusals;
    refusals.reserve(rows.size());
    VStepMarks marks;
    VIBDatabase& database = *context.database;
    database.ExecuteImmediate(transaction, "savepoint gors_probe");
    for (const VRowToWrite& row : rows)
    {
        bool held = false;
        bool later = false;
        refusals.push_back(TryRow(
            row, [&] { database.ExecuteCachedWithParams(transaction, row.text, row.values); },
            [&] { return TextWithValues(row.text, row.values); }, marks, held, later));
    }
    database.ExecuteImmediate(transaction, "rollback to savepoint gors_probe");
    database.ExecuteImmediate(transaction, "release savepoint gors_probe");
    marks.Undo();
    return refusals;
}

void VGorsImportRun::RunStep()
{
    Await();
    TakePending();
    // The step being filled ends here: its last rows go with the blocks sent, planned as they stand.
    if (streaming)
    {
        StreamQueued();
        batch.Flush();
        serverIdle = true;
        VStepInFlight step = std::exchange(streamed, {});
        streaming = false;
        EndStreamed(step, false);
        told = std::move(step);
        return;
    }
    if (queued.empty())
        return;
    // Taken out first: a row told on its way (Reject) finds nothing queued.
    const std::vector<VRowToWrite> rows = std::exchange(queued, {});
    if (!RunStepAtOnce(rows))
        RunRefusedStep(rows);
}

void VGorsImportRun::RunRefusedStep(const std::vector<VRowToWrite>& rows)
{
    // The database refused some of the step: which rows is learnt row by row and taken back; those rows are told,
    // each at its own row position, and keep what they were to replace, at their places, as a check's refusals do;
    // the others run at once again, so that no accepted row takes the metres of a refused one that came later.
    const auto position = reporter->RowPosition();
    const std::vector<std::optional<VRowRefusal>> refusals = Probe(rows);
    std::vector<VRowToWrite> accepted;
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (refusals[i])
        {
            reporter->RestoreRowPosition(rows[i].position);
            Refuse(rows[i], *refusals[i]);
        }
        else
            accepted.push_back(rows[i]);
    if (!accepted.empty() && !RunStepAtOnce(accepted))
        for (const VRowToWrite& row : accepted)
        {
            reporter->RestoreRowPosition(row.position);
            if (ExecuteRowText(row))
                ++inserted;
        }
    reporter->RestoreRowPosition(position);
}

void VGorsImportRun::StreamQueued()
{
    std::vector<VRowToWrite> rows = std::exchange(queued, {});
    VStepPlan plan = PlanStep(rows);
    // In the order in which SendStep sends a step: the stored rows taken and cut, then each row's set deletes and
    // its statement.
    for (const auto& [table, ids] : plan.takenIds)
        for (auto& [sql, values] : DeleteStatements(table, ids))
            batch.Add(sql, std::move(values), 0);
    for (const auto& [sql, values] : plan.places)
        batch.Add(sql, values, 0);
    // The values go to the batch, but for a log that traces the statements written (TellStep).
    const bool traced = VProgramLog::Instance().GetLevel() >= LogLevelSql;
    for (std::size_t i = 0; i < plan.statements.size(); ++i)
    {
        auto& [text, values] = plan.statements[i];
        if (text.empty())
            continue;
        for (const auto& [sql, keys] : plan.deletesBefore[i])
            batch.Add(sql, keys, 0);
        batch.Add(text, traced ? values : std::move(values), 0);
    }
    // The step's plan so far, row by row, as PlanStep would give it for all of them.
    const auto append = [](auto& to, auto& from)
    { to.insert(to.end(), std::make_move_iterator(from.begin()), std::make_move_iterator(from.end())); };
    VStepPlan& step = streamed.plan;
    append(step.marks.gone, plan.marks.gone);
    append(step.marks.trimmed, plan.marks.trimmed);
    append(step.marks.replaced, plan.marks.replaced);
    for (auto& [table, ids] : plan.takenIds)
        append(step.takenIds[table], ids);
    append(step.places, plan.places);
    append(step.deletesBefore, plan.deletesBefore);
    append(step.statements, plan.statements);
    step.held.insert(step.held.end(), plan.held.begin(), plan.held.end());
    step.deferred.insert(step.deferred.end(), plan.deferred.begin(), plan.deferred.end());
    step.same.insert(step.same.end(), plan.same.begin(), plan.same.end());
    append(step.updated, plan.updated);
    step.deleted += plan.deleted;
    append(streamed.rows, rows);
}

void VGorsImportRun::SendBlock()
{
    // The step handed off is told before the next one opens its savepoint.
    if (inFlight)
        Await();
    TakePending();
    if (!streaming)
    {
        context.database->ExecuteImmediate(transaction, "savepoint gors_step");
        streaming = true;
        stepRefused = false;
    }
    StreamQueued();
    batch.SendQueued();
    serverIdle = false;
    ReleaseTold();
}

void VGorsImportRun::HandOffStep()
{
    if (inFlight)
        Await();
    // The ways of the step's last rows are taken before the commit that lets them go is counted: a way taken now
    // counts as taken before it, and its rows of the next step take it again.
    TakePending();
    ++commits;
    if (!streaming)
    {
        context.database->ExecuteImmediate(transaction, "savepoint gors_step");
        stepRefused = false;
    }
    StreamQueued();
    VStepInFlight step = std::exchange(streamed, {});
    // The step's commit lets its ways go whatever its savepoint does; a step refused takes them again first.
    step.taken = std::exchange(takenInStep, {});
    streaming = false;
    unstreamed = false;
    // The warnings of rows held are written once the step is sent, and belong to its commit: such a step is told
    // and committed at once.
    if (std::find(step.plan.held.begin(), step.plan.held.end(), true) != step.plan.held.end())
    {
        batch.Flush();
        EndStreamed(step, true);
        ::CommitStep(*context.database, transaction, VStepCommitKind::Restart);
        return;
    }
    flight = std::move(step);
    inFlight = true;
    // A step that the database refused any of stays under its savepoint, for the loop to take back; asked to stop
    // meanwhile, the step stays uncommitted: the run ends at its next row and rolls it back with the rows read
    // after it.
    batch.Commit(
        [this]
        {
            if (stepRefused || stop.stop_requested())
                return;
            context.database->ExecuteImmediate(transaction, "release savepoint gors_step");
            ::CommitStep(*context.database, transaction, VStepCommitKind::Restart);
        });
    ReleaseTold();
}

void VGorsImportRun::TakeBack(VStepInFlight& step, bool counted)
{
    context.database->ExecuteImmediate(transaction, "rollback to savepoint gors_step");
    context.database->ExecuteImmediate(transaction, "release savepoint gors_step");
    stepRefused = false;
    step.plan.marks.Undo();
    if (const std::vector<VRowToWrite> rows = TakeAgainForTheStep(step, counted); !rows.empty())
        RunRefusedStep(rows);
}

void VGorsImportRun::EndStreamed(VStepInFlight& step, bool counted)
{
    if (stepRefused)
    {
        TakeBack(step, counted);
        return;
    }
    context.database->ExecuteImmediate(transaction, "release savepoint gors_step");
    takenInStep.clear();
    TellStep(step.rows, step.plan, true);
}

void VGorsImportRun::Await()
{
    if (!inFlight && !streaming)
        return;
    batch.Settle();
    serverIdle = true;
    if (!inFlight)
        return;
    inFlight = false;
    VStepInFlight step = std::exchange(flight, {});
    if (!stepRefused)
    {
        TellStep(step.rows, step.plan, true);
        told = std::move(step);
        return;
    }
    TakeBack(step, true);
    ::CommitStep(*context.database, transaction, VStepCommitKind::Restart);
}

void VGorsImportRun::Settle()
{
    Await();
    if (!streaming)
        return;
    // What the step's rows planned against may change now: its blocks go back, and its rows go whole at its end.
    context.database->ExecuteImmediate(transaction, "rollback to savepoint gors_step");
    context.database->ExecuteImmediate(transaction, "release savepoint gors_step");
    PendTakenInStep();
    streamed.plan.marks.Undo();
    queued.insert(queued.begin(), std::make_move_iterator(streamed.rows.begin()),
                  std::make_move_iterator(streamed.rows.end()));
    streamed = {};
    streaming = false;
    unstreamed = true;
    stepRefused = false;
}
