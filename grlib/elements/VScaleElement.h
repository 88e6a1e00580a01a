#pragma once

// Scale bars in the bottom-left corner of an axes' area: a filled and an outlined centimetre with the scale's
// text, along x and along y.

#include <memory>

#include "grlib/drawing/VAxes.h"
#include "grlib/drawing/VElement.h"

class VScaleElement : public VElement
{
public:
    VScaleElement(std::shared_ptr<VAxes> axes, bool showX, bool showY);
    void Draw(cairo_t* context) override;

private:
    std::shared_ptr<VAxes> axes;
    bool showX;
    bool showY;
};
