/*
 * Draws the track-object bands of a sheet along the zero line of their axes, converting paper
 * lengths to device units on each drawing. The section bands give DrawSectionBand a shape that
 * only adds to the cairo path; the helper finds each section's ends, calls the shape and strokes
 * the result. The other bands, apart from the switches, call DrawVisiblePoints themselves with one
 * callback that draws a point and one that sets the pen. Switches are handed whole to
 * DrawSwitchesBand. The callbacks capture locals of Draw by reference, so they must have finished
 * running before Draw returns.
 */
#include "grlib/elements/VGORSObjectElements.h"

#include <cmath>
#include <functional>
#include <numbers>

#include "baselib/strlib/VException.h"
#include "grlib/drawing/VArea.h"
#include "grlib/drawing/VAxes.h"
#include "grlib/elements/ElementFonts.h"
#include "grlib/elements/ElementFrame.h"
#include "grlib/elements/GORSBandFrame.h"
#include "grlib/elements/TrackBandFrame.h"
#include "grlib/elements/VSwitchesElement.h"
#include "grlib/providers/VDataProvider.h"

namespace
{
// Half the distance between the two lines of a structure, and the length of their bent ends, in cm.
constexpr double LINE_OFFSET_CM = 0.15;
// Serves as both the run and the rise of a bent end, so the ends slope at 45 degrees in device
// units. It must stay below LINE_OFFSET_CM, or the inward ends of a tunnel would meet on the zero
// line or cross it.
constexpr double BEND_CM = 0.05;

// The two lines of a structure at y0 +- e from a to b, their ends bent by `bend` away from the zero line (outward,
// positive) or towards it (inward, negative).
void AddStructureLines(cairo_t* context, double a, double b, double y0, double e, double d, double bend)
{
    // Device y grows downward, so this is the lower line. With y0 = 100, e = 15, d = 5 and bend =
    // 5 it lies at 115 with its ends at 120, while the upper one lies at 85 with its ends at 80. A
    // bend of -5 puts the ends at 110 and 90 instead.
    AddPolyline(context, {{a - d, y0 + e + bend}, {a, y0 + e}, {b, y0 + e}, {b + d, y0 + e + bend}});
    AddPolyline(context, {{a - d, y0 - e - bend}, {a, y0 - e}, {b, y0 - e}, {b + d, y0 - e - bend}});
}

// The sections of the visible points, each stroked on its own, clipped to the area, in lines of widthCm.
void DrawSectionBand(cairo_t* context, const VDataProvider& provider, const VAxes& axes, VColour colour,
                     double widthCm, const std::function<void(double a, double b, double y0)>& shape)
{
    const double y0 = axes.YToDevice(0);
    DrawVisiblePoints(context, provider, axes, CLIP_AREA,
                      [&](std::uint64_t i)
                      {
                          const VBandEnds ends = DeviceEnds(provider, axes, i);
                          shape(ends.left, ends.right, y0);
                          // Stroking also empties the path, so the next section starts afresh and
                          // no earlier line is painted twice.
                          cairo_stroke(context);
                      },
                      [&]
                      {
                          SetLineWidthCm(context, axes, widthCm);
                          SetSourceColour(context, colour);
                      });
}
} // namespace

VGORSBand::VGORSBand(std::shared_ptr<VDataProvider> provider, std::shared_ptr<VAxes> axes)
    : provider(std::move(provider)), axes(std::move(axes))
{
    // The members are tested through this-> because the parameters of the same names have been
    // moved from and are empty by now. The Draw methods rely on this check and dereference both
    // without another.
    if (!this->provider || !this->axes)
        NULL_POINTER_ERROR;
}

void VGORSBridgeAreaElement::Draw(cairo_t* context)
{
    const double e = axes->CmToDeviceY(LINE_OFFSET_CM);
    // With d and bend at 0 the outer points of each polyline fall on its inner ones, which leaves
    // two plain straight lines from a to b.
    DrawSectionBand(context, *provider, *axes, colour, 0.02,
                    [&](double a, double b, double y0) { AddStructureLines(context, a, b, y0, e, 0, 0); });
}

