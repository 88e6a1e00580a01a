/*
 * Draws up to two scale bars, each placed from the bottom edge by fixed centimetre offsets that
 * the axes convert to device units. The two bars are independent, so either flag can be set
 * without moving the other bar.
 */
#include "grlib/elements/VScaleElement.h"

#include <boost/format.hpp>
#include <cmath>

#include "baselib/strlib/VException.h"
#include "grlib/drawing/CairoHelpers.h"
#include "grlib/drawing/VArea.h"
#include "grlib/elements/ElementFonts.h"
#include "grlib/elements/ElementFrame.h"

namespace
{
// The scale is rounded to a whole number: 99.6 with the legend "м" reads "1 см :100 м".
std::wstring ScaleText(double scale, const std::wstring& legend)
{
    return (boost::wformat(L"1 см :%0.0f %s") % scale % legend).str();
}
} // namespace

VScaleElement::VScaleElement(std::shared_ptr<VAxes> axes, bool showX, bool showY)
    : axes(std::move(axes)), showX(showX), showY(showY)
{
    if (!this->axes)
        NULL_POINTER_ERROR;
}

void VScaleElement::Draw(cairo_t* context)
{
    const VArea& area = *axes->GetArea();
    const double h = area.GetHeight();
    const auto cmX = [this](double cm) { return axes->CmToDeviceX(cm); };
    const auto cmY = [this](double cm) { return axes->CmToDeviceY(cm); };
    area.Clip(context, CLIP_AREA);
    SetLineWidthCm(context, *axes, 0.02);
    SetSourceColour(context, BLACK_COLOUR);
    SetBaseFont(context, *axes, GetFontArial());
    if (showX)
    {
        const double u = cmX(1);
        const double top = h - cmY(0.3);
        cairo_rectangle(context, cmX(0.3), top, u, cmY(0.15));
        cairo_fill(context);
        cairo_rectangle(context, cmX(0.3) + u, top, u, cmY(0.15));
        cairo_stroke(context);
        const std::wstring text = ScaleText(axes->GetScaleX(), axes->GetXLegend());
        cairo_text_extents_t extents;
        TextExtents(context, text, &extents);
        // The text ends flush with the outlined box, 2.3 cm from the left edge, so a longer legend
        // grows to the left.
        cairo_move_to(context, cmX(0.3) + 2 * u - extents.width, top - cmY(0.1));
        ShowText(context, text);
    }
    if (showY)
    {
        const double v = cmY(1);
        // The filled box covers 0.35 to 1.35 cm above the bottom and the outlined one 1.35 to 2.35
        // cm. Both end at x = 0.25 cm, which keeps them clear of the horizontal bar starting at
        // 0.3 cm.
        cairo_rectangle(context, cmX(0.1), h - cmY(0.35) - v, cmX(0.15), v);
        cairo_fill(context);
        cairo_rectangle(context, cmX(0.1), h - cmY(0.35) - 2 * v, cmX(0.15), v);
        cairo_stroke(context);
        ShowTextTurnedDown(context, cmX(0.1 + 0.15 + 0.1), h - cmY(0.35) - 2 * v,
                           ScaleText(axes->GetScaleY(), axes->GetYLegend()));
    }
    cairo_restore(context);
}
