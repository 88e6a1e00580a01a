#include "brenk/ekasui/EkasuiEntityImport.h"

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "brenk/ekasui/EkasuiVersions.h"
#include "brenk/passport/PassportFolder.h"
#include "brenk/passport/PassportPeriods.h"
#include "brenk/passport/PassportText.h"
#include "brenk/passport/VEkasuiXmlReader.h"
#include "brenk/passport/VSrvReporter.h"
#include "dblib/dbfunc/DbHelperQueries.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBException.h"
#include "dblib/dblib/VIBField.h"
#include "dblib/dblib/VIBStatement.h"
#include "dblib/dblib/VIBTransaction.h"

#include <boost/format.hpp>

#include <wx/log.h>

#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <utility>

namespace
{
const wchar_t Missing[] = L"NULL";
// An update package of an entity that takes full imports only.
constexpr int UpdateRefused = -32768;
// The audit code of a row whose way cannot be had, in a table of ways.
constexpr int WayUnknown = -17;

VIBField Int32Param(std::int32_t value)
{
    VIBField field;
    field.Assign(SQL_LONG, &value, 0);
    return field;
}

VIBField Int64Param(std::int64_t value)
{
    VIBField field;
    field.Assign(SQL_INT64, &value, 0);
    return field;
}

// A decimal metre rounded half away from zero; none when it is no number or leaves 32 bits.
std::optional<std::int32_t> RoundedMetre(const std::wstring& text)
{
    const auto metre = ParseDecimalText(text);
    if (!metre)
        return std::nullopt;
    const double whole = std::round(*metre);
    if (whole < std::numeric_limits<std::int32_t>::min() || whole > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(whole);
}

// The row being imported: its way, its texts for messages and its own position.
struct VEkasuiRow
{
    std::wstring direction;
    std::wstring way;
    std::wstring key;
    // The ROWSTAMP text as the messages quote it ("NULL" when missing) and as the audit rows store it (only a
    // whole number, else nothing).
    std::wstring rowstamp;
    std::wstring storedRowstamp;
    std::optional<std::pair<std::int32_t, std::int32_t>> position;
};

class VEkasuiEntityRun
{
public:
    VEkasuiEntityRun(VEkasuiEntityContext& context, VIBTransaction& transaction, const VEkasuiEntity& entity)
        : context(context), entity(entity), transaction(transaction),
          reporter(context.updateMode, context.importNumber, WStringToString(entity.entity), context.database,
                   transaction, &context.ways),
          periodTable(PeriodTableOf(entity.table)),
          periodColumn(entity.wayColumn.empty() ? periodTable.periodTable + "_id" : entity.wayColumn)
    {
    }

    void Run()
    {
        // A package file that does not load shows nothing of the toolkit's own.
        wxLogNull quiet;
        if (!Open() || Refused())
        {
            context.database->Commit(transaction);
            return;
        }
        // Ended after the commit, or while an error leaves.
        const std::unique_ptr<VEkasuiFullImportScope> scope =
            !update && entity.fullImportScope ? entity.fullImportScope(context, transaction) : nullptr;
        Rows();
        context.database->Commit(transaction);
    }

private:
    std::optional<std::wstring> Attribute(const std::wstring& name) const
    {
        return name.empty() ? std::nullopt : reader->GetAttribute(name);
    }

    std::wstring Text(const std::wstring& name) const { return Attribute(name).value_or(Missing); }

    bool Open()
    {
        auto file = OpenEkasuiEntityFile(context, transaction, reporter, entity);
        if (!file)
            return false;
        opened = std::move(*file);
        reader = opened.reader.get();
        update = opened.update;
        return true;
    }

    bool Refused()
    {
        if (!update || entity.updateRefused.empty())
            return false;
        VLogStream(LogLevelInfo) << entity.updateRefused;
        reporter.Report('D', UpdateRefused, entity.updateRefused);
        return true;
    }

    void Rows()
    {
        const bool sourced = !entity.idAttribute.empty();
        VIBStatement insert(context.database, transaction, entity.table);
        insert.AddInt64(periodColumn, IB_PARAM_REQUIRED);
        for (const VPassportColumn& column : entity.pairWay ? entity.pairedColumns : entity.columns)
            DeclarePassportColumn(insert, column);
        for (const VEkasuiCodedColumn& column : entity.codedColumns)
            insert.AddInt32(column.column, IB_PARAM_REQUIRED);
        if (!entity.repeatColumn.empty())
            insert.AddInt32(entity.repeatColumn, IB_PARAM_REQUIRED);
        if (sourced)
        {
            insert.AddInt64("rowstamp", IB_PARAM_NULLABLE);
            insert.AddInt32("bpd_id", IB_PARAM_REQUIRED);
        }
        insert.Init();

        std::vector<VPassportValue> values(entity.columns.size());
        std::vector<std::int32_t> coded(entity.codedColumns.size());
        std::map<std::pair<std::wstring, std::wstring>, std::vector<std::vector<VPassportValue>>> points;
        for (bool more = true; more; more = reader->Next())
        {
            context.AdvanceRows();
            if (entity.takes && !entity.takes(Attribute(L"TYPE")))
                continue;
            const VEkasuiRow row = ReadRow();
            if (!KeepsDirection(row))
                continue;
            const auto id = sourced ? ParseWholeInt32(Text(entity.idAttribute)) : std::optional<std::int32_t>(0);
            if (!id)
            {
                VLogStream(LogLevelError) << L"Ошибочный ID: " << Text(entity.idAttribute) << L" Направление-путь: "
                                          << row.key << L"RS: " << row.rowstamp;
                Audit(row, 'E', srv_code::BadId, L"Ошибочный ID у записи с ROWSTAMP = " + row.rowstamp, {},
                      row.storedRowstamp);
                continue;
            }
            if (update && !context.ignoreDates && !IsAfterHronoDate(Text(L"HRONODATE"), opened.threshold))
                continue;
            if (update && Text(L"ISDELETE") == L"1")
            {
                DeleteById(row, *id);
                continue;
            }
            if (!ReadValues(row, values))
                continue;
            if (entity.pairWay)
            {
                points[{row.direction, row.way}].push_back(values);
                continue;
            }
            ReadCoded(row, coded);
            const auto stamp = ParseWholeInt64(row.rowstamp);
            if (sourced && Attribute(L"ROWSTAMP") && !stamp)
            {
                const std::wstring warning = entity.rowstampPrefix + L"ROWSTAMP не является целым числом: " + row.rowstamp;
                VLogStream(LogLevelError) << warning;
                Audit(row, 'W', srv_code::InvalidValue, warning);
            }
            const auto period = Period(row);
            if (!period)
                continue;
            // An update row takes the place of the stored rows of its source id.
            if (update && !DeleteById(row, *id))
                continue;
            insert.SetParamInt64(periodColumn, *period);
            for (std::size_t i = 0; i < entity.columns.size(); ++i)
                SetPassportColumn(insert, entity.columns[i], values[i]);
            for (std::size_t i = 0; i < coded.size(); ++i)
                insert.SetParamInt32(entity.codedColumns[i].column, coded[i]);
            if (sourced)
            {
                insert.SetParamInt64("rowstamp", stamp.value_or(0), stamp ? VIBNullFlag::Value : VIBNullFlag::Null);
                insert.SetParamInt32("bpd_id", *id);
            }
            Insert(insert, row);
        }
        if (entity.pairWay)
            Pair(insert, points);
        Finish();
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
        VLogStream(note.kind == 'E' ? LogLevelError : LogLevelWarn)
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
            const auto period = Period(row);
            if (!period)
                continue;
            for (const VEkasuiPairedRow& paired : pairing.rows)
            {
                row.position = std::pair{paired.km, paired.m};
                insert.SetParamInt64(periodColumn, *period);
                for (std::size_t i = 0; i < entity.pairedColumns.size(); ++i)
                    SetPassportColumn(insert, entity.pairedColumns[i], paired.values[i]);
                ++opened.total;
                Insert(insert, row);
            }
        }
    }

    VEkasuiRow ReadRow() const
    {
        VEkasuiRow row;
        row.direction = Attribute(L"UP_NOM").value_or(std::wstring());
        row.way = Attribute(L"PUT_NOM").value_or(std::wstring());
        row.key = row.direction + L" - " + row.way;
        row.rowstamp = Text(L"ROWSTAMP");
        if (ParseWholeInt64(row.rowstamp))
            row.storedRowstamp = row.rowstamp;
        const auto km = ParseWholeInt32(Text(entity.positionKm));
        const auto m = entity.decimalPositionM ? RoundedMetre(Text(entity.positionM))
                                               : ParseWholeInt32(Text(entity.positionM));
        if (km && m)
            row.position = std::pair{*km, *m};
        return row;
    }

    // An audit row of the row: its way and its own position (none when the row has no readable one).
    void Audit(const VEkasuiRow& row, char kind, int code, const std::wstring& message, const std::string& sql = {},
               const std::wstring& rowstamp = {})
    {
        if (row.position)
            reporter.ReportAtKm(kind, code, row.position->first, row.position->second, message, row.direction,
                                row.way, sql, rowstamp);
        else
            reporter.Report(kind, code, message, row.direction, row.way, sql, rowstamp);
    }

    bool KeepsDirection(const VEkasuiRow& row)
    {
        switch (context.filter)
        {
        case VEkasuiFilter::All: return true;
        case VEkasuiFilter::OneWay: return row.direction == context.filterDirection && row.way == context.filterWay;
        case VEkasuiFilter::MainOnly:
        case VEkasuiFilter::StationOnly: break;
        }
        const auto type = context.directionTypes.find(row.direction);
        if (type == context.directionTypes.end())
        {
            const std::wstring message =
                L"Не удалось определить тип направления " + row.direction + L". Направление не загружено.";
            VLogStream(LogLevelError) << message;
            reporter.Report('W', srv_code::DirectionUnknown, message);
            return false;
        }
        return context.filter == VEkasuiFilter::MainOnly ? type->second == 0 : type->second > 0;
    }

    // Deletes the stored rows of the source id; false when the database refused it (reported).
    bool DeleteById(const VEkasuiRow& row, std::int32_t id)
    {
        try
        {
            const std::string sql = "delete from " + entity.table + " where bpd_id = ?";
            context.database->ExecuteSqlWithParams(transaction, sql.c_str(), {Int32Param(id)});
            return true;
        }
        catch (const VException& error)
        {
            VLogStream(LogLevelError) << error.GetFullText();
            VLogStream(LogLevelDebug) << L"ROWSTAMP: " << row.rowstamp;
            Audit(row, 'W', srv_code::DeleteRefused, L"Ошибка удаления записи с ROWSTAMP = " + row.rowstamp, {},
                  row.storedRowstamp);
        }
        return false;
    }

    // The values of the row's columns in their order; false at the first that is rejected (reported).
    bool ReadValues(const VEkasuiRow& row, std::vector<VPassportValue>& values)
    {
        for (std::size_t i = 0; i < entity.columns.size(); ++i)
        {
            const VPassportColumn& column = entity.columns[i];
            const auto text = Attribute(column.attribute);
            const auto value = ParsePassportValue(column, text);
            if (value)
            {
                values[i] = *value;
                continue;
            }
            if (column.column == entity.logOnlyColumn)
            {
                VLogStream(LogLevelError) << column.label << text.value_or(Missing);
                VLogStream(LogLevelDebug) << L"RS: " << row.rowstamp;
                return false;
            }
            const std::wstring message = column.label + text.value_or(Missing) + L" Направление-путь: " + row.key;
            VLogStream(LogLevelError) << message;
            VLogStream(LogLevelDebug) << L"RS: " << row.rowstamp;
            Audit(row, 'E', srv_code::InvalidValue, message, {}, row.storedRowstamp);
            if (!entity.nullableKeepsRow || column.nullability != IB_PARAM_NULLABLE)
                return false;
            values[i] = VPassportValue();
        }
        return true;
    }

    // The way's current period, looked up (and made) once per way and run; a full import empties it at the
    // first lookup. None: skip the row (the first lookup reported why).
    std::optional<std::int64_t> Period(const VEkasuiRow& row)
    {
        if (const auto cached = periods.find(row.key); cached != periods.end())
            return cached->second;
        if (!entity.wayColumn.empty())
            return Way(row);
        VPeriodLookup lookup =
            FindCurrentPeriod(*context.database, transaction, context.ways, periodTable, row.direction, row.way);
        if (lookup.answer == VPeriodAnswer::WayUnknown && ResolveWay(row))
            lookup =
                FindCurrentPeriod(*context.database, transaction, context.ways, periodTable, row.direction, row.way);
        std::optional<std::int64_t> id;
        const std::wstring message = entity.periodHead + row.way + L" направления " + row.direction;
        if (lookup.answer == VPeriodAnswer::Found)
            id = lookup.id;
        else
        {
            // Two current periods are the database's fault: the way is reported, no third one is made.
            const std::wstring audit =
                lookup.answer == VPeriodAnswer::Conflict ? message + L" (несколько текущих периодов)" : message;
            VLogStream(LogLevelError) << audit << L". " << entity.periodTail;
            Audit(row, 'E', entity.periodCode, audit);
        }
        return Enter(row, id);
    }

    // Keeps the way's period (or way) for the run; a full import empties it at once.
    std::optional<std::int64_t> Enter(const VEkasuiRow& row, std::optional<std::int64_t> id)
    {
        periods[row.key] = id;
        if (id && !update)
        {
            const std::string sql = "delete from " + entity.table + " where " + periodColumn + " = ?";
            context.database->ExecuteSqlWithParams(transaction, sql.c_str(), {Int64Param(*id)});
        }
        return id;
    }

    // The way of a table of ways, found (or made) once per way and run; a full import empties it at the first
    // lookup. None: skip the row (the first lookup reported why).
    std::optional<std::int64_t> Way(const VEkasuiRow& row)
    {
        if (const auto cached = periods.find(row.key); cached != periods.end())
            return cached->second;
        std::optional<std::int64_t> id;
        if (const auto known = context.ways.find(row.key); known != context.ways.end())
            id = known->second;
        else if (ResolveWay(row))
            id = context.ways.at(row.key);
        if (!id)
        {
            VLogStream(LogLevelError) << entity.periodTail << row.key;
            Audit(row, 'E', WayUnknown, entity.periodHead + row.way + L" направления " + row.direction);
        }
        periods[row.key] = id;
        if (id && !update)
        {
            const std::string sql = "delete from " + entity.table + " where " + entity.wayColumn + " = ?";
            context.database->ExecuteSqlWithParams(transaction, sql.c_str(), {Int64Param(*id)});
        }
        return id;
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
            try
            {
                insert.Exec();
                if (i == 0)
                    ++imported;
            }
            catch (const VException& error)
            {
                const auto* status = dynamic_cast<const VIBException*>(&error);
                const bool duplicate =
                    status != nullptr && (status->HasCode(isc_unique_key_violation) || status->HasCode(isc_no_dup));
                if (i > 0 && duplicate)
                {
                    // The table keeps one row per start of a section: the repeated row has no place beside the
                    // first one.
                    VLogStream(LogLevelDebug) << error.GetFullText();
                }
                else
                {
                    VLogStream(LogLevelError) << error.GetFullText();
                    const std::string text = insert.GetTextWithValues();
                    VLogStream(LogLevelDebug).WriteString(text);
                    Audit(row, 'E', srv_code::InsertRefused, error.GetDetails(), text);
                }
            }
            if (commits++ > context.commitInterval)
            {
                context.database->CommitRetaining(transaction);
                commits = 0;
            }
        }
    }

