/*
 * Evaluates a ride under the planned speeds of each variant of its way and stores the results. The
 * run clears the old sections, picks the variants that meet the ride, loads the measured series
 * once, and then for each variant swaps the ride's speed list, inserts a section row and hangs the
 * kilometre and curve rows on its id. The ride object is therefore changed during the run, and a
 * guard puts its speeds back. Helpers that return false leave their text in one shared member,
 * which the run hands to the caller; the first such failure ends the whole run.
 */
#include "calclib/dbwriter/ProjectSpeedWriter.h"

#include "baselib/log/WriteLog.h"
#include "baselib/progress/ProgressHelpers.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "baselib/time/VDateTime.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dbwriter/CurveRecordWriter.h"
#include "calclib/dbwriter/InsertReturningId.h"
#include "calclib/dbwriter/VCurveDbWriter.h"
#include "calclib/signal/VStatistics.h"
#include "calclib/situation/VCurve.h"
#include "calclib/situation/VCurveList.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{
const std::wstring kStage = L"Оценка по план.скоростям";

// Logs the text and hands it back, so that a caller can log and return or store an error in one
// expression.
std::wstring Fail(const std::wstring& text)
{
    WriteLog(LogLevelError, text);
    return text;
}

// One row of speed_project with its ends already turned into absolute coordinates, the same axis
// as the ride's own coordinates, so the two can be compared directly. The kilometre numbers are
// kept as well because the kilometre rows are looked up by number.
struct VVariant
{
    std::int64_t id = 0;
    std::wstring name;
    std::int32_t startKm = 0;
    std::int32_t endKm = 0;
    double start = 0;
    double end = 0;
};

// The ride's own speeds by order, put back on every way out of the writer, with the curve caches reset so that
// the later steps compute with them again.
class VSpeedsRestore
{
public:
    // Takes copies of the speed records and their flag, status and description, so it must be
    // built before the first variant replaces the list.
    explicit VSpeedsRestore(VDataSet& ride)
        : ride(ride), records(ride.GetAprinfo().speedList.GetRecords()),
          isDefault(ride.GetAprinfo().speedList.IsDefault()), status(ride.GetAprinfo().speedStatus),
          description(ride.GetAprinfo().speedDescription)
    {
    }
    // Runs on a normal end, an early return and an exception alike. The records go straight back
    // into the list without passing through SetSpeedList, so they are not checked or changed on
    // the way. The curve calculations are reset last, because they may still hold results computed
    // with the speeds of the last variant.
    ~VSpeedsRestore()
    {
        VAprinfo& aprinfo = ride.GetAprinfo();
        aprinfo.speedList.GetRecords() = records;
        aprinfo.speedList.SetDefault(isDefault);
        aprinfo.speedStatus = status;
        aprinfo.speedDescription = description;
        const VCurveList& curves = ride.GetCurveList(PRM_CURVE_MARKS);
        for (std::uint64_t i = 0; i < curves.GetCount(); ++i)
            curves.GetItem(i).GetCalc().Reset();
    }
    // A copy would put the speeds back a second time, at the end of its own life.
    VSpeedsRestore(const VSpeedsRestore&) = delete;
    VSpeedsRestore& operator=(const VSpeedsRestore&) = delete;

private:
    VDataSet& ride;
    std::vector<VAprinfoSpeedRecord> records;
    bool isDefault;
    std::int32_t status;
    std::wstring description;
};

// Holds what one run needs, so that the steps share the connection, the ride and the error text.
// An object serves a single call of Run and keeps references and a plain pointer, so the
// transaction and any given statistics must outlive it.
class VProjectSpeedRun
{
public:
    // Without given statistics the ride's own STATISTICS are loaded with the other series.
    VProjectSpeedRun(boost::shared_ptr<VIBDatabase> database, VIBTransaction& transaction,
                     std::shared_ptr<VDataSet> ride, const VStatistics* given, std::int64_t trailId,
                     VProgressInterface* progress)
        : database(std::move(database)), transaction(transaction), ride(std::move(ride)),
          statistics(given != nullptr ? given : &this->ride->GetStatistics()), loadStatistics(given == nullptr),
          trailId(trailId), id(std::to_string(trailId)), progress(progress)
    {
    }

