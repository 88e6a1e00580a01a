#pragma once

// Which curve list of a ride the curve elements show: the curve marking (CURVE_MARKS) or the model curves
// (MODEL_CURVES).

#include <cstdint>
#include <memory>

class VDataSet;
class VCurveList;

class VCurvesInfo
{
public:
    // The model curves when MODEL_CURVES loads, else the curve marking. "Null pointer" without a ride.
    explicit VCurvesInfo(std::shared_ptr<VDataSet> dataSet);
    VCurvesInfo(std::shared_ptr<VDataSet> dataSet, bool model);

    const std::shared_ptr<VDataSet>& GetDataSet() const { return dataSet; }
    bool IsModel() const { return model; }
    // CURVE_MARKS or MODEL_CURVES.
    std::int32_t GetListCode() const;
    VCurveList& GetCurveList() const;

private:
    std::shared_ptr<VDataSet> dataSet;
    bool model;
};
