#pragma once

// Moves the PPR joint-bar flag onto the record of the nearby optical or magnetic gap of one rail, within
// BUTTSTRAP_CORRECTION_DISTANCE metres.

#include "kesp/chain/ChainSettings.h"
#include "kesp/chain/VCorrectionCalculator.h"

class VButtstrapCalculatorLeft : public VCorrectionCalculator
{
public:
    VButtstrapCalculatorLeft()
        : VCorrectionCalculator(L"VButtstrapCalculatorLeft", VCorrectedQuantity::Buttstrap, -1,
                                BUTTSTRAP_CORRECTION_DISTANCE::Instance().GetValue())
    {
    }
};

class VButtstrapCalculatorRight : public VCorrectionCalculator
{
public:
    VButtstrapCalculatorRight()
        : VCorrectionCalculator(L"VButtstrapCalculatorRight", VCorrectedQuantity::Buttstrap, 1,
                                BUTTSTRAP_CORRECTION_DISTANCE::Instance().GetValue())
    {
    }
};
