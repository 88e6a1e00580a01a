/*
 * Presents a data set's profile marks as graph points and writes the user's edits back into that
 * data set. Reads go straight to its mark list, with x taken from the coordinates of the mark's
 * frame. An edit copies the records, changes the copy and hands it to StoreMarks, which sorts it
 * and replaces the list; only after that is the data set told to update or rebuild the slopes, so
 * that it works from the stored marks.
 */
#include "grlib/providers/VProfileElementsData.h"

#include <algorithm>
#include <stdexcept>

#include "baselib/strlib/VException.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/profile/NearestPoint.h"
#include "calclib/profile/VProfileMarkList.h"
#include "grlib/providers/ProviderTexts.h"
#include "grlib/providers/RideFrameAxis.h"

VProfileElementsData::VProfileElementsData(std::shared_ptr<VDataSet> dataSet) : dataSet(std::move(dataSet))
{
    if (!this->dataSet)
        NULL_POINTER_ERROR;
    this->dataSet->Load(PRM_PROF_MARKS);
}

const VProfileMark& VProfileElementsData::Mark(std::uint64_t index) const
{
    return dataSet->GetProfileMarkList().GetItem(index);
}

std::uint64_t VProfileElementsData::GetCount() const
{
    return dataSet->GetProfileMarkList().GetCount();
}

double VProfileElementsData::GetX(std::uint64_t index) const
{
    // The argument is the mark's place in the list, Mark(index).index the frame it sits on. The
    // answer is the frame's coordinate, not the mark's own x: with frames at 100.0 and 100.5, a
    // mark dropped at 100.3 keeps that x but is shown at 100.5.
    return dataSet->GetAbsCoord().GetItem(Mark(index).index);
}

double VProfileElementsData::GetY(std::uint64_t index) const
{
    return Mark(index).height;
}

std::uint64_t VProfileElementsData::GetFlags(std::uint64_t index) const
{
    return Mark(index).curveStart ? 1 : 0;
}

std::wstring VProfileElementsData::GetLabel(std::uint64_t index) const
{
    return FormatNumber(L"%0.0f", GetY(index));
}

double VProfileElementsData::GetMinY() const
{
    // Nothing in this class loads PROFILE, so an unloaded or empty one is caught before its range
    // is asked for.
    VParameter& profile = dataSet->GetParameter(PRM_PROFILE);
    return profile.loaded && profile.GetCount() != 0 ? profile.GetMinOfNonZeroRange() : 0;
}

double VProfileElementsData::GetMaxY() const
{
    VParameter& profile = dataSet->GetParameter(PRM_PROFILE);
    return profile.loaded && profile.GetCount() != 0 ? profile.GetMaxOfNonZeroRange() : 0;
}

double VProfileElementsData::GetMinX() const
{
    return FirstRideCoord(dataSet->GetAbsCoord());
}

double VProfileElementsData::GetMaxX() const
{
    return LastRideCoord(dataSet->GetAbsCoord());
}

std::uint64_t VProfileElementsData::FrameAt(double x) const
{
    return NearestPoint(dataSet->GetAbsCoord(), x, VClamp::On);
}

void VProfileElementsData::StoreMarks(std::vector<VProfileMark> marks)
{
    // Frame order comes first and x only breaks ties: (frame 40, x 7.2), (12, 3.0), (40, 7.1)
    // become 12, then 40 at 7.1, then 40 at 7.2.
    std::stable_sort(marks.begin(), marks.end(),
                     [](const VProfileMark& a, const VProfileMark& b)
                     { return a.index != b.index ? a.index < b.index : a.x < b.x; });
    VProfileMarkList& list = dataSet->GetProfileMarkList();
    list.Reset();
    for (const VProfileMark& mark : marks)
        list.Add(mark);
    // Set for an empty vector too; DeleteAll relies on it.
    list.loaded = true;
    list.message.clear();
    dataSet->MarkChanged(PRM_PROF_MARKS);
}

void VProfileElementsData::MovePoint(std::uint64_t index, double x, double y)
{
    if (!IsActive())
        return;
    // The work is done on a copy, so a bad index, which throws at marks.at, or a refused frame
    // leaves the stored list as it was. The reference into the copy must not be used once the copy
    // is moved into StoreMarks.
    std::vector<VProfileMark> marks = dataSet->GetProfileMarkList().GetRecords();
    VProfileMark& mark = marks.at(index);
    const std::uint64_t frame = FrameAt(x);
    if (!dataSet->CanMoveProfileMark(frame, index))
        return;
    mark.index = frame;
    mark.x = x;
    mark.height = GetProfileHeightForMark(dataSet->GetParameter(PRM_PROFILE).GetItem(frame), y);
    StoreMarks(std::move(marks));
    dataSet->UpdateProfileSlopes(index);
}

void VProfileElementsData::SetFlags(std::uint64_t index, std::uint64_t value)
{
    std::vector<VProfileMark> marks = dataSet->GetProfileMarkList().GetRecords();
    // Any non-zero value sets the flag, and GetFlags then reads it back as 1. The sort keys are
    // untouched, so in a list already in order the index still names the same mark for the slope
    // update.
    marks.at(index).curveStart = value != 0;
    StoreMarks(std::move(marks));
    dataSet->UpdateProfileSlopes(index);
}

void VProfileElementsData::InsertPoint(std::uint64_t, double x, double, double, double, const std::wstring&,
                                       std::uint64_t)
{
    if (!IsActive())
        return;
    const std::uint64_t frame = FrameAt(x);
    if (!dataSet->CanPlaceProfileMark(frame))
        return;
    VProfileMark mark;
    mark.index = frame;
    mark.x = x;
    mark.height = dataSet->GetParameter(PRM_PROFILE).GetItem(frame);
    std::vector<VProfileMark> marks = dataSet->GetProfileMarkList().GetRecords();
    marks.push_back(mark);
    StoreMarks(std::move(marks));
    // Without the deviations there is nothing to update around the mark: the profile is built in full.
    if (!dataSet->IsLoaded(PRM_DIFF_PROFILE))
    {
        dataSet->RebuildProfileSlopes();
        return;
    }
    const std::vector<VProfileMark>& stored = dataSet->GetProfileMarkList().GetRecords();
    // The sort decides where the new mark lands, so its place is looked up afterwards: inserting
    // at frame 30 between marks at 10 and 50 gives place 1.
    const auto at = std::find_if(stored.begin(), stored.end(),
                                 [&](const VProfileMark& m)
                                 { return m.index == mark.index && m.height == mark.height && !m.curveStart; });
    dataSet->UpdateProfileSlopes(static_cast<std::uint64_t>(at - stored.begin()));
}

void VProfileElementsData::DeletePoint(std::uint64_t index)
{
    if (!IsActive())
        return;
    std::vector<VProfileMark> marks = dataSet->GetProfileMarkList().GetRecords();
    // Erasing at or past the end of a vector is undefined behaviour, so the index is checked
    // first, before anything is stored.
    if (index >= marks.size())
        throw std::out_of_range("VProfileElementsData::DeletePoint");
    marks.erase(marks.begin() + static_cast<std::ptrdiff_t>(index));
    StoreMarks(std::move(marks));
    dataSet->UpdateProfileSlopes(index);
}

bool VProfileElementsData::DeleteAll()
{
    if (!IsActive())
        return false;
    // The emptied list stays loaded, so that the rebuild and a reload do not read the old marks back from the
    // file and the next save removes the stored block.
    StoreMarks({});
    return dataSet->RebuildProfileSlopes();
}
