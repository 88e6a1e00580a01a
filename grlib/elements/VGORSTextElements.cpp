#include "grlib/elements/VGORSTextElements.h"

#include <algorithm>
#include <array>

#include "baselib/strlib/VException.h"
#include "calclib/options/VDetectOptions.h"
#include "grlib/drawing/CairoHelpers.h"
#include "grlib/drawing/VArea.h"
#include "grlib/drawing/VAxes.h"
#include "grlib/drawing/VDrawingDevice.h"
#include "grlib/elements/ElementFonts.h"
#include "grlib/elements/ElementFrame.h"
#include "grlib/providers/VKESPEventInfoData.h"
#include "grlib/providers/VTextProvider.h"

namespace
{
// The narrow frame 0.8 cm right of the area, as tall as the area less 0.05 cm at each end, in the context's colour.
void StrokeNameBox(cairo_t* context, const VArea& area, const VDrawingDevice& device, double lineWidthMm)
{
    // The box spans 0.8 to 1.2 cm from the area's edge, so the names and heads written at 1.1 cm
    // stand inside it.
    cairo_rectangle(context, area.GetX() + area.GetWidth() + device.CmToDeviceX(0.8),
                    area.GetY() + device.CmToDeviceY(0.05), device.CmToDeviceX(0.4),
                    area.GetHeight() - device.CmToDeviceY(0.1));
    // Millimetres become centimetres here: 0.2 mm gives 0.02 cm.
    SetLineWidthCm(context, device, lineWidthMm / 10);
    cairo_stroke(context);
}

// Measures in the font now set on the context, so SetBaseFont must come first.
double TextWidth(cairo_t* context, const std::wstring& text)
{
    cairo_text_extents_t extents;
    TextExtents(context, text, &extents);
    return extents.width;
}

// A column of the event strip: where its text stands, in cm above the strip's base line.
struct VEventColumn
{
    // The getter for this column's text, called on the provider with the event's index.
    std::wstring (VKESPEventInfoData::*text)(std::uint64_t) const;
    // The text starts there (its first letter), or ends there (its last letter).
    bool starts;
    double cm;
};
// The order matters: DrawColumns recognises the position column by its index 0, and the entries
// follow the order of the heads in VGORSEventAreaName. A column moved here needs its head moved as
// well.
const std::array<VEventColumn, 7> EVENT_COLUMNS = {{
    {&VKESPEventInfoData::GetPositionText, true, 0},
    {&VKESPEventInfoData::GetOverstepText, true, 0.7},
    {&VKESPEventInfoData::GetDegreeText, false, 1.8},
    {&VKESPEventInfoData::GetDeviationText, false, 2.5},
    {&VKESPEventInfoData::GetLengthText, false, 3.0},
    {&VKESPEventInfoData::GetAmountText, false, 3.7},
    {&VKESPEventInfoData::GetRestrictionText, true, 3.8},
}};

// Events of these kinds (end, point, start) show their position column.
bool ShowsPosition(std::uint64_t kind)
{
    return kind <= 2;
}

// Black with an alpha of 0x50, that is 80 of 255 or about 31 percent opaque.
constexpr VColour FADED_COLOUR = 0x00000050;
} // namespace

VGORSAreaNameElement::VGORSAreaNameElement(std::shared_ptr<VArea> area, std::shared_ptr<VDrawingDevice> device,
                                           std::wstring name, double lineWidth)
    : area(std::move(area)), device(std::move(device)), name(std::move(name)), lineWidth(lineWidth)
{
    if (!this->area || !this->device)
        NULL_POINTER_ERROR;
}

void VGORSAreaNameElement::Draw(cairo_t* context)
{
    cairo_save(context);
    SetBaseFont(context, *device, GetFontArial());
    const double width = TextWidth(context, name);
    StrokeNameBox(context, *area, *device, lineWidth);
    // The text climbs from its start, so it starts half its width below the middle. For an area at
    // y = 100 with height 200 and a name 60 wide it runs from 230 up to 170, around the middle at
    // 200.
    ShowTextTurnedUp(context, area->GetX() + area->GetWidth() + device->CmToDeviceX(1.1),
                     area->GetY() + area->GetHeight() / 2 + width / 2, name);
    cairo_restore(context);
}

VGORSEventAreaName::VGORSEventAreaName(std::shared_ptr<VArea> area, std::shared_ptr<VDrawingDevice> device,
                                       double lineWidth)
    : area(std::move(area)), device(std::move(device)), lineWidth(lineWidth)
{
    if (!this->area || !this->device)
        NULL_POINTER_ERROR;
}

