/*
 * Shows the line marks of a ride as points and edits them in the data set's own list. An edit
 * first turns x into a frame, asks the data set whether a mark may lie there, changes the list and
 * then reports the change through Changed. A refused edit returns before anything is modified.
 * Since marks are stored as frames, x and y are looked up from the ride's parameters at each call.
 */
#include "grlib/providers/VLineMarkData.h"

#include "baselib/strlib/VException.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/profile/NearestPoint.h"
#include "calclib/situation/VLineMarkList.h"
#include "grlib/providers/RideFrameAxis.h"

VLineMarkData::VLineMarkData(VDataSetPtr dataSet, std::int32_t code, bool model)
    : dataSet(std::move(dataSet)), code(code), model(model)
{
    if (!this->dataSet)
        NULL_POINTER_ERROR;
    // Coordinates turn frames into x and back, so they are loaded along with the marks and the y
    // parameter.
    for (std::int32_t loaded : {std::int32_t{PRM_ABS_COORD}, std::int32_t{PRM_LINE_MARKS}, code})
        this->dataSet->Load(loaded);
    SetActive(true);
}

VLineMarkList& VLineMarkData::GetMarks() const
{
    return dataSet->GetLineMarkList();
}

std::uint64_t VLineMarkData::FrameOf(double x) const
{
    return NearestPoint(dataSet->GetAbsCoord(), x, VClamp::On);
}

std::uint64_t VLineMarkData::GetCount() const
{
    return GetMarks().GetCount();
}

double VLineMarkData::GetX(std::uint64_t index) const
{
    return dataSet->GetAbsCoord().GetItem(GetMarks().GetItem(index).index);
}

double VLineMarkData::GetY(std::uint64_t index) const
{
    const std::uint64_t frame = GetMarks().GetItem(index).index;
    const VParameter& parameter = dataSet->GetParameter(code);
    return frame < parameter.GetCount() ? parameter.GetItem(frame) : 0.0;
}

double VLineMarkData::GetMinX() const
{
    return FirstRideCoord(dataSet->GetAbsCoord());
}

double VLineMarkData::GetMaxX() const
{
    return LastRideCoord(dataSet->GetAbsCoord());
}

void VLineMarkData::Changed(std::uint64_t frame)
{
    // Runs after the list has its final content, because the plan elements are updated from here.
    dataSet->MarkChanged(PRM_LINE_MARKS);
    dataSet->UpdatePlanElemList(frame, KindFlag());
}

void VLineMarkData::MovePoint(std::uint64_t index, double x, double)
{
    if (!IsActive())
        return;
    VLineMarkList& marks = GetMarks();
    // A bad index raises here, before the list is touched.
    VLineMark& mark = marks.GetItem(index);
    const std::uint64_t frame = FrameOf(x);
    if (frame == BAD_INDEX || !dataSet->CanPlaceLineMark(frame))
        return;
    // Written before the sort, which may put another mark where this reference points. Sorting can
    // also change the mark's index: with marks at frames 10, 20 and 30, moving the first to 25
    // makes it the second.
    mark.index = frame;
    marks.SortByIndex();
    Changed(frame);
}

void VLineMarkData::InsertPoint(std::uint64_t, double x, double, double, double, const std::wstring&, std::uint64_t)
{
    if (!IsActive())
        return;
    const std::uint64_t frame = FrameOf(x);
    if (frame == BAD_INDEX || !dataSet->CanPlaceLineMark(frame))
        return;
    VLineMarkList& marks = GetMarks();
    marks.Insert(frame);
    // Set before Changed, so that the plan update meets a list already flagged as loaded.
    marks.loaded = true;
    Changed(frame);
}

void VLineMarkData::DeletePoint(std::uint64_t index)
{
    if (!IsActive())
        return;
    VLineMarkList& marks = GetMarks();
    // Read before the erase, after which the index stands for the next mark or for none.
    const std::uint64_t frame = marks.GetItem(index).index;
    marks.Erase(index);
    Changed(frame);
}

bool VLineMarkData::DeleteAll()
{
    if (!IsActive())
        return false;
    // The emptied list stays loaded, so that the plan elements do not read the old marks back from the file
    // and the next save removes the stored block.
    return dataSet->DeleteAllLines(model ? PRM_MODEL_CURVES : PRM_CURVE_MARKS);
}
