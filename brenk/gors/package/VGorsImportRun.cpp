#include "brenk/gors/package/VGorsImportRun.h"
#include "brenk/gors/package/VGorsPackageChecks.h"

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/log/WriteLog.h"
#include "baselib/strlib/CurrentError.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "brenk/passport/PassportColumn.h"
#include "brenk/passport/PassportText.h"
#include "brenk/passport/VImportRun.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBField.h"
#include "dblib/dblib/VIBStatement.h"

#include <boost/algorithm/string.hpp>
#include <boost/format.hpp>

#include <algorithm>
#include <limits>
#include <set>

namespace
{
// The rows of a block of a commit step sent while the loop reads the step's next rows: a quarter of the step, no
// fewer than an EXECUTE BLOCK takes and at most 256, so that the step's first rows reach the server soon and the
// first row of a way, whose period is looked up once the block on its way has landed, waits little.
std::size_t StreamedBlock(std::uint32_t cadence)
{
    return std::clamp<std::size_t>(cadence / 4, VIBStatementBatch::kRows, 256);
}
} // namespace

bool ModeKeeps(const VGorsImportContext& context, std::int32_t directionType, const std::wstring& directionCode)
{
    switch (context.mode)
    {
    case VGorsImportMode::All:
        return true;
    case VGorsImportMode::MainOnly:
        return directionType == gors_direction::Main;
    case VGorsImportMode::StationOnly:
        return directionType != gors_direction::Main && directionType != gors_direction::Other;
    case VGorsImportMode::OneDirection:
        return directionCode == context.chosenDirectionCode;
    }
    return false;
}

VGorsImportRun::VGorsImportRun(VGorsImportContext& context, VImportCounter& progress, const VGorsImporter& importer,
                               std::stop_token stop)
    : context(context), progress(progress), importer(importer), stop(std::move(stop)), hold(*context.database),
      unfinished(*context.database, transaction),
      // Every block is cut by the run (SendQueued, Commit): the batch sends none of itself.
      batch(
          *context.database, transaction,
          [this](char&, const std::exception_ptr& refusal)
          {
              if (refusal)
                  stepRefused = true;
          },
          std::numeric_limits<std::size_t>::max())
{
    context.database->StartTransaction(transaction);
    const std::wstring entity = importer.auditEntity != nullptr ? importer.auditEntity : importer.entity;
    reporter = std::make_unique<VSrvReporter>(false, context.importNumber, WStringToString(entity), context.database,
                                              transaction, &context.ways, &context.auditRefused);
}

// The block on its way ends (the batch goes first) before the members it uses go; a run that did not settle it was
// broken, and its failure is the break's.
VGorsImportRun::~VGorsImportRun() = default;

bool VGorsImportRun::EndEarly(int code, const std::wstring& message, bool log)
{
    if (log)
        VLogStream(LogLevelError) << message;
    reporter->Report(VSrvKind::Error, code, message);
    context.database->Commit(transaction);
    context.AppendSummary(importer.title + L": " + message);
    return false;
}