void VGORSEventAreaName::Draw(cairo_t* context)
{
    const bool cp617 = VDetectOptions::CheckInitialized(VDetectOptions::Instance()).IsInstructionCP617();
    // Each number is the distance in cm from the base line up to where the head starts.
    const std::array<std::pair<const wchar_t*, double>, 7> heads = {{
        {L"м", 0},
        {L"Отст", 0.7},
        {L"Ст", 1.5},
        {L"Откл", 1.9},
        {L"Дл.", 2.6},
        {cp617 ? L"Кол" : L"Балл", 3.1},
        {L"Огр.ск.", 3.8},
    }};
    cairo_save(context);
    SetBaseFont(context, *device, GetFontArialNarrow());
    StrokeNameBox(context, *area, *device, lineWidth);
    const double x = area->GetX() + area->GetWidth() + device->CmToDeviceX(1.1);
    const double baseline = area->GetY() + area->GetHeight() - device->CmToDeviceY(0.1);
    for (const auto& [head, offsetCm] : heads)
        ShowTextTurnedUp(context, x, baseline - device->CmToDeviceY(offsetCm), head);
    cairo_restore(context);
}

VGORSEventElement::VGORSEventElement(std::shared_ptr<VKESPEventInfoData> events, std::shared_ptr<VAxes> axes)
    : events(std::move(events)), axes(std::move(axes))
{
    if (!this->events || !this->axes)
        NULL_POINTER_ERROR;
}

void VGORSEventElement::Draw(cairo_t* context)
{
    // With no visible events the method leaves before Clip, so the cairo_restore at the end is
    // never reached without its saved state.
    const auto span = GetVisibleSpan(*events, *axes);
    if (!span)
        return;
    const VArea& area = *axes->GetArea();
    area.Clip(context, CLIP_NONE);
    const bool reversed = axes->IsReversedX();
    const double width = area.GetWidth();
    // A column takes the font's size and 0.1 cm of space.
    const double step = axes->GetBaseFontSize() + axes->CmToDeviceX(0.1);
    // The nearest place still free for a column. It starts at the edge where the coordinates
    // begin: the left one, or the right one on a reversed axis.
    double next = reversed ? width : 0;
    for (std::uint64_t i = span->first; i <= span->last; ++i)
    {
        const double e = axes->XToDevice(events->GetX(i));
        // An event keeps its own place unless the previous column needs it. With a step of 10,
        // events at 50, 53 and 90 are drawn at 50, 60 and 90; on a reversed axis the push goes to
        // the left.
        const double d = reversed ? std::min(next, e) : std::max(next, e);
        // A skipped event is neither marked as drawn nor does it take up space, as next is left
        // alone.
        if (d < 0 || d > width)
            continue;
        events->MarkDrawn(i);
        // Set before the frame and the texts because both are painted in this colour.
        SetSourceColour(context, events->IsFaded(i) ? FADED_COLOUR : BLACK_COLOUR);
        next = reversed ? d - step : d + step;
        if (events->IsFramed(i))
            DrawFrame(context, i, d);
        DrawColumns(context, i, d);
    }
    cairo_restore(context);
}

void VGORSEventElement::DrawFrame(cairo_t* context, std::uint64_t index, double d) const
{
    const double size = axes->GetBaseFontSize();
    // Equal to the step between columns in Draw, so the frames of neighbouring events touch but do
    // not overlap.
    const double boxWidth = size + axes->CmToDeviceX(0.1);
    const double height = axes->GetArea()->GetHeight();
    cairo_rectangle(context, d - boxWidth / 2, 0, boxWidth, height);
    cairo_stroke(context);

    // The arrow points along the direction of the event's stretch as it lies on the page.
    const std::uint64_t kind = events->GetFlags(index);
    const bool reversed = axes->IsReversedX();
    double towards = 0;
    // On a normal axis kind 2 points right and kind 0 left; a reversed axis swaps them. Other
    // kinds keep 0 and get the frame without an arrow.
    if (kind == (reversed ? 0u : 2u))
        towards = 1;
    else if (kind == (reversed ? 2u : 0u))
        towards = -1;
    if (towards == 0)
        return;
    const double t = size / 2;
    // The arrow's upper edge lies 0.8 cm above the area's bottom, which is 0.7 cm above the base
    // line of the texts.
    const double top = height - axes->CmToDeviceY(0.1) - axes->CmToDeviceY(0.7);
    // A filled triangle with its base on d and its tip half a font size away, then a tail of the
    // same length behind it. With t = 6 and towards = 1 the tip is at d + 6 and the tail ends at d
    // - 6.
    cairo_move_to(context, d, top);
    cairo_line_to(context, d + towards * t, top + t / 2);
    cairo_line_to(context, d, top + t);
    cairo_close_path(context);
    cairo_fill(context);
    cairo_move_to(context, d, top + t / 2);
    cairo_line_to(context, d - towards * t, top + t / 2);
    cairo_stroke(context);
}

