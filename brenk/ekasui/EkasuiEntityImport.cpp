#include "brenk/ekasui/EkasuiEntityImport.h"

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/strlib/VException.h"
#include "brenk/ekasui/EkasuiRoadColumns.h"
#include "brenk/ekasui/VEkasuiEntityRun.h"
#include "brenk/passport/PassportPeriods.h"

#include <boost/format.hpp>

#include <wx/log.h>

namespace
{
// The rows of the train-kind speeds carry the section of the entity's first columns.
constexpr std::size_t SectionColumns = 4;
// The rows refused one after another whose audit rows go each alone before the rest wait to go together.
constexpr std::size_t RefusedAlone = 8;
} // namespace

VEkasuiEntityRun::VEkasuiEntityRun(VEkasuiEntityContext& context, VIBTransaction& transaction,
                                   const VEkasuiEntity& entity)
    : context(context), entity(entity), transaction(transaction), hold(*context.database),
      reporter(context.updateMode, context.importNumber, WStringToString(entity.entity), context.database, transaction,
               &context.ways, &context.auditRefused),
      rowSavepoint(*context.database, transaction),
      batch(
          *context.database, transaction,
          [this](VPendingInsert& sent, const std::exception_ptr& refusal) { Inserted(sent, refusal); }, SentBlock),
      road{entity.roadColumn}, stored(*context.database, transaction, entity, road),
      fields(entity, [this](const VEkasuiRow& row, VSrvKind kind, int code, const std::wstring& message,
                            const std::wstring& logLine) { Reject(row, kind, code, message, logLine); })
{
    // The list never grows after this, so that a row's target stays in place.
    targets.reserve(std::max<std::size_t>(1, entity.targets.size()));
    if (entity.targets.empty())
        targets.emplace_back(entity, entity);
    for (const VEkasuiEntity& target : entity.targets)
        targets.emplace_back(entity, target);
    for (const VEkasuiKindSpeed& kind : entity.kindSpeeds)
    {
        VEkasuiKeys keys;
        keys.periodTable = PeriodTableOf(kind.marker);
        keys.head = kind.periodHead;
        keys.tail = kind.periodTail;
        keys.logHead = kind.periodLogHead;
        keys.column = keys.periodTable.periodTable + "_id";
        keys.start = StartColumns(entity.columns);
        kinds.push_back(std::move(keys));
    }
    // Each as its own entity keys its table.
    for (const auto& other : entity.sharesSourceIds)
    {
        const VEkasuiEntity& settings = other();
        VEkasuiKeys keys = TableKeys(settings, settings);
        keys.marked = settings.roadColumn.empty() && Marked(settings.table);
        sharing.push_back(std::move(keys));
    }
}

void VEkasuiEntityRun::Run()
{
    // A package file that does not load shows nothing of the toolkit's own.
    wxLogNull quiet;
    if (!Open() || Refused() || LacksRoadColumn())
    {
        context.database->Commit(transaction);
        return;
    }
    // Ended after the commit, or once the run has gone while an error leaves.
    if (!update && entity.fullImportScope)
        scope = entity.fullImportScope(context, transaction);
    Rows();
    if (scope)
        scope->End();
    if (context.beforeLastCommit)
        context.beforeLastCommit(transaction);
    context.database->Commit(transaction);
    if (context.afterLastCommit)
        context.afterLastCommit();
}

bool VEkasuiEntityRun::Open()
{
    auto file = OpenEkasuiEntityFile(context, transaction, reporter, entity);
    if (!file)
        return false;
    opened = std::move(*file);
    reader = opened.reader.get();
    fields.reader = reader;
    update = opened.update;
    road.roadId = opened.roadId;
    return true;
}

bool VEkasuiEntityRun::Refused()
{
    if (!update || entity.updateRefused.empty())
        return false;
    VLogStream(LogLevelInfo) << entity.updateRefused;
    reporter.Report(VSrvKind::Debug, srv_code::Detail, entity.updateRefused);
    return true;
}

bool VEkasuiEntityRun::LacksRoadColumn()
{
    const std::string table = TableWithoutRoadColumn(*context.database, transaction, EkasuiEntityMarkedTables(entity),
                                                     context.roadColumnTables);
    if (table.empty())
        return false;
    const std::wstring message = opened.notLoaded + L" В таблице " + StringToWString(table) + L" БД нет столбца " +
                                 StringToWString(EkasuiRoadColumn) + L" дороги, сохранившей строку.";
    VLogStream(LogLevelError) << message;
    reporter.Report(VSrvKind::Error, srv_code::FileNotLoaded, message);
    context.AppendSummary(message);
    return true;
}

