#pragma once

// Way coordinates of kilometre and metre, and their texts.

#include <compare>
#include <cstdint>
#include <iosfwd>
#include <string>

class VTextFileWriter;

struct VWayCoord
{
    std::int32_t km = 0;
    float m = 0; // metres within the kilometre

    constexpr VWayCoord() = default;
    constexpr VWayCoord(std::int32_t km, float m) : km(km), m(m) {}

    // The order in which the start of a way section comes before its end.
    static constexpr bool IsAfter(const VWayCoord& a, const VWayCoord& b)
    {
        return a.km > b.km || (a.km == b.km && a.m > b.m);
    }
    static constexpr bool IsNotAfter(const VWayCoord& a, const VWayCoord& b)
    {
        return a.km < b.km || (a.km == b.km && a.m <= b.m);
    }
    static constexpr bool IsNotBefore(const VWayCoord& a, const VWayCoord& b)
    {
        return a.km > b.km || (a.km == b.km && a.m >= b.m);
    }

    // By kilometre, then metre.
    friend constexpr auto operator<=>(const VWayCoord& a, const VWayCoord& b) = default;
};
static_assert(sizeof(VWayCoord) == 8);

// A way section as files and blocks store it: a size field that always holds 20, then the two ends.
struct VWaySection
{
    static constexpr std::int32_t StoredSize = 20;

    std::int32_t size = StoredSize;
    VWayCoord start;
    VWayCoord end;

    constexpr VWaySection() = default;
    constexpr VWaySection(const VWayCoord& start, const VWayCoord& end) : start(start), end(end) {}

    friend constexpr bool operator==(const VWaySection& a, const VWaySection& b) = default;
};
static_assert(sizeof(VWaySection) == VWaySection::StoredSize);

// "12 км 346 м": the metre rounded half away from zero.
std::wstring KmPosText(const VWayCoord& coord);
std::wostream& WriteKmPos(std::wostream& out, const VWayCoord& coord);
// Into the suite's text writer, as KmPosText.
VTextFileWriter& operator<<(VTextFileWriter& writer, const VWayCoord& coord);
// The two ends by KmPosText, joined by " - ".
std::wstring FormatWaySection(const VWaySection& section);
// "name: 12 км 345.6 м - 13 км 20 м": the metres unrounded.
std::wstring KmRangeText(const std::wstring& name, const VWayCoord& start, const VWayCoord& end);
