#pragma once

// Kilometre statistics of the short irregularities of the running surface for rail grinding: per kilometre, rail
// and wave range (short 0.2 m, medium 0.7 m, long 1.5 m) the maximum, mean, SKO and share of the frames whose
// amplitude lies inside the norm band for the local speed; the grinding passes per range and the rail state index
// follow from them (RAIL_JAGGY_KM_LIST).

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>

class VAbsCoordData;
class VAprinfo;
class VParameter;

struct VRailJaggyResult
{
    double max = 0;
    double mean = 0;
    double sko = 0;
    double share = 0;
    std::int32_t base = 0;
    std::int32_t side = 0;
};

// The six signals in the order of the results: (base 2, left), (2, right), (7, left), (7, right), (15, left),
// (15, right).
using VRailJaggySignals = std::array<const VParameter*, 6>;

class VRailJaggyKm
{
public:
    VRailJaggyKm(std::wstring name, double start, double end) : name(std::move(name)), start(start), end(end) {}

    void AddResult(const VRailJaggyResult& result) { results.push_back(result); }
    // The field of the first result of the side and base; 0 when there is none.
    double GetMax(std::int32_t side, std::int32_t base) const;
    double GetMean(std::int32_t side, std::int32_t base) const;
    double GetSko(std::int32_t side, std::int32_t base) const;
    double GetShare(std::int32_t side, std::int32_t base) const;
    // The weighted mean of the side's means times the weighted mean of its shares (RAIL_STATE_INDICATOR_VAZUZIZIR
    // chooses the weights).
    double GetRailStateIndex(std::int32_t side) const;

    std::wstring name;
    double start;
    double end;
    std::deque<VRailJaggyResult> results;
};

// The half-width (m) of the window in which a joint counts as being at a point (JOINT_DETECTION_RANGE).
double JointDetectionRange();

// The larger maximum of the two rails for the base.
double WaveTableMax(const VRailJaggyKm& km, std::int32_t base);
// round((the larger of mean + 2 SKO of the two rails + 0.1) / CUT_PER_RUN); the calculation options must have been
// initialised. 0 for a CUT_PER_RUN that is not above 0.
std::int64_t GetGrindingPassCount(const VRailJaggyKm& km, std::int32_t base);

// The statistics of the frames of [start, end] (their nearest frames, clamped): the frames that excluded does not
// leave out give each signal's value to its result when it lies strictly inside the norm band of its base at the
// greatest a-priori speed.
VRailJaggyKm BuildRailJaggyKm(const std::wstring& name, double start, double end, const VAbsCoordData& coords,
                              const VRailJaggySignals& signals, const VAprinfo& aprinfo,
                              const std::function<bool(std::uint64_t, double)>& excluded);

// The wave table page of a CSV file of short-irregularity amplitudes ("index;x;y;short left;short right;medium
// left;medium right;long left;long right", decimal points; lines of fewer than nine fields are skipped), its
// statistics taken at 100 km/h over one kilometre, written to the page path. False when the page cannot be
// written; a field that is not a number throws boost::bad_lexical_cast, a file that cannot be read to its end
// VSimpleException "Не удалось прочитать файл".
bool WriteWaveTableHtml(const std::wstring& csvPath, const std::wstring& pagePath);

struct VRailJaggyKmList
{
    bool computed = false;
    std::deque<VRailJaggyKm> kilometres;
};
