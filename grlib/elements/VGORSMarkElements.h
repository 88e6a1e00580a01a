#pragma once

// The mark bands of the printed ride graph sheets: the oversteps as bars by degree, the symbols of
// unbalanced-acceleration sections, gauge-widening run-offs, psi and tap marks, the passport, sleeper and
// rail-thread status ticks and the subgrade and wob lines. Lengths are on paper.

#include <cstdint>
#include <memory>

#include "grlib/drawing/CairoHelpers.h"
#include "grlib/elements/VGORSObjectElements.h"

// Oversteps as bars around the axes' zero line, as long as the overstep and 0.2, 0.5, 1.0 or 2.5 mm high each side
// for degree 1 to 4 (the y extent, truncated); other degrees draw nothing. A bar whose flags are 0 is filled and
// outlined; one with flags (an excluded overstep) is only outlined, in the fill colour. Nothing at all without
// oversteps.
class VGORSOverstepElement : public VGORSBand
{
public:
    VGORSOverstepElement(std::shared_ptr<VDataProvider> provider, std::shared_ptr<VAxes> axes, VColour colour,
                         VColour fillColour, double lineWidth, int clipSides)
        : VGORSBand(std::move(provider), std::move(axes)), colour(colour), fillColour(fillColour),
          lineWidth(lineWidth), clipSides(clipSides)
    {
    }
    void Draw(cairo_t* context) override;

private:
    VColour colour;
    VColour fillColour;
    // Millimetres on paper.
    double lineWidth;
    int clipSides;
};

// A small flag pointing right at the middle of each unbalanced-acceleration section, 0.1 cm above the band's bottom.
class VGORSAnpElement : public VGORSBand
{
public:
    VGORSAnpElement(std::shared_ptr<VDataProvider> provider, std::shared_ptr<VAxes> axes)
        : VGORSBand(std::move(provider), std::move(axes))
    {
    }
    void Draw(cairo_t* context) override;
};

// A chevron pointing up at each gauge-widening run-off.
class VGORSOtvodWidthElement : public VGORSBand
{
public:
    VGORSOtvodWidthElement(std::shared_ptr<VDataProvider> provider, std::shared_ptr<VAxes> axes)
        : VGORSBand(std::move(provider), std::move(axes))
    {
    }
    void Draw(cairo_t* context) override;
};

// An asterisk at each psi mark.
class VGORSPsiElement : public VGORSBand
{
public:
    VGORSPsiElement(std::shared_ptr<VDataProvider> provider, std::shared_ptr<VAxes> axes)
        : VGORSBand(std::move(provider), std::move(axes))
    {
    }
    void Draw(cairo_t* context) override;
};

// A chevron pointing right at each tap mark.
class VGORSTapElement : public VGORSBand
{
public:
    VGORSTapElement(std::shared_ptr<VDataProvider> provider, std::shared_ptr<VAxes> axes)
        : VGORSBand(std::move(provider), std::move(axes))
    {
    }
    void Draw(cairo_t* context) override;
};

// A status band: ticks of black 0.02 cm lines, clipped to the chosen sides of the area.
class VGORSStatusBand : public VGORSBand
{
protected:
    VGORSStatusBand(std::shared_ptr<VDataProvider> provider, std::shared_ptr<VAxes> axes, int clipSides)
        : VGORSBand(std::move(provider), std::move(axes)), clipSides(clipSides)
    {
    }

    int clipSides;
};

// A 0.06 cm tick down from the top of the area at each point whose flags are not 0 (a passport status to heed).
class VGORSPassportStatusElement : public VGORSStatusBand
{
public:
    VGORSPassportStatusElement(std::shared_ptr<VDataProvider> provider, std::shared_ptr<VAxes> axes, int clipSides)
        : VGORSStatusBand(std::move(provider), std::move(axes), clipSides)
    {
    }
    void Draw(cairo_t* context) override;
};

// The sleeper band: two lines 0.06 cm around the zero line across the whole area, always, and at each point
// uprights across them by the sleeper kind (flags 0 two, 1 and 3 three, 2 one, 0.05 cm apart).
class VGORSSpalaStatusElement : public VGORSStatusBand
{
public:
    VGORSSpalaStatusElement(std::shared_ptr<VDataProvider> provider, std::shared_ptr<VAxes> axes, int clipSides)
        : VGORSStatusBand(std::move(provider), std::move(axes), clipSides)
    {
    }
    void Draw(cairo_t* context) override;
};

// The curve side: a short tick above the sleeper band for -1, below it for 1 (low code), nothing otherwise.
class VGORSThreadStatusElement : public VGORSStatusBand
{
public:
    VGORSThreadStatusElement(std::shared_ptr<VDataProvider> provider, std::shared_ptr<VAxes> axes, int clipSides)
        : VGORSStatusBand(std::move(provider), std::move(axes), clipSides)
    {
    }
    void Draw(cairo_t* context) override;
};

// Lines of 0.04 cm along each section at its y value, clipped only horizontally: the subgrade in blue at half
// opacity.
class VGORSSubgradeElement : public VGORSBand
{
public:
    VGORSSubgradeElement(std::shared_ptr<VDataProvider> provider, std::shared_ptr<VAxes> axes)
        : VGORSBand(std::move(provider), std::move(axes))
    {
    }
    void Draw(cairo_t* context) override;
};

// As the subgrade, in grey.
class VGORSWobElement : public VGORSBand
{
public:
    // The number is kept as the sheets give it; it changes nothing.
    VGORSWobElement(std::shared_ptr<VDataProvider> provider, std::shared_ptr<VAxes> axes, std::int32_t kept)
        : VGORSBand(std::move(provider), std::move(axes)), kept(kept)
    {
    }
    void Draw(cairo_t* context) override;

private:
    [[maybe_unused]] std::int32_t kept;
};
