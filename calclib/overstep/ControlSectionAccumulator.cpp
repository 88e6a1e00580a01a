#include "calclib/overstep/ControlSectionAccumulator.h"

#include <boost/make_shared.hpp>

#include "calclib/overstep/VControlSectionOverstep.h"

ControlSectionAccumulator::ControlSectionAccumulator(std::int32_t normCode, std::int32_t firstKind,
                                                     std::int32_t secondKind)
    : normCode(normCode), firstKind(firstKind), secondKind(secondKind)
{
    // A code without nominal values is a programming error: fail when the row is made, not at the first section.
    ControlSectionKindIndex(normCode);
}

std::vector<VBasicOverstepPtr> ControlSectionAccumulator::Evaluate(const VOverstepSituation& situation) const
{
    if (points.empty())
        return {};
    return {boost::make_shared<VControlSectionOverstep>(points, situation, firstKind, normCode),
            boost::make_shared<VControlSectionOverstep>(points, situation, secondKind, normCode)};
}
