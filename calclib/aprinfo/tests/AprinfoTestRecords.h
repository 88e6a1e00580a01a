#pragma once

// Records of the a-priori lists as the tests build them: a range record of any list, and an index record
// with its value.

#include "calclib/aprinfo/records/VAprinfoRecords.h"

#include <cstdint>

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