void VEkasuiEntityRun::Prepare(VEkasuiTarget& target)
{
    target.insert = std::make_unique<VIBStatement>(context.database, transaction, target.settings.table);
    VIBStatement& insert = *target.insert;
    insert.AddInt64(target.keys.column, IB_PARAM_REQUIRED);
    if (!entity.roadColumn.empty())
        insert.AddInt64(entity.roadColumn, IB_PARAM_REQUIRED);
    target.keys.marked = entity.roadColumn.empty() && Marked(target.settings.table);
    if (target.keys.marked)
        insert.AddInt64(EkasuiRoadColumn, IB_PARAM_REQUIRED);
    for (const VPassportColumn& column : entity.pairWay ? entity.pairedColumns : target.settings.columns)
        Declare(insert, column);
    for (const VEkasuiCodedColumn& column : entity.codedColumns)
        insert.AddInt32(column.column, IB_PARAM_REQUIRED);
    if (!entity.repeatColumn.empty())
        insert.AddInt32(entity.repeatColumn, IB_PARAM_REQUIRED);
    if (Sourced())
    {
        if (entity.stamped)
            insert.AddInt64("rowstamp", IB_PARAM_NULLABLE);
        insert.AddInt32("bpd_id", IB_PARAM_REQUIRED);
    }
    insert.Init();
    target.columns = entity.pairWay ? target.settings.columns : WithTextLengths(target.settings.columns, insert);
    if (!entity.roadColumn.empty())
        insert.SetParamInt64(entity.roadColumn, opened.roadId);
    if (target.keys.marked)
        insert.SetParamInt64(EkasuiRoadColumn, opened.roadId);
    // The blocks of the insert's rows are shaped from the insert prepared here, not by a prepare of their own.
    batch.Learn(insert);
}

std::unique_ptr<VIBStatement> VEkasuiEntityRun::PrepareKindInsert()
{
    if (kinds.empty())
        return nullptr;
    auto insert = std::make_unique<VIBStatement>(context.database, transaction, entity.kindTable);
    insert->AddInt64(kinds.front().column, IB_PARAM_REQUIRED);
    const bool marked = Marked(entity.kindTable);
    for (VEkasuiKeys& keys : kinds)
        keys.marked = marked;
    if (marked)
        insert->AddInt64(EkasuiRoadColumn, IB_PARAM_REQUIRED);
    for (std::size_t i = 0; i < SectionColumns; ++i)
        DeclarePassportColumn(*insert, entity.columns[i]);
    insert->AddInt32("speed", IB_PARAM_REQUIRED);
    insert->AddInt64("rowstamp", IB_PARAM_NULLABLE);
    insert->AddInt32("bpd_id", IB_PARAM_REQUIRED);
    insert->Init();
    if (marked)
        insert->SetParamInt64(EkasuiRoadColumn, opened.roadId);
    return insert;
}

VEkasuiTarget* VEkasuiEntityRun::TargetOf(const std::optional<std::wstring>& kind)
{
    for (VEkasuiTarget& target : targets)
        if (!target.settings.takes || target.settings.takes(kind))
            return &target;
    return nullptr;
}