    void Finish() { FinishEkasuiEntityFile(context, transaction, reporter, entity, opened, imported); }

    VEkasuiEntityContext& context;
    const VEkasuiEntity& entity;
    VIBTransaction& transaction;
    VSrvReporter reporter;
    const VPeriodTable periodTable;
    const std::string periodColumn;
    VEkasuiEntityFile opened;
    VEkasuiXmlReader* reader = nullptr;
    bool update = false;
    std::map<std::wstring, std::optional<std::int64_t>> periods;
    std::uint32_t imported = 0;
    std::uint16_t commits = 0;
};
} // namespace

std::optional<VEkasuiEntityFile> OpenEkasuiEntityFile(VEkasuiEntityContext& context, VIBTransaction& transaction,
                                                      VSrvReporter& reporter, const VEkasuiEntity& entity)
{
    // An early end of the opening: the error line and its audit row.
    const auto endEarly = [&reporter](int code, const std::wstring& message)
    {
        VLogStream(LogLevelError) << message;
        reporter.Report('E', code, message);
        return std::nullopt;
    };
    const auto path = FindPackageFile(platform::ToPath(context.folder), entity.file);
    if (!path)
        return endEarly(srv_code::FileMissing, L"Файл " + entity.file + L" не существует.");
    const std::wstring wide = platform::ToWide(*path);
    const std::wstring notLoaded = L"Файл " + entity.file + L" не загружен.";
    VEkasuiEntityFile file;
    file.reader = std::make_unique<VEkasuiXmlReader>(wide, entity.root, entity.row, VEkasuiFields::Attributes);
    if (!file.reader->IsValid())
        return endEarly(srv_code::FileNotLoaded, notLoaded);
    reporter.SetVersion(file.reader->GetVersionDate());
    file.road = file.reader->GetAttribute(L"SITEID").value_or(Missing);
    file.update = file.reader->GetAttribute(L"ISDELETE").has_value();
    const auto roadId = ParseWholeInt64(QueryFirstValue(
        context.database, transaction, "select first 1 id from adm_road where code = ?", {MakeTextParam(file.road)}));
    if (!roadId)
        return endEarly(srv_code::RoadUnknown,
                        (boost::wformat(L"В БД ВЕЛТА отсутствуют дорога с номером %s") % file.road).str());
    file.roadId = *roadId;

    // The rows are counted before any is imported: a file that breaks off is refused whole.
    std::uint32_t rows = 1;
    while (file.reader->Next())
        ++rows;
    if (!file.reader->GetError().empty())
        return endEarly(srv_code::FileNotLoaded, notLoaded + L" " + file.reader->GetError());
    file.reader = std::make_unique<VEkasuiXmlReader>(wide, entity.root, entity.row, VEkasuiFields::Attributes);
    context.SetRowsTotal(rows);
    file.total = rows;

    const std::wstring mode = entity.caption + (file.update ? L": обновление" : L": полный импорт");
    VLogStream(LogLevelInfo) << mode;
    reporter.ReportInfo(mode);
    file.threshold = GetEkasuiVersion(context.database, transaction, file.road, entity.entity);
    return file;
}

void FinishEkasuiEntityFile(VEkasuiEntityContext& context, VIBTransaction& transaction, VSrvReporter& reporter,
                            const VEkasuiEntity& entity, const VEkasuiEntityFile& file, std::uint32_t imported)
{
    const std::wstring line = (boost::wformat(L"%s: %d из %d") % entity.countNoun % imported % file.total).str();
    reporter.ReportInfo(L"Импортировано " + line);
    VLogStream(LogLevelInfo) << L"Импортировано " << line;
    context.AppendSummary(line);
    SetEkasuiVersion(context.database, transaction, file.road, entity.entity, file.reader->GetVersionDate());
}

void ImportEkasuiEntity(VEkasuiEntityContext& context, VIBTransaction& transaction, const VEkasuiEntity& entity)
{
    VEkasuiEntityRun(context, transaction, entity).Run();
}
