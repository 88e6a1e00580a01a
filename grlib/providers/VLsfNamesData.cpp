/*
 * Cuts the frames of the ride into runs of equal file code and keeps each run as one labelled box.
 * All the work is done in the constructor; the accessors then read the stored list, so later
 * changes of the ride do not reach it. Runs are found by comparing neighbouring frames, so a file
 * code that comes back after another one gives a second stretch.
 */
#include "grlib/providers/VLsfNamesData.h"

#include <boost/format.hpp>

#include <locale>

#include "baselib/strlib/VException.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/joints/PackedDateTime.h"

VLsfNamesData::VLsfNamesData(std::shared_ptr<VDataSet> dataSet) : dataSet(std::move(dataSet))
{
    // The constructor's parameter hides the member of the same name and has been moved from, so
    // the member must be reached through this.
    if (!this->dataSet)
        NULL_POINTER_ERROR;
    for (std::int32_t code : {PRM_ABS_COORD, PRM_PPR_FILE_CODE, PRM_PPR_KADR_CODE})
        this->dataSet->Load(code);
    const VUlongParameter& files = this->dataSet->GetUlongParameter(PRM_PPR_FILE_CODE);
    // A file code past the ride's coordinates has no place on the graph.
    const std::uint64_t count = std::min(files.GetCount(), this->dataSet->GetAbsCoord().GetCount());
    if (!files.loaded || count == 0)
        return;
    std::uint64_t start = 0;
    // A change of code closes the run before it, and the final run is closed after the loop. Codes
    // 7, 7, 9 give the stretches 0 to 1 and 2 to 2.
    for (std::uint64_t i = 0; i + 1 < count; ++i)
        if (files.GetItem(i + 1) != files.GetItem(i))
        {
            AddStretch(start, i);
            start = i + 1;
        }
    AddStretch(start, count - 1);
}

void VLsfNamesData::AddStretch(std::uint64_t first, std::uint64_t last)
{
    const VAbsCoordData& coords = dataSet->GetAbsCoord();
    const VUlongParameter& frames = dataSet->GetUlongParameter(PRM_PPR_KADR_CODE);
    // A ride without frame codes still shows its files.
    const auto frameCode = [&frames](std::uint64_t i) { return i < frames.GetCount() ? frames.GetItem(i) : 0u; };
    VPointRecord stretch;
    stretch.x = coords.GetItem(first);
    // The width is the distance between the first and the last frame, so a run of a single frame
    // has width 0.
    stretch.sizeX = coords.GetItem(last) - stretch.x;
    // The classic locale keeps digit grouping of the global locale out of the frame codes.
    stretch.label = boost::str(boost::wformat(L"%1% [%2%-%3%]", std::locale::classic()) %
                               PackedDateTimeText(dataSet->GetUlongParameter(PRM_PPR_FILE_CODE).GetItem(first)) %
                               frameCode(first) % frameCode(last));
    stretches.push_back(std::move(stretch));
}

double VLsfNamesData::GetMinX() const
{
    return stretches.empty() ? 0 : stretches.front().x;
}

double VLsfNamesData::GetMaxX() const
{
    return stretches.empty() ? 0 : stretches.back().x + stretches.back().sizeX;
}
