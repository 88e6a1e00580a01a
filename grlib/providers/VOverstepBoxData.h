#pragma once

// The oversteps of one parameter family of a ride as boxes over its graphs: a box from the overstep's start (to
// the metre) along its length, in y either from 0 up to the overstep's value or over the range of the parameter's
// values within it. The oversteps stay in the ride's list of the family's code, read at every call.

#include <cstdint>
#include <memory>
#include <string>

#include "calclib/overstep/VBasicOverstep.h"
#include "grlib/providers/VXOrderedDataProvider.h"

class VDataSet;

class VOverstepBoxData : public VXOrderedDataProvider
{
public:
    // Every index accessor raises std::out_of_range at or past the count.
    std::uint64_t GetCount() const override;
    double GetX(std::uint64_t index) const override;
    double GetY(std::uint64_t index) const override;
    double GetSizeX(std::uint64_t index) const override;
    double GetSizeY(std::uint64_t index) const override;
    // The overstep's description.
    std::wstring GetLabel(std::uint64_t index) const override;
    // The boxes take no part in fitting the axes.
    double GetMinX() const override { return 0; }
    double GetMaxX() const override { return 0; }

    std::int32_t GetCode() const { return code; }

protected:
    enum class VBoxHeight
    {
        Value,      // from 0 up to the value
        ValueRange, // from the smallest to the largest value of the parameter within the overstep
    };
    // Loads the code in the data set; one that does not load gives no boxes. "Null pointer" for an empty data set.
    VOverstepBoxData(std::shared_ptr<VDataSet> dataSet, std::int32_t code, VBoxHeight height);

private:
    const VBasicOverstep& Overstep(std::uint64_t index) const;

    std::shared_ptr<VDataSet> dataSet;
    std::int32_t code;
    VBoxHeight height;
};

// The families. The two-sided ones take the side: -1 the left rail, any other value the right one.
class VJaggyProfileOverstepData : public VOverstepBoxData
{
public:
    explicit VJaggyProfileOverstepData(std::shared_ptr<VDataSet> dataSet);
};

class VJaggyPlanOverstepData : public VOverstepBoxData
{
public:
    explicit VJaggyPlanOverstepData(std::shared_ptr<VDataSet> dataSet);
};

class VAccelerationHorizontalOverstepData : public VOverstepBoxData
{
public:
    explicit VAccelerationHorizontalOverstepData(std::shared_ptr<VDataSet> dataSet);
};

class VAccelerationVerticalOverstepData : public VOverstepBoxData
{
public:
    explicit VAccelerationVerticalOverstepData(std::shared_ptr<VDataSet> dataSet);
};

class VDiffWidthOverstepData : public VOverstepBoxData
{
public:
    explicit VDiffWidthOverstepData(std::shared_ptr<VDataSet> dataSet);
};

class VEquivalentConicityOverstepData : public VOverstepBoxData
{
public:
    explicit VEquivalentConicityOverstepData(std::shared_ptr<VDataSet> dataSet);
};

class VSummaryAccelerationOverstepData : public VOverstepBoxData
{
public:
    explicit VSummaryAccelerationOverstepData(std::shared_ptr<VDataSet> dataSet);
};

class VComfortIndicatorDiscreteOverstepData : public VOverstepBoxData
{
public:
    explicit VComfortIndicatorDiscreteOverstepData(std::shared_ptr<VDataSet> dataSet);
};

class VCantingOverstepData : public VOverstepBoxData
{
public:
    VCantingOverstepData(std::shared_ptr<VDataSet> dataSet, std::int32_t side);
};

class VExtWearOverstepData : public VOverstepBoxData
{
public:
    VExtWearOverstepData(std::shared_ptr<VDataSet> dataSet, std::int32_t side);
};
