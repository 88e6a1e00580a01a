#pragma once

// A cross-hair through the last mouse position over the area, with the data x and y under it.

#include <memory>

#include "grlib/drawing/VElement.h"

class VAxes;
class VMousePositionData;

class VMouseCrossElement : public VElement
{
public:
    // Both required.
    VMouseCrossElement(std::shared_ptr<VAxes> axes, std::shared_ptr<VMousePositionData> mouse);

    void Draw(cairo_t* context) override;

    // What the last drawing found: the mouse relative to the area (device units) and the data under it.
    double GetAreaX() const { return areaX; }
    double GetAreaY() const { return areaY; }
    double GetDataX() const { return dataX; }
    double GetDataY() const { return dataY; }

private:
    std::shared_ptr<VAxes> axes;
    std::shared_ptr<VMousePositionData> mouse;
    double areaX = 0;
    double areaY = 0;
    double dataX = 0;
    double dataY = 0;
};
