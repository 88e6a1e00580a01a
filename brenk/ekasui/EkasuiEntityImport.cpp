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

#include <map>
#include <memory>
#include <utility>

namespace
{
const wchar_t Missing[] = L"NULL";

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
          periodTable(PeriodTableOf(entity.table)), periodColumn(periodTable.periodTable + "_id")
    {
    }

    void Run()
    {
        // A package file that does not load shows nothing of the toolkit's own.
        wxLogNull quiet;
        if (Open())
            Rows();
        context.database->Commit(transaction);
    }

private:
    std::optional<std::wstring> Attribute(const std::wstring& name) const
    {
        return name.empty() ? std::nullopt : reader->GetAttribute(name);
    }

    std::wstring Text(const std::wstring& name) const { return Attribute(name).value_or(Missing); }

    // An early end of the opening: the error line and its audit row.
    bool EndEarly(int code, const std::wstring& message)
    {
        VLogStream(LogLevelError) << message;
        reporter.Report('E', code, message);
        return false;
    }

    bool Open()
    {
        const auto path = FindPackageFile(platform::ToPath(context.folder), entity.file);
        if (!path)
            return EndEarly(srv_code::FileMissing, L"Файл " + entity.file + L" не существует.");
        const std::wstring wide = platform::ToWide(*path);
        const std::wstring notLoaded = L"Файл " + entity.file + L" не загружен.";
        reader = std::make_unique<VEkasuiXmlReader>(wide, entity.root, entity.row, VEkasuiFields::Attributes);
        if (!reader->IsValid())
            return EndEarly(srv_code::FileNotLoaded, notLoaded);
        reporter.SetVersion(reader->GetVersionDate());
        road = Text(L"SITEID");
        update = Attribute(L"ISDELETE").has_value();
        if (QueryFirstValue(context.database, transaction, "select first 1 id from adm_road where code = ?",
                            {MakeTextParam(road)})
                .empty())
            return EndEarly(srv_code::RoadUnknown,
                            (boost::wformat(L"В БД ВЕЛТА отсутствуют дорога с номером %s") % road).str());

        // The rows are counted before any is imported: a file that breaks off is refused whole.
        std::uint32_t rows = 1;
        while (reader->Next())
            ++rows;
        if (!reader->GetError().empty())
            return EndEarly(srv_code::FileNotLoaded, notLoaded + L" " + reader->GetError());
        reader = std::make_unique<VEkasuiXmlReader>(wide, entity.root, entity.row, VEkasuiFields::Attributes);
        context.SetRowsTotal(rows);
        total = rows;

        const std::wstring mode = entity.caption + (update ? L": обновление" : L": полный импорт");
        VLogStream(LogLevelInfo) << mode;
        reporter.ReportInfo(mode);
        threshold = GetEkasuiVersion(context.database, transaction, road, entity.entity);
        return true;
    }

    void Rows()
    {
        VIBStatement insert(context.database, transaction, entity.table);
        insert.AddInt64(periodColumn, IB_PARAM_REQUIRED);
        for (const VPassportColumn& column : entity.columns)
            DeclarePassportColumn(insert, column);
        if (!entity.repeatColumn.empty())
            insert.AddInt32(entity.repeatColumn, IB_PARAM_REQUIRED);
        insert.AddInt64("rowstamp", IB_PARAM_NULLABLE);
        insert.AddInt32("bpd_id", IB_PARAM_REQUIRED);
        insert.Init();

        std::vector<VPassportValue> values(entity.columns.size());
        for (bool more = true; more; more = reader->Next())
        {
            context.AdvanceRows();
            if (entity.takes && !entity.takes(Attribute(L"TYPE")))
                continue;
            const VEkasuiRow row = ReadRow();
            if (!KeepsDirection(row))
                continue;
            const auto id = ParseWholeInt32(Text(entity.idAttribute));
            if (!id)
            {
                VLogStream(LogLevelError) << L"Ошибочный ID: " << Text(entity.idAttribute) << L" Направление-путь: "
                                          << row.key << L"RS: " << row.rowstamp;
                Audit(row, 'E', srv_code::BadId, L"Ошибочный ID у записи с ROWSTAMP = " + row.rowstamp, {},
                      row.storedRowstamp);
                continue;
            }
            if (update && !context.ignoreDates && !IsAfterHronoDate(Text(L"HRONODATE"), threshold))
                continue;
            if (update && Text(L"ISDELETE") == L"1")
            {
                DeleteById(row, *id);
                continue;
            }
            if (!ReadValues(row, values))
                continue;
            const auto stamp = ParseWholeInt64(row.rowstamp);
            if (Attribute(L"ROWSTAMP") && !stamp)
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
            insert.SetParamInt64("rowstamp", stamp.value_or(0), stamp ? VIBNullFlag::Value : VIBNullFlag::Null);
            insert.SetParamInt32("bpd_id", *id);
            Insert(insert, row);
        }
        Finish();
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
        const auto m = ParseWholeInt32(Text(entity.positionM));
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
            const std::wstring message = column.label + text.value_or(Missing) + L" Направление-путь: " + row.key;
            VLogStream(LogLevelError) << message;
            VLogStream(LogLevelDebug) << L"RS: " << row.rowstamp;
            Audit(row, 'E', srv_code::InvalidValue, message, {}, row.storedRowstamp);
            return false;
        }
        return true;
    }

    // The way's current period, looked up (and made) once per way and run; a full import empties it at the
    // first lookup. None: skip the row (the first lookup reported why).
    std::optional<std::int64_t> Period(const VEkasuiRow& row)
    {
        if (const auto cached = periods.find(row.key); cached != periods.end())
            return cached->second;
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
            Audit(row, 'E', srv_code::NoCurrentPeriod, audit);
        }
        periods[row.key] = id;
        if (id && !update)
        {
            const std::string sql = "delete from " + entity.table + " where " + periodColumn + " = ?";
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

    void Finish()
    {
        const std::wstring line = (boost::wformat(L"%s: %d из %d") % entity.countNoun % imported % total).str();
        reporter.ReportInfo(L"Импортировано " + line);
        VLogStream(LogLevelInfo) << L"Импортировано " << line;
        context.AppendSummary(line);
        SetEkasuiVersion(context.database, transaction, road, entity.entity, reader->GetVersionDate());
    }

    VEkasuiEntityContext& context;
    const VEkasuiEntity& entity;
    VIBTransaction& transaction;
    VSrvReporter reporter;
    const VPeriodTable periodTable;
    const std::string periodColumn;
    std::unique_ptr<VEkasuiXmlReader> reader;
    std::wstring road;
    bool update = false;
    std::wstring threshold;
    std::uint32_t total = 0;
    std::map<std::wstring, std::optional<std::int64_t>> periods;
    std::uint32_t imported = 0;
    std::uint16_t commits = 0;
};
} // namespace

void ImportEkasuiEntity(VEkasuiEntityContext& context, VIBTransaction& transaction, const VEkasuiEntity& entity)
{
    VEkasuiEntityRun(context, transaction, entity).Run();
}