bool VGorsImportRun::Open()
{
    VLogStream(LogLevelDebug) << L">>>" << importer.function << L"()";
    // The package read whole: ahead by the driver, or here.
    VGorsCheckedPackage package = context.packages != nullptr ? context.packages->Take(importer)
                                                              : CheckGorsPackage(context.folder, importer);
    const std::wstring& firstFile = package.firstFile;
    if (!package.reader)
        return EndEarly(srv_code::FileMissing, L"Файл " + firstFile + L" не существует.", false);
    reader = std::move(package.reader);
    if (!reader->IsValid())
        return EndEarly(srv_code::FileNotLoaded, (boost::wformat(L"Файл %s не загружен") % firstFile).str(), true);
    reporter->SetVersion(reader->GetVersion());
    // Told before anything else can end the run early: a file left out is told whatever ends the step.
    ReportLeftOutFiles(*reader);
    // The key of a row that the importer's checks refuse has one value more (VGorsImporter::tries): its way is taken
    // for it as for the others, but it makes no insert.
    for (std::size_t i = 0; i < reader->Keys().size() && i < reader->KeyRows().size(); ++i)
        if (const std::vector<std::wstring>& key = reader->Keys()[i]; key.size() == 2 || key.size() == 3)
        {
            const std::wstring name = key[0] + L" - " + key[1];
            const auto type = context.directionTypes.find(key[0]);
            if (key.size() == 2 && type != context.directionTypes.end() && ModeKeeps(context, type->second, key[0]) &&
                context.ways.contains(name))
                for (const VPackageKeys::VRowRun& run : reader->KeyRows()[i])
                    attemptedRuns.emplace_back(run, name);
            std::vector<VPackageKeys::VRowRun>& runs = rowsOfWay[name];
            runs.insert(runs.end(), reader->KeyRows()[i].begin(), reader->KeyRows()[i].end());
        }
    std::sort(attemptedRuns.begin(), attemptedRuns.end(),
              [](const auto& a, const auto& b) { return a.first.first < b.first.first; });

    VIBDataHandlerParameter road;
    context.database->QueryWithParams(transaction, "select first 1 id from adm_road where code = ?",
                                      {MakeTextParam(reader->GetRoadCode())}, road);
    if (road.GetRowCount() == 0)
        return EndEarly(srv_code::RoadUnknown,
                        (boost::wformat(L"В БД ВЕЛТА отсутствует дорога с номером %s") % reader->GetRoadCode()).str(),
                        true);
    roadId = road.GetField(0, 0).GetInt();

    packageRows = reader->GetRowCount();
    const std::int32_t counted = reader->GetCountedRows();
    // The rows of the files left out may belong to any way: clearing a way's rows before its new ones come would
    // lose what those files held.
    if (context.clearData && reader->Failed())
        return EndEarly(srv_code::FileNotLoaded,
                        (boost::wformat(L"Не загружено файлов пакета: %d из %d. Данные не очищены и не "
                                        L"загружены: 0 из %d") %
                         leftOutFiles % packageFiles % counted)
                            .str(),
                        true);
    progress.Start(static_cast<std::uint32_t>(counted));
    return true;
}

void VGorsImportRun::ReportLeftOutFiles(const VBpdPackageReader& package)
{
    packageFiles += package.GetFileCount();
    // Told here, at the package's step, however early the read-ahead read it.
    for (const VPackageFileProblem& problem : package.Problems())
    {
        ++leftOutFiles;
        VLogStream(LogLevelError) << problem.reason;
        reporter->Report(VSrvKind::Error,
                         problem.fault == VPackageFileFault::Missing ? srv_code::FileMissing : srv_code::FileNotLoaded,
                         PackageFileProblemText(problem));
    }
}

std::wstring PackageFileProblemText(const VPackageFileProblem& problem)
{
    switch (problem.fault)
    {
    case VPackageFileFault::Missing:
        return L"Файл " + problem.file + L" не существует.";
    case VPackageFileFault::Broken:
        return (boost::wformat(L"Файл %s не загружен") % problem.file).str();
    case VPackageFileFault::Stale:
        return (boost::wformat(L"Файл %s не загружен: номер пакета %d вместо %d") % problem.file % problem.number %
                problem.expected)
            .str();
    }
    return {};
}

void VGorsImportRun::StopIfAsked() const
{
    StopImportIfAsked(stop);
}

