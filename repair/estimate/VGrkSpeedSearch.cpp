#include "repair/estimate/VGrkSpeedSearch.h"

#include <chrono>

#include "baselib/log/WriteLog.h"
#include "baselib/progress/ProgressHelpers.h"
#include "baselib/strlib/CurrentError.h"
#include "calclib/correction/CalcMaxSpeedByGRK.h"
#include "calclib/correction/RideParameterLoads.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/VFrameRecordSource.h"

bool VGrkSpeedSearch::Start(VDataSet& ride, std::uint64_t firstFrame, std::uint64_t endFrame)
{
    // The re-decoding of the repair area runs with the ride (no reverse).
    if (!LoadRequiredParameters(ride) || !LoadRedecodeParameters(ride, ride.GetAprinfo(), false) ||
        !LoadMaxSpeedParameters(ride))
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
        finished = FindMaxSpeedsByGRK(ride, aprinfo, nullptr, firstFrame, endFrame, speeds,
                                      [this] { return stop.load(std::memory_order_relaxed); });
        if (!finished)
            WriteLog(LogLevelWarn, L"Поиск макс. скоростей по ГРК остановлен");
    }
    catch (...)
    {
        error = std::current_exception();
        WriteLog(LogLevelError, L"Поиск макс. скоростей по ГРК прерван: " + CurrentExceptionText(VErrorText::Text));
    }
    ending.set_value();
}

void VGrkSpeedSearch::Finish(std::map<std::int32_t, VSpeeds>& maxSpeeds, VProgressInterface* progress)
{
    // The window takes the program's end only while its events are handled.
    while (thread.joinable())
    {
        if (ProgressIsCancelled(progress))
            stop = true;
        if (ended.wait_for(std::chrono::milliseconds(100)) == std::future_status::ready)
            break;
        ProgressUpdate(progress);
    }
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
    stop = true;
    if (thread.joinable())
        thread.join();
}
