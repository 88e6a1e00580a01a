/*
 * Loads a road's administrative units and their boundary sections from the PODR and PODRGR package
 * files into the database. Both files are read into memory first, sorted by level and keyed by
 * package id. The units are then written from the distances downwards, each level finding its
 * parents' database ids in what the level above left in a shared map, and the sections follow once
 * all units have their ids. A full import deletes the road's old structure and writes the new one
 * in a single transaction, while a partial one commits in steps and accepts units already present.
 * Refused rows are reported and counted for the closing summary.
 */
#include "brenk/gors/package/GorsAdministrationImport.h"

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "brenk/passport/AdmLevels.h"
#include "brenk/passport/DefaultNod.h"
#include "brenk/passport/PassportColumn.h"
#include "brenk/passport/PassportFolder.h"
#include "brenk/passport/PassportText.h"
#include "brenk/passport/VImportRun.h"
#include "dblib/dbfunc/DbHelperQueries.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBField.h"
#include "dblib/dblib/VIBStatement.h"
#include "dblib/dblib/VIBTransactionGuard.h"

#include <boost/format.hpp>

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>

namespace
{
// One accepted row of PODR, kept between reading and writing. The id is the package's own and
// serves only to link rows; the database gives its own id on insert.
struct VUnit
{
    std::int32_t id = 0;
    // The enu_dist_name_id of a distance, the parent's package id of any other unit.
    std::int32_t second = 0;
    // None when the row lacks it: NULL in the database, which refuses it.
    std::optional<std::wstring> number;
    // Written for the levels below the distances only, since the insert of a distance has no
    // climate column; reading still demands a valid number in every row of a known type.
    std::int32_t climate = 0;
    // Empty when the row names no chief, which is then written as NULL.
    std::wstring chief;
};

// A section of a way that belongs to a unit. The four numbers stand in the order start km, start
// m, end km, end m; the attribute table in ReadBoundaries and the column list in WriteSections
// follow the same order and must change together with it.
struct VBoundary
{
    std::array<std::int32_t, 4> position{};
    std::wstring direction;
    std::wstring way;
};

// Rows are counted as read before their values are checked and as written after their insert went
// through, so the difference is what did not get in.
struct VCounts
{
    int unitsRead = 0;
    int unitsWritten = 0;
    int boundariesRead = 0;
    int boundariesWritten = 0;
};

// An id as a field, for the queries that take their values as a list instead of by parameter name.
VIBField IdField(std::int64_t value)
{
    VIBField field;
    field.Assign(SQL_INT64, &value, 0);
    return field;
}

std::string Text(const std::wstring& text)
{
    return WStringToCp1251(text);
}

// One object serves one run: the maps and counters are filled and not emptied again. It keeps
// references to the run, its context and its database, so it must not outlive them.
class VAdministrationImport
{
public:
    explicit VAdministrationImport(VGorsImportRun& run) : run(run), context(run.Context()), database(*context.database)
    {
    }

    void Run();

private:
    // The package by its file's base name in capitals (found in any letter case); null after an early end.
    std::unique_ptr<VBpdPackageReader> OpenPackage(const std::wstring& file);
    void ReadUnits(VBpdPackageReader& reader);
    void ReadBoundaries(VBpdPackageReader& reader);
    // The work in the main window's transaction, committed retaining; in a transaction of its own when the main
    // window has none open.
    void InMainTransaction(const std::function<void(VIBTransaction&)>& work);
    void DeleteRoadStructure(VIBTransaction& transaction);
    void WriteUnits(int level);
    // The importer's transaction committed retaining, except while it replaces the road's structure.
    void CommitRetaining();
    std::optional<std::int64_t> ExistingUnit(int level, const VUnit& unit, std::int64_t parent);
    void WriteSections(int level);
    void CommitStep();
    void Report();
    // The early end of a package that is missing or does not load: audit row, commit, the reason in the summary.
    void EndEarly(int code, const std::wstring& message, bool log);
    // Comes first in both writing loops, once per unit and once per boundary, refused ones
    // included, so the advances add up to the total given to Progress().Start: 3 units and 5
    // boundaries make 8.
    void Processed()
    {
        run.StopIfAsked();
        run.Progress().Advance();
    }