bool VGorsImportRun::NextRow()
{
    StopIfAsked();
    // The reader stands on the first row after Open; each call moves one on, the first one to that row. The walk
    // gives the rows that Open counted and ends whole where the package ended then: a file that broke off since,
    // or gives fewer rows or more, changed under the run, and what this run wrote of the package goes back.
    const bool onRow = walked == 0 || reader->Next();
    if (onRow != (walked < packageRows) || reader->BrokeOff())
    {
        // What the importer's frames undo on the way out reaches the database after the step on its way there.
        Settle();
        throw VSIMPLE_EXCEPTION(L"Пакет изменился во время импорта", L"");
    }
    if (!onRow)
        return false;
    // A row that went no further than its period lookup replaces nothing, and has no way of its own yet.
    replacing.clear();
    rowWay = 0;
    rowKey = nullptr;
    ++walked;
    // The rows done count as the total does: those of the importer's rows alone when it shares its package.
    if (importer.counts == nullptr || importer.counts(*reader))
    {
        ++countedWalked;
        progress.Advance();
    }
    return true;
}

std::optional<std::wstring> VGorsImportRun::Attribute(const std::wstring& name) const
{
    return reader->GetAttribute(name);
}

std::wstring VGorsImportRun::DirectionCode() const
{
    return Attribute(L"UP_NOM").value_or(std::wstring());
}

std::wstring VGorsImportRun::WayCode() const
{
    return Attribute(L"PUT_NOM").value_or(std::wstring());
}

bool VGorsImportRun::KeepsDirection(const std::wstring& directionCode)
{
    const auto type = context.directionTypes.find(directionCode);
    if (type == context.directionTypes.end())
    {
        Reject(VSrvKind::Warning, srv_code::DirectionUnknown,
               L"Не удалось определить тип направления " + directionCode + L". Направление не загружено.");
        return false;
    }
    return ModeKeeps(context, type->second, directionCode);
}

void VGorsImportRun::ReplaceStored(const std::string& key, const std::string& rows, const std::vector<VIBField>& values,
                                   const std::wstring& kept)
{
    stored.try_emplace(key, VStoredRows{rows, values, kept});
    Attach(key);
}

void VGorsImportRun::Attach(const std::string& key)
{
    if (stored.count(key) != 0 && std::find(replacing.begin(), replacing.end(), key) == replacing.end())
        replacing.push_back(key);
}

const VGorsImportRun::VPlaceColumns& VGorsImportRun::PlaceColumns(const std::string& table)
{
    auto columns = placeColumns.find(table);
    if (columns != placeColumns.end())
        return columns->second;
    Await();
    // The table's columns, read at once.
    VIBDataHandlerParameter rows;
    context.database->QueryWithParams(
        transaction, "select trim(rdb$field_name) from rdb$relation_fields where rdb$relation_name = ?",
        {MakeTextParam(LatinUpperCase(StringToWString(table)))}, rows);
    std::set<std::wstring> names;
    for (std::size_t row = 0; row < rows.GetRowCount(); ++row)
        names.insert(ReadText(rows, row, 0));
    const auto has = [&names](const char* column) { return names.count(StringToWString(column)) != 0; };
    // A row starts at START_KM and START_M where the table has them, else at KM and M (a switch) or KM and
    // START_M (a non-standard kilometre); it ends at END_KM and END_M where the table has them.
    VPlaceColumns found;
    const bool ranges = has("START_KM");
    found.startKm = ranges ? "start_km" : "km";
    found.startM = ranges || has("START_M") ? "start_m" : "m";
    if (has("END_KM") && has("END_M"))
    {
        found.endKm = "end_km";
        found.endM = "end_m";
    }
    found.id = has("ID") && has(ranges ? "START_KM" : "KM");
    // A non-standard kilometre is one row of a kilometre in a period, whatever metre it starts at.
    found.keyedByKm = !ranges && found.startM == "start_m";
    found.road = names.count(LatinUpperCase(StringToWString(RoadColumn))) != 0;
    return placeColumns.emplace(table, std::move(found)).first->second;
}

