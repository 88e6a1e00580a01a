#pragma once

// Moves the magnetic gap onto the record of the nearby optical gap of one rail, within ZAZOR_CORRECTION_DISTANCE
// metres.

#include "kesp/chain/ChainSettings.h"
#include "kesp/chain/VCorrectionCalculator.h"

class VZazorCalculatorLeft : public VCorrectionCalculator
{
public:
    VZazorCalculatorLeft()
        : VCorrectionCalculator(L"VZazorCalculatorLeft", VCorrectedQuantity::MagneticGap, -1,
                                ZAZOR_CORRECTION_DISTANCE::Instance().GetValue())
    {
    }
};

class VZazorCalculatorRight : public VCorrectionCalculator
{
public:
    VZazorCalculatorRight()
        : VCorrectionCalculator(L"VZazorCalculatorRight", VCorrectedQuantity::MagneticGap, 1,
                                ZAZOR_CORRECTION_DISTANCE::Instance().GetValue())
    {
    }
};
