#include "calclib/dataset/VRailJaggyKm.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "baselib/numeric/RunningStatistics.h"
#include "baselib/settings/DeveloperSettings.h"
#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/dataset/VImpulseOverstep.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/params/VAbsCoordData.h"
#include "calclib/params/VParameter.h"

namespace
{
constexpr std::array<std::int32_t, 3> Bases{IMPULSE_BASE_02, IMPULSE_BASE_07, IMPULSE_BASE_15};

const VRailJaggyResult* FindResult(const VRailJaggyKm& km, std::int32_t side, std::int32_t base)
{
    const auto found = std::find_if(km.results.begin(), km.results.end(),
                                    [&](const VRailJaggyResult& r) { return r.side == side && r.base == base; });
    return found == km.results.end() ? nullptr : &*found;
}
} // namespace

double VRailJaggyKm::GetMax(std::int32_t side, std::int32_t base) const
{
    const VRailJaggyResult* result = FindResult(*this, side, base);
    return result ? result->max : 0;
}

double VRailJaggyKm::GetMean(std::int32_t side, std::int32_t base) const
{
    const VRailJaggyResult* result = FindResult(*this, side, base);
    return result ? result->mean : 0;
}

double VRailJaggyKm::GetSko(std::int32_t side, std::int32_t base) const
{
    const VRailJaggyResult* result = FindResult(*this, side, base);
    return result ? result->sko : 0;
}

double VRailJaggyKm::GetShare(std::int32_t side, std::int32_t base) const
{
    const VRailJaggyResult* result = FindResult(*this, side, base);
    return result ? result->share : 0;
}

double VRailJaggyKm::GetRailStateIndex(std::int32_t side) const
{
    const bool vazuzizir = RAIL_STATE_INDICATOR_VAZUZIZIR::Instance().GetValue();
    const double w2 = 2;
    const double w7 = vazuzizir ? 0.5 : 0.3;
    const double w15 = vazuzizir ? 0.3 : 0.5;
    const double sum = w2 + w7 + w15;
    const double mean = (w7 * GetMean(side, 7) + w2 * GetMean(side, 2) + w15 * GetMean(side, 15)) / sum;
    const double share = (w7 * GetShare(side, 7) + w2 * GetShare(side, 2) + w15 * GetShare(side, 15)) / sum;
    return mean * share;
}

double JointDetectionRange()
{
    return JOINT_DETECTION_RANGE::Instance().GetValue();
}

double WaveTableMax(const VRailJaggyKm& km, std::int32_t base)
{
    return std::max(km.GetMax(1, base), km.GetMax(-1, base));
}

std::int64_t GetGrindingPassCount(const VRailJaggyKm& km, std::int32_t base)
{
    const double cut =
        VCalcOptions::CheckInitialized(VCalcOptions::Instance()).GetVar(L"CUT_PER_RUN").GetValue<double>();
    // A machine that removes nothing gives no number of passes.
    if (!(cut > 0))
        return 0;
    const double worst =
        std::max(km.GetMean(1, base) + 2 * km.GetSko(1, base), km.GetMean(-1, base) + 2 * km.GetSko(-1, base));
    return static_cast<std::int64_t>(std::round((worst + 0.1) / cut));
}

VRailJaggyKm BuildRailJaggyKm(const std::wstring& name, double start, double end, const VAbsCoordData& coords,
                              const VRailJaggySignals& signals, const VAprinfo& aprinfo,
                              const std::function<bool(std::uint64_t, double)>& excluded)
{
    const std::uint64_t e = coords.FindIndex(start, VClamp::On);
    const std::uint64_t f = coords.FindIndex(end, VClamp::On);
    VRailJaggyKm km(name, coords.GetItem(e), coords.GetItem(f));
    const std::uint64_t n = f - e + 1;
    std::array<VMeanVariance, 6> statistics{};
    std::array<double, 6> maxima;
    maxima.fill(std::numeric_limits<double>::lowest());
    for (std::uint64_t i = e; i <= f; ++i)
    {
        const double u = coords.GetItem(i);
        if (excluded(i, u))
            continue;
        const VSpeed speed = aprinfo.GetSpeeds(u).GetMaxSpeed();
        for (std::size_t k = 0; k < signals.size(); ++k)
        {
            const double value = signals[k]->GetItem(i);
            if (!FindImpulseNorm(Bases[k / 2], speed).contains(value))
                continue;
            statistics[k].Add(value);
            maxima[k] = std::max(maxima[k], value);
        }
    }
    for (std::size_t k = 0; k < signals.size(); ++k)
    {
        VRailJaggyResult result;
        result.base = Bases[k / 2];
        result.side = k % 2 == 0 ? -1 : 1;
        if (statistics[k].count > 0)
        {
            result.max = maxima[k];
            result.mean = statistics[k].mean;
            result.sko = std::sqrt(statistics[k].variance);
            result.share = static_cast<double>(statistics[k].count) / static_cast<double>(n);
        }
        km.AddResult(result);
    }
    return km;
}
