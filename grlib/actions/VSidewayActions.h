#pragma once

// The commands that turn the selected stretch of a ride into a sideway section (an exit to a side track or an
// incomplete curve) and a declared section back into a selection to be adjusted. Both work through the sideway
// provider, which keeps the ride's sideway list.

#include <cstdint>
#include <memory>
#include <string>

#include "grlib/drawing/VAction.h"

class VSelectionInfo;
class VSidewayData;

class VSelectionToSideway : public VAction
{
public:
    // Kind 1 an exit to a side track, 2 an incomplete curve. The provider and the selection are required (the
    // null-pointer error).
    VSelectionToSideway(std::shared_ptr<VSidewayData> sideways, std::shared_ptr<VSelectionInfo> selection,
                        std::int32_t kind, const std::wstring& name);
    // A selection of at least 1 m.
    bool IsEnabled() const override;
    // A section that meets a curve, a line mark or another section is refused with the data set's error and the
    // selection stays.
    void Execute() override;

private:
    std::shared_ptr<VSidewayData> sideways;
    std::shared_ptr<VSelectionInfo> selection;
    std::int32_t kind;
};

// The current section becomes the selection and leaves the list; a left click on it runs the action.
class VSidewayToSelection : public VAction
{
public:
    // Without a provider or a selection the action stays disabled.
    VSidewayToSelection(std::shared_ptr<VSidewayData> sideways, std::shared_ptr<VSelectionInfo> selection,
                        const std::wstring& name);
    // The provider is active and has a current section.
    bool IsEnabled() const override;
    // A left button press while enabled runs the action and is handled.
    bool ProcessEvent(VEvent& event) override;
    void Execute() override;

private:
    std::shared_ptr<VSidewayData> sideways;
    std::shared_ptr<VSelectionInfo> selection;
};
