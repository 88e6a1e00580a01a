/*
 * Writes the package's units one level at a time, from the distances down, because a lower unit
 * finds its parent's row in the database by road and codes. WriteDistances and WriteUnits prepare
 * one insert for their level and run it for each unit; WriteUnit deals with refusals, and
 * StoreUnit chooses between update and insert and fills unitIds. When all directions are imported,
 * RemoveOldStructure has to run first, since StoreUnit then inserts without looking for a stored
 * row. A refused unit is reported and counted and the loop goes on with the next one.
 */
#include "brenk/ekasui/VEkasuiAdmUnitWriter.h"

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "baselib/strlib/WholeNumbers.h"
#include "brenk/ekasui/VEkasuiImportContext.h"
#include "brenk/passport/PassportColumn.h"
#include "brenk/passport/PassportDate.h"
#include "dblib/dbfunc/DbHelperQueries.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBField.h"
#include "dblib/dblib/VIBStatement.h"
#include "dblib/dblib/VIBTransaction.h"

#include <algorithm>
#include <utility>

VEkasuiAdmUnitWriter::VEkasuiAdmUnitWriter(VEkasuiAdmRun& run, const VEkasuiAdmPackage& package)
    : run(run), package(package), context(run.context), transaction(run.transaction), reporter(run.reporter)
{
}

void VEkasuiAdmUnitWriter::RemoveOldStructure()
{
    // The borders of each level first, from the lowest; the units below the distances go with the distances.
    for (int level = AdmLevelCount - 1; level >= 0; --level)
    {
        const VAdmLevel& names = AdmLevels()[level];
        // The borders are picked through their units, and the units through the road's distances,
        // so this must run while all those rows still exist.
        const std::string sql =
            "delete from " + names.borderTable + " where " + names.unitColumn + " in (" + AdmRoadUnits(level) + ")";
        context.database->ExecuteSqlWithParams(transaction, sql.c_str(), {MakeInt64Param(run.roadId)});
    }
    context.database->ExecuteSqlWithParams(transaction, "delete from adm_distantion where adm_road_id = ?",
                                           {MakeInt64Param(run.roadId)});
}

std::optional<std::int64_t> VEkasuiAdmUnitWriter::StoredUnit(int level, std::int64_t parent, const std::wstring& code)
{
    const VAdmLevel& names = AdmLevels()[level];
    // The parent is part of the condition because a code is not taken as unique by itself: code 3
    // under two parents means two units. For a distance the parent is the road's id.
    const std::string sql =
        "select first 1 id from " + names.unitTable + " where " + names.parentColumn + " = ? and code = ?";
    return ParseWholeInt64(
        QueryFirstValueCached(*context.database, transaction, sql, {MakeInt64Param(parent), MakeTextParam(code)}));
}

void VEkasuiAdmUnitWriter::UpdateUnit(int level, std::int64_t row, std::int32_t id, const VAdmUnit& unit)
{
    const VAdmLevel& names = AdmLevels()[level];
    std::vector<std::pair<std::string, std::optional<VIBField>>> values;
    // A distance keeps its name kind in the kind field. On the other levels that field is the
    // parent's ID in the file, which is not written here: parent and code are what found the row,
    // so both stay as they are.
    if (level == 0)
        values.emplace_back("enu_dist_name_id", MakeInt32Param(unit.kind));
    else
    {
        values.emplace_back("enu_climate_id", MakeInt32Param(unit.climate));
        values.emplace_back("rowstamp",
                            unit.rowstamp ? std::optional<VIBField>(MakeInt64Param(*unit.rowstamp)) : std::nullopt);
        values.emplace_back("bpd_id", MakeInt32Param(unit.sourceId));
    }
    values.emplace_back("fio", unit.chief ? std::optional<VIBField>(MakeTextParam(*unit.chief)) : std::nullopt);
    values.emplace_back("ekasui_id", MakeTextParam(std::to_wstring(id)));
    std::string sql = "update " + names.unitTable + " set ";
    std::vector<VIBField> params;
    // A missing value is written into the text as null and gets no parameter, which keeps the
    // parameters in step with the question marks. A distance without a chief gives
    // "enu_dist_name_id = ?, fio = null, ekasui_id = ?" and, with the row id, three parameters.
    // The cached statement thus has two texts for distances and up to four for another level.
    for (const auto& [column, value] : values)
    {
        sql += column + (value ? " = ?, " : " = null, ");
        if (value)
            params.push_back(*value);
    }
    // Cuts the last ", ". There is one to cut on every level, as fio and ekasui_id are added for
    // all of them.
    sql.resize(sql.size() - 2);
    sql += " where id = ?";
    params.push_back(MakeInt64Param(row));
    context.database->ExecuteCachedWithParams(transaction, sql, params, VFirstExecution::Prepared);
}

