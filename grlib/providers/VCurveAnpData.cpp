/*
 * Computes the acceleration series of one curve once, at construction, and then serves it as graph
 * points. The y values come from the stored vector, while x is looked up in the data set at every
 * call, so the data set is held for the provider's whole life.
 */
#include "grlib/providers/VCurveAnpData.h"

#include <algorithm>
#include <stdexcept>

#include "baselib/strlib/VException.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/situation/VCurve.h"
#include "calclib/situation/VCurveList.h"
#include "grlib/providers/VAnpSpeedType.h"

VCurveAnpData::VCurveAnpData(std::shared_ptr<VDataSet> dataSet, std::uint64_t curveIndex, std::int32_t category,
                             std::int32_t curveKind)
    : dataSet(std::move(dataSet)), curveIndex(curveIndex)
{
    if (!this->dataSet)
        NULL_POINTER_ERROR;
    SetName(AnpCategoryText(category));
    const VCurve& curve = this->dataSet->GetCurveList(curveKind).GetItem(curveIndex);
    values = curve.GetAnpSeries(*this->dataSet, static_cast<VSpeedCategory>(category));
    // With first frame 500, point 3 takes its x from frame 503.
    firstFrame = curve.GetCalcFirstFrame(*this->dataSet);
}

double VCurveAnpData::GetX(std::uint64_t index) const
{
    // Checked here because the coordinate series runs past the curve: a larger index could still
    // name a frame of the ride.
    if (index >= values.size())
        throw std::out_of_range("VCurveAnpData::GetX");
    return dataSet->GetAbsCoord().GetItem(firstFrame + index);
}

double VCurveAnpData::GetMinY() const
{
    return values.empty() ? 0 : *std::min_element(values.begin(), values.end());
}

double VCurveAnpData::GetMaxY() const
{
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

double VCurveAnpData::GetMinX() const
{
    return values.empty() ? 0 : GetX(0);
}

double VCurveAnpData::GetMaxX() const
{
    // The empty case must be caught first, since size() - 1 would wrap around.
    return values.empty() ? 0 : GetX(values.size() - 1);
}
