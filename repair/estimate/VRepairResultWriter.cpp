/*
 * Turns an evaluated repair into rows of the repair_ tables, all inside the caller's open
 * transaction. The free functions fill a row with columns; the writer's methods add the keys and
 * send it, queued in a batch or at once where the new id is needed. The estimate row must be in
 * before its sections, and a section before its kilometres, deviations and overstep counts,
 * because the later rows find their parents by subselect or by the returned id. A failing
 * statement leaves its text in the error, rolls the transaction back and returns false, so the
 * caller has to stop there.
 */
#include "repair/estimate/VRepairResultWriter.h"

#include <cmath>
#include <map>
#include <string>

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/strlib/CurrentError.h"
#include "baselib/strlib/Strings.h"
#include "baselib/time/VDateTime.h"
#include "baselib/types/VWayCoord.h"
#include "calclib/dbwriter/CurveRecordWriter.h"
#include "calclib/dbwriter/InsertReturningId.h"
#include "calclib/overstep/KmInstruction.h"
#include "calclib/overstep/VBasicOverstep.h"
#include "calclib/overstep/VKESPKmData.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBStatementCache.h"
#include "dblib/dblib/VIBTransaction.h"
#include "dblib/dblib/VIBTransactionGuard.h"
#include "repair/estimate/RepairSettings.h"

namespace
{
constexpr int DECIMALS = 6;
// The width of the comment columns of repair_count_oversteps.
constexpr std::size_t COMMENT_LENGTH = 1000;

// Finds the estimate by its project. Used as a subselect it must give at most one row, so an old
// estimate has to be deleted before a new one of the same project goes in.
const char* const ESTIMATE_KEY = "select id from repair_estim where repair_project_id = ?";
// The parameters go in the order of the text: the project id first, then the trail id.
const std::string SECTION_KEY =
    std::string("select id from repair_sections where repair_estim_id = (") + ESTIMATE_KEY + ") and msr_trail_id = ?";
// The kilometre row of a section (one a kilometre: UNQ_KM_ESTIM_REPAIR).
const char* const KM_KEY = "select id from repair_km_estim where repair_sections_id = ? and num_km = ?";

// Bound expressions take their values as wide text, so ids and kilometre numbers pass through
// here.
std::wstring Number(std::int64_t value)
{
    return std::to_wstring(value);
}

// Both level kinds share one code. A kind without a case gives 0, which AddOverstepColumns turns
// into "no row" and not into an error, so a new kind stays out of the table until it gets its code
// here.
std::int32_t OverstepTypeOf(VRepairOverstepKind kind)
{
    switch (kind)
    {
    case VRepairOverstepKind::GaugeWidening:
        return 2001;
    case VRepairOverstepKind::GaugeNarrowing:
        return 2002;
    case VRepairOverstepKind::CurveLevelDeviation:
    case VRepairOverstepKind::StraightLevelExcess:
        return 2009;
    }
    return 0;
}

// Takes pointers because an initializer list cannot hold references; the codes are copied, and one
// present in several sets is kept once.
VTypeCodeSet Union(std::initializer_list<const VTypeCodeSet*> sets)
{
    VTypeCodeSet result;
    for (const VTypeCodeSet* set : sets)
        result.insert(set->begin(), set->end());
    return result;
}

// The type sets of the comment columns, made once: the sets they join are fixed.
const VTypeCodeSet& GrkCommentTypes()
{
    // Built at the first call and not at program start, so it does not depend on the
    // initialisation order of the sets it joins.
    static const VTypeCodeSet set = Union({&MainTypeCodes(), &CurveTypeCodes()});
    return set;
}

const VTypeCodeSet& CommentTypes()
{
    static const VTypeCodeSet set = Union({&MainTypeCodes(), &CurveTypeCodes(), &ExtraTypeCodes()});
    return set;
}

// The amounts of the kilometre's oversteps that are not excluded: of a type and degree, restricting of a type, of a
// type with more penalty points than a threshold.
class VKmAmounts
{
public:
    // Keeps only a reference: the kilometre must outlive this object.
    explicit VKmAmounts(const VKESPKmData& km) : km(km) {}
    std::int64_t A(int type, std::size_t degree) const { return km.GetAmountByType(type, degree); }
    std::int64_t R(int type) const { return km.GetRestrictingAmountByType(type); }
    // The threshold itself does not count: with a threshold of 50 an overstep of 50 points is left
    // out and one of 51 is counted.
    std::int64_t P(int type, int threshold) const
    {
        return km.GetAmountIf([&](const VBasicOverstepPtr& o)
                              { return !o->IsExcluded() && o->IsType(type) && o->GetPenalty() > threshold; });
    }

private:
    const VKESPKmData& km;
};
} // namespace

