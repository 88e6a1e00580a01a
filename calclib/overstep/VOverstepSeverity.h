#pragma once

// The severity order of oversteps and the one-letter marks of exclusion reasons.

#include <string>

#include "calclib/overstep/VBasicOverstep.h"

// True when a is less severe than b: the worst of a sequence is its greatest element. A strict weak ordering.
// Under ЦДИ-436/р a restricting overstep is the more severe; of two restricting ones the one whose restriction lies
// lower, category by category in code order (so where one lies lower for passengers and the other for freight,
// the lower passenger restriction decides); then the larger penalty, the larger value, the shorter length and the
// larger coordinate. Under the other instructions the larger degree, then the larger value.
bool CompareOverstepsBySeverity(const VBasicOverstepPtr& a, const VBasicOverstepPtr& b);
bool IsLessSevere(const VBasicOverstep& a, const VBasicOverstep& b);
// 0 when excluded, else 100 with a speed restriction and 0 without: the points of the oversteps that count only
// through their restriction.
int RestrictionOnlyPenalty(const VBasicOverstep& overstep);
// "?", "У" or "~" for the known exclusion reasons (exact text); empty for any other reason.
std::wstring GetExclusionMark(const VBasicOverstep& overstep);
