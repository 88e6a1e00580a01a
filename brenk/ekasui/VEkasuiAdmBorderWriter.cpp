/*
 * Sends the borders of administrative units to the database in a batch whose answers come back
 * through Inserted, so the code flushes wherever the order of statements or reports matters. A
 * full import runs WriteBorders, level by level over the package's lists, once the unit writer has
 * filled unitIds. An update package goes border by border through UpdateBorder, with a statement
 * that BorderInsert made for the same level. Both paths take the period from Period, which
 * remembers its answers by level and way, and both send through InsertBorder; a border that the
 * database refuses is audited and the rest go on.
 */
#include "brenk/ekasui/VEkasuiAdmBorderWriter.h"

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/strlib/VException.h"
#include "baselib/strlib/WholeNumbers.h"
#include "brenk/ekasui/EkasuiWays.h"
#include "brenk/ekasui/VEkasuiAdmPackage.h"
#include "brenk/ekasui/VEkasuiAdmUnitWriter.h"
#include "brenk/ekasui/VEkasuiImportContext.h"
#include "brenk/passport/PassportPeriods.h"
#include "dblib/dbfunc/DbHelperQueries.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBField.h"
#include "dblib/dblib/VIBStatement.h"
#include "dblib/dblib/VIBTransaction.h"

#include <exception>
#include <set>
#include <utility>

// The batch is built from context and transaction, so these members must stay declared before it.
// Its callback holds this, which ties the batch to this very object.
VEkasuiAdmBorderWriter::VEkasuiAdmBorderWriter(VEkasuiAdmRun& run)
    : run(run), context(run.context), transaction(run.transaction),
      batch(*context.database, transaction,
            [this](VPendingBorder& sent, const std::exception_ptr& refusal) { Inserted(sent, refusal); }),
      rowSavepoint(*context.database, transaction)
{
}

void VEkasuiAdmBorderWriter::Audit(const VAdmBorder& border, int code, const std::wstring& message)
{
    // The refusals of the borders sent before come first.
    batch.Flush();
    VLogStream(LogLevelError) << message;
    run.AuditBorder(border, VSrvKind::Error, code, message);
}

std::optional<std::int64_t> VEkasuiAdmBorderWriter::Period(int level, std::int32_t unitId, const VAdmBorder& border)
{
    const VAdmLevel& names = AdmLevels()[level];
    // Direction 10001 and way 2 give the key "10001 - 2". Each level keeps its own map, as the
    // period table depends on the level's border table.
    const std::wstring key = border.direction + L" - " + border.way;
    auto& cache = periods[level];
    if (const auto cached = cache.find(key); cached != cache.end())
        return cached->second;
    // The lookup may make the period: the borders sent before go first.
    batch.Flush();
    std::wstring text;
    if (!GetCurrentPeriodId(context, transaction, text, border.direction, border.way, PeriodTableOf(names.borderTable)))
    {
        const std::wstring message = L"Не удалось определить период границ " + names.genitive + L" (id = " +
                                     std::to_wstring(unitId) + L"). Границы " + names.tail + L" не загружены.";
        Audit(border, srv_code::NoCurrentPeriod, message);
        // The failure is remembered too: later borders of this way at this level are dropped
        // without another lookup or report.
        cache.emplace(key, std::nullopt);
        return std::nullopt;
    }
    const auto id = ParseWholeInt64(text);
    if (!id)
    {
        // Not cached: the next border of the way asks again.
        const std::wstring message = L"Ошибочный период границ " + names.genitive + L": " + text + L". Границы " +
                                     names.tail + L" не загружены.";
        Audit(border, srv_code::NoCurrentPeriod, message);
        return std::nullopt;
    }
    cache.emplace(key, *id);
    return *id;
}

