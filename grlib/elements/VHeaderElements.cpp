/*
 * Draws centred header lines and a page number, and provides the bottom-right text placement that
 * other elements can share. Both elements set the font before measuring, since the extents depend
 * on it, and restore the state opened by the clip at the end.
 */
#include "grlib/elements/VHeaderElements.h"

#include <boost/format.hpp>

#include "baselib/strlib/VException.h"
#include "grlib/drawing/CairoHelpers.h"
#include "grlib/elements/ElementFonts.h"
#include "grlib/elements/ElementFrame.h"

void ShowTextAtBottomRight(cairo_t* context, const VArea& area, const VDrawingDevice& device, const std::wstring& text)
{
    cairo_text_extents_t extents;
    // Measured with the font now set in the context, so the caller must choose it first. With an
    // area width of 200, a text width of 50 and a gap of 4, the text starts at 146.
    TextExtents(context, text, &extents);
    cairo_move_to(context, area.GetWidth() - extents.width - device.CmToDeviceX(0.1),
                  area.GetHeight() - device.CmToDeviceY(0.1));
    ShowText(context, text);
}

VHeaderElement::VHeaderElement(std::shared_ptr<VArea> area, std::shared_ptr<VDrawingDevice> device)
    : area(std::move(area)), device(std::move(device))
{
    // The device gives the font size, so it is as required as the area.
    if (!this->area || !this->device)
        NULL_POINTER_ERROR;
}

void VHeaderElement::Draw(cairo_t* context)
{
    area->Clip(context, CLIP_AREA);
    SetSourceColour(context, BLACK_COLOUR);
    SetBaseFont(context, *device, GetFontArialBold());
    for (std::size_t i = 0; i < lines.size(); ++i)
    {
        cairo_text_extents_t extents;
        TextExtents(context, lines[i], &extents);
        // Half the text width is taken off the middle of the area. With a text height of 10 the
        // baselines stand at 15, 30 and 45.
        cairo_move_to(context, area->GetWidth() / 2 - extents.width / 2,
                      1.5 * extents.height * static_cast<double>(i + 1));
        ShowText(context, lines[i]);
    }
    cairo_restore(context);
}

VPageNumberElement::VPageNumberElement(std::shared_ptr<VArea> area, std::shared_ptr<VDrawingDevice> device,
                                       std::shared_ptr<std::uint64_t> pageCounter)
    : area(std::move(area)), device(std::move(device)), pageCounter(std::move(pageCounter))
{
    if (!this->area || !this->device || !this->pageCounter)
        NULL_POINTER_ERROR;
}

void VPageNumberElement::Draw(cairo_t* context)
{
    // The counter is shared and read at each draw, so one element can number every page as long as
    // the counter is set before the page is drawn.
    const std::wstring text = (boost::wformat(L"Л: %1%") % *pageCounter).str();
    SetSourceColour(context, BLACK_COLOUR);
    SetBaseFont(context, *device, GetFontArialBold());
    area->Clip(context, CLIP_AREA);
    ShowTextAtBottomRight(context, *area, *device, text);
    cairo_restore(context);
}