    // The order matters: the old rows go first, the coordinates are needed to choose the variants,
    // and the heavier series are loaded only if a variant was found. Without variants the run
    // still succeeds and the closing update counts no sections.
    std::wstring Run()
    {
        Message(kStage + L" :: очистка таблиц");
        ProgressSetRange(progress, 0, 0);
        ProgressSetPosition(progress, 0, 0);
        ProgressUpdate(progress);
        if (!Execute("delete from speed_sections where msr_trail_id = " + id + ";") ||
            !Execute("update msr_trail set planspd_count=0, planspd_date=NULL where id = " + id + ";"))
            return failure;
        Message(kStage + L" :: загрузка списка участков");
        if (!ride->Load(PRM_ABS_COORD))
            return Fail(ride->GetLastError());
        std::vector<VVariant> variants;
        if (!LoadVariants(variants))
            return failure;
        if (!variants.empty())
        {
            const std::pair<std::int32_t, const wchar_t*> loads[] = {{PRM_WIDTH, L"ШК"},
                                                                     {PRM_LEVEL, L"уровень"},
                                                                     {PRM_STATISTICS, L"статистика"},
                                                                     {PRM_JAGGY_PROFILE, L"неровности профиля"},
                                                                     {PRM_JAGGY_PLAN, L"неровности плана"}};
            for (const auto& [code, text] : loads)
            {
                // Statistics given by the caller are used as they are, so the ride's own are not
                // loaded over them.
                if (code == PRM_STATISTICS && !loadStatistics)
                    continue;
                Step(kStage + L" :: загрузка данных :: " + text);
                if (!ride->IsLoaded(code) && !ride->Load(code))
                    return Fail(ride->GetLastError());
            }
            Step(kStage + L" :: загрузка данных :: кривые");
            // Curves that do not load are only a warning, unlike the series above, whose failure
            // ends the run.
            if (!ride->Load(PRM_CURVE_MARKS))
                WriteLog(LogLevelWarn, ride->GetLastError());
            // Built after the curves are loaded and before the first variant is written. It lives
            // to the end of this block, so the ride has its own speeds back before the closing
            // update runs.
            VSpeedsRestore restore(*ride);
            for (const VVariant& variant : variants)
                if (!WriteVariant(variant))
                    return failure;
        }
        // The count is taken from the table itself and not from the number of variants handled.
        const std::string sql = "update msr_trail set planspd_count = (select count(id) from speed_sections where "
                                "msr_trail_id=" +
                                id + "), planspd_date = '" + FormatSqlDateTime(VDateTime::Now()) + "' where id=" + id +
                                ";";
        try
        {
            database->ExecuteImmediate(transaction, sql.c_str());
        }
        catch (...)
        {
            return MakeStatementErrorText(*database, sql);
        }
        return L"";
    }

private:
    void Message(const std::wstring& text)
    {
        ProgressSetMessage(progress, 0, text);
        ProgressUpdate(progress);
    }
    // Unlike a plain message, this also moves the progress bar on by one step.
    void Step(const std::wstring& text)
    {
        ProgressSetMessage(progress, 0, text);
        ProgressStep(progress, 0);
        ProgressUpdate(progress);
    }

    // Turns a database exception into false and keeps the statement's error text in the shared
    // member, which the caller must return or pass on. Exceptions of other types go through.
    bool Execute(const std::string& sql)
    {
        try
        {
            database->ExecuteImmediate(transaction, sql.c_str());
            return true;
        }
        catch (const VException&)
        {
            failure = MakeStatementErrorText(*database, sql);
            return false;
        }
    }
    bool Query(const std::string& sql, VIBDataHandlerParameter& result)
    {
        try
        {
            database->ExecuteQuery(transaction, sql.c_str(), result);
            return true;
        }
        catch (const VException&)
        {
            failure = MakeStatementErrorText(*database, sql);
            return false;
        }
    }
    // The values travel as parameters beside the statement text, so the row must stay alive until
    // the call returns.
    bool Insert(VDbRowWriter& row)
    {
        const std::string sql = row.BuildInsert();
        try
        {
            database->ExecuteImmediateWithParams(transaction, sql.c_str(), row.GetValues());
            return true;
        }
        catch (const VException&)
        {
            failure = MakeStatementErrorText(*database, sql);
            return false;
        }
    }