// Declares the parameters that InsertBorder fills by name, so the two must agree, down to
// enu_dist_name_id at level 0 alone. The caller has to keep the statement until the batch is
// flushed, because each border sent carries a pointer to it.
std::unique_ptr<VIBStatement> VEkasuiAdmBorderWriter::BorderInsert(int level)
{
    const VAdmLevel& names = AdmLevels()[level];
    auto insert = std::make_unique<VIBStatement>(context.database, transaction, names.borderTable);
    insert->AddInt64(names.unitColumn, IB_PARAM_REQUIRED);
    insert->AddInt64(PeriodTableOf(names.borderTable).periodTable + "_id", IB_PARAM_REQUIRED);
    if (level == 0)
        insert->AddInt32("enu_dist_name_id", IB_PARAM_NULLABLE);
    insert->AddInt32("start_km", IB_PARAM_REQUIRED);
    insert->AddInt32("start_m", IB_PARAM_REQUIRED);
    insert->AddInt32("end_km", IB_PARAM_REQUIRED);
    insert->AddInt32("end_m", IB_PARAM_REQUIRED);
    insert->AddInt64("rowstamp", IB_PARAM_NULLABLE);
    insert->AddInt32("bpd_id", IB_PARAM_REQUIRED);
    insert->Init();
    return insert;
}

void VEkasuiAdmBorderWriter::InsertBorder(VIBStatement& insert, int level, std::int64_t unitRow, std::int64_t period,
                                          std::optional<std::int32_t> distanceKind, const VAdmBorder& border)
{
    const VAdmLevel& names = AdmLevels()[level];
    // One statement serves border after border, so every parameter is set on each call, nulls
    // included; one left out could keep the value of the border before.
    insert.SetParamInt64(names.unitColumn, unitRow);
    insert.SetParamInt64(PeriodTableOf(names.borderTable).periodTable + "_id", period);
    if (level == 0)
        insert.SetParamInt32("enu_dist_name_id", distanceKind.value_or(0),
                             distanceKind ? VIBNullFlag::Value : VIBNullFlag::Null);
    insert.SetParamInt32("start_km", border.startKm);
    insert.SetParamInt32("start_m", border.startM);
    insert.SetParamInt32("end_km", border.endKm);
    insert.SetParamInt32("end_m", border.endM);
    insert.SetParamInt64("rowstamp", border.rowstamp.value_or(0),
                         border.rowstamp ? VIBNullFlag::Value : VIBNullFlag::Null);
    insert.SetParamInt32("bpd_id", border.sourceId);
    batch.Add(insert.GetText(), insert.GetValues(), {{&insert, {}}, border});
}

// The answer may come after other borders were sent, so everything reported is taken from the copy
// in sent. Only a VException counts as a refusal of this border; another exception leaves the
// method.
void VEkasuiAdmBorderWriter::Inserted(const VPendingBorder& sent, const std::exception_ptr& refusal)
{
    if (!refusal)
    {
        ++run.counters[sent.border.kind].bordersInserted;
        return;
    }
    // An update border's stored borders of its source id come back before its audit row is written.
    rowSavepoint.Refused();
    try
    {
        std::rethrow_exception(refusal);
    }
    catch (const VException& error)
    {
        VLogStream(LogLevelError) << error.GetFullText();
        VLogStream(LogLevelDebug).WriteString(sent.text);
        // Goes to the run directly: this class's Audit would flush the batch from inside the
        // batch's own callback.
        run.AuditBorder(sent.border, VSrvKind::Error, srv_code::InsertRefused, error.GetDetails(), sent.text);
    }
}