void VGorsImportRun::Track(VStoredRows& rows, const std::string& table, bool none)
{
    const VPlaceColumns& columns = PlaceColumns(table);
    if (!columns.id)
        return;
    rows.tracked = true;
    rows.table = table;
    rows.columns = columns;
    if (none)
        return;
    const std::string start = "coalesce(t." + columns.startKm + ", 0), coalesce(t." + columns.startM + ", 0)";
    const std::string end =
        columns.endKm.empty() ? start : "coalesce(t." + columns.endKm + ", 0), coalesce(t." + columns.endM + ", 0)";
    VIBDataHandlerParameter found;
    context.database->QueryCachedWithParams(transaction, "select t.id, " + start + ", " + end + " from " + rows.rows,
                                            rows.values, found);
    for (std::size_t row = 0; row < found.GetRowCount(); ++row)
    {
        const VGorsStretch at{
            static_cast<std::int32_t>(found.GetField(row, 1).GetInt()), found.GetField(row, 2).GetDouble(),
            static_cast<std::int32_t>(found.GetField(row, 3).GetInt()), found.GetField(row, 4).GetDouble()};
        rows.byStart.emplace(StartKey(columns, at), rows.storedRows.size());
        rows.storedRows.push_back({found.GetField(row, 0).GetInt(), at});
    }
    rows.left = rows.storedRows.size();
}

const std::vector<std::string>& VGorsImportRun::InsertColumns(const std::string& text)
{
    // The insert names its columns in its text, in the order of its values: "INSERT INTO T(a, b) values(".
    auto known = insertColumns.find(text);
    if (known != insertColumns.end())
        return known->second;
    std::vector<std::string> found;
    const std::size_t open = text.find('(');
    const std::size_t close = open == std::string::npos ? open : text.find(')', open);
    if (close != std::string::npos)
        boost::algorithm::split(found, text.substr(open + 1, close - open - 1), boost::algorithm::is_any_of(","));
    for (std::string& name : found)
        boost::algorithm::trim(name);
    return insertColumns.emplace(text, std::move(found)).first->second;
}

std::optional<VGorsStretch> VGorsImportRun::RowPlace(const VRowToWrite& row)
{
    const VPlaceColumns& columns = PlaceColumns(row.table);
    const std::vector<std::string>& names = InsertColumns(row.text);
    const std::vector<VIBField>& values = row.values;
    const auto value = [&](const std::string& column) -> std::optional<double>
    {
        const auto found = std::find(names.begin(), names.end(), column);
        if (column.empty() || found == names.end())
            return std::nullopt;
        const VIBField& field = values.at(static_cast<std::size_t>(found - names.begin()));
        return field.IsNull() ? 0.0 : field.GetDouble();
    };
    const auto startKm = value(columns.startKm);
    const auto startM = value(columns.startM);
    if (!startKm || !startM)
        return std::nullopt;
    const auto endKm = value(columns.endKm);
    const auto endM = value(columns.endM);
    VGorsStretch at{static_cast<std::int32_t>(*startKm), *startM, static_cast<std::int32_t>(*startKm), *startM};
    if (endKm && endM)
    {
        at.endKm = static_cast<std::int32_t>(*endKm);
        at.endM = *endM;
    }
    return at;
}

std::vector<std::size_t> VGorsImportRun::ReplacedBy(const VStoredRows& rows, const VGorsStretch& at)
{
    std::set<std::size_t> found;
    const VPlaceColumns& columns = PlaceColumns(rows.table);
    const auto [first, last] = rows.byStart.equal_range(StartKey(columns, at));
    for (auto row = first; row != last; ++row)
        found.insert(row->second);
    if (!columns.endKm.empty())
    {
        // The stored rows that share metres with the row: the one that starts before it and those that start on
        // it (a period's rows do not overlap one another).
        const VGorsStretch mine = Ordered(at);
        auto row = rows.byStart.lower_bound(std::make_pair(mine.startKm, mine.startM));
        if (row != rows.byStart.begin())
            --row;
        for (; row != rows.byStart.end() && Before(row->first.first, row->first.second, mine.endKm, mine.endM); ++row)
            if (Overlap(rows.storedRows[row->second].at, mine))
                found.insert(row->second);
    }
    std::vector<std::size_t> left;
    for (const std::size_t index : found)
        if (!rows.storedRows[index].gone)
            left.push_back(index);
    return left;
}

