#pragma once

// Confirms one rail's optical gap by the magnetic gap and the PPR joint bar. A joint that only the magnetic sensor or
// the joint bar saw gets a gap of 0 mm; a record with fewer than two of the three signs gets its optical gap marked
// corrupt when ZAZOR_CORRUPT_DETECTION is on. A corrupt mark that the record already carries (the decoder's) stays:
// the option switches the marking on, it never clears a failure.

#include <cstdint>
#include <memory>

#include "kesp/chain/VHoldingStage.h"

class VZazorValidator : public VHoldingStage
{
public:
    // -1 the left rail, 1 the right rail; with any other side records pass unchanged.
    explicit VZazorValidator(std::int32_t side) : VHoldingStage(L"VZazorValidator"), side(side) {}

    void Put(const VKespParameterPtr& record) override;

protected:
    std::shared_ptr<VHoldingStage> Twin() const override { return std::make_shared<VZazorValidator>(side); }

private:
    std::int32_t side;
};
