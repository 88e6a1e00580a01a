/*
 * Serves one category's PSI_REAL values as the y of a ride's frames, straight from the data set's
 * parameter, so nothing is copied.
 */
#include "grlib/providers/VPsiRealData.h"

#include "baselib/strlib/VException.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"

VPsiRealData::VPsiRealData(std::shared_ptr<VDataSet> dataSet, std::uint16_t category)
    : VRideFrameData(std::move(dataSet))
{
    if (!this->dataSet)
        NULL_POINTER_ERROR;
    this->dataSet->Load(PRM_ABS_COORD);
    this->dataSet->Load(PRM_PSI_REAL, category);
    // Taken only after both loads have succeeded. The pointer does not own the parameter; the
    // shared data set held by this object keeps it alive.
    parameter = &this->dataSet->GetPsiParameter(category);
}

std::uint64_t VPsiRealData::GetCount() const
{
    return parameter->GetCount();
}

double VPsiRealData::GetY(std::uint64_t index) const
{
    return parameter->GetItem(index);
}

double VPsiRealData::GetMinY() const
{
    return parameter->GetCount() == 0 ? 0 : parameter->GetMinOfNonZeroRange();
}

double VPsiRealData::GetMaxY() const
{
    return parameter->GetCount() == 0 ? 0 : parameter->GetMaxOfNonZeroRange();
}
