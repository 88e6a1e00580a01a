#include "brenk/ekasui/EkasuiCurveImport.h"

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "brenk/ekasui/EkasuiEntityImporters.h"
#include "brenk/ekasui/EkasuiVersions.h"
#include "brenk/ekasui/VEkasuiImportContext.h"
#include "brenk/ekasui/VEkasuiRowSavepoint.h"
#include "brenk/passport/PassportColumn.h"
#include "brenk/passport/PassportText.h"
#include "brenk/passport/VEkasuiXmlReader.h"
#include "brenk/passport/VImportRun.h"
#include "brenk/passport/VSrvReporter.h"
#include "dblib/dbfunc/DbHelperQueries.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBField.h"
#include "dblib/dblib/VIBNotedBatch.h"
#include "dblib/dblib/VIBStatement.h"
#include "dblib/dblib/VIBTransaction.h"

#include <wx/log.h>

#include <limits>
#include <map>
#include <set>

namespace
{
const wchar_t Missing[] = L"NULL";

VPassportColumn Column(std::string column, std::wstring attribute, std::wstring label, VPassportValueKind kind,
                       VIBParamKind nullability)
{
    VPassportColumn result = Number(std::move(column), std::move(attribute), std::move(label));
    result.kind = kind;
    result.nullability = nullability;
    return result;
}

// The columns after adm_ekasui_code_id, in the order of the insert: the curve's identifier, its bounds (a bad one
// rejects the row), then the values that a bad text leaves NULL.
std::vector<VPassportColumn> CurveColumns()
{
    using enum VPassportValueKind;
    VPassportColumn napr = Column("napr", L"NAPR", L"Ошибочный NAPR: ", Integer, IB_PARAM_NULLABLE);
    napr.minimum = std::numeric_limits<std::int16_t>::min();
    napr.maximum = std::numeric_limits<std::int16_t>::max();
    return {Column("curve_id", L"CURVEID", L"Ошибочный код кривой: ", Text, IB_PARAM_REQUIRED),
            Column("start_km", L"KMN", L"Ошибочный начальный километр: ", Integer, IB_PARAM_REQUIRED),
            Column("start_m", L"MN", L"Ошибочный начальный метр: ", Integer, IB_PARAM_REQUIRED),
            Column("end_km", L"KMK", L"Ошибочный конечный километр: ", Integer, IB_PARAM_REQUIRED),
            Column("end_m", L"MK", L"Ошибочный конечный метр: ", Integer, IB_PARAM_REQUIRED),
            Column("len", L"L", L"Ошибочная длина: ", Integer, IB_PARAM_NULLABLE),
            Column("radius", L"R", L"Ошибочный радиус: ", Integer, IB_PARAM_NULLABLE),
            napr,
            Column("changedate", L"CHANGEDATE", L"Ошибочный CHANGEDATE: ", Text, IB_PARAM_NULLABLE)};
}

class VEkasuiCurveRun
{
public:
    VEkasuiCurveRun(VEkasuiEntityContext& context, VIBTransaction& transaction)
        : context(context), entity(CurveEntity()), transaction(transaction),
          reporter(context.updateMode, context.importNumber, WStringToString(entity.entity), context.database,
                   transaction, &context.ways, &context.auditRefused),
          batch(*context.database, transaction,
                [this](VPendingInsert& sent, const std::exception_ptr& refusal) { Inserted(sent, refusal); }),
          rowSavepoint(*context.database, transaction)
    {
    }

    void Run()
    {
        // A package file that does not load shows nothing of the toolkit's own.
        wxLogNull quiet;
        if (auto opened = OpenEkasuiEntityFile(context, transaction, reporter, entity))
        {
            file = std::move(*opened);
            Rows();
            FinishEkasuiEntityFile(context, transaction, reporter, entity, file, imported);
        }
        context.database->Commit(transaction);
    }

private:
    // The inserts go to the server in blocks; what each sent one reports of its outcome.
    struct VPendingInsert : VIBRefusalText
    {
        std::optional<std::pair<std::int32_t, std::int32_t>> position;
        // A statement of a way's group (FlushGroup): its refusal undoes the group, which goes again row by row.
        bool grouped = false;
        // An insert, counted once taken (a group's delete is none).
        bool counted = true;
    };

