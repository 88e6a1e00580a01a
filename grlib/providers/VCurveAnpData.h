#pragma once

// The unbalanced acceleration of one train category over one curve of a ride, as the curve computes it over its
// calculation range: point i is frame first + i of that range, x its coordinate, y the acceleration, m/s².

#include <cstdint>
#include <memory>
#include <vector>

#include "grlib/providers/VXOrderedDataProvider.h"

class VDataSet;

// A copy made at construction: later edits of the curve do not reach it.
class VCurveAnpData : public VXOrderedDataProvider
{
public:
    // The curve of the index in the curve list of the kind (CURVE_MARKS or MODEL_CURVES); the name is the
    // category's text. "Null pointer" for an empty data set, std::out_of_range for an index past the list,
    // VSimpleException for another list code.
    VCurveAnpData(std::shared_ptr<VDataSet> dataSet, std::uint64_t curveIndex, std::int32_t category,
                  std::int32_t curveKind);

    std::uint64_t GetCurveIndex() const { return curveIndex; }

    std::uint64_t GetCount() const override { return values.size(); }
    double GetX(std::uint64_t index) const override;
    double GetY(std::uint64_t index) const override { return values.at(index); }
    // Over the values; 0 without values.
    double GetMinY() const override;
    double GetMaxY() const override;
    // The x of the first and of the last point; 0 without points.
    double GetMinX() const override;
    double GetMaxX() const override;

private:
    std::shared_ptr<VDataSet> dataSet;
    std::uint64_t curveIndex;
    std::vector<double> values;
    // The frame of the first value.
    std::uint64_t firstFrame = 0;
};
