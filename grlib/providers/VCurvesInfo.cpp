#include "grlib/providers/VCurvesInfo.h"

#include "baselib/strlib/VException.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"

VCurvesInfo::VCurvesInfo(std::shared_ptr<VDataSet> dataSet) : dataSet(std::move(dataSet)), model(false)
{
    if (!this->dataSet)
        NULL_POINTER_ERROR;
    model = this->dataSet->Load(PRM_MODEL_CURVES);
}

VCurvesInfo::VCurvesInfo(std::shared_ptr<VDataSet> dataSet, bool model) : dataSet(std::move(dataSet)), model(model)
{
    if (!this->dataSet)
        NULL_POINTER_ERROR;
}

std::int32_t VCurvesInfo::GetListCode() const
{
    return model ? PRM_MODEL_CURVES : PRM_CURVE_MARKS;
}

VCurveList& VCurvesInfo::GetCurveList() const
{
    return dataSet->GetCurveList(GetListCode());
}
