#pragma once

// The margin texts and the event column of the printed ride graph sheets: the name box right of each strip, the
// event strip's column heads, the events' columns of texts written upward, the name of the stage between stations
// and the two summary lines. Every text reads upward.

#include <cstdint>
#include <memory>
#include <string>

#include "grlib/drawing/VElement.h"

class VArea;
class VAxes;
class VDrawingDevice;
class VKESPEventInfoData;
class VTextProvider;

// A framed box 0.4 cm wide, 0.8 cm right of the area, with the name centred on the area's height in it. The line
// width is in millimetres; the frame takes the context's colour.
class VGORSAreaNameElement : public VElement
{
public:
    VGORSAreaNameElement(std::shared_ptr<VArea> area, std::shared_ptr<VDrawingDevice> device, std::wstring name,
                         double lineWidth);
    void Draw(cairo_t* context) override;

private:
    std::shared_ptr<VArea> area;
    std::shared_ptr<VDrawingDevice> device;
    std::wstring name;
    double lineWidth;
};

// The event strip's name box with the seven column heads; the sixth is "Кол" under ЦП-617, else "Балл", read at
// every drawing (the detection options must be initialised).
class VGORSEventAreaName : public VElement
{
public:
    VGORSEventAreaName(std::shared_ptr<VArea> area, std::shared_ptr<VDrawingDevice> device, double lineWidth);
    void Draw(cairo_t* context) override;

private:
    std::shared_ptr<VArea> area;
    std::shared_ptr<VDrawingDevice> device;
    double lineWidth;
};

// The events as columns of up to seven texts at their coordinates; a column that would overlap the previous one
// is pushed on along the axis, one pushed past the area's far edge is not drawn. Drawn events are marked in the
// provider, so that the sheet draws the others on the next page.
class VGORSEventElement : public VElement
{
public:
    VGORSEventElement(std::shared_ptr<VKESPEventInfoData> events, std::shared_ptr<VAxes> axes);
    void Draw(cairo_t* context) override;

private:
    // The frame and direction arrow of a framed event standing at d.
    void DrawFrame(cairo_t* context, std::uint64_t index, double d) const;
    void DrawColumns(cairo_t* context, std::uint64_t index, double d) const;

    std::shared_ptr<VKESPEventInfoData> events;
    std::shared_ptr<VAxes> axes;
};

// The provider's first text right of the area, 0.7 cm from it, ending 0.1 cm below the area's top.
class VGORSPeregonElement : public VElement
{
public:
    VGORSPeregonElement(std::shared_ptr<VArea> area, std::shared_ptr<VDrawingDevice> device,
                        std::shared_ptr<VTextProvider> text);
    void Draw(cairo_t* context) override;

private:
    std::shared_ptr<VArea> area;
    std::shared_ptr<VDrawingDevice> device;
    std::shared_ptr<VTextProvider> text;
};

// The provider's first two texts along the area's right edge, the second next to the edge; nothing with fewer.
class VGORSSummaryElement : public VElement
{
public:
    VGORSSummaryElement(std::shared_ptr<VArea> area, std::shared_ptr<VDrawingDevice> device,
                        std::shared_ptr<VTextProvider> text);
    void Draw(cairo_t* context) override;

private:
    std::shared_ptr<VArea> area;
    std::shared_ptr<VDrawingDevice> device;
    std::shared_ptr<VTextProvider> text;
};
