/*
 * Turns the mouse position into area coordinates and then into data values, and draws two lines
 * across the whole area with the values as text. The four results stay in members, so the getters
 * give zeros until the first Draw and afterwards what the last one found, not the mouse's present
 * position.
 */
#include "grlib/elements/VMouseCrossElement.h"

#include <boost/format.hpp>

#include "baselib/strlib/VException.h"
#include "grlib/drawing/CairoHelpers.h"
#include "grlib/drawing/VArea.h"
#include "grlib/drawing/VAxes.h"
#include "grlib/elements/ElementFonts.h"
#include "grlib/elements/ElementFrame.h"
#include "grlib/providers/VMousePositionData.h"

namespace
{
constexpr VColour CROSS_COLOUR = 0x808080ff;
} // namespace

VMouseCrossElement::VMouseCrossElement(std::shared_ptr<VAxes> axes, std::shared_ptr<VMousePositionData> mouse)
    : axes(std::move(axes)), mouse(std::move(mouse))
{
    if (!this->axes || !this->mouse)
        NULL_POINTER_ERROR;
}

void VMouseCrossElement::Draw(cairo_t* context)
{
    const VArea& area = *axes->GetArea();
    area.Clip(context, CLIP_AREA);
    areaX = area.ToAreaX(mouse->GetX(0));
    areaY = area.ToAreaY(mouse->GetY(0));
    // The axes convert from area coordinates, so areaX and areaY must be set first.
    dataX = axes->DeviceToX(areaX);
    dataY = axes->DeviceToY(areaY);

    SetLineWidthCm(context, *axes, 0.02);
    SetSourceColour(context, CROSS_COLOUR);
    cairo_move_to(context, 0, areaY);
    cairo_line_to(context, area.GetWidth(), areaY);
    cairo_move_to(context, areaX, 0);
    cairo_line_to(context, areaX, area.GetHeight());
    cairo_stroke(context);

    SetSourceColour(context, BLACK_COLOUR);
    SetFont(context, GetFontArial(), axes->GetBaseFontSize());
    cairo_move_to(context, areaX + axes->CmToDeviceX(0.1), areaY - axes->CmToDeviceY(0.1));
    // Only the text is cut to two decimals, as in 3.50:-1.25; dataX and dataY keep their full
    // precision.
    ShowText(context, (boost::wformat(L"%0.2f:%0.2f") % dataX % dataY).str());
    cairo_restore(context);
}
