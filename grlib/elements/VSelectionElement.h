#pragma once

// The user's selection of an x range with the left mouse button, shown as a translucent blue band. Pressing over
// a border resumes dragging that border, pressing elsewhere starts a new selection at the mouse, and a release
// with less than one data unit between the borders clears it. While no button is held, the mouse over a border
// highlights both borders.

#include <memory>

#include "grlib/drawing/VElement.h"

class VAxes;
class VSelectionInfo;

class VSelectionElement : public VElement
{
public:
    VSelectionElement(std::shared_ptr<VAxes> axes, std::shared_ptr<VSelectionInfo> selection);

    void Draw(cairo_t* context) override;
    // (x, y) in drawing device units: notes whether the point lies within 3 units of the start or the end border
    // (bounds excluded) inside the area's height, and answers whether either changed.
    bool HitTest(double x, double y) const override;
    // Left button down and up and motion, while the selection record is active and the point lies inside the
    // area.
    bool ProcessEvent(VEvent& event) override;

private:
    std::shared_ptr<VAxes> axes;
    std::shared_ptr<VSelectionInfo> selection;
    // What the last hit test found; it runs from the const interface of every element.
    mutable bool overStart = false;
    mutable bool overEnd = false;
    mutable double startBorder = 0;
    mutable double endBorder = 0;
};
