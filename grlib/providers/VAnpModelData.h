#pragma once

// The unbalanced acceleration of one train category that the model curve marking gives (ANP_MODEL_PSP): one
// point per item of the data set's model list, x the coordinate of the item's frame, y the acceleration, m/s².

#include <cstdint>
#include <memory>

#include "grlib/providers/VAnpRideData.h"

class VAnpModel;

// Reads the data set's model list on every call, so it follows a reload of the list. While the data set holds
// no list for the category (the model curves were edited since), every reading raises VSimpleException
// "Некорректный код параметра" / "Модельное Анп для скорости <category>" until SetSpeed loads it again.
class VAnpModelData : public VAnpRideData
{
public:
    // Loads ANP_MODEL_PSP for the category and takes its text as the name; "Null pointer" for an empty data set.
    VAnpModelData(std::shared_ptr<VDataSet> dataSet, std::int32_t category);

    std::uint64_t GetCount() const override;
    double GetX(std::uint64_t index) const override;
    double GetY(std::uint64_t index) const override;
    // The smallest and the largest item value; 0 without items.
    double GetMinY() const override;
    double GetMaxY() const override;

    void SetSpeed(std::int32_t value) override;

private:
    const VAnpModel& Model() const;
};
