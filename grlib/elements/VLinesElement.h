#pragma once

// The plan-lines band: a dimension line over every straight of the plan with its label (the length) above it
// when the label fits. It draws in the context's current colour.

#include <memory>

#include "grlib/drawing/VElement.h"

class VAxes;
class VDataProvider;

class VLinesElement : public VElement
{
public:
    VLinesElement(std::shared_ptr<VDataProvider> provider, std::shared_ptr<VAxes> axes);
    void Draw(cairo_t* context) override;

private:
    std::shared_ptr<VDataProvider> provider;
    std::shared_ptr<VAxes> axes;
};
