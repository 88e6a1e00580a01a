/*
 * Each Draw works out its paper lengths in device units once, then passes a function for a single
 * point to a shared helper that clips, sets the style and walks the visible points. Symbols, bars
 * and section lines are painted point by point, while status ticks are gathered into one path and
 * stroked together. Points come from the band's provider and positions from its axes. Device y
 * grows downwards, so subtracting from y moves up the sheet.
 */
#include "grlib/elements/VGORSMarkElements.h"

#include <functional>

#include "grlib/drawing/VArea.h"
#include "grlib/drawing/VAxes.h"
#include "grlib/elements/ElementFrame.h"
#include "grlib/elements/GORSBandFrame.h"
#include "grlib/elements/TrackBandFrame.h"
#include "grlib/providers/VDataProvider.h"

namespace
{
// Half the height of an overstep's bar in mm by degree 1 to 4; 0 for a degree that draws no bar.
double OverstepHalfHeightMm(double sizeY)
{
    // The cast drops the fraction: 2.9 counts as degree 2 and gives 0.5 mm each side, a bar 1 mm
    // high. Anything below 1 draws no bar.
    switch (static_cast<int>(sizeY))
    {
    case 1:
        return 0.2;
    case 2:
        return 0.5;
    case 3:
        return 1.0;
    case 4:
        return 2.5;
    default:
        return 0;
    }
}

// One black symbol per visible point, clipped to the area, in the context's line width; nothing at all, not even
// the clip, without points. l is the line 0.1 cm above the area's bottom.
void DrawSymbolBand(cairo_t* context, const VDataProvider& provider, const VAxes& axes,
                    const std::function<void(std::uint64_t i, double l)>& symbol)
{
    if (provider.GetCount() == 0)
        return;
    // With an area 100 units high and 0.1 cm equal to 4 units, l is 96; the symbols are built
    // upwards from there.
    const double l = axes.GetArea()->GetHeight() - axes.CmToDeviceY(0.1);
    DrawVisiblePoints(context, provider, axes, CLIP_AREA, [&](std::uint64_t i) { symbol(i, l); },
                      [&] { SetSourceColour(context, BLACK_COLOUR); });
}

// Ticks of every visible point added by the function, stroked at once in black 0.02 cm lines.
void DrawStatusTicks(cairo_t* context, const VDataProvider& provider, const VAxes& axes, int clipSides,
                     const std::function<void(std::uint64_t i)>& ticks, const std::function<void()>& before = [] {})
{
    // Clip saves the context state and the restore at the end takes it back, so the code between
    // must not return early.
    axes.GetArea()->Clip(context, clipSides);
    // Called before the width and colour are set and outside the span test, so what it draws
    // appears in the context's own style and even when no point is visible.
    before();
    SetLineWidthCm(context, axes, 0.02);
    SetSourceColour(context, BLACK_COLOUR);
    // The span includes its last index, hence <=; a single visible point has first equal to last.
    if (const auto span = GetVisibleSpan(provider, axes))
        for (std::uint64_t i = span->first; i <= span->last; ++i)
            ticks(i);
    // The tick functions only add to the path. One stroke paints them all, and an empty path
    // paints nothing.
    cairo_stroke(context);
    cairo_restore(context);
}

// Draws one horizontal line per section at the section's own y, from its x to x plus its x extent.
void DrawLineBand(cairo_t* context, const VDataProvider& provider, const VAxes& axes, VColour colour)
{
    DrawVisiblePoints(context, provider, axes, CLIP_HORIZONTAL,
                      [&](std::uint64_t i)
                      {
                          const double x = provider.GetX(i);
                          const double y = axes.YToDevice(provider.GetY(i));
                          // The end is added in data units before conversion: a section at 1200
                          // with extent 50 runs from the device position of 1200 to that of 1250.
                          AddPolyline(context, {{axes.XToDevice(x), y}, {axes.XToDevice(x + provider.GetSizeX(i)), y}});
                          cairo_stroke(context);
                      },
                      [&]
                      {
                          SetLineWidthCm(context, axes, 0.04);
                          SetSourceColour(context, colour);
                      });
}

// The half distance of the sleeper band's two lines from the zero line, cm.
constexpr double SLEEPER_BAND_CM = 0.06;
} // namespace

