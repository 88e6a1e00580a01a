#pragma once

// Degree norms of rich (alignment) irregularities by the speeds of the place and the irregularity's length: one
// table for ЦП-617 and one for every other instruction. Amplitudes in mm, lengths in m.

#include "calclib/norms/DegreeNormModel.h"

// One row: the amplitudes of the degree for irregularities of the length range at places whose greatest speed or
// freight speed lies in the row's band.
struct VRichNormRow
{
    VDegree degree = 0;
    VSpeedBand maxSpeedBand;
    VSpeedBand freightBand; // consulted only in the ЦП-617 table; absent in the other
    VNormInterval length = NoNormValues;
    VNormInterval amplitude = NoNormValues;

    constexpr VRichNormRow() = default;
    constexpr VRichNormRow(const VDegree& degree, const VSpeedBand& maxSpeedBand, const VSpeedBand& freightBand,
                           const VNormInterval& length, const VNormInterval& amplitude)
        : degree(degree), maxSpeedBand(maxSpeedBand), freightBand(freightBand), length(length), amplitude(amplitude)
    {
    }
};

extern const std::array<VRichNormRow, 30> RichNorms617; // degrees 2 to 4
extern const std::array<VRichNormRow, 72> RichNorms436; // degrees 1 to 4; 3 and 4 only at 0-15 km/h

// The row of the degree whose speed bands hold the place's speeds and whose length band holds the length.
const VRichNormRow& FindRichNorm(VDegree degree, const VSpeeds& speeds, double length);