// Adds only the values of the area; the trail, the estimate and the section type are the caller's
// to add. The date is the moment the row is built, not the date of the ride.
void AddSectionColumns(VDbRowWriter& row, const VRepairArea& area)
{
    row.AddDouble("start_abs", area.range.begin, DECIMALS);
    row.AddDouble("end_abs", area.range.end, DECIMALS);
    row.AddDouble("max_uklon", area.maxGradient, DECIMALS);
    row.AddDouble("max_reduced_uklon", area.maxReducedGradient, DECIMALS);
    row.AddDouble("max_razn_ukl", area.maxGradientDiff, DECIMALS);
    row.AddDouble("min_len_elprof", area.minElementLength, DECIMALS);
    row.AddDouble("mid_ukl_nerprof", area.maxJaggyProfile, DECIMALS);
    row.AddDouble("sssp", area.meanSssp, DECIMALS);
    row.AddDate("date_estim", VDateTime::Now());
    row.AddProgramVersion("prog_version");
}

// The key of the section is added by the caller. The order of the columns does not tie them to
// their values, each goes in by name.
void AddKmColumns(VDbRowWriter& row, const VRepairAreaKm& km, bool withGeometry)
{
    row.AddInt("num_km", km.km);
    row.AddDouble("ner_prof", km.maxJaggyProfile, DECIMALS);
    row.AddDouble("ner_plan", km.maxJaggyPlan, DECIMALS);
    row.AddDouble("max_razn_ukl", km.maxGradientDiff, DECIMALS);
    row.AddDouble("max_razn_ukl_len", km.maxGradientDiffLength, DECIMALS);
    row.AddDouble("otkl_level", km.maxLevelDeviation, DECIMALS);
    row.AddDouble("otkl_shk_plus", km.maxGaugeWidening, DECIMALS);
    row.AddDouble("otkl_shk_minus", km.maxGaugeNarrowing, DECIMALS);
    // A kilometre the statistics do not hold has no СССП, which is not a СССП of 0.
    if (km.sssp)
        row.AddDouble("sssp", *km.sssp, DECIMALS);
    else
        row.AddExpression("sssp", "NULL");
    // Without geometry these four columns are left out of the insert altogether, so that counts
    // nobody evaluated do not read as zero oversteps.
    if (withGeometry)
    {
        row.AddInt("ove2", km.oversteps2);
        row.AddInt("ove3", km.oversteps3);
        row.AddInt("ove4", km.oversteps4);
        row.AddInt("penalty", km.penalty);
    }
    row.AddInt("spd_vdp_pass", km.curveSpeed.GetValue());
    row.AddInt("spd_vdp_grk", km.grkSpeed.GetValue());
    row.AddInt("spd_max_grk", km.grkMaxSpeed.GetValue());
    row.AddInt("enu_grade_id", km.grade);
    row.AddInt("enu_grk_grade_id", km.grkGrade);
    row.AddInt("enu_sssp_grade_id", km.ssspGrade);
    row.AddProgramVersion("prog_version");
}

// False means that the kind has no code. It is decided before a column is added, and the caller
// then drops the row and goes on.
bool AddOverstepColumns(VDbRowWriter& row, const VRepairOverstep& overstep)
{
    const std::int32_t type = OverstepTypeOf(overstep.kind);
    if (type == 0)
        return false;
    row.AddInt("enu_ovr_rep_type_id", type);
    row.AddDouble("start_abs", overstep.range.begin, DECIMALS);
    row.AddDouble("end_abs", overstep.range.end, DECIMALS);
    row.AddDouble("max_abs", overstep.extremeCoord, DECIMALS);
    row.AddDouble("val", overstep.value, DECIMALS);
    row.AddDouble("len", overstep.range.Length(), DECIMALS);
    return true;
}

