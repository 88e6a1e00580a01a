/*
 * Shows the straight lines of a ride as points, translating each line's first and last frame into
 * coordinates at every call. The angle variant keeps the same points but gives them no extent and
 * takes its labels from pairs of neighbouring lines.
 */
#include "grlib/providers/VLinesData.h"

#include <span>
#include <stdexcept>

#include "baselib/geometry/Geodesy.h"
#include "baselib/strlib/VException.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/situation/VLineMarkList.h"
#include "grlib/providers/ProviderTexts.h"
#include "grlib/providers/RideFrameAxis.h"

VLinesData::VLinesData(std::shared_ptr<VDataSet> dataSet) : dataSet(std::move(dataSet))
{
    if (!this->dataSet)
        NULL_POINTER_ERROR;
    this->dataSet->Load(PRM_LINES);
}

std::uint64_t VLinesData::GetCount() const
{
    return dataSet->GetLineList().GetCount();
}

double VLinesData::GetX(std::uint64_t index) const
{
    return dataSet->GetAbsCoord().GetItem(dataSet->GetLineList().GetItem(index).startIndex);
}

double VLinesData::GetSizeX(std::uint64_t index) const
{
    const VLine& line = dataSet->GetLineList().GetItem(index);
    const VAbsCoordData& coords = dataSet->GetAbsCoord();
    return coords.GetItem(line.endIndex) - coords.GetItem(line.startIndex);
}

std::wstring VLinesData::GetLabel(std::uint64_t index) const
{
    // GetSizeX is virtual, so a derived class that changes the extent changes this text too unless
    // it overrides the label as well. A length of 249.6 reads 250.
    return FormatNumber(L"%0.0f", GetSizeX(index));
}

double VLinesData::GetMinX() const
{
    return FirstRideCoord(dataSet->GetAbsCoord());
}

double VLinesData::GetMaxX() const
{
    return LastRideCoord(dataSet->GetAbsCoord());
}

VLineAngleData::VLineAngleData(std::shared_ptr<VDataSet> dataSet) : VLinesData(std::move(dataSet)) {}

std::wstring VLineAngleData::GetLabel(std::uint64_t index) const
{
    const VLineList& lines = dataSet->GetLineList();
    // Checked before the first-line case, so that index 0 on an empty list raises instead of
    // returning an empty text.
    if (index >= lines.GetCount())
        throw std::out_of_range("VLineAngleData::GetLabel");
    // The first line has no predecessor, and index - 1 below would wrap around.
    if (index == 0)
        return {};
    const VPlan& plan = dataSet->GetPlan();
    // The plan keeps its points in one array: one point per frame.
    const std::span<const VPlanePoint> points =
        plan.GetCount() == 0 ? std::span<const VPlanePoint>() : std::span(&plan.GetItem(0), plan.GetCount());
    return AngleTextShort(lines.GetAngleBetween(points, index - 1, index));
}
