#pragma once

// The zero line of one measured curve chosen among up to three variants, each fitted on a thread of its
// own: the fact (the measurement alone, key 1), the passport shape of the main repository (key 2) and of
// the additional repository (key 3). The variant of the smallest final fit cost wins, the main passport
// favoured by the detection option PASSPORT_PRIORITY when it has fewer points than the fact; its points
// are merged into the zero line and tagged.

#include "baselib/types/VRange.h"
#include "calclib/profile/ZeroLinePoint.h"

#include <cstdint>
#include <map>
#include <string>

class VSpeeds;
class VZeroLine;
class VZeroLineTraits;

// The points of one variant and its score (the final cost of its fit; lower is better).
struct ZeroLineVariant
{
    VPointList points;
    double score = 0;
    // Cost evaluations of its fits.
    std::size_t evaluations = 0;
};

// Variants by key, ascending.
using VZeroLineVariantMap = std::map<std::int32_t, ZeroLineVariant>;

namespace zero_line_variant
{
constexpr std::int32_t FACT = 1;
constexpr std::int32_t MAIN_PASSPORT = 2;
constexpr std::int32_t ADDITIONAL_PASSPORT = 3;
} // namespace zero_line_variant

enum class VPassportRepository
{
    Main,
    Additional,
};

// What one build reads; every series belongs to the caller and lives until the build returns.
struct VZeroLineVariantInputs
{
    // The x-range of the fact series is the curve's measured range.
    const VPointList& fact;
    // The series the fits follow.
    const VPointList& measured;
    // -1, 0 or +1 per measured point; the sign of their sum is the curve's direction.
    const VPointList& directions;
    // Handed to the traits' reduction.
    const VPointList& curvature;
    // (coordinate, tag) pairs: each chosen point takes the tag of its nearest one.
    const VPointList& tagSource;
    // Minimum ramp and flat length of the fact fit, m.
    double minRampLength;
    double minFlatLength;
    // The lowest permitted speed of each category over the curve.
    const VSpeeds& speeds;
    // A switch lies in the curve's range.
    bool hasSwitch;
    // The passport variants are asked for.
    bool usePassport;
};

// "aвторазметка", "основной репозиторий", "дополнительный репозиторий"; empty for another key.
const std::wstring& ZeroLineSourceName(std::int32_t key);

// Fits the variants, chooses one and merges it into the line; the chosen points (empty when no variant has
// points, the line then unchanged). An error inside a fit is logged and raised here once every fit has
// ended.
VPointList BuildFromVariants(VZeroLine& line, const VZeroLineVariantInputs& inputs);
// Runs the fits at once, one thread each, and collects them in start order; empty variants are dropped.
VZeroLineVariantMap ComputeVariants(const VZeroLine& line, const VZeroLineVariantInputs& inputs);
ZeroLineVariant ComputeFactVariant(const VZeroLineTraits& traits, const VZeroLineVariantInputs& inputs);
ZeroLineVariant ComputePassportVariant(const VZeroLine& line, const VZeroLineTraits& traits,
                                       const VZeroLineVariantInputs& inputs, VPassportRepository repository);
// The passport shapes of the direction whose middle lies in the fact range, sorted by x; empty (and
// logged) unless they form a closed curve of at least 4 points.
VPointList SelectRepositoryPoints(const VZeroLine& line, const VPointList& fact, std::int32_t direction,
                                  VPassportRepository repository);
// Passport points moved onto the fact range: kept when they lie inside it; shifted by the smaller end
// difference when the fact is longer; else stretched or squeezed so that their ends meet the fact's ends.
VPointList PlaceOnFactRange(VPointList points, const VPointList& fact);
// The closed x-interval of the series' first and last points.
zel::interval<double> GetFreeRange(const VPointList& measured);
// The initial polyline of the fact series with every value of the sign opposite to the direction set to 0.
VPointList PrepareFactPoints(const VPointList& fact, std::int32_t direction);
VPointList ChooseVariant(VZeroLine& line, VZeroLineVariantMap variants, const VPointList& tagSource, bool hasSwitch);
// Joins the new points to the line; 3 points or fewer change nothing.
void MergePoints(VZeroLine& line, const VPointList& points);
// MergePoints, then the tag of its nearest tag-source point for every chosen point.
void SetTags(VZeroLine& line, const VPointList& chosen, const VPointList& tagSource);
// PASSPORT_PRIORITY: 1 for "нет", 0.9 "минимальный", 0 "максимальный", 0.7 otherwise. The detection options
// must be installed.
double GetPassportPriorityFactor();
// 1 when some y > 0 and none < 0, -1 in the opposite case, 0 otherwise.
std::int32_t GetPointsSign(const VPointList& points);
