#pragma once

// The under-car pictures of a ride (a VPhotoData) as thumbnails at their coordinates, one VThumbnailElement per
// picture; the one under the mouse is drawn on top.

#include <cstdint>
#include <memory>
#include <vector>

#include "grlib/drawing/CairoHelpers.h"
#include "grlib/drawing/VElement.h"

class VAxes;
class VDataProvider;
class VThumbnailElement;

class VThumbnailGraph : public VElement
{
public:
    // Clip sides as VArea::Clip takes them.
    VThumbnailGraph(std::shared_ptr<VDataProvider> provider, std::shared_ptr<VAxes> axes, VColour lineColour,
                    std::int32_t clipSides);
    ~VThumbnailGraph() override;

    // While active, every thumbnail gets the event.
    bool ProcessEvent(VEvent& event) override;
    // The thumbnails are made at the first drawing of a visible one and again whenever the provider's count
    // changes; the visible ones are drawn in draw order, the largest key first.
    void Draw(cairo_t* context) override;
    bool HitTest(double x, double y) const override;
    // The least key of the thumbnails: -1 while the mouse is over one of them.
    std::int32_t GetDrawOrder() const override;

private:
    std::shared_ptr<VDataProvider> provider;
    std::shared_ptr<VAxes> axes;
    VColour lineColour;
    std::int32_t clipSides;
    std::vector<std::shared_ptr<VThumbnailElement>> thumbnails;
};
