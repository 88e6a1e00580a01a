#pragma once

// The train category of the unbalanced-acceleration providers of a ride: the second base of the providers whose
// data follow the category the user picks.

#include <cstdint>
#include <memory>
#include <string>

class VDataSet;

class VAnpSpeedType
{
public:
    VAnpSpeedType(const VAnpSpeedType&) = delete;
    VAnpSpeedType& operator=(const VAnpSpeedType&) = delete;
    virtual ~VAnpSpeedType();

    // Takes the category, names the provider after it and brings the provider's data up to date.
    virtual void SetSpeed(std::int32_t value) = 0;
    virtual std::int32_t GetSpeed() const { return category; }

protected:
    VAnpSpeedType(std::shared_ptr<VDataSet> dataSet, std::int32_t category);

    std::shared_ptr<VDataSet> dataSet;
    // A train category code, 0 to 13.
    std::int32_t category;
};

// The short text of a train category; empty for a code that is no category.
std::wstring AnpCategoryText(std::int32_t category);
