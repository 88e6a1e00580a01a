/*
 * Presents the data set's model list for the current category as graph points without keeping a
 * copy. The list is fetched anew for each reading, so SetSpeed must have loaded it first; the
 * constructor ends with that call.
 */
#include "grlib/providers/VAnpModelData.h"

#include "baselib/strlib/VException.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VAnpModel.h"
#include "calclib/dataset/VDataSet.h"

VAnpModelData::VAnpModelData(std::shared_ptr<VDataSet> dataSet, std::int32_t category)
    : VAnpRideData(std::move(dataSet), category)
{
    // The parameter was moved into the base and is empty by now, so the member is tested.
    if (!this->dataSet)
        NULL_POINTER_ERROR;
    SetSpeed(category);
}

const VAnpModel& VAnpModelData::Model() const
{
    return dataSet->GetAnpModel(static_cast<VSpeedCategory>(category));
}

std::uint64_t VAnpModelData::GetCount() const
{
    return Model().GetCount();
}

double VAnpModelData::GetX(std::uint64_t index) const
{
    // The item's own index is a frame number; its position in the list would pick the wrong
    // coordinate.
    return dataSet->GetAbsCoord().GetItem(Model().GetItem(index).index);
}

double VAnpModelData::GetY(std::uint64_t index) const
{
    return Model().GetItem(index).value;
}

double VAnpModelData::GetMinY() const
{
    const VAnpModel& model = Model();
    return model.GetCount() == 0 ? 0 : model.GetMinPoint().value;
}

double VAnpModelData::GetMaxY() const
{
    const VAnpModel& model = Model();
    return model.GetCount() == 0 ? 0 : model.GetMaxPoint().value;
}

void VAnpModelData::SetSpeed(std::int32_t value)
{
    TakeSpeed(value);
    dataSet->Load(PRM_ANP_MODEL_PSP, static_cast<VSpeedCategory>(category));
}
