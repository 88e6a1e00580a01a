#pragma once

// A graph that draws one glyph at every visible point of a provider, in thin black lines whatever colour it is
// given, clipped to its area horizontally only. The glyph class gives a static
// Draw(cairo_t*, const VAxes&) that strokes the glyph around the origin.

#include <cairo.h>
#include <memory>

#include "baselib/strlib/VException.h"
#include "grlib/drawing/CairoHelpers.h"
#include "grlib/drawing/VArea.h"
#include "grlib/drawing/VAxes.h"
#include "grlib/drawing/VElement.h"
#include "grlib/providers/VDataProvider.h"

template <class TGlyph> class VGlyphGraph : public VElement
{
public:
    // The colour is kept as given; the glyphs are black.
    VGlyphGraph(std::shared_ptr<VDataProvider> provider, std::shared_ptr<VAxes> axes, VColour colour)
        : provider(std::move(provider)), axes(std::move(axes)), colour(colour)
    {
        if (!this->provider || !this->axes)
            NULL_POINTER_ERROR;
    }

    void Draw(cairo_t* context) override
    {
        if (provider->GetCount() == 0)
            return;
        const auto range =
            provider->GetVisibleRange(axes->GetMinX(), axes->GetMaxY(), axes->GetMaxX(), axes->GetMinY());
        if (range.empty())
            return;
        axes->GetArea()->Clip(context, CLIP_LEFT | CLIP_WIDTH);
        SetSourceColour(context, 0x000000ff);
        SetLineWidth(context, axes->CmToDeviceX(0.02));
        for (std::uint64_t i = range.front(); i <= range.back(); ++i)
        {
            cairo_save(context);
            cairo_translate(context, axes->XToDevice(provider->GetX(i)), axes->YToDevice(provider->GetY(i)));
            TGlyph::Draw(context, *axes);
            cairo_restore(context);
        }
        cairo_restore(context);
    }

private:
    std::shared_ptr<VDataProvider> provider;
    std::shared_ptr<VAxes> axes;
    [[maybe_unused]] VColour colour;
};