    // The variants of the ride's way that meet the ride, in the order of the database.
    bool LoadVariants(std::vector<VVariant>& variants)
    {
        // The last two columns convert kilometre and metre into absolute coordinates as the way
        // stood on the date of the ride.
        const std::string sql = "select sp.id, sp.var_name, sp.start_km, sp.end_km, "
                                "(select abscoord from get_abscoord_fast(sp.adm_way_id, sp.start_km, sp.start_m, "
                                "mt.date_trail)), "
                                "(select abscoord from get_abscoord_fast(sp.adm_way_id, sp.end_km, sp.end_m, "
                                "mt.date_trail)) "
                                "from speed_project sp inner join msr_trail mt on "
                                "sp.adm_way_id = mt.adm_way_id where mt.id = '" +
                                id + "';";
        VIBDataHandlerParameter result;
        if (!Query(sql, result))
            return false;
        const VAbsCoordData& coord = ride->GetAbsCoord();
        // A ride without coordinates has no extent to compare with. That counts as no variants,
        // not as an error.
        if (coord.GetCount() == 0)
            return true;
        // The first and last samples are taken as the ride's bounds, which relies on the
        // coordinates ascending.
        const double first = coord.GetItem(0);
        const double last = coord.GetItem(coord.GetCount() - 1);
        for (std::size_t r = 0; r < result.GetRowCount(); ++r)
        {
            // A variant whose kilometres the way does not know on the ride's date has no place on the ride.
            if (result.GetField(r, 4).IsNull() || result.GetField(r, 5).IsNull())
                continue;
            VVariant variant;
            variant.id = result.GetField(r, 0).GetInt();
            variant.name = result.GetField(r, 1).IsNull() ? L"" : result.GetField(r, 1).GetText(std::locale::classic());
            variant.startKm = static_cast<std::int32_t>(result.GetField(r, 2).GetInt());
            variant.endKm = static_cast<std::int32_t>(result.GetField(r, 3).GetInt());
            variant.start = result.GetField(r, 4).GetDouble();
            variant.end = result.GetField(r, 5).GetDouble();
            // Drops variants wholly outside the ride. For a ride from 1000 to 5000, a variant from
            // 6000 to 8000 is dropped and one from 4000 to 8000 is kept.
            if (variant.start > last || variant.end < first)
                continue;
            variants.push_back(variant);
        }
        return true;
    }

    // The variant's speeds joined into a cover of the a-priori range; an empty text when they fit.
    std::wstring LoadPlannedSpeeds(const VVariant& variant, std::vector<VAprinfoSpeedRecord>& records)
    {
        // The sorting is needed by the joining below, which treats neighbouring rows as
        // neighbouring stretches.
        const std::string sql = "select start_km, start_m, end_km, end_m, speed1, speed2 from speed_speeds where "
                                "speed_project_id = " +
                                std::to_string(variant.id) + " order by start_km, start_m";
        VIBDataHandlerParameter result;
        if (!Query(sql, result))
            return failure;
        if (result.GetRowCount() == 0)
            return Fail(L"Список план.скоростей пуст");
        const VAprinfo& aprinfo = ride->GetAprinfo();
        // A null speed becomes -1, which the code below takes as not given, so that category of
        // the record is left unset.
        const auto speed = [&](std::size_t r, std::size_t c)
        {
            const VIBField& field = result.GetField(r, c);
            return field.IsNull() ? std::int32_t{-1} : static_cast<std::int32_t>(field.GetInt());
        };
        for (std::size_t r = 0; r < result.GetRowCount(); ++r)
        {
            VAprinfoSpeedRecord record;
            record.base = aprinfo.GetAbsCoord(VWayCoord(static_cast<std::int32_t>(result.GetField(r, 0).GetInt()),
                                                        static_cast<float>(result.GetField(r, 1).GetDouble())));
            record.end = aprinfo.GetAbsCoord(VWayCoord(static_cast<std::int32_t>(result.GetField(r, 2).GetInt()),
                                                       static_cast<float>(result.GetField(r, 3).GetDouble())));
            if (speed(r, 4) != -1)
                record.spd.SetSpeed(PassengerCategory, speed(r, 4));
            if (speed(r, 5) != -1)
                record.spd.SetSpeed(FreightCategory, speed(r, 5));
            // The table query gives two speeds only; the empty freight category gets this same
            // value in every record.
            record.spd.SetSpeed(EmptyFreightCategory, 60);
            records.push_back(record);
        }
        // The outer ends are stretched to the a-priori range whatever the table says, so the cover
        // has no gap at either end. Both calls need at least one record, which the row count check
        // above ensures.
        records.front().base = aprinfo.absCoordBase;
        records.back().end = aprinfo.absCoordEnd;
        // Neighbours are made to meet halfway, which closes gaps and removes overlaps alike. If
        // one record ends at 2000 and the next starts at 2010, both get 2005. The loop touches
        // inner borders only, so the outer ends set above stay.
        for (std::size_t i = 1; i < records.size(); ++i)
        {
            const double middle = (records[i].base + records[i - 1].end) * 0.5;
            records[i].base = middle;
            records[i - 1].end = middle;
        }
        return L"";
    }

