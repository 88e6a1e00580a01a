#pragma once

// Moves the rail length onto the record of the nearby optical or magnetic gap of one rail, within
// RAIL_LENGTH_CORRECTION_DISTANCE metres.

#include "kesp/chain/ChainSettings.h"
#include "kesp/chain/VCorrectionCalculator.h"

class VRailCalculatorLeft : public VCorrectionCalculator
{
public:
    VRailCalculatorLeft()
        : VCorrectionCalculator(L"VRailCalculatorLeft", VCorrectedQuantity::RailLength, -1,
                                RAIL_LENGTH_CORRECTION_DISTANCE::Instance().GetValue())
    {
    }
};

class VRailCalculatorRight : public VCorrectionCalculator
{
public:
    VRailCalculatorRight()
        : VCorrectionCalculator(L"VRailCalculatorRight", VCorrectedQuantity::RailLength, 1,
                                RAIL_LENGTH_CORRECTION_DISTANCE::Instance().GetValue())
    {
    }
};
