#include "brenk/ekasui/EkasuiEntityImport.h"

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "brenk/ekasui/EkasuiDatedPeriods.h"
#include "brenk/ekasui/EkasuiImportStructure.h"
#include "brenk/ekasui/EkasuiVersions.h"
#include "brenk/ekasui/VEkasuiRoadRows.h"
#include "brenk/ekasui/VEkasuiRowReader.h"
#include "brenk/ekasui/VEkasuiRowSavepoint.h"
#include "brenk/ekasui/VEkasuiStoredRows.h"
#include "brenk/ekasui/VEkasuiTarget.h"
#include "brenk/passport/PassportDate.h"
#include "brenk/passport/PassportPeriods.h"
#include "brenk/passport/PassportText.h"
#include "brenk/passport/VEkasuiXmlReader.h"
#include "brenk/passport/VImportRun.h"
#include "brenk/passport/VSrvReporter.h"
#include "dblib/dbfunc/DbHelperQueries.h"
#include "dblib/dbfunc/VNstKmCacheDeferral.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBField.h"
#include "dblib/dblib/VIBNotedBatch.h"
#include "dblib/dblib/VIBStatement.h"
#include "dblib/dblib/VIBTransaction.h"

#include <boost/format.hpp>

#include <wx/log.h>

#include <algorithm>
#include <map>
#include <memory>
#include <tuple>
#include <utility>

namespace
{
// The rows of the train-kind speeds carry the section of the entity's first columns.
constexpr std::size_t SectionColumns = 4;

class VEkasuiEntityRun
{
public:
    VEkasuiEntityRun(VEkasuiEntityContext& context, VIBTransaction& transaction, const VEkasuiEntity& entity)
        : context(context), entity(entity), transaction(transaction),
          reporter(context.updateMode, context.importNumber, WStringToString(entity.entity), context.database,
                   transaction, &context.ways),
          batch(*context.database, transaction,
                [this](VPendingInsert& sent, const std::exception_ptr& refusal) { Inserted(sent, refusal); }),
          rowSavepoint(*context.database, transaction), road{entity.roadColumn},
          stored(*context.database, transaction, entity, road),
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

    void Run()
    {
        // A package file that does not load shows nothing of the toolkit's own.
        wxLogNull quiet;
        if (!Open() || Refused() || LacksRoadColumn())
        {
            context.database->Commit(transaction);
            return;
        }
        // Ended after the commit, or while an error leaves.
        const std::unique_ptr<VEkasuiFullImportScope> scope =
            !update && entity.fullImportScope ? entity.fullImportScope(context, transaction) : nullptr;
        Rows();
        if (scope)
            scope->End();
        context.database->Commit(transaction);
    }

private:
    // The inserts go to the server in blocks; what each sent one reports of its outcome.
    struct VPendingInsert
    {
        VEkasuiRow row;
        std::string text;
        std::uint32_t* counted;
        // A statement of a way's group (FlushGroup): its refusal undoes the group, which goes again row by row.
        bool grouped = false;
    };

    // An update row that waits for the other rows of its way: the deletes of the way's source ids and the rows'
    // inserts go to the server together under one savepoint (FlushGroup).
    struct VGroupedRow
    {
        VEkasuiRow row;
        VEkasuiTarget* target = nullptr;
        std::int32_t id = 0;
        // The row's inserts, their values and their texts with the values; none for a row that deletes.
        std::vector<std::pair<std::vector<VIBField>, std::string>> inserts;
    };

    // The most rows in a group, and so the most source ids in one delete.
    static constexpr std::size_t GroupRows = 256;

    std::optional<std::wstring> Attribute(const std::wstring& name) const { return fields.Attribute(name); }

    std::wstring Text(const std::wstring& name) const { return fields.Text(name); }

    bool Open()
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

    bool Refused()
    {
        if (!update || entity.updateRefused.empty())
            return false;
        VLogStream(LogLevelInfo) << entity.updateRefused;
        reporter.Report(VSrvKind::Debug, srv_code::Detail, entity.updateRefused);
        return true;
    }