void VEkasuiEntityRun::Rows()
{
    for (VEkasuiTarget& target : targets)
    {
        Prepare(target);
        ReadKept(target);
    }
    if (entity.updatesInPlace)
        stored.Load(targets.front(), update);
    const std::unique_ptr<VIBStatement> kindInsert = PrepareKindInsert();
    if (kindInsert)
        batch.Learn(*kindInsert);
    LookAhead();
    // A full import's first rows go to the server while the rest are read, the blocks growing to their size.
    if (!update)
        batch.Ramp(VIBStatementBatch::kRows);
    std::vector<std::int32_t> coded(entity.codedColumns.size());
    std::map<std::pair<std::wstring, std::wstring>, std::vector<std::vector<VPassportValue>>> points;
    std::size_t refusedInARow = 0;
    // The audit rows of the rows refused one after another past the first few go together, before anything else of
    // the run reaches the database: a block that the server compiles costs more than a few rows sent alone.
    const auto holdRefusals = [&]
    {
        if (refusedInARow >= RefusedAlone)
            reporter.HoldRows();
    };
    for (bool more = true; more; more = reader->Next())
    {
        // The commit that fell due during the last row's inserts.
        CommitDue();
        ++rowNumber;
        context.StopIfAsked();
        context.Progress().Advance();
        VEkasuiTarget* const target = TargetOf(Attribute(entity.filterAttribute));
        if (target == nullptr)
            continue;
        const VEkasuiRow row = fields.ReadRow();
        // A row of another way sends the group of the way before first: what the row's checks report follows
        // the group's outcomes, as it would row by row.
        if (!group.empty() && group.front().row.key != row.key)
        {
            reporter.WriteAtOnce();
            SendGroup();
        }
        if (!KeepsDirection(row))
            continue;
        const auto id = Sourced() ? ParseWholeInt32(Text(entity.idAttribute)) : std::optional<std::int32_t>(0);
        if (!id)
        {
            // A file of rows without a readable id (WAY.xml of an export that gives none, a row a way) refuses them
            // one after another as it refuses rows of bad values.
            holdRefusals();
            ++refusedInARow;
            VLogStream(LogLevelError) << L"Ошибочный ID: " << Text(entity.idAttribute) << L" Направление-путь: "
                                      << row.key << L"RS: " << row.rowstamp;
            Audit(row, VSrvKind::Error, srv_code::BadId, L"Ошибочный ID у записи с ROWSTAMP = " + row.rowstamp, {},
                  row.storedRowstamp);
            continue;
        }
        if (update)
            reporter.WriteAtOnce();
        if (update && !context.ignoreDates &&
            !PassesStoredVersion(reporter, Text(L"HRONODATE"), opened.threshold, [this] { FlushGroup(); }))
            continue;
        if (update && Text(L"ISDELETE") == L"1")
        {
            if (!TakeForDeletes(row, target->keys))
                continue;
            if (Groups())
                Group(row, *target, *id, {});
            else
                DeleteById(row, *target, *id);
            continue;
        }
        holdRefusals();
        if (!fields.ReadValues(row, *target))
        {
            ++refusedInARow;
            continue;
        }
        refusedInARow = 0;
        reporter.WriteAtOnce();
        if (entity.pairWay)
        {
            points[{row.direction, row.way}].push_back(target->values);
            continue;
        }
        ReadCoded(row, coded);
        const auto stamp = ParseWholeInt64(row.rowstamp);
        if (Sourced() && entity.stamped && !stamp)
        {
            const std::wstring warning = entity.rowstampPrefix + L"ROWSTAMP не является целым числом: " + row.rowstamp;
            VLogStream(LogLevelError) << warning;
            Audit(row, VSrvKind::Warning, srv_code::InvalidValue, warning);
        }
        const auto key = Key(row, target->keys);
        if (!key)
            continue;
        // The stored rows of the match columns are looked up once the rows sent before are written.
        if (!entity.matchColumns.empty())
            Settle();
        const std::vector<std::int64_t> same = stored.Same(*target, *key);
        // The row is stored already, in a row that stays: the other stored rows of its way go.
        if (KeepsStoredRow(*target, *id, same))
        {
            if (target->keys.unreplaced.erase(*key) != 0)
                EmptyStored(target->keys, *key);
            ++imported;
            continue;
        }
        if (entity.updatesInPlace && UpdateStored(row, *target, *key, *id, same, coded, stamp))
            continue;
        // An update row takes the place of the stored rows of its source id, a full import's first row of a
        // way that the database takes the place of the way's stored rows; a row that the database refuses
        // leaves them as they were.
        const bool replaces = update && !entity.updatesInPlace;
        if (replaces && Groups())
        {
            Group(row, *target, *id, Bound(*target, *key, *id, coded, stamp));
            continue;
        }
        const bool guarded = OpenRow(target->keys, *key, replaces);
        // The train-kind speeds of the source id go with the row's own (InsertKinds).
        if (replaces && !DeleteById(row, *target, *id, false))
        {
            CloseRow();
            continue;
        }
        VIBStatement& insert = *target->insert;
        insert.SetParamInt64(target->keys.column, *key);
        for (std::size_t i = 0; i < target->values.size(); ++i)
            Set(insert, target->settings.columns[i], target->values[i]);
        for (std::size_t i = 0; i < coded.size(); ++i)
            insert.SetParamInt32(entity.codedColumns[i].column, coded[i]);
        if (Sourced())
        {
            if (entity.stamped)
                insert.SetParamInt64("rowstamp", stamp.value_or(0), stamp ? VIBNullFlag::Value : VIBNullFlag::Null);
            insert.SetParamInt32("bpd_id", *id);
        }
        const std::uint32_t importedBefore = imported;
        const VRowInserts inserting(*this);
        Insert(insert, row);
        // A refusal of any insert of the row undoes the ones taken before it.
        if (guarded && !CloseRow())
        {
            imported = importedBefore;
            continue;
        }
        if (guarded)
            target->keys.unreplaced.erase(*key);
        if (kindInsert)
            InsertKinds(*kindInsert, row, target->values, *id, stamp, replaces);
    }
    reporter.WriteAtOnce();
    CommitDue();
    FlushGroup();
    ExpectReadWhole(opened);
    if (entity.pairWay)
        Pair(*targets.front().insert, points);
    Flush();
    if (entity.updatesInPlace && !update && !entity.keepsUnmatched)
        stored.DeleteUnmatched(targets.front());
    Finish();
}

