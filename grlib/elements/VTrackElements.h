#pragma once

// The texts that follow the mouse over an axes' area: the track coordinate under the mouse (with the odometer
// counters and the geographic position where the ride has them), and the values of the tracked graphs there.
// The mouse position provider holds one point, the mouse's last device position in the drawing.

#include <memory>
#include <vector>

#include "calclib/dataset/VDataSet.h"
#include "grlib/drawing/CairoHelpers.h"
#include "grlib/drawing/VAxes.h"
#include "grlib/drawing/VElement.h"
#include "grlib/providers/VDataProvider.h"

class VTrackCoordElement : public VElement
{
public:
    VTrackCoordElement(std::shared_ptr<VAxes> axes, std::shared_ptr<VDataProvider> mousePosition,
                       std::shared_ptr<VDataSet> dataSet);
    void Draw(cairo_t* context) override;

private:
    std::shared_ptr<VAxes> axes;
    std::shared_ptr<VDataProvider> mousePosition;
    std::shared_ptr<VDataSet> dataSet;
};

class VTrackValueElement : public VElement
{
public:
    VTrackValueElement(std::shared_ptr<VAxes> axes, std::shared_ptr<VDataProvider> mousePosition);
    void Draw(cairo_t* context) override;
    // Taken only when the provider has points and a value at x 0; an item that later loses its points keeps
    // its line, empty.
    void AddItem(std::shared_ptr<VDataProvider> provider, VColour colour);

private:
    struct VItem
    {
        std::shared_ptr<VDataProvider> provider;
        VColour colour;
    };

    std::shared_ptr<VAxes> axes;
    std::shared_ptr<VDataProvider> mousePosition;
    std::vector<VItem> items;
};
