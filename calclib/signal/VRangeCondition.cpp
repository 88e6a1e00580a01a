/*
 * Joins two interval tests: a value outside its interval is refused whatever the length.
 */
#include "calclib/signal/VRangeCondition.h"

VRangeCondition::VRangeCondition(const zel::interval<double>& values, const zel::interval<double>& lengths)
    : values(values), lengths(lengths)
{
}

bool VRangeCondition::Test(double value, double length) const
{
    return values.contains(value) && lengths.contains(length);
}