bool VEkasuiEntityRun::UpdateStored(const VEkasuiRow& row, const VEkasuiTarget& target, std::int64_t key,
                                    std::int32_t id, const std::vector<std::int64_t>& same,
                                    const std::vector<std::int32_t>& coded, const std::optional<std::int64_t>& stamp)
{
    const auto match = stored.Matched(id, same, key);
    if (!match)
        return false;
    Flush();
    const auto [sql, params] = stored.UpdateOf(target, key, id, coded, stamp, *match);
    try
    {
        context.database->ExecuteCachedWithParams(transaction, sql, params);
        ++imported;
    }
    catch (const VException& error)
    {
        VLogStream(LogLevelError) << error.GetFullText();
        Audit(row, VSrvKind::Error, srv_code::InsertRefused, error.GetDetails(), sql);
    }
    CountCommit();
    return true;
}

void VEkasuiEntityRun::Declare(VIBStatement& insert, const VPassportColumn& column) const
{
    if (entity.dateColumns.contains(column.column))
        insert.AddDate(column.column, column.nullability);
    else
        DeclarePassportColumn(insert, column);
}

void VEkasuiEntityRun::Set(VIBStatement& insert, const VPassportColumn& column, const VPassportValue& value) const
{
    if (!entity.dateColumns.contains(column.column))
        SetPassportColumn(insert, column, value);
    else if (const auto* day = std::get_if<std::int64_t>(&value))
        insert.SetParamDate(column.column, static_cast<ISC_DATE>(*day));
    else
        insert.SetParamDate(column.column, 0, VIBNullFlag::Null);
}

void VEkasuiEntityRun::ReadCoded(const VEkasuiRow& row, std::vector<std::int32_t>& coded)
{
    const VEkasuiAttributes attribute = [this](const std::wstring& name) { return Attribute(name); };
    std::vector<VEkasuiNote> notes;
    for (std::size_t i = 0; i < coded.size(); ++i)
        coded[i] = entity.codedColumns[i].read(attribute, row.key, row.rowstamp, notes);
    for (const VEkasuiNote& note : notes)
        Note(row, note, row.storedRowstamp);
}

void VEkasuiEntityRun::Note(const VEkasuiRow& row, const VEkasuiNote& note, const std::wstring& rowstamp)
{
    FlushGroup();
    Flush();
    VLogStream(note.kind == VSrvKind::Error ? LogLevelError : LogLevelWarn)
        << (note.logLine.empty() ? note.description : note.logLine);
    // A note without a place of its own is at the row's.
    if (const auto position = note.position ? note.position : row.position)
        reporter.ReportAtKm(note.kind, note.code, position->first, position->second, note.description, row.direction,
                            row.way, {}, rowstamp);
    else
        reporter.Report(note.kind, note.code, note.description, row.direction, row.way, {}, rowstamp);
}

void VEkasuiEntityRun::Pair(
    VIBStatement& insert,
    std::map<std::pair<std::wstring, std::wstring>, std::vector<std::vector<VPassportValue>>>& points)
{
    VEkasuiKeys& keys = targets.front().keys;
    opened.total = 0;
    for (auto& [way, values] : points)
    {
        VEkasuiRow row;
        row.direction = way.first;
        row.way = way.second;
        row.key = row.direction + L" - " + row.way;
        const VEkasuiPairing pairing = entity.pairWay(row.key, values);
        for (const VEkasuiNote& note : pairing.notes)
            Note(row, note);
        if (pairing.rows.empty())
            continue;
        const auto period = Key(row, keys);
        if (!period)
            continue;
        for (const VEkasuiPairedRow& paired : pairing.rows)
        {
            row.position = std::pair{paired.km, paired.m};
            insert.SetParamInt64(keys.column, *period);
            for (std::size_t i = 0; i < entity.pairedColumns.size(); ++i)
                SetPassportColumn(insert, entity.pairedColumns[i], paired.values[i]);
            ++opened.total;
            const bool guarded = OpenRow(keys, *period, false);
            Insert(insert, row);
            if (guarded && CloseRow())
                keys.unreplaced.erase(*period);
        }
    }
}