    // A table that must tell the roads' rows apart by the road column and lacks it in this database (one that
    // BringUpEkasuiImportStructure could not bring up): the file is not imported, since the rule of distance
    // sections would take the rows of another road's direction without sections for the file's.
    bool LacksRoadColumn()
    {
        std::vector<std::string> tables;
        for (const VEkasuiTarget& target : targets)
            if (entity.roadColumn.empty() && Marked(target.settings.table))
                tables.push_back(target.settings.table);
        if (!entity.kindTable.empty() && Marked(entity.kindTable))
            tables.push_back(entity.kindTable);
        for (const VEkasuiKeys& keys : sharing)
            if (keys.marked)
                tables.push_back(keys.periodTable.dataTable);
        const std::string table = TableWithoutRoadColumn(*context.database, transaction, tables);
        if (table.empty())
            return false;
        const std::wstring message = opened.notLoaded + L" В таблице " + StringToWString(table) + L" БД нет столбца " +
                                     StringToWString(EkasuiRoadColumn) + L" дороги, сохранившей строку.";
        VLogStream(LogLevelError) << message;
        reporter.Report(VSrvKind::Error, srv_code::FileNotLoaded, message);
        context.AppendSummary(message);
        return true;
    }

    // Whether the table keeps the road of the package that stored its rows.
    static bool Marked(const std::string& table) { return IsEkasuiRoadColumnTable(table); }

    bool Sourced() const { return !entity.idAttribute.empty(); }

    // The insert of the target's table; the road is bound once.
    void Prepare(VEkasuiTarget& target)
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
    }

    // The insert of the train-kind speeds; none when the entity has none.
    std::unique_ptr<VIBStatement> PrepareKindInsert()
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

    // The table of a row by the filter attribute; none when no table takes it.
    VEkasuiTarget* TargetOf(const std::optional<std::wstring>& kind)
    {
        for (VEkasuiTarget& target : targets)
            if (!target.settings.takes || target.settings.takes(kind))
                return &target;
        return nullptr;
    }

