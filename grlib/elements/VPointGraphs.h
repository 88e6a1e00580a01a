#pragma once

// Graphs that draw each provider point as a glyph the user can point at, drag and add to: the point graph alone,
// joined by a line under the glyphs, or standing on sticks (which takes no events). They suit providers with few
// points, such as the marks a user places on a ride graph.

#include <cstdint>
#include <memory>
#include <vector>

#include "grlib/elements/VPointElement.h"

class VLineGraph;
class VStickGraph;

class VPointGraph : public VElement
{
public:
    // Both pointers required.
    VPointGraph(std::shared_ptr<VDataProvider> provider, std::shared_ptr<VAxes> axes, VColour colour,
                VColour fillColour, std::int32_t clipSides, bool showLabels, std::int32_t shape,
                std::int32_t labelOrientation, std::int32_t labelPlacement);

    // A left press goes to the first point that takes it; when none does, a press strictly inside the area
    // inserts a point there (and answers false). Other events go to every point.
    bool ProcessEvent(VEvent& event) override;
    // Renders the visible points; a changed number of provider points rebuilds every point element first.
    void Draw(cairo_t* context) override;
    bool HitTest(double x, double y) const override;

private:
    std::shared_ptr<VDataProvider> provider;
    std::shared_ptr<VAxes> axes;
    VColour colour;
    VColour fillColour;
    std::int32_t clipSides;
    std::int32_t shape;
    // One per provider point, index i at position i.
    std::vector<std::shared_ptr<VPointElement>> points;
    bool showLabels;
    std::int32_t labelOrientation;
    std::int32_t labelPlacement;
};

// The points joined by a line in the one colour (flagged points split it), upright labels below the points.
class VPointLineGraph : public VElement
{
public:
    // Width in mm.
    VPointLineGraph(std::shared_ptr<VDataProvider> provider, std::shared_ptr<VAxes> axes, VColour colour,
                    VColour fillColour, double width, std::int32_t clipSides, bool showLabels, std::int32_t shape);

    bool ProcessEvent(VEvent& event) override;
    void Draw(cairo_t* context) override;
    bool HitTest(double x, double y) const override;

private:
    std::shared_ptr<VPointGraph> pointPart;
    std::shared_ptr<VLineGraph> linePart;
};

// Circles on sticks (flagged points' sticks in the fill colour), upright labels to their right; never interactive.
class VPointStickGraph : public VElement
{
public:
    // Width in mm.
    VPointStickGraph(std::shared_ptr<VDataProvider> provider, std::shared_ptr<VAxes> axes, VColour colour,
                     VColour fillColour, double width, std::int32_t clipSides, bool showLabels);

    void Draw(cairo_t* context) override;

private:
    std::shared_ptr<VPointGraph> pointPart;
    std::shared_ptr<VStickGraph> stickPart;
};
