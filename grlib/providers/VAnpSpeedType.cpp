/*
 * Holds the data set and category shared by the providers, and turns a category code into text.
 */
#include "grlib/providers/VAnpSpeedType.h"

#include <limits>

#include "baselib/types/VSpeeds.h"

VAnpSpeedType::VAnpSpeedType(std::shared_ptr<VDataSet> dataSet, std::int32_t category)
    : dataSet(std::move(dataSet)), category(category)
{
}

VAnpSpeedType::~VAnpSpeedType() = default;

std::wstring AnpCategoryText(std::int32_t category)
{
    // Tested before the narrowing cast, which could turn an out-of-range code into a valid
    // category.
    if (category < 0 || category > std::numeric_limits<VSpeedCategory>::max())
        return {};
    return SpeedCategoryText(static_cast<VSpeedCategory>(category));
}