    // Does one variant from its speeds to its curves. The speeds must be in the ride before the
    // curves are evaluated, and the section row must exist before the kilometre and curve rows,
    // which carry its id.
    bool WriteVariant(const VVariant& variant)
    {
        const std::wstring text = kStage + L" :: вариант " + variant.name;
        Step(text);
        std::vector<VAprinfoSpeedRecord> records;
        // The member is assigned on success too, so an empty text here means that the speeds were
        // read.
        failure = LoadPlannedSpeeds(variant, records);
        if (!failure.empty())
            return false;
        // From here on the ride carries the variant's speeds; they stay until the next variant or
        // the guard replaces them.
        if (!ride->GetAprinfo().SetSpeedList(records, 5, L""))
        {
            failure = Fail(L"Список планируемых скоростей не соответствует существующей априорной информации");
            return false;
        }
        const VAbsCoordData& coord = ride->GetAbsCoord();
        const double first = coord.GetItem(0);
        const double last = coord.GetItem(coord.GetCount() - 1);
        if (first >= variant.end || variant.start >= last)
        {
            failure = Fail(L"Участок план.скоростей не пересекается с поездкой");
            return false;
        }

        VDbRowWriter row;
        row.Assign("speed_sections");
        row.AddInt("msr_trail_id", trailId);
        row.AddInt("speed_project_id", variant.id);
        // The section is clipped to the ride. A variant from 4000 to 8000 on a ride from 1000 to
        // 5000 is stored as 4000 to 5000.
        row.AddDouble("start_abs", std::max(variant.start, first), 6);
        row.AddDouble("end_abs", std::min(variant.end, last), 6);
        row.AddProgramVersionAndDate("prog_version");
        std::int64_t section = 0;
        try
        {
            section = InsertReturningId(*database, transaction, row);
        }
        catch (const VException&)
        {
            failure = MakeStatementErrorText(*database, BuildInsertReturningId(row));
            return false;
        }

        Step(text + L" :: покилометровая оценка");
        // Both end kilometres are included, even if the variant covers only a part of them.
        for (std::int32_t km = variant.startKm; km <= variant.endKm; ++km)
            if (!WriteKilometre(variant, section, km, first, last))
                return false;

        Step(text + L" :: оценка кривых");
        VCurveDbWriter context(4, ride, database, transaction, section, 0, 0);
        const VCurveList& curves = ride->GetCurveList(PRM_CURVE_MARKS);
        for (std::uint64_t j = 0; j < curves.GetCount(); ++j)
        {
            const VCurve& curve = curves.GetItem(j);
            const double a = curve.GetMarkAbsCoord(*ride, 0, 0, -1);
            const double b = curve.GetMarkAbsCoord(*ride, 0, 3, -1);
            // A curve that only partly overlaps the variant is still evaluated, and it is not
            // clipped. A curve shared by two variants is therefore written once for each.
            if (variant.start > b || a > variant.end)
                continue;
            Step(text + L" :: кривая №" + std::to_wstring(j + 1));
            // The cached calculation may come from the ride's own speeds or from the variant
            // before; without the reset the curve would be written with those results.
            curve.GetCalc().Reset();
            if (!WriteCurveRecord(context, curve, j, VRange{}, -1))
            {
                failure = Fail(context.GetErrorText());
                return false;
            }
        }
        return true;
    }