    // An update row that waits for the other rows of its way: the deletes of the way's curve identifiers and the
    // rows' inserts go to the server together under one savepoint (FlushGroup).
    struct VGroupedRow
    {
        std::int64_t way = 0;
        std::wstring curve;
        std::optional<std::pair<std::int32_t, std::int32_t>> position;
        // The insert's values; none for a row that deletes.
        std::optional<std::vector<VIBField>> insert;
    };

    // The most rows in a group, and so the most identifiers in one delete.
    static constexpr std::size_t GroupRows = 256;

    std::optional<std::wstring> Attribute(const std::wstring& name) const { return file.reader->GetAttribute(name); }
    std::wstring Text(const std::wstring& name) const { return Attribute(name).value_or(Missing); }

    // The row's position: its KMN and MN, none when either is unreadable.
    std::optional<std::pair<std::int32_t, std::int32_t>> Position() const
    {
        const auto km = ParseWholeInt32(Text(L"KMN"));
        const auto m = ParseWholeInt32(Text(L"MN"));
        if (km && m)
            return std::pair{*km, *m};
        return std::nullopt;
    }

    // An error line and its audit row at the row's position, after the outcomes of the inserts sent before.
    void Fail(VSrvKind kind, int code, const std::wstring& message, const std::wstring& log = {})
    {
        // The rows before this one are told first.
        FlushGroup();
        batch.Flush();
        Report(kind, code, message, log, {}, Position());
    }

    void Report(VSrvKind kind, int code, const std::wstring& message, const std::wstring& log, const std::string& sql,
                const std::optional<std::pair<std::int32_t, std::int32_t>>& position)
    {
        VLogStream(LogLevelError) << (log.empty() ? message : log);
        if (position)
            reporter.ReportAtKm(kind, code, position->first, position->second, message, {}, {}, sql);
        else
            reporter.Report(kind, code, message, {}, {}, sql);
    }

    void Rows()
    {
        VIBStatement insert(context.database, transaction, entity.table);
        insert.AddInt64("adm_ekasui_code_id", IB_PARAM_REQUIRED);
        for (const VPassportColumn& column : entity.columns)
            DeclarePassportColumn(insert, column);
        insert.Init();
        columns = WithTextLengths(entity.columns, insert);

        std::vector<VPassportValue> values(columns.size());
        for (bool more = true; more; more = file.reader->Next())
        {
            context.StopIfAsked();
            context.Progress().Advance();
            const std::wstring curve = Text(L"CURVEID");
            if (curve.empty())
            {
                Fail(VSrvKind::Error, srv_code::ValueEmpty, L"Пустой код кривой.");
                continue;
            }
            if (file.update && !context.ignoreDates &&
                !PassesStoredVersion(reporter, Text(L"HRONODATE"), file.threshold, [this] { FlushGroup(); }))
                continue;
            const std::wstring assetnum = Text(L"ASSETNUM");
            if (assetnum.empty())
            {
                Fail(VSrvKind::Error, srv_code::ValueEmpty,
                     L"Пустой идентификатор пути ЕКАСУИ у записи c CURVEID = '" + curve + L"'",
                     L"Пустой идентификатор пути ЕКАСУИ.");
                continue;
            }
            const auto way = Way(assetnum, curve);
            if (!way || !KeepsDirection(*way, assetnum))
                continue;
            if (file.update && Text(L"ISDELETE") == L"1")
            {
                Group({*way, curve, Position(), std::nullopt}, insert);
                continue;
            }
            if (!ReadValues(assetnum, values))
                continue;
            // An update row takes the place of the stored curves of its identifier, with the other rows of its way.
            if (file.update)
            {
                insert.SetParamInt64("adm_ekasui_code_id", *way);
                for (std::size_t i = 0; i < columns.size(); ++i)
                    SetPassportColumn(insert, columns[i], values[i]);
                Group({*way, curve, Position(), insert.GetValues()}, insert);
                continue;
            }
            // A full import replaces a way's stored curves with the first valid curve of it that the database
            // takes: a row that the database refuses leaves them as they were.
            const bool empties = !replaced.contains(*way);
            if (empties)
            {
                batch.Flush();
                rowSavepoint.Open();
                context.database->ExecuteCachedWithParams(
                    transaction, "delete from APR_EKASUI_CURVE where ADM_EKASUI_CODE_ID = ?", {MakeInt64Param(*way)});
            }
            insert.SetParamInt64("adm_ekasui_code_id", *way);
            for (std::size_t i = 0; i < columns.size(); ++i)
                SetPassportColumn(insert, columns[i], values[i]);
            Insert(insert);
            if (empties && CloseRow())
                replaced.insert(*way);
        }
        FlushGroup();
        ExpectReadWhole(file);
        batch.Flush();
    }

