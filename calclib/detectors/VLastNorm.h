#pragma once

#include <bit>
#include <cstdint>

#include "baselib/types/VSpeeds.h"
#include "calclib/norms/DegreeNormModel.h"

// The norm a detector found last and what it was found for: it is found again only when the instruction in
// force, the speeds, the nominal gauge or the radius (0 for a norm that takes no gauge or no radius) differ,
// which stand over long stretches of track. The norms are rows of fixed tables.
template <class Norm> class VLastNorm
{
public:
    template <class Find> const Norm& Get(const VSpeeds& speeds, double gauge, double radius, Find find)
    {
        const bool cp617 = IsCP617InForce();
        const std::uint64_t gaugeBits = std::bit_cast<std::uint64_t>(gauge);
        const std::uint64_t radiusBits = std::bit_cast<std::uint64_t>(radius);
        if (norm == nullptr || cp617 != foundCP617 || gaugeBits != foundGauge || radiusBits != foundRadius ||
            !(speeds == foundSpeeds))
        {
            norm = &find();
            foundCP617 = cp617;
            foundSpeeds = speeds;
            foundGauge = gaugeBits;
            foundRadius = radiusBits;
        }
        return *norm;
    }

private:
    const Norm* norm = nullptr;
    bool foundCP617 = false;
    VSpeeds foundSpeeds;
    std::uint64_t foundGauge = 0;
    std::uint64_t foundRadius = 0;
};
