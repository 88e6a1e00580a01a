#pragma once

// Slopes of the longitudinal profile: straight elements of constant gradient and vertical curves (circular
// arcs) between profile marks, or straight elements over the passport's kilometres, pickets and half-pickets.

#include <cstdint>
#include <utility>

#include "calclib/params/VIndexList.h"
#include "calclib/params/VParameter.h"
#include "calclib/profile/VProfileMarkList.h"

class VAprinfo;

struct VSlope
{
    std::uint64_t startIndex = 0;
    std::uint64_t endIndex = 0;
    double startX = 0;      // m
    double startHeight = 0; // cm
    double endX = 0;        // m
    double endHeight = 0;   // cm
    bool isCurve = false;
    double centreX = 0;       // m; 0 for a straight element
    double centreHeight = 0;  // cm; 0 for a straight element
    double tangentLength = 0; // m; 0 for a straight element

    // Whole metres.
    double GetLength() const;
    // Per mille with one decimal; 0 for an element of no length.
    double GetGradient() const;
    // m; 0 for a straight element.
    double GetRadius() const;
    // +1 for a crest, -1 for a sag.
    int GetCurveDirection() const;
    bool IsCurve() const { return isCurve; }
};

// What a slope list is built from: its parameter code.
namespace VSlopeCode
{
constexpr std::int32_t Element = 104;  // every pair of consecutive marks
constexpr std::int32_t Km = 105;       // passport kilometres
constexpr std::int32_t Picket = 106;   // passport pickets
constexpr std::int32_t HalfPicket = 107; // pickets cut into halves
constexpr std::int32_t Fiction = 108;  // the vertical curves of the marks and the straights between them
} // namespace VSlopeCode

class VSlopeList : public VIndexList<VSlope>
{
public:
    // Builds once: a built list succeeds at once. "Необходимый параметр не загружен" without the profile or
    // the coordinates.
    bool Build(const VParameter& profile, const VProfileMarkList& marks, const VAbsCoordData& coords,
               const VAprinfo& aprinfo, std::int32_t code);
    bool Rebuild(const VParameter& profile, const VProfileMarkList& marks, const VAbsCoordData& coords,
                 const VAprinfo& aprinfo, std::int32_t code);
    // One straight element per pair of consecutive marks; nothing when built already.
    void BuildForRepair(const VProfileMarkList& marks);

    // The first element with startX <= x <= endX, or -1.
    std::int64_t FindElement(double x) const;
    // Moves the cursor to the element that holds x; a coordinate shared by two elements belongs to the later.
    bool Locate(double x);
    // Height of the slope line at x, cm; 0 outside the elements.
    double GetHeight(double x);

    // Elements max(k - 2, 0) and min(k + 1, count - 1): those a change of mark k touches.
    std::pair<std::int64_t, std::int64_t> GetElementWindow(std::int64_t k) const;
    // The point range of that window, widened to the ride's ends at the first and the last element.
    std::pair<std::uint64_t, std::uint64_t> GetAffectedRange(std::int64_t k, std::uint64_t lastPoint) const;

    std::int64_t cursor = -1;

private:
    void AddBetweenMarks(const VProfileMark& a, const VProfileMark& b, const VParameter& profile);
    void AddBetweenPoints(std::uint64_t i, std::uint64_t j, const VParameter& profile, const VAbsCoordData& coords);
    bool Holds(std::int64_t element, double x) const;
};