    // The row joins the group of its way; a row of another way, a curve identifier that the group has already
    // (its row must follow the earlier row's) and a full group send the group first.
    void Group(VGroupedRow row, const VIBStatement& insert)
    {
        if (!group.empty() &&
            (group.front().way != row.way || groupCurves.contains(row.curve) || group.size() >= GroupRows))
            FlushGroup();
        groupCurves.insert(row.curve);
        group.push_back(std::move(row));
        groupInsert = &insert;
    }

    // The group under one savepoint: the stored curves of its identifiers deleted by one statement, then the rows'
    // inserts. A refusal of any undoes the group, and its rows go again one by one, each under a savepoint of its
    // own, so that the refused row alone keeps its stored curves and is reported.
    void FlushGroup()
    {
        if (group.empty())
            return;
        // The audit rows that the rows' own outcomes write find the group empty.
        std::vector<VGroupedRow> rows = std::move(group);
        group.clear();
        groupCurves.clear();
        batch.Flush();
        const std::uint32_t importedBefore = imported;
        rowSavepoint.Open();
        groupRefused = false;
        std::vector<VIBField> params;
        std::string sql = "delete from APR_EKASUI_CURVE where curve_id in (";
        for (const VGroupedRow& row : rows)
        {
            sql += params.empty() ? "?" : ", ?";
            params.push_back(MakeTextParam(row.curve));
        }
        sql += ") and adm_ekasui_code_id in (select ec.id from adm_ekasui_code ec where ec.adm_road_id = ?)";
        params.push_back(MakeInt64Param(file.roadId));
        batch.Add(sql, std::move(params), {{}, rows.front().position, true, false});
        for (const VGroupedRow& row : rows)
            if (row.insert)
                batch.Add(groupInsert->GetText(), *row.insert, {{groupInsert, {}}, row.position, true});
        batch.Flush();
        if (EndEkasuiGroup(
                rowSavepoint, groupRefused, rows, imported, importedBefore,
                [this] { commitDue = StepCommitDue(commits, context.commitInterval) || commitDue; },
                [this](const VGroupedRow& row) { ReplaceAlone(row); }))
            CommitDue();
    }

    // A row of a refused group on its own: a deleting row deletes (a refusal reported), another takes the place of
    // its identifier's stored curves under its savepoint.
    void ReplaceAlone(const VGroupedRow& row)
    {
        if (!row.insert)
        {
            DeleteCurve(row);
            return;
        }
        batch.Flush();
        rowSavepoint.Open();
        if (DeleteCurve(row))
        {
            batch.Add(groupInsert->GetText(), *row.insert, {{groupInsert, {}}, row.position});
            commitDue = StepCommitDue(commits, context.commitInterval) || commitDue;
        }
        CloseRow();
    }

    // The ADM_EKASUI_CODE id of the way identifier in the import road, asked once per identifier and run; none
    // (reported at the first row) for an identifier that the road does not hold.
    std::optional<std::int64_t> Way(const std::wstring& assetnum, const std::wstring& curve)
    {
        if (const auto cached = ways.find(assetnum); cached != ways.end())
            return cached->second;
        std::optional<std::int64_t> id;
        try
        {
            // An identifier with a character that the connection's code page lacks names no stored way.
            if (FitsConnectionCodePage(assetnum))
                id = ParseWholeInt64(QueryFirstValueCached(
                    *context.database, transaction,
                    "select first 1 id from adm_ekasui_code where ekasui_id = ? and adm_road_id = ?",
                    {MakeTextParam(assetnum), MakeInt64Param(file.roadId)}));
            if (!id)
                Fail(VSrvKind::Error, srv_code::WayIdUnknown,
                     L"Идентификатор пути ЕКАСУИ не найден: " + assetnum + L". CURVEID: " + curve);
        }
        catch (const VException& error)
        {
            Fail(VSrvKind::Error, srv_code::InsertRefused, error.GetDetails(), error.GetFullText());
        }
        ways[assetnum] = id;
        return id;
    }

