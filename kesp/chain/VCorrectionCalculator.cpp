/*
 * Keeps a run of records whose first one may still take part in an exchange, and compares only the
 * two ends of the run at each put. A match swaps the field between the end records, in place, and
 * sends the whole run on in its order; a run without a match leaves once it is longer than the
 * distance.
 */
#include "kesp/chain/VCorrectionCalculator.h"

#include <cmath>

#include "kesp/chain/FrameJointFields.h"

VCorrectionCalculator::VCorrectionCalculator(std::wstring name, VCorrectedQuantity quantity, std::int32_t side,
                                             double distance)
    : VHoldingStage(std::move(name)), quantity(quantity), side(side), distance(distance)
{
}

bool VCorrectionCalculator::HasQuantity(const VKespParameter& frame) const
{
    switch (quantity)
    {
    case VCorrectedQuantity::RailLength:
        return frame.Slot(RailLengthCode(side)).value > 0;
    case VCorrectedQuantity::MagneticGap:
        return frame.Slot(MagZazorCode(side)).value >= 0;
    case VCorrectedQuantity::Buttstrap:
        return ButtstrapFlag(frame, side);
    }
    return false;
}

bool VCorrectionCalculator::HasAnchor(const VKespParameter& frame) const
{
    const bool gap = frame.Slot(ZazorCode(side)).value >= 0;
    // The magnetic gap is the quantity here and cannot be its own anchor, so only the optical gap
    // counts.
    if (quantity == VCorrectedQuantity::MagneticGap)
        return gap;
    return gap || frame.Slot(MagZazorCode(side)).value >= 0;
}

bool VCorrectionCalculator::CarriesField(const VKespParameter& frame) const
{
    if (quantity == VCorrectedQuantity::RailLength && frame.Slot(RailLengthCode(side)).value >= 0)
        return true;
    return HasQuantity(frame) || HasAnchor(frame);
}

void VCorrectionCalculator::Exchange(VKespParameter& a, VKespParameter& b) const
{
    switch (quantity)
    {
    case VCorrectedQuantity::RailLength:
        SwapCheckedValues(a.Slot(RailLengthCode(side)), b.Slot(RailLengthCode(side)));
        break;
    case VCorrectedQuantity::MagneticGap:
        SwapCheckedValues(a.Slot(MagZazorCode(side)), b.Slot(MagZazorCode(side)));
        break;
    case VCorrectedQuantity::Buttstrap:
        std::swap(ButtstrapFlag(a, side), ButtstrapFlag(b, side));
        break;
    }
}

void VCorrectionCalculator::Put(const VKespParameterPtr& record)
{
    held.push_back(record);
    // Records with nothing to exchange leave only from the front; behind a front that waits they
    // are kept, or they would overtake it.
    while (!held.empty() && !CarriesField(*held.front()))
    {
        Emit(std::move(held.front()));
        held.pop_front();
    }
    if (held.empty())
        return;
    VKespParameter& oldest = *held.front();
    VKespParameter& newest = *held.back();
    // For the magnetic gap: the oldest has optical 8 and magnetic -1, the newest magnetic 5; after
    // the swap the oldest has 8 and 5, the newest magnetic -1.
    if (HasQuantity(newest) && HasAnchor(oldest))
    {
        Exchange(newest, oldest);
        ReleaseHeld();
    }
    else if (HasQuantity(oldest) && HasAnchor(newest))
    {
        Exchange(oldest, newest);
        ReleaseHeld();
    }
    else if (std::fabs(newest.absCoord - oldest.absCoord) > distance)
        ReleaseHeld();
}