std::pair<std::int32_t, double> VGorsImportRun::StartKey(const VPlaceColumns& columns, const VGorsStretch& at)
{
    return {at.startKm, columns.keyedByKm ? 0.0 : at.startM};
}

void VGorsImportRun::Reject(VSrvKind kind, int code, const std::wstring& message, const std::wstring& directionCode,
                            const std::wstring& wayCode)
{
    // The audit rows keep the order of the rows: those queued before are answered first, but for a check's
    // refusal of a row's value, whose place the importer gives next (RefuseRow) for the queued rows to respect.
    if (code != srv_code::InvalidValue)
        RunStep();
    else
        Settle();
    if (kind == VSrvKind::Error)
        ++refusedRows;
    VLogStream(kind == VSrvKind::Warning ? LogLevelWarn : LogLevelError) << message;
    reporter->Report(kind, code, message, directionCode, wayCode);
}

bool VGorsImportRun::SetText(VIBStatement& statement, const std::string& column,
                             const std::optional<std::wstring>& text, const std::wstring& directionCode,
                             const std::wstring& wayCode)
{
    if (BindPassportText(statement, column, text))
        return true;
    Reject(VSrvKind::Error, srv_code::InvalidValue, RefusedText(statement, column, *text), directionCode, wayCode);
    return false;
}

bool VGorsImportRun::Insert(VIBStatement& statement, const std::wstring& directionCode, const std::wstring& wayCode)
{
    const bool written = Execute(statement, directionCode, wayCode);
    if (written)
        ++inserted;
    CommitStep();
    return written;
}

void VGorsImportRun::Queue(VIBStatement& statement, const std::wstring& directionCode, const std::wstring& wayCode)
{
    queued.push_back({statement.GetTable(), statement.GetText(), statement.GetValues(), directionCode, wayCode,
                      std::move(replacing), reporter->RowPosition(), true, walked, rowKey});
    MarkOnOtherRoad(queued.back());
    replacing.clear();
    CommitStep();
    // A block queued goes while the loop reads the next, unless a member took the step's blocks back.
    if (!unstreamed &&
        queued.size() >= (serverIdle ? VIBStatementBatch::kRows : StreamedBlock(context.commitCadence)))
        SendBlock();
}

bool VGorsImportRun::Update(const std::string& sql, const std::vector<VIBField>& values,
                            const std::wstring& directionCode, const std::wstring& wayCode)
{
    RunStep();
    if (refusedWays.contains(directionCode + L" - " + wayCode))
        return false;
    bool written = true;
    try
    {
        context.database->ExecuteCachedWithParams(transaction, sql, values, VFirstExecution::Prepared);
        ++inserted;
    }
    catch (const VException& error)
    {
        // A refused statement changes nothing: the server takes back its work as a whole.
        written = false;
        ++refusedRows;
        VLogStream(LogLevelError) << error.GetFullText();
        reporter->Report(VSrvKind::Error, srv_code::InsertRefused, error.GetDetails(), directionCode, wayCode, sql);
    }
    CommitStep();
    return written;
}

void VGorsImportRun::KeepStored(const std::wstring& kept, VKeptBy by)
{
    keptRows.emplace_back(kept, by);
}

void VGorsImportRun::RefuseRow(const VPeriodTable& table, const std::wstring& directionCode,
                               const std::wstring& wayCode, const std::optional<VGorsStretch>& at)
{
    Settle();
    ++refusedRows;
    if (Period(table, directionCode, wayCode))
        RefuseReplacing(at);
}

void VGorsImportRun::RefuseAnywhere(VStoredRows& rows, VKeptBy by) const
{
    rows.Refused(by, walked);
    rows.refusedAt.emplace_back(std::nullopt);
}

