#pragma once

// The statistics of the short irregularities of the running surface per kilometre (RAIL_JAGGY_KM_LIST): for
// each rail and each wave range (base 2 short, 7 medium, 15 long waves) the maximum, mean, SKO and the share of
// frames within the norm band; from them the grinding passes per range and the state index of each rail.

#include <cstdint>
#include <deque>
#include <string>

// One result of a kilometre.
struct VRailJaggyResult
{
    double max = 0;
    double mean = 0;
    double sko = 0;
    double share = 0;
    // 2, 7 or 15.
    std::int32_t base = 0;
    // -1 left rail, 1 right rail.
    std::int32_t side = 0;
};

class VRailJaggyKm
{
public:
    VRailJaggyKm() = default;
    VRailJaggyKm(const std::wstring& name, double start, double end) : name(name), start(start), end(end) {}

    void AddResult(const VRailJaggyResult& result) { results.push_back(result); }

    // The field of the first result of the side and base; 0 when there is none.
    double GetMax(std::int32_t side, std::int32_t base) const;
    double GetMean(std::int32_t side, std::int32_t base) const;
    double GetSko(std::int32_t side, std::int32_t base) const;
    double GetShare(std::int32_t side, std::int32_t base) const;
    // The weighted mean of the side's three means times the weighted mean of its three shares: weight 2 for
    // base 2, 0.5 for base 7 and 0.3 for base 15 (0.3 and 0.5 when RAIL_STATE_INDICATOR_VAZUZIZIR is off).
    double GetRailStateIndex(std::int32_t side) const;

    const std::wstring& GetName() const { return name; }
    double GetStart() const { return start; }
    double GetEnd() const { return end; }
    const std::deque<VRailJaggyResult>& GetResults() const { return results; }

private:
    const VRailJaggyResult* Find(std::int32_t side, std::int32_t base) const;

    std::wstring name;
    double start = 0;
    double end = 0;
    std::deque<VRailJaggyResult> results;
};

// The larger of both rails' maxima of the base.
double WaveTableMax(const VRailJaggyKm& km, std::int32_t base);
// round((max over the rails of mean + 2 SKO + 0.1) / CUT_PER_RUN), halves away from zero; 0 when the option is
// not above 0.
std::int32_t GetGrindingPassCount(const VRailJaggyKm& km, std::int32_t base);

// The kilometres of a ride in the order of its passport kilometres.
struct VRailJaggyKmList
{
    std::size_t GetCount() const { return kilometres.size(); }
    const VRailJaggyKm& GetItem(std::size_t i) const { return kilometres.at(i); }

    bool computed = false;
    std::deque<VRailJaggyKm> kilometres;
};