// Fills the count columns of one re-decoded kilometre from its oversteps; the section id is the
// caller's to add. The numbers passed to the helpers are overstep types and must stay paired with
// their columns.
void AddCountOverstepColumns(VDbRowWriter& row, const VKESPKmData& km, const VSituation& situation)
{
    const VKmAmounts amounts(km);
    row.AddInt("km", km.km);
    row.AddDouble("start_abs", km.GetAbsStart(), DECIMALS);
    row.AddDouble("end_abs", km.GetAbsEnd(), DECIMALS);
    // Writes one column for each degree from 1 to 4, the digit standing between prefix and suffix:
    // "pr" with "_left" and type 5 gives pr1_left to pr4_left, "suzh" with an empty suffix gives
    // suzh1 to suzh4.
    const auto four = [&](const std::string& prefix, const std::string& suffix, int type)
    {
        for (std::size_t d = 1; d <= 4; ++d)
            row.AddInt(prefix + std::to_string(d) + suffix, amounts.A(type, d));
    };
    four("suzh", "", 2);
    four("ush", "", 1);
    row.AddInt("u1", amounts.A(9, 1));
    row.AddInt("u2", amounts.A(9, 2));
    row.AddInt("u3", amounts.A(9, 3));
    // The fourth column is a sum, which is why type 9 does not go through the helper: 2 oversteps
    // of degree 4 and 1 restricting overstep of type 85 give 3.
    row.AddInt("u4", amounts.A(9, 4) + amounts.R(85) + amounts.R(84));
    four("p", "", 11);
    four("pr", "_left", 5);
    four("pr", "_right", 6);
    four("r", "", 13);
    four("rnr", "", 14);
    // The columns of "Рст", type 92.
    four("rst", "", 92);
    row.AddInt("plu", amounts.P(76, 50));
    // Types counted under degree 0, one column each; a further column of this sort needs only a
    // line here.
    const std::pair<const char*, int> zeroDegree[] = {
        {"ur_minus", 77},
        {"npsh", 75},
        {"ur", 10},
        {"usk_sk", 58},
        {"olevel", 59},
        {"three_pr_left", 7},
        {"three_pr_right", 8},
        {"three_pr", 74},
        {"three_p", 12},
        {"three_r_left", 37},
        {"three_r_right", 38},
        {"r_plus_pr", 17},
        {"r_plus_p", 18},
        {"k100", 54},
        {"k60", 55},
        {"sh10", 53},
        {"three_st", 81},
        {"three_rp", 86},
        {"oshp", 93},
        {"vert_long_jag", 20101},
        {"gor_long_jag", 20100},
    };
    for (const auto& [column, type] : zeroDegree)
        row.AddInt(column, amounts.A(type, 0));
    row.AddInt("usk", amounts.R(57) + amounts.R(56) + amounts.R(19));
    row.AddInt("oshk", amounts.R(3));
    row.AddInt("zaz", amounts.P(22, 20) + amounts.P(21, 20));
    row.AddInt("izn", amounts.R(4));
    row.AddInt("pr_is", amounts.R(89) + amounts.R(88));
    row.AddInt("ner_prof", amounts.P(90, 50));
    row.AddInt("penalty", km.GetPenaltySum(MainTypeCodes()));
    // With the setting off the column gets 0 even when the kilometre has curve penalties; the
    // total of the main types above leaves the curves out in either case.
    row.AddInt("crv_penalty", APPLY_CURVES_AT_REPAIR::Instance().GetValue() ? km.GetPenaltySum(CurveTypeCodes()) : 0);
    row.AddInt("extra_penalty", km.GetPenaltySum(ExtraTypeCodes()));
    row.AddInt("enu_summ_mark_id", km.GetKmRating436());
    row.AddInt("enu_grk_mark_id", km.GetKmRatingWithoutExtra());
    row.AddInt("has_restriction", km.HasMainRestriction() ? 1 : 0);
    row.AddInt("crv_has_restriction", km.HasCurveRestriction() ? 1 : 0);
    row.AddInt("extra_has_restriction", km.HasExtraRestriction() ? 1 : 0);
    const bool excluded = km.IsExcludedOrCorrupt();
    const double length = km.GetAbsEnd() - km.GetAbsStart();
    row.AddDouble("work_len", excluded ? 0 : length, DECIMALS);
    double relative = 0;
    // An excluded or corrupt kilometre keeps a share of 0. The test for a zero length guards the
    // division, since the length is the divisor when there is no weight length.
    if (!excluded && length != 0)
    {
        // The absolute value is taken because the end coordinate may lie below the start.
        const double weight = km.GetWeightLength() > 0 ? km.GetWeightLength() : std::fabs(length);
        // Rounded to three decimals: 700 checked out of a weight of 900 is 0.7777..., times 1000
        // rounds to 778, which gives 0.778.
        relative = std::round(km.GetCheckedLength(situation) / weight * 1000.0) / 1000.0;
    }
    row.AddDouble("relative_len", relative, DECIMALS);
    row.AddInt("speed", km.speeds.GetMaxSpeed().GetValue());
    const VSpeed limit = MergeSpeedSets(km.GetRestrictionSpeedsOfKinds(MainTypeCodes()),
                                        km.GetRestrictionSpeedsOfKinds(ExtraTypeCodes()),
                                        km.GetRestrictionSpeedsOfKinds(CurveTypeCodes()))
                             .GetMaxSpeed();
    // Without a restriction the column is left out of the insert, so that no made-up speed stands
    // for "no limit".
    if (limit.IsSet())
        row.AddInt("speedlim", limit.GetValue());
    row.AddBool("has_tmp_restriction", 0);
    row.AddWideString("grk_comment", km.GetRestrictionText(GrkCommentTypes()));
    row.AddWideString("comment", km.GetRestrictionText(CommentTypes()));
    row.AddWideString("extra_comment", km.GetRestrictionText(ExtraTypeCodes()));
    // Has to follow the three texts it limits; their length depends on the kilometre's
    // restrictions, while the columns hold 1000.
    row.LimitTexts({{"grk_comment", COMMENT_LENGTH}, {"comment", COMMENT_LENGTH}, {"extra_comment", COMMENT_LENGTH}});
}