// Declares the columns of a level's insert, which is then run again for each unit of that level.
// Each column declared here needs its value set in StoreUnit or, for the distances' fixed ones, in
// WriteDistances; a column added here must be added there too.
std::unique_ptr<VIBStatement> VEkasuiAdmUnitWriter::UnitInsert(int level)
{
    const VAdmLevel& names = AdmLevels()[level];
    auto insert = std::make_unique<VIBStatement>(context.database, transaction, names.unitTable);
    if (level == 0)
    {
        insert->AddInt32("enu_dist_name_id", IB_PARAM_REQUIRED);
        insert->AddVarchar("code", IB_PARAM_REQUIRED, 255);
        insert->AddInt64("adm_road_id", IB_PARAM_REQUIRED);
        insert->AddVarchar("name", IB_PARAM_REQUIRED, 255);
        insert->AddInt64("adm_nod_id", IB_PARAM_REQUIRED);
        insert->AddDate("start_date", IB_PARAM_REQUIRED);
        insert->AddDate("end_date", IB_PARAM_REQUIRED);
    }
    else
    {
        insert->AddInt64(names.parentColumn, IB_PARAM_REQUIRED);
        insert->AddVarchar("code", IB_PARAM_REQUIRED, 255);
        insert->AddInt32("enu_climate_id", IB_PARAM_REQUIRED);
        insert->AddInt64("rowstamp", IB_PARAM_NULLABLE);
        insert->AddInt32("bpd_id", IB_PARAM_REQUIRED);
    }
    insert->AddVarchar("fio", IB_PARAM_NULLABLE, 150);
    insert->AddVarchar("ekasui_id", IB_PARAM_REQUIRED, 40);
    // The new row's id comes back through this column, and StoreUnit keeps it for the borders.
    insert->AddInt32("id", IB_PARAM_RETURNED);
    insert->Init();
    return insert;
}

bool VEkasuiAdmUnitWriter::WriteUnit(VIBStatement& insert, int level, std::int64_t parent, std::int32_t id,
                                     const VAdmUnit& unit)
{
    // A code with a character that the connection's code page lacks refuses the unit.
    if (!FitsConnectionCodePage(unit.code))
    {
        // Tested before StoreUnit, which in a narrowed import would first use the code as a search
        // parameter.
        const std::wstring message = RefusedText(insert, "code", unit.code);
        VLogStream(LogLevelError) << message;
        reporter.Report(VSrvKind::Error, srv_code::InvalidValue, message);
        return false;
    }
    // A chief's name that its column cannot hold is refused alone: the unit goes in without it.
    VAdmUnit written = unit;
    // This binding only tests the name, as StoreUnit binds fio again from the copy. With the chief
    // reset there, the column is written as null on insert and on update alike.
    if (unit.chief && !BindPassportText(insert, "fio", unit.chief))
    {
        const std::wstring message =
            L"Имя руководителя " + RefusedTextReason(insert, "fio", *unit.chief) + L": " + *unit.chief;
        VLogStream(LogLevelError) << message;
        reporter.Report(VSrvKind::Error, srv_code::InvalidValue, message);
        written.chief.reset();
    }
    try
    {
        // Lookup, update and insert all run inside this try, so a database error in any of them
        // costs one unit and not the rest of the level.
        return StoreUnit(insert, level, parent, id, written);
    }
    catch (const VException& error)
    {
        VLogStream(LogLevelError) << error.GetFullText();
        reporter.Report(VSrvKind::Error, srv_code::InsertRefused, error.GetDetails());
        VLogStream(LogLevelDebug) << L"ROWSTAMP: "
                                  << (unit.rowstamp ? std::to_wstring(*unit.rowstamp) : std::wstring(AdmMissing));
    }
    return false;
}

