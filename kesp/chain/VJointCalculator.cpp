/*
 * Holds records from the first joint sign on, until the joint closes, then moves its signs onto
 * one record and lets the records go. Put decides when a joint closes and Flush does the moving,
 * so the end of a ride is handled the same way as a closed joint. Signs are tracked as bits in the
 * order of SIGNS, and the same index selects the statistics of a sign.
 */
#include "kesp/chain/VJointCalculator.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "c4flib/paramdesc/parameters.h"
#include "kesp/chain/ChainSettings.h"
#include "kesp/chain/FrameJointFields.h"

namespace
{
// A joint sign: a joint-bar flag of a side, or a checked value that is present when it is not negative.
struct VJointSign
{
    // Also tells HasSign and ExchangeSign whether to work on the flag or on the checked value.
    std::int32_t code; // 0 for a joint-bar flag
    std::int32_t side;
};

// The order is fixed: the index is the bit number in SignsOf and the index into shifts, which
// GetShifts hands out.
constexpr VJointSign SIGNS[VJointCalculator::SIGN_COUNT] = {
    {0, -1},
    {0, 1},
    {PRM_PPR_ZAZOR_LEFT, -1},
    {PRM_PPR_ZAZOR_RIGHT, 1},
    {PRM_STEP_VERTICAL_LEFT, -1},
    {PRM_STEP_VERTICAL_RIGHT, 1},
    {PRM_STEP_HORIZONTAL_LEFT, -1},
    {PRM_STEP_HORIZONTAL_RIGHT, 1},
    {PRM_ZAZOR_LEFT, -1},
    {PRM_ZAZOR_RIGHT, 1},
    {PRM_MAG_ZAZOR_LEFT, -1},
    {PRM_MAG_ZAZOR_RIGHT, 1},
};

bool HasSign(const VKespParameter& frame, const VJointSign& sign)
{
    if (sign.code == 0)
        return ButtstrapFlag(frame, sign.side);
    return frame.Slot(sign.code).value >= 0;
}

bool IsJointRecord(const VKespParameter& frame)
{
    for (const VJointSign& sign : SIGNS)
        if (HasSign(frame, sign))
            return true;
    return false;
}

// The signs the record has, a bit each in the order of SIGNS.
std::uint16_t SignsOf(const VKespParameter& frame)
{
    std::uint16_t signs = 0;
    for (std::size_t i = 0; i < VJointCalculator::SIGN_COUNT; ++i)
        if (HasSign(frame, SIGNS[i]))
            signs = static_cast<std::uint16_t>(signs | 1u << i);
    return signs;
}

// Swapping rather than copying clears the giver: it receives the target's absent value. Put keeps
// each kind of sign at most once among the held records, so the target has none of its own to
// lose.
void ExchangeSign(VKespParameter& a, VKespParameter& b, const VJointSign& sign)
{
    if (sign.code == 0)
        std::swap(ButtstrapFlag(a, sign.side), ButtstrapFlag(b, sign.side));
    else
        SwapCheckedValues(a.Slot(sign.code), b.Slot(sign.code));
}
} // namespace

VJointCalculator::VJointCalculator()
    : VHoldingStage(L"VJointCalculator"), bufferLength(JOINT_CALCULATOR_BUFFER_LENGTH::Instance().GetValue())
{
}

VJointCalculator::~VJointCalculator()
{
    ReportUnprocessed();
    VLogStream log(LogLevelDebug);
    log << L"Фазировка стыков:";
    for (const VMeanVariance& sign : shifts)
    {
        // A sign that was never moved has count 0 and is written as zeros, which avoids dividing
        // by zero.
        const double spread = sign.count == 0 ? 0.0 : std::sqrt(sign.variance / static_cast<double>(sign.count));
        log << L'\n' << sign.count << L' ' << (sign.count == 0 ? 0.0 : sign.mean) << L' ' << spread;
    }
}

// Only records added since the last call are examined, so a long held run is not scanned again at
// every Put.
std::uint16_t VJointCalculator::HeldSigns()
{
    for (; signsOfHeld < held.size(); ++signsOfHeld)
        heldSigns = static_cast<std::uint16_t>(heldSigns | SignsOf(*held[signsOfHeld]));
    return heldSigns;
}

// The span is measured over the records already held, before the new one joins. With a limit of 3
// m and records held at 100.0 and 102.5, one at 104.0 is still added, and the next Put closes the
// joint. Once a joint is open, records without signs are held too, which keeps the order of
// records.
void VJointCalculator::Put(const VKespParameterPtr& record)
{
    const std::uint16_t signs = SignsOf(*record);
    // A sign of a kind already held closes the joint.
    if (!held.empty() &&
        (std::fabs(held.back()->absCoord - held.front()->absCoord) > bufferLength || (HeldSigns() & signs) != 0))
        Flush();
    if (!held.empty() || signs != 0)
        held.push_back(record);
    else
        Emit(record);
}

void VJointCalculator::Flush()
{
    double sum = 0;
    std::size_t joints = 0;
    for (const VKespParameterPtr& frame : held)
        if (IsJointRecord(*frame))
        {
            sum += frame->absCoord;
            ++joints;
        }
    // With a single sign-bearing record there is nothing to gather, and the records leave
    // unchanged.
    if (joints >= 2)
    {
        const double mean = sum / static_cast<double>(joints);
        VKespParameter* target = nullptr;
        double nearest = std::numeric_limits<double>::infinity();
        // All held records compete, even those without signs. For signs at 100.0 and 102.5 the
        // mean is 101.25, and a plain record at 101.2 becomes the target. The strict comparison
        // lets the earlier record win a tie.
        for (const VKespParameterPtr& frame : held)
            if (const double distance = std::fabs(frame->absCoord - mean); distance < nearest)
            {
                nearest = distance;
                target = frame.get();
            }
        for (const VKespParameterPtr& frame : held)
        {
            if (frame.get() == target)
                continue;
            for (std::size_t i = 0; i < SIGN_COUNT; ++i)
                if (HasSign(*frame, SIGNS[i]))
                {
                    ExchangeSign(*frame, *target, SIGNS[i]);
                    // The shift is negative when the sign came from a lower coordinate than the
                    // target: 100.0 moved to 101.2 adds -1.2. Signs already on the target add
                    // nothing.
                    shifts[i].Add(frame->absCoord - target->absCoord);
                }
        }
    }
    ReleaseHeld();
    // Both must restart together with the held records; an old signsOfHeld would make HeldSigns
    // pass over the first records of the next joint.
    heldSigns = 0;
    signsOfHeld = 0;
}
