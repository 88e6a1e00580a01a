#pragma once

// A horizontal line at a provider's value across an axes' area, with an optional label, and a band between a
// provider's smallest and largest y.

#include <memory>

#include "grlib/drawing/CairoHelpers.h"
#include "grlib/drawing/VAxes.h"
#include "grlib/drawing/VElement.h"
#include "grlib/providers/VDataProvider.h"

// Label modes of VConstantLineYElement.
enum : int
{
    LINE_LABEL_NONE = 0,
    LINE_LABEL_LEFT = 1,
    LINE_LABEL_RIGHT = 2,
    LINE_LABEL_BOXED = 4,
};

// The line at the y of the provider's first point, labelled with its first label: left or right of the area
// while the value is visible, or boxed at the line's right end.
class VConstantLineYElement : public VElement
{
public:
    // Dash lengths and width in millimetres; clip a VArea::Clip side set (CLIP_AREA or CLIP_HORIZONTAL).
    VConstantLineYElement(std::shared_ptr<VDataProvider> provider, std::shared_ptr<VAxes> axes, double dashOnMm,
                          double dashOffMm, VColour lineColour, VColour fillColour, double widthMm, int clip,
                          int labelMode);
    void Draw(cairo_t* context) override;

private:
    std::shared_ptr<VDataProvider> provider;
    std::shared_ptr<VAxes> axes;
    double dashOnMm;
    double dashOffMm;
    VColour lineColour;
    VColour fillColour;
    double widthMm;
    int clip;
    int labelMode;
};

class VRangeYElement : public VElement
{
public:
    VRangeYElement(std::shared_ptr<VDataProvider> provider, std::shared_ptr<VAxes> axes, VColour lineColour,
                   VColour fillColour);
    void Draw(cairo_t* context) override;

private:
    std::shared_ptr<VDataProvider> provider;
    std::shared_ptr<VAxes> axes;
    VColour lineColour;
    VColour fillColour;
};
