#pragma once

#include <string>

// The predicates that the range searches of the a-priori lists share, and small utilities of the a-priori
// data: the sign of an integer and the check-section type of a parameter.

#include "calclib/aprinfo/VAprinfo.h"

#include <cstdint>

// A point record inside the loaded range, both ends included.
// ЕКАСУИ version texts compare part by part between the dots; parts that are whole numbers compare as numbers,
// others as text, and a number is below a text. Of two versions equal over the shorter, the longer wins.
bool VersionLess(const std::wstring& a, const std::wstring& b);

template <class L> bool IsInLoadedRange(const L& label, const VAprinfo& aprinfo)
{
    return aprinfo.absCoordBase <= label.coord && label.coord <= aprinfo.absCoordEnd;
}

// A range record that overlaps the loaded range; touching it at an end is not enough.
template <class R> bool OverlapsLoadedRange(const R& record, const VAprinfo& aprinfo)
{
    return record.base < aprinfo.absCoordEnd && record.end > aprinfo.absCoordBase;
}

inline bool IsValueOne(const VAprinfoIndexRecord& record)
{
    return record.value == 1;
}

inline bool IsValueNonZero(const VAprinfoIndexRecord& record)
{
    return record.value != 0;
}

// A structure (1) or its protection zone (2).
inline bool IsValueOneOrTwo(const VAprinfoIndexRecord& record)
{
    return record.value == 1 || record.value == 2;
}

inline bool HasPositiveLength(const VAprinfoKmRecord& record)
{
    return record.len > 0;
}

// A restriction that restricts a passenger or a freight train.
inline bool HasTrainSpeed(const VAprinfoTempSpeedRecord& record)
{
    return record.spd.HasPassFreightSpeed();
}

// An object record present on the way.
template <class R> bool IsPresent(const R& record)
{
    return record.IsThere();
}

inline std::int32_t Sign(std::int32_t value)
{
    return (value > 0) - (value < 0);
}
inline std::int32_t Sign(double value)
{
    return (value > 0) - (value < 0);
}

// Check-section type (a key of VAprinfo::checkSections) of a parameter code; throws "неверный тип
// контрольной секции" for a parameter that has no check sections.
std::int32_t GetCheckSectionKind(std::int32_t parameterCode);

// The absolute range of a range record.
template <class R> VRange RecordRange(const R& record)
{
    return VRange(record.base, record.end);
}
