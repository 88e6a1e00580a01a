/*
 * Replaces the curves of one kind that a ride has in the database. WriteCurvesToDatabase builds
 * one VCurveDbWriter, which carries the ride, transaction, kind and error text through the run: it
 * clears the old curves, writes the plan elements, then hands each accepted curve to
 * WriteCurveRecord. Transition speeds and the msr_trail counters come last, because the counters
 * are counted from the rows already inserted. The two short functions at the end fix the kind and
 * give the call the shape of a ride step.
 */
#include "calclib/dbwriter/CurvesWriter.h"

#include "baselib/log/WriteLog.h"
#include "baselib/progress/ProgressHelpers.h"
#include "baselib/time/VDateTime.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dbwriter/CurveRecordWriter.h"
#include "calclib/dbwriter/VCurveDbWriter.h"
#include "calclib/options/VDetectOptions.h"
#include "calclib/overstep/KmInstruction.h"
#include "calclib/situation/VCurve.h"
#include "calclib/situation/VCurveList.h"

namespace
{
// The instruction the ride was decoded by, from its own options block; the current option when the ride has none.
std::int32_t RideInstructionCode(VDataSet& ride)
{
    // The block must be loaded before its options are read, so Load stands first in the condition;
    // a failed load and a missing INSTRUCTION both lead to the current option.
    if (ride.Load(PRM_OPTIONS) && ride.GetRideOptions().HasVar(L"INSTRUCTION"))
        return InstructionCode(ride.GetRideOptions().GetVar(L"INSTRUCTION").GetValue());
    return GetInstructionOption();
}

// The statement that sets the msr_trail counters: crv_ columns for kind 0, pasp_ columns for any
// other kind. The count is a subquery over the rows joined to the ride's plan elements, so curves
// that were skipped are not in it.
std::string CounterStatement(VDataSet& ride, std::int32_t kind, std::int64_t trailId, std::uint8_t crvOptics)
{
    const std::string id = std::to_string(trailId);
    const std::string now = FormatSqlDateTime(VDateTime::Now());
    if (kind == 0)
    {
        const int wearType = VDetectOptions::Instance().GetVar(L"WEAR_SOURCE").ValueIs(L"ППР") ? 2 : 1;
        return "update msr_trail set crv_count = (select count(msr_curve.id) from msr_curve inner join "
               "msr_plan_elem on msr_curve.msr_plan_elem_id=msr_plan_elem.id "
               "where msr_plan_elem.msr_trail_id=" +
               id + "), crv_optics = " + std::to_string(crvOptics != 0 ? 1 : 0) + ", crv_date = '" + now +
               "', enu_iznos_type_id = " + std::to_string(wearType) +
               ", enu_crv_instruction_id = " + std::to_string(CurveInstructionId(RideInstructionCode(ride))) +
               " where id=" + id + ";";
    }
    return "update msr_trail set pasp_count = (select count(msr_curve_model.id) from msr_curve_model inner join "
           "msr_plan_elem_model on msr_curve_model.msr_plan_elem_model_id=msr_plan_elem_model.id "
           "where msr_plan_elem_model.msr_trail_id=" +
           id + "), pasp_date = '" + now + "' where id=" + id + ";";
}
} // namespace

