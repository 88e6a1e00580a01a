#pragma once

// Grid lines at whole multiples of a step across an axes' area, with their numbers beside or below the area.
// The step is one line per centimetre on paper while the visible range spans more than 2 cm, else two.

#include <memory>

#include "grlib/drawing/VAxes.h"
#include "grlib/drawing/VElement.h"

// Number side of VGridLinesYElement.
enum : int
{
    GRID_NUMBERS_LEFT = -1,
    GRID_NUMBERS_RIGHT = 1,
};

// Vertical lines at multiples of the x step counted from 0; the numbers read downwards under the area.
class VGridLinesXElement : public VElement
{
public:
    VGridLinesXElement(std::shared_ptr<VAxes> axes, bool showNumbers);
    void Draw(cairo_t* context) override;

private:
    std::shared_ptr<VAxes> axes;
    bool showNumbers;
};

// Horizontal lines at multiples of the y step; the numbers left of the area for GRID_NUMBERS_LEFT, right of it
// for any other side.
class VGridLinesYElement : public VElement
{
public:
    VGridLinesYElement(std::shared_ptr<VAxes> axes, bool showNumbers, int numberSide);
    void Draw(cairo_t* context) override;

private:
    std::shared_ptr<VAxes> axes;
    bool showNumbers;
    int numberSide;
};
