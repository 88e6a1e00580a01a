#pragma once

// Joint phasing: the signs of one rail joint that the sensors of both rails report on records a few metres apart
// (PPR joint bars, PPR gaps and steps, optical and magnetic gaps) are gathered onto the one record nearest to their
// mean position. A joint closes when a sign of a kind already held arrives or when the held records span more than
// JOINT_CALCULATOR_BUFFER_LENGTH metres. A moved checked value takes its corrupt and invalid marks with it, so a
// failed reading stays failed on the record that now carries it. The shift of every moved sign goes into that
// sign's statistics, which the destructor writes to the program log.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "baselib/numeric/RunningStatistics.h"
#include "kesp/chain/VHoldingStage.h"

class VJointCalculator : public VHoldingStage
{
public:
    static constexpr std::size_t SIGN_COUNT = 12;

    VJointCalculator();
    // Writes "Фазировка стыков:" and a line per sign: the count, the mean shift and its spread (m).
    ~VJointCalculator() override;

    void Put(const VKespParameterPtr& record) override;
    void Flush() override;

    // The shifts of one sign, in the order joint bar left, right, PPR gap left, right, PPR vertical step left,
    // right, PPR horizontal step left, right, optical gap left, right, magnetic gap left, right.
    const VMeanVariance& GetShifts(std::size_t sign) const { return shifts.at(sign); }

protected:
    std::shared_ptr<VHoldingStage> Twin() const override { return std::make_shared<VJointCalculator>(); }

private:
    // The signs of the held records together, a bit each in the order of the shifts: those of the records held since
    // the last call are joined in.
    std::uint16_t HeldSigns();

    double bufferLength;
    std::uint16_t heldSigns = 0;
    // The first held records, whose signs heldSigns holds.
    std::size_t signsOfHeld = 0;
    std::array<VMeanVariance, SIGN_COUNT> shifts{};
};
