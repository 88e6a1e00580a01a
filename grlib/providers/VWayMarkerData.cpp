/*
 * Serves four views of a ride's way markers: the markers themselves, their deviations, the
 * straight correction line and the filtered correction. Each constructor rejects a null data set
 * and loads the parameters it names before anything is read. The first three hold no points of
 * their own and ask the data set at every call, while the last fills its inherited point list
 * once.
 */
#include "grlib/providers/VWayMarkerData.h"

#include <algorithm>

#include <boost/format.hpp>

#include "baselib/geometry/PlaneGeometry.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/aprinfo/VWayMarker.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/joints/VWayMarkerCorrection.h"
#include "grlib/providers/RideFrameAxis.h"

VWayMarkerData::VWayMarkerData(std::shared_ptr<VDataSet> dataSet) : dataSet(std::move(dataSet))
{
    if (!this->dataSet)
        NULL_POINTER_ERROR;
    this->dataSet->Load(PRM_WAY_MARKERS);
}

std::uint64_t VWayMarkerData::GetCount() const
{
    return dataSet->GetWayMarkerList().GetMarkers().size();
}

double VWayMarkerData::GetX(std::uint64_t index) const
{
    // A marker stores a frame number, not a coordinate, so the coordinate is looked up in the
    // ride's list. The at() call throws for a bad marker index before any frame is examined.
    const std::int64_t frame = dataSet->GetWayMarkerList().GetMarkers().at(index).index;
    const VAbsCoordData& coords = dataSet->GetAbsCoord();
    // With 1000 coordinates, frames 0 to 999 are looked up, while -1 and 1000 give 0. The sign is
    // tested first so that the cast sees only non-negative values.
    if (frame < 0 || static_cast<std::uint64_t>(frame) >= coords.GetCount())
        return 0;
    return coords.GetItem(static_cast<std::uint64_t>(frame));
}

std::wstring VWayMarkerData::GetLabel(std::uint64_t index) const
{
    // The type code is held in code page 1251 and has to be converted before it can serve as a
    // wide label.
    return Cp1251ToWString(dataSet->GetWayMarkerList().GetMarkers().at(index).GetTypeCode());
}

VWayMarkerDeviationData::VWayMarkerDeviationData(std::shared_ptr<VDataSet> dataSet) : dataSet(std::move(dataSet))
{
    if (!this->dataSet)
        NULL_POINTER_ERROR;
    this->dataSet->Load(PRM_WAY_MARKERS_DEVIATION);
}

std::uint64_t VWayMarkerDeviationData::GetCount() const
{
    return dataSet->GetMarkerCorrection().GetBindingCount();
}

double VWayMarkerDeviationData::GetX(std::uint64_t index) const
{
    return dataSet->GetMarkerCorrection().GetBinding(index).x;
}

double VWayMarkerDeviationData::GetY(std::uint64_t index) const
{
    return dataSet->GetMarkerCorrection().GetBinding(index).y;
}

std::wstring VWayMarkerDeviationData::GetLabel(std::uint64_t index) const
{
    const VWayMarkerCorrection& correction = dataSet->GetMarkerCorrection();
    return boost::str(boost::wformat(L"%1% (%2%)") % correction.GetBindingCode(index) %
                      correction.GetBindingSource(index));
}

double VWayMarkerDeviationData::GetMinY() const
{
    const VWayMarkerCorrection& correction = dataSet->GetMarkerCorrection();
    // Starting at 0 keeps the zero level in the range: deviations of 2 and 5 give a minimum of 0,
    // and so does an empty list.
    double lowest = 0;
    for (std::size_t i = 0; i < correction.GetBindingCount(); ++i)
        lowest = std::min(lowest, correction.GetBinding(i).y);
    return lowest;
}

double VWayMarkerDeviationData::GetMaxY() const
{
    const VWayMarkerCorrection& correction = dataSet->GetMarkerCorrection();
    double highest = 0;
    for (std::size_t i = 0; i < correction.GetBindingCount(); ++i)
        highest = std::max(highest, correction.GetBinding(i).y);
    return highest;
}

double VWayMarkerDeviationData::GetMinX() const
{
    return FirstRideCoord(dataSet->GetAbsCoord());
}

double VWayMarkerDeviationData::GetMaxX() const
{
    return LastRideCoord(dataSet->GetAbsCoord());
}

VWayMarkerCorrectionLineData::VWayMarkerCorrectionLineData(std::shared_ptr<VDataSet> dataSet)
    : dataSet(std::move(dataSet))
{
    if (!this->dataSet)
        NULL_POINTER_ERROR;
    this->dataSet->Load(PRM_ABS_COORD);
    this->dataSet->Load(PRM_WAY_MARKERS_DEVIATION);
}

std::uint64_t VWayMarkerCorrectionLineData::GetCount() const
{
    // Bindings too few for a line give no line to draw.
    return dataSet->GetMarkerCorrection().HasDeviations() ? 2 : 0;
}

double VWayMarkerCorrectionLineData::GetX(std::uint64_t index) const
{
    // Any index other than 0 gives the last coordinate; there is no range check here.
    return index == 0 ? FirstRideCoord(dataSet->GetAbsCoord()) : LastRideCoord(dataSet->GetAbsCoord());
}

double VWayMarkerCorrectionLineData::GetY(std::uint64_t index) const
{
    // Evaluates the current line at the point's own x, so both ends follow when the correction
    // changes its line.
    return LineYAtX(dataSet->GetMarkerCorrection().GetLastDeviation(), GetX(index));
}

double VWayMarkerCorrectionLineData::GetMinY() const
{
    // The count is tested first so that no line is evaluated when there is none. The line may rise
    // or fall, so either end can be the lower one.
    return GetCount() == 0 ? 0 : std::min(GetY(0), GetY(1));
}

double VWayMarkerCorrectionLineData::GetMaxY() const
{
    return GetCount() == 0 ? 0 : std::max(GetY(0), GetY(1));
}

double VWayMarkerCorrectionLineData::GetMinX() const
{
    return FirstRideCoord(dataSet->GetAbsCoord());
}

double VWayMarkerCorrectionLineData::GetMaxX() const
{
    return LastRideCoord(dataSet->GetAbsCoord());
}

VWayMarkerCorrectionFilteredData::VWayMarkerCorrectionFilteredData(std::shared_ptr<VDataSet> dataSet)
    : dataSet(std::move(dataSet))
{
    if (!this->dataSet)
        NULL_POINTER_ERROR;
    this->dataSet->Load(PRM_ABS_COORD);
    this->dataSet->Load(PRM_WAY_MARKERS_DEVIATION);
    // The points are copied here, so a correction recomputed later does not show in this provider
    // until a new one is built.
    for (const VPlanePoint& point : this->dataSet->GetMarkerCorrection().GetFilteredCorrection().GetPoints())
        AddPoint(point.x, point.y, 0);
}
