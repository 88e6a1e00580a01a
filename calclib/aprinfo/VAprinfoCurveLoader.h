#pragma once

// The loaders of the passport curves of a main-line way, one per source in the database: the curves of
// apr_curve with their elementary curves ("кривые ВЕЛТА"), the curve points imported from ЕКАСУИ ("кривые
// ЕКАСУИ") and the zero lines of the distance passport ("кривые ДИ"). Each builds one whole curve set in the
// caller's transaction; a failed query is reported into the container and counts as no rows.

#include "baselib/types/VWayCoord.h"

#include <cstdint>
#include <string>
#include <vector>

class VAprinfo;
class VIBDatabase;
struct VIBTransaction;
struct VAprinfoCurveSet;

inline constexpr wchar_t CURVE_SOURCE_VELTA[] = L"кривые ВЕЛТА";
inline constexpr wchar_t CURVE_SOURCE_EKASUI[] = L"кривые ЕКАСУИ";
inline constexpr wchar_t CURVE_SOURCE_DI[] = L"кривые ДИ";

// One row of apr_crv_points: a plan point carries radius (signed m; below 5 in magnitude a curvature),
// gauge norm and wear norm (mm) in force from the point on, a level point the elevation (mm).
struct VCrvPoint
{
    VWayCoord coord;
    double riht = 0;
    double shab = 0;
    double izn = 0;
    double urov = 0;
};

// The lines, norms, reference thread and curves of the points over the container's loaded range.
void BuildCurvesFromCrvPoints(const VAprinfo& aprinfo, VAprinfoCurveSet& curves, const std::vector<VCrvPoint>& plan,
                              const std::vector<VCrvPoint>& level);

VAprinfoCurveSet& LoadCurvesFromCrvPoints(VAprinfo& aprinfo, VAprinfoCurveSet& curves, VIBDatabase& database,
                                          VIBTransaction& transaction, std::int64_t wayId);
VAprinfoCurveSet& LoadCurvesFromAprCurve(VAprinfo& aprinfo, VAprinfoCurveSet& curves, VIBDatabase& database,
                                         VIBTransaction& transaction, std::int64_t wayId, const std::wstring& date);
VAprinfoCurveSet& LoadCurvesFromZeroLines(VAprinfo& aprinfo, VAprinfoCurveSet& curves, VIBDatabase& database,
                                          VIBTransaction& transaction, std::int64_t wayId, const std::wstring& date);

// Appends a label (coordinate, value) to a passport curve.
void AddCurveLabel(VAprinfoBaseCurve& curve, double coord, double value);