void VGORSChamferedJointElement::Draw(cairo_t* context)
{
    const double e = axes->CmToDeviceY(LINE_OFFSET_CM);
    DrawSectionBand(context, *provider, *axes, colour, 0.04,
                    [&](double a, double b, double y0) { AddStructureLines(context, a, b, y0, e, 0, 0); });
}

void VGORSBridgeElement::Draw(cairo_t* context)
{
    const double e = axes->CmToDeviceY(LINE_OFFSET_CM);
    const double d = axes->CmToDeviceY(BEND_CM);
    // The bent ends lie outside the section: for a = 200, b = 300 and d = 5 the lines run from 195
    // to 305.
    DrawSectionBand(context, *provider, *axes, colour, 0.04,
                    [&](double a, double b, double y0) { AddStructureLines(context, a, b, y0, e, d, d); });
}

void VGORSTunnelElement::Draw(cairo_t* context)
{
    const double e = axes->CmToDeviceY(LINE_OFFSET_CM);
    const double d = axes->CmToDeviceY(BEND_CM);
    // The negative bend brings the ends to 0.15 - 0.05 = 0.10 cm from the zero line, so the mouth
    // of the tunnel stays open.
    DrawSectionBand(context, *provider, *axes, colour, 0.02,
                    [&](double a, double b, double y0) { AddStructureLines(context, a, b, y0, e, d, -d); });
}

void VGORSCrossingElement::Draw(cairo_t* context)
{
    const double e = axes->CmToDeviceY(LINE_OFFSET_CM);
    DrawSectionBand(context, *provider, *axes, colour, 0.02,
                    [&](double a, double b, double y0)
                    {
                        for (const double y : {y0 + e, y0, y0 - e})
                            AddPolyline(context, {{a, y}, {b, y}});
                        // The uprights reach 1.5 * 0.15 = 0.225 cm to either side of the zero
                        // line, 0.075 cm past the outer lines.
                        AddPolyline(context, {{a, y0 - 1.5 * e}, {a, y0 + 1.5 * e}});
                        AddPolyline(context, {{b, y0 - 1.5 * e}, {b, y0 + 1.5 * e}});
                    });
}

void VGORSInsulatedJointsElement::Draw(cairo_t* context)
{
    const double y0 = axes->YToDevice(0);
    const double g = axes->CmToDeviceY(0.06);
    // Used for the post's height and the bar's width alike, both from the vertical scale, so the
    // two stay equal in device units.
    const double s = axes->CmToDeviceY(0.2);
    const double l = axes->CmToDeviceY(0.05);
    const double top = y0 - g - s;
    DrawVisiblePoints(context, *provider, *axes, clipSides,
                      [&](std::uint64_t i)
                      {
                          const double x = axes->XToDevice(provider->GetX(i));
                          AddPolyline(context, {{x, y0 - g}, {x, top}});
                          AddPolyline(context, {{x + s / 2, top}, {x - s / 2, top}});
                          AddPolyline(context, {{x + s / 2, top - l}, {x + s / 2, top + l}});
                          AddPolyline(context, {{x - s / 2, top - l}, {x - s / 2, top + l}});
                          cairo_stroke(context);
                      },
                      [&]
                      {
                          SetLineWidthMm(context, *axes, lineWidth);
                          SetSourceColour(context, colour);
                      });
}

void VGORSRFIDElement::Draw(cairo_t* context)
{
    const double y0 = axes->YToDevice(0);
    const double radius = axes->CmToDeviceX(0.04);
    DrawVisiblePoints(context, *provider, *axes, clipSides,
                      [&](std::uint64_t i)
                      {
                          // Without a new sub-path cairo would join the current point, if there is
                          // one, to the start of the arc with a straight line.
                          cairo_new_sub_path(context);
                          cairo_arc(context, axes->XToDevice(provider->GetX(i)), y0, radius, 0, 2 * std::numbers::pi);
                          cairo_fill(context);
                      },
                      [&]
                      {
                          SetLineWidthMm(context, *axes, lineWidth);
                          SetSourceColour(context, colour);
                      });
}