std::wstring WriteCurvesToDatabase(boost::shared_ptr<VIBDatabase> database, VIBTransaction& transaction,
                                   std::shared_ptr<VDataSet> ride, std::int64_t trailId, VProgressInterface* progress,
                                   std::int32_t kind, std::uint8_t crvOptics)
{
    const wchar_t* clearing = kind == 0   ? L"Очистка таблицы кривых"
                              : kind == 1 ? L"Очистка таблицы кривых на ст.путях"
                                          : L"Очистка таблицы модельных кривых";
    const std::wstring stage = kind == 0   ? L"Загрузка кривых"
                               : kind == 1 ? L"Загрузка кривых на ст.путях"
                                           : L"Загрузка модельных кривых";
    VCurveDbWriter context(kind, ride, database, transaction, trailId, 0, crvOptics);
    // To be called right after a failed call of the context, while its error text is that of the
    // failure.
    const auto fail = [&]()
    {
        WriteLog(LogLevelError, context.GetErrorText());
        return context.GetErrorText();
    };

    ProgressSetPosition(progress, 0, 0);
    ProgressSetMessage(progress, 0, clearing);
    ProgressUpdate(progress);
    // Clearing stands before the marking check: a ride without curve marking loses its earlier
    // curves of this kind and still ends as a success, with an empty text.
    if (!context.ClearPreviousCurves())
        return fail();
    ProgressSetMessage(progress, 0, stage);
    ProgressUpdate(progress);
    if (!context.HasCurveMarking())
    {
        WriteLog(LogLevelWarn, L"В файле отсутствует разметка кривых");
        return L"";
    }
    if (!context.LoadRideData() || !context.WritePlanElements())
        return fail();

    const VCurveList& curves = ride->GetCurveList(context.GetCurveListCode());
    const std::uint64_t count = curves.GetCount();
    ProgressSetRange(progress, 0, static_cast<unsigned>(count));
    for (std::uint64_t i = 0; i < count; ++i)
    {
        const std::wstring position = std::to_wstring(i + 1) + L" из " + std::to_wstring(count);
        WriteLog(LogLevelDebug, L"Занесение в базу кривой " + position);
        if (progress != nullptr)
        {
            // Cancellation is looked at between curves; rows already inserted stay in the
            // transaction for the caller to roll back.
            if (ProgressIsCancelled(progress))
                return OperationCanceledMarker;
            ProgressSetMessage(progress, 0, stage + L" :: запись " + position);
            ProgressStep(progress, 0);
            ProgressUpdate(progress);
        }
        const VCurve& curve = curves.GetItem(i);
        // A curve that fails either test gets no row and no error. The index passed on stays the
        // list position, so if curve 1 is skipped the next one goes out as 2.
        if (!curve.IsInAprinfoRange(*ride) || !curve.CheckMarksConsistent(true))
            continue;
        if (!WriteCurveRecord(context, curve, i, VRange{}, -1))
            return fail();
    }
    ProgressSetPosition(progress, 0, static_cast<unsigned>(count));
    ProgressUpdate(progress);

    if (kind == 0)
    {
        ProgressSetMessage(progress, 0, stage + L" :: скорости сопряжения");
        // A refused transition speed fails the step as a refused curve row does: the step's transaction goes back
        // and the curves of the writing before stay whole, their transition speeds with them.
        if (!context.WriteTransitionSpeeds())
            return fail();
    }
    // The notice goes out at a successful end; a failed counter update returns its error text
    // instead.
    const std::wstring leftOut = context.GetLeftOutNotice();
    const std::wstring done = leftOut.empty() ? L"" : MakeWrittenWithNotice(leftOut);
    // Kind 1 ends here, without the counter update.
    if (kind != 0 && kind != 2)
        return done;
    ProgressSetMessage(progress, 0, stage + L" :: обновление счетчиков");
    const std::string sql = CounterStatement(*ride, kind, trailId, crvOptics);
    try
    {
        database->ExecuteImmediate(transaction, sql.c_str());
    }
    catch (...)
    {
        // The exception becomes a text, so a failed update is reported the same way as a failed
        // curve.
        return MakeStatementErrorText(*database, sql);
    }
    return done;
}

std::wstring WriteMainWayCurvesToDatabase(boost::shared_ptr<VIBDatabase> database, VIBTransaction& transaction,
                                          std::shared_ptr<VDataSet> ride, std::int64_t trailId,
                                          VProgressInterface* progress)
{
    return WriteCurvesToDatabase(std::move(database), transaction, std::move(ride), trailId, progress, 0, 1);
}

// The 0 for crvOptics reaches the context alone: the counter statement of kind 2 does not use it.
std::wstring WriteModelCurvesToDatabase(boost::shared_ptr<VIBDatabase> database, VIBTransaction& transaction,
                                        std::shared_ptr<VDataSet> ride, std::int64_t trailId,
                                        VProgressInterface* progress)
{
    return WriteCurvesToDatabase(std::move(database), transaction, std::move(ride), trailId, progress, 2, 0);
}
