#pragma once

// Kilometre and picket lines and numbers from the coordinates provider (one point per kilometre and picket: x
// the start, x extent the length, label the number, the low 32 bits of the flags the kind COORDINATE_KM_BY_FIVE
// to COORDINATE_LAST_KM). Ordinary kilometres show only while 1000 m span more than 1 cm on paper, pickets while
// 100 m span more than 0.5 cm.

#include <cstdint>
#include <memory>

#include "grlib/drawing/VAxes.h"
#include "grlib/drawing/VElement.h"
#include "grlib/providers/VCoordinatesData.h"

// Text position of VCoordinatesTextElement: below the area (just inside its bottom edge when the picture ends
// there); any other value puts the texts at its top edge.
inline constexpr int COORD_TEXT_BELOW = 5;

class VCoordinatesGridElement : public VElement
{
public:
    VCoordinatesGridElement(std::shared_ptr<VDataProvider> coordinates, std::shared_ptr<VAxes> axes);
    void Draw(cairo_t* context) override;

private:
    std::shared_ptr<VDataProvider> coordinates;
    std::shared_ptr<VAxes> axes;
};

class VCoordinatesTextElement : public VElement
{
public:
    VCoordinatesTextElement(std::shared_ptr<VDataProvider> coordinates, std::shared_ptr<VAxes> axes, int textPosition);
    void Draw(cairo_t* context) override;

private:
    std::shared_ptr<VDataProvider> coordinates;
    std::shared_ptr<VAxes> axes;
    int textPosition;
};
