#pragma once

// The commands that edit the rail gaps of a ride from the graph of its gaps: the standard gaps and pictures copied into
// the slots of the outside joint-inspection system, a gap list shifted along the ride, and the PPR gaps phased against
// the butt-strap marks of the operator. Each is offered while its graph is the active one; each refuses a missing data
// set (the null-pointer error).

#include <cstdint>
#include <memory>
#include <string>

#include "grlib/drawing/VAction.h"

class VAUIInputDialog;
class VAxes;
class VDataSet;

class VCopyZazorAction : public VAction
{
public:
    VCopyZazorAction(const std::shared_ptr<VAxes>& axes, std::shared_ptr<VDataSet> dataSet, const std::wstring& name);
    bool IsEnabled() const override;
    void Execute() override;

private:
    std::weak_ptr<VAxes> axes;
    std::shared_ptr<VDataSet> dataSet;
};

// Shifts the gaps (or rail lengths) of the code by the metres the user types, as whole frames.
class VShiftZazorAction : public VAction
{
public:
    // Without an input callback the action does nothing.
    VShiftZazorAction(const std::shared_ptr<VAxes>& axes, std::shared_ptr<VDataSet> dataSet, std::int32_t code,
                      std::shared_ptr<VAUIInputDialog> input, const std::wstring& name);
    bool IsEnabled() const override;
    void Execute() override;
    // Frames of the last shift.
    std::int32_t GetLastShift() const { return lastShift; }

private:
    std::weak_ptr<VAxes> axes;
    std::shared_ptr<VDataSet> dataSet;
    std::int32_t code;
    std::shared_ptr<VAUIInputDialog> input;
    std::int32_t lastShift = 0;
};

// Shifts the PPR gaps of one side (PPR_ZAZOR_LEFT or PPR_ZAZOR_RIGHT) by the frames that put most of them on the
// operator's butt-strap marks of that side.
class VSyncZazorPPRAction : public VAction
{
public:
    // The search runs over shifts of this many frames either way.
    static constexpr std::int64_t SEARCH_FRAMES = 50;

    VSyncZazorPPRAction(const std::shared_ptr<VAxes>& axes, std::shared_ptr<VDataSet> dataSet, std::int32_t code,
                        const std::wstring& name);
    bool IsEnabled() const override;
    void Execute() override;

private:
    std::weak_ptr<VAxes> axes;
    std::shared_ptr<VDataSet> dataSet;
    std::int32_t code;
};
