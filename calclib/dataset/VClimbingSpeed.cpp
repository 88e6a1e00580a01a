/*
 * Fills one value per coordinate frame from the level slope around it and the a-priori speeds.
 * LEVEL has to be loaded by the caller, while the a-priori data is requested here.
 */
#include "calclib/dataset/VClimbingSpeed.h"

#include "c4flib/paramdesc/parameters.h"
#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/dataset/VDataSet.h"

bool VClimbingSpeed::Load(VDataSet& dataSet)
{
    if (loaded)
        return true;
    // Checked before Create, so a missing level leaves the series as it was.
    const VParameter& level = dataSet.GetParameter(PRM_LEVEL);
    if (!level.loaded)
    {
        message = L"Необходимый параметр не загружен";
        return false;
    }
    // The speeds come from the working a-priori data; without it every frame has no speed.
    dataSet.Load(PRM_APRINFO);
    const VAbsCoordData& coords = dataSet.GetAbsCoord();
    const VAprinfo& aprinfo = dataSet.GetAprinfo();
    const std::uint64_t n = coords.GetCount();
    Create(n, 0, 0.0f);
    constexpr double MetresPerSecondPerKmh = 0.2777777777777778;
    for (std::uint64_t i = 0; i < n; ++i)
    {
        const VSpeed v = aprinfo.GetSpeeds(coords.GetItem(i)).GetMaxSpeed();
        // No passport speed there: nothing climbs.
        if (!v.IsSet())
            continue;
        // A slope of 1 mm/m at 90 km/h gives 1 * 90 / 3.6 = 25 mm/s.
        values[static_cast<std::size_t>(i)] =
            static_cast<float>(level.GetSlopeAround(i, Window, coords) * v.GetValue() * MetresPerSecondPerKmh);
    }
    ResetCaches();
    return true;
}
