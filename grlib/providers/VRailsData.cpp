/*
 * Turns two kinds of rail records of a data set into bars along the track. One base class reads
 * rail lists, which give a start and a length; the other reads lengths measured at joints and
 * works out the start from the joint's frame and the direction of movement. The left and right
 * classes only choose the parameter code, which the base loads once and then uses to find its list
 * at every call.
 */
#include "grlib/providers/VRailsData.h"

#include <algorithm>

#include "baselib/strlib/VException.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/joints/VRails.h"
#include "calclib/signal/VZazor.h"
#include "grlib/providers/ProviderTexts.h"

VRailsData::VRailsData(std::shared_ptr<VDataSet> dataSet, std::int32_t code) : dataSet(std::move(dataSet)), code(code)
{
    if (!this->dataSet)
        NULL_POINTER_ERROR;
    this->dataSet->Load(code);
}

std::uint64_t VRailsData::GetCount() const
{
    return dataSet->GetRailList(code).GetCount();
}

double VRailsData::GetX(std::uint64_t index) const
{
    return dataSet->GetRailList(code).GetItem(index).GetStartAbs();
}

double VRailsData::GetSizeX(std::uint64_t index) const
{
    return dataSet->GetRailList(code).GetItem(index).GetScaledValue();
}

std::wstring VRailsData::GetLabel(std::uint64_t index) const
{
    return FormatNumber(L"%0.2f", GetSizeX(index));
}

VRailsLeftData::VRailsLeftData(std::shared_ptr<VDataSet> dataSet) : VRailsData(std::move(dataSet), PRM_RAILS_LEFT) {}

VRailsRightData::VRailsRightData(std::shared_ptr<VDataSet> dataSet) : VRailsData(std::move(dataSet), PRM_RAILS_RIGHT) {}

VRailLenData::VRailLenData(std::shared_ptr<VDataSet> dataSet, std::int32_t code)
    : dataSet(std::move(dataSet)), code(code)
{
    if (!this->dataSet)
        NULL_POINTER_ERROR;
    this->dataSet->Load(code);
    this->dataSet->Load(PRM_SPEED);
}

std::uint64_t VRailLenData::GetCount() const
{
    return dataSet->GetZazorList(code).GetCount();
}

double VRailLenData::GetX(std::uint64_t index) const
{
    // joint.index is the number of a frame, not a coordinate, so it is looked up in the ride's
    // coordinates.
    const VZazor& joint = dataSet->GetZazorList(code).GetItem(index);
    const double at = dataSet->GetAbsCoord().GetItem(static_cast<std::uint64_t>(joint.index));
    // The high bit of the header's direction of movement: the car ran against the kilometres.
    const bool backwards = (dataSet->GetMoveDirection() & 0x80) != 0;
    // The bar is drawn from x towards growing coordinates. A length of 25 at a joint at 1250
    // covers 1225 to 1250 along the kilometres and 1250 to 1275 against them.
    return backwards ? at : at - joint.GetValue();
}

double VRailLenData::GetY(std::uint64_t index) const
{
    return dataSet->GetZazorList(code).GetItem(index).GetValue();
}

std::wstring VRailLenData::GetLabel(std::uint64_t index) const
{
    return FormatNumber(L"%0.2f", GetSizeX(index));
}

double VRailLenData::GetMaxY() const
{
    // Nothing is cached: the whole list is scanned at each call. Starting from 0 also covers an
    // empty list.
    double longest = 0;
    for (const VZazor& joint : dataSet->GetZazorList(code).GetRecords())
        longest = std::max(longest, static_cast<double>(joint.GetValue()));
    return longest;
}

VRailLenLeftData::VRailLenLeftData(std::shared_ptr<VDataSet> dataSet)
    : VRailLenData(std::move(dataSet), PRM_RAIL_LEN_LEFT)
{
}

VRailLenRightData::VRailLenRightData(std::shared_ptr<VDataSet> dataSet)
    : VRailLenData(std::move(dataSet), PRM_RAIL_LEN_RIGHT)
{
}
