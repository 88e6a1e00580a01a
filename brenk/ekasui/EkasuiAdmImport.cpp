#include "brenk/ekasui/EkasuiAdmImport.h"

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "brenk/ekasui/EkasuiVersions.h"
#include "brenk/ekasui/EkasuiWays.h"
#include "brenk/ekasui/VEkasuiImportContext.h"
#include "brenk/passport/AdmLevels.h"
#include "brenk/passport/DefaultNod.h"
#include "brenk/passport/PassportColumn.h"
#include "brenk/passport/PassportDate.h"
#include "brenk/passport/PassportFolder.h"
#include "brenk/passport/PassportPeriods.h"
#include "brenk/passport/PassportText.h"
#include "brenk/passport/VEkasuiXmlReader.h"
#include "brenk/passport/VImportRun.h"
#include "brenk/passport/VSrvReporter.h"
#include "dblib/dbfunc/DbHelperQueries.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBField.h"
#include "dblib/dblib/VIBStatement.h"
#include "dblib/dblib/VIBTransaction.h"

#include <boost/format.hpp>

#include <wx/log.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace
{
const wchar_t Missing[] = L"NULL";

// The unit kinds by their TYPE text, and the level of each: 0 distances ("ИЧ", "ПЧ"), 1 "ПЧУ", 2 "ПД", 3 "ПДБ".
const std::array<std::wstring, 5> KindNames{L"ИЧ", L"ПЧ", L"ПЧУ", L"ПД", L"ПДБ"};
constexpr int Ich = 0;

std::optional<int> KindOf(const std::wstring& type)
{
    for (int kind = 0; kind < static_cast<int>(KindNames.size()); ++kind)
        if (KindNames[kind] == type)
            return kind;
    return std::nullopt;
}

int LevelOf(int kind)
{
    return kind < 2 ? 0 : kind - 1;
}

// One row of PODR.xml.
struct VAdmUnit
{
    // Distances: enu_dist_name_id (2 "ИЧ", 1 "ПЧ"); the others: the ID of the parent unit.
    std::int32_t kind = 0;
    std::wstring code;
    std::int8_t climate = 0;
    std::optional<std::wstring> chief;
    std::optional<std::int64_t> rowstamp;
    std::int32_t sourceId = 0;
};

// One border of PODRGR.xml.
struct VAdmBorder
{
    std::int32_t startKm = 0;
    std::int32_t startM = 0;
    std::int32_t endKm = 0;
    std::int32_t endM = 0;
    std::wstring direction;
    std::wstring way;
    std::optional<std::int64_t> rowstamp;
    std::int32_t sourceId = 0;
    // The row's TYPE.
    int kind = 0;
};

struct VAdmCounters
{
    std::int32_t units = 0;
    std::int32_t unitsInserted = 0;
    std::int32_t borders = 0;
    std::int32_t bordersInserted = 0;
};

// The four coordinates of a border: attribute and the words of its messages.
struct VCoordinate
{
    const wchar_t* attribute;
    const wchar_t* words;
    std::int32_t VAdmBorder::*field;
};

const VCoordinate Coordinates[] = {{L"BEGIN_KM", L"начальный километр", &VAdmBorder::startKm},
                                   {L"BEGIN_M", L"начальный метр", &VAdmBorder::startM},
                                   {L"END_KM", L"конечный километр", &VAdmBorder::endKm},
                                   {L"END_M", L"конечный метр", &VAdmBorder::endM}};

class VAdmImport
{
public:
    VAdmImport(VEkasuiImportContext& context, VIBTransaction& transaction)
        : context(context), transaction(transaction),
          reporter(context.updateMode, context.importNumber, "adm", context.database, transaction, &context.ways)
    {
    }

    void Run()
    {
        // A package file that does not load shows nothing of the toolkit's own.
        wxLogNull quiet;
        if (Start())
            context.AppendSummary(summary);
        context.database->Commit(transaction);
    }

private:
    // ---- The frame ----

    bool EndEarly(int code, const std::wstring& message)
    {
        VLogStream(LogLevelError) << message;
        reporter.Report('E', code, message);
        return false;
    }

    std::unique_ptr<VEkasuiXmlReader> Open(const std::filesystem::path& path, const std::wstring& root,
                                           const std::wstring& row)
    {
        auto reader = std::make_unique<VEkasuiXmlReader>(platform::ToWide(path), root, row, VEkasuiFields::Attributes);
        return reader->IsValid() ? std::move(reader) : nullptr;
    }

    // False when the import ended early (reported).
    bool Start()
    {
        const auto folder = platform::ToPath(context.folder);
        const auto bordersPath = FindPackageFile(folder, L"PODRGR.xml");
        if (!bordersPath)
            return EndEarly(srv_code::FileMissing,
                            L"Не существует XML-файл PODRGR.xml; Административная структура не загружена.");
        borders = Open(*bordersPath, L"PODRGR_result", L"podrgr");
        if (!borders)
            return EndEarly(srv_code::FileNotLoaded,
                            L"Некорректный XML-файл PODRGR.xml; Административная структура не загружена.");
        const bool update = borders->GetAttribute(L"ISDELETE").has_value();
        const std::wstring mode =
            update ? L"Административная структура: обновление" : L"Административная структура: полный импорт";
        VLogStream(LogLevelInfo) << mode;
        reporter.ReportInfo(mode);
        if (update)
        {
            ImportUpdate();
            return true;
        }
        return ImportFull(folder);
    }

    std::wstring Text(const VEkasuiXmlReader& reader, const std::wstring& name) const
    {
        return reader.GetAttribute(name).value_or(Missing);
    }

    static std::wstring Stamped(const std::wstring& rowstamp) { return L" (ROWSTAMP: " + rowstamp + L")"; }

    // The row counter: a commit that keeps the transaction after every few thousand rows.
    void CountRow()
    {
        CountStepCommit(*context.database, transaction, commits, context.commitInterval, VStepCommitKind::Retaining);
    }

    // ---- The full import ----

    bool ImportFull(const std::filesystem::path& folder)
    {
        const auto unitsPath = FindPackageFile(folder, L"PODR.xml");
        if (!unitsPath)
            return EndEarly(srv_code::FileMissing, L"Файл PODR.xml не существует.");
        auto units = Open(*unitsPath, L"PODR_result", L"podr");
        if (!units)
            return EndEarly(srv_code::FileNotLoaded,
                            L"Некорректный XML-файл PODR.xml; Административная структура не загружена.");
        road = Text(*units, L"SITEID");
        const auto id = ParseWholeInt64(QueryFirstValue(
            context.database, transaction, "select first 1 id from adm_road where code = ?", {MakeTextParam(road)}));
        if (!id)
            return EndEarly(srv_code::RoadCodeInvalid, L"Неверный код дороги: " + road);
        roadId = *id;
        const std::wstring unitsVersion = units->GetVersionDate();
        context.SetRowsTotal(0);

        ReadUnits(*units);
        const std::wstring bordersVersion = borders->GetVersionDate();
        ReadBorders();
        std::uint32_t rows = 0;
        for (int level = 0; level < 4; ++level)
            rows += static_cast<std::uint32_t>(unitMaps[level].size() + borderLists[level].size());
        context.SetRowsTotal(rows);

        const std::int64_t nod = FindOrMakeDefaultNod(context.database, transaction, roadId,
                                                      [this](const std::wstring& message)
                                                      {
                                                          VLogStream(LogLevelError) << message;
                                                          reporter.Report('E', srv_code::NodUnknown, message);
                                                      });
        context.database->CommitRetaining(transaction);
        if (context.filter == VEkasuiFilter::All)
            RemoveOldStructure();
        // The units and borders go in a transaction of their own; the audit writer follows it.
        context.database->Commit(transaction);
        context.database->StartTransaction(transaction);

        SetEkasuiVersion(context.database, transaction, road, L"podr", unitsVersion);
        WriteDistances(nod);
        for (int level = 1; level < 4; ++level)
            WriteUnits(level);
        SetEkasuiVersion(context.database, transaction, road, L"podrgr", bordersVersion);
        WriteBorders();
        Result(false);
        return true;
    }

    void ReadUnits(VEkasuiXmlReader& reader)
    {
        for (bool more = true; more; more = reader.Next())
        {
            const std::wstring type = Text(reader, L"TYPE");
            const std::wstring rowstamp = Text(reader, L"ROWSTAMP");
            const auto kind = KindOf(type);
            if (!kind)
            {
                const std::wstring message = L"Неизвестный тип единицы адм. структуры: " + type;
                VLogStream(LogLevelError) << message;
                reporter.Report('E', srv_code::TypeUnknown, message, {}, {}, {}, StoredRowstamp(rowstamp));
                continue;
            }
            ++counters[*kind].units;
            const std::wstring site = Text(reader, L"SITEID");
            if (site != road)
            {
                VLogStream(LogLevelError)
                    << L"Ошибочный код дороги: " << site << L"( Ожидается код " << road << L")" << Stamped(rowstamp);
                reporter.Report('E', srv_code::RoadCodeInvalid, L"Ошибочный код дороги: " + site);
                continue;
            }
            VAdmUnit unit;
            unit.code = Text(reader, L"NUM");
            const std::wstring climate = Text(reader, L"CLIMATE");
            // The climate number is a small one: a value outside its range is refused, never wrapped.
            const auto climateValue = ParseWholeInt8(climate);
            if (!climateValue)
            {
                RejectUnit(L"Ошибочный номер климата: " + climate, L"Ошибочный номер климата: " + climate, rowstamp);
                continue;
            }
            unit.climate = *climateValue;
            unit.chief = reader.GetAttribute(L"CHIEF_NAME");
            if (unit.chief == std::wstring(Missing))
                unit.chief.reset();
            const std::wstring idText = Text(reader, L"ID");
            const auto id = ParseWholeInt32(idText);
            if (!id)
            {
                RejectUnit(L"Некорректный ID: " + idText, L"Некорректный ID (PODR.xml): " + idText, rowstamp);
                continue;
            }
            unit.rowstamp = ParseWholeInt64(rowstamp);
            if (!unit.rowstamp)
            {
                VLogStream(LogLevelError) << L"PODR: ROWSTAMP не является целым числом: " << rowstamp;
                reporter.Report('W', srv_code::InvalidValue, L"PODR: Некорректный ROWSTAMP: " + rowstamp);
            }
            const std::wstring sourceText = Text(reader, L"PODRID");
            const auto source = ParseWholeInt32(sourceText);
            if (!source)
            {
                VLogStream(LogLevelError) << L"Некорректный PODRID: " << sourceText << Stamped(rowstamp);
                reporter.Report('E', srv_code::BadId, L"Ошибочный ID у записи с ROWSTAMP = " + rowstamp);
                continue;
            }
            unit.sourceId = *source;
            if (*kind < 2)
                unit.kind = *kind == Ich ? 2 : 1;
            else
            {
                const std::wstring parentText = Text(reader, L"PARENT_ID");
                const auto parent = ParseWholeInt32(parentText);
                if (!parent)
                {
                    const std::wstring message = L"У " + KindNames[*kind] + L" некорректный PARENT_ID: " + parentText;
                    RejectUnit(message, message, rowstamp);
                    continue;
                }
                unit.kind = *parent;
            }
            // The first row of an ID stays.
            unitMaps[LevelOf(*kind)].emplace(*id, std::move(unit));
        }
        const std::wstring found =
            (boost::wformat(L"В PODR.xml найдено: %lu ИЧ; %lu ПЧ; %lu ПЧУ; %lu ПД; %lu ПДБ.") % DistancesOf(2) %
             DistancesOf(1) % unitMaps[1].size() % unitMaps[2].size() % unitMaps[3].size())
                .str();
        VLogStream(LogLevelDebug) << found;
        reporter.Report('D', srv_code::Detail, found);
    }

    std::size_t DistancesOf(std::int32_t kindValue) const
    {
        std::size_t count = 0;
        for (const auto& [id, unit] : unitMaps[0])
            count += unit.kind == kindValue ? 1 : 0;
        return count;
    }

    static std::wstring StoredRowstamp(const std::wstring& rowstamp)
    {
        return ParseWholeInt64(rowstamp) ? rowstamp : std::wstring();
    }

    void RejectUnit(const std::wstring& line, const std::wstring& audit, const std::wstring& rowstamp)
    {
        VLogStream(LogLevelError) << line << Stamped(rowstamp);
        reporter.Report('E', srv_code::InvalidValue, audit);
    }

    // ---- Borders: shared by both paths ----

    // An audit row of a border row: its way and its own kilometre and metre where they are readable.
    void Audit(const VEkasuiXmlReader& reader, char kind, int code, const std::wstring& message,
               const std::wstring& direction, const std::wstring& way, const std::string& sql = {},
               const std::wstring& rowstamp = {})
    {
        const auto km = ParseWholeInt32(Text(reader, L"BEGIN_KM"));
        const auto m = ParseWholeInt32(Text(reader, L"BEGIN_M"));
        if (km && m)
            reporter.ReportAtKm(kind, code, *km, *m, message, direction, way, sql, rowstamp);
        else
            reporter.Report(kind, code, message, direction, way, sql, rowstamp);
    }

    void AuditBorder(const VAdmBorder& border, char kind, int code, const std::wstring& message,
                     const std::string& sql = {})
    {
        reporter.ReportAtKm(kind, code, border.startKm, border.startM, message, border.direction, border.way, sql);
    }

    bool KeepsDirection(const std::wstring& direction, const std::wstring& way)
    {
        return context.TakesDirection(direction, way, reporter);
    }

    // Reads the coordinates, ROWSTAMP, PODRGRID and ID of the current row; none when a check drops the row
    // (reported). The texts of a full import name the kind; those of an update package do not.
    std::optional<std::pair<std::int32_t, VAdmBorder>> ReadBorder(const VEkasuiXmlReader& reader, int kind, bool update)
    {
        VAdmBorder border;
        border.kind = kind;
        border.direction = Text(reader, L"UP_NOM");
        border.way = Text(reader, L"PUT_NOM");
        const std::wstring rowstamp = Text(reader, L"ROWSTAMP");
        const std::wstring head = update ? std::wstring() : L"У " + KindNames[kind] + L" ";
        for (const VCoordinate& coordinate : Coordinates)
        {
            const std::wstring value = Text(reader, coordinate.attribute);
            const auto parsed = ParseWholeInt32(value);
            if (parsed)
            {
                border.*coordinate.field = *parsed;
                continue;
            }
            const std::wstring words = std::wstring(coordinate.words) + L": " + value;
            const std::wstring line = update ? L"Некорректный " + words : head + L"некорректный " + words;
            VLogStream(LogLevelError) << line << Stamped(rowstamp);
            Audit(reader, 'E', srv_code::InvalidValue, update ? L"Ошибочный " + words : line, border.direction,
                  border.way);
            return std::nullopt;
        }
        border.rowstamp = ParseWholeInt64(rowstamp);
        if (!border.rowstamp)
        {
            const std::wstring warning = L"PODRGR: ROWSTAMP не является целым числом: " + rowstamp;
            VLogStream(LogLevelError) << warning;
            Audit(reader, 'W', srv_code::InvalidValue, warning, border.direction, border.way);
        }
        const std::wstring sourceText = Text(reader, L"PODRGRID");
        const auto source = ParseWholeInt32(sourceText);
        if (!source)
        {
            VLogStream(LogLevelError) << L"Некорректный PODRGRID: " << sourceText << Stamped(rowstamp);
            if (update)
                reporter.Report('E', srv_code::BadId, L"Ошибочный PODRGRID у записи с ROWSTAMP = " + rowstamp);
            else if (LevelOf(kind) == 0)
                Audit(reader, 'E', srv_code::BadId, L"Некорректный PODRGRID: " + sourceText, border.direction,
                      border.way);
            else
                reporter.Report('E', srv_code::BadId, L"Ошибочный ID у записи с ROWSTAMP = " + rowstamp);
            return std::nullopt;
        }
        border.sourceId = *source;
        const std::wstring idText = Text(reader, L"ID");
        const auto id = ParseWholeInt32(idText);
        if (!id)
        {
            const std::wstring line = update ? L"Некорректный ID: " + idText : head + L"некорректный ID: " + idText;
            VLogStream(LogLevelError) << line << Stamped(rowstamp);
            Audit(reader, 'E', srv_code::InvalidValue, update ? L"Некорректный ID (PDRGR.xml): " + idText : line,
                  border.direction, border.way);
            return std::nullopt;
        }
        return std::pair{*id, std::move(border)};
    }

    // The current period of the border's way in the level's period table, looked up (and made) once per way:
    // none drops the border (the first one of the way reported).
    std::optional<std::int64_t> Period(int level, std::int32_t unitId, const VAdmBorder& border)
    {
        const VAdmLevel& names = AdmLevels()[level];
        const std::wstring key = border.direction + L" - " + border.way;
        auto& cache = periods[level];
        if (const auto cached = cache.find(key); cached != cache.end())
            return cached->second;
        std::wstring text;
        if (!GetCurrentPeriodId(context, transaction, text, border.direction, border.way,
                                PeriodTableOf(names.borderTable)))
        {
            const std::wstring message = L"Не удалось определить период границ " + names.genitive + L" (id = " +
                                         std::to_wstring(unitId) + L"). Границы " + names.tail + L" не загружены.";
            VLogStream(LogLevelError) << message;
            AuditBorder(border, 'E', srv_code::NoCurrentPeriod, message);
            cache.emplace(key, std::nullopt);
            return std::nullopt;
        }
        const auto id = ParseWholeInt64(text);
        if (!id)
        {
            // Not cached: the next border of the way asks again.
            const std::wstring message = L"Ошибочный период границ " + names.genitive + L": " + text + L". Границы " +
                                         names.tail + L" не загружены.";
            VLogStream(LogLevelError) << message;
            AuditBorder(border, 'E', srv_code::NoCurrentPeriod, message);
            return std::nullopt;
        }
        cache.emplace(key, *id);
        return *id;
    }

    std::unique_ptr<VIBStatement> BorderInsert(int level)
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

    // Inserts the border of the unit's row; true when it went in (a refusal reported).
    bool InsertBorder(VIBStatement& insert, int level, std::int64_t unitRow, std::int64_t period,
                      std::optional<std::int32_t> distanceKind, const VAdmBorder& border)
    {
        const VAdmLevel& names = AdmLevels()[level];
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
        try
        {
            insert.Exec();
            ++counters[border.kind].bordersInserted;
            return true;
        }
        catch (const VException& error)
        {
            VLogStream(LogLevelError) << error.GetFullText();
            const std::string text = insert.GetTextWithValues();
            VLogStream(LogLevelDebug).WriteString(text);
            AuditBorder(border, 'E', srv_code::InsertRefused, error.GetDetails(), text);
        }
        return false;
    }

    // ---- The full import: borders ----

    void ReadBorders()
    {
        for (bool more = true; more; more = borders->Next())
        {
            const std::wstring direction = Text(*borders, L"UP_NOM");
            const std::wstring way = Text(*borders, L"PUT_NOM");
            if (!KeepsDirection(direction, way))
                continue;
            const auto kind = KindOf(Text(*borders, L"TYPE"));
            if (!kind)
                continue;
            ++counters[*kind].borders;
            if (auto border = ReadBorder(*borders, *kind, false))
                borderLists[LevelOf(*kind)].emplace(border->first, std::move(border->second));
        }
        std::size_t ich = 0;
        for (const auto& [id, border] : borderLists[0])
            ich += border.kind == Ich ? 1 : 0;
        VLogStream(LogLevelDebug) << L"В PODRGR.xml найдено: " << ich << L" границ ИЧ; " << borderLists[0].size() - ich
                                  << L" границ ПЧ; " << borderLists[1].size() << L" границ ПЧУ; "
                                  << borderLists[2].size() << L" границ ПД; " << borderLists[3].size()
                                  << L" границ ПДБ.";
    }

    void WriteBorders()
    {
        for (int level = 0; level < 4; ++level)
        {
            const VAdmLevel& names = AdmLevels()[level];
            const auto insert = BorderInsert(level);
            periods[level].clear();
            // The unit rows whose old borders of a period are gone, by period: a unit loses them on each way of
            // its borders once, before its first new border there.
            std::set<std::pair<std::int64_t, std::int64_t>> cleared;
            for (const auto& [unitId, border] : borderLists[level])
            {
                context.AdvanceRows();
                const auto row = unitIds[level].find(unitId);
                if (row == unitIds[level].end() || row->second < 1)
                {
                    const std::wstring message = AdmUnitMissingText(names, unitId);
                    VLogStream(LogLevelError) << message;
                    AuditBorder(border, 'E', srv_code::ParentMissing, message);
                    CountRow();
                    continue;
                }
                const auto period = Period(level, unitId, border);
                if (!period)
                {
                    CountRow();
                    continue;
                }
                if (context.filter != VEkasuiFilter::All && cleared.emplace(row->second, *period).second)
                {
                    const std::string sql = "delete from " + names.borderTable + " where " + names.unitColumn +
                                            " = ? and " + PeriodTableOf(names.borderTable).periodTable + "_id = ?";
                    context.database->ExecuteCachedWithParams(transaction, sql,
                                                              {MakeInt64Param(row->second), MakeInt64Param(*period)});
                }
                std::optional<std::int32_t> distanceKind;
                if (level == 0)
                    distanceKind = unitMaps[0].at(unitId).kind;
                InsertBorder(*insert, level, row->second, *period, distanceKind, border);
                CountRow();
            }
            if (level == 0)
                context.database->CommitRetaining(transaction);
        }
    }

    // ---- The full import: units ----

    // The units of the road with their borders: the borders first, which the units' removal would leave without
    // their unit. The units below the distances go with them; the periods stay, they belong to the ways.
    void RemoveOldStructure()
    {
        static const char* const statements[] = {
            "delete from tpl_pdb_section where adm_pdb_id in (select b.id from adm_pdb b join adm_pd p on p.id = "
            "b.adm_pd_id join adm_pchu u on u.id = p.adm_pchu_id join adm_distantion d on d.id = u.adm_distantion_id "
            "where d.adm_road_id = ?)",
            "delete from tpl_pd_section where adm_pd_id in (select p.id from adm_pd p join adm_pchu u on u.id = "
            "p.adm_pchu_id join adm_distantion d on d.id = u.adm_distantion_id where d.adm_road_id = ?)",
            "delete from tpl_pchu_section where adm_pchu_id in (select u.id from adm_pchu u join adm_distantion d on "
            "d.id = u.adm_distantion_id where d.adm_road_id = ?)",
            "delete from tpl_dist_section where adm_distantion_id in (select id from adm_distantion where "
            "adm_road_id = ?)",
            "delete from adm_distantion where adm_road_id = ?"};
        for (const char* statement : statements)
            context.database->ExecuteSqlWithParams(transaction, statement, {MakeInt64Param(roadId)});
        context.database->CommitRetaining(transaction);
    }

    // The unit's stored row under the parent with its code, in a narrowed import; none when there is none.
    std::optional<std::int64_t> StoredUnit(int level, std::int64_t parent, const std::wstring& code)
    {
        const VAdmLevel& names = AdmLevels()[level];
        const std::string sql =
            "select first 1 id from " + names.unitTable + " where " + names.parentColumn + " = ? and code = ?";
        return ParseWholeInt64(
            QueryFirstValueCached(*context.database, transaction, sql, {MakeInt64Param(parent), MakeTextParam(code)}));
    }

    // Brings a stored unit's row up to the file, leaving it and what hangs under it in place.
    void UpdateUnit(int level, std::int64_t row, std::int32_t id, const VAdmUnit& unit)
    {
        const VAdmLevel& names = AdmLevels()[level];
        std::vector<std::pair<std::string, std::optional<VIBField>>> values;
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
        for (const auto& [column, value] : values)
        {
            sql += column + (value ? " = ?, " : " = null, ");
            if (value)
                params.push_back(*value);
        }
        sql.resize(sql.size() - 2);
        sql += " where id = ?";
        params.push_back(MakeInt64Param(row));
        context.database->ExecuteSqlWithParams(transaction, sql.c_str(), params);
    }

    std::unique_ptr<VIBStatement> UnitInsert(int level)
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
        insert->AddInt32("id", IB_PARAM_RETURNED);
        insert->Init();
        return insert;
    }

    // Writes the unit under its parent's row (the road's for a distance) and settles its row id: inserted, or in
    // a narrowed import the stored row of its code updated. False when it has no row (a refusal reported).
    bool WriteUnit(VIBStatement& insert, int level, std::int64_t parent, std::int32_t id, const VAdmUnit& unit)
    {
        // A chief's name longer than its column is refused alone: the unit goes in without it.
        VAdmUnit written = unit;
        if (unit.chief && !BindPassportText(insert, "fio", unit.chief))
        {
            const std::wstring message = L"Имя руководителя длиннее " +
                                         std::to_wstring(insert.GetTextCapacity("fio")) + L" знаков: " + *unit.chief;
            VLogStream(LogLevelError) << message;
            reporter.Report('E', srv_code::InvalidValue, message);
            written.chief.reset();
        }
        try
        {
            return StoreUnit(insert, level, parent, id, written);
        }
        catch (const VException& error)
        {
            VLogStream(LogLevelError) << error.GetFullText();
            reporter.Report('E', srv_code::InsertRefused, error.GetDetails());
            VLogStream(LogLevelDebug) << L"ROWSTAMP: "
                                      << (unit.rowstamp ? std::to_wstring(*unit.rowstamp) : std::wstring(Missing));
        }
        return false;
    }

    bool StoreUnit(VIBStatement& insert, int level, std::int64_t parent, std::int32_t id, const VAdmUnit& unit)
    {
        const VAdmLevel& names = AdmLevels()[level];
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
        if (insert.IsOutNull("id"))
        {
            VLogStream(LogLevelDebug) << L"No ID returned on insert " << names.debugName << L".";
            return false;
        }
        unitIds[level][id] = insert.GetOutInt("id");
        return true;
    }

    void WriteDistances(std::int64_t nod)
    {
        const auto insert = UnitInsert(0);
        insert->SetParamString("name", WStringToCp1251(L"Не определено"));
        insert->SetParamInt64("adm_nod_id", nod);
        insert->SetParamDate("start_date", SqlDate(1970, 1, 1));
        insert->SetParamDate("end_date", SqlDate(9999, 12, 31));
        std::size_t missing = 0;
        for (const auto& [id, unit] : unitMaps[0])
        {
            context.AdvanceRows();
            if (WriteUnit(*insert, 0, roadId, id, unit))
                ++counters[unit.kind == 2 ? Ich : Ich + 1].unitsInserted;
            else
                ++missing;
            CountRow();
        }
        VLogStream(LogLevelDebug) << L"Not inserted dist count: " << missing;
    }

    // The codes of a unit's chain of parents within the file, nearest first (an empty code for a parent that the
    // file lacks).
    std::vector<std::wstring> ParentCodes(int level, const VAdmUnit& unit, std::vector<std::int32_t>& ids) const
    {
        std::vector<std::wstring> codes;
        std::int32_t parent = unit.kind;
        for (int up = level - 1; up >= 0; --up)
        {
            ids.push_back(parent);
            const auto found = unitMaps[up].find(parent);
            codes.push_back(found == unitMaps[up].end() ? std::wstring() : found->second.code);
            parent = found == unitMaps[up].end() ? 0 : found->second.kind;
        }
        return codes;
    }

    // The parent's row of a unit of level 1..3, found by the codes of its chain within the road; none when it is
    // not there or the lookup failed (reported).
    std::optional<std::int64_t> ParentRow(int level, std::int32_t id, const VAdmUnit& unit)
    {
        std::vector<std::int32_t> ids;
        const std::vector<std::wstring> codes = ParentCodes(level, unit, ids);
        static const char* const lookups[] = {
            "select first 1 id from adm_distantion where adm_road_id = ? and code = ?",
            "select first 1 u.id from adm_pchu u inner join adm_distantion d on d.id = u.adm_distantion_id where "
            "d.adm_road_id = ? and d.code = ? and u.code = ?",
            "select first 1 pd.id from adm_pd pd inner join adm_pchu u on u.id = pd.adm_pchu_id inner join "
            "adm_distantion d on d.id = u.adm_distantion_id where d.adm_road_id = ? and d.code = ? and u.code = ? and "
            "pd.code = ?"};
        std::vector<VIBField> params{MakeInt64Param(roadId)};
        for (auto code = codes.rbegin(); code != codes.rend(); ++code)
            params.push_back(MakeTextParam(*code));
        try
        {
            if (const auto row =
                    ParseWholeInt64(QueryFirstValueCached(*context.database, transaction, lookups[level - 1], params)))
                return row;
        }
        catch (const VException& error)
        {
            VLogStream(LogLevelError) << error.GetFullText();
            reporter.Report('E', srv_code::InsertRefused, error.GetDetails());
        }
        // "На дороге №1 дист. №10 нет ПЧУ №3. ПД №7 не загружен."
        std::wstring message = L"На дороге №" + road;
        if (level == 1)
            message += L" нет дистанции №" + codes[0];
        else if (level == 2)
            message += L" дист. №" + codes[1] + L" нет ПЧУ №" + codes[0];
        else
            message += L" дист. №" + codes[2] + L" ПЧУ №" + codes[1] + L" нет ПД №" + codes[0];
        message += L". " + KindNames[level + 1] + L" №" + unit.code + L" не загружен.";
        VLogStream(LogLevelError) << message;
        reporter.Report('E', srv_code::ParentMissing, message);
        std::wstring debug;
        for (int up = 0; up < level; ++up)
            debug += AdmLevels()[up].debugName + L".id = " + std::to_wstring(ids[level - 1 - up]) + L"; ";
        debug += AdmLevels()[level].debugName + L".id = " + std::to_wstring(id);
        VLogStream(LogLevelDebug) << debug;
        reporter.Report('D', srv_code::Detail, debug);
        return std::nullopt;
    }

    void WriteUnits(int level)
    {
        const auto insert = UnitInsert(level);
        std::size_t missing = 0;
        for (const auto& [id, unit] : unitMaps[level])
        {
            context.AdvanceRows();
            const auto parent = ParentRow(level, id, unit);
            if (parent && WriteUnit(*insert, level, *parent, id, unit))
                ++counters[level + 1].unitsInserted;
            else
                ++missing;
            CountRow();
        }
        VLogStream(LogLevelDebug) << L"Not inserted " << AdmLevels()[level].debugName << L" count: " << missing;
        context.database->CommitRetaining(transaction);
    }

    // The count lines in the audit trail and the program log, and the summary of the import. An update package
    // counts borders only.
    void Result(bool update)
    {
        summary = L"Элементов адм. структуры:";
        for (std::size_t kind = 0; kind < KindNames.size(); ++kind)
        {
            const VAdmCounters& count = counters[kind];
            const std::wstring line =
                update && kind >= 2
                    ? (boost::wformat(L"границ %s: %d из %d") % KindNames[kind] % count.bordersInserted % count.borders)
                          .str()
                    : (boost::wformat(L"%s: %d из %d (границ %d из %d)") % KindNames[kind] % count.unitsInserted %
                       count.units % count.bordersInserted % count.borders)
                          .str();
            reporter.ReportInfo(L"Импортировано " + line);
            VLogStream(LogLevelInfo) << L"Импортировано " << line;
            summary += L"\n     • " + line;
        }
    }

    // ---- The update package ----

    void ImportUpdate()
    {
        std::array<std::unique_ptr<VIBStatement>, 4> inserts;
        for (int level = 0; level < 4; ++level)
            inserts[level] = BorderInsert(level);
        for (bool more = true; more; more = borders->Next())
        {
            const std::wstring direction = Text(*borders, L"UP_NOM");
            const std::wstring way = Text(*borders, L"PUT_NOM");
            if (!KeepsDirection(direction, way))
                continue;
            const std::wstring type = Text(*borders, L"TYPE");
            const std::wstring rowstamp = Text(*borders, L"ROWSTAMP");
            const auto kind = KindOf(type);
            if (!kind)
            {
                Audit(*borders, 'E', srv_code::TypeUnknown, L"Неверный тип единицы административной структуры: " + type,
                      direction, way, {}, StoredRowstamp(rowstamp));
                continue;
            }
            const int level = LevelOf(*kind);
            if (Text(*borders, L"ISDELETE") == L"1")
            {
                const std::wstring sourceText = Text(*borders, L"PODRGRID");
                const auto source = ParseWholeInt32(sourceText);
                if (!source)
                {
                    VLogStream(LogLevelError) << L"Ошибочное значение PODRGRID: " << sourceText << L" RS: " << rowstamp;
                    reporter.Report('E', srv_code::BadId, L"Ошибочный ID у записи с ROWSTAMP = " + rowstamp);
                    continue;
                }
                DeleteBorders(level, *source, rowstamp);
                continue;
            }
            ++counters[*kind].borders;
            const auto border = ReadBorder(*borders, *kind, true);
            if (!border)
                continue;
            UpdateBorder(*inserts[level], level, border->first, border->second);
        }
        Result(true);
    }

    // Deletes the borders of the source id in the level's table, whatever their way and period; false when the
    // database refused it (reported).
    bool DeleteBorders(int level, std::int32_t source, const std::wstring& rowstamp)
    {
        const std::string sql = "delete from " + AdmLevels()[level].borderTable + " where bpd_id = ?";
        try
        {
            context.database->ExecuteSqlWithParams(transaction, sql.c_str(), {MakeInt32Param(source)});
            return true;
        }
        catch (const VException& error)
        {
            VLogStream(LogLevelError) << error.GetFullText();
            reporter.Report('W', srv_code::DeleteRefused,
                            L"Ошибка удаления границы " + AdmLevels()[level].genitive + L" с ROWSTAMP = " + rowstamp);
        }
        return false;
    }

    // An inserted border of an update package: under the stored unit of its EKASUI id, in place of the stored
    // borders of its source id, so that the same package again adds nothing.
    void UpdateBorder(VIBStatement& insert, int level, std::int32_t unitId, const VAdmBorder& border)
    {
        const VAdmLevel& names = AdmLevels()[level];
        const std::string lookup = "select first 1 id from " + names.unitTable + " where ekasui_id = ?";
        const auto row = ParseWholeInt64(
            QueryFirstValueCached(*context.database, transaction, lookup, {MakeTextParam(std::to_wstring(unitId))}));
        if (!row)
        {
            const std::wstring message = names.subject + L" отсутствует в базе (id = " + std::to_wstring(unitId) +
                                         L"). Границы " + names.tail + L" не загружены.";
            VLogStream(LogLevelError) << message;
            AuditBorder(border, 'E', srv_code::ParentMissing, message);
            return;
        }
        const auto period = Period(level, unitId, border);
        if (!period || !DeleteBorders(level, border.sourceId,
                                      border.rowstamp ? std::to_wstring(*border.rowstamp) : std::wstring(Missing)))
            return;
        std::optional<std::int32_t> distanceKind;
        if (level == 0)
            distanceKind = ParseWholeInt32(QueryFirstValueCached(
                *context.database, transaction, "select enu_dist_name_id from adm_distantion where id = ?",
                {MakeInt64Param(*row)}));
        InsertBorder(insert, level, *row, *period, distanceKind, border);
    }

    VEkasuiImportContext& context;
    VIBTransaction& transaction;
    VSrvReporter reporter;
    std::unique_ptr<VEkasuiXmlReader> borders;
    std::wstring road;
    std::int64_t roadId = 0;
    std::array<VAdmCounters, 5> counters{};
    // By level: the units of PODR.xml by their ID, their rows' ids, their borders in file order per unit.
    std::array<std::map<std::int32_t, VAdmUnit>, 4> unitMaps;
    std::array<std::map<std::int32_t, std::int64_t>, 4> unitIds;
    std::array<std::multimap<std::int32_t, VAdmBorder>, 4> borderLists;
    // By level: the way key to its current period (none: the way has none).
    std::array<std::map<std::wstring, std::optional<std::int64_t>>, 4> periods;
    std::uint16_t commits = 0;
    std::wstring summary;
};
} // namespace

void ImportAdm(VEkasuiImportContext& context, VIBTransaction& transaction)
{
    VAdmImport(context, transaction).Run();
}

const VEkasuiImporter AdmImporter{1,
                                  L"ImportAdm",
                                  L"adm",
                                  L"Подготовка к загрузке административной структуры...",
                                  {L"Импорт административной структуры: "},
                                  false,
                                  ImportAdm};