    bool KeepsDirection(std::int64_t way, const std::wstring& assetnum)
    {
        switch (context.filter)
        {
        case VEkasuiFilter::All: return true;
        case VEkasuiFilter::OneWay: return ChosenWay() && EqualIgnoringCase(assetnum, *chosenWay);
        case VEkasuiFilter::MainOnly:
        case VEkasuiFilter::StationOnly: break;
        }
        auto cached = directions.find(way);
        if (cached == directions.end())
        {
            std::wstring code;
            try
            {
                code = QueryFirstValueCached(
                    *context.database, transaction,
                    "select first 1 ad.code from adm_direction ad join adm_way aw on "
                    "aw.adm_direction_id = ad.id join adm_ekasui_code ec on ec.adm_way_id = aw.id "
                    "where ec.id = ?",
                    {MakeInt64Param(way)});
            }
            catch (const VException& error)
            {
                VLogStream(LogLevelDebug) << L"Exception: failed to select adm_ekasui_code from DB ("
                                          << error.GetFullText() << L")";
                directions[way] = std::nullopt;
                return false;
            }
            cached = directions.emplace(way, code).first;
        }
        if (!cached->second)
            return false;
        const auto type = context.directionTypes.find(*cached->second);
        if (type == context.directionTypes.end())
        {
            Fail(VSrvKind::Warning, srv_code::DirectionUnknown,
                 L"Не удалось определить тип направления " + *cached->second + L". Направление не загружено.");
            return false;
        }
        return context.filter == VEkasuiFilter::MainOnly ? type->second == 0 : type->second > 0;
    }

    // The EKASUI identifier of the chosen direction and way in the import road, asked until there is one.
    bool ChosenWay()
    {
        if (chosenWay)
            return true;
        try
        {
            const std::wstring id = QueryFirstValueCached(
                *context.database, transaction,
                "select first 1 ec.ekasui_id from adm_ekasui_code ec join adm_way aw on aw.id = ec.adm_way_id join "
                "adm_direction ad on ad.id = aw.adm_direction_id where ec.adm_road_id = ? and aw.code = ? and "
                "ad.code = ?",
                {MakeInt64Param(file.roadId), MakeTextParam(context.filterWay),
                 MakeTextParam(context.filterDirection)});
            if (!id.empty())
                chosenWay = id;
        }
        catch (const VException& error)
        {
            VLogStream(LogLevelDebug) << L"Exception: failed to select ASSETNUM from DB (" << error.GetFullText()
                                      << L")";
        }
        return chosenWay.has_value();
    }

    // Deletes the stored curves of the grouped row's identifier in the import road (another road's curves are not
    // this package's to delete); false when the database refused it (reported at the row's own position: the
    // reader has gone on to the rows after its group).
    bool DeleteCurve(const VGroupedRow& row)
    {
        const std::wstring& curve = row.curve;
        // After the inserts sent before, which may hold curves of the identifier.
        batch.Flush();
        try
        {
            context.database->ExecuteCachedWithParams(
                transaction,
                "delete from APR_EKASUI_CURVE where curve_id = ? and adm_ekasui_code_id in (select ec.id from "
                "adm_ekasui_code ec where ec.adm_road_id = ?)",
                {MakeTextParam(curve), MakeInt64Param(file.roadId)});
            return true;
        }
        catch (const VException& error)
        {
            Report(VSrvKind::Warning, srv_code::DeleteRefused, L"Ошибка удаления записи c CURVEID = '" + curve + L"'",
                   error.GetFullText(), {}, row.position);
        }
        return false;
    }

    // The values of the row's columns in their order; false at the first required one that is rejected. A
    // rejected optional value is reported and NULL, a missing or empty number and an empty date too.
    bool ReadValues(const std::wstring& assetnum, std::vector<VPassportValue>& values)
    {
        for (std::size_t i = 0; i < columns.size(); ++i)
        {
            const VPassportColumn& column = columns[i];
            // The change date is kept as the file gives it: an absent one as the text that stands for it.
            const bool changeDate = column.column == "changedate";
            const auto text = changeDate ? std::optional(Text(column.attribute)) : Attribute(column.attribute);
            if (changeDate && text->empty())
            {
                Fail(VSrvKind::Error, srv_code::ValueEmpty, L"Пустой CHANGEDATE. Код направления - пути: " + assetnum);
                values[i] = VPassportValue();
                continue;
            }
            // A length, radius or side that is missing or empty is no number either.
            const bool none = !changeDate && (!text || text->empty());
            if (const auto value = none ? std::nullopt : ParsePassportValue(column, text))
            {
                values[i] = *value;
                continue;
            }
            Fail(VSrvKind::Error, srv_code::InvalidValue,
                 column.label + text.value_or(Missing) + L" Код направления-пути: " + assetnum);
            if (column.nullability == IB_PARAM_REQUIRED)
                return false;
            values[i] = VPassportValue();
        }
        return true;
    }