void VEkasuiEntityRun::InsertKinds(VIBStatement& insert, const VEkasuiRow& row,
                                   const std::vector<VPassportValue>& values, std::int32_t id,
                                   const std::optional<std::int64_t>& stamp, bool replaces)
{
    // The speeds with their periods first: what is rejected is reported before any savepoint.
    std::vector<std::tuple<std::size_t, std::int64_t, std::int32_t>> speeds;
    for (std::size_t i = 0; i < kinds.size(); ++i)
    {
        const VEkasuiKindSpeed& kind = entity.kindSpeeds[i];
        const auto text = Attribute(kind.attribute);
        if (!text || text->empty() || *text == L"0")
            continue;
        ++kindValues;
        const auto speed = ParseWholeInt32(*text);
        if (!speed)
        {
            const std::wstring message = kind.label + *text + L" Направление-путь: " + row.key;
            Reject(row, VSrvKind::Error, srv_code::InvalidValue, message, message);
            continue;
        }
        if (const auto period = Key(row, kinds[i]))
            speeds.emplace_back(i, *period, *speed);
    }
    // An update row's speeds replace the stored ones of its source id under one savepoint: a refused one
    // leaves them as they were.
    if (replaces)
    {
        Flush();
        rowSavepoint.Open();
        if (!DeleteKinds(row, id))
        {
            CloseRow();
            return;
        }
    }
    const std::uint32_t importedBefore = kindImported;
    for (const auto& [i, period, speed] : speeds)
    {
        insert.SetParamInt64(kinds[i].column, period);
        for (std::size_t c = 0; c < SectionColumns; ++c)
            SetPassportColumn(insert, entity.columns[c], values[c]);
        insert.SetParamInt32("speed", speed);
        insert.SetParamInt64("rowstamp", stamp.value_or(0), stamp ? VIBNullFlag::Value : VIBNullFlag::Null);
        insert.SetParamInt32("bpd_id", id);
        const bool guarded = !replaces && OpenRow(kinds[i], period, false);
        Execute(insert, row, &kindImported);
        if (guarded && CloseRow())
            kinds[i].unreplaced.erase(period);
    }
    if (replaces && !CloseRow())
        kindImported = importedBefore;
}

bool VEkasuiEntityRun::KeepsStoredRow(const VEkasuiTarget& target, std::int32_t id,
                                      const std::vector<std::int64_t>& same) const
{
    return target.kept.contains(id) ||
           std::any_of(same.begin(), same.end(), [&target](std::int64_t row) { return target.keptRows.contains(row); });
}

void VEkasuiEntityRun::ReadKept(VEkasuiTarget& target)
{
    if (!Sourced() || entity.replaceable.empty())
        return;
    const std::string sql =
        "select id, bpd_id from " + target.settings.table + " where not (" + entity.replaceable + ")";
    VIBDataHandlerParameter rows;
    context.database->QueryWithParams(transaction, sql.c_str(), {}, rows);
    for (std::size_t i = 0; i < rows.GetRowCount(); ++i)
    {
        target.keptRows.insert(rows.GetField(i, 0).GetInt());
        if (!rows.GetField(i, 1).IsNull())
            target.kept.insert(static_cast<std::int32_t>(rows.GetField(i, 1).GetInt()));
    }
}

void VEkasuiEntityRun::Audit(const VEkasuiRow& row, VSrvKind kind, int code, const std::wstring& message,
                             const std::string& sql, const std::wstring& rowstamp)
{
    // The rows before this one are told first; the rows held go first where a savepoint may meet them.
    if (!group.empty() || sent || rowSavepoint.IsOpen())
        reporter.WriteAtOnce();
    FlushGroup();
    if (row.position)
        reporter.ReportAtKm(kind, code, row.position->first, row.position->second, message, row.direction, row.way, sql,
                            rowstamp);
    else
        reporter.Report(kind, code, message, row.direction, row.way, sql, rowstamp);
}

void VEkasuiEntityRun::Reject(const VEkasuiRow& row, VSrvKind kind, int code, const std::wstring& message,
                              const std::wstring& logLine)
{
    VLogStream(LogLevelError) << logLine;
    VLogStream(LogLevelDebug) << L"RS: " << row.rowstamp;
    Audit(row, kind, code, message, {}, row.storedRowstamp);
}

bool VEkasuiEntityRun::DeleteById(const VEkasuiRow& row, const VEkasuiTarget& target, std::int32_t id, bool withKinds)
{
    Flush();
    const std::optional<std::int64_t> way = StoredWay(row);
    const auto deleteFrom = [&](const VEkasuiKeys& keys)
    {
        std::vector<VIBField> params;
        const std::string where = road.ByIds(keys, {id}, way, params);
        return DeleteFrom(row, where, params, {});
    };
    bool deleted = deleteFrom(target.keys);
    for (const VEkasuiKeys& keys : sharing)
        deleted = deleteFrom(keys) && deleted;
    return (!withKinds || DeleteKinds(row, id)) && deleted;
}

