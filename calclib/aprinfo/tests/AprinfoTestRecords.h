#pragma once

// Records of the a-priori lists as the tests build them: a range record of any list, an index record with its value,
// and a plan curve.

#include "calclib/aprinfo/records/VAprinfoCurves.h"
#include "calclib/aprinfo/records/VAprinfoRecords.h"

#include <cstdint>
#include <utility>

template <class R> R Range(double base, double end)
{
    R record;
    record.base = base;
    record.end = end;
    return record;
}

inline VAprinfoIndexRecord Index(double base, double end, std::int32_t value)
{
    auto record = Range<VAprinfoIndexRecord>(base, end);
    record.value = value;
    return record;
}

// A plan curve of one radius from 100 to 400 m, its ramps from 100 to 150 and from 350 to 400 m.
inline VAprinfoPlanCurve RampedCurve(std::int32_t orientation, double radius, double width = 1520.0, double wear = 0)
{
    VAprinfoPlanCurve curve;
    curve.isThere = 1;
    curve.orientation = orientation;
    curve.base = 100;
    curve.end = 400;
    for (auto [coord, value] : {std::pair{100.0, 0.0f}, {150.0, 83.3f}, {350.0, 83.3f}, {400.0, 0.0f}})
    {
        VAprinfoCrvLabel mark;
        mark.coord = coord;
        mark.value = value;
        curve.label.push_back(mark);
    }
    VAprinfoPlanRadius element;
    element.radius = radius;
    element.width = width;
    element.wear = wear;
    curve.radius.push_back(element);
    return curve;
}
