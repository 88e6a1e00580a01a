// The rows of an update package's way that go to the server together: the deletes of their source ids and
// their inserts under one savepoint, and the rows again one by one when the database refuses the group.

#include "brenk/ekasui/VEkasuiEntityRun.h"

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/strlib/VException.h"
#include "dblib/dbfunc/DbHelperQueries.h"

bool VEkasuiEntityRun::Groups() const
{
    return update && Sourced() && !entity.updatesInPlace && !entity.pairWay && entity.kindTable.empty();
}

std::vector<std::vector<VIBField>> VEkasuiEntityRun::Bound(VEkasuiTarget& target, std::int64_t key, std::int32_t id,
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
    std::vector<std::vector<VIBField>> inserts;
    const std::size_t count = entity.repeatColumn.empty() ? 1 : entity.repeatValues.size();
    for (std::size_t i = 0; i < count; ++i)
    {
        if (!entity.repeatColumn.empty())
            insert.SetParamInt32(entity.repeatColumn, entity.repeatValues[i]);
        inserts.push_back(insert.GetValues());
    }
    return inserts;
}

void VEkasuiEntityRun::Group(const VEkasuiRow& row, VEkasuiTarget& target, std::int32_t id,
                             std::vector<std::vector<VIBField>> inserts)
{
    if (!group.empty() &&
        (group.front().row.key != row.key || groupIds.contains({&target, id}) || group.size() >= GroupRows))
        SendGroup();
    group.push_back({row, &target, id, std::move(inserts)});
    groupIds.emplace(&target, id);
}

void VEkasuiEntityRun::FlushGroup()
{
    SendGroup();
    Flush();
}

void VEkasuiEntityRun::SendGroup()
{
    if (group.empty())
        return;
    // The audit rows that the rows' own outcomes write find the group empty.
    std::vector<VGroupedRow> rows = std::move(group);
    group.clear();
    groupIds.clear();
    // The group before told and ended: this group's savepoint follows its outcome.
    Flush();
    rowSavepoint.Open();
    groupRefused = false;
    groupImported = 0;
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
        batch.Add("delete from " + where, std::move(params), {{}, rows.front().row, nullptr, true});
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
            batch.Add(grouped.target->insert->GetText(), grouped.inserts[i],
                      {{&*grouped.target->insert, {}}, grouped.row, i == 0 ? &groupImported : nullptr, true});
    if (!way)
    {
        // On its way while the next group is read; its savepoint released on the sender once the database took
        // it whole. A part of the group refused before (a group of more statements than a block) keeps it.
        sent = std::move(rows);
        batch.SendThen(
            [this]
            {
                if (!groupRefused)
                    rowSavepoint.Release();
            });
        return;
    }
    batch.Flush();
    if (!groupRefused)
        RecomputeKmStarts(*kmStarts, *way);
    // A refused group goes again row by row with the trigger keeping the starts.
    kmStarts.reset();
    EndGroup(rows);
}

void VEkasuiEntityRun::EndSentGroup()
{
    if (!sent)
        return;
    // The rows read since wait: the group ends whole first, as it would have before they were read.
    std::vector<VGroupedRow> rows = std::move(*sent);
    sent.reset();
    std::vector<VGroupedRow> planned = std::exchange(group, {});
    auto plannedIds = std::exchange(groupIds, {});
    if (!groupRefused)
        rowSavepoint.Released();
    EndGroup(rows);
    group = std::move(planned);
    groupIds = std::move(plannedIds);
}

void VEkasuiEntityRun::EndGroup(const std::vector<VGroupedRow>& rows)
{
    std::uint32_t taken = std::exchange(groupImported, 0);
    if (EndEkasuiGroup(
            rowSavepoint, groupRefused, rows, taken, 0,
            [this] { commitDue = StepCommitDue(commits, context.commitInterval) || commitDue; },
            [this](const VGroupedRow& grouped) { ReplaceAlone(grouped); }))
    {
        imported += taken;
        CommitDue();
    }
}

void VEkasuiEntityRun::RecomputeKmStarts(VNstKmCacheDeferral& kmStarts, std::int64_t way)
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

std::optional<std::int64_t> VEkasuiEntityRun::KilometreWay(const VGroupedRow& first)
{
    const auto period = first.target->keys.found.find(first.row.key);
    if (period == first.target->keys.found.end() || !period->second)
        return std::nullopt;
    return ParseWholeInt64(QueryFirstValueCached(*context.database, transaction,
                                                 "select adm_way_id from tpl_nst_km_period where id = ?",
                                                 {MakeInt64Param(*period->second)}));
}

void VEkasuiEntityRun::ReplaceAlone(const VGroupedRow& grouped)
{
    if (grouped.inserts.empty())
    {
        DeleteById(grouped.row, *grouped.target, grouped.id);
        return;
    }
    Flush();
    rowSavepoint.Open();
    if (!DeleteById(grouped.row, *grouped.target, grouped.id, false))
    {
        CloseRow();
        return;
    }
    const std::uint32_t importedBefore = imported;
    for (std::size_t i = 0; i < grouped.inserts.size(); ++i)
    {
        batch.Add(grouped.target->insert->GetText(), grouped.inserts[i],
                  {{&*grouped.target->insert, {}}, grouped.row, i == 0 ? &imported : nullptr});
        CountCommit();
    }
    if (!CloseRow())
        imported = importedBefore;
}
