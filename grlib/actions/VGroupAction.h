#pragma once

// Several actions run as one command: enabled only while every member is, and each member runs only when it is
// enabled at its turn. A group never asks for confirmation, whatever its members would ask.

#include <memory>
#include <string>
#include <vector>

#include "grlib/drawing/VAction.h"

class VGroupAction : public VAction
{
public:
    explicit VGroupAction(const std::wstring& name) { SetName(name); }

    void Add(std::shared_ptr<VAction> action);
    // True for an empty group.
    bool IsEnabled() const override;
    void Execute() override;

private:
    std::vector<std::shared_ptr<VAction>> actions;
};