void VEkasuiAdmBorderWriter::WriteBorders(const VEkasuiAdmPackage& package, const VEkasuiAdmUnitWriter& units)
{
    for (int level = 0; level < AdmLevelCount; ++level)
    {
        const VAdmLevel& names = AdmLevels()[level];
        const auto insert = BorderInsert(level);
        periods[level].clear();
        // The unit rows whose old borders of a period are gone, by period: a unit loses them on each way of
        // its borders once, before its first new border there.
        std::set<std::pair<std::int64_t, std::int64_t>> cleared;
        for (const auto& [unitId, border] : package.borderLists[level])
        {
            context.Progress().Advance();
            // A unit without an entry and one whose row id is below 1 are treated alike, as there
            // is no parent row for the border.
            const auto row = units.unitIds[level].find(unitId);
            if (row == units.unitIds[level].end() || row->second < 1)
            {
                const std::wstring message = AdmUnitMissingText(names, unitId);
                Audit(border, srv_code::ParentMissing, message);
                continue;
            }
            const auto period = Period(level, unitId, border);
            if (!period)
                continue;
            // With the filter at All nothing is deleted here. Otherwise emplace answers true for
            // the first border of a pair only: if unit row 7 has three borders in period 40, the
            // first one runs the delete and the other two just insert. Deleting each time would
            // take away the new borders too.
            if (context.filter != VEkasuiFilter::All && cleared.emplace(row->second, *period).second)
            {
                // The borders sent before meet the rows as they were before this delete.
                batch.Flush();
                const std::string sql = "delete from " + names.borderTable + " where " + names.unitColumn +
                                        " = ? and " + PeriodTableOf(names.borderTable).periodTable + "_id = ?";
                context.database->ExecuteCachedWithParams(transaction, sql,
                                                          {MakeInt64Param(row->second), MakeInt64Param(*period)});
            }
            std::optional<std::int32_t> distanceKind;
            // at throws for an unknown key, so a level 0 unit with a row in unitIds must also be
            // in the package's unitMaps.
            if (level == 0)
                distanceKind = package.unitMaps[0].at(unitId).kind;
            InsertBorder(*insert, level, row->second, *period, distanceKind, border);
        }
        // Borders still waiting point to insert, which ends with this pass of the loop, so they
        // must be answered here.
        batch.Flush();
    }
}

// The values are bound in the order of the placeholders: the source id, then the road inside the
// subquery. A delete that matches no row still gives true, so a border new to the database goes on
// to its insert.
bool VEkasuiAdmBorderWriter::DeleteBorders(int level, std::int32_t source, const std::wstring& rowstamp)
{
    const VAdmLevel& names = AdmLevels()[level];
    const std::string sql = "delete from " + names.borderTable + " where bpd_id = ? and " + names.unitColumn + " in (" +
                            AdmRoadUnits(level) + ")";
    try
    {
        context.database->ExecuteCachedWithParams(transaction, sql,
                                                  {MakeInt32Param(source), MakeInt64Param(run.roadId)});
        return true;
    }
    catch (const VException& error)
    {
        VLogStream(LogLevelError) << error.GetFullText();
        run.reporter.Report(VSrvKind::Warning, srv_code::DeleteRefused,
                            L"Ошибка удаления границы " + AdmLevels()[level].genitive + L" с ROWSTAMP = " + rowstamp);
    }
    return false;
}

void VEkasuiAdmBorderWriter::UpdateBorder(VIBStatement& insert, int level, std::int32_t unitId,
                                          const VAdmBorder& border)
{
    const VAdmLevel& names = AdmLevels()[level];
    const std::string lookup =
        "select first 1 id from " + names.unitTable + " where ekasui_id = ? and id in (" + AdmRoadUnits(level) + ")";
    const auto row = ParseWholeInt64(QueryFirstValueCached(
        *context.database, transaction, lookup, {MakeTextParam(std::to_wstring(unitId)), MakeInt64Param(run.roadId)}));
    if (!row)
    {
        const std::wstring message = AdmUnitMissingText(names, unitId);
        Audit(border, srv_code::ParentMissing, message);
        return;
    }
    // Settled before the savepoint opens: a period made inside it would go back with a refused
    // border, while periods still held its id.
    const auto period = Period(level, unitId, border);
    if (!period)
        return;
    std::optional<std::int32_t> distanceKind;
    // An update reads the distance kind from the stored unit, where a full import takes it from
    // the package; a value that is no whole number is sent as null.
    if (level == 0)
        distanceKind = ParseWholeInt32(QueryFirstValueCached(*context.database, transaction,
                                                             "select enu_dist_name_id from adm_distantion where id = ?",
                                                             {MakeInt64Param(*row)}));
    // The delete and the insert under one savepoint: a border that the database refuses keeps the stored ones of
    // its source id. One border at a time: the next one's delete by source id must follow this insert.
    rowSavepoint.Open();
    if (DeleteBorders(level, border.sourceId,
                      border.rowstamp ? std::to_wstring(*border.rowstamp) : std::wstring(AdmMissing)))
    {
        InsertBorder(insert, level, *row, *period, distanceKind, border);
        // The answer is needed while the savepoint is open, since Inserted brings the deleted
        // borders back through it.
        batch.Flush();
    }
    rowSavepoint.Close();
}