// The batch reports each row's outcome to the callback by the row's index. The callback holds
// this, so the writer must stay at its address while the batch may call it.
VRepairResultWriter::VRepairResultWriter(VIBDatabase& database, VIBTransaction& transaction, std::int64_t projectId)
    : database(database), transaction(transaction), projectId(projectId), inserts(database),
      batch(database, transaction,
            [this](std::size_t index, const std::exception_ptr& failure)
            {
                // Rows that went in come with no failure. Of several refused rows the first is
                // kept, as the one to report.
                if (!failure || refusal)
                    return;
                // The database's error text is the refusal's while it is told.
                try
                {
                    // Rethrown so that CurrentErrorText finds an exception being handled.
                    std::rethrow_exception(failure);
                }
                catch (...)
                {
                    // The index counts all rows the batch ever took, so the number flushed earlier
                    // is subtracted to find the row's text. The member is named through this
                    // because the plain name would mean the constructor's parameter.
                    refusal = CurrentErrorText(VErrorText::Message) + L": " +
                              StringToWString(this->database.GetErrorText()) + L"\n\n" +
                              StringToWString(queuedTexts.at(index - firstQueued));
                }
            })
{
}

std::size_t VRepairResultWriter::GetPrepareCount() const
{
    // There may be no cache for the transaction yet, which counts as no prepared statements.
    const VIBStatementCache* cache = database.FindStatementCache(transaction);
    return inserts.GetPrepareCount() + (cache != nullptr ? cache->GetPrepareCount() : 0);
}

void VRepairResultWriter::Fail(const std::wstring& text)
{
    error = text;
    // The request's work ends here; a rollback that fails as well (a lost connection) only goes to the log, so
    // that the failure stays the one reported.
    VIBTransactionGuard rollback(database, transaction);
}

// Sends the queued rows first, so that the statement sees them and the order of the calls is the
// order in the database; when they fail it is not run.
bool VRepairResultWriter::ExecuteSql(const std::string& sql, const std::vector<VIBField>& params)
{
    return FlushRows() && Guarded([&] { return sql; }, [&] { database.ExecuteCachedWithParams(transaction, sql, params); });
}

