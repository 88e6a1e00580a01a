#pragma once

// The bands of a ride's curves under its parameter graphs: a schematic of the plan with the figures of each
// circular part, numbered curve boxes, and three passport tables of the model curves: the plan, the elevation with
// the speeds it permits, and the unbalanced acceleration. Every drawing reads the curve list afresh; a curve whose
// marks are not consistent, or that lies wholly outside the area, is left out.

#include <cstdint>
#include <memory>

#include "grlib/drawing/VElement.h"

class VAxes;
class VCurvesInfo;

// The common part: the source of curves and the axes, both required.
class VCurveBand : public VElement
{
protected:
    VCurveBand(std::shared_ptr<VCurvesInfo> source, std::shared_ptr<VAxes> axes);
    // Whether a curve from start to end (device x of the area) meets the area.
    bool MeetsArea(double start, double end) const;

    std::shared_ptr<VCurvesInfo> source;
    std::shared_ptr<VAxes> axes;
};

// A base line through the middle of the area with a rectangular step per curve, up for a curve to the right and
// down for one to the left, a trapezoid per circular part and its radius, elevation, length, angle and
// transition lengths as far as they fit, and the metres of its ends on the slopes.
class VCurvesElement : public VCurveBand
{
public:
    VCurvesElement(std::shared_ptr<VCurvesInfo> source, std::shared_ptr<VAxes> axes);
    void Draw(cairo_t* context) override;

private:
    void DrawPartTexts(cairo_t* context, std::uint64_t i, std::int64_t j, double left, double right, double slope,
                       double base, int orientation) const;
};

// A box per curve, above the zero line for a curve to the left and below it otherwise, numbered "№ N" from 1.
class VCurvesInfoElement : public VCurveBand
{
public:
    VCurvesInfoElement(std::shared_ptr<VCurvesInfo> source, std::shared_ptr<VAxes> axes);
    void Draw(cairo_t* context) override;
};

// Per curve: its number and model status, the model speeds, the angle and the largest plan offset (red beyond the
// option MAX_PLAN_OFFSET); under them a box per plan span with its length and, for a circular part, its radius.
class VCurvesPassportElement : public VCurveBand
{
public:
    VCurvesPassportElement(std::shared_ptr<VCurvesInfo> source, std::shared_ptr<VAxes> axes);
    void Draw(cairo_t* context) override;
};

// A column per level span: its length (and elevation for a circular part) and, for every passenger category the
// model gives a speed, the speeds that the span permits, red below the model's speed; for a transition also the
// ramp, the mark offsets and the acceleration mismatches.
class VLevelPassportElement : public VCurveBand
{
public:
    VLevelPassportElement(std::shared_ptr<VCurvesInfo> source, std::shared_ptr<VAxes> axes);
    void Draw(cairo_t* context) override;

private:
    void DrawColumn(cairo_t* context, std::uint64_t i, std::uint64_t k, double x, double top) const;
};

// A column per level span: the model's largest unbalanced acceleration of each category on a circular part, its
// rate of change on a transition, red beyond the norm.
class VAnpPassportElement : public VCurveBand
{
public:
    VAnpPassportElement(std::shared_ptr<VCurvesInfo> source, std::shared_ptr<VAxes> axes);
    void Draw(cairo_t* context) override;

private:
    void DrawColumn(cairo_t* context, std::uint64_t i, std::uint64_t k, double x) const;
};