void VGorsImportRun::RefuseReplacing(const std::optional<VGorsStretch>& at)
{
    Settle();
    for (const std::string& key : replacing)
    {
        VStoredRows& rows = stored.at(key);
        if (rows.tracked)
        {
            rows.Refused(VKeptBy::Check, walked);
            rows.refusedAt.push_back(at);
        }
        else if (!rows.replaced)
            rows.Refused(VKeptBy::Check, walked);
    }
    replacing.clear();
}

void VGorsImportRun::CountKept()
{
    RunStep();
    // The stored row is the replacement: the rows that it replaces go now (a period's rows one by one at the end).
    for (const std::string& key : replacing)
        if (VStoredRows& rows = stored.at(key); !rows.replaced)
        {
            if (!rows.tracked)
                context.database->ExecuteCachedWithParams(transaction, "delete from " + rows.rows, rows.values);
            rows.replaced = true;
        }
    replacing.clear();
    ++inserted;
}

bool VGorsImportRun::Execute(VIBStatement& statement, const std::wstring& directionCode, const std::wstring& wayCode)
{
    RunStep();
    if (refusedWays.contains(directionCode + L" - " + wayCode))
    {
        replacing.clear();
        return false;
    }
    VRowToWrite row{statement.GetTable(), statement.GetText(), statement.GetValues(), directionCode, wayCode,
                    std::move(replacing), std::nullopt, false, walked, rowKey};
    replacing.clear();
    // A row marked with the package's road goes as its text with that column.
    if (MarkOnOtherRoad(row))
        return ExecuteRowText(row);
    return ExecuteRow(
        row, [&] { statement.Exec(); }, [&] { return statement.GetTextWithValues(); });
}

void VGorsImportRun::CountAttempts(int count)
{
    CommitStep(count);
}

void VGorsImportRun::CommitStep(int count)
{
    if (!StepCommitDue(attempts, context.commitCadence, count))
        return;
    // Queued rows go to the server beside the reading of the next step's, and are committed there; the step counts
    // its commit once its ways are taken (HandOffStep), so that a way taken for its last rows is taken again after.
    if (!queued.empty() || streaming)
    {
        HandOffStep();
        return;
    }
    ++commits;
    unstreamed = false;
    Await();
    ::CommitStep(*context.database, transaction, VStepCommitKind::Restart);
}

void VGorsImportRun::Finish(const std::wstring& countWords)
{
    // The queued rows count once they are written, those deferred to the end too.
    RunStep();
    WriteDeferred();
    Finish(countWords, inserted, static_cast<std::int32_t>(progress.Look().total));
}

void VGorsImportRun::WriteDeferred()
{
    if (deferred.empty())
        return;
    queued = std::exchange(deferred, {});
    for (VRowToWrite& row : queued)
        row.deferrable = false;
    PendTakesOfQueued();
    RunStep();
}

void VGorsImportRun::ReleaseTold() noexcept
{
    if (told.rows.empty() && told.plan.statements.empty())
        return;
    try
    {
        releaser.Start([spent = std::make_shared<VStepInFlight>(std::exchange(told, {}))]() mutable { spent.reset(); });
    }
    catch (const std::exception&)
    {
        // No thread (or no memory for the job): the rows went here, with the job that did not start.
    }
}

void VGorsImportRun::CollectKeptStored()
{
    for (const auto& [key, rows] : stored)
    {
        if (rows.tracked)
        {
            // Every row of the key refused: the stored rows stay as they were.
            if (!rows.replaced)
            {
                if (rows.refused && !rows.storedRows.empty())
                    keptRows.emplace_back(rows.kept, *rows.refused);
                continue;
            }
            std::vector<std::int64_t> replacedIds;
            bool kept = false;
            for (const VStoredRow& row : rows.storedRows)
            {
                if (row.gone)
                    continue;
                const bool meetsRefused =
                    std::any_of(rows.refusedAt.begin(), rows.refusedAt.end(),
                                [&](const std::optional<VGorsStretch>& at) { return !at || Replaces(*at, row.at); });
                if (meetsRefused)
                    kept = true;
                else
                    replacedIds.push_back(row.id);
            }
            DeleteByIds(rows.table, replacedIds);
            if (kept)
                keptRows.emplace_back(rows.kept, rows.refused.value_or(VKeptBy::Database));
            continue;
        }
        if (rows.replaced || !rows.refused)
            continue;
        const std::string count = "select count(*) from " + rows.rows;
        VIBDataHandlerParameter found;
        context.database->QueryCachedWithParams(transaction, count, rows.values, found);
        if (found.GetField(0, 0).GetInt() != 0)
            keptRows.emplace_back(rows.kept, *rows.refused);
    }
}