bool VEkasuiAdmUnitWriter::StoreUnit(VIBStatement& insert, int level, std::int64_t parent, std::int32_t id,
                                     const VAdmUnit& unit)
{
    const VAdmLevel& names = AdmLevels()[level];
    // With all directions the road's old units are gone, so there is nothing to look for. In a
    // narrowed import two IDs with the same code under one parent end at one row: the second finds
    // the row of the first, overwrites it, and unitIds leads both IDs to it.
    if (context.filter != VEkasuiFilter::All)
        if (const auto stored = StoredUnit(level, parent, unit.code))
        {
            UpdateUnit(level, *stored, id, unit);
            unitIds[level][id] = *stored;
            return true;
        }
    if (level == 0)
        insert.SetParamInt32("enu_dist_name_id", unit.kind);
    else
    {
        // The unit's kind is left out here: it is the parent's ID in the file, while the insert
        // needs the id of the parent's row, which the caller passes as parent.
        insert.SetParamInt32("enu_climate_id", unit.climate);
        insert.SetParamInt64("rowstamp", unit.rowstamp.value_or(0),
                             unit.rowstamp ? VIBNullFlag::Value : VIBNullFlag::Null);
        insert.SetParamInt32("bpd_id", unit.sourceId);
    }
    insert.SetParamInt64(names.parentColumn, parent);
    // A text longer than its column is refused here, before the insert.
    insert.SetParamString("code", WStringToCp1251(unit.code));
    insert.SetParamString("fio", WStringToCp1251(unit.chief.value_or(std::wstring())),
                          unit.chief ? VIBNullFlag::Value : VIBNullFlag::Null);
    insert.SetParamString("ekasui_id", WStringToCp1251(std::to_wstring(id)));
    insert.Exec();
    // Without an id the borders could not be hung under the unit, so it counts as not written and
    // gets no entry in unitIds.
    if (insert.IsOutNull("id"))
    {
        VLogStream(LogLevelDebug) << L"No ID returned on insert " << names.debugName << L".";
        return false;
    }
    unitIds[level][id] = insert.GetOutInt("id");
    return true;
}

void VEkasuiAdmUnitWriter::WriteDistances(std::int64_t nod)
{
    const auto insert = UnitInsert(0);
    // These four values are set once and stay bound for every distance, since StoreUnit does not
    // touch them. A stored distance that is updated keeps its own.
    insert->SetParamString("name", WStringToCp1251(L"Не определено"));
    insert->SetParamInt64("adm_nod_id", nod);
    insert->SetParamDate("start_date", SqlDate(1970, 1, 1));
    insert->SetParamDate("end_date", SqlDate(9999, 12, 31));
    std::size_t missing = 0;
    for (const auto& [id, unit] : package.unitMaps[0])
    {
        context.Progress().Advance();
        // Distances are counted under the kind that their name kind gives. A stored row brought up
        // to the file counts as inserted too.
        if (WriteUnit(*insert, 0, run.roadId, id, unit))
            ++run.counters[AdmUnitKind(0, unit.kind)].unitsInserted;
        else
            ++missing;
    }
    VLogStream(LogLevelDebug) << L"Not inserted dist count: " << missing;
}

std::vector<std::wstring> VEkasuiAdmUnitWriter::ParentCodes(int level, const VAdmUnit& unit,
                                                            std::vector<std::int32_t>& ids) const
{
    std::vector<std::wstring> codes;
    // Below the distances the kind field holds the parent's ID, so each unit found leads to the
    // next one up. A unit of level 3 with kind 30, where 30 has code 7 and kind 20, 20 has code 3
    // and kind 10, and 10 has code 5, gives the codes 7, 3, 5 and the ids 30, 20, 10. After a
    // parent that the file lacks the walk goes on with ID 0, so both lists still get one entry for
    // each level above.
    std::int32_t parent = unit.kind;
    for (int up = level - 1; up >= 0; --up)
    {
        ids.push_back(parent);
        const auto found = package.unitMaps[up].find(parent);
        codes.push_back(found == package.unitMaps[up].end() ? std::wstring() : found->second.code);
        parent = found == package.unitMaps[up].end() ? 0 : found->second.kind;
    }
    return codes;
}