    void Rows()
    {
        for (VEkasuiTarget& target : targets)
        {
            Prepare(target);
            ReadKept(target);
        }
        if (entity.updatesInPlace)
            stored.Load(targets.front(), update);
        const std::unique_ptr<VIBStatement> kindInsert = PrepareKindInsert();
        std::vector<std::int32_t> coded(entity.codedColumns.size());
        std::map<std::pair<std::wstring, std::wstring>, std::vector<std::vector<VPassportValue>>> points;
        for (bool more = true; more; more = reader->Next())
        {
            context.Progress().Advance();
            VEkasuiTarget* const target = TargetOf(Attribute(entity.filterAttribute));
            if (target == nullptr)
                continue;
            const VEkasuiRow row = fields.ReadRow();
            // A row of another way sends the group of the way before first: what the row's checks report follows
            // the group's outcomes, as it would row by row.
            if (!group.empty() && group.front().row.key != row.key)
                FlushGroup();
            if (!KeepsDirection(row))
                continue;
            const auto id = Sourced() ? ParseWholeInt32(Text(entity.idAttribute)) : std::optional<std::int32_t>(0);
            if (!id)
            {
                VLogStream(LogLevelError) << L"Ошибочный ID: " << Text(entity.idAttribute) << L" Направление-путь: "
                                          << row.key << L"RS: " << row.rowstamp;
                Audit(row, VSrvKind::Error, srv_code::BadId, L"Ошибочный ID у записи с ROWSTAMP = " + row.rowstamp, {},
                      row.storedRowstamp);
                continue;
            }
            if (update && !context.ignoreDates &&
                !PassesStoredVersion(reporter, Text(L"HRONODATE"), opened.threshold, [this] { FlushGroup(); }))
                continue;
            if (update && Text(L"ISDELETE") == L"1")
            {
                if (Groups())
                    Group(row, *target, *id, {});
                else
                    DeleteById(row, *target, *id);
                continue;
            }
            if (!fields.ReadValues(row, *target))
                continue;
            if (entity.pairWay)
            {
                points[{row.direction, row.way}].push_back(target->values);
                continue;
            }
            ReadCoded(row, coded);
            const auto stamp = ParseWholeInt64(row.rowstamp);
            if (Sourced() && entity.stamped && !stamp)
            {
                const std::wstring warning =
                    entity.rowstampPrefix + L"ROWSTAMP не является целым числом: " + row.rowstamp;
                VLogStream(LogLevelError) << warning;
                Audit(row, VSrvKind::Warning, srv_code::InvalidValue, warning);
            }
            const auto key = Key(row, target->keys);
            if (!key)
                continue;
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
        FlushGroup();
        ExpectReadWhole(opened);
        if (entity.pairWay)
            Pair(*targets.front().insert, points);
        batch.Flush();
        if (entity.updatesInPlace && !update && !entity.keepsUnmatched)
            stored.DeleteUnmatched(targets.front());
        Finish();
    }

    // An update package's rows of the plain tables go in by way groups; a table of ways updated in place, the
    // points of a way and the train-kind speeds go row by row.
    bool Groups() const
    {
        return update && Sourced() && !entity.updatesInPlace && !entity.pairWay && entity.kindTable.empty();
    }

    // The row's inserts with the row's values bound (with the repeat column, one per repeat value).
    std::vector<std::pair<std::vector<VIBField>, std::string>> Bound(VEkasuiTarget& target, std::int64_t key,
                                                                     std::int32_t id,
                                                                     const std::vector<std::int32_t>& coded,
                                                                     const std::optional<std::int64_t>& stamp)
    {
        VIBStatement& insert = *target.insert;
        insert.SetParamInt64(target.keys.column, key);
        for (std::size_t i = 0; i < target.values.size(); ++i)
            Set(insert, target.settings.columns[i], target.values[i]);
        for (std::size_t i = 0; i < coded.size(); ++i)
            insert.SetParamInt32(entity.codedColumns[i].column, coded[i]);
        if (entity.stamped)
            insert.SetParamInt64("rowstamp", stamp.value_or(0), stamp ? VIBNullFlag::Value : VIBNullFlag::Null);
        insert.SetParamInt32("bpd_id", id);
        std::vector<std::pair<std::vector<VIBField>, std::string>> inserts;
        const std::size_t count = entity.repeatColumn.empty() ? 1 : entity.repeatValues.size();
        for (std::size_t i = 0; i < count; ++i)
        {
            if (!entity.repeatColumn.empty())
                insert.SetParamInt32(entity.repeatColumn, entity.repeatValues[i]);
            inserts.emplace_back(insert.GetValues(), insert.GetTextWithValues());
        }
        return inserts;
    }

    // The row joins the group of its way; a row of another way, a source id that the group has already (its
    // rows must follow the earlier row's) and a full group send the group first.
    void Group(const VEkasuiRow& row, VEkasuiTarget& target, std::int32_t id,
               std::vector<std::pair<std::vector<VIBField>, std::string>> inserts)
    {
        if (!group.empty() &&
            (group.front().row.key != row.key || groupIds.contains({&target, id}) || group.size() >= GroupRows))
            FlushGroup();
        group.push_back({row, &target, id, std::move(inserts)});
        groupIds.emplace(&target, id);
    }

    // The group under one savepoint: the stored rows of its source ids deleted by one statement per table, then
    // the rows' inserts. A refusal of any undoes the group, and its rows go again one by one, each under a
    // savepoint of its own, so that the refused row alone keeps its stored rows and is reported.
    void FlushGroup()
    {
        if (group.empty())
            return;
        // The audit rows that the rows' own outcomes write find the group empty.
        std::vector<VGroupedRow> rows = std::move(group);
        group.clear();
        groupIds.clear();
        batch.Flush();
        const std::uint32_t importedBefore = imported;
        rowSavepoint.Open();
        groupRefused = false;
        std::map<VEkasuiTarget*, std::vector<std::int32_t>> ids;
        std::vector<std::int32_t> all;
        for (const VGroupedRow& grouped : rows)
        {
            ids[grouped.target].push_back(grouped.id);
            all.push_back(grouped.id);
        }
        // The rows of a group are of one way.
        const std::optional<std::int64_t> rowsWay = StoredWay(rows.front().row);
        const auto deleteIds = [&](const VEkasuiKeys& keys, const std::vector<std::int32_t>& sources)
        {
            std::vector<VIBField> params;
            const std::string where = road.ByIds(keys, sources, rowsWay, params);
            batch.Add("delete from " + where, std::move(params), {rows.front().row, {}, nullptr, true});
        };
        for (const auto& [target, sources] : ids)
            deleteIds(target->keys, sources);
        for (const VEkasuiKeys& keys : sharing)
            deleteIds(keys, all);
        // The deletes clear the cached starts after them through the trigger (on any way the source ids held);
        // the inserts leave the starts to one pass over the group's way once they are all taken.
        std::optional<VNstKmCacheDeferral> kmStarts;
        const std::optional<std::int64_t> way = entity.kmStarts ? KilometreWay(rows.front()) : std::nullopt;
        if (way)
        {
            batch.Flush();
            kmStarts.emplace(*context.database, transaction);
        }
        for (const VGroupedRow& grouped : rows)
            for (std::size_t i = 0; i < grouped.inserts.size(); ++i)
                batch.Add(grouped.target->insert->GetText(), grouped.inserts[i].first,
                          {grouped.row, grouped.inserts[i].second, i == 0 ? &imported : nullptr, true});
        batch.Flush();
        if (kmStarts && !groupRefused)
            RecomputeKmStarts(*kmStarts, *way);
        // A refused group goes again row by row with the trigger keeping the starts.
        kmStarts.reset();
        if (EndEkasuiGroup(
                rowSavepoint, groupRefused, rows, imported, importedBefore,
                [this] { commitDue = StepCommitDue(commits, context.commitInterval) || commitDue; },
                [this](const VGroupedRow& grouped) { ReplaceAlone(grouped); }))
            CommitDue();
    }

    // The starts of the group's way in one pass. A refusal of the database refuses the group, as a refused row's
    // does: its rows go again one by one with the trigger keeping the starts, and the run goes on.
    void RecomputeKmStarts(VNstKmCacheDeferral& kmStarts, std::int64_t way)
    {
        try
        {
            kmStarts.Recompute(way);
        }
        catch (const VException& error)
        {
            VLogStream(LogLevelWarn) << error.GetFullText();
            groupRefused = true;
        }
    }

    // The ADM_WAY id of the kilometre period that the group's rows found; none before a row of it found one.
    std::optional<std::int64_t> KilometreWay(const VGroupedRow& first)
    {
        const auto period = first.target->keys.found.find(first.row.key);
        if (period == first.target->keys.found.end() || !period->second)
            return std::nullopt;
        return ParseWholeInt64(QueryFirstValueCached(*context.database, transaction,
                                                     "select adm_way_id from tpl_nst_km_period where id = ?",
                                                     {MakeInt64Param(*period->second)}));
    }

    // A row of a refused group on its own: a deleting row deletes (a refusal reported), another takes the place of
    // its source id's stored rows under its savepoint.
    void ReplaceAlone(const VGroupedRow& grouped)
    {
        if (grouped.inserts.empty())
        {
            DeleteById(grouped.row, *grouped.target, grouped.id);
            return;
        }
        batch.Flush();
        rowSavepoint.Open();
        if (!DeleteById(grouped.row, *grouped.target, grouped.id, false))
        {
            CloseRow();
            return;
        }
        const std::uint32_t importedBefore = imported;
        for (std::size_t i = 0; i < grouped.inserts.size(); ++i)
        {
            batch.Add(grouped.target->insert->GetText(), grouped.inserts[i].first,
                      {grouped.row, grouped.inserts[i].second, i == 0 ? &imported : nullptr});
            CountCommit();
        }
        if (!CloseRow())
            imported = importedBefore;
    }

    // The stored row that the row names again takes the row's values and source id, keeping its id; false when
    // there is none, and the row is to be inserted.
    bool UpdateStored(const VEkasuiRow& row, const VEkasuiTarget& target, std::int64_t key, std::int32_t id,
                      const std::vector<std::int64_t>& same, const std::vector<std::int32_t>& coded,
                      const std::optional<std::int64_t>& stamp)
    {
        const auto match = stored.Matched(id, same, key);
        if (!match)
            return false;
        batch.Flush();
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

    void Declare(VIBStatement& insert, const VPassportColumn& column) const
    {
        if (entity.dateColumns.contains(column.column))
            insert.AddDate(column.column, column.nullability);
        else
            DeclarePassportColumn(insert, column);
    }

    // A date column's value is the server's day number.
    void Set(VIBStatement& insert, const VPassportColumn& column, const VPassportValue& value) const
    {
        if (!entity.dateColumns.contains(column.column))
            SetPassportColumn(insert, column, value);
        else if (const auto* day = std::get_if<std::int64_t>(&value))
            insert.SetParamDate(column.column, static_cast<ISC_DATE>(*day));
        else
            insert.SetParamDate(column.column, 0, VIBNullFlag::Null);
    }

    void ReadCoded(const VEkasuiRow& row, std::vector<std::int32_t>& coded)
    {
        const VEkasuiAttributes attribute = [this](const std::wstring& name) { return Attribute(name); };
        std::vector<VEkasuiNote> notes;
        for (std::size_t i = 0; i < coded.size(); ++i)
            coded[i] = entity.codedColumns[i].read(attribute, row.key, row.rowstamp, notes);
        for (const VEkasuiNote& note : notes)
            Note(row, note, row.storedRowstamp);
    }

    void Note(const VEkasuiRow& row, const VEkasuiNote& note, const std::wstring& rowstamp = {})
    {
        FlushGroup();
        batch.Flush();
        VLogStream(note.kind == VSrvKind::Error ? LogLevelError : LogLevelWarn)
            << (note.logLine.empty() ? note.description : note.logLine);
        // A note without a place of its own is at the row's.
        if (const auto position = note.position ? note.position : row.position)
            reporter.ReportAtKm(note.kind, note.code, position->first, position->second, note.description,
                                row.direction, row.way, {}, rowstamp);
        else
            reporter.Report(note.kind, note.code, note.description, row.direction, row.way, {}, rowstamp);
    }

    // The rows that the ways' points make, way by way: the way's current period is looked up (and emptied) at its
    // first row to insert; the count line counts the attempts.
    void Pair(VIBStatement& insert,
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

    // The row's train-kind speeds, each under the way's period of its kind; a full import replaces a way's period
    // of a kind with the first speed of the kind on the way that the database takes.
    void InsertKinds(VIBStatement& insert, const VEkasuiRow& row, const std::vector<VPassportValue>& values,
                     std::int32_t id, const std::optional<std::int64_t>& stamp, bool replaces)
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
            batch.Flush();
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

    // A stored row that the import may not delete, of the row's source id or of its values of the match columns,
    // keeps the package's row out.
    bool KeepsStoredRow(const VEkasuiTarget& target, std::int32_t id, const std::vector<std::int64_t>& same) const
    {
        return target.kept.contains(id) ||
               std::any_of(same.begin(), same.end(),
                           [&target](std::int64_t row) { return target.keptRows.contains(row); });
    }

    // The target's stored rows that the import may not delete, with their source ids, read once before the first
    // row.
    void ReadKept(VEkasuiTarget& target)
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

    // An audit row of the row: its way and its own position (none when the row has no readable one).
    void Audit(const VEkasuiRow& row, VSrvKind kind, int code, const std::wstring& message, const std::string& sql = {},
               const std::wstring& rowstamp = {})
    {
        // The rows before this one are told first.
        FlushGroup();
        batch.Flush();
        if (row.position)
            reporter.ReportAtKm(kind, code, row.position->first, row.position->second, message, row.direction, row.way,
                                sql, rowstamp);
        else
            reporter.Report(kind, code, message, row.direction, row.way, sql, rowstamp);
    }

    // A rejected value: the error line, the row's stamp in the debug line and the audit row.
    void Reject(const VEkasuiRow& row, VSrvKind kind, int code, const std::wstring& message,
                const std::wstring& logLine)
    {
        VLogStream(LogLevelError) << logLine;
        VLogStream(LogLevelDebug) << L"RS: " << row.rowstamp;
        Audit(row, kind, code, message, {}, row.storedRowstamp);
    }

    bool KeepsDirection(const VEkasuiRow& row) { return context.TakesDirection(row.direction, row.way, reporter); }

    // Deletes the stored rows of the source id from the target's table and from the tables that share the file's
    // source ids (and, with kinds, from the train-kind table); false when the database refused any (reported).
    bool DeleteById(const VEkasuiRow& row, const VEkasuiTarget& target, std::int32_t id, bool withKinds = true)
    {
        batch.Flush();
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

    // Deletes the stored train-kind speeds of the source id (none without a train-kind table); false when the
    // database refused (reported).
    bool DeleteKinds(const VEkasuiRow& row, std::int32_t id)
    {
        if (entity.kindTable.empty())
            return true;
        std::vector<VIBField> params;
        const std::string where = road.ByIds(kinds.front(), {id}, StoredWay(row), params);
        return DeleteFrom(row, where, params, L"TR: ");
    }

    // The ADM_WAY id of the row's way, as the run's way table or the database has it; none when neither does (a
    // deleting row makes no way).
    std::optional<std::int64_t> StoredWay(const VEkasuiRow& row)
    {
        // The way table keeps a negative id for a way that could not be made.
        const std::int32_t found = reporter.FindWayId(row.direction, row.way);
        return found < 0 ? std::nullopt : std::optional<std::int64_t>(found);
    }

    bool DeleteFrom(const VEkasuiRow& row, const std::string& tableWhere, const std::vector<VIBField>& params,
                    const std::wstring& prefix)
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

    // The period (or way) of the row in the keys.
    std::optional<std::int64_t> Key(const VEkasuiRow& row, VEkasuiKeys& keys)
    {
        return keys.byWay ? Way(row, keys) : Period(row, keys);
    }

    // The way's period, looked up (and made) once per way (and dates) and run; a full import empties it at the
    // first lookup. None: skip the row (the first lookup reported why).
    std::optional<std::int64_t> Period(const VEkasuiRow& row, VEkasuiKeys& keys)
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
        if (const auto cached = keys.found.find(key); cached != keys.found.end())
            return cached->second;
        // The lookup may make the period, and a full import empties it: after the rows sent before.
        batch.Flush();
        VPeriodLookup lookup = LookUp(row, keys, dates);
        if (lookup.answer == VPeriodAnswer::WayUnknown && ResolveWay(row))
            lookup = LookUp(row, keys, dates);
        std::optional<std::int64_t> id;
        if (lookup.answer == VPeriodAnswer::Found)
            id = lookup.id;
        else
        {
            // Two current periods are the database's fault: the way is reported, no third one is made.
            const std::wstring where =
                row.way + L" направления " + row.direction +
                (lookup.answer == VPeriodAnswer::Conflict ? L" (несколько текущих периодов)" : L"");
            VLogStream(LogLevelError) << (keys.logHead.empty() ? keys.head : keys.logHead) << where << L". "
                                      << keys.tail;
            Audit(row, VSrvKind::Error, entity.periodCode, keys.head + where);
        }
        return Enter(key, keys, id);
    }

    VPeriodLookup LookUp(const VEkasuiRow& row, const VEkasuiKeys& keys,
                         const std::optional<std::pair<ISC_DATE, ISC_DATE>>& dates)
    {
        if (!keys.dated)
            return FindCurrentPeriod(*context.database, transaction, context.ways, keys.periodTable, row.direction,
                                     row.way);
        if (!dates)
            return {VPeriodAnswer::Failed, 0};
        return FindDatedPeriod(*context.database, transaction, context.ways, keys.periodTable.periodTable,
                               row.direction, row.way, dates->first, dates->second);
    }

    // The way of a table of ways, found (or made) once per way and run. None: skip the row (the first lookup
    // reported why).
    std::optional<std::int64_t> Way(const VEkasuiRow& row, VEkasuiKeys& keys)
    {
        if (const auto cached = keys.found.find(row.key); cached != keys.found.end())
            return cached->second;
        batch.Flush();
        std::optional<std::int64_t> id;
        if (const auto known = context.ways.find(row.key); known != context.ways.end())
            id = known->second;
        else if (ResolveWay(row))
            id = context.ways.at(row.key);
        // The way table keeps a negative id for a way that could not be made.
        if (id && *id < 0)
            id.reset();
        if (!id)
        {
            VLogStream(LogLevelError) << keys.tail << row.key;
            Audit(row, VSrvKind::Error, srv_code::WayUnknown, keys.head + row.way + L" направления " + row.direction);
        }
        return Enter(row.key, keys, id);
    }

    // Keeps the key's period (or way) for the run; a full import replaces its stored rows (those it may delete)
    // with the first of its rows that the database takes.
    std::optional<std::int64_t> Enter(const std::wstring& key, VEkasuiKeys& keys, std::optional<std::int64_t> id)
    {
        keys.found[key] = id;
        if (id && !update && entity.updatesInPlace)
            stored.Meet(*id);
        else if (id && !update)
            keys.unreplaced.insert(*id);
        return id;
    }

    // The stored rows of the period (or way) that a full import may delete, off other roads' stretches.
    void EmptyStored(const VEkasuiKeys& keys, std::int64_t id)
    {
        const std::string& table = keys.periodTable.dataTable;
        std::vector<VIBField> params{MakeInt64Param(id)};
        std::string sql = "delete from " + table + " where " + keys.column + " = ?" +
                          VEkasuiRoadRows::ReplaceableOnly(keys.replaceable);
        const std::string off = road.OffOtherRoads(table, keys, params);
        sql += road.OfFileRoad(table, keys, {}, off, params, 1);
        context.database->ExecuteCachedWithParams(transaction, sql, params);
    }

    // Before the inserts of a row that replaces stored rows (an update row that deletes those of its source id,
    // or the first row of a period whose stored rows wait for their replacement, which are deleted now): the
    // row's savepoint, after the outcomes of the rows sent before. False when the row replaces nothing.
    bool OpenRow(const VEkasuiKeys& keys, std::int64_t id, bool replaces)
    {
        const bool empties = keys.unreplaced.contains(id);
        if (!replaces && !empties)
            return false;
        batch.Flush();
        rowSavepoint.Open();
        if (empties)
            EmptyStored(keys, id);
        return true;
    }

    // After the inserts of a row that OpenRow guarded: false when the database refused one of them (the row's
    // deletes and inserts are undone, a period's stored rows wait on for their replacement). Then a step commit
    // that fell due meanwhile.
    bool CloseRow()
    {
        batch.Flush();
        const bool taken = rowSavepoint.Close();
        CommitDue();
        return taken;
    }

    // Enters the way into the way table: through the driver's resolution, else when the database holds it.
    bool ResolveWay(const VEkasuiRow& row)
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

    void Insert(VIBStatement& insert, const VEkasuiRow& row)
    {
        const std::size_t inserts = entity.repeatColumn.empty() ? 1 : entity.repeatValues.size();
        for (std::size_t i = 0; i < inserts; ++i)
        {
            if (!entity.repeatColumn.empty())
                insert.SetParamInt32(entity.repeatColumn, entity.repeatValues[i]);
            // A section counts by its first row (the right rail of a long-rail string); every refusal is reported.
            Execute(insert, row, i == 0 ? &imported : nullptr);
        }
    }

    // One insert attempt, sent with the next ones of its statement, then the periodic commit; the count (if any)
    // counts it once the database has taken it, a refusal is reported.
    void Execute(VIBStatement& insert, const VEkasuiRow& row, std::uint32_t* counted)
    {
        batch.Add(insert.GetText(), insert.GetValues(), {row, insert.GetTextWithValues(), counted});
        CountCommit();
    }

    // The outcome of an insert sent.
    void Inserted(const VPendingInsert& sent, const std::exception_ptr& refusal)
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

    // The periodic commit that keeps the transaction, after the inserts sent so far.
    void CountCommit()
    {
        commitDue = StepCommitDue(commits, context.commitInterval) || commitDue;
        CommitDue();
    }

    // A step commit would release the savepoint of a row between its inserts: one that falls due meanwhile waits
    // for the row's close.
    void CommitDue()
    {
        if (!commitDue || rowSavepoint.IsOpen())
            return;
        commitDue = false;
        batch.Flush();
        CommitStep(*context.database, transaction, VStepCommitKind::Retaining);
    }

    void Finish()
    {
        const std::wstring kindLine =
            kinds.empty()
                ? std::wstring()
                : (boost::wformat(L", %s: %d из %d") % entity.kindCountNoun % kindImported % kindValues).str();
        FinishEkasuiEntityFile(context, transaction, reporter, entity, opened, imported, kindLine);
    }

    VEkasuiEntityContext& context;
    const VEkasuiEntity& entity;
    VIBTransaction& transaction;
    VSrvReporter reporter;
    std::vector<VEkasuiTarget> targets;
    std::vector<VEkasuiKeys> kinds;
    // The tables of the entities that share the file's source ids (VEkasuiEntity::sharesSourceIds).
    std::vector<VEkasuiKeys> sharing;
    VEkasuiEntityFile opened;
    VEkasuiXmlReader* reader = nullptr;
    bool update = false;
    std::uint32_t imported = 0;
    std::uint32_t kindValues = 0;
    std::uint32_t kindImported = 0;
    std::uint16_t commits = 0;
    bool commitDue = false;
    VIBNotedBatch<VPendingInsert> batch;
    VEkasuiRowSavepoint rowSavepoint;
    std::vector<VGroupedRow> group;
    std::set<std::pair<const VEkasuiTarget*, std::int32_t>> groupIds;
    bool groupRefused = false;
    // The file's road, set once it is open, and the stored rows of a table updated in place of the road.
    VEkasuiRoadRows road;
    VEkasuiStoredRows stored;
    VEkasuiRowReader fields;
};
} // namespace

void ImportEkasuiEntity(VEkasuiEntityContext& context, VIBTransaction& transaction, const VEkasuiEntity& entity)
{
    VEkasuiEntityRun(context, transaction, entity).Run();
}