    // One insert attempt, sent with the next ones, then the periodic commit after the inserts sent so far.
    void Insert(VIBStatement& insert)
    {
        batch.Add(insert.GetText(), insert.GetValues(), {{&insert, {}}, Position()});
        commitDue = StepCommitDue(commits, context.commitInterval) || commitDue;
        CommitDue();
    }

    // After the insert of a row that replaces stored curves: false when the database refused it (the stored
    // curves are back). Then a step commit that fell due meanwhile.
    bool CloseRow()
    {
        batch.Flush();
        const bool taken = rowSavepoint.Close();
        CommitDue();
        return taken;
    }

    // A step commit would release the savepoint of a row before its outcome is known: one that falls due
    // meanwhile waits for the row's close.
    void CommitDue()
    {
        if (!commitDue || rowSavepoint.IsOpen())
            return;
        commitDue = false;
        batch.Flush();
        CommitStep(*context.database, transaction, VStepCommitKind::Retaining);
    }

    // The outcome of an insert sent: counted once the database has taken it, else reported at its row.
    void Inserted(const VPendingInsert& sent, const std::exception_ptr& refusal)
    {
        if (!refusal)
        {
            if (sent.counted)
                ++imported;
            return;
        }
        // A group's refusal is told when its rows go again one by one.
        if (sent.grouped)
        {
            groupRefused = true;
            return;
        }
        // The refused row's stored curves come back before its audit row is written.
        rowSavepoint.Refused();
        try
        {
            std::rethrow_exception(refusal);
        }
        catch (const VException& error)
        {
            Report(VSrvKind::Error, srv_code::InsertRefused, error.GetDetails(), error.GetFullText(), sent.text,
                   sent.position);
        }
    }

    VEkasuiEntityContext& context;
    const VEkasuiEntity& entity;
    // The entity's columns with the lengths of the prepared insert's text columns.
    std::vector<VPassportColumn> columns;
    VIBTransaction& transaction;
    VSrvReporter reporter;
    VEkasuiEntityFile file;
    // By way identifier (case kept): its ADM_EKASUI_CODE id, none when the road has none.
    std::map<std::wstring, std::optional<std::int64_t>> ways;
    // By ADM_EKASUI_CODE id: the code of its way's direction, none when it cannot be read.
    std::map<std::int64_t, std::optional<std::wstring>> directions;
    std::optional<std::wstring> chosenWay;
    // The ways whose stored curves a full import has replaced.
    std::set<std::int64_t> replaced;
    std::uint32_t imported = 0;
    std::uint32_t commits = 0;
    bool commitDue = false;
    VIBNotedBatch<VPendingInsert> batch;
    VEkasuiRowSavepoint rowSavepoint;
    std::vector<VGroupedRow> group;
    std::set<std::wstring> groupCurves;
    // The insert of the group's rows, which lives while they are sent.
    const VIBStatement* groupInsert = nullptr;
    bool groupRefused = false;
};
} // namespace

const VEkasuiEntity& CurveEntity()
{
    static const VEkasuiEntity entity = []
    {
        VEkasuiEntity e;
        e.file = L"CURVES.xml";
        e.root = L"CURVES_result";
        e.row = L"curves";
        e.entity = L"ekasui_curve";
        e.caption = L"Кривые";
        e.countNoun = L"кривых ЕКАСУИ";
        e.table = "APR_EKASUI_CURVE";
        e.columns = CurveColumns();
        e.positionKm = L"KMN";
        e.positionM = L"MN";
        return e;
    }();
    return entity;
}

void ImportEkasuiCurves(VEkasuiEntityContext& context, VIBTransaction& transaction)
{
    VEkasuiCurveRun(context, transaction).Run();
}

const VEkasuiImporter CurveImporter{24,
                                    L"ImportCurves",
                                    L"ekasui_curve",
                                    L"Подготовка к загрузке кривых ЕКАСУИ...",
                                    {L"Импорт кривых ЕКАСУИ: "},
                                    false,
                                    [](VEkasuiImportContext& context, VIBTransaction& transaction)
                                    { ImportEkasuiCurves(context, transaction); },
                                    nullptr,
                                    EntityFileMissing(CurveEntity)};