bool VRepairResultWriter::InsertRow(const VDbRowWriter& insert)
{
    return QueueRow(insert) && FlushRows();
}

// True means only that the row was taken: a refusal by the database may show no earlier than the
// next FlushRows, so every run of queued rows has to end with one.
bool VRepairResultWriter::QueueRow(const VDbRowWriter& insert)
{
    std::string text = insert.BuildInsert();
    // Stored before the row is added, so that the callback finds the text even if the batch
    // reports during Add.
    queuedTexts.push_back(text);
    return Guarded([&] { return queuedTexts.back(); }, [&] { batch.Add(text, insert.GetValues()); });
}

// Sends what is queued and settles its outcome. When the flush throws, Guarded has already
// reported it; when it returns but the callback noted a refusal, the failure is reported here. A
// refusal noted while rows were being queued is picked up as well.
bool VRepairResultWriter::FlushRows()
{
    const bool flushed =
        Guarded([&] { return queuedTexts.empty() ? std::string() : queuedTexts.back(); }, [&] { batch.Flush(); });
    // Moves on only after the flush, as the callback still needs the old value, and on failure
    // too. After a first flush of 3 rows, index 4 of the batch means the second text queued since.
    firstQueued += queuedTexts.size();
    queuedTexts.clear();
    if (flushed && refusal)
        Fail(*refusal);
    const bool written = flushed && !refusal;
    refusal.reset();
    return written;
}

bool VRepairResultWriter::InsertReturningId(const VDbRowWriter& insert, std::int64_t& id)
{
    // Runs at once, after the queued rows, because the caller needs the id for the rows that
    // follow.
    return FlushRows() && Guarded([&] { return BuildInsertReturningId(insert); },
                                  [&] { id = inserts.InsertReturningId(transaction, insert); });
}

// The text of the statement comes as a function, so that it is built only when there is a failure
// to tell.
bool VRepairResultWriter::Guarded(const std::function<std::string()>& sql, const std::function<void()>& statement)
{
    try
    {
        statement();
        return true;
    }
    catch (...)
    {
        // The arguments are complete before Fail starts, so the database's error text is read
        // before the rollback can replace it.
        Fail(CurrentErrorText(VErrorText::Message) + L": " + StringToWString(database.GetErrorText()) + L"\n\n" +
             StringToWString(sql()));
    }
    return false;
}

// Needs exactly one section for the project and the trail; none or several end the request like a
// failed statement.
bool VRepairResultWriter::FindSection(std::int64_t trailId, std::int64_t& id)
{
    const std::vector<VIBField> params{MakeSqlNumberField(std::to_string(projectId)),
                                       MakeSqlNumberField(std::to_string(trailId))};
    VIBDataHandlerParameter rows;
    if (!Guarded([] { return SECTION_KEY; }, [&] { database.QueryWithParams(transaction, SECTION_KEY.c_str(), params, rows); }))
        return false;
    if (rows.GetRowCount() == 1)
    {
        id = rows.GetField(0, 0).GetInt();
        return true;
    }
    Fail(L"Не найдена оценка участка ремонта: " + StringToWString(SECTION_KEY));
    return false;
}

bool VRepairResultWriter::DeleteEstimate()
{
    // The curve rows have a delete of their own, and the estimate row goes only when that one
    // succeeded.
    const std::vector<VIBField> project{MakeSqlNumberField(std::to_string(projectId))};
    return ExecuteSql(DeleteRepairCurveRows, project) &&
           ExecuteSql("delete from repair_estim where repair_project_id = ?;", project);
}

// The row is flushed at once, so the subselects of the sections can find the estimate from here
// on.
bool VRepairResultWriter::WriteEstimate()
{
    row.Assign("repair_estim");
    row.AddInt("repair_project_id", projectId);
    return InsertRow(row);
}

// Ids start above 0; a ride without a trail keeps 0 and is refused before any row is built.
bool VRepairResultWriter::CheckTrail(std::int64_t trailId, const wchar_t* ride)
{
    if (trailId > 0)
        return true;
    Fail(std::wstring(ride) + L" должен быть занесен в базу");
    return false;
}

