#include "repair/estimate/VGrkSpeedSearch.h"

#include "baselib/log/WriteLog.h"
#include "baselib/strlib/CurrentError.h"
#include "calclib/correction/CalcMaxSpeedByGRK.h"
#include "calclib/correction/RideParameterLoads.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/VFrameRecordSource.h"

bool VGrkSpeedSearch::Start(VDataSet& ride, std::uint64_t firstFrame, std::uint64_t endFrame)
{
    // The re-decoding of the repair area runs with the ride (no reverse).
    if (!LoadRequiredParameters(ride))
        return false;
    LoadRedecodeParameters(ride, ride.GetAprinfo(), false);
    if (!LoadMaxSpeedParameters(ride))
        return false;
    // The first record source of a ride fixes the ride's start time in it; the two frame passes then only read it.
    const VFrameRecordSource records(ride);
    aprinfo = ride.GetAprinfo();
    thread = std::thread([this, &ride, firstFrame, endFrame] { Search(ride, firstFrame, endFrame); });
    return true;
}

void VGrkSpeedSearch::Search(VDataSet& ride, std::uint64_t firstFrame, std::uint64_t endFrame) noexcept
{
    try
    {
        const VSituationStandIn standIn(situation);
        FindMaxSpeedsByGRK(ride, aprinfo, nullptr, firstFrame, endFrame, speeds);
        finished = true;
    }
    catch (...)
    {
        error = std::current_exception();
        WriteLog(LogLevelError, L"Поиск макс. скоростей по ГРК прерван: " + CurrentExceptionText(VErrorText::Text));
    }
}

void VGrkSpeedSearch::Finish(std::map<std::int32_t, VSpeeds>& maxSpeeds)
{
    if (thread.joinable())
        thread.join();
    if (error)
        std::rethrow_exception(std::exchange(error, nullptr));
    if (!finished)
        return;
    maxSpeeds = std::move(speeds);
    VSituation::Instance() = situation;
}

VGrkSpeedSearch::~VGrkSpeedSearch()
{
    if (thread.joinable())
        thread.join();
}
