/*
 * Integrates the gradient into a height profile in centimetres, starting from one GPS altitude.
 * Each frame leaves when its successor arrives, or at Flush.
 */
#include "calclib/detectors/VProfileCalculator.h"

#include <cmath>

#include "c4flib/paramdesc/parameters.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/options/VOptionReading.h"

namespace
{
// Asked at every frame; read again once an option has changed.
bool ProfileOfLowerRail()
{
    thread_local VOptionReading<bool> reading;
    return reading.Get(
        []
        {
            const VCalcOptions& options = VCalcOptions::CheckInitialized(VCalcOptions::Instance());
            return options.GetVar(L"PROFILE_TYPE").ValueIs(L"по нижней нити");
        });
}
} // namespace

void VProfileCalculator::Take(VKespParameterPtr&& frame)
{
    window.push_back(std::move(frame));
    if (!started)
    {
        started = true;
        // The pointer has been moved into the window, so the frame is reached from there.
        VKespParameter& first = *window.back();
        first.profile.value = static_cast<float>(first.GpsSlot(PRM_GPS_ALTITUDE).value * 100);
    }
    if (window.size() < 2)
        return;
    VKespParameter& older = *window.front();
    VKespParameter& newer = *window.back();
    const VConstValueChecker& g0 = older.Slot(PRM_GRADIENT);
    // Gradients 4 and 6 over 0.25 m give tan(0.005) * 0.25 * 100, about 0.125 cm. The distance is
    // absolute, so the gradient alone decides the sign.
    const VConstValueChecker& g1 = newer.Slot(PRM_GRADIENT);
    // The gradient is in thousandths: the mean slope of the step.
    const double rise =
        std::tan((static_cast<double>(g1.value) + g0.value) / 2000.0) * std::abs(newer.absCoord - older.absCoord) * 100;
    newer.profile.value = static_cast<float>(older.profile.value + rise);
    newer.profile.corrupt = g0.corrupt || g1.corrupt;
    // Must follow the newer frame's height: lowering the older one first would carry its
    // correction into all later heights. A level of 20 or -20 mm lowers it by 1 cm.
    if (ProfileOfLowerRail())
    {
        const VConstValueChecker& level = older.Slot(PRM_LEVEL);
        older.profile.value = static_cast<float>(older.profile.value - std::abs(level.value * 0.5) / 10);
        older.profile.corrupt = older.profile.corrupt || level.corrupt;
    }
    Emit(std::move(window.front()));
    window.pop_front();
}

void VProfileCalculator::Flush()
{
    // Take leaves at most one frame waiting.
    for (const auto& frame : window)
        Emit(frame);
    window.clear();
}