bool VEkasuiEntityRun::DeleteKinds(const VEkasuiRow& row, std::int32_t id)
{
    if (entity.kindTable.empty())
        return true;
    std::vector<VIBField> params;
    const std::string where = road.ByIds(kinds.front(), {id}, StoredWay(row), params);
    return DeleteFrom(row, where, params, L"TR: ");
}

std::optional<std::int64_t> VEkasuiEntityRun::StoredWay(const VEkasuiRow& row)
{
    // The way table keeps a negative id for a way that could not be made.
    const std::int32_t found = reporter.FindWayId(row.direction, row.way);
    return found < 0 ? std::nullopt : std::optional<std::int64_t>(found);
}

bool VEkasuiEntityRun::DeleteFrom(const VEkasuiRow& row, const std::string& tableWhere,
                                  const std::vector<VIBField>& params, const std::wstring& prefix)
{
    try
    {
        const std::string sql = "delete from " + tableWhere;
        context.database->ExecuteCachedWithParams(transaction, sql, params);
        return true;
    }
    catch (const VException& error)
    {
        VLogStream(LogLevelError) << error.GetFullText();
        VLogStream(LogLevelDebug) << L"ROWSTAMP: " << row.rowstamp;
        Audit(row, VSrvKind::Warning, srv_code::DeleteRefused,
              prefix + L"Ошибка удаления записи с ROWSTAMP = " + row.rowstamp, {}, row.storedRowstamp);
    }
    return false;
}

std::optional<std::int64_t> VEkasuiEntityRun::Key(const VEkasuiRow& row, VEkasuiKeys& keys)
{
    return keys.byWay ? Way(row, keys) : Period(row, keys);
}

std::optional<std::int64_t> VEkasuiEntityRun::Period(const VEkasuiRow& row, VEkasuiKeys& keys)
{
    std::wstring key = row.key;
    std::optional<std::pair<ISC_DATE, ISC_DATE>> dates;
    if (keys.dated)
    {
        const std::wstring start = Text(entity.periodStart).substr(0, 10);
        const std::wstring end = Text(entity.periodEnd).substr(0, 10);
        key += L" " + start + L" " + end;
        ISC_DATE first = 0;
        ISC_DATE last = 0;
        if (TextToSqlDate(start, first) && TextToSqlDate(end, last))
            dates = std::pair{first, last};
    }
    if (keys.found.contains(key))
        return Cached(row, keys, key);
    LockAgainAfterACommit(row);
    TakeDueInOrder(keys);
    // The lookup may make the period, and a full import empties it: after the rows sent before. The one current
    // period read ahead is found without a word to the database.
    const auto ahead = keys.dated ? keys.ahead.end() : keys.ahead.find(row.key);
    if (ahead == keys.ahead.end() || ahead->second.size() != 1 || entity.updatesInPlace)
        Flush();
    // A way that the run has not met yet is entered first, so that its period is looked up once.
    const bool met = context.ways.contains(row.key);
    if (!met)
        ResolveWay(row);
    TakeFirstAfterACommit(row, keys);
    // A lookup of the rows' dates whose take of the way meets another run's commit since the transaction began looks
    // again in the transaction begun again, which sees that commit (TakeBegunAgainAtARow). A current period's lookup
    // refuses the way then: the other run may be amid the way's rows, which this one's first row would replace.
    VPeriodLookup lookup;
    TakeBegunAgainAtARow(row,
                         [&]
                         {
                             lookup = LookUp(row, keys, dates);
                             if (lookup.answer == VPeriodAnswer::WayUnknown && met && ResolveWay(row))
                                 lookup = LookUp(row, keys, dates);
                             VWaysLooked look;
                             look.conflicted = !lookup.changedMeanwhile.empty();
                             return look;
                         });
    TellNotLoaded(lookup);
    std::optional<std::int64_t> id;
    if (lookup.answer == VPeriodAnswer::Found)
        id = lookup.id;
    else
        TellNoPeriod(row, keys, lookup.answer == VPeriodAnswer::Conflict);
    // The way of the period, by the lookup's take or by the run's way table.
    const auto known = context.ways.find(row.key);
    const std::int64_t wayId = lookup.wayId != 0 ? lookup.wayId : known != context.ways.end() ? known->second : 0;
    if (id && wayId > 0)
    {
        keys.taken[key] = {row.direction, row.way, wayId, stepCommits};
        if (keys.dated)
            keys.datedTakes[wayId] = stepCommits;
    }
    return Enter(key, keys, id, lookup.made);
}

void VEkasuiEntityRun::TellNoPeriod(const VEkasuiRow& row, const VEkasuiKeys& keys, bool conflict)
{
    // Two current periods are the database's fault: the way is reported, no third one is made.
    const std::wstring where =
        row.way + L" направления " + row.direction + (conflict ? L" (несколько текущих периодов)" : L"");
    VLogStream(LogLevelError) << (keys.logHead.empty() ? keys.head : keys.logHead) << where << L". " << keys.tail;
    Audit(row, VSrvKind::Error, entity.periodCode, keys.head + where);
}