void VGORSEventElement::DrawColumns(cairo_t* context, std::uint64_t index, double d) const
{
    const double baseline = axes->GetArea()->GetHeight() - axes->CmToDeviceY(0.1);
    SetBaseFont(context, *axes, events->IsBold(index) ? GetFontArialNarrowBold() : GetFontArialNarrow());
    const bool position = ShowsPosition(events->GetFlags(index));
    for (std::size_t c = 0; c < EVENT_COLUMNS.size(); ++c)
    {
        if (c == 0 && !position)
            continue;
        const VEventColumn& column = EVENT_COLUMNS[c];
        const std::wstring text = (events.get()->*column.text)(index);
        cairo_text_extents_t extents;
        TextExtents(context, text, &extents);
        // A column that ends at its mark starts lower by the width of its text. With the base line
        // at 500 and 10 units per cm, a length text 8 wide starts at 478 and ends at 470, 3.0 cm
        // up.
        const double y = baseline - axes->CmToDeviceY(column.cm) + (column.starts ? 0 : extents.width);
        // Centred on d: the turned text's height lies along x.
        ShowTextTurnedUp(context, d + extents.height / 2, y, text);
    }
}

VGORSPeregonElement::VGORSPeregonElement(std::shared_ptr<VArea> area, std::shared_ptr<VDrawingDevice> device,
                                         std::shared_ptr<VTextProvider> text)
    : area(std::move(area)), device(std::move(device)), text(std::move(text))
{
    if (!this->area || !this->device || !this->text)
        NULL_POINTER_ERROR;
}

void VGORSPeregonElement::Draw(cairo_t* context)
{
    if (text->GetLineCount() == 0)
        return;
    cairo_save(context);
    SetBaseFont(context, *device, GetFontArial());
    const std::wstring& name = text->GetLine(0);
    // The start is the smaller of two places. With a height of 200 and 0.1 cm equal to 4 units, a
    // name 150 wide starts at 154 and ends at 4; one 300 wide starts at 196 and runs out past the
    // top.
    const double width = TextWidth(context, name);
    // The name ends 0.1 cm below the area's top; a name longer than the area starts 0.1 cm above its bottom.
    ShowTextTurnedUp(context, area->GetX() + area->GetWidth() + device->CmToDeviceX(0.7),
                     area->GetY() + std::min(device->CmToDeviceY(0.1) + width,
                                             area->GetHeight() - device->CmToDeviceY(0.1)),
                     name);
    cairo_restore(context);
}

VGORSSummaryElement::VGORSSummaryElement(std::shared_ptr<VArea> area, std::shared_ptr<VDrawingDevice> device,
                                         std::shared_ptr<VTextProvider> text)
    : area(std::move(area)), device(std::move(device)), text(std::move(text))
{
    if (!this->area || !this->device || !this->text)
        NULL_POINTER_ERROR;
}

void VGORSSummaryElement::Draw(cairo_t* context)
{
    if (text->GetLineCount() < 2)
        return;
    // Paired with the cairo_restore at the end; the return for too few texts comes before it.
    area->Clip(context, CLIP_AREA);
    SetSourceColour(context, BLACK_COLOUR);
    SetBaseFont(context, *device, GetFontArial());
    const double width = area->GetWidth();
    for (std::size_t k = 0; k < 2; ++k)
    {
        const std::wstring& line = text->GetLine(k);
        cairo_text_extents_t extents;
        TextExtents(context, line, &extents);
        // Text 1 next to the edge, text 0 one text height further in; both end 0.2 cm below the top.
        const double x = width - device->CmToDeviceX(k == 0 ? 0.2 : 0.1) - (k == 0 ? extents.height : 0);
        // In an area 400 wide at 40 units per cm, with texts 12 high, text 1 has its base line at
        // x = 396 and text 0 at 380. That leaves 0.1 cm between them. Adding the width to the
        // start makes both end at the same height whatever their lengths.
        ShowTextTurnedUp(context, x, device->CmToDeviceY(0.2) + extents.width, line);
    }
    cairo_restore(context);
}
