#pragma once

// Marks the gap readings of a record that fewer than two joint signs confirm: the optical and PPR gaps of both rails
// become corrupt. Signs counted: the optical gaps, the magnetic gaps (above 0), the PPR joint bars and the PPR gaps
// of both rails.

#include <memory>

#include "kesp/chain/VHoldingStage.h"

class VJointValidator : public VHoldingStage
{
public:
    VJointValidator() : VHoldingStage(L"VJointValidator") {}

    void Put(const VKespParameterPtr& record) override;

protected:
    std::shared_ptr<VHoldingStage> Twin() const override { return std::make_shared<VJointValidator>(); }
};