    VGorsImportRun& run;
    VGorsImportContext& context;
    VIBDatabase& database;
    std::int64_t roadId = 0;
    // Set only when there are units to write; every distance is inserted with it.
    std::int64_t nodId = 0;
    // A full import replaces the road's structure in one transaction, its deletes and all its writes: a run cut
    // short leaves the old structure, never none.
    bool replacingStructure = false;
    // Indexed by level: 0 for ИЧ and ПЧ, then ПЧУ, ПД and ПДБ. The key is the package id, which
    // therefore has to be unique within a level, not over the whole package.
    std::array<std::map<std::int32_t, VUnit>, AdmLevelCount> units;
    // Package id to database id, for units inserted or recognised in this run. A unit without an
    // entry here takes its subordinates and its sections out of the import.
    std::array<std::map<std::int32_t, std::int64_t>, AdmLevelCount> ids;
    // Keyed by the package id of the unit. A multimap, because one unit can have sections on
    // several ways or in several stretches.
    std::array<std::multimap<std::int32_t, VBoundary>, AdmLevelCount> boundaries;
    // Kept by kind and not by level, because level 0 holds two kinds that are reported apart.
    std::array<VCounts, AdmKindCount> counts;
    int icUnits = 0;
    // The ИЧ share of the boundaries on level 0: of 12 with 3 counted here, the log gives 9 to ПЧ.
    int icBoundaries = 0;
    // Insert attempts counted towards the next step commit. WriteUnits starts it again at each
    // level; WriteSections goes on from the value it finds.
    std::uint32_t attempts = 0;
};

std::unique_ptr<VBpdPackageReader> VAdministrationImport::OpenPackage(const std::wstring& file)
{
    const auto found = FindPackageFile(platform::ToPath(context.folder), file + L".00.xml");
    if (!found)
    {
        EndEarly(srv_code::FileMissing, L"Файл " + file + L".00.xml не существует.", false);
        return nullptr;
    }
    // The reader gets the base name as the disk has it, not as it was asked for: a file found as
    // podr.00.xml gives podr once the ending is cut off.
    std::wstring name = platform::ToWide(found->filename());
    name.resize(name.size() - std::wstring(L".00.xml").size());
    auto reader = std::make_unique<VBpdPackageReader>(context.folder, name);
    if (!reader->IsValid())
    {
        EndEarly(srv_code::FileNotLoaded, (boost::wformat(L"Файл %s не загружен") % (file + L".00.xml")).str(), true);
        return nullptr;
    }
    run.ReportLeftOutFiles(*reader);
    return reader;
}

// The commit closes the run's transaction with the report in it, so a caller has to return at
// once. Only a file that is there but does not load goes to the program log as well.
void VAdministrationImport::EndEarly(int code, const std::wstring& message, bool log)
{
    if (log)
        VLogStream(LogLevelError) << message;
    run.Reporter().Report(VSrvKind::Error, code, message);
    database.Commit(run.Transaction());
    context.AppendSummary(GorsAdministrationImporter().title + L": " + message);
}

void VAdministrationImport::Run()
{
    // The frame has opened PODR and checked its road; the boundaries' file must be there too before anything is
    // read.
    if (!FindPackageFile(platform::ToPath(context.folder), L"PODRGR.00.xml"))
        return EndEarly(srv_code::FileMissing, L"Файл PODRGR.00.xml не существует.", false);
    auto podr = OpenPackage(L"PODR");
    if (!podr)
        return;
    // The package names its road by code, while the tables refer to it by id. An answer that is no
    // whole number leaves 0.
    const std::wstring road = QueryFirstValue(context.database, run.Transaction(),
                                              "select first 1 id from adm_road where code = ?",
                                              {MakeTextParam(podr->GetRoadCode())});
    roadId = ParseWholeInt64(road).value_or(0);
    ReadUnits(*podr);
    // Opened after PODR has been read to its end and before the first write to the structure, so a
    // PODRGR that does not load ends the run with the old units and sections in place.
    auto podrgr = OpenPackage(L"PODRGR");
    if (!podrgr)
        return;
    ReadBoundaries(*podrgr);

    std::int32_t total = 0;
    std::size_t unitCount = 0;
    for (int level = 0; level < AdmLevelCount; ++level)
    {
        unitCount += units[level].size();
        total += static_cast<std::int32_t>(units[level].size() + boundaries[level].size());
    }
    run.Progress().Start(static_cast<std::uint32_t>(total));
    // Nothing to write: the road's structure stays as it is.
    if (unitCount != 0)
    {
        // A road that has its default НОД, as every import but the road's first finds it, needs no transaction to
        // make one.
        if (const std::optional<std::int64_t> found = FindDefaultNod(context.database, run.Transaction(), roadId))
            nodId = *found;
        else
            InMainTransaction(
                [this](VIBTransaction& transaction)
                {
                    // Runs in the main window's transaction or in one of its own, not in the
                    // run's, and is committed there before the import goes on. What the search has
                    // to tell is passed on as a refusal.
                    nodId = FindOrMakeDefaultNod(context.database, transaction, roadId,
                                                 [this](const std::wstring& message)
                                                 { run.Reject(VSrvKind::Error, srv_code::NodUnknown, message); });
                });
        // Closes what the run has gathered so far, so that the transaction started next holds only
        // the new structure's work. The default НОД, committed elsewhere by now, is there for the
        // distances to refer to.
        database.Commit(run.Transaction());
        database.StartTransaction(run.Transaction());
        replacingStructure = context.mode == VGorsImportMode::All;
        if (replacingStructure)
            DeleteRoadStructure(run.Transaction());
        // Top level first: WriteUnits looks up parents among the ids of the level above, which
        // must be complete by then.
        for (int level = 0; level < AdmLevelCount; ++level)
            WriteUnits(level);
        // The boundaries go into the periods as they are: clearing a whole period here would take the sections of
        // units that the package does not hold.
        struct VClearingOff
        {
            // Puts the flag back when the block is left, also by an exception out of
            // WriteSections. The context belongs to the caller, who would otherwise go on with
            // clearing switched off.
            bool& flag;
            const bool old;
            ~VClearingOff() { flag = old; }
        } clearing{context.clearData, context.clearData};
        context.clearData = false;
        for (int level = 0; level < AdmLevelCount; ++level)
            WriteSections(level);
    }
    // Reached with an empty package too, so that run also gets its summary and its final commit.
    Report();
}

// Checks each row in the order type, climate, ID, parent and drops it at the first fault, so a row
// gives one message at most. Whether the parent exists is left to WriteUnits, since the parent's
// row may come later in the file.
void VAdministrationImport::ReadUnits(VBpdPackageReader& reader)
{
    VSrvReporter& reporter = run.Reporter();
    // The reader stands on its first row already, so Next is called only after a pass; calling it
    // before the first one would skip a row. A continue still moves on.
    for (bool row = true; row; row = reader.Next())
    {
        run.StopIfAsked();
        // A missing attribute reads as the text NULL here and below. It names no number, so it
        // fails the parsing like any other bad value and shows up readably in the message.
        const std::wstring type = reader.GetAttribute(L"TYPE").value_or(L"NULL");
        const auto kind = AdmKindOf(type);
        if (!kind)
        {
            run.Reject(VSrvKind::Error, srv_code::TypeUnknown, L"Неизвестный тип единицы адм. структуры: " + type);
            continue;
        }
        // An unknown type has left the loop by now: with no kind to count under, it appears in the
        // reports but not in the totals.
        ++counts[*kind].unitsRead;
        VUnit unit;
        unit.number = reader.GetAttribute(L"NUM");
        const std::wstring climate = reader.GetAttribute(L"CLIMATE").value_or(L"NULL");
        // The climate number is a small one: a value outside its range is refused, never wrapped.
        const auto climateValue = ParseWholeInt8(climate);
        if (!climateValue)
        {
            run.Reject(VSrvKind::Error, srv_code::InvalidValue, L"Ошибочный номер климата: " + climate);
            continue;
        }
        unit.climate = *climateValue;
        unit.chief = reader.GetAttribute(L"CHIEF_NAME").value_or(std::wstring());
        const std::wstring id = reader.GetAttribute(L"ID").value_or(L"NULL");
        const auto idValue = ParseWholeInt32(id);
        if (!idValue)
        {
            VLogStream(LogLevelError) << L"Некорректный ID: " << id;
            reporter.Report(VSrvKind::Error, srv_code::BadId, L"Ошибочный ID: " + id);
            continue;
        }
        unit.id = *idValue;
        // A distance has no parent in the package; its kind decides the enu_dist_name_id, and
        // PARENT_ID is not looked at.
        if (AdmLevelOf(*kind) == 0)
            unit.second = AdmDistanceName(*kind);
        else
        {
            const std::wstring parent = reader.GetAttribute(L"PARENT_ID").value_or(L"NULL");
            const auto parentValue = ParseWholeInt32(parent);
            if (!parentValue)
            {
                run.Reject(VSrvKind::Error, srv_code::InvalidValue,
                           std::wstring(L"У ") + AdmKindNames()[*kind] + L" некорректный PARENT_ID: " + parent);
                continue;
            }
            unit.second = *parentValue;
        }
        if (*kind == AdmIch)
            ++icUnits;
        // The first row of a package id wins.
        units[AdmLevelOf(*kind)].emplace(unit.id, std::move(unit));
    }
    const std::wstring found =
        (boost::wformat(L"В PODR.xml найдено: %lu ИЧ; %lu ПЧ; %lu ПЧУ; %lu ПД; %lu ПДБ.") % icUnits %
         (units[0].size() - icUnits) % units[1].size() % units[2].size() % units[3].size())
            .str();
    VLogStream(LogLevelDebug) << found;
    reporter.Report(VSrvKind::Debug, srv_code::Detail, found);
}

void VAdministrationImport::ReadBoundaries(VBpdPackageReader& reader)
{
    // The order carries meaning: the first four values go into the boundary's position by their
    // index, and the fifth, index 4, is the unit's package id.
    static const struct
    {
        const wchar_t* attribute;
        const wchar_t* label;
    } Numbers[] = {{L"BEGIN_KM", L" некорректный начальный километр: "},
                   {L"BEGIN_M", L" некорректный начальный метр: "},
                   {L"END_KM", L" некорректный конечный километр: "},
                   {L"END_M", L" некорректный конечный метр: "},
                   {L"ID", L" некорректный ID: "}};
    for (bool row = true; row; row = reader.Next())
    {
        run.StopIfAsked();
        const std::wstring direction = reader.GetAttribute(L"UP_NOM").value_or(L"NULL");
        // Rows of directions left out of this run go before they are counted, so they do not show
        // up as refused. The same holds for the unknown types below, which are passed over without
        // a message.
        if (!run.KeepsDirection(direction))
            continue;
        const auto kind = AdmKindOf(reader.GetAttribute(L"TYPE").value_or(L"NULL"));
        if (!kind)
            continue;
        ++counts[*kind].boundariesRead;
        VBoundary boundary{{}, direction, reader.GetAttribute(L"PUT_NOM").value_or(L"NULL")};
        std::int32_t id = 0;
        bool valid = true;
        // Stops at the first bad number: with BEGIN_M unreadable, END_KM is not looked at and the
        // row is refused once.
        for (std::size_t i = 0; i < std::size(Numbers) && valid; ++i)
        {
            const std::wstring text = reader.GetAttribute(Numbers[i].attribute).value_or(L"NULL");
            const auto value = ParseWholeInt32(text);
            if (!value)
            {
                valid = false;
                run.Reject(VSrvKind::Error, srv_code::InvalidValue,
                           std::wstring(L"У ") + AdmKindNames()[*kind] + Numbers[i].label + text, boundary.direction,
                           boundary.way);
            }
            else if (i < boundary.position.size())
                boundary.position[i] = *value;
            else
                id = *value;
        }
        if (!valid)
            continue;
        if (*kind == AdmIch)
            ++icBoundaries;
        // Taken in without asking whether the package has such a unit; WriteSections finds that
        // out from the ids.
        boundaries[AdmLevelOf(*kind)].emplace(id, std::move(boundary));
    }
    VLogStream(LogLevelDebug) << L"В PODRGR.xml найдено: " << icBoundaries << L" границ ИЧ; "
                              << boundaries[0].size() - icBoundaries << L" границ ПЧ; " << boundaries[1].size()
                              << L" границ ПЧУ; " << boundaries[2].size() << L" границ ПД; " << boundaries[3].size()
                              << L" границ ПДБ.";
}

void VAdministrationImport::InMainTransaction(const std::function<void(VIBTransaction&)>& work)
{
    VIBTransaction* main = context.mainTransaction.get();
    // A non-zero handle marks an open transaction. The retaining commit makes lasting everything
    // pending in it, the main window's own changes included, and leaves it open for further use.
    if (main != nullptr && main->handle != 0)
    {
        work(*main);
        database.CommitRetaining(*main);
        return;
    }
    VIBTransaction own;
    database.StartTransaction(own);
    // Set up right after the start, before the work can throw; the commit is reached only when the
    // work has returned.
    VIBTransactionGuard exit(database, own);
    work(own);
    exit.Commit();
}

// Takes out all that hangs on the road's distances, inside the transaction that then writes the
// new structure. Each of the four queries has the road's id as its one parameter and reaches the
// road through adm_distantion.
void VAdministrationImport::DeleteRoadStructure(VIBTransaction& transaction)
{
    // The units of the road on each level.
    static const char* const Units[AdmLevelCount] = {
        "select d.id from adm_distantion d where d.adm_road_id = ?",
        "select c.id from adm_pchu c join adm_distantion d on d.id = c.adm_distantion_id where d.adm_road_id = ?",
        "select p.id from adm_pd p join adm_pchu c on c.id = p.adm_pchu_id join adm_distantion d on d.id = "
        "c.adm_distantion_id where d.adm_road_id = ?",
        "select b.id from adm_pdb b join adm_pd p on p.id = b.adm_pd_id join adm_pchu c on c.id = p.adm_pchu_id join "
        "adm_distantion d on d.id = c.adm_distantion_id where d.adm_road_id = ?"};
    // The sections of the units go first, the deepest level first; then the periods that held them and are left
    // without any (periods of other roads stay); the ПЧУ, ПД and ПДБ go with their distances.
    for (int level = AdmLevelCount - 1; level >= 0; --level)
    {
        const std::string table = AdmLevels()[level].borderTable;
        const std::string ofRoad = std::string(" where ") + AdmLevels()[level].unitColumn + " in (" + Units[level] + ")";
        VIBDataHandlerParameter rows;
        // The periods have to be noted before the sections go, because only the sections tell
        // which periods the road used.
        database.QueryWithParams(transaction,
                                 ("select distinct " + table + "_PERIOD_ID from " + table + ofRoad).c_str(),
                                 {IdField(roadId)}, rows);
        database.ExecuteSqlWithParams(transaction, ("delete from " + table + ofRoad).c_str(), {IdField(roadId)});
        // A period goes only when no section is left in it. Say periods 7 and 8 held this road's
        // sections and 7 also holds another road's: 8 is deleted, 7 stays.
        const std::string empty = "delete from " + table + "_PERIOD p where p.id = ? and not exists (select s.id from " +
                                  table + " s where s." + table + "_PERIOD_ID = p.id)";
        for (std::size_t row = 0; row < rows.GetRowCount(); ++row)
            database.ExecuteCachedWithParams(transaction, empty, {IdField(rows.GetField(row, 0).GetInt())});
    }
    // Last of all, since the queries above find their units through the distances; without these
    // they would match nothing and leave the sections behind.
    database.ExecuteSqlWithParams(transaction, "delete from adm_distantion where adm_road_id = ?", {IdField(roadId)});
}

// Called after each insert attempt, successful or not. A partial import commits at the context's
// cadence; while the structure is being replaced this does nothing, which keeps the deletes and
// inserts in one transaction.
void VAdministrationImport::CommitStep()
{
    if (!replacingStructure)
        CountStepCommit(database, run.Transaction(), attempts, context.commitCadence, VStepCommitKind::Restart);
}

// Finds the unit that a partial import failed to insert: same number under the same parent, for a
// distance also the same enu_dist_name_id. A unit without a number is not looked up, as a
// comparison with NULL matches no row in SQL.
std::optional<std::int64_t> VAdministrationImport::ExistingUnit(int level, const VUnit& unit, std::int64_t parent)
{
    static const char* const Queries[AdmLevelCount] = {
        "select first 1 id from adm_distantion where enu_dist_name_id = ? and code = ? and adm_road_id = ?",
        "select first 1 id from adm_pchu where code = ? and adm_distantion_id = ?",
        "select first 1 id from adm_pd where code = ? and adm_pchu_id = ?",
        "select first 1 id from adm_pdb where code = ? and adm_pd_id = ?"};
    if (!unit.number)
        return std::nullopt;
    // The values go in the order of the question marks: level 0 takes the distance name, the
    // number and the road, the others the number and the parent.
    std::vector<VIBField> keys;
    if (level == 0)
        keys.push_back(IdField(unit.second));
    keys.push_back(MakeTextParam(*unit.number));
    keys.push_back(IdField(level == 0 ? roadId : parent));
    return ParseWholeInt64(QueryFirstValue(context.database, run.Transaction(), Queries[level], keys));
}

// Inserts one level through a single statement that is reused from unit to unit. A unit gets its
// entry in the ids when its insert returns an id or, in a partial import, when the database
// already holds it; the next level and the sections build on these entries.
void VAdministrationImport::WriteUnits(int level)
{
    const VAdmLevel& info = AdmLevels()[level];
    VIBStatement insert(context.database, run.Transaction(), info.unitTable);
    // Distances hang on the road and the НОД and need a name; the deeper levels hang on their
    // parent and carry a climate instead.
    if (level == 0)
    {
        insert.AddInt32("enu_dist_name_id", IB_PARAM_REQUIRED);
        insert.AddVarchar("code", IB_PARAM_NULLABLE, 255);
        insert.AddVarchar("name", IB_PARAM_REQUIRED, 255);
        insert.AddVarchar("fio", IB_PARAM_NULLABLE, 255);
        insert.AddInt64("adm_nod_id", IB_PARAM_NULLABLE);
        insert.AddInt64("adm_road_id", IB_PARAM_REQUIRED);
    }
    else
    {
        insert.AddInt64(info.parentColumn, IB_PARAM_REQUIRED);
        insert.AddVarchar("code", IB_PARAM_NULLABLE, 255);
        insert.AddVarchar("fio", IB_PARAM_NULLABLE, 255);
        insert.AddInt32("enu_climate_id", IB_PARAM_NULLABLE);
    }
    insert.AddInt32("id", IB_PARAM_RETURNED);
    insert.Init();
    // The same for all distances, so set once ahead of the loop, which sets only what differs from
    // unit to unit.
    if (level == 0)
    {
        insert.SetParamString("name", Text(L"Не определено"));
        insert.SetParamInt64("adm_nod_id", nodId);
        insert.SetParamInt64("adm_road_id", roadId);
    }
    attempts = 0;
    int notWritten = 0;
    for (const auto& [packageId, unit] : units[level])
    {
        Processed();
        std::int64_t parent = 0;
        if (level > 0)
        {
            // The parent is missing when the package lacks it or when it was itself refused, so a
            // refusal runs down the tree: if ПЧ 5 fails, ПЧУ 20 below it finds no parent, and then
            // neither does ПД 30 below 20.
            const auto found = ids[level - 1].find(unit.second);
            if (found == ids[level - 1].end())
            {
                const std::wstring number = unit.number.value_or(L"NULL");
                static const wchar_t* const Parents[AdmLevelCount] = {L"", L"Нет ПЧ ID", L"Нет ПЧУ №", L"Нет ПД №"};
                run.Reject(VSrvKind::Error, srv_code::ParentMissing,
                           Parents[level] + std::to_wstring(unit.second) + L". " + AdmKindNames()[AdmUnitKind(level)] +
                               L" №" + number + L" не загружен.");
                std::wstring detail;
                if (level == 1)
                    detail = L"dist.id = " + std::to_wstring(unit.second) + L"; PChU.id = " + std::to_wstring(unit.id);
                else if (level == 2)
                {
                    // The ПЧУ has no database id, but its package row may be known and gives the
                    // distance. ПД 30 under ПЧУ 20 with parent 5 logs dist.id = 5, PChU.id = 20,
                    // PD.id = 30; a ПЧУ absent from the package shows 0 for the distance.
                    const auto pchu = units[1].find(unit.second);
                    detail = L"dist.id = " + std::to_wstring(pchu == units[1].end() ? 0 : pchu->second.second) +
                             L"; PChU.id = " + std::to_wstring(unit.second) + L"; PD.id = " + std::to_wstring(unit.id);
                }
                if (!detail.empty())
                {
                    VLogStream(LogLevelDebug) << detail;
                    run.Reporter().Report(VSrvKind::Debug, srv_code::Detail, detail);
                }
                ++notWritten;
                continue;
            }
            parent = found->second;
        }
        // A number that cannot be set costs the whole unit, and so its subordinates and sections,
        // unlike the chief's name below.
        if (!run.SetText(insert, "code", unit.number, {}, {}))
        {
            ++notWritten;
            continue;
        }
        // A chief's name that its column cannot hold is refused alone: the unit goes in without it.
        if (!BindPassportText(insert, "fio", unit.chief.empty() ? std::nullopt : std::optional(unit.chief)))
        {
            run.Reject(VSrvKind::Error, srv_code::InvalidValue,
                       L"Имя руководителя " + RefusedTextReason(insert, "fio", unit.chief) + L": " + unit.chief);
            insert.SetParamNull("fio");
        }
        // Filled on either of two paths, by the insert or by the lookup after a refusal, and still
        // empty when both fail.
        std::optional<std::int64_t> id;
        try
        {
            if (level == 0)
                insert.SetParamInt32("enu_dist_name_id", unit.second);
            else
            {
                insert.SetParamInt64(info.parentColumn, parent);
                insert.SetParamInt32("enu_climate_id", unit.climate);
            }
            insert.Exec();
            // On level 0 the second value is the distance name, which tells ИЧ from ПЧ for the
            // counters.
            const VAdmKind kind = AdmUnitKind(level, unit.second);
            ++counts[kind].unitsWritten;
            // Without the returned id the row is in the table, yet nothing can be attached to it
            // in this run.
            if (!insert.IsOutNull("id"))
                id = insert.GetOutInt("id");
            else
            {
                VLogStream(LogLevelDebug) << "No ID returned on insert " << info.debugName << ".";
                ++notWritten;
            }
        }
        catch (const VException& error)
        {
            // A partial import takes a refused unit for one that the database holds already.
            if (context.mode != VGorsImportMode::All)
                id = ExistingUnit(level, unit, parent);
            // A full import comes here without a lookup: the road's old units are deleted, so a
            // refusal there means a real failure. A unit found by the lookup passes quietly and
            // does not raise the written count.
            if (!id)
            {
                VLogStream(LogLevelError) << error.GetFullText();
                run.Reporter().Report(VSrvKind::Error, srv_code::InsertRefused, error.GetDetails());
                ++notWritten;
                if (context.mode != VGorsImportMode::All)
                    VLogStream(LogLevelDebug)
                        << L"Не найден ID "
                        << (level == 0 ? std::wstring(L"ИЧ/ПЧ") : AdmKindNames()[AdmUnitKind(level)])
                        << L" при частичном импорте";
            }
        }
        if (id)
            ids[level].emplace(packageId, *id);
        CommitStep();
    }
    VLogStream(LogLevelDebug) << "Not inserted " << info.debugName << " count: " << notWritten;
    // The distances end without a commit of their own here; in a partial import, what the step
    // commits left open goes with the commit after the next level.
    if (level > 0)
        CommitRetaining();
}

void VAdministrationImport::CommitRetaining()
{
    if (!replacingStructure)
        database.CommitRetaining(run.Transaction());
}

// Inserts the sections of one level. It needs the ids of that level, and the period for the
// section's direction and way comes from the run.
void VAdministrationImport::WriteSections(int level)
{
    const VAdmLevel& info = AdmLevels()[level];
    const VPeriodTable table = PeriodTableOf(info.borderTable);
    const std::string periodColumn = table.PeriodColumn();
    VIBStatement insert(context.database, run.Transaction(), table.dataTable);
    insert.AddInt64(info.unitColumn, IB_PARAM_REQUIRED);
    insert.AddInt64(periodColumn, IB_PARAM_REQUIRED);
    static const char* const Columns[] = {"start_km", "start_m", "end_km", "end_m"};
    for (const char* column : Columns)
        insert.AddInt32(column, IB_PARAM_REQUIRED);
    insert.Init();
    const std::string clear = "delete from " + table.dataTable + " where " + info.unitColumn + " = ? and " +
                              periodColumn + " = ?";
    std::set<std::int64_t> cleared;
    for (const auto& [packageId, boundary] : boundaries[level])
    {
        Processed();
        const auto unit = ids[level].find(packageId);
        // The unit was refused or is not in the package, so its section has nothing to belong to.
        // For distances this goes through the run's refusals, for deeper levels to the program log
        // only.
        if (unit == ids[level].end() || unit->second < 1)
        {
            const std::wstring message = AdmUnitMissingText(info, packageId);
            if (level == 0)
                run.Reject(VSrvKind::Error, srv_code::ParentMissing, message);
            else
                VLogStream(LogLevelError) << message;
            continue;
        }
        // Without a period the section is skipped; it stays counted as read and so enters the
        // refused rows.
        const auto period = run.Period(table, boundary.direction, boundary.way);
        if (!period)
            continue;
        // Only a partial import clears here, as a full one has deleted the road's sections
        // already. The set's insert reports true just the first time a database id comes up, so a
        // unit with three boundaries is cleared before its first, and the other two do not remove
        // what this run has written.
        if (context.mode != VGorsImportMode::All && cleared.insert(unit->second).second)
            database.ExecuteCachedWithParams(run.Transaction(), clear, {IdField(unit->second), IdField(*period)});
        // A refused section is logged and reported, and the loop goes on with the next one.
        try
        {
            insert.SetParamInt64(info.unitColumn, unit->second);
            insert.SetParamInt64(periodColumn, *period);
            for (std::size_t i = 0; i < boundary.position.size(); ++i)
                insert.SetParamInt32(Columns[i], boundary.position[i]);
            insert.Exec();
            // The lookup cannot fail: the ids of level 0 are filled only with package ids taken
            // from the units of level 0.
            const VAdmKind kind = AdmUnitKind(level, level == 0 ? units[0].at(packageId).second : 0);
            ++counts[kind].boundariesWritten;
        }
        catch (const VException& error)
        {
            VLogStream(LogLevelError) << error.GetFullText();
            if (level > 0)
                VLogStream(LogLevelDebug).WriteString(insert.GetTextWithValues());
            run.Reporter().Report(VSrvKind::Error, srv_code::InsertRefused, error.GetDetails());
        }
        CommitStep();
    }
}

// Gives one line per kind to the audit, the log and the summary. With 10 units read and 8 written,
// 12 boundaries read and 11 written, the line says 8 из 10 (границ 11 из 12) and the refused rows
// grow by 3.
void VAdministrationImport::Report()
{
    std::wstring block = L"Элементов адм. структуры:";
    for (int kind = 0; kind < AdmKindCount; ++kind)
    {
        const VCounts& count = counts[kind];
        const std::wstring line =
            (boost::wformat(L"%s: %d из %d (границ %d из %d)") % AdmKindNames()[kind] % count.unitsWritten %
             count.unitsRead % count.boundariesWritten % count.boundariesRead)
                .str();
        run.Reporter().ReportInfo(L"Импортировано " + line);
        VLogStream(LogLevelInfo) << L"Импортировано " << line;
        block += L"\n     \u2022 " + line;
        // Units and boundaries read and not written were refused: the run is not done.
        context.refusedRows += std::max(0, count.unitsRead - count.unitsWritten) +
                               std::max(0, count.boundariesRead - count.boundariesWritten);
    }
    context.AppendSummary(block);
    // Comes after the report lines. For a full import this is the commit that makes the new
    // structure lasting; an exception before it leaves the replacement uncommitted.
    database.Commit(run.Transaction());
}

// A plain function for the importer's description to point to. The object lives for this one call,
// so no state passes from one run to the next.
void ImportAdministration(VGorsImportRun& run)
{
    VAdministrationImport(run).Run();
}
} // namespace

const VGorsImporter& GorsAdministrationImporter()
{
    // Built on the first call and shared from then on, so the returned reference stays valid;
    // EndEarly takes the title for its summary from here as well.
    static const VGorsImporter importer{L"GORS_ImportAdm",
                                        L"podr",
                                        L"Административная структура",
                                        L"Подготовка к загрузке административной структуры...",
                                        L"Импорт административной структуры: ",
                                        ImportAdministration,
                                        nullptr,
                                        L"adm"};
    return importer;
}