VPeriodLookup VEkasuiEntityRun::LookUp(const VEkasuiRow& row, const VEkasuiKeys& keys,
                                       const std::optional<std::pair<ISC_DATE, ISC_DATE>>& dates)
{
    if (!keys.dated)
    {
        if (const auto ahead = keys.ahead.find(row.key); ahead != keys.ahead.end())
            return FindCurrentPeriod(*context.database, transaction, context.ways, keys.periodTable, row.direction,
                                     row.way, ahead->second, &keys.looked);
        return FindCurrentPeriod(*context.database, transaction, context.ways, keys.periodTable, row.direction,
                                 row.way);
    }
    if (!dates)
        return {VPeriodAnswer::Failed, 0};
    // A way taken for its periods of other dates since the last step commit is still taken.
    const auto way = context.ways.find(row.key);
    const auto taken = way == context.ways.end() ? keys.datedTakes.end() : keys.datedTakes.find(way->second);
    return FindDatedPeriod(*context.database, transaction, context.ways, keys.periodTable.periodTable, row.direction,
                           row.way, dates->first, dates->second, &keys.looked,
                           taken != keys.datedTakes.end() && taken->second == stepCommits, true);
}

std::optional<std::int64_t> VEkasuiEntityRun::Way(const VEkasuiRow& row, VEkasuiKeys& keys)
{
    if (keys.found.contains(row.key))
        return Cached(row, keys, row.key);
    LockAgainAfterACommit(row);
    TakeDueInOrder(keys);
    Flush();
    std::optional<std::int64_t> id;
    if (const auto known = context.ways.find(row.key); known != context.ways.end())
        id = known->second;
    else if (ResolveWay(row))
        id = context.ways.at(row.key);
    // The way table keeps a negative id for a way that could not be made.
    if (id && *id < 0)
        id.reset();
    if (id)
        TakeFirstAfterACommit(row, keys);
    if (!id)
    {
        VLogStream(LogLevelError) << keys.tail << row.key;
        Audit(row, VSrvKind::Error, srv_code::WayUnknown, keys.head + row.way + L" направления " + row.direction);
    }
    // The way's rows, which its change trigger records, go in under its take.
    else if (std::wstring refusal; !TakeWayAtItsRow(row, keys, *id, refusal))
    {
        VLogStream(LogLevelError) << refusal << L": строки не загружены";
        TellNoPeriod(row, keys, false);
        id.reset();
    }
    else
        keys.taken[row.key] = {row.direction, row.way, *id, stepCommits};
    return Enter(row.key, keys, id);
}

std::optional<std::int64_t> VEkasuiEntityRun::Enter(const std::wstring& key, VEkasuiKeys& keys,
                                                    std::optional<std::int64_t> id, bool made)
{
    keys.found[key] = id;
    if (id && !keys.entered.insert(*id).second)
        return id;
    if (id && !update && entity.updatesInPlace)
        stored.Meet(*id);
    else if (id && !update && !made)
        keys.unreplaced.insert(*id);
    return id;
}

void VEkasuiEntityRun::EmptyStored(const VEkasuiKeys& keys, std::int64_t id)
{
    Settle();
    const std::string& table = keys.periodTable.dataTable;
    std::vector<VIBField> params{MakeInt64Param(id)};
    std::string sql =
        "delete from " + table + " where " + keys.column + " = ?" + VEkasuiRoadRows::ReplaceableOnly(keys.replaceable);
    const std::string off = road.OffOtherRoads(table, keys, params);
    sql += road.OfFileRoad(table, keys, {}, off, params, 1);
    context.database->ExecuteCachedWithParams(transaction, sql, params);
}

bool VEkasuiEntityRun::OpenRow(const VEkasuiKeys& keys, std::int64_t id, bool replaces)
{
    const bool empties = keys.unreplaced.contains(id);
    if (!replaces && !empties)
        return false;
    Flush();
    rowSavepoint.Open();
    if (empties)
        EmptyStored(keys, id);
    return true;
}

bool VEkasuiEntityRun::CloseRow()
{
    Flush();
    const bool taken = rowSavepoint.Close();
    CommitDue();
    return taken;
}

bool VEkasuiEntityRun::ResolveWay(const VEkasuiRow& row)
{
    if (row.direction.empty() || row.way.empty())
        return false;
    std::optional<std::int32_t> id;
    if (context.resolveWay)
        id = context.resolveWay(transaction, row.direction, row.way);
    else if (const std::int32_t found = reporter.FindWayId(row.direction, row.way); found >= 0)
        id = found;
    if (!id)
        return false;
    context.ways.emplace(row.key, *id);
    return true;
}

