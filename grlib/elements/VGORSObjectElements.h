#pragma once

// The track-object bands of the printed ride graph sheets: the passport's bridges, tunnels, level crossings,
// chamfered and insulated joints, switches and their extents, the RFID tags read on the ride and the kilometre and
// picket scale. Each draws the points of its provider in the area of its axes; lengths are on paper (centimetres,
// or the line width in millimetres), so a sheet looks the same at any resolution.

#include <cstdint>
#include <memory>
#include <utility>

#include "grlib/drawing/CairoHelpers.h"
#include "grlib/drawing/VElement.h"

class VAxes;
class VDataProvider;

// The provider and axes that every band of the sheets draws with; both required ("Null pointer").
class VGORSBand : public VElement
{
protected:
    VGORSBand(std::shared_ptr<VDataProvider> provider, std::shared_ptr<VAxes> axes);

    std::shared_ptr<VDataProvider> provider;
    std::shared_ptr<VAxes> axes;
};

// A band of one colour; the colour is 0xRRGGBBAA.
class VGORSColourBand : public VGORSBand
{
protected:
    VGORSColourBand(std::shared_ptr<VDataProvider> provider, std::shared_ptr<VAxes> axes, VColour colour)
        : VGORSBand(std::move(provider), std::move(axes)), colour(colour)
    {
    }

    VColour colour;
};

// A band drawn with a colour, a line width (millimetres) and the sides of VArea::Clip; the fill colour is kept as
// the sheet gives it and draws nothing.
class VGORSStyledBand : public VGORSBand
{
protected:
    VGORSStyledBand(std::shared_ptr<VDataProvider> provider, std::shared_ptr<VAxes> axes, VColour colour,
                    VColour fillColour, double lineWidth, int clipSides)
        : VGORSBand(std::move(provider), std::move(axes)), colour(colour), fillColour(fillColour),
          lineWidth(lineWidth), clipSides(clipSides)
    {
    }

    VColour colour;
    VColour fillColour;
    double lineWidth;
    int clipSides;
};

// Bridges and tunnels of a stretch together: two thin lines 0.15 cm above and below the zero line.
class VGORSBridgeAreaElement : public VGORSColourBand
{
public:
    VGORSBridgeAreaElement(std::shared_ptr<VDataProvider> provider, std::shared_ptr<VAxes> axes, VColour colour)
        : VGORSColourBand(std::move(provider), std::move(axes), colour)
    {
    }
    void Draw(cairo_t* context) override;
};

// A bridge: the two lines with their ends bent outward.
class VGORSBridgeElement : public VGORSColourBand
{
public:
    VGORSBridgeElement(std::shared_ptr<VDataProvider> provider, std::shared_ptr<VAxes> axes, VColour colour)
        : VGORSColourBand(std::move(provider), std::move(axes), colour)
    {
    }
    void Draw(cairo_t* context) override;
};

// A tunnel: the two lines with their ends bent inward.
class VGORSTunnelElement : public VGORSColourBand
{
public:
    VGORSTunnelElement(std::shared_ptr<VDataProvider> provider, std::shared_ptr<VAxes> axes, VColour colour)
        : VGORSColourBand(std::move(provider), std::move(axes), colour)
    {
    }
    void Draw(cairo_t* context) override;
};

// A level crossing: three lines along it and an upright at each end.
class VGORSCrossingElement : public VGORSColourBand
{
public:
    VGORSCrossingElement(std::shared_ptr<VDataProvider> provider, std::shared_ptr<VAxes> axes, VColour colour)
        : VGORSColourBand(std::move(provider), std::move(axes), colour)
    {
    }
    void Draw(cairo_t* context) override;
};

// A chamfered joint: the two lines of the bridge area, twice as thick.
class VGORSChamferedJointElement : public VGORSColourBand
{
public:
    VGORSChamferedJointElement(std::shared_ptr<VDataProvider> provider, std::shared_ptr<VAxes> axes, VColour colour)
        : VGORSColourBand(std::move(provider), std::move(axes), colour)
    {
    }
    void Draw(cairo_t* context) override;
};

// An insulated joint: a post with a cross bar standing 0.06 cm above the zero line.
class VGORSInsulatedJointsElement : public VGORSStyledBand
{
public:
    VGORSInsulatedJointsElement(std::shared_ptr<VDataProvider> provider, std::shared_ptr<VAxes> axes, VColour colour,
                                VColour fillColour, double lineWidth, int clipSides)
        : VGORSStyledBand(std::move(provider), std::move(axes), colour, fillColour, lineWidth, clipSides)
    {
    }
    void Draw(cairo_t* context) override;
};

// An RFID tag: a filled disc of 0.8 mm diameter on the zero line.
class VGORSRFIDElement : public VGORSStyledBand
{
public:
    VGORSRFIDElement(std::shared_ptr<VDataProvider> provider, std::shared_ptr<VAxes> axes, VColour colour,
                     VColour fillColour, double lineWidth, int clipSides)
        : VGORSStyledBand(std::move(provider), std::move(axes), colour, fillColour, lineWidth, clipSides)
    {
    }
    void Draw(cairo_t* context) override;
};

// Switches as the switch band of the other drawings shows them (VSwitchesElement).
class VGORSSwitchesElement : public VGORSStyledBand
{
public:
    VGORSSwitchesElement(std::shared_ptr<VDataProvider> provider, std::shared_ptr<VAxes> axes, VColour colour,
                         VColour fillColour, double lineWidth, int clipSides)
        : VGORSStyledBand(std::move(provider), std::move(axes), colour, fillColour, lineWidth, clipSides)
    {
    }
    void Draw(cairo_t* context) override;
};

// The extent of each switch along the zero line with the switch's number centred over it at the band's top.
class VGORSSwitchSectionsElement : public VGORSStyledBand
{
public:
    VGORSSwitchSectionsElement(std::shared_ptr<VDataProvider> provider, std::shared_ptr<VAxes> axes, VColour colour,
                               VColour fillColour, double lineWidth, int clipSides)
        : VGORSStyledBand(std::move(provider), std::move(axes), colour, fillColour, lineWidth, clipSides)
    {
    }
    void Draw(cairo_t* context) override;
};

// Kilometre posts (low code 0, 1, 3, 4) and pickets (low code 2, high code the picket's index) as ticks up from the
// band's bottom with their numbers; kilometres only while a kilometre spans more than 1 cm of paper, pickets only
// while 100 m span more than 0.5 cm, the first picket of a kilometre never.
class VGORSCoordinatesElement : public VGORSBand
{
public:
    // The number is kept as the sheets give it; it changes nothing.
    VGORSCoordinatesElement(std::shared_ptr<VDataProvider> provider, std::shared_ptr<VAxes> axes, std::int32_t kept)
        : VGORSBand(std::move(provider), std::move(axes)), kept(kept)
    {
    }
    void Draw(cairo_t* context) override;

private:
    [[maybe_unused]] std::int32_t kept;
};