void VGorsImportRun::Finish(const std::wstring& countWords, std::int32_t written, std::int32_t total)
{
    RunStep();
    WriteDeferred();
    ReleaseTold();
    TakeWaysForTheEnd();
    CollectKeptStored();
    // By what refused their replacements: the database, a check, a way held by another program.
    std::int32_t kept[3] = {};
    for (const auto& [text, by] : keptRows)
    {
        Reject(VSrvKind::Error,
               by == VKeptBy::Database ? srv_code::InsertRefused
               : by == VKeptBy::Check  ? srv_code::InvalidValue
                                       : srv_code::NoCurrentPeriod,
               text);
        ++kept[static_cast<int>(by)];
    }
    context.keptStored += kept[0] + kept[1] + kept[2];
    context.refusedRows += refusedRows;
    std::wstring line = (boost::wformat(L"%s: %d из %d") % countWords % written % total).str();
    const std::pair<VKeptBy, const wchar_t*> headings[] = {
        {VKeptBy::Database, L", не заменено из-за отказа базы данных: %d (прежние данные сохранены)"},
        {VKeptBy::Check, L", не заменено из-за отказа проверки: %d (прежние данные сохранены)"},
        {VKeptBy::Busy, L", не заменено, путь занят другой программой: %d (прежние данные сохранены)"}};
    for (const auto& [by, heading] : headings)
        if (kept[static_cast<int>(by)] != 0)
            line += (boost::wformat(heading) % kept[static_cast<int>(by)]).str();
    if (leftOutFiles != 0)
        line += (boost::wformat(L", не загружено файлов: %d из %d") % leftOutFiles % packageFiles).str();
    reporter->ReportInfo(L"Импортировано " + line);
    VLogStream(LogLevelInfo) << L"Импортировано " << line;
    context.AppendSummary(line);
    context.database->Commit(transaction);
}

void VGorsImportRun::DropStep() noexcept
{
    try
    {
        batch.Settle();
    }
    catch (...)
    {
        WriteLog(LogLevelError, CurrentExceptionText(VErrorText::FullText));
    }
    inFlight = false;
    flight = {};
    streamed = {};
    told = {};
    streaming = false;
    unstreamed = false;
    queued.clear();
    deferred.clear();
    takenInStep.clear();
}

void VGorsImportRun::Break(const std::wstring& message)
{
    // The step on its way to the server ends before the rollback; what it wrote goes back with the rest.
    DropStep();
    if (transaction.handle != 0)
        context.database->Rollback(transaction);
    context.database->StartTransaction(transaction);
    reporter->Report(VSrvKind::Error, srv_code::ImportBroken, message);
    context.database->Commit(transaction);
}

void RunGorsImporter(VGorsImportContext& context, VImportCounter& progress, const VGorsImporter& importer,
                     std::stop_token stop) noexcept
{
    struct VFinished
    {
        VImportCounter& progress;
        ~VFinished() { progress.Finish(); }
    } finished{progress};
    std::unique_ptr<VGorsImportRun> run;
    GuardImportWork(
        importer.function,
        [&]
        {
            run = std::make_unique<VGorsImportRun>(context, progress, importer, stop);
            if (run->Open())
                importer.rows(*run);
        },
        [&](const std::wstring& message)
        {
            if (run)
                run->Break(message);
        },
        [&](const std::wstring& message) { context.AppendSummary(importer.title + L": " + message); });
}
