#pragma once

// One rail's joint sign moved onto the record of the gap that marks the joint: the sensors report one joint on the
// records of the moments they passed it, a few metres apart. The quantity (the rail length, the magnetic gap or the
// PPR joint-bar flag) is exchanged with the anchor record's own field when the two lie within the distance, the
// quantity before or after the anchor; the record that gave it gets the anchor's former field (as a rule a negative
// value or a cleared flag). Records pass in their order; those that carry neither quantity nor anchor pass at once.

#include <cstdint>
#include <memory>

#include "kesp/chain/VHoldingStage.h"

enum class VCorrectedQuantity
{
    RailLength,  // present when its value is > 0; anchor: the optical or the magnetic gap
    MagneticGap, // present when its value is >= 0; anchor: the optical gap
    Buttstrap,   // present when the flag is set; anchor: the optical or the magnetic gap
};

class VCorrectionCalculator : public VHoldingStage
{
public:
    // side: -1 left, 1 right; distance in metres.
    VCorrectionCalculator(std::wstring name, VCorrectedQuantity quantity, std::int32_t side, double distance);

    void Put(const VKespParameterPtr& record) override;
    void Flush() override { ReleaseHeld(); }

protected:
    std::shared_ptr<VHoldingStage> Twin() const override
    {
        return std::make_shared<VCorrectionCalculator>(Name(), quantity, side, distance);
    }

private:
    bool HasQuantity(const VKespParameter& frame) const;
    bool HasAnchor(const VKespParameter& frame) const;
    // The record carries the quantity's field (even one that is not a measurement yet, a rail length of 0) or an
    // anchor: it may still take part in an exchange.
    bool CarriesField(const VKespParameter& frame) const;
    void Exchange(VKespParameter& a, VKespParameter& b) const;

    VCorrectedQuantity quantity;
    std::int32_t side;
    double distance;
};