void VGORSOverstepElement::Draw(cairo_t* context)
{
    if (provider->GetCount() == 0)
        return;
    // The bars are centred on the axes' origin, whereas the sleeper and thread bands below use the
    // value 0.
    const double yz = axes->YToDevice(axes->GetOriginY());
    DrawVisiblePoints(context, *provider, *axes, clipSides,
                      [&](std::uint64_t i)
                      {
                          const double halfMm = OverstepHalfHeightMm(provider->GetSizeY(i));
                          // Leaves before a rectangle is added, so no stray path is passed on to
                          // the next bar.
                          if (halfMm == 0)
                              return;
                          // Millimetres to centimetres: degree 3 gives 1.0 mm, so 0.1 cm above and
                          // below the line and a bar 2 mm high.
                          const double t = axes->CmToDeviceY(halfMm / 10);
                          const double x = provider->GetX(i);
                          const double left = axes->XToDevice(x);
                          const double right = axes->XToDevice(x + provider->GetSizeX(i));
                          cairo_rectangle(context, left, yz - t, right - left, 2 * t);
                          if (provider->GetFlags(i) == 0)
                              FillAndOutline(context, fillColour, colour);
                          else
                          {
                              SetSourceColour(context, fillColour);
                              // Stroking also clears the path; a rectangle left in it would be
                              // painted again with the next bar.
                              cairo_stroke(context);
                          }
                      },
                      [&] { SetLineWidthMm(context, *axes, lineWidth); });
}

void VGORSAnpElement::Draw(cairo_t* context)
{
    const double tall = axes->CmToDeviceY(0.2);
    const double half = axes->CmToDeviceY(0.1);
    DrawSymbolBand(context, *provider, *axes,
                   [&](std::uint64_t i, double l)
                   {
                       // The middle is taken in data units: a section at 100 with extent 40 has
                       // its flag at 120.
                       const double xm = axes->XToDevice(provider->GetX(i) + provider->GetSizeX(i) / 2);
                       // A triangle with its upright side on xm, 0.2 cm tall, and its tip 0.1 cm
                       // to the right at half height. The vertical measure is used for the
                       // sideways offset too, as in the other symbols.
                       AddPolyline(context, {{xm, l}, {xm, l - tall}, {xm + half, l - half}});
                       cairo_close_path(context);
                       cairo_fill(context);
                   });
}

void VGORSOtvodWidthElement::Draw(cairo_t* context)
{
    const double r = axes->CmToDeviceY(0.1);
    DrawSymbolBand(context, *provider, *axes,
                   [&](std::uint64_t i, double l)
                   {
                       const double x = axes->XToDevice(provider->GetX(i));
                       // The feet stand on l, 0.1 cm to either side, and the tip is 0.1 cm higher.
                       // The path stays open, so only the two slanting strokes appear.
                       AddPolyline(context, {{x - r, l}, {x, l - r}, {x + r, l}});
                       cairo_stroke(context);
                   });
}

void VGORSTapElement::Draw(cairo_t* context)
{
    const double r = axes->CmToDeviceY(0.1);
    DrawSymbolBand(context, *provider, *axes,
                   [&](std::uint64_t i, double l)
                   {
                       const double x = axes->XToDevice(provider->GetX(i));
                       // Starts on l and ends 0.2 cm above it, with the tip halfway up on the
                       // right; the back of the chevron stands at the mark's x.
                       AddPolyline(context, {{x, l}, {x + r, l - r}, {x, l - 2 * r}});
                       cairo_stroke(context);
                   });
}

void VGORSPsiElement::Draw(cairo_t* context)
{
    const double r = axes->CmToDeviceY(0.1);
    // The centre lies 0.2 cm above the bottom and the arms reach 0.1 cm, so the asterisk's foot
    // falls on the same line l as the other symbols. That is why the helper's l is not needed
    // here.
    const double c = axes->GetArea()->GetHeight() - axes->CmToDeviceY(0.2);
    DrawSymbolBand(context, *provider, *axes,
                   [&](std::uint64_t i, double)
                   {
                       const double x = axes->XToDevice(provider->GetX(i));
                       // Four lines through the centre: upright, two diagonals and level, stroked
                       // together.
                       AddPolyline(context, {{x, c - r}, {x, c + r}});
                       AddPolyline(context, {{x - r, c - r}, {x + r, c + r}});
                       AddPolyline(context, {{x + r, c - r}, {x - r, c + r}});
                       AddPolyline(context, {{x - r, c}, {x + r, c}});
                       cairo_stroke(context);
                   });
}

