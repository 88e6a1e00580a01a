#pragma once

// The kilometre in force at the left edge of a graph: the label of the last whole kilometre that starts before
// the window, written in bold right-aligned left of the area and under its bottom edge (just above it when the
// picture ends there).

#include <memory>

#include "grlib/drawing/VElement.h"

class VAxes;
class VDataProvider;

class VPreviousKmElement : public VElement
{
public:
    // The provider lists the kilometres in ascending x; flags 0 or 1 mark a whole kilometre.
    VPreviousKmElement(std::shared_ptr<VAxes> axes, std::shared_ptr<VDataProvider> provider);
    void Draw(cairo_t* context) override;

private:
    std::shared_ptr<VAxes> axes;
    std::shared_ptr<VDataProvider> provider;
};
