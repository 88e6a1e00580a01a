#pragma once

// The user's rubber-band selection of a drawing along x: the selection element writes it, the actions read the
// selected coordinate range from it.

#include <cmath>

#include "grlib/drawing/VEventHandler.h"

class VSelectionInfo : public VActiveObject
{
public:
    // Inactive until the selection element activates it.
    VSelectionInfo() : VActiveObject(false) {}

    void SetStart(double x, double y)
    {
        startX = x;
        startY = y;
    }
    void SetEnd(double x, double y)
    {
        endX = x;
        endY = y;
    }
    // Start and end at (0, 0); the dragging and border-highlight flags stay.
    void Clear()
    {
        SetStart(0, 0);
        SetEnd(0, 0);
    }
    // Set while the user drags a border with the left button held.
    void SetDragging(bool value) { dragging = value; }
    bool IsDragging() const { return dragging; }
    // Set while the mouse is over a border, so that the selection element highlights the borders.
    void SetBorderHighlight(bool value) { borderHighlight = value; }
    bool IsBorderHighlighted() const { return borderHighlight; }
    // At least one metre along the ride.
    bool SpanAtLeastOne() const { return std::fabs(endX - startX) >= 1.0; }
    // Either of the two may be the larger.
    double GetStartX() const { return startX; }
    double GetEndX() const { return endX; }

private:
    double startX = 0;
    double startY = 0;
    double endX = 0;
    double endY = 0;
    bool dragging = false;
    bool borderHighlight = false;
};
