#pragma once

// The picket band: the labels of the coordinate points, whole kilometres (low code 0 or 1) in bold after their
// start, pickets (low code 2) before their end; other points and a band without labels show nothing.

#include <memory>

#include "grlib/drawing/VElement.h"

class VAxes;
class VDataProvider;

class VPkElement : public VElement
{
public:
    VPkElement(std::shared_ptr<VDataProvider> provider, std::shared_ptr<VAxes> axes, bool showLabels);
    void Draw(cairo_t* context) override;

private:
    std::shared_ptr<VDataProvider> provider;
    std::shared_ptr<VAxes> axes;
    bool showLabels;
};
