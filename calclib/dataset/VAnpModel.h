#pragma once

// The unbalanced acceleration of one train category that the model curve marking gives (ANP_MODEL_PSP): the
// values at the plan and level marks of every model curve, at the curve's speed of the category. Computed on
// demand and never stored; the data set computes it again after the model curves change.

#include <cstdint>
#include <vector>

#include "baselib/types/VSpeeds.h"
#include "calclib/params/VTemplateParameter.h"
#include "calclib/situation/VCurveResults.h"

class VDataSet;

// A frame index and the acceleration there, m/s².
using VAnp = VCurveAnpPoint;

class VAnpModel : public VParameterProto<VAnp>
{
public:
    VAnpModel() = default;
    VAnpModel(const VAnpModel&) = default;
    VAnpModel& operator=(const VAnpModel&) = default;
    virtual ~VAnpModel() = default;

    std::uint64_t GetCount() const override { return records.size(); }
    // std::out_of_range past the end.
    VAnp& GetItem(std::uint64_t i) override { return records.at(i); }
    const VAnp& GetItem(std::uint64_t i) const override { return records.at(i); }
    const std::vector<VAnp>& GetRecords() const { return records; }

    // True at once when loaded. False with "Необходимый параметр не загружен" when ABS_COORD or MODEL_CURVES
    // is not loaded; the curves are taken as they are, nothing is loaded for them. The points of each curve, in
    // frame order, follow those of the curve before.
    bool Load(VDataSet& dataSet, VSpeedCategory category);
    // No records, not loaded, "Загрузка не производилась".
    void Clear();

    // The record with the greatest or the smallest value, the first of equal ones; std::out_of_range when
    // there is none.
    const VAnp& GetMaxPoint() const;
    const VAnp& GetMinPoint() const;

private:
    std::vector<VAnp> records;
};
