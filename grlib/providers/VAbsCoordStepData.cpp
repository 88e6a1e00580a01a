/*
 * Presents the differences between neighbouring frame coordinates as points, computed from the
 * data set at each call. Coordinates 0, 0.5 and 1.1 give two points with y 0.5 and 0.6.
 */
#include "grlib/providers/VAbsCoordStepData.h"

#include <stdexcept>

#include "baselib/strlib/VException.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"

VAbsCoordStepData::VAbsCoordStepData(std::shared_ptr<VDataSet> dataSet) : dataSet(std::move(dataSet))
{
    // The parameter of the same name has been moved from, so the member must be tested.
    if (!this->dataSet)
        NULL_POINTER_ERROR;
    this->dataSet->Load(PRM_ABS_COORD);
}

std::uint64_t VAbsCoordStepData::GetCount() const
{
    const std::uint64_t frames = dataSet->GetAbsCoord().GetCount();
    // The count is unsigned, so 0 - 1 would wrap to a huge number.
    return frames == 0 ? 0 : frames - 1;
}

double VAbsCoordStepData::GetX(std::uint64_t index) const
{
    // The last frame has a coordinate but no step, so its index is refused here.
    if (index >= GetCount())
        throw std::out_of_range("VAbsCoordStepData::GetX");
    return dataSet->GetAbsCoord().GetItem(index);
}

double VAbsCoordStepData::GetY(std::uint64_t index) const
{
    const VAbsCoordData& coords = dataSet->GetAbsCoord();
    return coords.GetItem(index + 1) - coords.GetItem(index);
}

double VAbsCoordStepData::GetMinX() const
{
    return GetCount() == 0 ? 0 : GetX(0);
}

double VAbsCoordStepData::GetMaxX() const
{
    return GetCount() == 0 ? 0 : GetX(GetCount() - 1);
}
