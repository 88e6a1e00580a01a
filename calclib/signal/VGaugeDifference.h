#pragma once

// Derived parameters that compare the redundant gauge channels of a ride (the gauge difference DIFF_WIDTH and
// the spread NSHAB_SDMI), the gap under the sleepers for the SDMI export (ZSHP_SDMI), and the runs of external
// rail wear above a threshold.

#include <cstdint>
#include <string>

#include "calclib/overstep/VBasicOverstep.h"
#include "calclib/signal/VOverstepList.h"

class VAbsCoordData;
class VOverstepSituation;
class VParameter;

inline constexpr std::uint32_t EXT_WEAR_LEFT_TYPE = 10014;
inline constexpr std::uint32_t EXT_WEAR_RIGHT_TYPE = 10015;

// The gauge channels in the order they are compared; a null or unloaded channel takes no part.
struct VGaugeChannels
{
    VParameter* width = nullptr;
    VParameter* widthFront = nullptr;
    VParameter* widthBack = nullptr;
    // Compared only when the calculation options say so (DIFF_WIDTH_USE_PPR).
    VParameter* pprWidth = nullptr;
};

// Whether the PPR gauge takes part (DIFF_WIDTH_USE_PPR is "Да"), and the external wear threshold
// (EXT_WEAR_THRESHOLD), from the calculation options, which must have been initialised.
bool DiffWidthUsesPpr();
double ExtWearThreshold();

// For each point the means over the points nearest x ± 5 m (clamped) of every channel without a corrupt point
// there: the largest minus the smallest; with fewer than two means 0 and corrupt. True at once when loaded.
bool CalcDiffWidth(const VGaugeChannels& channels, bool usePpr, const VAbsCoordData& coords, VParameter& result);
// The same windows found without clamping (a window past the ride is 0 and corrupt): the population standard
// deviation of the means.
bool CalcNshabSdmi(const VGaugeChannels& channels, bool usePpr, const VAbsCoordData& coords, VParameter& result);

// The sensors of ZSHP_SDMI; false, nothing computed, when one is not loaded.
struct VZshpInputs
{
    VParameter* rkvLeft = nullptr;
    VParameter* rkvRight = nullptr;
    VParameter* bkLeft = nullptr;
    VParameter* bkRight = nullptr;
    VParameter* richLeft = nullptr;
    VParameter* richRight = nullptr;
    VParameter* pitLeft = nullptr;
    VParameter* pitRight = nullptr;
};

// Over 10 m around each point (clamped): ((RKV_L - ref) + (RKV_R - ref) - (BK_L + ref) - (BK_R + ref)) / 2 of
// the window means, the references the means of the sensors' non-zero ranges; corrupt when a rich or pit
// channel has a corrupt point in the window. Finally the mean of the result's non-zero range is taken off.
bool CalcZshpSdmi(const VZshpInputs& inputs, const VAbsCoordData& coords, VParameter& result);

// A run of external (non-working face) wear at or above the threshold.
class VExtWearOverstep : public VBasicOverstep
{
public:
    // side -1 left, 1 right.
    VExtWearOverstep(const VPointSequence& run, double threshold, std::int32_t side,
                     const VOverstepSituation& situation);
    // "<kind> / <value with one decimal>".
    std::wstring GetDescription() const override;
    double GetThreshold() const { return threshold; }
    double GetAverageValue() const override { return mean; }

private:
    double threshold = 0;
    double mean = 0;
};

// The runs of the rail's wear at or above the threshold; corrupt points are left out without ending a run. A
// run open at the last point ends there. Sets the loaded flag; true at once when loaded.
bool LoadExtWear(VSideOverstepList& list, std::uint64_t count, const VPointAt& pointAt, double threshold,
                 const VOverstepSituation& situation);
