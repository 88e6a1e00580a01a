/*
 * Passes shared frame records through small stages that drop, time, count or hold them.
 * VGPSTimeInterpolation and VGPSTimeGate can work as a pair over one settled list: the first
 * writes times into records it has already sent on, the second keeps those records back until they
 * head the list. Stages that hold frames need Flush at the end of data, or their last frames do
 * not go on.
 */
#include "calclib/detectors/VFrameFilters.h"

#include <ctime>
#include <string>

#include "baselib/log/VProgramLog.h"
#include "baselib/settings/DeveloperSettings.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/situation/VFrameExtractors.h"
#include "calclib/situation/VSituation.h"

namespace
{
constexpr double GPS_WEEK = 604800.0;

double& GpsTime(VKespParameter& frame)
{
    return frame.GpsSlot(PRM_GPS_TIME).value;
}

void Share(const wchar_t* text, std::uint64_t errors, std::uint64_t frames)
{
    // The share is a whole percent, rounded down: 5 errors in 300 frames print 1%, a single one
    // prints 0%. The test for no frames also prevents a division by zero.
    if (frames == 0 || errors == 0)
        return;
    GetProgramLog().Write(VLogRecord(text + std::to_wstring(errors * 100 / frames) + L"%", LogLevelWarn));
}
} // namespace

void VTrashFilter::Take(VKespParameterPtr&& frame)
{
    const VKespParameter& f = *frame;
    const bool trash = VPitExtractor{-1}.IsCorrupt(f) && VPitExtractor{1}.IsCorrupt(f) &&
                       VWidthExtractor{}.IsCorrupt(f) && VRichExtractor{-1}.IsCorrupt(f) &&
                       VRichExtractor{1}.IsCorrupt(f) && VLevelExtractor{}.IsCorrupt(f);
    if (!trash)
        Emit(std::move(frame));
}

void VInvalidCoordFilter::Take(VKespParameterPtr&& frame)
{
    if (VSituation::CheckedInstance().HasAprinfoAt(frame->absCoord))
        Emit(std::move(frame));
}

VGPSTimeInterpolation::VGPSTimeInterpolation(std::shared_ptr<VSettledGpsTimes> settled)
    : VFrameStage(L"VGPSTimeInterpolation"), settled(std::move(settled))
{
}

void VGPSTimeInterpolation::Take(VKespParameterPtr&& frame)
{
    // With a gate the frame goes on before its time is final. The later write still reaches it,
    // because the window and the stages ahead point to the same record.
    if (settled)
        Emit(frame);
    window.push_back(std::move(frame));
    VKespParameter& oldest = *window.front();
    VKespParameter& newest = *window.back();
    const double t0 = GpsTime(oldest);
    const double t1 = GpsTime(newest);
    if (t0 == t1 && window.size() <= static_cast<std::size_t>(MAX_GPS_TIME_BUFFER_SIZE::Instance().GetValue()))
        return;
    const double x0 = oldest.absCoord;
    const double x1 = newest.absCoord;
    const std::size_t last = window.size() - 1;
    // Both ends keep their own times. With times 10, 10, 10, 11 at coordinates 0, 1, 2, 4, the
    // inner frames get 10.25 and 10.5.
    for (std::size_t i = 1; i < last; ++i)
    {
        VKespParameter& f = *window[i];
        if (x1 != x0)
            GpsTime(f) = t0 + (t1 - t0) * (f.absCoord - x0) / (x1 - x0);
        else
            // Both ends at one place: the time runs evenly over the frames between them.
            GpsTime(f) = t0 + (t1 - t0) * static_cast<double>(i) / static_cast<double>(last);
    }
    // The newest frame stays behind, since its time is the starting point of the next
    // interpolation.
    while (window.size() > 1)
    {
        Settle(std::move(window.front()));
        window.pop_front();
    }
}

void VGPSTimeInterpolation::Flush()
{
    for (VKespParameterPtr& frame : window)
        Settle(std::move(frame));
    window.clear();
}

void VGPSTimeInterpolation::Settle(VKespParameterPtr&& frame)
{
    if (settled)
        settled->push_back(std::move(frame));
    else
        Emit(std::move(frame));
}

void VGPSTimeGate::Take(VKespParameterPtr&& frame)
{
    arrived.push_back(std::move(frame));
    // Both queues run in the order of travel, so comparing their heads by pointer is enough. A
    // frame dropped or swapped between the two stages would block the gate until Flush.
    while (!arrived.empty() && !settled->empty() && arrived.front() == settled->front())
    {
        Emit(std::move(arrived.front()));
        arrived.pop_front();
        settled->pop_front();
    }
}

void VGPSTimeGate::Flush()
{
    for (const auto& frame : arrived)
        Emit(frame);
    arrived.clear();
    settled->clear();
}

VVerifyTime::~VVerifyTime()
{
    Share(L"Ошибки отметок времени ПЭВМ-1: ", pcErrors, frames);
    Share(L"Ошибки отметок времени GPS: ", gpsErrors, frames);
}

void VVerifyTime::Take(VKespParameterPtr&& frame)
{
    VKespParameter& f = *frame;
    const double gpsTime = GpsTime(f);
    if (!hasOrigin)
    {
        gpsOrigin = gpsTime;
        hasOrigin = true;
    }
    ++frames;
    const auto now = static_cast<std::uint32_t>(std::time(nullptr));
    if (f.measuringTime < f.baseTime || f.measuringTime > now)
        ++pcErrors;
    // GPS time starts again from 0 each week: with the origin at 604790 and a time of 5, the
    // difference of -604785 becomes 15 s.
    double elapsed = gpsTime - gpsOrigin;
    if (gpsTime < gpsOrigin)
        elapsed += GPS_WEEK;
    const double gpsDerived = static_cast<double>(f.baseTime) + elapsed;
    // The negated form also counts a NaN time as an error, since its comparison is false.
    if (!(f.gpsState == -1 && gpsDerived <= static_cast<double>(now)))
        ++gpsErrors;
    Emit(std::move(frame));
}

void VKespParameterDelay::Put(const VKespParameterPtr& frame)
{
    window.push_back(frame);
    // Needs a delay of 0 or more: the loop then stops at the newest frame at the latest and the
    // window does not run empty. With a delay of 10 and frames at 0, 5 and 11, the third releases
    // only the first.
    while (std::abs(window.back()->absCoord - window.front()->absCoord) > delay)
    {
        Emit(std::move(window.front()));
        window.pop_front();
    }
}

void VKespParameterDelay::Flush()
{
    for (const auto& frame : window)
        Emit(frame);
    window.clear();
}

void VKespParameterCurveDelay::Put(const VKespParameterPtr& frame)
{
    window.push_back(frame);
    // The newest frame is already in the window, so it leaves last and the order of travel holds.
    if (ExtractCurvPointDelayed(VSideExtractor{}, *frame) == 0)
        Flush();
}

void VKespParameterCurveDelay::Flush()
{
    for (const auto& frame : window)
        Emit(frame);
    window.clear();
}
