#include "calclib/dataset/VRailJaggyKm.h"

#include "baselib/settings/DeveloperSettings.h"
#include "calclib/options/VCalcOptions.h"

#include <algorithm>
#include <cmath>

const VRailJaggyResult* VRailJaggyKm::Find(std::int32_t side, std::int32_t base) const
{
    const auto found = std::find_if(results.begin(), results.end(),
                                    [side, base](const VRailJaggyResult& result)
                                    { return result.side == side && result.base == base; });
    return found == results.end() ? nullptr : &*found;
}

double VRailJaggyKm::GetMax(std::int32_t side, std::int32_t base) const
{
    const VRailJaggyResult* result = Find(side, base);
    return result != nullptr ? result->max : 0.0;
}

double VRailJaggyKm::GetMean(std::int32_t side, std::int32_t base) const
{
    const VRailJaggyResult* result = Find(side, base);
    return result != nullptr ? result->mean : 0.0;
}

double VRailJaggyKm::GetSko(std::int32_t side, std::int32_t base) const
{
    const VRailJaggyResult* result = Find(side, base);
    return result != nullptr ? result->sko : 0.0;
}

double VRailJaggyKm::GetShare(std::int32_t side, std::int32_t base) const
{
    const VRailJaggyResult* result = Find(side, base);
    return result != nullptr ? result->share : 0.0;
}

double VRailJaggyKm::GetRailStateIndex(std::int32_t side) const
{
    const bool vazuzizir = RAIL_STATE_INDICATOR_VAZUZIZIR::Instance().GetValue();
    const double w2 = 2;
    const double w7 = vazuzizir ? 0.5 : 0.3;
    const double w15 = vazuzizir ? 0.3 : 0.5;
    const double sum = w7 + w2 + w15;
    const double mean = (w7 * GetMean(side, 7) + w2 * GetMean(side, 2) + w15 * GetMean(side, 15)) / sum;
    const double share = (w7 * GetShare(side, 7) + w2 * GetShare(side, 2) + w15 * GetShare(side, 15)) / sum;
    return mean * share;
}

double WaveTableMax(const VRailJaggyKm& km, std::int32_t base)
{
    return std::max(km.GetMax(1, base), km.GetMax(-1, base));
}

std::int32_t GetGrindingPassCount(const VRailJaggyKm& km, std::int32_t base)
{
    const double cut = VCalcOptions::Instance().GetVar(L"CUT_PER_RUN").GetValue<double>();
    if (!(cut > 0))
        return 0;
    const double worst =
        std::max(km.GetMean(1, base) + 2 * km.GetSko(1, base), km.GetMean(-1, base) + 2 * km.GetSko(-1, base));
    return static_cast<std::int32_t>(std::lround((worst + 0.1) / cut));
}
