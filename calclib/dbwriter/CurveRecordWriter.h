#pragma once

// One curve of a processed ride in the database: the curve row with its statistics, and below it the rows of its
// special train categories, marks, speed areas, curve elements (one per circular part), pickets and wear
// sections, in that order, all in the context's transaction.

#include "baselib/types/VRange.h"

#include <cstdint>

class VCurve;
class VCurveDbWriter;

// index: the curve's 0-based position in its list; repairRange and numberInRepair serve repair estimates only
// (others pass an empty range and -1). False after the first failed step, with the error text in the context;
// a curve whose middle lies in no single curve element of the plan is left out with a warning and named in the
// context (VCurveDbWriter::AddLeftOutCurve).
bool WriteCurveRecord(VCurveDbWriter& context, const VCurve& curve, std::uint64_t index, const VRange& repairRange,
                      std::int64_t numberInRepair);

// Deletes the curve rows of a repair's estimate, and with each the rows below it, the repair's id its one parameter.
// Run in the transaction that then deletes the estimate or the repair: a database made before its curve rows went
// with their section refuses that delete while they are there.
inline constexpr const char* DeleteRepairCurveRows = "delete from repair_curve_estim where repair_sections_id in "
                                                     "(select s.id from repair_sections s join repair_estim e "
                                                     "on e.id = s.repair_estim_id where e.repair_project_id = ?)";

// Wear degree of a wear value in mm, rounded to 0.1 mm: 4 above 18, 3 above 16, 2 above 14, else 0.
std::int32_t GetWearDegree(double wear);
