/*
 * Each element here draws by the same sequence: clip to its area, set the colour and font, measure
 * a text, place it from its extents and restore the context. The restore closes the state that the
 * clip opened, so a return between the two would leave the context unbalanced. Texts are read from
 * the shared info or provider at every draw, so no element keeps a copy.
 */
#include "grlib/elements/VGraphTextElements.h"

#include "baselib/strlib/VException.h"
#include "grlib/drawing/CairoHelpers.h"
#include "grlib/elements/ElementFonts.h"
#include "grlib/elements/ElementFrame.h"
#include "grlib/elements/VHeaderElements.h"

VGraphHeaderElement::VGraphHeaderElement(std::shared_ptr<VArea> area, std::shared_ptr<VDrawingDevice> device,
                                         std::shared_ptr<VGraphInfo> info)
    : area(std::move(area)), device(std::move(device)), info(std::move(info))
{
    // The parameters share the members' names and have already been moved from, so the test must
    // go through this-> to see the stored pointers.
    if (!this->area || !this->device || !this->info)
        NULL_POINTER_ERROR;
}

void VGraphHeaderElement::Draw(cairo_t* context)
{
    area->Clip(context, CLIP_AREA);
    SetSourceColour(context, BLACK_COLOUR);
    SetBaseFont(context, *device, GetFontArialBold());
    cairo_text_extents_t extents;
    TextExtents(context, info->GetTitle(), &extents);
    // Cairo places text by its baseline, so the text height is added to keep the 0.1 cm gap above
    // the title.
    cairo_move_to(context, device->CmToDeviceX(0.1), device->CmToDeviceY(0.1) + extents.height);
    ShowText(context, info->GetTitle());
    cairo_restore(context);
}

VDataSetsElement::VDataSetsElement(std::shared_ptr<VArea> area, std::shared_ptr<VDrawingDevice> device,
                                   std::shared_ptr<VGraphInfo> info)
    : area(std::move(area)), device(std::move(device)), info(std::move(info))
{
    if (!this->area || !this->device || !this->info)
        NULL_POINTER_ERROR;
}

void VDataSetsElement::Draw(cairo_t* context)
{
    area->Clip(context, CLIP_AREA);
    SetSourceColour(context, BLACK_COLOUR);
    const auto& lines = info->GetRideLines();
    for (std::size_t i = 0; i < lines.size(); ++i)
    {
        // The signed comparison lets a negative current index match no line, and then none is
        // bold.
        const bool current = info->GetCurrentIndex() == static_cast<std::int64_t>(i);
        SetBaseFont(context, *device, current ? GetFontArialBold() : GetFontArial());
        cairo_text_extents_t extents;
        TextExtents(context, lines[i], &extents);
        // The baseline is a multiple of gap plus text height: with a gap of 4 and a height of 12,
        // lines stand at 16, 32 and 48.
        cairo_move_to(context, area->GetWidth() - extents.width - device->CmToDeviceX(0.1),
                      (device->CmToDeviceY(0.1) + extents.height) * static_cast<double>(i + 1));
        ShowText(context, lines[i]);
    }
    cairo_restore(context);
}

VTextElement::VTextElement(std::shared_ptr<VArea> area, std::shared_ptr<VDrawingDevice> device,
                           std::shared_ptr<VTextProvider> text)
    : area(std::move(area)), device(std::move(device)), text(std::move(text))
{
    if (!this->area || !this->device || !this->text)
        NULL_POINTER_ERROR;
}

void VTextElement::Draw(cairo_t* context)
{
    if (text->GetLineCount() == 0)
        return;
    area->Clip(context, CLIP_AREA);
    SetSourceColour(context, BLACK_COLOUR);
    SetBaseFont(context, *device, GetFontArial());
    ShowTextAtBottomRight(context, *area, *device, text->GetLine(0));
    cairo_restore(context);
}