void VGORSPassportStatusElement::Draw(cairo_t* context)
{
    const double tick = axes->CmToDeviceY(0.06);
    DrawStatusTicks(context, *provider, *axes, clipSides,
                    [&](std::uint64_t i)
                    {
                        // The whole flags value is tested here, not just its low code as in the
                        // thread band.
                        if (provider->GetFlags(i) == 0)
                            return;
                        const double x = axes->XToDevice(provider->GetX(i));
                        // After the clip y 0 is the top of the area, so the tick hangs from the
                        // edge whatever the y scale.
                        AddPolyline(context, {{x, 0}, {x, tick}});
                    });
}

void VGORSThreadStatusElement::Draw(cairo_t* context)
{
    const double y0 = axes->YToDevice(0);
    // The sleeper band's constant is reused so that, on the same axes, a tick starts exactly on
    // that band's line and runs outwards, from 0.06 to 0.12 cm from zero.
    const double f = axes->CmToDeviceY(SLEEPER_BAND_CM);
    DrawStatusTicks(context, *provider, *axes, clipSides,
                    [&](std::uint64_t i)
                    {
                        const double x = axes->XToDevice(provider->GetX(i));
                        // The low code is signed: -1 and 1 choose the side, and other codes leave
                        // the point without a tick.
                        switch (LowCode(provider->GetFlags(i)))
                        {
                        case -1:
                            AddPolyline(context, {{x, y0 - f}, {x, y0 - 2 * f}});
                            break;
                        case 1:
                            AddPolyline(context, {{x, y0 + f}, {x, y0 + 2 * f}});
                            break;
                        default:
                            break;
                        }
                    });
}

void VGORSSpalaStatusElement::Draw(cairo_t* context)
{
    const double y0 = axes->YToDevice(0);
    const double f = axes->CmToDeviceY(SLEEPER_BAND_CM);
    // A distance along the track, so it is converted with the horizontal measure, unlike f.
    const double m = axes->CmToDeviceX(0.05);
    const double width = axes->GetArea()->GetWidth();
    DrawStatusTicks(
        context, *provider, *axes, clipSides,
        [&](std::uint64_t i)
        {
            const double x = axes->XToDevice(provider->GetX(i));
            int uprights = 0;
            // The flags are compared as a whole; a value outside 0 to 3 leaves uprights at 0 and
            // draws nothing at that point.
            switch (provider->GetFlags(i))
            {
            case 0:
                uprights = 2;
                break;
            case 1:
            case 3:
                uprights = 3;
                break;
            case 2:
                uprights = 1;
                break;
            default:
                break;
            }
            // The uprights start at the point and go right, not centred on it: flags 1 give lines
            // at x, x + 0.05 cm and x + 0.1 cm.
            for (int k = 0; k < uprights; ++k)
                AddPolyline(context, {{x + k * m, y0 + f}, {x + k * m, y0 - f}});
        },
        [&]
        {
            // The band itself, in the line width and colour the context has when the band starts.
            AddPolyline(context, {{0, y0 + f}, {width, y0 + f}});
            AddPolyline(context, {{0, y0 - f}, {width, y0 - f}});
            // Stroked at once; left in the path, the two lines would be drawn later with the
            // ticks, in their black and their width.
            cairo_stroke(context);
        });
}

void VGORSSubgradeElement::Draw(cairo_t* context)
{
    // Alpha 0x80 is 128 of 255, so what was drawn beneath shows through the line.
    DrawLineBand(context, *provider, *axes, 0x0000ff80);
}

void VGORSWobElement::Draw(cairo_t* context)
{
    // Alpha ff makes this line opaque: it covers what was drawn before it, unlike the subgrade's.
    DrawLineBand(context, *provider, *axes, 0x808080ff);
}
