#pragma once

// What the track-object bands share besides what all elements do (ElementFrame.h): the device ends of an object,
// the codes of its flags, polylines and the frames of the figure and outline bands. Internal to the bands.

#include <cairo.h>
#include <cstdint>
#include <functional>
#include <initializer_list>

#include "grlib/drawing/CairoHelpers.h"
#include "grlib/elements/ElementFrame.h"

class VAxes;
class VDataProvider;

// Device x of an object's start and end, the smaller first, so that a reversed x axis draws the same shapes.
struct VBandEnds
{
    double left;
    double right;
};
VBandEnds DeviceEnds(const VDataProvider& provider, const VAxes& axes, std::uint64_t index);

// The low and the high 32 bits of a point's flags, each as a signed number.
std::int32_t LowCode(std::uint64_t flags);
std::int32_t HighCode(std::uint64_t flags);


struct VBandPoint
{
    double x;
    double y;
};
// Adds an open polyline to the path.
void AddPolyline(cairo_t* context, std::initializer_list<VBandPoint> points);

// The frame of the bands that draw a figure at each visible point: the figure that the function adds to the path
// for the point, one stroke per point, lines of the width (millimetres on paper) in the colour, clipped to the
// sides of VArea::Clip. Nothing at all without visible points.
using VPointFigure = std::function<void(cairo_t* context, std::uint64_t index)>;
void DrawFigureBand(cairo_t* context, const VDataProvider& provider, const VAxes& axes, VColour colour,
                    double lineWidthMm, int clipSides, const VPointFigure& figure);

// The frame of the bands that outline objects: for each visible point, the outline that the shape adds for the
// object's device ends a and b in a band of height d, one stroke per object, clipped to the whole area, 0.02 cm
// lines in the colour. Nothing at all without visible points.
using VOutlineShape = std::function<void(cairo_t* context, double a, double b, double d, std::uint64_t index)>;
void DrawOutlineBand(cairo_t* context, const VDataProvider& provider, const VAxes& axes, VColour colour,
                     const VOutlineShape& shape);