std::optional<std::int64_t> VEkasuiAdmUnitWriter::ParentRow(int level, std::int32_t id, const VAdmUnit& unit)
{
    std::vector<std::int32_t> ids;
    const std::vector<std::wstring> codes = ParentCodes(level, unit, ids);
    // Indexed by level - 1, the parent's level. The database is asked and not unitIds, so a stored
    // parent whose update was refused can still take its children.
    static const char* const lookups[] = {
        "select first 1 id from adm_distantion where adm_road_id = ? and code = ?",
        "select first 1 u.id from adm_pchu u inner join adm_distantion d on d.id = u.adm_distantion_id where "
        "d.adm_road_id = ? and d.code = ? and u.code = ?",
        "select first 1 pd.id from adm_pd pd inner join adm_pchu u on u.id = pd.adm_pchu_id inner join "
        "adm_distantion d on d.id = u.adm_distantion_id where d.adm_road_id = ? and d.code = ? and u.code = ? and "
        "pd.code = ?"};
    std::vector<VIBField> params{MakeInt64Param(run.roadId)};
    // The codes come nearest first, while the queries want them from the distance down, hence the
    // reverse walk: 7, 3, 5 is bound as road, 5, 3, 7.
    for (auto code = codes.rbegin(); code != codes.rend(); ++code)
        params.push_back(MakeTextParam(*code));
    try
    {
        // A code with a character that the connection's code page lacks names no stored unit.
        if (std::all_of(codes.begin(), codes.end(), FitsConnectionCodePage))
            if (const auto row =
                    ParseWholeInt64(QueryFirstValueCached(*context.database, transaction, lookups[level - 1], params)))
                return row;
    }
    catch (const VException& error)
    {
        // A failed lookup goes on as a parent not found, so it leaves this error and the message
        // about the missing parent.
        VLogStream(LogLevelError) << error.GetFullText();
        reporter.Report(VSrvKind::Error, srv_code::InsertRefused, error.GetDetails());
    }
    // "На дороге №1 дист. №10 нет ПЧУ №3. ПД №7 не загружен."
    std::wstring message = L"На дороге №" + run.road;
    // The nearest parent, codes[0], is the one named as missing; the codes after it say where it
    // was sought. A parent that the file lacks shows an empty number.
    if (level == 1)
        message += L" нет дистанции №" + codes[0];
    else if (level == 2)
        message += L" дист. №" + codes[1] + L" нет ПЧУ №" + codes[0];
    else
        message += L" дист. №" + codes[2] + L" ПЧУ №" + codes[1] + L" нет ПД №" + codes[0];
    message += L". " + AdmKindNames()[AdmUnitKind(level)] + L" №" + unit.code + L" не загружен.";
    VLogStream(LogLevelError) << message;
    reporter.Report(VSrvKind::Error, srv_code::ParentMissing, message);
    std::wstring debug;
    // The ids run from the nearest parent up, so the index turns them round to print the distance
    // first: on level 3, up = 0 takes ids[2].
    for (int up = 0; up < level; ++up)
        debug += AdmLevels()[up].debugName + L".id = " + std::to_wstring(ids[level - 1 - up]) + L"; ";
    debug += AdmLevels()[level].debugName + L".id = " + std::to_wstring(id);
    VLogStream(LogLevelDebug) << debug;
    reporter.Report(VSrvKind::Debug, srv_code::Detail, debug);
    return std::nullopt;
}

void VEkasuiAdmUnitWriter::WriteUnits(int level)
{
    const auto insert = UnitInsert(level);
    std::size_t missing = 0;
    for (const auto& [id, unit] : package.unitMaps[level])
    {
        context.Progress().Advance();
        const auto parent = ParentRow(level, id, unit);
        // A unit without a parent's row is not tried at all. Its own children will look for it in
        // turn and are reported the same way unless a stored row carries its codes.
        if (parent && WriteUnit(*insert, level, *parent, id, unit))
            ++run.counters[AdmUnitKind(level)].unitsInserted;
        else
            ++missing;
    }
    VLogStream(LogLevelDebug) << L"Not inserted " << AdmLevels()[level].debugName << L" count: " << missing;
}