    // Returns true for a kilometre that is left out as well as for one that is written; false
    // means a failed insert.
    bool WriteKilometre(const VVariant& variant, std::int64_t section, std::int32_t km, double first, double last)
    {
        const VStatData record = statistics->kms.FindPicket(km, 0);
        // The lookup can come back with a record of another kilometre, so the number is checked
        // before the record is used.
        if (record.km != km)
            return true;
        // The kilometre is clipped to the variant first, and what remains must lie wholly inside
        // the ride. With a ride from 1000 and a kilometre from 900 to 1900, a variant from 500
        // leaves a start of 900 and the kilometre is skipped; a variant from 1100 leaves 1100 and
        // it can be written.
        const double s = std::max(variant.start, record.start_abs);
        const double e = std::min(variant.end, record.end_abs);
        if (first > s || e > last)
            return true;
        const VAbsCoordData& coord = ride->GetAbsCoord();
        const std::uint64_t i0 = coord.FindIndex(s, VClamp::On);
        const std::uint64_t i1 = coord.FindIndex(e, VClamp::On);
        double profile = 0;
        double plan = 0;
        double widthPlus = 0;
        double widthMinus = 0;
        // An empty index range would divide by zero below; here the four values simply stay 0.
        if (i1 > i0)
        {
            const VParameter& jaggyProfile = ride->GetParameter(PRM_JAGGY_PROFILE);
            const VParameter& jaggyPlan = ride->GetParameter(PRM_JAGGY_PLAN);
            const VParameter& width = ride->GetParameter(PRM_WIDTH);
            const VAprinfo& aprinfo = ride->GetAprinfo();
            double sum = 0;
            // The series may differ in length, so the loop stops at the shortest one. The sample
            // at i1 itself is not included.
            const std::uint64_t end = std::min({i1, jaggyProfile.GetCount(), jaggyPlan.GetCount(), width.GetCount()});
            for (std::uint64_t i = i0; i < end; ++i)
            {
                // Becomes the mean absolute value times ten: samples of -0.2 and 0.4 add 2 and 4,
                // and the mean is 3. The plan value is the largest absolute sample, without the
                // factor.
                sum += std::fabs(jaggyProfile.GetItem(i)) * 10;
                plan = std::max(plan, static_cast<double>(std::fabs(jaggyPlan.GetItem(i))));
                // A corrupt width sample is left out of the width deviations only; its profile and
                // plan values are already counted.
                if (width.IsCorrupt(i))
                    continue;
                // The deviation is taken from the norm at this very coordinate, since the norm can
                // change along the kilometre. Deviations of 6, -3 and 2 give a plus of 6 and a
                // minus of -3. A side without deviations stays 0.
                const float d = width.GetItem(i) - aprinfo.GetPassportCurveWidthNorm(coord.GetItem(i));
                if (d > 0)
                    widthPlus = std::max(widthPlus, static_cast<double>(d));
                else
                    widthMinus = std::min(widthMinus, static_cast<double>(d));
            }
            profile = sum / static_cast<double>(i1 - i0);
        }
        VDbRowWriter row;
        row.Assign("speed_km_estim");
        row.AddInt("speed_sections_id", section);
        row.AddInt("num_km", km);
        // The bounds, the level deviations and sssp come from the whole kilometre record, while
        // the other four values cover only the part inside the variant.
        row.AddDouble("start_abs", record.start_abs, 6);
        row.AddDouble("end_abs", record.end_abs, 6);
        row.AddDoubleOrNull("ner_prof", profile, 6);
        row.AddDoubleOrNull("ner_plan", plan, 6);
        row.AddDoubleOrNull("otkl_level_plus", record.zl_dev_max, 6);
        row.AddDoubleOrNull("otkl_level_minus", record.zl_dev_min, 6);
        row.AddDoubleOrNull("otkl_shk_plus", widthPlus, 6);
        row.AddDoubleOrNull("otkl_shk_minus", widthMinus, 6);
        row.AddDoubleOrNull("sssp", record.sssp, 6);
        row.AddProgramVersionAndDate("prog_version");
        return Insert(row);
    }

    boost::shared_ptr<VIBDatabase> database;
    VIBTransaction& transaction;
    // Must stay declared before the statistics pointer: members are initialised in this order, and
    // the pointer may be taken from this member after the constructor's parameter has been moved
    // away.
    std::shared_ptr<VDataSet> ride;
    // Without given statistics this points into the ride and is set before they are loaded, so it
    // relies on the load filling that same object.
    const VStatistics* statistics;
    bool loadStatistics;
    std::int64_t trailId;
    std::string id;
    VProgressInterface* progress;
    // The text of the last failure. A helper sets it before it returns false.
    std::wstring failure;
};
} // namespace

// The statistics are kept by address only, which is enough because the run ends within this call.
std::wstring WriteProjectSpeedEvaluationRecords(boost::shared_ptr<VIBDatabase> database, VIBTransaction& transaction,
                                                std::shared_ptr<VDataSet> ride, const VStatistics& statistics,
                                                std::int64_t trailId, VProgressInterface* progress)
{
    return VProjectSpeedRun(std::move(database), transaction, std::move(ride), &statistics, trailId, progress).Run();
}

// The null pointer makes the run use and load the ride's own statistics.
std::wstring WriteProjectSpeedEvaluationToDatabase(boost::shared_ptr<VIBDatabase> database, VIBTransaction& transaction,
                                                   std::shared_ptr<VDataSet> ride, std::int64_t trailId,
                                                   VProgressInterface* progress)
{
    return VProjectSpeedRun(std::move(database), transaction, std::move(ride), nullptr, trailId, progress).Run();
}
