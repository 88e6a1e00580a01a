/*
 * Places a mark for each sleeper label of a ride. A label entry carries the index of its frame,
 * and that index reads both the coordinate and the height from the data set, which the constructor
 * has loaded beforehand.
 */
#include "grlib/providers/VSpalaMarkerData.h"

#include "baselib/strlib/VException.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/VSpalaMarkerList.h"

VSpalaMarkerData::VSpalaMarkerData(std::shared_ptr<VDataSet> dataSet, std::int32_t code)
    : dataSet(std::move(dataSet)), code(code)
{
    if (!this->dataSet)
        NULL_POINTER_ERROR;
    this->dataSet->Load(PRM_ABS_COORD);
    this->dataSet->Load(PRM_RFID);
    if (code != 0)
        this->dataSet->Load(code);
}

std::uint64_t VSpalaMarkerData::GetCount() const
{
    return dataSet->GetSpalaMarkerList().GetCount();
}

double VSpalaMarkerData::GetX(std::uint64_t index) const
{
    return dataSet->GetAbsCoord().GetItem(dataSet->GetSpalaMarkerList().GetItem(index).index);
}

double VSpalaMarkerData::GetY(std::uint64_t index) const
{
    // The label is looked up before the code is tested, so a bad index raises even when no
    // parameter was chosen.
    const std::uint64_t frame = dataSet->GetSpalaMarkerList().GetItem(index).index;
    if (code == 0)
        return 0;
    const VParameter& parameter = dataSet->GetParameter(code);
    // A parameter can hold fewer values than the ride has frames.
    return frame < parameter.GetCount() ? parameter.GetItem(frame) : 0;
}

std::wstring VSpalaMarkerData::GetLabel(std::uint64_t index) const
{
    // Checks the index as the other accessors do.
    dataSet->GetSpalaMarkerList().GetItem(index);
    return L"ш";
}
