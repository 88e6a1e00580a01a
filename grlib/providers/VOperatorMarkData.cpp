/*
 * Turns operator marks into graph points by going from the mark to its frame index, and from there
 * to the coordinate or parameter value at that frame. One class looks the mark up in the ride's
 * list on every call; the other filters the list once and keeps its own copies. Both still read
 * the coordinates from the ride, so the data set must be held for as long as the provider lives.
 */
#include "grlib/providers/VOperatorMarkData.h"

#include "baselib/strlib/VException.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/VOpMarkList.h"

VOperatorMarkData::VOperatorMarkData(std::shared_ptr<VDataSet> dataSet, std::int32_t code)
    : dataSet(std::move(dataSet)), code(code)
{
    if (!this->dataSet)
        NULL_POINTER_ERROR;
    this->dataSet->Load(PRM_ABS_COORD);
    this->dataSet->Load(PRM_OP_MARKS);
    if (code != 0)
        this->dataSet->Load(code);
}

const VOpMark& VOperatorMarkData::Mark(std::uint64_t index) const
{
    return dataSet->GetOpMarkList().GetItem(index);
}

std::uint64_t VOperatorMarkData::GetCount() const
{
    return dataSet->GetOpMarkList().GetCount();
}

double VOperatorMarkData::GetX(std::uint64_t index) const
{
    return dataSet->GetAbsCoord().GetItem(Mark(index).index);
}

double VOperatorMarkData::GetY(std::uint64_t index) const
{
    // The mark is looked up before the test of the code, so a bad index is noticed even when there
    // is no parameter to read.
    const std::uint64_t frame = Mark(index).index;
    if (code == 0)
        return 0;
    const VParameter& parameter = dataSet->GetParameter(code);
    // The parameter may hold fewer values than the ride has frames, so the frame is checked
    // against the parameter's own count.
    return frame < parameter.GetCount() ? parameter.GetItem(frame) : 0;
}

std::wstring VOperatorMarkData::GetLabel(std::uint64_t index) const
{
    return OpMarkSideText(Mark(index));
}

VMarkData::VMarkData(std::shared_ptr<VDataSet> dataSet, std::uint16_t mask) : dataSet(std::move(dataSet)), mask(mask)
{
    if (!this->dataSet)
        NULL_POINTER_ERROR;
    this->dataSet->Load(PRM_ABS_COORD);
    this->dataSet->Load(PRM_OP_MARKS);
    for (const VOpMark& mark : this->dataSet->GetOpMarkList().GetRecords())
    {
        // Only the bits common to the mark and the mask survive: flags 0101 with mask 0110 leave
        // 0100. A mark with no common bit is dropped.
        const std::uint16_t masked = VOpMark::PackFlagsAlt(mark.flags) & mask;
        if (masked == 0)
            continue;
        VOpMark kept = mark;
        // The flags are emptied before unpacking so that none of the mark's unmasked flags can
        // remain in the copy.
        kept.flags = {};
        VOpMark::UnpackFlagsAlt(kept.flags, masked);
        marks.push_back(kept);
    }
}

double VMarkData::GetX(std::uint64_t index) const
{
    return dataSet->GetAbsCoord().GetItem(marks.at(index).index);
}

std::wstring VMarkData::GetLabel(std::uint64_t index) const
{
    return OpMarkSideText(marks.at(index));
}
