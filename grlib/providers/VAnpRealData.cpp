/*
 * Passes the ride's measured series of the current category through to a graph, with no copy of
 * its own. SetSpeed loads the series that the readings then fetch by category, and the constructor
 * runs it once.
 */
#include "grlib/providers/VAnpRealData.h"

#include "baselib/strlib/VException.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"

VAnpRealData::VAnpRealData(std::shared_ptr<VDataSet> dataSet, std::int32_t category)
    : VAnpRideData(std::move(dataSet), category)
{
    if (!this->dataSet)
        NULL_POINTER_ERROR;
    SetSpeed(category);
}

VParameter& VAnpRealData::Series() const
{
    return dataSet->GetParameter(PRM_ANP_REAL, static_cast<VSpeedCategory>(category));
}

std::uint64_t VAnpRealData::GetCount() const
{
    return Series().GetCount();
}

double VAnpRealData::GetX(std::uint64_t index) const
{
    // One index serves both series, since a frame has the same position in the coordinates and in
    // the accelerations.
    return dataSet->GetAbsCoord().GetItem(index);
}

double VAnpRealData::GetY(std::uint64_t index) const
{
    return Series().GetItem(index);
}

double VAnpRealData::GetMinY() const
{
    return Series().GetMinOfNonZeroRange();
}

double VAnpRealData::GetMaxY() const
{
    return Series().GetMaxOfNonZeroRange();
}

void VAnpRealData::SetSpeed(std::int32_t value)
{
    TakeSpeed(value);
    dataSet->Load(PRM_ANP_REAL, static_cast<VSpeedCategory>(category));
}