void VGORSSwitchesElement::Draw(cairo_t* context)
{
    DrawSwitchesBand(context, *provider, *axes, colour, lineWidth, clipSides);
}

void VGORSSwitchSectionsElement::Draw(cairo_t* context)
{
    const double y0 = axes->YToDevice(0);
    DrawVisiblePoints(context, *provider, *axes, clipSides,
                      [&](std::uint64_t i)
                      {
                          const VBandEnds ends = DeviceEnds(*provider, *axes, i);
                          AddPolyline(context, {{ends.left, y0}, {ends.right, y0}});
                          // The extent line is painted before the label is placed, so that the
                          // text starts with an empty path.
                          cairo_stroke(context);
                          SetBaseFont(context, *axes, GetFontArial());
                          const std::wstring label = provider->GetLabel(i);
                          cairo_text_extents_t extents;
                          TextExtents(context, label, &extents);
                          // Half the label's width is taken off the middle of the section: ends at
                          // 100 and 180 with a label 30 wide give a start at 125. The baseline
                          // lies one text height plus 0.1 cm down, which leaves about 0.1 cm free
                          // above the digits. A label wider than its section sticks out equally on
                          // both sides.
                          cairo_move_to(context, (ends.left + ends.right) / 2 - extents.width / 2,
                                        axes->CmToDeviceX(0.1) + extents.height);
                          ShowText(context, label);
                      },
                      [&]
                      {
                          SetLineWidthMm(context, *axes, lineWidth);
                          SetSourceColour(context, colour);
                      });
}

void VGORSCoordinatesElement::Draw(cairo_t* context)
{
    const double d = axes->GetArea()->GetHeight();
    // Both limits are strict and are tested once per drawing, not per post. At 0.004 cm of paper
    // per metre a kilometre takes 4 cm and is shown, while 100 m take 0.4 cm and the pickets are
    // left out.
    const bool showKm = axes->DataDistanceToCmX(1000) > 1;
    const bool showPk = axes->DataDistanceToCmX(100) > 0.5;
    const double gap = axes->CmToDeviceX(0.1);
    // Draws one tick from the bottom edge with its label beside it. Kilometres and pickets share
    // it and differ in tick length and font.
    const auto post = [&](double x, double tickCm, cairo_font_face_t* face, const std::wstring& label)
    {
        SetSourceColour(context, BLACK_COLOUR);
        AddPolyline(context, {{x, d}, {x, d - axes->CmToDeviceX(tickCm)}});
        cairo_stroke(context);
        SetBaseFont(context, *axes, face);
        cairo_text_extents_t extents;
        TextExtents(context, label, &extents);
        // The label stands on the side towards which the coordinate grows. For x = 500, a width of
        // 40 and a gap of 4 it starts at 504, or on a reversed axis at 456, so that it ends at
        // 496.
        cairo_move_to(context, axes->IsReversedX() ? x - extents.width - gap : x + gap, d - axes->CmToDeviceY(0.05));
        ShowText(context, label);
    };
    DrawVisiblePoints(context, *provider, *axes, CLIP_HORIZONTAL,
                      [&](std::uint64_t i)
                      {
                          const std::uint64_t flags = provider->GetFlags(i);
                          const double x = axes->XToDevice(provider->GetX(i));
                          // The low code decides the kind of post; a code not listed here draws
                          // nothing.
                          switch (LowCode(flags))
                          {
                          case 0:
                          case 1:
                          case 3:
                          case 4:
                              if (showKm)
                                  post(x, 0.3, GetFontArialBold(), provider->GetLabel(i));
                              break;
                          case 2:
                              if (showPk && HighCode(flags) != 0)
                                  post(x, 0.2, GetFontArial(), provider->GetLabel(i));
                              break;
                          default:
                              break;
                          }
                      },
                      [&] { SetLineWidthCm(context, *axes, 0.02); });
}