// Writes the section, its kilometres and its deviations, in that order. The estimate row must
// already be there. The member row is reused throughout, each Assign starting the next one.
bool VRepairResultWriter::WriteArea(const VRepairArea& area, std::int64_t trailId, bool withGeometry,
                                    const VKmRowExtra& extra)
{
    if (!CheckTrail(trailId, area.isBefore ? L"Файл до ремонта" : L"Файл после ремонта"))
        return false;
    row.Assign("repair_sections");
    row.AddInt("msr_trail_id", trailId);
    row.AddBoundExpression("repair_estim_id", ESTIMATE_KEY, {Number(projectId)});
    row.AddBoundExpression("enu_repair_section_type_id", "select id from enu_repair_section_type where name = ?",
                           {area.isBefore ? L"До ремонта" : L"После ремонта"});
    AddSectionColumns(row, area);
    std::int64_t section = 0;
    if (!InsertReturningId(row, section))
        return false;
    for (std::size_t i = 0; i < area.kms.size(); ++i)
    {
        row.Assign("repair_km_estim");
        row.AddInt("repair_sections_id", section);
        AddKmColumns(row, area.kms[i], withGeometry);
        // The caller's hook may add columns of its own to the kilometre row; it gets the index in
        // area.kms and must run before the row is queued.
        if (extra)
            extra(row, i);
        if (!QueueRow(row))
            return false;
    }
    // The deviations take the ids their kilometre rows got, found by the section and the kilometre as the rows go
    // in after them; one of a kilometre the area has no row of finds none.
    for (const VRepairOverstep& overstep : area.oversteps)
    {
        // A deviation with kilometre -1 belongs to no kilometre row and is not stored.
        if (overstep.km == -1)
            continue;
        row.Assign("repair_ovr_km");
        row.AddBoundExpression("repair_km_estim_id", KM_KEY, {Number(section), Number(overstep.km)});
        // A deviation without a type code is skipped here without an error; only a failed queueing
        // ends the method.
        if (AddOverstepColumns(row, overstep) && !QueueRow(row))
            return false;
    }
    return FlushRows();
}

// Stores the overstep counts of the re-decoded kilometres under the section that WriteArea wrote
// for the same trail, so it has to run after it.
bool VRepairResultWriter::WriteCountOversteps(const VRepairArea& after, std::int64_t trailId,
                                              const VWaySection& section, const VSituation& situation)
{
    if (!CheckTrail(trailId, L"Файл после ремонта"))
        return false;
    std::int64_t sectionId = 0;
    if (!FindSection(trailId, sectionId))
        return false;
    for (const boost::shared_ptr<VKESPKmData>& km : after.redecodedKms)
    {
        // Both end kilometres belong to the repair: for a section from 12 to 15, kilometres 12 and
        // 15 are written, while 11 and 16 are only logged.
        if (km->km < section.start.km || km->km > section.end.km)
        {
            VLogStream(LogLevelWarn) << L"При занесении оценки ГРК пропущен километр " << km->km
                                     << L": лежит за пределами участка ремонта";
            continue;
        }
        row.Assign("repair_count_oversteps");
        row.AddInt("repair_sections_id", sectionId);
        AddCountOverstepColumns(row, *km, situation);
        if (!QueueRow(row))
            return false;
    }
    return FlushRows();
}

// Adds one row a kilometre under the estimate already stored for the project; the sections are not
// touched.
bool VRepairResultWriter::WriteYearAfter(const std::vector<VRepairAreaKm>& kms, std::int64_t trailId)
{
    if (!CheckTrail(trailId, L"Файл через год после ремонта"))
        return false;
    for (const VRepairAreaKm& km : kms)
    {
        row.Assign("repair_sssp_in_year");
        row.AddInt("msr_trail_id", trailId);
        row.AddBoundExpression("repair_estim_id", ESTIMATE_KEY, {Number(projectId)});
        row.AddInt("num_km", km.km);
        // As in the kilometre rows, a missing value is stored as NULL so that it does not pass for
        // 0.
        if (km.sssp)
            row.AddDouble("sssp", *km.sssp, DECIMALS);
        else
            row.AddExpression("sssp", "NULL");
        row.AddProgramVersion("prog_version");
        if (!QueueRow(row))
            return false;
    }
    return FlushRows();
}
