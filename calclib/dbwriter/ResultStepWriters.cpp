/*
 * Loads the computed lists of four result steps from the ride data set and passes them to the
 * record writers. The steps differ in how they treat a list that does not load. Statistics and
 * check sections clear their old rows through ClearOnly and return an error text, whereas impulses
 * and ballast go on with an empty list in its place. Within a step the loading comes first, so the
 * database is not touched until the outcome of the loads is known.
 */
#include "calclib/dbwriter/ResultStepWriters.h"

#include "baselib/progress/ProgressHelpers.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/VDataSetOversteps.h"
#include "calclib/dataset/VPPRStatistics.h"
#include "calclib/dbwriter/BallastWriter.h"
#include "calclib/dbwriter/ImpulseIrregularitiesWriter.h"
#include "calclib/dbwriter/RecordWriterHelpers.h"
#include "calclib/dbwriter/StatisticsWriter.h"
#include "calclib/dbwriter/TrackIrregularityWriters.h"
#include "calclib/signal/VStatistics.h"

namespace
{
// The clearing of a step whose list did not load: the ride keeps no rows of it.
std::wstring ClearOnly(const boost::shared_ptr<VIBDatabase>& database, VIBTransaction& transaction,
                       std::int64_t trailId, VProgressInterface* progress, const wchar_t* text,
                       const std::vector<std::string>& tables, const std::string& countColumn,
                       const std::string& dateColumn)
{
    return RunTableWriter(
        [&]() -> std::wstring
        {
            // The frame is a temporary that exists for this one clearing. The column names are
            // passed on, so the counter and date columns are handled together with the rows.
            VTableWriterFrame(database, transaction, trailId, progress).Clear(text, tables, countColumn, dateColumn);
            return L"";
        });
}

} // namespace

std::wstring WriteStatisticsToDatabase(boost::shared_ptr<VIBDatabase> database, VIBTransaction& transaction,
                                       std::shared_ptr<VDataSet> ride, std::int64_t trailId,
                                       VProgressInterface* progress)
{
    ProgressSetMessage(progress, 0, L"Загрузка статистической информации");
    ProgressUpdate(progress);
    if (!ride->Load(PRM_STATISTICS))
    {
        // The error text is copied before the clearing runs, so the later result does not depend
        // on what the data set reports by then.
        const std::wstring failure = ride->GetLastError();
        const std::wstring cleared =
            ClearOnly(database, transaction, trailId, progress, L"Очистка таблиц со статистической информацией",
                      {"msr_sssp_km", "msr_sssp_picket"}, "stat_count", "stat_date");
        // An error of the clearing takes precedence. If the clearing succeeded, the step still
        // does not count as a success and returns the result made from the load failure.
        return cleared.empty() ? LoadFailureResult(failure) : cleared;
    }
    return WriteStatisticsRecordsToDatabase(database, transaction, ride->GetStatistics(), trailId, progress);
}

std::wstring WriteImpulseIrregularitiesToDatabase(boost::shared_ptr<VIBDatabase> database, VIBTransaction& transaction,
                                                  std::shared_ptr<VDataSet> ride, std::int64_t trailId,
                                                  VProgressInterface* progress)
{
    ProgressSetMessage(progress, 0, L"Загрузка импульсных неровностей");
    ProgressUpdate(progress);
    VImpulseOverstepLists lists;
    // Walks the codes as numbers, which requires the impulse overstep codes to be consecutive from
    // the first to the last one named here. A code placed between them would be loaded as an
    // impulse list too.
    for (std::int32_t code = PRM_IMPULSE_LEFT_OVERSTEP02; code <= PRM_IMPULSE_RIGHT_OVERSTEP15; ++code)
        if (ride->Load(code))
            lists[code] = OverstepVector(ride->GetOversteps().Get(code));
    // A failed load gives an empty kilometre list, so the impulse rows can still be written
    // without the short-wave figures.
    const VRailJaggyKmList kilometres =
        ride->Load(PRM_RAIL_JAGGY_KM_LIST) ? ride->GetRailJaggyKmList() : VRailJaggyKmList{};
    return WriteImpulseIrregularityRecordsToDatabase(database, transaction, lists, trailId, progress, kilometres);
}

std::wstring WriteBallastToDatabase(boost::shared_ptr<VIBDatabase> database, VIBTransaction& transaction,
                                    std::shared_ptr<VDataSet> ride, std::int64_t trailId, VProgressInterface* progress)
{
    VDataSetOversteps& oversteps = ride->GetOversteps();
    const VOverstepList none;
    const auto load = [&](std::int32_t code, const wchar_t* text) -> const VOverstepList&
    {
        ProgressSetMessage(progress, 0, text);
        ProgressUpdate(progress);
        // On success the reference points into the data set's own overstep store. The code relies
        // on it staying valid while the following lists are loaded.
        if (ride->Load(code))
            return oversteps.Get(code);
        LogLoadFailure(ride->GetLastError());
        return none;
    };
    const VOverstepList& armLeft =
        load(PRM_BALLAST_ARM_LEFT_OVERSTEPS, L"Загрузка параметров балластной призмы (левая нить)");
    const VOverstepList& armRight =
        load(PRM_BALLAST_ARM_RIGHT_OVERSTEPS, L"Загрузка параметров балластной призмы (правая нить)");
    const VOverstepList& boxFill = load(PRM_BALLAST_DEPTH_OVERSTEP, L"Загрузка параметров заполнения шпальных ящиков");
    ProgressSetMessage(progress, 0, L"Загрузка параметров эквивалентной конусности");
    VEquivalentConicityData conicityData;
    std::vector<VBasicOverstepPtr> conicity;
    // The conicity needs both its data object and its overstep list. If the object does not load,
    // the vector stays empty and the other ballast results are still written.
    if (conicityData.Load(ride))
        conicity = OverstepVector(oversteps.Get(PRM_EQUIVALENT_CONICITY_OVERSTEP));
    // Everything gathered here is a local or belongs to the ride, and both remain alive until the
    // writer returns.
    const VBallastSources sources{armLeft, armRight, boxFill, conicity, conicityData};
    return WriteBallastRecordsToDatabase(database, transaction, sources, trailId, progress);
}

std::wstring WriteCheckSectionsToDatabase(boost::shared_ptr<VIBDatabase> database, VIBTransaction& transaction,
                                          std::shared_ptr<VDataSet> ride, std::int64_t trailId,
                                          VProgressInterface* progress)
{
    ProgressSetMessage(progress, 0, L"Загрузка контрольных участков");
    ProgressUpdate(progress);
    if (!ride->Load(PRM_CONTROL_SECTION_OVERSTEP))
    {
        const std::wstring failure = ride->GetLastError();
        const std::wstring cleared =
            ClearOnly(database, transaction, trailId, progress, L"Очистка таблицы контрольных участков",
                      {"msr_check_sections"}, "check_count", "check_date");
        // As for the statistics, an error of the clearing comes first; otherwise the load error is
        // returned as it is.
        return cleared.empty() ? failure : cleared;
    }
    std::vector<boost::shared_ptr<VControlSectionOverstep>> sections;
    // The list holds base pointers. The cast picks out the check sections, and an entry of another
    // type gives null and is left out.
    for (const VBasicOverstepPtr& overstep : ride->GetOversteps().Get(PRM_CONTROL_SECTION_OVERSTEP).oversteps)
        if (auto section = boost::dynamic_pointer_cast<VControlSectionOverstep>(overstep))
            sections.push_back(std::move(section));
    return WriteCheckSectionRecords(database, transaction, trailId, progress, sections);
}