void VEkasuiEntityRun::Insert(VIBStatement& insert, const VEkasuiRow& row)
{
    const std::size_t inserts = entity.repeatColumn.empty() ? 1 : entity.repeatValues.size();
    {
        const VRowInserts inserting(*this);
        for (std::size_t i = 0; i < inserts; ++i)
        {
            if (!entity.repeatColumn.empty())
                insert.SetParamInt32(entity.repeatColumn, entity.repeatValues[i]);
            // A section counts by its first row (the right rail of a long-rail string); every refusal is reported.
            Execute(insert, row, i == 0 ? &imported : nullptr);
        }
    }
    CommitDue();
}

void VEkasuiEntityRun::Execute(VIBStatement& insert, const VEkasuiRow& row, std::uint32_t* counted)
{
    batch.Add(insert.GetText(), insert.GetValues(), {{&insert, {}}, row, counted});
    CountCommit();
}

void VEkasuiEntityRun::Inserted(const VPendingInsert& sent, const std::exception_ptr& refusal)
{
    if (!refusal)
    {
        if (sent.counted != nullptr)
            ++*sent.counted;
        return;
    }
    // A group's refusal is told when its rows go again one by one.
    if (sent.grouped)
    {
        groupRefused = true;
        return;
    }
    // The refused row's stored rows come back before its audit row is written.
    rowSavepoint.Refused();
    try
    {
        std::rethrow_exception(refusal);
    }
    catch (const VException& error)
    {
        VLogStream(LogLevelError) << error.GetFullText();
        VLogStream(LogLevelDebug).WriteString(sent.text);
        Audit(sent.row, VSrvKind::Error, srv_code::InsertRefused, error.GetDetails(), sent.text);
    }
}

void VEkasuiEntityRun::CountCommit()
{
    commitDue = StepCommitDue(commits, context.commitInterval) || commitDue;
    CommitDue();
}

void VEkasuiEntityRun::CommitDue()
{
    if (!commitDue || rowSavepoint.IsOpen() || rowsInserting > 0)
        return;
    commitDue = false;
    reporter.WriteAtOnce();
    // On the sender after the rows queued, while the next block is read.
    batch.Commit(
        [this]
        {
            committedIn.Note(*context.database, transaction);
            CommitStep(*context.database, transaction, VStepCommitKind::Retaining);
        });
    Committed();
}

void VEkasuiEntityRun::Committed()
{
    ++stepCommits;
    // The next step's first rows wait on the server's end of this one and on the takes again of their ways: in a full
    // import they go while the rest are read, the blocks growing to their size again, as at the file's start.
    if (!update)
        batch.Ramp(VIBStatementBatch::kRows);
    // The ways after the commit are looked at again, each at its first row; those to take in order go then with the
    // ways taken again (TakeAgain).
    looked.ways.clear();
    dueInOrder.clear();
    for (VEkasuiTarget& target : targets)
    {
        target.keys.ahead.clear();
        target.keys.looked.ways.clear();
    }
    for (VEkasuiKeys& keys : kinds)
    {
        keys.ahead.clear();
        keys.looked.ways.clear();
    }
}

void VEkasuiEntityRun::Finish()
{
    const std::wstring kindLine =
        kinds.empty() ? std::wstring()
                      : (boost::wformat(L", %s: %d из %d") % entity.kindCountNoun % kindImported % kindValues).str();
    FinishEkasuiEntityFile(context, transaction, reporter, entity, opened, imported, kindLine);
}

void ImportEkasuiEntity(VEkasuiEntityContext& context, VIBTransaction& transaction, const VEkasuiEntity& entity)
{
    VEkasuiEntityRun(context, transaction, entity).Run();
}

std::vector<std::string> EkasuiEntityMarkedTables(const VEkasuiEntity& entity)
{
    std::vector<std::string> tables;
    if (entity.roadColumn.empty())
    {
        if (entity.targets.empty() && IsEkasuiRoadColumnTable(entity.table))
            tables.push_back(entity.table);
        for (const VEkasuiEntity& target : entity.targets)
            if (IsEkasuiRoadColumnTable(target.table))
                tables.push_back(target.table);
    }
    if (!entity.kindTable.empty() && IsEkasuiRoadColumnTable(entity.kindTable))
        tables.push_back(entity.kindTable);
    for (const auto& other : entity.sharesSourceIds)
    {
        const VEkasuiEntity& settings = other();
        if (settings.roadColumn.empty() && IsEkasuiRoadColumnTable(settings.table))
            tables.push_back(PeriodTableOf(settings.table).dataTable);
    }
    return tables;
}
