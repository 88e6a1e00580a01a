#include "repair/ui/RepairEstimateRequest.h"

#include <optional>
#include <set>
#include <vector>

#include "baselib/log/VProgramLog.h"
#include "baselib/log/WriteLog.h"
#include "baselib/strlib/CurrentError.h"
#include "calclib/dbwriter/RideDataStatus.h"
#include "calclib/dbwriter/RideWriter.h"
#include "repair/estimate/VRepairEstimate.h"
#include "repair/ui/RepairEstimateRides.h"

namespace
{
// Data kinds of the ride writer: the curves and the statistics that the evaluation reads.
const std::set<int> EstimateKinds = {1, 3};
const std::set<int> YearAfterKinds = {1};
// Half a year of days of 86400 s.
constexpr std::int64_t HalfYearSeconds = 15552000;

const wchar_t* const NoRideAfter = L"Необходимо указать один файл после поездки";
const wchar_t* const NotEstimated = L"Необходимо предварительно оценить ремонт";
const wchar_t* const YearAfterNotEntered = L"Файл 'через год после ремонта' не может быть занесён в базу";

bool Given(const VFileName& ride)
{
    return !ride.GetName().empty();
}

// The estimate committed: the text of what the ride file did not take (StoreRepairEstimateInRide), or none when the
// database refused the commit, with the refusal in refused; the estimate's scope rolls its transaction back then.
std::optional<std::wstring> Committed(VRepairEstimate& estimate, std::wstring& refused)
{
    try
    {
        return estimate.Commit();
    }
    catch (...)
    {
        refused = L"Оценка ремонта не сохранена в базе: " + CurrentExceptionText(VErrorText::FullText);
        WriteLog(LogLevelError, refused);
        return std::nullopt;
    }
}

// Enters the rides that msr_trail lacks, in their order; whether each got in is checked by the caller. What the
// writer stored but left out (a curve without its plan element) is in the notices.
void RegisterMissing(const boost::shared_ptr<VIBDatabase>& database, const std::vector<VFileName>& rides,
                     const std::set<int>& kinds, const VProgressFactory& createProgress,
                     std::wstring* notices = nullptr)
{
    std::vector<VFileName> missing;
    for (const VFileName& ride : rides)
        if (!CheckRideRegistered(database, ride))
            missing.push_back(ride);
    if (missing.empty())
        return;
    std::vector<VFileName> written;
    WriteRideToDatabase(database, missing, false, false, kinds, written, createProgress, notices);
}
} // namespace

VEstimateOutcome StartRepairEstimate(bool reestimate, boost::shared_ptr<VIBDatabase> database, std::int32_t repairId,
                                     const VFileName& before, const VFileName& after, const VFileName& yearAfter,
                                     std::wstring& message, const VProgressFactory& createProgress)
{
    if (!reestimate && HasRepairEstimate(*database, repairId))
    {
        message = L"Ремонт уже оценен";
        return VEstimateOutcome::AlreadyEstimated;
    }
    if (!Given(before))
        WriteLog(LogLevelWarn, L"Оценка ремонта производится без поездки до ремонта");
    if (!Given(after))
    {
        message = NoRideAfter;
        return VEstimateOutcome::Failed;
    }
    std::vector<VFileName> rides = {after};
    if (Given(before))
        rides.push_back(before);
    if (Given(yearAfter))
        rides.push_back(yearAfter);
    std::wstring registered;
    RegisterMissing(database, rides, EstimateKinds, createProgress, &registered);

    message.clear();
    const struct
    {
        const VFileName& ride;
        const wchar_t* failure;
    } checks[] = {{before, L"Файл 'до ремонта' не может быть занесён в базу"},
                  {after, L"Файл 'после ремонта' не может быть занесён в базу"},
                  {yearAfter, YearAfterNotEntered}};
    for (const auto& check : checks)
        if (Given(check.ride) && !CheckRideRegistered(database, check.ride))
        {
            message = check.failure;
            return VEstimateOutcome::Failed;
        }

    // A step that fails has rolled the transaction back; the old estimate of a re-evaluation stays then.
    VRepairEstimate estimate(database, repairId, createProgress);
    if (!estimate.Run(before, after) || (Given(yearAfter) && !estimate.EstimateYearAfter(yearAfter)))
    {
        message += estimate.GetError();
        return VEstimateOutcome::Failed;
    }
    const std::optional<std::wstring> unstored = Committed(estimate, message);
    if (!unstored)
        return VEstimateOutcome::Failed;
    message = estimate.GetNotice();
    if (!unstored->empty())
        message += (message.empty() ? L"" : L"\n\n") + *unstored;
    if (!registered.empty())
        message += (message.empty() ? L"" : L"\n\n") + registered.substr(0, registered.find_last_not_of(L'\n') + 1);
    return VEstimateOutcome::Estimated;
}

std::wstring StartYearAfterEstimate(boost::shared_ptr<VIBDatabase> database, std::int32_t repairId,
                                    const VFileName& yearAfter, const VProgressFactory& createProgress)
{
    if (!HasRepairEstimate(*database, repairId))
        return NotEstimated;
    if (!Given(yearAfter))
        return NoRideAfter;
    const std::vector<std::wstring> names = GetEstimateRideNames(*database, repairId);
    if (names.size() < 2)
        return NotEstimated;
    if (names.size() == 3)
        return L"СССП через год уже занесено в базу. Для пересчета необходимо переоценить ремонт";

    // The ride is entered first, so that its date can be compared with that of the ride after.
    RegisterMissing(database, {yearAfter}, YearAfterKinds, createProgress);
    if (!CheckRideRegistered(database, yearAfter))
        return YearAfterNotEntered;
    const std::int64_t rideAfter = GetRideDate(*database, names[1]).ToTimeT();
    const std::int64_t chosen = GetRideDate(*database, yearAfter.GetName()).ToTimeT();
    if (chosen <= rideAfter)
        return L"Выбранный файл должен иметь дату проезда позднее файла 'после ремонта'";
    if (chosen - rideAfter < HalfYearSeconds)
        WriteLog(LogLevelWarn,
                 L"Файл 'через год после ремонта' имеет дату позже файла 'после ремонта' менее чем на пол-года");

    VRepairEstimate estimate(database, repairId, createProgress);
    if (!estimate.EstimateYearAfter(yearAfter))
        return estimate.GetError();
    std::wstring refused;
    Committed(estimate, refused);
    return refused;
}
